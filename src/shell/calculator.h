// The calculator of F7: a pocket calculator (digits, the four operations,
// percent, change of sign, clear) whose display uses the decimal comma.
// The arithmetic is a small state machine apart from the window, so it is
// tested without one.
#pragma once

#include <string>

#include "framework/form.h"

class QLabel;

namespace tallyra {

class PocketCalculator {
public:
    // Keys: "0".."9", ",", "+", "-", "*", "/", "=", "%", "+/-", "C", "<" (back).
    void press(const std::string& key);
    // The display, with a decimal comma ("Error" after a division by zero).
    std::string display() const;
    double value() const { return current_; }

private:
    void apply();
    std::string entry_ = "0";
    double current_ = 0;
    double accumulator_ = 0;
    char pending_ = 0;
    bool typing_ = false;
    bool operand_ = false;  // a second operand was given since the last operation
    bool error_ = false;
};

class TFrmCalculadora : public TForm {
    Q_OBJECT
public:
    explicit TFrmCalculadora(QWidget* owner = nullptr);
    void CreateForm() override;
    PocketCalculator& calculator() { return calc_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void press(const std::string& key);
    PocketCalculator calc_;
    QLabel* display_ = nullptr;
};

}  // namespace tallyra
