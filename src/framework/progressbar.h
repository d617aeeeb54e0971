// A progress bar that core operations advance through the core Progress
// interface (a copy, an upgrade), and that stays painted while they run.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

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

// A box with a bar and "Cancelar" over its window for an operation the user
// may stop (a script that may run for long). It shows itself when
// `cancelled` is asked half a second or more after the box was made, never
// on its own; `cancelled` lets window messages run, so that the button is
// heard, and tells whether it was pressed. `done` takes it away before what
// follows the operation (another window) begins.
class TProgressBox : public Progress {
public:
    TProgressBox(QWidget* parent, const QString& text) : dlg_(text, QStringLiteral("Cancelar"), 0, 1, parent) {
        dlg_.setWindowModality(Qt::WindowModal);
        dlg_.setAutoClose(false);
        dlg_.setAutoReset(false);
        dlg_.setMinimumDuration(std::numeric_limits<int>::max());
        // Escape (or closing the box) is "Cancelar" too.
        QObject::connect(&dlg_, &QDialog::rejected, &dlg_, &QProgressDialog::cancel);
        // A progress dialog starts a timer of its own that shows it four
        // seconds after it was made, whatever the minimum duration: over the
        // window that follows the operation. Its reset stops that timer.
        dlg_.reset();
        dlg_.hide();
        since_.start();
    }
    void setMaximum(int maximum) override { dlg_.setMaximum(std::max(maximum, 1)); }
    void setValue(int value) override { dlg_.setValue(std::min(value, dlg_.maximum())); }
    bool cancelled() {
        if (!done_ && !dlg_.wasCanceled() && !dlg_.isVisible() && since_.elapsed() >= 500) dlg_.show();
        QCoreApplication::processEvents();
        return dlg_.wasCanceled();
    }
    void done() {
        done_ = true;
        dlg_.hide();
    }
    QProgressDialog& dialog() { return dlg_; }

private:
    QProgressDialog dlg_;
    QElapsedTimer since_;
    bool done_ = false;
};

}  // namespace tallyra
