/*
 * Implements the bank-rule page and its dialogs. TFldBancosAuto lists the BancosAuto rules by
 * alias, name, priority and type. It swaps a rule's priority with its neighbour's, renumbers all
 * priorities, duplicates a rule under a new alias, and exports rules to another company or XML and
 * imports them, rereading and relocating the alias after each change. TFrmBancosAuto edits one
 * rule on a filter tab and a script tab; its combos enable the dependent fields. TFrmPrioridades
 * asks for the renumbering step and TFrmBancosAutoExport for the target company and the rules to
 * copy.
 */
#include "banks/fldbancosauto.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "banks/cuentanombre.h"
#include "banks/editorscript.h"
#include "banks/frmlistmultiselect.h"
#include "banks/prototipos.h"
#include "banks/reglas.h"
#include "banks/reglasxml.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"
#include "shell/icons.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

// A null or non-text value reads as "".
std::string textoDe(const DataSet& ds, const char* campo) {
    const Value& v = ds.FieldGet(campo);
    return v.isText() ? v.asText() : std::string();
}

// The user's desktop is the folder both XML file dialogs start in.
std::string escritorio() { return fromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)); }

const std::vector<std::string>& operadoresNumericos() {
    // Item i carries value i + 1 (see valores(1, 4)), so "--" is stored as 1. Habilita disables
    // the value field while "--" is chosen.
    static const std::vector<std::string> v = {"--", ">", "<", "="};
    return v;
}
const std::vector<std::string>& operadoresTexto() {
    // Same layout as the numeric operators: "--" is 1, then "Igual" 2, "Comienza por" 3,
    // "Contiene" 4.
    static const std::vector<std::string> v = {"--", "Igual", "Comienza por", "Contiene"};
    return v;
}
// Both ends are included: valores(1, 4) gives 1, 2, 3 and 4.
std::vector<Value> valores(int desde, int hasta) {
    std::vector<Value> v;
    for (int i = desde; i <= hasta; ++i) v.push_back(Value::integer(i));
    return v;
}

TComboBox* operador(QWidget* parent, const char* campo, bool texto) {
    auto* c = new TComboBox(parent, campo);
    // Text operators and numeric operators share the values 1 to 4; only their captions differ.
    c->SetItems(texto ? operadoresTexto() : operadoresNumericos());
    c->SetValues(valores(1, 4));
    if (texto) c->setToolTip(toQString(ansi(u8"No tiene en cuenta mayúsuculas y minúsculas")));
    return c;
}

}  // namespace

// TFldBancosAuto -------------------------------------------------------------------------------------

TFldBancosAuto::TFldBancosAuto(QWidget* parent) : TFldMaestro(parent) {
    // The wizard of the movements page saves rules too: shown again, the list reads them.
    lListsBooks = true;
    nImage = 8;
    nHelpId = kHelpId;
    // One factory serves both file dialogs. Saving proposes kRaizReglas + ".xml" as the file name;
    // opening proposes none.
    auto dialogo = [this](const char* titulo, bool guardar) {
        FileDialogOptions o;
        o.cTitle = titulo;
        o.cDefExt = "xml";
        o.cFilter = "Automatismos bancarios (*.xml)|*.xml";
        o.cFolder = escritorio();
        if (guardar) o.cFileName = std::string(kRaizReglas) + ".xml";
        return guardar ? GetSaveFileName(o, this) : GetOpenFileName(o, this);
    };
    // Kept as members, so ExportarXML and ImportarXML ask for the file through them. An empty
    // answer cancels either action.
    EligeFicheroExportar = [dialogo] {
        return dialogo(ansi(u8"Exportación de automatismos bancarios a formato XML").c_str(), true);
    };
    EligeFicheroImportar = [dialogo] {
        return dialogo(ansi(u8"Importación de automatismos bancarios desde formato XML").c_str(), false);
    };
}

TFldBancosAuto::~TFldBancosAuto() {
    // The browse is detached from the data set before the page is torn down, so it no longer reads
    // it.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldBancosAuto::CreateForm() {
    SetCaption("Automatismos bancarios");
    abreConsulta(*this, oRSBancosAuto, kSqlReglas, "BancosAuto", "Alias");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* barra = new QHBoxLayout;
    oBtnUpPrior = new QToolButton(this);
    oBtnUpPrior->setText("Subir prioridad");
    oBtnUpPrior->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    oBtnUpPrior->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    oBtnDnPrior = new QToolButton(this);
    oBtnDnPrior->setText("Bajar prioridad");
    oBtnDnPrior->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    oBtnDnPrior->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(oBtnUpPrior);
    barra->addWidget(oBtnDnPrior);
    barra->addStretch(1);
    v->addLayout(barra);
    // With read-only mode on, both priority buttons are disabled; mueve still checks SOLOLECTURA()
    // on each press.
    const bool soloLectura = SOLOLECTURA(false);
    oBtnUpPrior->setEnabled(!soloLectura);
    oBtnDnPrior->setEnabled(!soloLectura);
    // Each button goes through RunAction under a name, like the option-list entries below.
    connect(oBtnUpPrior, &QToolButton::clicked, this, [this] { RunAction("BtnUpPriorClick", [this] { BtnUpPriorClick(); }); });
    connect(oBtnDnPrior, &QToolButton::clicked, this, [this] { RunAction("BtnDnPriorClick", [this] { BtnDnPriorClick(); }); });

    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSBancosAuto);
    oBrowse->SetSortable(true);
    oBrowse->SetAlternateColor(kClrBrwSelectAlternate);
    BrowseColumn tipo;
    tipo.cHeading = "Tipo";
    tipo.nWidth = 80;
    // FieldPos is 1-based and gives 0 for a missing column. Rows are read at pos - 1, and a
    // missing column shows every rule as "Script".
    const int pos = oRSBancosAuto.FieldPos("Tipo");
    tipo.bData = [pos](const DataSet::Row& r) {
        // Only Tipo 1 shows as "Directo". Any other value, including 2 from the form's type combo,
        // shows as "Script".
        const bool directo = pos > 0 && r[static_cast<std::size_t>(pos - 1)].deref().asNumber() == 1;
        return Value::text(directo ? "Directo" : "Script");
    };
    oBrowse->SetColumns({fieldColumn("Alias", "Alias", 100), fieldColumn("Nombre", "Nombre", 360),
                         fieldColumn("Prioridad", "Prioridad", 80), tipo});
    v->addWidget(oBrowse, 1);
    // The tab refuses to close while FormClose says a rule is being edited.
    OnClose = [this](TTabsFolderPage&) { return FormClose(); };
}

void TFldBancosAuto::SetOptionLists() {
    SetBasicOptionLists(false, false);
    TFrmMainMaster* main = oFrmMain();
    // The extra options go only into the main window's explorer bar, and only when the page sits
    // in that window itself. A page in another window keeps the basic lists set above.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* o = main->oExpBar->oOpOther;
    // The "other" list is cleared first, so calling this again never duplicates its entries.
    o->Clear();
    o->AddItem("&Reorganizar prioridades", 2, [this] { RunAction("Prioridad", [this] { Prioridad(); }); });
    o->AddItem("&Duplicar registro", 4, [this] { RunAction("Duplicar", [this] { Duplicar(); }); });
    o->AddItem("Exportar a otra e&mpresa", 4, [this] { RunAction("Exportar", [this] { Exportar(); }); });
    o->AddItem("Exportar a XML", 4, [this] { RunAction("ExportarXML", [this] { ExportarXML(); }); });
    o->AddItem("Importar desde XML", 2, [this] { RunAction("ImportarXML", [this] { ImportarXML(); }); });
    o->AddSeparator();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// Closing is allowed only while EditRecord is not running its modal edit.
bool TFldBancosAuto::FormClose() { return !lOnEdit; }

void TFldBancosAuto::localiza(const std::string& alias) {
    // When the alias is not found, the current row and the focus stay where they are.
    if (!oRSBancosAuto.Locate("Alias", Value::text(alias))) return;
    if (oBrowse) oBrowse->setFocus();
}

void TFldBancosAuto::AddRecord() {
    TFrmBancosAuto dlg(this, &oRSBancosAuto);
    // When Append returns false, nothing is reread and the position is kept.
    if (!dlg.Append()) return;
    // The new rule's alias is read before SetData reruns the query, so the rule can be found again
    // afterwards.
    std::string alias = textoDe(oRSBancosAuto, "Alias");
    SetData();
    localiza(alias);
}

void TFldBancosAuto::EditRecord() {
    // Read-only mode, an empty list or a position past the end opens no editor.
    if (SOLOLECTURA() || oRSBancosAuto.RecCount() == 0 || oRSBancosAuto.Eof()) return;
    TFrmBancosAuto dlg(this, &oRSBancosAuto);
    // While the modal edit runs, the page is disabled and flagged, so it takes no clicks and
    // FormClose refuses to close it.
    lOnEdit = true;
    setEnabled(false);
    // The alias is taken before editing. A rule whose alias was changed is not found again, and
    // the position stays where SetData left it.
    const std::string alias = textoDe(oRSBancosAuto, "Alias");
    dlg.Edit();
    setEnabled(true);
    lOnEdit = false;
    SetData();
    localiza(alias);
}

void TFldBancosAuto::DeleteRecord() {
    if (SOLOLECTURA()) return;
    if (oRSBancosAuto.RecCount() == 0 || oRSBancosAuto.Eof()) return;
    borraFila(oRSBancosAuto, ansi(u8"¿Desea suprimir el automatismo bancario seleccionado?"));
}

std::unique_ptr<TReport> TFldBancosAuto::Informe() {
    DataSet& ds = oRSBancosAuto;
    auto rep = informeListado(*this, ds, "Listado de automatismos bancarios");
    // Like the browse, the report lambdas read the data set's current row each time a value is
    // asked for.
    rep->addColumn({"Alias"}, [&ds] { return Value::text(textoDe(ds, "Alias")); }, {}, 10);
    rep->addColumn({"Nombre"}, [&ds] { return Value::text(textoDe(ds, "Nombre")); }, {}, 40);
    // The priority is printed as an integer in a four-digit picture.
    rep->addColumn({"Prioridad"}, [&ds] { return Value::integer(ds.FieldGet("Prioridad").asInteger()); }, "9999", 10);
    return rep;
}

// Swaps the current rule's priority with its neighbour's in the list's order: paso -1 is the row
// above, +1 the row below.
void TFldBancosAuto::mueve(int paso) {
    if (SOLOLECTURA() || !OSRV) return;
    DataSet& ds = oRSBancosAuto;
    // RecNo is 1-based and view rows are 0-based. On the third row actual is 2, and paso -1 gives
    // vecino 1.
    const long actual = ds.RecNo() - 1;
    const long vecino = actual + paso;
    // No move goes past either end: the first row cannot go up and the last cannot go down.
    if (ds.RecCount() == 0 || ds.Eof() || vecino < 0 || vecino >= ds.RecCount()) return;
    const int pAlias = ds.FieldPos("Alias"), pPrior = ds.FieldPos("Prioridad");
    const DataSet::Row& a = ds.viewRow(actual);
    const DataSet::Row& b = ds.viewRow(vecino);
    // Positions from FieldPos are 1-based, hence the - 1 when indexing a row.
    const std::string aliasA = a[pAlias - 1].deref().asText(), aliasB = b[pAlias - 1].deref().asText();
    const std::int64_t prA = a[pPrior - 1].deref().asInteger(), prB = b[pPrior - 1].deref().asInteger();
    // Equal priorities skip the swap and just reread the list. Otherwise nothing is reread when
    // intercambiaPrioridades fails.
    if (prA != prB && !intercambiaPrioridades(*OSRV, aliasA, prA, aliasB, prB)) return;
    SetData();
    // Relocating aliasA keeps the moved rule selected at its new place in the list.
    localiza(aliasA);
}

void TFldBancosAuto::Prioridad() {
    if (SOLOLECTURA() || !OSRV) return;
    TFrmPrioridades dlg(this);
    // A cancelled dialog leaves every priority untouched.
    if (dlg.ShowModal() != kResultOk) return;
    // The step comes from the dialog, 10 unless the user changes it.
    OSRV->BancosAutoPrioridad(dlg.Paso());
    SetData();
}

void TFldBancosAuto::Duplicar() {
    if (SOLOLECTURA() || !OSRV) return;
    if (oRSBancosAuto.RecCount() == 0 || oRSBancosAuto.Eof()) return;
    // The prompt starts from empty text, and MSGINPUT writes the answer back into it.
    Value respuesta = Value::text("");
    if (!MSGINPUT(respuesta, "Indique el nuevo nombre para el automatismo (10 caracteres)", "Duplicado de registro"))
        return;
    // The answer goes through aliasDuplicado; a non-text answer counts as empty.
    const std::string alias = aliasDuplicado(respuesta.deref().isText() ? respuesta.deref().asText() : "");
    // revisaAliasNuevo gets a test for aliases that already exist. A message back means the alias
    // is refused, and it is shown.
    if (auto no = revisaAliasNuevo(alias, [](std::string_view a) { return existeRegla(*OSRV, a); })) {
        interaction().warning(*no, "");
        return;
    }
    // The copy is made from the current row's alias. When duplicaRegla fails, the list is not
    // reread.
    if (!duplicaRegla(*OSRV, textoDe(oRSBancosAuto, "Alias"), alias)) return;
    SetData();
    localiza(alias);
}

void TFldBancosAuto::Exportar() {
    // The export dialog gets the page's data set and takes its aliases and names at construction;
    // the page is not reread after it.
    TFrmBancosAutoExport dlg(this, &oRSBancosAuto);
    dlg.ShowModal();
}

void TFldBancosAuto::ExportarXML() {
    // An empty list exports nothing and asks for no file.
    if (oRSBancosAuto.RecCount() == 0) return;
    const std::string fichero = EligeFicheroExportar ? EligeFicheroExportar() : std::string();
    if (fichero.empty()) return;
    std::string error;
    // The rows of oRSBancosAuto are written under the root kRaizReglas. The text exportaXml leaves
    // in `error` is what the user sees on failure.
    if (exportaXml(oRSBancosAuto, kRaizReglas, fichero, error))
        interaction().info(ansi(u8"Exportación realizada con éxito"), "");
    else
        interaction().warning(error, "");
}

void TFldBancosAuto::ImportarXML() {
    if (SOLOLECTURA() || !OSRV) return;
    const std::string fichero = EligeFicheroImportar ? EligeFicheroImportar() : std::string();
    if (fichero.empty()) return;
    // The file is read whole before anything is offered. A read error stops here with nothing
    // imported.
    LecturaXml l = leeFicheroXml(fichero, kRaizReglas);
    if (!l.error.empty()) {
        interaction().warning(l.error, "");
        return;
    }
    std::vector<std::string> lineas;
    // One line per record, in file order, so elegidos[i] answers for l.registros[i].
    for (const RegistroXml& r : l.registros) lineas.push_back(lineaRegistro(r));
    std::vector<bool> elegidos;
    // Nothing is imported when the selection dialog is cancelled.
    if (!SELRECS(lineas, elegidos, this)) return;
    // aceptaScripts still gets a chance to stop the import of the records chosen.
    if (!aceptaScripts(l.registros, elegidos)) return;
    // The list is reread only when importaReglas reports success.
    if (importaReglas(*OSRV, l.registros, elegidos)) SetData();
}

// TFrmBancosAuto -------------------------------------------------------------------------------------------

TFrmBancosAuto::TFrmBancosAuto(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Automatismos bancarios norma 43");
    nHelpId = 103051;
}

TFrmBancosAuto::~TFrmBancosAuto() = default;

void TFrmBancosAuto::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* cab = new QGridLayout;
    // The alias is limited to 10 characters with an all-"N" picture.
    oAlias = campo(this, "Alias", 10, "NNNNNNNNNN");
    // Each width is one character over the field's length, e.g. 11 for the 10-character alias, as
    // for the other code fields below.
    anchoCampo(oAlias, 11);
    oNombre = campo(this, "Nombre", 60);
    oNombre->setMinimumWidth(380);
    oTipo = new TComboBox(this, "Tipo");
    // Index 0 ("Directo") carries value 1 and index 1 ("Con script") carries 2. Tecleada and the
    // browse's Tipo column rely on that numbering.
    oTipo->SetItems({"Directo", "Con script"});
    oTipo->SetValues(valores(1, 2));
    oPrioridad = new TSpinner(this, "Prioridad", 1, 999);
    cab->addWidget(etiqueta(this, u8"Alias:"), 0, 0);
    cab->addWidget(oAlias, 0, 1, Qt::AlignLeft);
    cab->addWidget(etiqueta(this, u8"Tipo:"), 0, 2);
    cab->addWidget(oTipo, 0, 3, Qt::AlignLeft);
    cab->addWidget(etiqueta(this, u8"Prioridad:"), 0, 4);
    cab->addWidget(oPrioridad, 0, 5, Qt::AlignLeft);
    cab->addWidget(etiqueta(this, u8"Nombre:"), 1, 0);
    cab->addWidget(oNombre, 1, 1, 1, 5);
    cab->setColumnStretch(6, 1);
    v->addLayout(cab);

    oTabs = new QTabWidget(this);
    // Selection criteria.
    auto* filtro = new QWidget(oTabs);
    auto* vf = new QVBoxLayout(filtro);
    auto* g = new QGridLayout;
    int fila = 0;
    oCptoComun = new TComboBox(filtro, "CptoComun");
    // Without a connection the common-concept combo gets no items. InitDCValues then stores an
    // empty concept.
    if (OSRV && OSRV->EstaConectado()) {
        std::vector<std::string> conceptos = OSRV->ArrayConceptosBancarios();
        std::vector<Value> codigos;
        // Each item's value is its first two characters, the code the rule stores in CptoComun.
        for (const std::string& c : conceptos) codigos.push_back(Value::text(c.substr(0, 2)));
        oCptoComun->SetItems(conceptos);
        oCptoComun->SetValues(codigos);
    }
    oCptoPropio = campo(filtro, "CptoPropio", 3);
    // The bank's own concept is turned to upper case as it is typed.
    oCptoPropio->SetUpper(true);
    anchoCampo(oCptoPropio, 4);
    oEntidad = campo(filtro, "Entidad", 4, "9999");
    anchoCampo(oEntidad, 5);
    oOficina = campo(filtro, "Oficina", 4, "9999");
    anchoCampo(oOficina, 5);
    oCuenta = campo(filtro, "Cuenta", 10, "9999999999");
    anchoCampo(oCuenta, 11);
    oOperacion = new TComboBox(filtro, "Operacion");
    oOperacion->SetItems({"Cualquiera", "Entradas", "Salidas"});
    // Values 1 to 3 in item order, so "Cualquiera" is stored as 1.
    oOperacion->SetValues(valores(1, 3));
    // A caption and its control, or an operator with its value beside it.
    auto par = [&](std::u8string_view rotulo, QWidget* a, QWidget* b = nullptr) {
        g->addWidget(etiqueta(filtro, rotulo), fila, 0);
        if (b) {
            auto* h = new QHBoxLayout;
            h->addWidget(a);
            h->addWidget(b);
            h->addStretch(1);
            g->addLayout(h, fila, 1);
        } else {
            g->addWidget(a, fila, 1, Qt::AlignLeft);
        }
        ++fila;
    };
    par(u8"Concepto común:", oCptoComun);
    par(u8"Cpto. Banco:", oCptoPropio);
    par(u8"Entidad:", oEntidad);
    par(u8"Oficina:", oOficina);
    par(u8"Número de cuenta:", oCuenta);
    par(u8"Operación:", oOperacion);
    oImporteOp = operador(filtro, "ImporteOp", false);
    oImporte = new TNumEdit(filtro, "Importe", "@E 999,999,999.99");
    oDocumentoOp = operador(filtro, "DocumentoOp", false);
    oDocumento = new TNumEdit(filtro, "Documento", "9999999999");
    oReferencia1Op = operador(filtro, "Referencia1Op", false);
    oReferencia1 = new TNumEdit(filtro, "Referencia1", "999999999999");
    oReferencia2Op = operador(filtro, "Referencia2Op", true);
    oReferencia2 = campo(filtro, "Referencia2", 12);
    oComentario1Op = operador(filtro, "Comentario1Op", true);
    oComentario1 = campo(filtro, "Comentario1", 38);
    oComentario2Op = operador(filtro, "Comentario2Op", true);
    oComentario2 = campo(filtro, "Comentario2", 38);
    for (QWidget* w : {static_cast<QWidget*>(oImporte), static_cast<QWidget*>(oDocumento),
                       static_cast<QWidget*>(oReferencia1)})
        anchoCampo(w, 14);
    // Every operator combo is wide enough for its longest caption, "Comienza por", plus room for
    // the drop-down arrow.
    for (TComboBox* c : {oImporteOp, oDocumentoOp, oReferencia1Op, oReferencia2Op, oComentario1Op, oComentario2Op})
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("Comienza por")) + 40);
    for (TEdit* e : {oReferencia2, oComentario1, oComentario2}) e->setMinimumWidth(300);
    par(u8"Importe:", oImporteOp, oImporte);
    par(u8"Documento:", oDocumentoOp, oDocumento);
    par(u8"Referencia 1:", oReferencia1Op, oReferencia1);
    par(u8"Referencia 2:", oReferencia2Op, oReferencia2);
    par(u8"Concepto 1:", oComentario1Op, oComentario1);
    par(u8"Concepto 2:", oComentario2Op, oComentario2);
    g->setColumnStretch(1, 1);
    vf->addLayout(g);

    // The counter-accounts and descriptions apply only to direct rules; Habilita disables the
    // group for script rules.
    oGrpDirecto = new QGroupBox(
        toQString(ansi(u8"Cuentas contables (de contrapartida) y descripción para operaciones de tipo directo")), filtro);
    auto* gd = new QGridLayout(oGrpDirecto);
    oContraDebe = campo(oGrpDirecto, "ContraDebe", 10);
    anchoCampo(oContraDebe, 11);
    oBtnDebe = botonPuntos(oGrpDirecto);
    oNomDebe = nombreAlLado(oGrpDirecto);
    oDescripDebe = campo(oGrpDirecto, "DescripDebe", 60);
    oContraHaber = campo(oGrpDirecto, "ContraHaber", 10);
    anchoCampo(oContraHaber, 11);
    oBtnHaber = botonPuntos(oGrpDirecto);
    oNomHaber = nombreAlLado(oGrpDirecto);
    oDescripHaber = campo(oGrpDirecto, "DescripHaber", 60);
    const QString consejo = toQString(ansi(u8"Consulte el botón de campos de combinación para más información"));
    for (TEdit* e : {oDescripDebe, oDescripHaber}) {
        e->setToolTip(consejo);
        e->setMinimumWidth(380);
    }
    gd->addWidget(etiqueta(oGrpDirecto, u8"Debe:"), 0, 0);
    gd->addWidget(oContraDebe, 0, 1);
    gd->addWidget(oBtnDebe, 0, 2);
    gd->addWidget(oNomDebe, 0, 3);
    gd->addWidget(oDescripDebe, 1, 1, 1, 3);
    gd->addWidget(etiqueta(oGrpDirecto, u8"Haber:"), 2, 0);
    gd->addWidget(oContraHaber, 2, 1);
    gd->addWidget(oBtnHaber, 2, 2);
    gd->addWidget(oNomHaber, 2, 3);
    gd->addWidget(oDescripHaber, 3, 1, 1, 3);
    gd->setColumnStretch(3, 1);
    vf->addWidget(oGrpDirecto);
    oBtnCombinacion = new QPushButton(toQString(ansi(u8"Campos de combinación para descripción del apunte")), filtro);
    // autoDefault is off, so Enter in a field does not open the placeholder list.
    oBtnCombinacion->setAutoDefault(false);
    auto* nota = new QLabel(toQString(ansi(u8"Deje en blanco aquellos campos por los cuales no desee filtrar. El "
                                           u8"concepto  común es obligatorio.")),
                            filtro);
    nota->setWordWrap(true);
    auto* pie = new QHBoxLayout;
    pie->addWidget(nota, 1);
    pie->addWidget(oBtnCombinacion);
    vf->addLayout(pie);
    oTabs->addTab(filtro, toQString(ansi(u8"Filtro de selección")));

    // The script.
    auto* guion = new QWidget(oTabs);
    auto* vs = new QVBoxLayout(guion);
    auto* botones = new QHBoxLayout;
    // Each menu item inserts its field at the script's cursor through InsertaCampo.
    oBtnRegistro = botonRegistro(guion, [this](const std::string& c) { InsertaCampo(c); });
    oBtnApunte = new QPushButton("Prototipo Apunte", guion);
    oBtnFactura = new QPushButton("Prototipo Factura", guion);
    for (QPushButton* b : {oBtnApunte, oBtnFactura}) b->setAutoDefault(false);
    botones->addWidget(oBtnRegistro);
    botones->addWidget(oBtnApunte);
    botones->addWidget(oBtnFactura);
    botones->addStretch(1);
    vs->addLayout(botones);
    // The script memo is bound to the "Script" column, so a sample script appended later is stored
    // too.
    oScript = new MemoScript(guion, "Script");
    oScript->setMinimumHeight(260);
    vs->addWidget(oScript, 1);
    oTabs->addTab(guion, toQString(ansi(u8"Script de programación")));
    v->addWidget(oTabs, 1);

    QWidget* fin = AddOkCancelButtons();
    oBtnSave = new QPushButton("&Guardar ahora", fin);
    oBtnSave->setAutoDefault(false);
    // "Guardar ahora" goes first in the OK/Cancel row. The cast relies on AddOkCancelButtons
    // giving that widget a horizontal box layout.
    static_cast<QHBoxLayout*>(fin->layout())->insertWidget(0, oBtnSave);
    v->addWidget(fin);
    // The Cancel button is taken once AddOkCancelButtons has made it; both account helpers below
    // need it to skip their checks.
    oBtnCancel = botonCancelar(this);

    oDebe_ = std::make_unique<CuentaConNombre>(oContraDebe, oBtnDebe, oNomDebe, oBtnCancel);
    oHaber_ = std::make_unique<CuentaConNombre>(oContraHaber, oBtnHaber, oNomHaber, oBtnCancel);
    // Any change of type or of an operator recomputes which fields and groups are enabled.
    for (TComboBox* c : {oTipo, oImporteOp, oDocumentoOp, oReferencia1Op, oReferencia2Op, oComentario1Op, oComentario2Op})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Habilita(); });
    connect(oBtnApunte, &QPushButton::clicked, this, [this] { Prototipo(kPrototipoApunte); });
    connect(oBtnFactura, &QPushButton::clicked, this, [this] { Prototipo(kPrototipoFactura); });
    connect(oBtnCombinacion, &QPushButton::clicked, this, [this] { CamposCombinacion(); });
    connect(oBtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
}

void TFrmBancosAuto::InitDCValues() {
    // A new rule starts as direct, with priority 1, the first common concept and any operation.
    // Every operator starts at "--", the numeric values at 0, and the script is the new-rule
    // sample.
    oRS->FieldPut("Tipo", Value::integer(1));
    oRS->FieldPut("Prioridad", Value::integer(1));
    // The first item's two-character code, or "" when the combo is empty.
    const Value primero = oCptoComun->count() > 0 ? Value::text(fromQString(oCptoComun->itemText(0)).substr(0, 2))
                                                  : Value::text("");
    oRS->FieldPut("CptoComun", primero);
    oRS->FieldPut("Operacion", Value::integer(1));
    for (const char* op : {"ImporteOp", "DocumentoOp", "Referencia1Op", "Referencia2Op", "Comentario1Op", "Comentario2Op"})
        oRS->FieldPut(op, Value::integer(1));
    for (const char* n : {"Importe", "Documento", "Referencia1"}) oRS->FieldPut(n, Value::integer(0));
    // The script column starts with the sample text from scriptNuevaRegla.
    oRS->FieldPut("Script", Value::text(scriptNuevaRegla()));
}

bool TFrmBancosAuto::PreAppend() {
    // "Guardar ahora" is hidden for a new rule, and BtnSaveClick also refuses in append mode.
    oBtnSave->hide();
    // A new rule shows both counter-accounts and their names empty.
    oDebe_->Muestra({}, {});
    oHaber_->Muestra({}, {});
    Habilita();
    return true;
}

bool TFrmBancosAuto::PreEdit() {
    oBtnSave->show();
    // For a rule being edited, only the names of the stored counter-accounts are looked up.
    oDebe_->MuestraNombre();
    oHaber_->MuestraNombre();
    Habilita();
    return true;
}

void TFrmBancosAuto::Habilita() {
    const std::pair<TComboBox*, QWidget*> pares[] = {
        {oImporteOp, oImporte},         {oDocumentoOp, oDocumento},     {oReferencia1Op, oReferencia1},
        {oReferencia2Op, oReferencia2}, {oComentario1Op, oComentario1}, {oComentario2Op, oComentario2}};
    // Operator index 0 ("--") or no selection (-1) disables the value beside it; any other
    // operator enables it.
    for (const auto& [op, valor] : pares) valor->setEnabled(op->currentIndex() > 0);
    // Index 0 ("Directo") or no selection enables the direct group; "Con script" disables it.
    oGrpDirecto->setEnabled(oTipo->currentIndex() <= 0);
}

// Collects the widgets' current values, not the data set's, so revisaRegla checks exactly what is
// on screen before anything is stored.
ReglaTecleada TFrmBancosAuto::Tecleada() const {
    ReglaTecleada r;
    // A combo's index + 1 is its stored value, and no selection counts as 1. "Contiene" at index 3
    // gives 4.
    auto op = [](const TComboBox* c) { return c->currentIndex() < 0 ? 1 : c->currentIndex() + 1; };
    // An empty numeric field counts as 0.
    auto num = [](const TNumEdit* e) { return e->GetValue().value_or(0); };
    r.alias = oAlias->GetText();
    r.nombre = oNombre->GetText();
    r.tipo = op(oTipo);
    r.prioridad = oPrioridad->value();
    // The items read "code: name".
    r.cptoComun = oCptoComun->currentIndex() < 0 ? std::string() : oCptoComun->GetText().substr(0, 2);
    r.operacion = op(oOperacion);
    r.importeOp = op(oImporteOp);
    r.importe = num(oImporte);
    r.documentoOp = op(oDocumentoOp);
    r.documento = num(oDocumento);
    r.referencia1Op = op(oReferencia1Op);
    r.referencia1 = num(oReferencia1);
    r.comentario1Op = op(oComentario1Op);
    r.comentario1 = oComentario1->GetText();
    r.comentario2Op = op(oComentario2Op);
    r.comentario2 = oComentario2->GetText();
    r.contraDebe = oContraDebe->GetText();
    r.descripDebe = oDescripDebe->GetText();
    r.contraHaber = oContraHaber->GetText();
    r.descripHaber = oDescripHaber->GetText();
    r.script = oScript->GetText();
    return r;
}

// Maps the field that revisaRegla blames to the widget that gets the focus.
QWidget* TFrmBancosAuto::campoDe(RevisionRegla::Campo c) const {
    using C = RevisionRegla::Campo;
    switch (c) {
        case C::Alias: return oAlias;
        case C::Nombre: return oNombre;
        case C::Prioridad: return oPrioridad;
        case C::CptoComun: return oCptoComun;
        case C::Importe: return oImporte;
        case C::Documento: return oDocumento;
        case C::Referencia1: return oReferencia1;
        case C::Comentario1: return oComentario1;
        case C::Comentario2: return oComentario2;
        case C::ContraDebe: return oContraDebe;
        case C::DescripDebe: return oDescripDebe;
        case C::ContraHaber: return oContraHaber;
        case C::DescripHaber: return oDescripHaber;
        case C::Script: return oScript;
    }
    // Each Campo value has its own case, so this return is reached only by a value outside the
    // enum.
    return oAlias;
}

void TFrmBancosAuto::Accept() {
    if (!CheckControls()) return;
    TContaServicios* srv = OSRV && OSRV->EstaConectado() ? OSRV : nullptr;
    // The callback tells whether a rule of an alias exists. Without a connected services object it
    // always answers false.
    RevisionRegla r = revisaRegla(Tecleada(), lAppend,
                                  [srv](std::string_view alias) { return srv && existeRegla(*srv, alias); });
    if (!r.aceptada) {
        interaction().warning(r.mensaje, "");
        QWidget* w = campoDe(r.campo);
        // Script faults open the script tab (index 1) and every other field lives on the filter
        // tab (index 0). The tab is switched before refocus, so the widget is visible when it
        // takes the focus.
        oTabs->setCurrentIndex(r.campo == RevisionRegla::Campo::Script ? 1 : 0);
        refocus(w);
        return;
    }
    // What the fields show is what is saved (a list changed by the program too).
    StoreControls();
    TFormInput::Accept();
}

void TFrmBancosAuto::BtnSaveClick() {
    // Works only for a rule being edited; in append mode the button does nothing.
    if (lAppend || !CheckControls()) return;
    TContaServicios* srv = OSRV && OSRV->EstaConectado() ? OSRV : nullptr;
    // Checked as an edit, since append mode already returned above.
    RevisionRegla r = revisaRegla(Tecleada(), false,
                                  [srv](std::string_view alias) { return srv && existeRegla(*srv, alias); });
    if (!r.aceptada) {
        interaction().warning(r.mensaje, "");
        oTabs->setCurrentIndex(r.campo == RevisionRegla::Campo::Script ? 1 : 0);
        refocus(campoDe(r.campo));
        return;
    }
    StoreControls();
    // Saved, and the rule stays in the form for more changes.
    if (Save()) oRS->Edit();
}

void TFrmBancosAuto::InsertaCampo(const std::string& item) { insertaCampoRegistro(oScript, item); }

void TFrmBancosAuto::Prototipo(const char* nombre) { anadePrototipo(oScript, nombre); }

void TFrmBancosAuto::CamposCombinacion() {
    // For information only: the list of placeholders is shown and nothing is inserted into the
    // description fields.
    interaction().info(
        ansi(u8"<CPTO_COMUN>: Código concepto común bancario\r\n"
             u8"<CPTO_BANCO>: Código concepto banco\r\n"
             u8"<ENTIDAD>: Código de la entidad\r\n"
             u8"<OFICINA>: Código de la oficina\r\n"
             u8"<CUENTA>: Código de la cuenta corriente\r\n"
             u8"<DOCUMENTO>: Número de documento\r\n"
             u8"<REFERENCIA1>: Referencia 1\r\n"
             u8"<REFERENCIA2>: Referencia 2\r\n"
             u8"<CONCEPTO1[Linea*]>: Comentario 1\r\n"
             u8"<CONCEPTO2[Linea*]>: Comentario 2\r\n"
             u8"\r\n"
             u8"* Indica el número de línea del campo [1-5]"),
        ansi(u8"Campos de combinación para descripción del apunte en operaciones de tipo directo"));
}

// TFrmPrioridades ---------------------------------------------------------------------------------------------

TFrmPrioridades::TFrmPrioridades(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    SetCaption(ansi(u8"Reorganización de prioridades"));
    nHelpId = kHelpId;
}

void TFrmPrioridades::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* grupo = new QGroupBox("Salto en valor de prioridad", this);
    auto* h = new QHBoxLayout(grupo);
    h->addWidget(new QLabel("Valor:", grupo));
    oValor = new TSpinner(grupo, {}, 1, 999);
    // The step starts at 10, the same value Paso falls back on.
    oValor->setValue(10);
    h->addWidget(oValor);
    h->addStretch(1);
    v->addWidget(grupo);
    auto* nota = new QLabel(toQString(ansi(u8"Esta opción permite reorganizar el campo prioridad de todos los "
                                           u8"registros estableciendo un valor de salto entre ellos de forma que "
                                           u8"sea fácil insertar un nuevo elemento.")),
                            this);
    nota->setWordWrap(true);
    nota->setMinimumWidth(360);
    v->addWidget(nota);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    oBtnOk = new QPushButton("&Aceptar", this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton("&Cancelar", this);
    b->addWidget(oBtnOk);
    b->addWidget(oBtnCancel);
    v->addLayout(b);
    // kResultOk is what Prioridad checks in ShowModal's result before renumbering.
    connect(oBtnOk, &QPushButton::clicked, this, [this] { End(kResultOk); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    oValor->setFocus();
}

// Gives 10 when the form was never built and oValor is still null.
int TFrmPrioridades::Paso() const { return oValor ? oValor->value() : 10; }

// TFrmBancosAutoExport ----------------------------------------------------------------------------------------

TFrmBancosAutoExport::TFrmBancosAutoExport(QWidget* owner, const DataSet* reglas)
    : TForm(owner ? owner->window() : mainForm()) {
    // A process dialog: its fields are what the export runs with.
    lWatchAll = false;
    SetCaption(tituloExportacion());
    nHelpId = kHelpId;
    // Alias and name of every row in the view are copied at construction and in view order, so
    // item i of the list matches reglas_[i].
    if (reglas)
        for (long i = 0; i < reglas->viewSize(); ++i) {
            const DataSet::Row& r = reglas->viewRow(i);
            auto texto = [&](const char* n) {
                const int p = reglas->FieldPos(n);
                // A missing column or a non-text value gives "".
                const Value& x = p > 0 ? r[static_cast<std::size_t>(p - 1)].deref() : Value();
                return x.isText() ? x.asText() : std::string();
            };
            reglas_.emplace_back(texto("Alias"), texto("Nombre"));
        }
}

void TFrmBancosAutoExport::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* ge = new QGroupBox("Empresa destino", this);
    auto* he = new QHBoxLayout(ge);
    oEmpresa = new TComboBox(ge);
    if (OSRV && OSRV->EstaConectado()) oEmpresa->SetItems(empresasDestino(*OSRV));
    // The first company is selected when there is one; otherwise no selection (-1).
    oEmpresa->setCurrentIndex(oEmpresa->count() > 0 ? 0 : -1);
    oEmpresa->setMinimumWidth(320);
    he->addWidget(oEmpresa, 1);
    v->addWidget(ge);
    auto* gr = new QGroupBox("Automatismos a exportar", this);
    auto* vr = new QVBoxLayout(gr);
    oReglas = new QTreeWidget(gr);
    oReglas->setColumnCount(2);
    oReglas->setHeaderLabels({"Alias", "Nombre"});
    oReglas->setRootIsDecorated(false);
    // Extended selection allows the Control-click and Shift ranges the note below describes.
    oReglas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    oReglas->setAllColumnsShowFocus(true);
    // Items are added in reglas_ order and sorting is never turned on, so Elegidas can read the
    // alias at the same index.
    for (const auto& [alias, nombre] : reglas_) new QTreeWidgetItem(oReglas, {toQString(alias), toQString(nombre)});
    oReglas->header()->resizeSection(0, 110);
    oReglas->setMinimumSize(460, 220);
    vr->addWidget(oReglas, 1);
    auto* nota = new QLabel(toQString(ansi(u8"Para seleccionar más de un elemento deberá pulsar la tecla 'Control' "
                                           u8"al mismo tiempo que hace click sobre el registro. Para seleccionar un "
                                           u8"rango completo puede utilizar la tecla 'May'.")),
                            gr);
    nota->setWordWrap(true);
    vr->addWidget(nota);
    v->addWidget(gr, 1);
    auto* b = new QHBoxLayout;
    oBtnTodos = new QPushButton("&Todos", this);
    oBtnNinguno = new QPushButton("&Ninguno", this);
    oBtnOk = new QPushButton("&Aceptar", this);
    oBtnCancel = new QPushButton("&Cancelar", this);
    for (QPushButton* x : {oBtnTodos, oBtnNinguno, oBtnCancel}) x->setAutoDefault(false);
    oBtnOk->setDefault(true);
    // In read-only mode OK is disabled, and BtnOkClick checks isEnabled again before copying.
    oBtnOk->setEnabled(!SOLOLECTURA(false));
    b->addWidget(oBtnTodos);
    b->addWidget(oBtnNinguno);
    b->addStretch(1);
    b->addWidget(oBtnOk);
    b->addWidget(oBtnCancel);
    v->addLayout(b);
    connect(oBtnTodos, &QPushButton::clicked, oReglas, &QTreeWidget::selectAll);
    connect(oBtnNinguno, &QPushButton::clicked, oReglas, &QTreeWidget::clearSelection);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

std::vector<std::string> TFrmBancosAutoExport::Elegidas() const {
    std::vector<std::string> out;
    for (int i = 0; oReglas && i < oReglas->topLevelItemCount(); ++i)
        if (oReglas->topLevelItem(i)->isSelected()) out.push_back(reglas_[static_cast<std::size_t>(i)].first);
    return out;
}

void TFrmBancosAutoExport::BtnOkClick() {
    // A disabled OK (read-only mode) or no services object does nothing.
    if (!oBtnOk->isEnabled() || !OSRV) return;
    // With no company selected, an empty name is sent. The dialog closes only when copiaReglas
    // succeeds; otherwise it stays open for another try.
    if (copiaReglas(*OSRV, oEmpresa->currentIndex() < 0 ? std::string() : oEmpresa->GetText(), Elegidas()))
        End(kResultOk);
}

}  // namespace tallyra
