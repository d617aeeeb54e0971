// The about box: the product picture, its name, version and credits. It is
// the splash window at start-up (closed by its timer, a click or a key) and
// the modal About dialog. Dismissing it by a click or a key runs the
// new-version check; the timer and a click on the panel's free area do not.
#pragma once

#include <QPixmap>
#include <QTimer>

#include "framework/form.h"

class QFrame;

namespace tallyra {

// The product picture, drawn (the window icon, the about box and the main
// window's background use it).
QPixmap productPicture(int size);

class TFrmAbout : public TForm {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* owner = nullptr);

    void CreateForm() override;
    // Closes the box, then the new-version check (unless told not to).
    void MyClose(bool check = true);
    // Closes by itself after `ms` milliseconds, without the check.
    void StartSplash(int ms);

    // The check run on a dismissal by click or key (replaceable in tests).
    std::function<void()> OnVersionCheck;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // White with a thin border: a borderless window would not stand out.
    void paintEvent(QPaintEvent* e) override;
    // Centred on the screen: at start-up the main window is not placed yet.
    void showEvent(QShowEvent* e) override;

private:
    QTimer timer_;
    QFrame* panel_ = nullptr;
    bool closing_ = false;
};

}  // namespace tallyra
