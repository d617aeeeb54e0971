/*
 * Shows the lines of an entry or invoice in a read-only browse over oRsLineas, which the
 * constructor opens with the line structure. Muestra refills that dataset from the object through
 * lineasObjeto, moves to the first row and refreshes the account box. Every move in the browse
 * calls muestraCuenta again, which asks cuentaActiva for the current line's account name and
 * balance. SHOWAPUNTE wraps this in a modal run.
 */
#include "banks/frmshowapunte.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "banks/lineasobjeto.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {
// One picture is shared by the Importe column and the balance label, so both show amounts alike.
constexpr const char* kPicImporte = "@E 999,999,999.99";
}

TFrmShowApunte::TFrmShowApunte(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    // It only shows an entry.
    lWatchAll = false;
    SetCaption("Mostrar apunte");
    nHelpId = kHelpId;
    // The dataset is opened before CreateForm so the browse can bind to it as soon as it is built.
    oRsLineas.SetStructure(estructuraLineasObjeto());
    oRsLineas.Open();
}

void TFrmShowApunte::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oBrwLineas = new TBrowse(this);
    oBrwLineas->SetReadOnly(true);
    oBrwLineas->SetDataSet(&oRsLineas);
    BrowseColumn cuenta = fieldColumn("Cuenta", "CUENTA", 95);
    cuenta.cToolTip = ansi(u8"Código de cuenta (F2 para ver lista)");
    BrowseColumn importe = fieldColumn("Importe", "IMPORTE", 110);
    importe.cPicture = kPicImporte;
    oBrwLineas->SetColumns({cuenta, fieldColumn(ansi(u8"Descripción"), "DESCRIP", 320),
                            fieldColumn("Tipo", "TIPO", 40, Qt::AlignCenter), importe});
    oBrwLineas->setMinimumSize(600, 180);
    // OnChange is wired before the labels exist, which is why muestraCuenta checks oNomCta.
    oBrwLineas->OnChange = [this] { muestraCuenta(); };
    v->addWidget(oBrwLineas, 1);
    auto* activa = new QGroupBox("Cuenta activa", this);
    auto* g = new QGridLayout(activa);
    oNomCta = new QLabel(activa);
    oSdoCta = new QLabel(activa);
    g->addWidget(new QLabel("Nombre:", activa), 0, 0);
    g->addWidget(oNomCta, 0, 1);
    g->addWidget(new QLabel("Saldo:", activa), 1, 0);
    g->addWidget(oSdoCta, 1, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(activa);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    oBtnCerrar = new QPushButton("&Cerrar", this);
    oBtnCerrar->setDefault(true);
    h->addWidget(oBtnCerrar);
    v->addLayout(h);
    connect(oBtnCerrar, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    // Fills the account box for the row that is current when the form is first built.
    muestraCuenta();
}

void TFrmShowApunte::Muestra(const Object* objeto) {
    EnsureCreated();
    // The form is created first so that the browse used by GoTop exists.
    lineasObjeto(objeto, oRsLineas);
    oBrwLineas->GoTop();
    muestraCuenta();
}

void TFrmShowApunte::muestraCuenta() {
    // Until CreateForm has made the labels there is nothing to fill.
    if (!oNomCta) return;
    std::string nombre;
    double saldo = 0;
    cuentaActiva(oRsLineas, nombre, saldo);
    oNomCta->setText(toQString(nombre));
    // With no account name there is no active account, so the balance stays blank rather than
    // showing zero.
    oSdoCta->setText(nombre.empty() ? QString() : toQString(displayText(Value::number(saldo, 14, 2), kPicImporte)));
}

void SHOWAPUNTE(const std::shared_ptr<Object>& objeto, QWidget* owner) {
    TFrmShowApunte dlg(owner);
    dlg.Muestra(objeto.get());
    dlg.ShowModal();
}

}  // namespace tallyra
