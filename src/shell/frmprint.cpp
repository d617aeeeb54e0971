/*
 * The report dialog base: each report dialog is parented to its owner's window (or the main form),
 * centred and without minimize or maximize buttons. The page counters live on the main form:
 * FirstPage reads a book's counter, or the general one when the book is empty, LastPagePrinted
 * writes it, and the dialog's first showing seeds its first-page field from it.
 */
#include "shell/frmprint.h"

#include <QSpinBox>

#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

TFormPrint::TFormPrint(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    // A report dialog keeps nothing: its fields are the report's options.
    lWatchAll = false;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    lCentered = true;
}

int TFormPrint::FirstPage(const std::string& libro) {
    TFrmMainMaster* main = mainForm();
    if (!main) return 1;
    if (libro.empty()) return main->nPrnPage + 1;
    auto it = main->nPrnPages.find(libro);
    // A book never printed starts on page 1.
    return it == main->nPrnPages.end() ? 1 : it->second + 1;
}

void TFormPrint::LastPagePrinted(int page, const std::string& libro) {
    TFrmMainMaster* main = mainForm();
    if (!main) return;
    if (libro.empty()) main->nPrnPage = page;
    else main->nPrnPages[libro] = page;
}

void TFormPrint::showEvent(QShowEvent* e) {
    TForm::showEvent(e);  // builds the controls the first time
    // Seeded only once, so a field the user changed is kept when the dialog is shown again.
    if (lOpened) return;
    lOpened = true;
    if (oEdNumPag) oEdNumPag->setValue(nextFirstPage(FirstPage(cLibro) - 1, StartsOnAFront()));
}

std::optional<ReportCompany> empresaInforme() {
    if (!OSRV || !OSRV->HayEmpresaActiva()) return std::nullopt;
    return ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
}

}  // namespace tallyra
