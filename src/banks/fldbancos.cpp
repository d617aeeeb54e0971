/*
 * Implements the banks page and its edit form. The page opens the Bancos query into oRSBancos and
 * shows code and name in a sortable browse. It adds and edits through TFrmBancos dialogs, refuses
 * to delete a bank that impideBorrarBanco reports, and prints a listing with the bank account's
 * parts joined. The form lays out the bank's data, the IBAN parts, the ledger account with its
 * name (through CuentaConNombre) and the invoicing third party with its name. On Aceptar it
 * collects the typed values into a BancoTecleado, has revisaBanco check them and puts the focus on
 * the field of the first failure.
 */
#include "banks/fldbancos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "banks/bancos.h"
#include "banks/cuentanombre.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"

namespace tallyra {

namespace {

// A null or non-text value, a number for instance, reads as "".
std::string texto(const DataSet& ds, const char* campo) {
    const Value& v = ds.FieldGet(campo);
    return v.isText() ? v.asText() : std::string();
}

// A field of the form bound to its column, wide enough for what it holds.
TEdit* campoAjustado(QWidget* parent, const char* nombre, std::string_view picture, int largo = 0) {
    TEdit* e = campo(parent, nombre, largo, picture);
    // The width follows the maximum length that campo left on the field.
    anchoCampo(e, e->maxLength());
    return e;
}

}  // namespace

// TFldBancos ----------------------------------------------------------------------------------

TFldBancos::TFldBancos(QWidget* parent) : TFldMaestro(parent) { nHelpId = kHelpId; }

// The page's query is opened under the name "Bancos", and CreateForm runs it before the browse
// binds to oRSBancos.
void TFldBancos::RSMainCreate() { abreConsulta(*this, oRSBancos, kSql, "Bancos"); }

void TFldBancos::CreateForm() {
    SetCaption("Bancos");
    RSMainCreate();
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSBancos);
    oBrowse->SetSortable(true);
    oBrowse->SetAlternateColor(kClrBrwSelectAlternate);
    oBrowse->SetColumns({fieldColumn(ansi(u8"Código"), "Codigo", 70, Qt::AlignCenter),
                         fieldColumn("Nombre", "Nombre", 320)});
}

// Adding and editing run through TFrmBancos bound to the page's own data set, so a saved bank is
// written to the row the browse shows.
void TFldBancos::AddRecord() { altaConDialogo<TFrmBancos>(*this, oRSBancos); }

void TFldBancos::EditRecord() { edicionConDialogo<TFrmBancos>(*this, oRSBancos); }

void TFldBancos::DeleteRecord() {
    if (SOLOLECTURA()) return;
    // An empty list or a position past the last row has no bank to delete.
    if (oRSBancos.RecCount() == 0 || oRSBancos.Eof()) return;
    // The in-use check runs only when a services object exists. Without one no reason is found and
    // deletion goes straight to the confirmation.
    if (auto no = OSRV ? impideBorrarBanco(*OSRV, oRSBancos.FieldGet("Codigo").asInteger()) : std::nullopt) {
        interaction().warning(*no, "");
        return;
    }
    borraFila(oRSBancos, ansi(u8"¿Desea suprimir el banco seleccionado?"));
}

std::unique_ptr<TReport> TFldBancos::Informe() {
    DataSet& ds = oRSBancos;
    auto rep = informeListado(*this, ds, "Listado de Bancos");
    // The code is printed as an integer in a three-digit picture, centred in a six-wide column.
    rep->addColumn({ansi(u8"Código")}, [&ds] { return Value::integer(ds.FieldGet("Codigo").asInteger()); }, "999", 6)
        .align = ReportAlign::Center;
    // The lambdas capture the data set by reference and read its current row each time the report
    // asks for a value.
    rep->addColumn({"Nombre"}, [&ds] { return Value::text(texto(ds, "Nombre")); }, {}, 35);
    rep->addColumn({"Cuenta Bancaria"},
                   [&ds] {
                       // The five parts are joined with no separator, in the order of the form's
                       // IBAN row: IBAN prefix, entity, office, check digit, account number. A
                       // part that is not text adds nothing.
                       return Value::text(texto(ds, "CodIban") + texto(ds, "CodBanco") + texto(ds, "CodSuc") +
                                          texto(ds, "CodDC") + texto(ds, "CodCuenta"));
                   },
                   {}, 24);
    rep->addColumn({"Cuenta Contable"}, [&ds] { return Value::text(texto(ds, "CtaConta")); }, {}, 13);
    return rep;
}

// TFrmBancos ----------------------------------------------------------------------------------

TFrmBancos::TFrmBancos(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Bancos");
    nHelpId = TFldBancos::kHelpId;
}

TFrmBancos::~TFrmBancos() = default;

void TFrmBancos::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int fila = 0;
    auto linea = [&](std::u8string_view rotulo, QWidget* w) {
        g->addWidget(etiqueta(this, rotulo), fila, 0);
        g->addWidget(w, fila++, 1, Qt::AlignLeft);
    };
    oCodigo = new TNumEdit(this, "Codigo", "999");
    // The code field is sized for five digits plus 16 pixels for the frame, wider than its
    // three-digit picture.
    oCodigo->setFixedWidth(oCodigo->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 16);
    oCodigo->setToolTip(toQString(ansi(u8"Código del banco")));
    linea(u8"Código:", oCodigo);
    oNombre = campoAjustado(this, "Nombre", {}, 20);
    linea(u8"Nombre:", oNombre);
    oPlaza = campoAjustado(this, "Plaza", {}, 20);
    linea(u8"Plaza:", oPlaza);
    oSwift = campoAjustado(this, "Swift", {}, 11);
    // The BIC/Swift code is turned to upper case as it is typed.
    oSwift->SetUpper(true);
    linea(u8"Bic/Swift:", oSwift);
    oSufRem = campoAjustado(this, "SufRem", "999");
    linea(u8"Id. Ordenante para remesas:", oSufRem);

    // The five IBAN parts share one row of the grid, inside a margin-free widget so that they line
    // up with the other fields.
    auto* iban = new QWidget(this);
    auto* hi = new QHBoxLayout(iban);
    hi->setContentsMargins(0, 0, 0, 0);
    oCodIban = campoAjustado(iban, "CodIban", "@! AA99");
    oCodBanco = campoAjustado(iban, "CodBanco", "9999");
    oCodSuc = campoAjustado(iban, "CodSuc", "9999");
    oCodDC = campoAjustado(iban, "CodDC", "99");
    oCodCuenta = campoAjustado(iban, "CodCuenta", "9999999999");
    oCodIban->setToolTip(QStringLiteral("IBAN"));
    oCodBanco->setToolTip(QStringLiteral("Entidad"));
    oCodSuc->setToolTip(QStringLiteral("Oficina"));
    oCodDC->setToolTip(toQString(ansi(u8"Dígito de control")));
    oCodCuenta->setToolTip(toQString(ansi(u8"Número de cuenta")));
    for (QWidget* w : {static_cast<QWidget*>(oCodIban), static_cast<QWidget*>(oCodBanco),
                       static_cast<QWidget*>(oCodSuc), static_cast<QWidget*>(oCodDC),
                       static_cast<QWidget*>(oCodCuenta)})
        hi->addWidget(w);
    // The stretch keeps the IBAN parts packed on the left instead of spread over the row.
    hi->addStretch(1);
    linea(u8"Cuenta bancaria (IBAN):", iban);

    auto* cta = new QWidget(this);
    auto* hc = new QHBoxLayout(cta);
    hc->setContentsMargins(0, 0, 0, 0);
    oCtaConta = campoAjustado(cta, "CtaConta", "9999999999");
    mascaraCuenta(oCtaConta);
    oBtnCuenta = botonPuntos(cta);
    // The name box takes all the row's spare width (stretch 1), so the code and its "..." button
    // keep their size.
    oNomCuenta = nombreAlLado(cta);
    hc->addWidget(oCtaConta);
    hc->addWidget(oBtnCuenta);
    hc->addWidget(oNomCuenta, 1);
    linea(u8"Cuenta contable", cta);

    auto* ter = new QWidget(this);
    auto* ht = new QHBoxLayout(ter);
    ht->setContentsMargins(0, 0, 0, 0);
    oTercero = new TNumEdit(ter, "Tercero", "999999");
    oTercero->setFixedWidth(oTercero->fontMetrics().horizontalAdvance(QStringLiteral("99999999")) + 16);
    oBtnTercero = botonPuntos(ter);
    oNomTercero = nombreAlLado(ter);
    ht->addWidget(oTercero);
    ht->addWidget(oBtnTercero);
    ht->addWidget(oNomTercero, 1);
    // The third party's caption and its row span both columns, unlike the rows added through
    // `linea`.
    g->addWidget(etiqueta(this, u8"Tercero (en caso de que el Banco facture a la emrpesa)"), fila++, 0, 1, 2);
    g->addWidget(ter, fila++, 0, 1, 2);
    // Column 1 takes the dialog's extra width; the captions' column keeps its natural size.
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    v->addWidget(AddOkCancelButtons());
    // The Cancel button is taken once AddOkCancelButtons has created it, because the leave
    // handlers below need it.
    oBtnCancel = botonCancelar(this);

    connect(oBtnTercero, &QPushButton::clicked, this, [this] { BtnTerceroClick(); });
    // Created only after every widget it drives exists. The form owns it, so it lives as long as
    // the dialog.
    oCtaCampo = std::make_unique<CuentaConNombre>(oCtaConta, oBtnCuenta, oNomCuenta, oBtnCancel);
    // Leaving the third-party field runs EdTerceroExit, except when the focus goes to Cancel.
    new FieldLeave(oTercero, oBtnCancel, [this] { EdTerceroExit(); });
}

void TFrmBancos::InitDCValues() {
    // A new bank starts with remittance suffix "000", third party 0, an empty ledger account and
    // both name boxes cleared.
    oRS->FieldPut("SufRem", Value::text("000"));
    oRS->FieldPut("Tercero", Value::integer(0));
    muestraCuenta({}, {});
    muestraTercero(0, {});
}

bool TFrmBancos::PreEdit() {
    // For a record opened for editing, only the names are looked up, from the codes already stored
    // in the record.
    oCtaCampo->MuestraNombre();
    std::int64_t tercero = oRS->FieldGet("Tercero").asInteger();
    // Third party 0 or no connected services object gives an empty Record and so an empty name.
    // Otherwise the third party is fetched by code.
    Record r = tercero != 0 && OSRV && OSRV->EstaConectado() ? OSRV->GetTerceroInfo(Value::integer(tercero), 1)
                                                              : Record();
    oNomTercero->setText(toQString(r.text("Nombre")));
    return true;
}

void TFrmBancos::muestraCuenta(const std::string& codigo, const std::string& nombre) {
    oCtaCampo->Muestra(codigo, nombre);
}

void TFrmBancos::muestraTercero(std::int64_t codigo, const std::string& nombre) {
    oTercero->SetValue(static_cast<double>(codigo));
    // The code goes to its column only when the field is bound. An unbound field just shows it.
    if (oTercero->oDataSet()) oTercero->StoreToField();
    oNomTercero->setText(toQString(nombre));
}

// Both account handlers hand over to the CuentaConNombre built in CreateForm, so they must not run
// before it.
void TFrmBancos::EdCodigoExit() { oCtaCampo->Salida(); }

void TFrmBancos::BtnCuentaClick() { oCtaCampo->Selector(); }

void TFrmBancos::EdTerceroExit() {
    // An empty numeric field reads as 0 through value_or.
    std::int64_t codigo = static_cast<std::int64_t>(oTercero->GetValue().value_or(0));
    if (codigo == 0) {
        oNomTercero->clear();
        return;
    }
    // Found, the code as the lookup returns it and its name are shown. Not found, the code is
    // reset to 0 and the name cleared.
    Record r = BUSCATERCERO(Value::integer(codigo), false, 1);
    if (r)
        muestraTercero(r.integer("Codigo"), r.text("Nombre"));
    else
        muestraTercero(0, {});
}

void TFrmBancos::BtnTerceroClick() {
    std::int64_t codigo = static_cast<std::int64_t>(oTercero->GetValue().value_or(0));
    // A zero code is passed to the search as empty text instead of 0.
    Record r = BUSCATERCERO(codigo != 0 ? Value::integer(codigo) : Value::text(""), true, 1);
    // A cancelled or failed search leaves the field and its name as they were.
    if (!r) return;
    muestraTercero(r.integer("Codigo"), r.text("Nombre"));
    oTercero->setFocus();
}

// Maps the field that revisaBanco blames to the widget that gets the focus.
QWidget* TFrmBancos::campoDe(const RevisionBanco& r) const {
    using C = RevisionBanco::Campo;
    switch (r.campo) {
        case C::Codigo: return oCodigo;
        case C::Nombre: return oNombre;
        case C::Iban: return oCodIban;
        case C::Entidad: return oCodBanco;
        case C::Oficina: return oCodSuc;
        case C::DC: return oCodDC;
        case C::Cuenta: return oCodCuenta;
        case C::CtaConta: return oCtaConta;
    }
    // Each Campo value has its own case, so this return is reached only by a value outside the
    // enum.
    return oCodigo;
}

void TFrmBancos::Accept() {
    // The controls' own checks come first; revisaBanco sees only values that passed them.
    if (!CheckControls()) return;
    BancoTecleado b;
    // An empty code reads as 0.
    b.codigo = static_cast<std::int64_t>(oCodigo->GetValue().value_or(0));
    b.nombre = oNombre->GetText();
    b.codIban = oCodIban->GetText();
    b.codBanco = oCodBanco->GetText();
    b.codSuc = oCodSuc->GetText();
    b.codDC = oCodDC->GetText();
    b.codCuenta = oCodCuenta->GetText();
    b.ctaConta = oCtaConta->GetText();
    // Without a connected services object, both existence callbacks answer false.
    TContaServicios* srv = OSRV && OSRV->EstaConectado() ? OSRV : nullptr;
    RevisionBanco r = revisaBanco(
        b, lAppend, [srv](std::int64_t codigo) { return srv && !srv->GetBancoInfo(codigo).empty(); },
        [srv](std::string_view cuenta) { return srv && srv->ExisteCuenta(cuenta); });
    if (!r.aceptado) {
        interaction().warning(r.mensaje, "");
        // The warning is shown first, then the focus moves to the field that failed, so the user
        // can correct it at once.
        campoDe(r)->setFocus();
        return;
    }
    // The remittance suffix is only normalised by sufijoRemesa once every check has passed. It is
    // stored before the base Accept writes the record.
    oSufRem->SetText(sufijoRemesa(oSufRem->GetText()));
    oSufRem->StoreToField();
    TFormInput::Accept();
}

}  // namespace tallyra
