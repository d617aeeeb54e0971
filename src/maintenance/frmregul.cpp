/*
 * Regularization dialog: the date of the entry, the profit-and-loss account with its name, and the
 * description, above a note and the help, OK and cancel buttons. A Regularizacion built in
 * CreateForm, when services exist, holds the values. Each field is checked through the event
 * filter when the focus leaves it for another control of this form. Aceptar repeats those checks,
 * calls Ejecuta, and then ends the dialog with OK or Cancel by its result before calling Informa.
 */
#include "maintenance/frmregul.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "services/contaservicios.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

const char8_t* const kNotaRegul =
    u8"A través de este proceso se generarán de forma automática los apuntes necesarios para dejar el saldo a cero "
    u8"de las cuentas de los grupo 6 y 7 llevándose la diferencia a la cuenta de pérdidas y ganancias que indique.";

// A focus that leaves for another control of the form (not for a message
// box or another window): the moment a field checks what was typed.
bool dejaElCampo(QEvent* e) {
    // A message box or a popup raised by the check itself takes the focus for one of these two
    // reasons, so it does not fire the check again.
    if (e->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

}  // namespace

TFrmRegul::TFrmRegul(QWidget* owner, TContaServicios* srv)
    : TForm(owner ? owner : mainForm()), srv_(dialogos::servicios(srv)) {
    // A process dialog: its fields are what the process runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Regularización contable"));
    nHelpId = 4000;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmRegul::CreateForm() {
    // oDatos stays null without services, and then every handler returns at once and the fields
    // stay empty.
    if (srv_) oDatos = std::make_unique<Regularizacion>(*srv_);
    auto* v = new QVBoxLayout(this);

    oFecha = new TDateEdit(this);
    oFecha->setMaximumWidth(120);
    dialogos::grupo(this, v, "Fecha del apunte", oFecha)->layout()->setAlignment(oFecha, Qt::AlignLeft);

    auto* fila = new QWidget(this);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    oCuenta = new TEdit(fila);
    // The account takes at most 10 characters and is shown in upper case.
    oCuenta->SetMaxLen(10);
    oCuenta->SetUpper(true);
    oCuenta->setMaximumWidth(110);
    oBtnCuenta = new QPushButton(QStringLiteral("..."), fila);
    oBtnCuenta->setToolTip(QStringLiteral("Cuenta final a filtar. Dejelo en blanco para todas"));
    oBtnCuenta->setFixedWidth(28);
    oBtnCuenta->setAutoDefault(false);
    oNombre = new TEdit(fila);
    oNombre->setReadOnly(true);
    // The name is read-only and out of the tab order; it only shows the name the logic found.
    oNombre->setFocusPolicy(Qt::NoFocus);
    oNombre->setMinimumWidth(260);
    h->addWidget(oCuenta);
    h->addWidget(oBtnCuenta);
    h->addWidget(oNombre, 1);
    dialogos::grupo(this, v, "Cuenta de perdidas y ganancias", fila);

    oDescrip = new TEdit(this);
    oDescrip->SetMaxLen(60);
    dialogos::grupo(this, v, ansi(u8"Descipción del apunte"), oDescrip);

    dialogos::nota(this, v, ansi(kNotaRegul));
    v->addLayout(dialogos::botones(this, oBtnAyuda, oBtnOk, oBtnCancel));

    if (oDatos) {
        oFecha->SetDate(oDatos->fecha);
        oDescrip->SetText(oDatos->descripcion);
        muestraCuenta();
    }
    oFecha->installEventFilter(this);
    oCuenta->installEventFilter(this);
    connect(oBtnCuenta, &QPushButton::clicked, this, [this] { SeleccionaCuenta(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Aceptar(); });
    oFecha->setFocus();
}

// The fields show the logic's values, so whatever SaleCuenta or SeleccionaCuenta made of the typed
// account is what the user sees.
void TFrmRegul::muestraCuenta() {
    oCuenta->SetText(oDatos->cuenta);
    oNombre->SetText(oDatos->nombre);
}

bool TFrmRegul::eventFilter(QObject* watched, QEvent* event) {
    if (dejaElCampo(event)) {
        if (watched == oFecha) SaleFecha();
        if (watched == oCuenta) SaleCuenta();
    }
    // The event always goes on to TForm; the filter never consumes it.
    return TForm::eventFilter(watched, event);
}

bool TFrmRegul::SaleFecha() {
    if (!oDatos) return true;
    std::optional<std::int32_t> f = oFecha->GetDate();
    // An empty date is passed on as kEmptyDay. On refusal the stored date stays unchanged and the
    // focus returns to the date field.
    if (oDatos->ValidaFecha(f.value_or(kEmptyDay))) {
        oDatos->fecha = *f;
        return true;
    }
    oFecha->setFocus();
    return false;
}

void TFrmRegul::SaleCuenta() {
    if (!oDatos) return;
    oDatos->SaleCuenta(oCuenta->GetText());
    muestraCuenta();
}

void TFrmRegul::SeleccionaCuenta() {
    if (!oDatos) return;
    oDatos->SeleccionaCuenta(oCuenta->GetText());
    muestraCuenta();
    oCuenta->setFocus();
}

void TFrmRegul::Aceptar() {
    if (!oDatos) return;
    // Enter accepts from inside a field: what it holds is checked as on leaving it.
    if (!SaleFecha()) return;
    // SaleCuenta returns nothing, so an account the logic did not take does not stop the process
    // here.
    SaleCuenta();
    oDatos->descripcion = oDescrip->GetText();
    const bool ok = oDatos->Ejecuta();
    // The dialog is ended with its result before Informa reports the outcome.
    End(ok ? kResultOk : kResultCancel);
    oDatos->Informa(ok);
}

}  // namespace tallyra
