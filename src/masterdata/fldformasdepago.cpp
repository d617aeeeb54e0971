/*
 * Builds the payment methods page and its dialog on the shared catalogue page. The page browses
 * codes and names and prints its own listing from a separate query, so the browse rows are not
 * moved. Before deleting, it asks the services whether a method may be deleted and which proposals
 * use it. The dialog lays out the code, agency key, name and effect type, the instalment settings,
 * three payment days and the effect flags. Field-leave checks and Accept keep the code and key
 * filled, and on a new method Accept also checks the code with the services.
 */
#include "masterdata/fldformasdepago.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "masterdata/catalogos.h"
#include "masterdata/instalments.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {

Catalogo formasDePago() {
    Catalogo c;
    c.caption = "Formas de pago";
    c.image = 27;
    c.helpId = TFldFormasDePago::kHelpId;
    c.sql = "SELECT * FROM FormasDePago ORDER BY FPagoID";
    c.tabla = "FormasDePago";
    c.clave = "FPagoID";
    c.refrescar = false;
    c.preguntaBorrar = ansi(u8"¿Desea suprimir la forma de pago seleccionada?");
    c.preguntaDefecto = ansi(
        u8"A través de esta opción se establecen las actuales formas de pago como formas de pago por defecto para "
        u8"nuevas empresas");
    c.tituloListado = "Listado de formas de pago";
    return c;
}

// Sizes the numeric field one character wider than its picture, so "99" gives width 3 and "999999"
// width 7; the tooltip is optional.
TNumEdit* numero(QWidget* parent, const char* campo, const char* picture, const char8_t* tooltip) {
    auto* e = new TNumEdit(parent, campo, picture);
    anchoCampo(e, static_cast<int>(std::string_view(picture).size()) + 1);
    if (tooltip) e->setToolTip(toQString(ansi(tooltip)));
    return e;
}

}  // namespace

// TFldFormasDePago ---------------------------------------------------------------------------

TFldFormasDePago::TFldFormasDePago(QWidget* parent) : TFldCatalogo(parent, formasDePago()) {}

std::vector<BrowseColumn> TFldFormasDePago::Columnas() {
    return {fieldColumn(ansi(u8"Código"), "FPagoID", 70, Qt::AlignCenter), fieldColumn("Nombre", "Nombre", 240)};
}

std::unique_ptr<TReport> TFldFormasDePago::Informe() {
    // The listing's own rows, released with the report.
    std::shared_ptr<DataSet> ds;
    // With no connection or no result, an empty dataset is used instead, so the report still
    // builds and prints no rows.
    if (OSRV && OSRV->EstaConectado()) ds = OSRV->ListadoFormasDePago();
    if (!ds) ds = std::make_shared<DataSet>("ListadoFormasDePago");
    auto rep = informeListado(*this, *ds, catalogo().tituloListado);
    // Each column reads the current row of the listing dataset when the report asks; capturing the
    // shared pointer by value keeps those rows alive for as long as the report's closures exist.
    auto campo = [ds](const char* c) -> ReportValue { return [ds, c] { return ds->FieldGet(c); }; };
    rep->addColumn({ansi(u8"Código")}, campo("FPAGOID"), {}, 6).align = ReportAlign::Center;
    rep->addColumn({"Nombre", "Tipo"}, std::vector<ReportValue>{campo("Nombre"), campo("TipoEfecto")}, {}, 40);
    rep->addColumn({"Vencimientos", "Desplazamiento"},
                   std::vector<ReportValue>{campo("Vencimientos"), campo("Desplazamiento")}, "999", 12)
        .align = ReportAlign::Right;
    rep->addColumn({"Intervalo", "% Entrada"}, std::vector<ReportValue>{campo("Intervalo"), campo("Entrada")}, "999",
                   10)
        .align = ReportAlign::Right;
    // The report walks its own rows; the page's are not moved.
    rep->setRows([ds] { ds->GoTop(); }, [ds] { ds->Skip(); }, [ds] { return ds->Eof(); });
    return rep;
}

std::unique_ptr<TFormInput> TFldFormasDePago::Dialogo() {
    return std::make_unique<TFrmFormasDePago>(this, &oRSCatalogo);
}

std::optional<std::string> TFldFormasDePago::NoBorrable() {
    if (!OSRV) return std::nullopt;
    // The current row's code is what the services check; without services deletion is not blocked
    // here.
    return impideBorrarFormaDePago(*OSRV, oRSCatalogo.FieldGet("FPagoID").asInteger());
}

std::string TFldFormasDePago::AvisoBorrar() {
    // The delete warning is built from the proposals that use the current code; without services
    // it is empty.
    return OSRV ? avisoPropuestas(propuestasFormaDePago(*OSRV, oRSCatalogo.FieldGet("FPagoID").asInteger()))
                : std::string();
}

// TFrmFormasDePago ---------------------------------------------------------------------------

TFrmFormasDePago::TFrmFormasDePago(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Formas de pago");
    nHelpId = TFldFormasDePago::kHelpId;
}

void TFrmFormasDePago::CreateForm() {
    FichaCatalogo f(*this);
    oCodigo = numero(this, "FPagoID", "999999", nullptr);
    oClaveHacienda = campo(this, "ClaveHacienda", 1, "@! X");
    anchoCampo(oClaveHacienda, 2);
    oNombre = campo(this, "Nombre", 20);
    anchoCampo(oNombre, 20);
    oTipo = new TComboBox(this, "TipoEfectoID");
    std::vector<std::string> tipos;
    std::vector<Value> ids;
    if (OSRV && OSRV->EstaConectado()) {
        // atoll reads the leading digits of each type's text as its value, so a text that does not
        // start with digits gets the value 0.
        for (const std::string& t : OSRV->ArrayTipoEfectos(true)) {
            tipos.push_back(t);
            ids.push_back(Value::integer(std::atoll(t.c_str())));
        }
    }
    oTipo->SetItems(tipos);
    oTipo->SetValues(ids);
    f.fila(u8"Código:", oCodigo);
    f.fila(u8"Clave Hacienda:", oClaveHacienda);
    f.fila(u8"Nombre:", oNombre);
    f.fila(u8"Tipo:", oTipo);

    auto* vencimientos = new QGroupBox(QStringLiteral("Vencimientos"), this);
    auto* gv = new QGridLayout(vencimientos);
    // At most three instalments: the invoice page and the portfolio merge have three rows.
    oVencimientos = new TSpinner(vencimientos, "Vencimientos", 0, kMaxVencimientos);
    oVencimientos->setToolTip(toQString(ansi(u8"Número total de vencimientos aplazados")));
    oDesplazamiento = numero(vencimientos, "Desplazamiento", "99", u8"Días desde la emisión de la factura al primer cobro");
    oIntervalo = numero(vencimientos, "Intervalo", "99", u8"Días entre vencimiento y vencimiento después del primero");
    // The cash share is a percentage, bounded 0 to 100 by the spinner.
    oEntrada = new TSpinner(vencimientos, "Entrada", 0, 100);
    oEntrada->setToolTip(toQString(ansi(u8"Porcentaje de pago al contado")));
    oDespMax = numero(vencimientos, "DespMax", "999",
                      u8"Días de desplazamiento máximo sobre fecha factura.\r\nSi indica el valor cero no se tendrá en "
                      u8"cuenta este campo.");
    const std::pair<const char8_t*, QWidget*> filas[] = {
        {u8"Total vencimientos:", oVencimientos},
        {u8"Desplazamiento:", oDesplazamiento},
        {u8"Intervalo:", oIntervalo},
        {u8"% Entrada:", oEntrada},
        {u8"Desplazamiento máximo para cualquier vencimiento:", oDespMax},
    };
    int r = 0;
    // Each row puts the label in column 0 and the control in column 1; stretching column 2 keeps
    // the controls at their own width.
    for (const auto& [titulo, control] : filas) {
        gv->addWidget(etiqueta(vencimientos, titulo), r, 0);
        gv->addWidget(control, r++, 1, Qt::AlignLeft);
    }
    gv->setColumnStretch(2, 1);
    f.bloque(vencimientos);

    auto* dias = new QGroupBox(toQString(ansi(u8"Días de pago (0 para no usar)")), this);
    auto* hd = new QHBoxLayout(dias);
    const char* camposDia[] = {"DiaPago1", "DiaPago2", "DiaPago3"};
    const char8_t* ayudas[] = {u8"Día de pago 1", u8"Día de pago 2", u8"Día de pago 3"};
    // The three payment-day fields bind to DiaPago1, DiaPago2 and DiaPago3 in order, each two
    // digits wide.
    for (int i = 0; i < 3; ++i) {
        oDiaPago[i] = numero(dias, camposDia[i], "99", ayudas[i]);
        hd->addWidget(oDiaPago[i]);
    }
    hd->addStretch(1);
    f.bloque(dias);

    auto* efecto = new QGroupBox(QStringLiteral("Efecto"), this);
    auto* he = new QVBoxLayout(efecto);
    oEfectoComercial = new TCheckBox(efecto, "EfectoComercial", "Es un efecto comercial");
    oEfectoGirado = new TCheckBox(efecto, "EfectoGirado", ansi(u8"Es un efecto con gestión de acepto"));
    he->addWidget(oEfectoComercial);
    he->addWidget(oEfectoGirado);
    f.bloque(efecto);
    f.botones();
    oBtnCancel = botonCancelar(this);

    // Leaving the code with no value, or with zero or less, beeps and returns the focus to it;
    // leaving the key empty does the same.
    new FieldLeave(oCodigo, oBtnCancel, [this] { exige(oCodigo, oCodigo->GetValue().value_or(0) <= 0); });
    new FieldLeave(oClaveHacienda, oBtnCancel, [this] { exige(oClaveHacienda, oClaveHacienda->GetText().empty()); });
    // The key is typed over, not after.
    seleccionaAlEntrar(oClaveHacienda);
}

// Returns true when the field is filled; otherwise it beeps, returns the focus and gives false so
// the caller stops.
bool TFrmFormasDePago::exige(QWidget* campo, bool vacio) {
    if (!vacio) return true;
    interaction().beep();
    refocus(campo);
    return false;
}

bool TFrmFormasDePago::PreAppend() {
    // A new row starts on the first effect type and stores it into the field at once; with an
    // empty type list the combo stays untouched.
    if (oTipo->count() > 0) {
        oTipo->setCurrentIndex(0);
        oTipo->StoreToField();
    }
    oCodigo->setFocus();
    return true;
}

void TFrmFormasDePago::Accept() {
    // The code is required only when appending, while the agency key is required on every save.
    if (lAppend && !exige(oCodigo, oCodigo->GetValue().value_or(0) <= 0)) return;
    if (!exige(oClaveHacienda, oClaveHacienda->GetText().empty())) return;
    if (lAppend && OSRV) {
        // Only a new code is checked against the services; an empty field becomes 0, which the
        // first check has already refused.
        if (auto no = revisaCodigoFormaDePago(*OSRV, static_cast<std::int64_t>(oCodigo->GetValue().value_or(0)))) {
            interaction().warning(*no, "");
            oCodigo->setFocus();
            return;
        }
    }
    TFormInput::Accept();
}

}  // namespace tallyra
