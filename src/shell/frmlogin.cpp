/*
 * The login dialog. The setters store the company and user names, and CreateForm reads them when
 * it builds the widgets, so the names can be set before or after the form is built. Each "Aceptar"
 * hands the typed name and password to one LoginAttempts object that lives as long as the dialog,
 * so its count runs across clicks. A Retry answer keeps the dialog open, and any other answer ends
 * it with lOk telling the caller whether the login was accepted.
 */
#include "shell/frmlogin.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "services/login.h"
#include "shell/frmmainmaster.h"
#include "shell/usuarios.h"

namespace tallyra {

// Without an owner the dialog hangs under the main form, and the attempt counter is built here
// around `srv`.
TFrmLogin::TFrmLogin(TContaServicios& srv, QWidget* owner)
    : TForm(owner ? owner : mainForm()), attempts_(std::make_unique<LoginAttempts>(srv)) {
    // A login keeps nothing.
    lWatchAll = false;
    SetCaption("Acceso a Tallyra");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

TFrmLogin::~TFrmLogin() = default;

// empresa_ and usuario_ fill the label and the name field here, so names set before this call show
// up once the form exists.
void TFrmLogin::CreateForm() {
    auto* v = new QVBoxLayout(this);

    auto* gEmpresa = new QGroupBox(QStringLiteral("Empresa"), this);
    auto* ve = new QVBoxLayout(gEmpresa);
    oEmpresa = new QLabel(toQString(empresa_), gEmpresa);
    oEmpresa->setFont(programFont(10, true));
    ve->addWidget(oEmpresa);
    v->addWidget(gEmpresa);

    auto* gCred = new QGroupBox(QStringLiteral("Credenciales de acceso"), this);
    auto* g = new QGridLayout(gCred);
    oNombre = new TEdit(gCred);
    oNombre->SetMaxLen(20);
    oNombre->SetText(usuario_);
    oClave = new TEdit(gCred);
    oClave->SetMaxLen(20);
    oClave->setEchoMode(QLineEdit::Password);
    // No input method composes text into the password field, so keys go straight into the masked
    // text.
    oClave->setAttribute(Qt::WA_InputMethodEnabled, false);
    oClave->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), gCred), 0, 0);
    g->addWidget(oNombre, 0, 1);
    g->addWidget(new QLabel(toQString(ansi(u8"Contraseña:")), gCred), 1, 0);
    g->addWidget(oClave, 1, 1);
    v->addWidget(gCred);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    row->addWidget(oBtnOk);
    row->addWidget(oBtnCancel);
    v->addLayout(row);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Cancel clears lOk before closing, so a dialog ended this way always reads as refused.
    connect(oBtnCancel, &QPushButton::clicked, this, [this] {
        lOk = false;
        End(kResultCancel);
    });
    setMinimumWidth(320);
}

// Before CreateForm oEmpresa is null and only the stored name changes; afterwards the label
// changes too.
void TFrmLogin::SetEmpresa(const std::string& nombre) {
    empresa_ = nombre;
    if (oEmpresa) oEmpresa->setText(toQString(nombre));
}

void TFrmLogin::SetUsuario(const std::string& nombre) {
    usuario_ = nombre;
    if (oNombre) oNombre->SetText(nombre);
}

void TFrmLogin::showEvent(QShowEvent* e) {
    // The base class handles the show first, and focus is placed afterwards.
    TForm::showEvent(e);
    // With a name proposed the password is what is left to type.
    if (oNombre && oClave) (oNombre->GetText().empty() ? static_cast<QWidget*>(oNombre) : oClave)->setFocus();
}

void TFrmLogin::BtnOkClick() {
    // The typed name goes through nombreUsuario before the check, while the password is passed
    // exactly as typed.
    std::string nombre = nombreUsuario(oNombre->GetText());
    std::string clave = oClave->GetText();
    // The password lives no longer than the check.
    oClave->clear();
    LoginAttempts::Result r = attempts_->attempt(nombre, clave);
    // nIntento mirrors the counter after every attempt, so callers can read how many were made
    // even when the dialog was refused.
    nIntento = attempts_->nIntento();
    if (r == LoginAttempts::Result::Retry) {
        oClave->setFocus();
        return;
    }
    // Any result other than Retry or Accepted ends the dialog with kResultCancel and lOk false.
    lOk = r == LoginAttempts::Result::Accepted;
    End(lOk ? kResultOk : kResultCancel);
}

}  // namespace tallyra
