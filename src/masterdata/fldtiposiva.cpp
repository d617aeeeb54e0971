/*
 * Builds the VAT and IGIC types catalogue page and its edit dialog. The page gets its caption,
 * query and delete questions from tiposIva(), its browse and report columns from the row's fields,
 * and asks the data services whether the current code may be deleted and what to warn about first.
 * The dialog loads the agency keys of both kinds when connected and lays out its fields. It keeps
 * the agency-key list and the enabled controls in step through CambiaTipo and AplicaEstado, which
 * PreAppend, PreEdit and the user's clicks call. Accept runs the code, account and in-use checks
 * before the base class's own acceptance.
 */
#include "masterdata/fldtiposiva.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "masterdata/catalogos.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {

// The catalogue description handed to TFldCatalogo; the help id is the page's own kHelpId, so the
// page and the dialog share one help entry.
Catalogo tiposIva() {
    Catalogo c;
    c.caption = "Tipos de IVA e IGIC";
    c.image = 15;
    c.helpId = TFldTiposIva::kHelpId;
    c.sql = "select * from TiposIva";
    c.tabla = "TiposIva";
    c.preguntaBorrar = ansi(u8"¿Desea suprimir el tipo de IVA seleccionado?");
    c.preguntaDefecto = ansi(
        u8"A través de esta opción se establecen los actuales tipos de IVA e IGIC como tipos de IVA e IGIC por defecto "
        u8"para nuevas empresas");
    c.tituloListado = "Listado de tipos de IVA e IGIC";
    return c;
}

// A column computed from another field of the row.
BrowseColumn calculada(std::string titulo, const DataSet& ds, const char* campo, int ancho,
                       std::function<Value(const Value&)> f) {
    BrowseColumn c;
    c.cHeading = std::move(titulo);
    c.nWidth = ancho;
    const int pos = ds.FieldPos(campo);
    // The field position is looked up once, when the column is built, and treated as 1-based, so
    // position 3 reads r[2]. A position of 0 or below, or past the row's end, passes an empty
    // Value to f instead of reading out of range.
    c.bData = [pos, f = std::move(f)](const DataSet::Row& r) {
        return f(pos > 0 && pos <= static_cast<int>(r.size()) ? r[pos - 1] : Value());
    };
    return c;
}

// Takes the column by value and returns the copy with its picture set, so it can wrap a
// fieldColumn call inline in the column list.
BrowseColumn conPicture(BrowseColumn c, const char* picture) {
    c.cPicture = picture;
    return c;
}

// A plain field column that is drawn as a check box instead of text.
BrowseColumn marca(std::string titulo, const char* campo, int ancho) {
    BrowseColumn c = fieldColumn(std::move(titulo), campo, ancho);
    c.kind = BrowseColumn::Kind::Check;
    return c;
}

QGroupBox* grupo(QWidget* parent, std::u8string_view titulo) { return new QGroupBox(toQString(ansi(titulo)), parent); }

// Reads the edit's text; e must not be null.
std::string texto(const TEdit* e) { return e->GetText(); }

}  // namespace

// TFldTiposIva -------------------------------------------------------------------------------

TFldTiposIva::TFldTiposIva(QWidget* parent) : TFldCatalogo(parent, tiposIva()) {}

// The Tipo column shows "Soportado" only when the stored value is 1; any other value reads as
// "Repercutido". Picture "9" shows the keys as one digit and "@E 99.99" the percentages.
std::vector<BrowseColumn> TFldTiposIva::Columnas() {
    const DataSet& ds = oRSCatalogo;
    return {
        fieldColumn(ansi(u8"Código"), "Codigo", 55, Qt::AlignRight),
        calculada("Tipo", ds, "Tipo", 90,
                  [](const Value& v) { return Value::text(v.asInteger() == 1 ? "Soportado" : "Repercutido"); }),
        conPicture(fieldColumn("Clave", "Clave", 45, Qt::AlignCenter), "9"),
        conPicture(fieldColumn("Hacienda", "ClaveHacienda", 65, Qt::AlignCenter), "9"),
        fieldColumn("Nombre", "Nombre", 300),
        conPicture(fieldColumn("Cuota %", "Iva", 65, Qt::AlignRight), "@E 99.99"),
        conPicture(fieldColumn("Rec %", "Recargo", 60, Qt::AlignRight), "@E 99.99"),
        fieldColumn("Cuenta Cuota", "CuentaIva", 95),
        fieldColumn("Cuenta Rec.", "CuentaRec", 95),
        marca("Deducible", "Deducible", 70),
        marca("347", "IncluirEn347", 40),
    };
}

// The value lambdas capture ds by reference and read its current row when they are called, so each
// printed line shows whatever row the dataset is on at that moment.
void TFldTiposIva::ColumnasListado(TReport& rep) {
    DataSet& ds = oRSCatalogo;
    rep.addColumn({ansi(u8"Código")}, campoFila(ds, "Codigo"), {}, 5);
    rep.addColumn({"Tipo"}, [&ds] { return Value::text(ds.FieldGet("Tipo").asInteger() == 1 ? "Sop." : "Rep."); }, {}, 5);
    rep.addColumn({"Clave"}, campoFila(ds, "Clave"), "9", 5).align = ReportAlign::Center;
    rep.addColumn({"Hac."}, campoFila(ds, "ClaveHacienda"), "9", 5).align = ReportAlign::Center;
    rep.addColumn({"Nombre"}, campoFila(ds, "Nombre"), {}, 40);
    rep.addColumn({"Cuota"}, campoFila(ds, "Iva"), "@E 99.99", 7).align = ReportAlign::Right;
    rep.addColumn({"Recargo"}, campoFila(ds, "Recargo"), "@E 99.99", 7).align = ReportAlign::Right;
}

// The dialog edits the page's own dataset through a pointer, so the page must outlive the dialog.
std::unique_ptr<TFormInput> TFldTiposIva::Dialogo() { return std::make_unique<TFrmTiposIva>(this, &oRSCatalogo); }

// Without data services nothing blocks the deletion; otherwise impideBorrarTipoIva gets the
// current row's code and any message it returns is the reason the row cannot be deleted.
std::optional<std::string> TFldTiposIva::NoBorrable() {
    if (!OSRV) return std::nullopt;
    return impideBorrarTipoIva(*OSRV, oRSCatalogo.FieldGet("Codigo").asInteger());
}

// With no services the warning is empty; otherwise the proposals that use the current code are
// turned into warning text by avisoPropuestas.
std::string TFldTiposIva::AvisoBorrar() {
    return OSRV ? avisoPropuestas(propuestasTipoIva(*OSRV, oRSCatalogo.FieldGet("Codigo").asInteger())) : std::string();
}

// TFrmTiposIva -------------------------------------------------------------------------------

TFrmTiposIva::TFrmTiposIva(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Tipos de IVA e IGIC");
    nHelpId = TFldTiposIva::kHelpId;
}

void TFrmTiposIva::CreateForm() {
    // Keys are loaded only while connected; otherwise both lists stay empty and CambiaTipo leaves
    // the agency-key combo without items.
    if (OSRV && OSRV->EstaConectado()) {
        aClavesSop = clavesHacienda(*OSRV, 1);
        aClavesRep = clavesHacienda(*OSRV, 2);
    }
    FichaCatalogo f(*this);
    QGridLayout* g = f.grid();

    // The code first: it is the field disabled when editing.
    oCodigo = new TNumEdit(this, "Codigo", "@E 99");
    anchoCampo(oCodigo, 3);
    oTipo = new TRadioGroup(this, "Tipo", {"Soportado", "Repercutido"});
    oClave = new TComboBox(this, "Clave");
    std::vector<std::string> digitos;
    std::vector<Value> valores;
    // The internal key offers the digits 0 to 9, each shown as text and stored as the same
    // integer.
    for (int i = 0; i <= 9; ++i) {
        digitos.push_back(std::to_string(i));
        valores.push_back(Value::integer(i));
    }
    oClave->SetItems(digitos);
    oClave->SetValues(valores);
    oClave->setToolTip(toQString(
        ansi(u8"Clasificación dentro del tipo indicado. Tallyra permitirá obtener subotales por clave.")));
    oClaveHacienda = new TComboBox(this, "ClaveHacienda");
    oClaveHacienda->setToolTip(toQString(ansi(
        u8"Codificación para Hacienda. Tallyra le permitirá obtener informes totalizados por la clave de Hacienda.")));
    oBtnClaves = botonPuntos(this);
    oNombre = campo(this, "Nombre", 40);
    anchoCampo(oNombre, 32);

    f.fila(u8"Código:", oCodigo);
    // The Tipo group is placed by hand in column 3 over rows 0 and 1, beside Código and Clave;
    // Nombre goes on row 3 spanning columns 1 to 3.
    g->addWidget(etiqueta(this, u8"Tipo:"), 0, 2, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(oTipo, 0, 3, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    f.fila(u8"Clave:", oClave);
    f.fila(u8"Clave Hacienda:", oClaveHacienda, oBtnClaves);
    g->addWidget(etiqueta(this, u8"Nombre:"), 3, 0);
    g->addWidget(oNombre, 3, 1, 1, 3, Qt::AlignLeft);

    oDeducible = new TCheckBox(this, "Deducible", "Deducible");
    oDeducible->setToolTip(toQString("<b>Nota importante</b><br>" +
                                     ansi(u8"Si el IVA no es deducible, su importe se lleva a la misma") +
                                     "<br>cuenta de gasto o ingreso que la base imponible"));
    oAutoRep = new TCheckBox(this, "AutoRep", "Autorepercutido:");
    oAutoRep->setToolTip(toQString(
        "La cuota de IVA en factura es 0 independientemente \ndel % de la cuota. \n\n"
        "El apunte contable se realizar" + ansi(u8"á") + " cargando la cuota \ncalculada tanto como Iva soportado como "
        "repercutido.  \n\nEn las liquidaciones de IVA se computa la factura \ndoblemente como IVA devengado y "
        "deducible por la \ncuota que se haya establecido."));
    oCuentaIvaAuto = campo(this, "CuentaIvaAuto", 10);
    oCuentaIvaAuto->setToolTip(QStringLiteral("Cuenta contable de Iva Autorepercutido"));
    oBtnCuentaIvaAuto = botonPuntos(this);
    auto* auto_ = new QHBoxLayout;
    auto_->addWidget(oDeducible);
    auto_->addSpacing(16);
    auto_->addWidget(oAutoRep);
    auto_->addWidget(oCuentaIvaAuto);
    auto_->addWidget(oBtnCuentaIvaAuto);
    auto_->addStretch(1);
    f.bloque(auto_);

    // Cuota and Recargo side by side: percentage and account.
    auto* importes = new QHBoxLayout;
    // Builds one group box with a percentage, an account field and its button, and writes the new
    // widgets back through the reference parameters, so the two calls fill the Cuota and the
    // Recargo members.
    auto grupoCuota = [&](std::u8string_view titulo, const char* porcentaje, const char* cuenta, TNumEdit*& oPor,
                          TEdit*& oCta, QPushButton*& oBtn) {
        QGroupBox* box = grupo(this, titulo);
        auto* gb = new QGridLayout(box);
        oPor = new TNumEdit(box, porcentaje, "@E 99.99");
        anchoCampo(oPor, 5);
        oCta = campo(box, cuenta, 10);
        oBtn = botonPuntos(box);
        gb->addWidget(etiqueta(box, u8"%:"), 0, 0);
        gb->addWidget(oPor, 0, 1, Qt::AlignLeft);
        gb->addWidget(etiqueta(box, u8"Cuenta contable:"), 1, 0);
        gb->addWidget(oCta, 1, 1);
        gb->addWidget(oBtn, 1, 2);
        gb->setColumnStretch(3, 1);
        importes->addWidget(box);
    };
    grupoCuota(u8"Cuota", "Iva", "CuentaIva", oIva, oCuentaIva, oBtnCuentaIva);
    grupoCuota(u8"Recargo", "Recargo", "CuentaRec", oRecargo, oCuentaRec, oBtnCuentaRec);
    f.bloque(importes);

    QGroupBox* otros = grupo(this, u8"Otros");
    auto* go = new QHBoxLayout(otros);
    oIncluirEn347 = new TCheckBox(otros, "IncluirEn347", "Incluir en 347");
    oStandBy = new TCheckBox(otros, "StandBy", "En desuso");
    oIncluirEn340 = new TCheckBox(otros, "IncluirEn340", "Incluir en 340");
    oEsIgic = new TCheckBox(otros, "EsIgic", "Es IGIC");
    for (TCheckBox* c : {oIncluirEn347, oStandBy, oIncluirEn340, oEsIgic}) go->addWidget(c);
    go->addStretch(1);
    f.bloque(otros);

    QGroupBox* online = grupo(this, u8"Porcentajes para operaciones de comercio On-Line");
    auto* gl = new QHBoxLayout(online);
    oOnLine = new TMemo(online, "OnLine");
    // High enough for five text lines plus 12 pixels of margin.
    oOnLine->setFixedHeight(oOnLine->fontMetrics().lineSpacing() * 5 + 12);
    auto* formato = new QLabel(toQString(ansi(u8"<b>El formato es el siguiente</b>:<br> <br>Código de pais (AA) ; "
                                              u8"Porcentaje Iva ; Porcentaje Recargo</p>")),
                               online);
    formato->setTextFormat(Qt::RichText);
    gl->addWidget(oOnLine, 1);
    gl->addWidget(formato);
    f.bloque(online);
    f.botones();
    oBtnCancel = botonCancelar(this);

    // oBtnCancel is created just above because each account field and the code's FieldLeave take
    // it; called earlier they would receive a null pointer.
    campoCuenta(oCuentaIvaAuto, oBtnCuentaIvaAuto, oBtnCancel);
    campoCuenta(oCuentaIva, oBtnCuentaIva, oBtnCancel);
    campoCuenta(oCuentaRec, oBtnCuentaRec, oBtnCancel);
    // The result is not needed here: ValidaCodigo already warns and puts the focus back on the
    // code.
    new FieldLeave(oCodigo, oBtnCancel, [this] { ValidaCodigo(); });
    // What the user changes; the loading of a row is followed by CambiaTipo.
    for (int i : {1, 2}) connect(oTipo->button(i), &QRadioButton::clicked, this, [this] { CambiaTipo(); });
    connect(oDeducible, &QCheckBox::clicked, this, [this] { AplicaEstado(); });
    connect(oAutoRep, &QCheckBox::clicked, this, [this] { AplicaEstado(); });
    // activated fires only on the user's choice, not when CambiaTipo sets the index itself.
    connect(oClaveHacienda, &QComboBox::activated, this, [this] { AplicaEstado(); });
    // The "..." button lists the keys of the kind currently selected, titled by that kind.
    connect(oBtnClaves, &QPushButton::clicked, this,
            [this] { interaction().info(textoClavesHacienda(claves()), tituloClavesHacienda(tipo())); });
}

// Option 1 is Soportado; any other option, including none selected, counts as Repercutido,
// matching the 1 and 2 passed to clavesHacienda.
int TFrmTiposIva::tipo() const { return oTipo->GetOption() == 1 ? 1 : 2; }

void TFrmTiposIva::CambiaTipo() {
    // Each value is the item's leading integer by atoi, so an item "5" stores 5, and text without
    // leading digits stores 0.
    std::vector<std::string> items = primerosCaracteres(claves());
    std::vector<Value> valores;
    for (const std::string& c : items) valores.push_back(Value::integer(std::atoi(c.c_str())));
    oClaveHacienda->SetItems(items);
    oClaveHacienda->SetValues(valores);
    // The row's stored key is selected; if it is not in this kind's list, the first key is chosen
    // and written to the field, so switching from Soportado to Repercutido may change the stored
    // key. With an empty list the field keeps its value.
    oClaveHacienda->LoadFromField();
    if (oClaveHacienda->currentIndex() < 0 && oClaveHacienda->count() > 0) {
        // The row's key is not one of this kind: the kind's first.
        oClaveHacienda->setCurrentIndex(0);
        oClaveHacienda->StoreToField();
    }
    AplicaEstado();
}

void TFrmTiposIva::AplicaEstado() {
    // -1 stands for no key selected. The check box is only changed when it differs from the state,
    // and the self-charged account is cleared in both the edit and the field only when the state
    // says so and it is not already empty.
    const int clave = oClaveHacienda->currentIndex() >= 0 ? std::atoi(oClaveHacienda->GetText().c_str()) : -1;
    EstadoTipoIva e = estadoTipoIva(tipo(), oDeducible->isChecked(), oAutoRep->isChecked(), clave);
    if (oAutoRep->isChecked() != e.autoRep) oAutoRep->setChecked(e.autoRep);
    oAutoRep->setEnabled(e.autoRepActivo);
    if (e.vaciaCuentaAuto && !oCuentaIvaAuto->GetText().empty()) {
        oCuentaIvaAuto->SetText("");
        oCuentaIvaAuto->StoreToField();
    }
    oCuentaIvaAuto->setEnabled(e.cuentaAutoActiva);
    oBtnCuentaIvaAuto->setEnabled(e.cuentaAutoActiva);
    oOnLine->setEnabled(e.onLineActivo);
}

// New types start as input VAT and deductible, written to the record before CambiaTipo so the key
// list and the controls follow those values.
bool TFrmTiposIva::PreAppend() {
    oRS->FieldPut("Tipo", Value::integer(1));
    oRS->FieldPut("Deducible", Value::logical(true));
    CambiaTipo();
    oCodigo->setFocus();
    return true;
}

bool TFrmTiposIva::PreEdit() {
    // The key list follows the kind of the loaded row.
    CambiaTipo();
    return true;
}

bool TFrmTiposIva::ValidaCodigo() {
    // Only a new code is checked, and only with data services; an empty field is checked as code
    // 0.
    if (!lAppend || !OSRV) return true;
    if (auto no = revisaCodigoTipoIva(*OSRV, oCodigo->GetValue().value_or(0))) {
        interaction().warning(*no, "");
        refocus(oCodigo);
        return false;
    }
    return true;
}

// Any refusal returns before TFormInput::Accept, so the dialog stays open with the user's input.
void TFrmTiposIva::Accept() {
    // "Aceptar" may be reached without leaving the code (a click while typing).
    if (lAppend && !ValidaCodigo()) return;
    if (OSRV) {
        CuentasTipoIva c{oDeducible->isChecked(), oAutoRep->isChecked(), texto(oCuentaIva), texto(oCuentaRec),
                         texto(oCuentaIvaAuto)};
        if (auto no = revisaCuentasTipoIva(*OSRV, c)) {
            interaction().warning(no->mensaje, "");
            using Campo = RechazoTipoIva::Campo;
            (no->campo == Campo::CuentaIva ? oCuentaIva : no->campo == Campo::CuentaRec ? oCuentaRec : oCuentaIvaAuto)
                ->setFocus();
            return;
        }
        if (!lAppend) {
            // No key chosen: the type keeps the one it stores.
            const std::optional<int> clave = oClaveHacienda->currentIndex() >= 0
                                                 ? std::optional<int>(std::atoi(oClaveHacienda->GetText().c_str()))
                                                 : std::nullopt;
            // Empty rates count as 0; the check gets the code stored in the row, not the one in
            // the field.
            const CifrasTipoIva cifras{tipo(),
                                       oIva->GetValue().value_or(0),
                                       oRecargo->GetValue().value_or(0),
                                       oDeducible->isChecked(),
                                       oAutoRep->isChecked(),
                                       oEsIgic->isChecked(),
                                       clave};
            if (auto no = impideCambiarTipoIva(*OSRV, oRS->FieldGet("Codigo").asInteger(), cifras)) {
                interaction().warning(*no, "");
                return;
            }
        }
    }
    TFormInput::Accept();
}

}  // namespace tallyra
