/*
 * Defines the asset types catalogue page and its dialog. The page is a TFldCatalogo set up by
 * tiposActivo(). It adds the grid and report columns, the TFrmActivosTipo dialog, and a delete
 * guard for types still used by assets. The dialog edits the code, name, family, maximum
 * coefficient and period, and two accounts. The chosen family turns the values and accounts groups
 * on or off. Each account field looks up its name when left or when its button picks one. Accept
 * widens typed codes, checks the whole type with revisaTipoActivo and sends the focus to the field
 * at fault. Both classes read the family list afresh from the active company through familias().
 */
#include "assets/fldactivostipo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>
#include <utility>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "framework/valueformat.h"
#include "masterdata/busquedas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {

// The catalogue settings the page is built from: rows read in code order, edited in table
// ActivosTipo and keyed on ActivoID.
Catalogo tiposActivo() {
    Catalogo c;
    c.caption = "Tipos de activos";
    c.image = 7;
    c.helpId = TFldActivosTipo::kHelpId;
    c.sql = "SELECT * FROM ActivosTipo ORDER BY ActivoID";
    c.tabla = "ActivosTipo";
    c.clave = "ActivoID";
    c.refrescar = false;
    c.preguntaBorrar = ansi(u8"¿Desea suprimir el tipo de activo seleccionado?");
    c.preguntaDefecto = ansi(u8"A través de esta opción se establecen los actuales tipos de activo como activos por "
                             u8"defecto para nuevas empresas");
    c.tituloListado = "Listado de tipos de Activos";
    return c;
}

// With no service or no active company the list is empty, so the report shows blank family texts
// and the dialog's combo has no items.
std::vector<FamiliaActivo> familias() {
    return OSRV && OSRV->HayEmpresaActiva() ? familiasActivo(OSRV->ArrayActivosFamilias())
                                            : std::vector<FamiliaActivo>{};
}

// Takes the column by value and returns the copy with its display picture set.
BrowseColumn conPicture(BrowseColumn c, const char* picture) {
    c.cPicture = picture;
    return c;
}

}  // namespace

// TFldActivosTipo ------------------------------------------------------------------------------

TFldActivosTipo::TFldActivosTipo(QWidget* parent) : TFldCatalogo(parent, tiposActivo()) {}

std::vector<BrowseColumn> TFldActivosTipo::Columnas() {
    return {
        fieldColumn(ansi(u8"Código"), "ActivoID", 60, Qt::AlignRight),
        fieldColumn("Nombre", "Nombre", 200),
        conPicture(fieldColumn(ansi(u8"Coef. Máx."), "CoefMax", 80), "@E 99.99"),
        conPicture(fieldColumn(ansi(u8"Per. Máx."), "PerMax", 80), "999"),
    };
}

// The list is read again each time the report is built. The family lambda reads it through a
// pointer to the member when it prints, so it searches the list read here.
void TFldActivosTipo::ColumnasListado(TReport& rep) {
    DataSet& ds = oRSCatalogo;
    familias_ = familias();
    const std::vector<FamiliaActivo>* f = &familias_;
    rep.addColumn({ansi(u8"Código")}, campoFila(ds, "ActivoID"), "999", 6);
    rep.addColumn({"Nombre", "Familia"},
                  {campoFila(ds, "Nombre"),
                   [&ds, f] {
                       // Linear search by family code; a code missing from the list prints as
                       // empty text.
                       const std::int64_t codigo = ds.FieldGet("Familia").deref().asInteger();
                       for (const FamiliaActivo& x : *f)
                           if (x.codigo == codigo) return Value::text(x.texto);
                       return Value::text("");
                   }},
                  {}, 30);
    // Two lines of different pictures: each shown as its text.
    auto como = [&ds](const char* campo, const char* picture) -> ReportValue {
        // The field is re-read and formatted for every printed row, so the coefficient and the
        // period can share one right-aligned column.
        return [&ds, campo, picture] { return Value::text(displayText(ds.FieldGet(campo).deref(), picture)); };
    };
    rep.addColumn({ansi(u8"Coef. Máx."), ansi(u8"Per. Máx.")}, {como("CoefMax", "@E 99.99"), como("PerMax", "999")},
                  {}, 10)
        .align = ReportAlign::Right;
    rep.addColumn({ansi(u8"Cta. Dotación")}, campoFila(ds, "CuentaDot"), {}, 12);
    rep.addColumn({"Cta. Acumulado"}, campoFila(ds, "CuentaAcum"), {}, 12);
}

std::unique_ptr<TFormInput> TFldActivosTipo::Dialogo() { return std::make_unique<TFrmActivosTipo>(this, &oRSCatalogo); }

// A returned message blocks the deletion and nullopt allows it. Without a service the check is
// skipped and deletion is allowed.
std::optional<std::string> TFldActivosTipo::NoBorrable() {
    if (OSRV && OSRV->HayActivosConTipo(oRSCatalogo.FieldGet("ActivoID").deref().asInteger()))
        return std::string("Existen activos que utilizan este tipo. Imposible de borrar.");
    return std::nullopt;
}

// TFrmActivosTipo ------------------------------------------------------------------------------

TFrmActivosTipo::TFrmActivosTipo(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Tipos de activos");
    nHelpId = TFldActivosTipo::kHelpId;
}

void TFrmActivosTipo::CreateForm() {
    // Loaded before the combo is filled. Items and values are pushed in the same order, so combo
    // index i stands for aFamilias[i].codigo, which familia() relies on.
    aFamilias = familias();
    FichaCatalogo f(*this);
    // The code first: it is the field disabled when editing.
    oCodigo = new TNumEdit(this, "ActivoID", "999");
    anchoCampo(oCodigo, 4);
    oNombre = campo(this, "Nombre", 20);
    anchoCampo(oNombre, 20);
    oFamilia = new TComboBox(this, "Familia");
    std::vector<std::string> textos;
    std::vector<Value> codigos;
    for (const FamiliaActivo& x : aFamilias) {
        textos.push_back(x.texto);
        codigos.push_back(Value::integer(x.codigo));
    }
    oFamilia->SetItems(textos);
    oFamilia->SetValues(codigos);
    f.fila(u8"Código:", oCodigo);
    f.fila(u8"Nombre:", oNombre);
    f.fila(u8"Familia:", oFamilia);

    oGbValores = new QGroupBox(toQString(ansi(u8"Valores máximos de amortización")), this);
    auto* gv = new QGridLayout(oGbValores);
    oCoefMax = new TNumEdit(oGbValores, "CoefMax", "@E 99.99");
    anchoCampo(oCoefMax, 6);
    oPerMax = new TNumEdit(oGbValores, "PerMax", "999");
    anchoCampo(oPerMax, 4);
    gv->addWidget(etiqueta(oGbValores, u8"Coeficiente:"), 0, 0);
    gv->addWidget(oCoefMax, 0, 1, Qt::AlignLeft);
    gv->addWidget(etiqueta(oGbValores, u8"Años:"), 0, 2);
    gv->addWidget(oPerMax, 0, 3, Qt::AlignLeft);
    gv->setColumnStretch(4, 1);
    f.bloque(oGbValores);

    oGbCuentas = new QGroupBox(QStringLiteral("Cuentas contables"), this);
    auto* gc = new QGridLayout(oGbCuentas);
    oCuentaDot = campo(oGbCuentas, "CuentaDot", 10);
    oBtnCuentaDot = botonPuntos(oGbCuentas);
    oCuentaAcum = campo(oGbCuentas, "CuentaAcum", 10);
    oBtnCuentaAcum = botonPuntos(oGbCuentas);
    auto nombre = [this] {
        auto* e = new QLineEdit(oGbCuentas);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMinimumWidth(220);
        return e;
    };
    oNomCuentaDot = nombre();
    oNomCuentaAcum = nombre();
    gc->addWidget(etiqueta(oGbCuentas, u8"Dotación:"), 0, 0);
    gc->addWidget(oCuentaDot, 0, 1);
    gc->addWidget(oBtnCuentaDot, 0, 2);
    gc->addWidget(oNomCuentaDot, 0, 3);
    gc->addWidget(etiqueta(oGbCuentas, u8"Acumulado:"), 1, 0);
    gc->addWidget(oCuentaAcum, 1, 1);
    gc->addWidget(oBtnCuentaAcum, 1, 2);
    gc->addWidget(oNomCuentaAcum, 1, 3);
    gc->setColumnStretch(3, 1);
    f.bloque(oGbCuentas);
    f.botones();

    QPushButton* cancelar = botonCancelar(this);
    // Both account fields get the same handlers. Each lambda captures its own field and name box,
    // so one function serves both.
    for (auto [cuenta, boton, nom] : {std::tuple{oCuentaDot, oBtnCuentaDot, oNomCuentaDot},
                                      std::tuple{oCuentaAcum, oBtnCuentaAcum, oNomCuentaAcum}}) {
        mascaraCuenta(cuenta);
        anchoCampo(cuenta, 11);
        connect(boton, &QPushButton::clicked, cuenta, [this, cuenta, nom] { eligeCuenta(cuenta, nom); });
        new FieldLeave(cuenta, cancelar, [this, cuenta, nom] { saleCuenta(cuenta, nom); });
    }
    connect(oFamilia, &QComboBox::activated, this, [this] { CambiaFamilia(); });
}

// No selection (index -1) or an index past the list gives family 0.
int TFrmActivosTipo::familia() const {
    const int i = oFamilia->currentIndex();
    return i >= 0 && i < static_cast<int>(aFamilias.size()) ? aFamilias[i].codigo : 0;
}

// Values and accounts apply only to families that familiaAmortizable accepts; for the rest both
// groups are disabled as a whole.
void TFrmActivosTipo::CambiaFamilia() {
    const bool amortiza = familiaAmortizable(familia());
    oGbValores->setEnabled(amortiza);
    oGbCuentas->setEnabled(amortiza);
}

bool TFrmActivosTipo::PreAppend() {
    // The second family: tangible fixed assets in the delivered catalogue.
    if (aFamilias.size() > 1) oRS->FieldPut("Familia", Value::integer(aFamilias[1].codigo));
    // Reloaded after the FieldPut so the combo shows the default family, then the groups are
    // enabled to match it. With fewer than two families the field keeps its value.
    oFamilia->LoadFromField();
    CambiaFamilia();
    oCodigo->setFocus();
    return true;
}

bool TFrmActivosTipo::PreEdit() {
    CambiaFamilia();
    muestraNombres();
    return true;
}

void TFrmActivosTipo::muestraNombres() {
    // A name is shown only when the lookup succeeds and c, after the call, still equals the
    // field's trimmed text; otherwise the name box is cleared.
    for (auto [cuenta, nom] : {std::pair{oCuentaDot, oNomCuentaDot}, std::pair{oCuentaAcum, oNomCuentaAcum}}) {
        std::string c = sqlcond::allTrim(cuenta->GetText()), n;
        double debe = 0, haber = 0;
        const bool hay = OSRV && !c.empty() && OSRV->GetCuentaInfo(c, n, debe, haber) &&
                         c == sqlcond::allTrim(cuenta->GetText());
        nom->setText(toQString(hay ? n : std::string()));
        nom->setCursorPosition(0);
    }
}

void TFrmActivosTipo::saleCuenta(TEdit* cuenta, QLineEdit* nom) {
    std::string codigo = sqlcond::allTrim(cuenta->GetText()), nombre;
    // An empty code clears the name without any lookup.
    if (codigo.empty() || !OSRV) {
        nom->clear();
        return;
    }
    // The looked-up code may differ from the typed one, so it is written back to the field and the
    // record before the name is shown.
    saleCampoCuenta(*OSRV, codigo, nombre, /*buscaCortos=*/true);
    cuenta->SetText(codigo);
    cuenta->StoreToField();
    nom->setText(toQString(nombre));
    nom->setCursorPosition(0);
    // A code that names no account (the selector left with Escape) is told
    // now, not only on "Aceptar".
    if (!nombre.empty()) return;
    // Chooses which account the missing-account message refers to.
    const CampoTipo campo = cuenta == oCuentaDot ? CampoTipo::CuentaDot : CampoTipo::CuentaAcum;
    if (auto no = cuentaTipoInexistente(*OSRV, campo, codigo)) {
        interaction().warning(*no, "");
        refocus(cuenta);
    }
}

void TFrmActivosTipo::eligeCuenta(TEdit* cuenta, QLineEdit* nom) {
    std::string codigo = sqlcond::allTrim(cuenta->GetText()), nombre;
    // A cancelled selector or no service leaves the field and name untouched.
    if (!OSRV || !eligeCampoCuenta(*OSRV, codigo, nombre)) return;
    cuenta->SetText(codigo);
    cuenta->StoreToField();
    nom->setText(toQString(nombre));
    nom->setCursorPosition(0);
    cuenta->setFocus();
}

// Empty numeric fields count as 0 in the TipoActivo handed to the check.
void TFrmActivosTipo::Accept() {
    if (!CheckControls() || !OSRV) return;
    TipoActivo t;
    t.id = static_cast<std::int64_t>(oCodigo->GetValue().value_or(0));
    t.nombre = oNombre->GetText();
    t.familia = familia();
    t.coefMax = oCoefMax->GetValue().value_or(0);
    t.perMax = static_cast<int>(oPerMax->GetValue().value_or(0));
    // A code typed and accepted without leaving its field is widened too.
    for (TEdit* c : {oCuentaDot, oCuentaAcum}) {
        const std::string tecleada = sqlcond::allTrim(c->GetText());
        if (cuentaTecleada(tecleada) != tecleada) {
            c->SetText(cuentaTecleada(tecleada));
            c->StoreToField();
        }
    }
    t.cuentaDot = oCuentaDot->GetText();
    t.cuentaAcum = oCuentaAcum->GetText();
    // lAppend tells the check whether this is a new type or an edited one.
    if (auto no = revisaTipoActivo(*OSRV, t, lAppend)) {
        interaction().warning(no->mensaje, "");
        // Indexed by the enum value of no->campo, so this order must match CampoTipo's
        // enumerators: code, name, coefficient, period, then the two accounts.
        QWidget* campos[] = {oCodigo, oNombre, oCoefMax, oPerMax, oCuentaDot, oCuentaAcum};
        campos[static_cast<int>(no->campo)]->setFocus();
        return;
    }
    // Reached only when the controls and revisaTipoActivo both pass.
    TFormInput::Accept();
}

}  // namespace tallyra
