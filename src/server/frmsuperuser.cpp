/*
 * A credentials dialog for the super user that holds no rules of its own. CreateForm builds the
 * fields and then asks the SuperUsuario logic for its initial state through AlMostrar. muestra
 * copies that state into the message, the visibility of the repeat field and the enabled state of
 * Aceptar. BtnOkClick hands the three texts to Aceptar, refreshes the view and either ends the
 * dialog with the logic's outcome or returns focus to the password.
 */
#include "server/frmsuperuser.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "server/mariadbcontaservicios.h"
#include "server/superusuario.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Builds a password field: at most 20 characters, hidden echo, input methods off so composed text
// cannot bypass the mask, and a fixed-width font.
TEdit* clave(QWidget* parent) {
    auto* e = new TEdit(parent);
    e->SetMaxLen(20);
    e->setEchoMode(QLineEdit::Password);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return e;
}

}  // namespace

TFrmSuperUser::TFrmSuperUser(TMariaDbContaServicios& srv, QWidget* owner)
    : TForm(owner ? owner : mainForm()), logica_(std::make_unique<SuperUsuario>(srv)) {
    SetCaption("Mantenimiento de Super usuario");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

TFrmSuperUser::~TFrmSuperUser() = default;

void TFrmSuperUser::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Credenciales"), this);
    auto* g = new QGridLayout(grupo);
    oNombre = new TEdit(grupo);
    oNombre->SetMaxLen(200);
    oClave = clave(grupo);
    oRepetir = clave(grupo);
    oLblRepetir = new QLabel(QStringLiteral("Repetir clave:"), grupo);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), grupo), 0, 0);
    g->addWidget(oNombre, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Clave:"), grupo), 1, 0);
    g->addWidget(oClave, 1, 1);
    g->addWidget(oLblRepetir, 2, 0);
    g->addWidget(oRepetir, 2, 1);
    v->addWidget(grupo);

    oMensaje = new QLabel(this);
    oMensaje->setWordWrap(true);
    oMensaje->setFrameShape(QFrame::StyledPanel);
    oMensaje->setMinimumHeight(48);
    oMensaje->setMargin(6);
    v->addWidget(oMensaje);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    row->addWidget(oBtnOk);
    row->addWidget(oBtnCancel);
    v->addLayout(row);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Cancelar ends the dialog without calling the logic, so nothing is written.
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    setMinimumWidth(420);

    // AlMostrar must run before muestra, because muestra only reads the state AlMostrar sets.
    logica_->AlMostrar();
    muestra();
}

void TFrmSuperUser::muestra() {
    oMensaje->setText(toQString(logica_->cMensaje));
    oLblRepetir->setVisible(logica_->lRepeticion);
    oRepetir->setVisible(logica_->lRepeticion);
    oBtnOk->setEnabled(logica_->lAceptar);
}

void TFrmSuperUser::BtnOkClick() {
    const bool cierra = logica_->Aceptar(oNombre->GetText(), oClave->GetText(), oRepetir->GetText());
    muestra();
    if (cierra) {
        // Aceptar decides whether to close; lExito decides whether that close counts as kResultOk.
        End(logica_->lExito ? kResultOk : kResultCancel);
        return;
    }
    // When the dialog stays open, the password is selected so the next try overwrites it.
    oClave->setFocus();
    oClave->selectAll();
}

}  // namespace tallyra
