// A bound group of radio buttons: the field holds the position of the
// chosen button, from 1 (0 when none is chosen), as the program's radio
// menus store report layouts and similar choices.
#pragma once

#include <QGroupBox>
#include <string>
#include <string_view>
#include <vector>

#include "framework/controls.h"

class QRadioButton;

namespace tallyra {

class TRadioMenu : public QGroupBox, public DataControl {
    Q_OBJECT
public:
    // A group titled `ansiTitle` with one button per item, one under another.
    TRadioMenu(QWidget* parent, std::string dataField, std::string_view ansiTitle,
               const std::vector<std::string>& ansiItems);

    // The chosen position (1 to the count of buttons), 0 when none.
    int GetOption() const;
    void SetOption(int option);
    QRadioButton* Button(int option) const;  // from 1; null outside the range

    QWidget* widget() override { return this; }
    void LoadFromField() override;
    bool StoreToField() override;

private:
    std::vector<QRadioButton*> buttons_;
};

}  // namespace tallyra
