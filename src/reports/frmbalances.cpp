/*
 * Builds the single print dialog shared by three trial-balance kinds, and chooses its caption,
 * help id and controls from the TipoBalanceSumas given at construction. CreateForm adds the
 * account range only for Sumas, the start month only for Movimientos, the level group for every
 * kind except Comprobacion, and the previous-year option for every kind except Movimientos;
 * controls that are not added stay null. Opciones reads the controls that exist into
 * OpcionesBalanceSumas. BtnOKClick computes the rows, builds the report and sends it to the chosen
 * output.
 */
#include "reports/frmbalances.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Adds the twelve month names; preset is one-based, so 12 selects index 11.
QComboBox* meses(QWidget* parent, int preset) {
    auto* c = new QComboBox(parent);
    for (int m = 1; m <= 12; ++m) c->addItem(toQString(nombreMes(m)));
    c->setCurrentIndex(preset - 1);
    return c;
}

// Puts a label and its control on row n; the buddy link lets the label's mnemonic move focus to
// the control.
void fila(QGridLayout* l, int n, const char* texto, QWidget* w) {
    auto* lab = new QLabel(QString::fromLatin1(texto), w->parentWidget());
    lab->setBuddy(w);
    l->addWidget(lab, n, 0);
    l->addWidget(w, n, 1);
}

}  // namespace

TFrmBalancesBase::TFrmBalancesBase(QWidget* owner, TipoBalanceSumas tipo) : TFormPrint(owner), nTipoBalance(tipo) {
    cLibro = kLibroBalances;
    switch (tipo) {
    case TipoBalanceSumas::Sumas:
        SetCaption("Balance de sumas y saldos");
        nHelpId = TFrmBalSumas::kHelpId;
        break;
    case TipoBalanceSumas::Comprobacion:
        SetCaption(ansi(u8"Balance de comprobación"));
        nHelpId = TFrmBalComprobacion::kHelpId;
        break;
    case TipoBalanceSumas::Movimientos:
        SetCaption("Balance de movimientos en periodo");
        nHelpId = TFrmBalMovPeriodo::kHelpId;
        break;
    }
}

void TFrmBalancesBase::CreateForm() {
    const bool sumas = nTipoBalance == TipoBalanceSumas::Sumas;
    const bool movimientos = nTipoBalance == TipoBalanceSumas::Movimientos;
    auto* v = new QVBoxLayout(this);
    if (sumas) {
        auto* g = new QGroupBox(QStringLiteral("Rango de cuentas"), this);
        auto* l = new QGridLayout(g);
        oIni = campoCuentaRango(g, l, 0, "Inicial:", "<PRIMERA>");
        oFin = campoCuentaRango(g, l, 1, "Final:", "<ULTIMA>");
        v->addWidget(g);
    }
    auto* arriba = new QHBoxLayout;
    auto* gFechas = new QGroupBox(QStringLiteral("Rango de fechas"), this);
    auto* lf = new QGridLayout(gFechas);
    oEdPeriodo = new QSpinBox(gFechas);
    // Years run from 2000 to 2500. An "nPeriodo" property set on the dialog before CreateForm
    // overrides the services' period, and 2000 is used when there are no services.
    oEdPeriodo->setRange(2000, 2500);
    QVariant preset = property("nPeriodo");
    oEdPeriodo->setValue(preset.isValid() ? preset.toInt() : (OSRV ? OSRV->Periodo() : 2000));
    fila(lf, 0, "Periodo:", oEdPeriodo);
    if (movimientos) {
        oCboMesIni = meses(gFechas, 1);
        fila(lf, 1, "Mes inicial:", oCboMesIni);
        oCboMes = meses(gFechas, 12);
        fila(lf, 2, "Mes final:", oCboMes);
    } else {
        oCboMes = meses(gFechas, 12);
        fila(lf, 1, "Hasta mes:", oCboMes);
    }
    arriba->addWidget(gFechas);
    const bool comprobacion = nTipoBalance == TipoBalanceSumas::Comprobacion;
    if (!comprobacion) {
        auto* gNivel = new QGroupBox(QStringLiteral("Rango de nivel"), this);
        auto* ln = new QGridLayout(gNivel);
        oCboGrado = new QComboBox(gNivel);
        for (int g = 1; g <= 6; ++g) oCboGrado->addItem(QString::number(g));
        // Index 2 selects grade 3.
        oCboGrado->setCurrentIndex(2);
        fila(ln, 0, "Grado:", oCboGrado);
        oChkSubtotal = new QCheckBox(QStringLiteral("Subtotal por nivel"), gNivel);
        oChkSubtotal->setChecked(true);
        ln->addWidget(oChkSubtotal, 1, 0, 1, 2);
        arriba->addWidget(gNivel);
    }
    v->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* lo = new QVBoxLayout(gOpc);
    if (!movimientos) {
        oChkAnterior = new QCheckBox(toQString(ansi(sumas ? u8"Incluir saldo año anterior"
                                                          : u8"Incluir columna saldo año anterior")),
                                     gOpc);
        lo->addWidget(oChkAnterior);
    }
    oChkRegularizacion = new QCheckBox(toQString(ansi(u8"Antes de regularización")), gOpc);
    oChkRegularizacion->setChecked(true);
    oChkCeros = new QCheckBox(QStringLiteral("No mostrar ceros en saldos"), gOpc);
    lo->addWidget(oChkRegularizacion);
    lo->addWidget(oChkCeros);
    medio->addWidget(gOpc, 1);
    auto* derecha = new QVBoxLayout;
    QSpinBox* numPag = nullptr;
    // grupoImpresion returns its page-number spin box through numPag.
    derecha->addWidget(grupoImpresion(this, numPag));
    oEdNumPag = numPag;
    derecha->addWidget(grupoSalida(this, oRadSalida));
    medio->addLayout(derecha);
    v->addLayout(medio);
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));

    if (sumas)
        for (CampoCuentaRango* c : {&oIni, &oFin}) {
            // Leaving a code field runs its Exit handler, with oBtnCancel passed to FieldLeave.
            new FieldLeave(c->oEdCodigo, oBtnCancel, [c] { c->Exit(); });
            connect(c->oBtnCuenta, &QPushButton::clicked, this, [c] { c->Selector(); });
        }
    for (int i = 1; i <= 3; ++i)
        connect(oRadSalida->button(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadSalidaChange();
        });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmBalancesBase::RadSalidaChange() {
    // The page-number field is disabled when the third output option is selected.
    if (oEdNumPag) oEdNumPag->setEnabled(oRadSalida->GetOption() != 3);
}

OpcionesBalanceSumas TFrmBalancesBase::Opciones() const {
    OpcionesBalanceSumas o;
    o.tipo = nTipoBalance;
    o.anio = oEdPeriodo->value();
    o.mes = oCboMes->currentIndex() + 1;
    // Only Movimientos has a start month; for the other kinds mesIni keeps its default.
    if (oCboMesIni) o.mesIni = oCboMesIni->currentIndex() + 1;
    if (nTipoBalance == TipoBalanceSumas::Sumas) {
        o.cuentaIni = oIni.Codigo();
        o.cuentaFin = oFin.Codigo();
    }
    // A control that was never created leaves grado at its default and counts as unchecked.
    if (oCboGrado) o.grado = oCboGrado->currentIndex() + 1;
    o.subtotal = oChkSubtotal && oChkSubtotal->isChecked();
    o.anterior = oChkAnterior && oChkAnterior->isChecked();
    o.antesRegularizacion = oChkRegularizacion->isChecked();
    o.sinCeros = oChkCeros->isChecked();
    opcionesDialogo(o, *this, tipoSalida(oRadSalida) == 3);
    return o;
}

void TFrmBalancesBase::BtnOKClick() {
    if (!OSRV) return;
    OpcionesBalanceSumas o = Opciones();
    // The rows are computed and the report is built with the same options object.
    std::unique_ptr<TReport> rep = informeBalanceSumas(filasBalanceSumas(*OSRV, o), o);
    oSalida.Saca(this, *rep, tipoSalida(oRadSalida));
    End(kResultOk);
}

}  // namespace tallyra
