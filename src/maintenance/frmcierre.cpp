/*
 * Builds the year-end closing dialog: two description fields, the closing note and the shared
 * button row. The fields start from and return to the CierreEjercicio the dialog creates. Aceptar
 * copies the fields back, refuses a year that is not regularized and runs the close. It then sets
 * the dialog's result before asking the logic to report.
 */
#include "maintenance/frmcierre.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/controls.h"
#include "services/contaservicios.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Paragraphs are separated by blank CRLF lines. The last sentence has no accented letters, so it
// skips the ansi conversion.
std::string notaCierre() {
    const std::string d = "\r\n\r\n";
    return ansi(u8"A través de este proceso se generarán de forma automática los apuntes necesarios para cerrar todas "
                u8"las cuentas contables al final del ejercicio y reapertura de las mismas para el ejercicio "
                u8"siguiente. ") +
           d + ansi(u8"Es importante que haya hecho la regularización del ejercicio antes de proceder al cierre.") + d +
           ansi(u8"Una vez realizado el cierre no podrá introducir apuntes en el ejercicio actual.") + d +
           "El periodo activo de la empresa es incrementado en uno." + "\r\n";
}

}  // namespace

TFrmCierre::TFrmCierre(QWidget* owner, TContaServicios* srv)
    : TForm(owner ? owner : mainForm()), srv_(dialogos::servicios(srv)) {
    // A process dialog: its fields are what the process runs with.
    lWatchAll = false;
    SetCaption("Cierre contable");
    nHelpId = 4020;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmCierre::CreateForm() {
    // With no services there is no oDatos. The fields then stay empty and Aceptar does nothing.
    if (srv_) oDatos = std::make_unique<CierreEjercicio>(*srv_);
    auto* v = new QVBoxLayout(this);
    oDescCierre = new TEdit(this);
    oDescCierre->SetMaxLen(60);
    oDescCierre->setMinimumWidth(360);
    dialogos::grupo(this, v, ansi(u8"Descripción del apunte de cierre"), oDescCierre);
    oDescApertura = new TEdit(this);
    oDescApertura->SetMaxLen(60);
    dialogos::grupo(this, v, ansi(u8"Descipción del apunte de apertura"), oDescApertura);
    dialogos::nota(this, v, notaCierre());
    v->addLayout(dialogos::botones(this, oBtnAyuda, oBtnOk, oBtnCancel));
    if (oDatos) {
        oDescCierre->SetText(oDatos->descCierre);
        oDescApertura->SetText(oDatos->descApertura);
    }
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Aceptar(); });
    oDescCierre->setFocus();
}

void TFrmCierre::Aceptar() {
    // Without oDatos, "Aceptar" neither runs the close nor ends the dialog.
    if (!oDatos) return;
    oDatos->descCierre = oDescCierre->GetText();
    oDatos->descApertura = oDescApertura->GetText();
    // Refused with the dialog still open: the user regularizes first.
    if (!oDatos->Regularizado()) return;
    const bool ok = oDatos->Ejecuta();
    // The result is set before Informa, and Informa receives the same success flag.
    End(ok ? kResultOk : kResultCancel);
    oDatos->Informa(ok);
}

}  // namespace tallyra
