/*
 * A small modal-less progress window that implements VentanaProgreso with a label over a progress
 * bar. The constructor removes the minimize, maximize and close buttons and builds the widgets at
 * once, so the setters can be called right after construction.
 */
#include "server/frmprogress.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

TFrmProgress::TFrmProgress(QWidget* owner) : TForm(owner ? owner : mainForm()) {
    // A progress window keeps nothing.
    lWatchAll = false;
    SetCaption("FrmProgress");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    EnsureCreated();
}

void TFrmProgress::CreateForm() {
    // EnsureCreated in the constructor may already have built the widgets, so a second call
    // changes nothing.
    if (oTexto) return;
    auto* v = new QVBoxLayout(this);
    oTexto = new QLabel(QStringLiteral("Importando ..."), this);
    oBarra = new TProgressBar(this);
    v->addWidget(oTexto);
    v->addWidget(oBarra);
    setFixedWidth(360);
}

void TFrmProgress::setText(const std::string& texto) {
    oTexto->setText(toQString(texto));
    oTexto->repaint();
}

void TFrmProgress::setMaximum(int maximum) { oBarra->setMaximum(maximum); }

void TFrmProgress::setValue(int value) {
    oBarra->setValue(value);
    // The immediate repaint lets the bar move while a long transfer keeps the event loop busy.
    oBarra->repaint();
}

}  // namespace tallyra
