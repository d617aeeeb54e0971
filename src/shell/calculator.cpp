/*
 * A four-function pocket calculator kept apart from its window. PocketCalculator holds the number
 * being typed as text, its value, an accumulator and a pending operator; each key string given to
 * press moves that state, and display renders it with a decimal comma. TFrmCalculadora lays out a
 * 5×4 grid of buttons and maps the keyboard to the same key strings. After each key it refreshes
 * its label from display.
 */
#include "shell/calculator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "framework/qtext.h"

namespace tallyra {

// PocketCalculator ------------------------------------------------------------------

void PocketCalculator::apply() {
    // Combines the accumulator with the current operand under the pending operator; with none
    // pending, the accumulator takes the operand. For example, 6 * 7 with '*' pending gives 42.
    switch (pending_) {
        case '+': accumulator_ += current_; break;
        case '-': accumulator_ -= current_; break;
        case '*': accumulator_ *= current_; break;
        case '/':
            // After a division by zero, every key except C is ignored.
            if (current_ == 0) {
                error_ = true;
                accumulator_ = 0;
            } else {
                accumulator_ /= current_;
            }
            break;
        default: accumulator_ = current_;
    }
    // The result becomes the current value, so it is shown and can start the next operation.
    current_ = accumulator_;
}

void PocketCalculator::press(const std::string& key) {
    if (key == "C") {
        *this = PocketCalculator();
        return;
    }
    if (error_) return;
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        // The first digit after an operator replaces the entry, as it does over a lone "0". The
        // entry is capped at 15 characters and keeps '.' internally.
        if (!typing_ || entry_ == "0") entry_.clear();
        typing_ = operand_ = true;
        if (entry_.size() < 15) entry_ += key;
        current_ = std::stod(entry_.empty() ? "0" : entry_);
        return;
    }
    if (key == ",") {
        // A comma pressed before any digit starts the entry as "0.".
        if (!typing_) {
            entry_ = "0";
            typing_ = operand_ = true;
            current_ = 0;
        }
        if (entry_.find('.') == std::string::npos) entry_ += '.';
        return;
    }
    if (key == "<") {
        if (typing_ && entry_.size() > 1) {
            entry_.pop_back();
            current_ = std::stod(entry_);
        } else if (typing_) {
            entry_ = "0";
            current_ = 0;
        }
        return;
    }
    if (key == "+/-") {
        current_ = -current_;
        operand_ = true;
        if (typing_) entry_ = entry_[0] == '-' ? entry_.substr(1) : "-" + entry_;
        return;
    }
    if (key == "%") {
        // a + b % adds b per cent of a; a * b % multiplies by b / 100.
        current_ = pending_ == '+' || pending_ == '-' ? accumulator_ * current_ / 100 : current_ / 100;
        typing_ = false;
        operand_ = true;
        return;
    }
    if (key == "+" || key == "-" || key == "*" || key == "/" || key == "=") {
        // An operator applies only when an operand came since the last one, so a second operator
        // in a row just replaces the pending one: 5 + * 3 = gives 15.
        if (operand_ || pending_ == 0) apply();
        operand_ = false;
        pending_ = key == "=" ? 0 : key[0];
        if (key == "=") accumulator_ = current_;
        typing_ = false;
        entry_ = "0";
    }
}

std::string PocketCalculator::display() const {
    if (error_) return "Error";
    std::string s;
    if (typing_) {
        s = entry_;
    } else {
        char buf[64];
        // Values below 5e-11 print as 0. Ten decimals are printed, then trailing zeros and the dot
        // are trimmed: 0.1 + 0.2 prints "0.3000000000", which becomes "0,3".
        std::snprintf(buf, sizeof buf, "%.10f", std::abs(current_) < 5e-11 ? 0.0 : current_);
        s = buf;
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// TFrmCalculadora ---------------------------------------------------------------------

TFrmCalculadora::TFrmCalculadora(QWidget* owner) : TForm(owner) {
    // The calculator keeps nothing.
    lWatchAll = false;
    setWindowTitle(QStringLiteral("Calculadora"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TFrmCalculadora::CreateForm() {
    auto* v = new QVBoxLayout(this);
    display_ = new QLabel(QStringLiteral("0"), this);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setFrameShape(QFrame::Panel);
    display_->setFrameShadow(QFrame::Sunken);
    display_->setMinimumHeight(32);
    QFont f = display_->font();
    f.setPointSize(14);
    display_->setFont(f);
    v->addWidget(display_);
    auto* g = new QGridLayout;
    const char* keys[5][4] = {{"C", "<", "%", "/"},
                              {"7", "8", "9", "*"},
                              {"4", "5", "6", "-"},
                              {"1", "2", "3", "+"},
                              {"+/-", "0", ",", "="}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            std::string key = keys[r][c];
            auto* b = new QPushButton(QString::fromLatin1(key.c_str()), this);
            // With NoFocus, key presses reach keyPressEvent instead of a focused button.
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(44, 32);
            // The key is captured by value, so each button keeps its own string.
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            g->addWidget(b, r, c);
        }
    v->addLayout(g);
}

void TFrmCalculadora::press(const std::string& key) {
    calc_.press(key);
    // display_ is null until CreateForm has run.
    if (display_) display_->setText(toQString(calc_.display()));
}

void TFrmCalculadora::keyPressEvent(QKeyEvent* e) {
    QString t = e->text();
    if (e->key() == Qt::Key_Escape) {
        End(kResultCancel);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        press("=");
        return;
    }
    if (e->key() == Qt::Key_Backspace) {
        press("<");
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        press("C");
        return;
    }
    if (t.size() == 1) {
        // Both '.' and ',' act as the decimal key. Any other key falls through to TForm.
        char c = t[0].toLatin1();
        if (c == '.') c = ',';
        if ((c >= '0' && c <= '9') || c == ',' || c == '+' || c == '-' || c == '*' || c == '/' || c == '=' ||
            c == '%') {
            press(std::string(1, c));
            return;
        }
    }
    TForm::keyPressEvent(e);
}

}  // namespace tallyra
