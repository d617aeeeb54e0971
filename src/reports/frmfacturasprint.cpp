/*
 * Builds and runs the VAT book dialog. CreateForm lays out the side, the date range with quarter
 * links, the third-party range, the order with its subtotal and page-break boxes, and the
 * cash-basis, first-page and output groups. It then loads the VAT types, applies the invoice
 * list's presets and wires the signals, ending with OrdenCboChange so the enabled states match the
 * default order. A change of side clears the third-party range and switches cLibro with its page
 * counter. An order change enables only the matching subtotal and page break. BtnOKClick builds
 * the report from Opciones and hands it to oSalida.
 */
#include "reports/frmfacturasprint.h"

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
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

}  // namespace

TFrmFacturasPrint::TFrmFacturasPrint(QWidget* owner) : TFormPrint(owner) {
    nHelpId = kHelpId;
    SetCaption(ansi(u8"Impresión de facturas"));
}

void TFrmFacturasPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* gTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* lt = new QVBoxLayout(gTipo);
    oRadTipo = new TRadioGroup(gTipo, std::string(), std::vector<std::string>{"Soportado", "Repercutido"});
    // The received side is the default.
    oRadTipo->SetOption(1);
    lt->addWidget(oRadTipo);
    arriba->addWidget(gTipo);

    auto* gRango = new QGroupBox(toQString(ansi(u8"Rango de impresión")), this);
    auto* lr = new QGridLayout(gRango);
    auto* lFechas = new QLabel(QStringLiteral("Fechas:"), gRango);
    lr->addWidget(lFechas, 0, 0);
    // fechasConTrimestres fills oDtFecIni and oDtFecFin through its reference arguments.
    lr->addLayout(fechasConTrimestres(gRango, oDtFecIni, oDtFecFin), 0, 1, 1, 3);
    lFechas->setBuddy(oDtFecIni);
    // Captures by reference; it is only called inside CreateForm, while gRango and lr are still in
    // scope.
    auto tercero = [&](int fila, TEdit*& edit, QPushButton*& boton, QLabel*& nombre) {
        campoTercero(gRango, lr, fila, edit, boton, nombre);
    };
    tercero(1, oEdTerIni, oBtnTerIni, oNoTerIni);
    tercero(2, oEdTerFin, oBtnTerFin, oNoTerFin);
    arriba->addWidget(gRango, 1);
    v->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    auto* gOrden = new QGroupBox(toQString(ansi(u8"Orden y totalización")), this);
    auto* lo = new QVBoxLayout(gOrden);
    oRadOrden = new TRadioGroup(gOrden, std::string(), std::vector<std::string>{"Por fecha:", "Por cliente/proveedor:", "Por registro de entrada"});
    // Ordering by date is the default.
    oRadOrden->SetOption(1);
    lo->addWidget(oRadOrden);
    oChkSubFecha = new QCheckBox(QStringLiteral("Subtotal por fecha"), gOrden);
    oChkSaltoFecha = new QCheckBox(toQString(ansi(u8"Salto de página entre fechas")), gOrden);
    oChkSubTer = new QCheckBox(QStringLiteral("Subtotal por cliente/proveedor"), gOrden);
    oChkSaltoTer = new QCheckBox(toQString(ansi(u8"Salto de página entre cliente/proveedor")), gOrden);
    for (QCheckBox* c : {oChkSubFecha, oChkSaltoFecha, oChkSubTer, oChkSaltoTer}) lo->addWidget(c);
    medio->addWidget(gOrden, 1);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(grupoCriterioCaja(this, ansi(u8"Incluir información de criterio de caja"), oChkCritCaja));
    QSpinBox* numPag = nullptr;
    derecha->addWidget(grupoImpresion(this, numPag));
    oEdNumPag = numPag;
    derecha->addWidget(grupoSalida(this, oRadSalida));
    medio->addLayout(derecha);
    v->addLayout(medio);
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));

    // On opening: the VAT types of both sides, the date order. Each side
    // finds any type by its code: an invoice keeps the type it was posted
    // with after that type is put out of use.
    if (OSRV) {
        aIvaSop = todosTiposIva(*OSRV);
        aIvaRep = aIvaSop;
    }
    // Without a service the year is 0.
    int anio = OSRV ? OSRV->Periodo() : 0;
    // The invoice list's side and dates, when it preset them.
    QVariant tipo = property("nRadTipo"), ini = property("dFecIni"), fin = property("dFecFin");
    // Any preset other than 2 selects the received side.
    if (tipo.isValid()) oRadTipo->SetOption(tipo.toInt() == 2 ? 2 : 1);
    // Set after the preset so page numbers are taken from the right book.
    cLibro = oRadTipo->GetOption() == 2 ? kLibroIvaRepercutido : kLibroIvaSoportado;
    // With no preset the range is 1 January to 31 December of the fiscal year.
    oDtFecIni->SetDate(ini.isValid() ? ini.toInt() : dayNumber(anio, 1, 1));
    oDtFecFin->SetDate(fin.isValid() ? fin.toInt() : dayNumber(anio, 12, 31));

    new FieldLeave(oEdTerIni, oBtnCancel, [this] { EdTerIniExit(); });
    new FieldLeave(oEdTerFin, oBtnCancel, [this] { EdTerFinExit(); });
    connect(oBtnTerIni, &QPushButton::clicked, this, [this] { BtnTerIniClick(); });
    connect(oBtnTerFin, &QPushButton::clicked, this, [this] { BtnTerFinClick(); });
    // Only the button being switched on reacts, so one change of side calls the handler once, not
    // twice.
    for (int i = 1; i <= 2; ++i)
        connect(oRadTipo->button(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadTipoChange();
        });
    for (int i = 1; i <= 3; ++i)
        connect(oRadOrden->button(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on) OrdenCboChange();
        });
    for (int i = 1; i <= 3; ++i)
        connect(oRadSalida->button(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on) RadSalidaChange();
        });
    connect(oChkSubFecha, &QCheckBox::toggled, this, [this] { ChkSubFechaChange(); });
    connect(oChkSubTer, &QCheckBox::toggled, this, [this] { ChkSubTerChange(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    // No toggle fires for the default order, so the enabled states are set by hand here.
    OrdenCboChange();
}

std::string TFrmFacturasPrint::TipoIva(std::int64_t codigo, const std::string& pais) const {
    // Before CreateForm, oRadTipo is null and the received-side types are used.
    bool repercutido = oRadTipo && oRadTipo->GetOption() == 2;
    return tipoIvaTexto(repercutido ? aIvaRep : aIvaSop, codigo, pais, repercutido);
}

void TFrmFacturasPrint::SetRangoFechas(int trimestre) { rangoTrimestre(oDtFecIni, oDtFecFin, trimestre); }

void TFrmFacturasPrint::OrdenCboChange() {
    int orden = oRadOrden->GetOption();
    // Order 1 allows the date subtotal, 2 the third-party subtotal, and 3 neither.
    oChkSubFecha->setEnabled(orden == 1);
    oChkSubTer->setEnabled(orden == 2);
    ChkSubFechaChange();
    ChkSubTerChange();
}

void TFrmFacturasPrint::ChkSubFechaChange() {
    // A page break needs its subtotal both enabled and ticked.
    oChkSaltoFecha->setEnabled(oChkSubFecha->isEnabled() && oChkSubFecha->isChecked());
}

void TFrmFacturasPrint::ChkSubTerChange() {
    oChkSaltoTer->setEnabled(oChkSubTer->isEnabled() && oChkSubTer->isChecked());
}

void TFrmFacturasPrint::RadTipoChange() {
    // Codes typed for one side belong to the other kind of third party (suppliers versus
    // customers), so both ends and their names are cleared.
    oEdTerIni->SetText("");
    oEdTerFin->SetText("");
    oNoTerIni->clear();
    oNoTerFin->clear();
    // Each side is its own book with its own page numbers.
    cLibro = oRadTipo->GetOption() == 2 ? kLibroIvaRepercutido : kLibroIvaSoportado;
    // Only once the dialog has opened is the page field reset to the new book's first page.
    if (lOpened && oEdNumPag) oEdNumPag->setValue(FirstPage(cLibro));
}

void TFrmFacturasPrint::RadSalidaChange() {
    // Output 3, the spreadsheet, has no pages, so the first-page field is disabled.
    if (oEdNumPag) oEdNumPag->setEnabled(oRadSalida->GetOption() != 3);
}

// Suppliers (3) for the received side, customers (2) for the issued side.
int TFrmFacturasPrint::rangoTerceros() const { return oRadTipo->GetOption() == 1 ? 3 : 2; }

OpcionesLibroIva TFrmFacturasPrint::Opciones() const {
    OpcionesLibroIva o;
    // Any option other than 2 counts as the received side.
    o.lado = oRadTipo->GetOption() == 2 ? 2 : 1;
    o.desde = fechaRango(oDtFecIni, true);
    o.hasta = fechaRango(oDtFecFin, false);
    o.terIni = allTrim(oEdTerIni->GetText());
    o.terFin = allTrim(oEdTerFin->GetText());
    // Keeps the order in 1 to 3; for example 0 becomes 1.
    o.orden = std::clamp(oRadOrden->GetOption(), 1, 3);
    // A disabled box counts as off even when ticked, so a tick left over from another order is
    // ignored.
    o.subFecha = oChkSubFecha->isEnabled() && oChkSubFecha->isChecked();
    o.saltoFecha = o.subFecha && oChkSaltoFecha->isChecked();
    o.subTercero = oChkSubTer->isEnabled() && oChkSubTer->isChecked();
    o.saltoTercero = o.subTercero && oChkSaltoTer->isChecked();
    o.criterioCaja = oChkCritCaja->isChecked();
    // The last argument says whether the output is the spreadsheet.
    opcionesDialogo(o, *this, tipoSalida(oRadSalida) == 3);
    return o;
}

void TFrmFacturasPrint::BtnOKClick() {
    if (!OSRV) return;
    // The report is owned here and freed when BtnOKClick returns, after Saca has used it.
    std::unique_ptr<TReport> rep = informeLibroIva(*OSRV, Opciones());
    oSalida.Saca(this, *rep, tipoSalida(oRadSalida));
    End(kResultOk);
}

}  // namespace tallyra
