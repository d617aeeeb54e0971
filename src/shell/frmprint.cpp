#include "shell/frmprint.h"

#include <QSpinBox>

#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

TFormPrint::TFormPrint(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    lCentered = true;
}

int TFormPrint::FirstPage() { return mainForm() ? mainForm()->nPrnPage + 1 : 1; }

void TFormPrint::LastPagePrinted(int page) {
    if (mainForm()) mainForm()->nPrnPage = page;
}

void TFormPrint::showEvent(QShowEvent* e) {
    TForm::showEvent(e);  // builds the controls the first time
    if (lOpened) return;
    lOpened = true;
    if (oEdNumPag) oEdNumPag->setValue(FirstPage());
}

std::optional<ReportCompany> empresaInforme() {
    if (!OSRV || !OSRV->HayEmpresaActiva()) return std::nullopt;
    return ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
}

}  // namespace tallyra
