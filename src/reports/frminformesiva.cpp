/*
 * Builds the VAT summary and VAT report dialogs, which share helpers for the initial dates, the
 * first-page and output column, and the 0 to 9 key spin boxes. Each CreateForm lays out its
 * groups, presets the dates from the dialog's properties or the fiscal year, and wires OK and
 * Cancel. Opciones copies the controls into the options struct, and BtnOKClick builds the report
 * and hands it to oSalida with the chosen output. The report dialog also clears its third-party
 * range when the side changes, since the range looks up suppliers for the received side and
 * customers for the issued side.
 */
#include "reports/frminformesiva.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {

// Converts a UTF-8 literal through ansi into a QString for labels.
QString q(const char8_t* s) { return toQString(ansi(s)); }

// The invoice list's dates, else the fiscal year.
void fechasIniciales(QWidget& dlg, TDateEdit* ini, TDateEdit* fin) {
    // Without a service the year is 0.
    int anio = OSRV ? OSRV->Periodo() : 0;
    QVariant d = dlg.property("dFecIni"), h = dlg.property("dFecFin");
    // A preset property holds a day number; without one the range is 1 January to 31 December.
    ini->SetDate(d.isValid() ? d.toInt() : dayNumber(anio, 1, 1));
    fin->SetDate(h.isValid() ? h.toInt() : dayNumber(anio, 12, 31));
}

// "Impresión" and "Salida" on the right, the first-page field off for the spreadsheet.
void impresionYSalida(TFormPrint& dlg, QBoxLayout* l, TRadioGroup*& salida, const std::function<void()>& cambio) {
    QSpinBox* numPag = nullptr;
    l->addWidget(grupoImpresion(&dlg, numPag));
    // The page spin box comes back through numPag and is stored in the dialog's oEdNumPag.
    dlg.oEdNumPag = numPag;
    l->addWidget(grupoSalida(&dlg, salida));
    for (int i = 1; i <= 3; ++i)
        QObject::connect(salida->button(i), &QRadioButton::toggled, &dlg, [cambio](bool on) {
            if (on) cambio();
        });
}

void salidaCambia(TFormPrint& dlg, const TRadioGroup* salida) {
    // Output 3, the spreadsheet, disables the first-page field.
    if (dlg.oEdNumPag) dlg.oEdNumPag->setEnabled(tipoSalida(salida) != 3);
}

QSpinBox* digito(QWidget* parent, int valor) {
    auto* s = new QSpinBox(parent);
    // Limited to one digit, 0 to 9.
    s->setRange(0, 9);
    s->setValue(valor);
    return s;
}

}  // namespace

// TFrmResumenIvaPrint ---------------------------------------------------------------------------------

TFrmResumenIvaPrint::TFrmResumenIvaPrint(QWidget* owner) : TFormPrint(owner) {
    nHelpId = kHelpId;
    SetCaption(ansi(u8"Impresión de resumen de IVA"));
}

void TFrmResumenIvaPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gRango = new QGroupBox(q(u8"Rango de impresión"), this);
    auto* lr = new QGridLayout(gRango);
    TDateEdit* ini = nullptr;
    TDateEdit* fin = nullptr;
    QHBoxLayout* fechas = fechasConTrimestres(gRango, ini, fin);
    oDtFecIni = ini;
    oDtFecFin = fin;
    // The two labels share row 0 and the date row sits below them, spanning three columns.
    lr->addWidget(new QLabel(QStringLiteral("Fecha inicial:"), gRango), 0, 0);
    lr->addWidget(new QLabel(QStringLiteral("Fecha final:"), gRango), 0, 1);
    lr->addLayout(fechas, 1, 0, 1, 3);
    v->addWidget(gRango);

    auto* medio = new QHBoxLayout;
    auto* izquierda = new QVBoxLayout;
    auto* gOrden = new QGroupBox(q(u8"Orden y totalización"), this);
    auto* lo = new QVBoxLayout(gOrden);
    // Option 1 orders by internal key and 2 by tax-authority key.
    oRadOrden = new TRadioGroup(gOrden, std::string(), std::vector<std::string>{"Por clave interna", "Por clave de Hacienda"});
    oRadOrden->SetOption(1);
    lo->addWidget(oRadOrden);
    izquierda->addWidget(gOrden);
    izquierda->addWidget(
        grupoCriterioCaja(this, ansi(u8"Utilizar criterio de caja en las facturas que así proceda"), oChkCritCaja));
    medio->addLayout(izquierda, 1);
    auto* derecha = new QVBoxLayout;
    impresionYSalida(*this, derecha, oRadSalida, [this] { RadSalidaChange(); });
    medio->addLayout(derecha);
    v->addLayout(medio);
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));

    // Applied after the date edits exist.
    fechasIniciales(*this, oDtFecIni, oDtFecFin);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmResumenIvaPrint::RadSalidaChange() { salidaCambia(*this, oRadSalida); }

OpcionesResumenIva TFrmResumenIvaPrint::Opciones() const {
    OpcionesResumenIva o;
    o.desde = fechaRango(oDtFecIni, true);
    o.hasta = fechaRango(oDtFecFin, false);
    // Any option other than 2 becomes 1.
    o.orden = oRadOrden->GetOption() == 2 ? 2 : 1;
    o.criterioCaja = oChkCritCaja->isChecked();
    opcionesDialogo(o, *this, tipoSalida(oRadSalida) == 3);
    return o;
}

void TFrmResumenIvaPrint::BtnOKClick() {
    if (!OSRV) return;
    std::unique_ptr<TReport> rep = informeResumenIva(*OSRV, Opciones());
    oSalida.Saca(this, *rep, tipoSalida(oRadSalida));
    End(kResultOk);
}

// TFrmInformeIva -----------------------------------------------------------------------------------------

TFrmInformeIva::TFrmInformeIva(QWidget* owner) : TFormPrint(owner) {
    nHelpId = kHelpId;
    SetCaption("Informe de IVA");
}

void TFrmInformeIva::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* gTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* lt = new QVBoxLayout(gTipo);
    oRadTipo = new TRadioGroup(gTipo, std::string(), std::vector<std::string>{"Soportado", "Repercutido"});
    oRadTipo->SetOption(1);
    lt->addWidget(oRadTipo);
    arriba->addWidget(gTipo);

    auto* gRango = new QGroupBox(q(u8"Rango de impresión"), this);
    auto* lr = new QGridLayout(gRango);
    auto* lFechas = new QLabel(QStringLiteral("Fechas:"), gRango);
    lr->addWidget(lFechas, 0, 0);
    lr->addLayout(fechasConTrimestres(gRango, oDtFecIni, oDtFecFin), 0, 1, 1, 3);
    lFechas->setBuddy(oDtFecIni);
    campoTercero(gRango, lr, 1, oEdTerIni, oBtnTerIni, oNoTerIni);
    campoTercero(gRango, lr, 2, oEdTerFin, oBtnTerFin, oNoTerFin);
    auto* claves = new QHBoxLayout;
    // The defaults 0 to 9 cover every key, so nothing is filtered out until the user narrows the
    // range.
    oEdClaveIni = digito(gRango, 0);
    oEdClaveFin = digito(gRango, 9);
    oEdClaveHacIni = digito(gRango, 0);
    oEdClaveHacFin = digito(gRango, 9);
    claves->addWidget(new QLabel(QStringLiteral("Clave Interna:"), gRango));
    claves->addWidget(oEdClaveIni);
    claves->addWidget(oEdClaveFin);
    claves->addSpacing(16);
    claves->addWidget(new QLabel(QStringLiteral("Clave Hacienda:"), gRango));
    claves->addWidget(oEdClaveHacIni);
    claves->addWidget(oEdClaveHacFin);
    claves->addStretch(1);
    // Rows 1 and 2 hold the third-party range, so the keys go on row 3, across all four columns.
    lr->addLayout(claves, 3, 0, 1, 4);
    arriba->addWidget(gRango, 1);
    v->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    auto* izquierda = new QVBoxLayout;
    auto* gOrden = new QGroupBox(QStringLiteral("Orden"), this);
    auto* lo = new QVBoxLayout(gOrden);
    // Four orders, read back as 1 to 4 by Opciones.
    oRadOrden = new TRadioGroup(gOrden, std::string(),
                                std::vector<std::string>{"Por fecha", "Por cliente/proveedor", "Por clave Interna",
                                                         "Por clave Hacienda"});
    oRadOrden->SetOption(1);
    lo->addWidget(oRadOrden);
    oChkSubtotales = new QCheckBox(q(u8"Incluir subtotales según orden"), gOrden);
    lo->addWidget(oChkSubtotales);
    izquierda->addWidget(gOrden);
    izquierda->addWidget(grupoCriterioCaja(this, ansi(u8"Incluir información de criterio de caja"), oChkCritCaja));
    medio->addLayout(izquierda, 1);
    auto* derecha = new QVBoxLayout;
    impresionYSalida(*this, derecha, oRadSalida, [this] { RadSalidaChange(); });
    medio->addLayout(derecha);
    v->addLayout(medio);
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));

    // The side preset is applied before the toggle signals are connected, so RadTipoChange is not
    // run by it.
    QVariant tipo = property("nRadTipo");
    if (tipo.isValid()) oRadTipo->SetOption(tipo.toInt() == 2 ? 2 : 1);
    fechasIniciales(*this, oDtFecIni, oDtFecFin);

    new FieldLeave(oEdTerIni, oBtnCancel, [this] { EdTerIniExit(); });
    new FieldLeave(oEdTerFin, oBtnCancel, [this] { EdTerFinExit(); });
    connect(oBtnTerIni, &QPushButton::clicked, this, [this] { BtnTerIniClick(); });
    connect(oBtnTerFin, &QPushButton::clicked, this, [this] { BtnTerFinClick(); });
    // Only the button being switched on reacts, so one change of side clears the range once.
    for (int i = 1; i <= 2; ++i)
        connect(oRadTipo->button(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadTipoChange();
        });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

// Suppliers (3) for the received side, customers (2) for the issued side.
int TFrmInformeIva::rangoTerceros() const { return oRadTipo->GetOption() == 1 ? 3 : 2; }

// Codes typed for one side belong to the other kind of third party, so both ends and their names
// are cleared; the page counter is left as it is.
void TFrmInformeIva::RadTipoChange() {
    oEdTerIni->SetText("");
    oEdTerFin->SetText("");
    oNoTerIni->clear();
    oNoTerFin->clear();
}

void TFrmInformeIva::RadSalidaChange() { salidaCambia(*this, oRadSalida); }

OpcionesInformeIva TFrmInformeIva::Opciones() const {
    OpcionesInformeIva o;
    o.lado = oRadTipo->GetOption() == 2 ? 2 : 1;
    o.desde = fechaRango(oDtFecIni, true);
    o.hasta = fechaRango(oDtFecFin, false);
    o.terIni = sqlcond::allTrim(oEdTerIni->GetText());
    o.terFin = sqlcond::allTrim(oEdTerFin->GetText());
    // Each key bound is one digit, 0 to 9, as the spin boxes allow.
    o.claveIni = oEdClaveIni->value();
    o.claveFin = oEdClaveFin->value();
    o.claveHacIni = oEdClaveHacIni->value();
    o.claveHacFin = oEdClaveHacFin->value();
    // Keeps the order in 1 to 4; for example 0 becomes 1.
    o.orden = std::clamp(oRadOrden->GetOption(), 1, 4);
    o.subtotales = oChkSubtotales->isChecked();
    o.criterioCaja = oChkCritCaja->isChecked();
    opcionesDialogo(o, *this, tipoSalida(oRadSalida) == 3);
    return o;
}

void TFrmInformeIva::BtnOKClick() {
    if (!OSRV) return;
    std::unique_ptr<TReport> rep = informeInformeIva(*OSRV, Opciones());
    oSalida.Saca(this, *rep, tipoSalida(oRadSalida));
    End(kResultOk);
}

}  // namespace tallyra
