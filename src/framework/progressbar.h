// A progress bar that core operations advance through the core Progress
// interface (a copy, an upgrade), and that stays painted while they run.
#pragma once

#include <QProgressBar>

#include "core/interaction.h"

namespace tallyra {

class TProgressBar : public QProgressBar, public Progress {
public:
    explicit TProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) { setValue(0); }
    // A maximum of 0 (less than one whole block) would make a busy bar.
    void setMaximum(int maximum) override { QProgressBar::setRange(0, maximum > 0 ? maximum : 1); }
    // A value past the end shows a full bar (Qt would ignore it).
    void setValue(int value) override { QProgressBar::setValue(value > maximum() ? maximum() : value); }
};

}  // namespace tallyra
