/*
 * Edits the definition of one tax-return model. Its header fields and two scripts live in the
 * dialog's row, while its fields live in paginas, one data set per page. The page spin box picks
 * which page the browse shows, and SetPagina rebinds the browse, the import menu and the buttons
 * to that page. Each field is edited in a TFrmAeatLiqCampos over the current page's data set,
 * which marks paginas modified when accepted. PostEdit saves the pages under the row's model and
 * version, and GuardarAhora saves them earlier inside a transaction; the XML and default imports
 * replace the name, the scripts and every page at once.
 */
#include "taxreturns/frmaeatliquid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/report.h"
#include "scripting/vigilancia.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/modelosui.h"
#include "taxreturns/modeloxml.h"

namespace tallyra {

namespace {

constexpr long kPurpura = 8388736;

QString q(std::u8string_view s) { return toQString(ansi(s)); }

// Turns each LF into CR LF and drops any CR already present, so both "a\r\nb" and "a\nb" become
// "a\r\nb".
std::string textoMemo(const QPlainTextEdit* m) {
    // The memo keeps its lines as CR LF, as the program's texts do.
    std::string t = fromQString(m->toPlainText());
    std::string out;
    for (char c : t) {
        if (c == '\n') out += "\r\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// The reverse of textoMemo: stored CR LF pairs become LF before the text enters the memo, so
// reading the memo back yields the same CR LF text.
void ponMemo(QPlainTextEdit* m, const Value& v) {
    m->setPlainText(toQString(valorComoTexto(v)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QPushButton* boton(QWidget* parent, const QString& texto) { return new QPushButton(texto, parent); }

}  // namespace

// TFrmAeatLiquid ----------------------------------------------------------------------------

TFrmAeatLiquid::TFrmAeatLiquid(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption(ansi(u8"Liquidación con AEAT"));
    nHelpId = 103060;
    // Every way out but OK asks, "Cancelar" too, in the editor's own words.
    cMsgDescartar = ansi(u8"No ha grabado los cambios. ¿Desea cancelar?");
    lAskOnCancel = true;
}

void TFrmAeatLiquid::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oModelo = new TNumEdit(this, "Modelo", "999");
    oVersion = new TNumEdit(this, "Version", "9999.99");
    oNombre = new TEdit(this, "Nombre");
    oNombre->SetMaxLen(60);
    oNombre->setMinimumWidth(360);
    oOrigen = new TComboBox(this, "OrigenDatos");
    // Item 0 "Facturas" stores 1 and item 1 "Retenciones" stores 2; Origen reads the same mapping
    // from the index.
    oOrigen->SetItems({"Facturas", "Retenciones"});
    oOrigen->SetValues({Value::integer(1), Value::integer(2)});
    oExportable = new TCheckBox(this, "Exportable",
                                ansi(u8"El documento generado es exportable para su directa presentación a la AEAT"));
    oInactivo = new TCheckBox(this, "Inactivo", "Inactivo");
    g->addWidget(new QLabel(QStringLiteral("Codigo:"), this), 0, 0);
    g->addWidget(oModelo, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(q(u8"Versión:"), this), 0, 2);
    g->addWidget(oVersion, 0, 3, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    g->addWidget(oNombre, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Origen de datos:"), this), 2, 0);
    g->addWidget(oOrigen, 2, 1, 1, 3, Qt::AlignLeft);
    g->addWidget(oExportable, 3, 0, 1, 3);
    g->addWidget(oInactivo, 3, 3);
    v->addLayout(g);

    oTabs = new QTabWidget(this);
    auto* def = new QWidget(oTabs);
    auto* dl = new QHBoxLayout(def);
    auto* izq = new QVBoxLayout;
    auto* fila = new QHBoxLayout;
    oPagina = new QSpinBox(def);
    // Pages are numbered from 0 to kPaginas-1.
    oPagina->setRange(0, PaginasModelo::kPaginas - 1);
    fila->addWidget(new QLabel(q(u8"Número de página:"), def));
    fila->addWidget(oPagina);
    fila->addStretch();
    izq->addLayout(fila);
    oBrwCampos = new TBrowse(def);
    BrowseColumn casilla = fieldColumn("Casilla", "Casilla", 60);
    casilla.cPicture = "@Z 999";
    BrowseColumn tipo = fieldColumn("Tipo", "", 40, Qt::AlignCenter);
    // Tipo 0 shows X, 1 shows A, and any other value shows N.
    tipo.bData = [](const DataSet::Row& r) {
        double t = valorNumerico(r[cTipo]);
        return Value::text(t == 0 ? "X" : t == 1 ? "A" : "N");
    };
    BrowseColumn offset = fieldColumn("Offset", "ImpOffset", 60);
    offset.cPicture = "@E 9,999";
    BrowseColumn longitud = fieldColumn("Longitud", "ImpLong", 60);
    longitud.cPicture = "999";
    BrowseColumn numero = fieldColumn("", "", 36, Qt::AlignRight);
    // Shows the row's number within the current page's view, found by comparing its address with
    // each view row, so the third row shows 3. A row that is not in the view shows nothing. Each
    // cell costs a scan of the page.
    numero.bData = [this](const DataSet::Row& r) {
        DataSet& ds = PaginaActual();
        for (long i = 0; i < ds.viewSize(); ++i)
            if (&ds.viewRow(i) == &r) return Value::integer(i + 1);
        return Value();
    };
    auto check = [](const char* titulo, const char* campo) {
        BrowseColumn c = fieldColumn(titulo, campo, 60);
        c.kind = BrowseColumn::Kind::Check;
        return c;
    };
    // Column order matters here: offset and length sit at positions 6 and 7, which
    // muestraColumnasExportacion hides by index.
    oBrwCampos->SetColumns({fieldColumn("Nombre", "Nombre", 300), casilla, tipo, check("Visible", "Visible"),
                            check("Editable", "Editable"), check("Obligatorio", "Obligatorio"), offset, longitud,
                            numero});
    oBrwCampos->SetReadOnly(true);
    // Rows of Tipo 0, which Editar refuses, get their own pair of colours; every other row gets -1
    // from both functions.
    oBrwCampos->SetRowColors([](const DataSet::Row& r) -> long { return valorNumerico(r[cTipo]) == 0 ? kClrWhite : -1; },
                             [](const DataSet::Row& r) -> long { return valorNumerico(r[cTipo]) == 0 ? kPurpura : -1; });
    izq->addWidget(oBrwCampos);
    dl->addLayout(izq, 1);

    auto* botones = new QVBoxLayout;
    oBtnInsertar = boton(def, QStringLiteral("Insertar"));
    oBtnInsertar->setToolTip(q(u8"Pulse Control+Insert para realizar un alta copiando los datos del registro actual"));
    oBtnEditar = boton(def, QStringLiteral("Editar"));
    oBtnBorrar = boton(def, QStringLiteral("Borrar"));
    oBtnSubir = boton(def, QStringLiteral("&Subir"));
    oBtnBajar = boton(def, QStringLiteral("&Bajar"));
    oBtnImportarPagina = new QToolButton(def);
    oBtnImportarPagina->setText(q(u8"Importar definición desde otra página"));
    oBtnImportarPagina->setPopupMode(QToolButton::MenuButtonPopup);
    oBtnImportarPagina->setMenu(new QMenu(oBtnImportarPagina));
    // The caption's CR LF breaks become LF, so the button shows the text on four lines.
    oBtnSeccion = boton(def, q(u8"Insertar sección\r\nde contenido \r\nde resto de \r\npáginas").replace(
                                 QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (QWidget* b : std::initializer_list<QWidget*>{oBtnInsertar, oBtnEditar, oBtnBorrar, oBtnSubir, oBtnBajar,
                                                      oBtnImportarPagina, oBtnSeccion})
        botones->addWidget(b);
    botones->addStretch();
    dl->addLayout(botones);
    oTabs->addTab(def, q(u8"Definición"));

    auto* eventos = new QWidget(oTabs);
    auto* el = new QVBoxLayout(eventos);
    auto* split = new QSplitter(Qt::Vertical, eventos);
    // Each memo gets its own pane in the vertical splitter, with its label above it and no line
    // wrapping.
    auto memo = [split](const QString& titulo, QPlainTextEdit*& m) {
        auto* w = new QWidget(split);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(titulo, w));
        m = new QPlainTextEdit(w);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        l->addWidget(m);
        split->addWidget(w);
    };
    memo(q(u8"Pre cálculo:"), oPreCalc);
    memo(q(u8"Post cálculo:"), oPostCalc);
    // The scripts, and the pages' fields until OK or "Guardar ahora" write them.
    WatchChanges(oPreCalc);
    WatchChanges(oPostCalc);
    WatchChanges([this] { return paginas.lModified; });
    el->addWidget(split);
    oTabs->addTab(eventos, QStringLiteral("Eventos"));
    v->addWidget(oTabs, 1);

    auto* pie = new QHBoxLayout;
    oBtnXml = boton(this, QStringLiteral("Importar de fichero XML externo"));
    oBtnOk = boton(this, QStringLiteral("&Aceptar"));
    oBtnOk->setDefault(true);
    auto* cancelar = boton(this, QStringLiteral("&Cancelar"));
    oBtnGuardar = boton(this, QStringLiteral("&Guardar ahora"));
    auto* ayuda = boton(this, QStringLiteral("Ayuda"));
    oBtnDefecto = boton(this, q(u8"Importar de configuración por defecto"));
    pie->addWidget(oBtnXml);
    pie->addStretch();
    for (QPushButton* b : {oBtnOk.data(), cancelar, oBtnGuardar, ayuda}) pie->addWidget(b);
    pie->addStretch();
    pie->addWidget(oBtnDefecto);
    v->addLayout(pie);
    oBrwCampos->setMinimumWidth(700);
    resize(1040, 640);

    // Any change of the page spin box goes through SetPagina, which rebinds the browse.
    connect(oPagina, qOverload<int>(&QSpinBox::valueChanged), this, [this](int p) { SetPagina(p); });
    connect(oExportable, &QCheckBox::toggled, this, [this] { muestraColumnasExportacion(); });
    connect(oBtnInsertar, &QPushButton::clicked, this, [this] { Insertar(); });
    connect(oBtnEditar, &QPushButton::clicked, this, [this] { Editar(); });
    connect(oBtnBorrar, &QPushButton::clicked, this, [this] { Borrar(); });
    connect(oBtnSubir, &QPushButton::clicked, this, [this] { Subir(); });
    connect(oBtnBajar, &QPushButton::clicked, this, [this] { Bajar(); });
    // Clicking the main part of the tool button also opens the page menu, so an import always
    // names its source page.
    connect(oBtnImportarPagina, &QToolButton::clicked, this, [this] { oBtnImportarPagina->showMenu(); });
    connect(oBtnSeccion, &QPushButton::clicked, this, [this] { InsertarSeccion(); });
    connect(oBtnXml, &QPushButton::clicked, this, [this] { ImportarXml(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    connect(oBtnGuardar, &QPushButton::clicked, this, [this] { GuardarAhora(); });
    connect(ayuda, &QPushButton::clicked, this, [this] {
        if (mainForm()) mainForm()->ShowHelp(nHelpId);
    });
    connect(oBtnDefecto, &QPushButton::clicked, this, [this] { ImportarDefecto(); });
    oBrwCampos->OnDblClick = [this] { Editar(); };
    oBrwCampos->OnChange = [this] { actualizaBotones(); };
    // Ctrl+Insert is tested before plain Insert, since both carry Key_Insert. Any other key
    // returns false, so the browse keeps its own handling of it.
    oBrwCampos->OnKeyDown = [this](int key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_Insert && (mods & Qt::ControlModifier)) InsertarCopia();
        else if (key == Qt::Key_Insert) Insertar();
        else if (key == Qt::Key_Delete) Borrar();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter) Editar();
        else return false;
        return true;
    };
    // The spin box already holds 0, so this call goes straight to binding page 0.
    SetPagina(0);
}

int TFrmAeatLiquid::Pagina() const { return oPagina ? oPagina->value() : 0; }

void TFrmAeatLiquid::SetPagina(int p) {
    // setValue emits valueChanged, which re-enters this method with an equal value; returning here
    // leaves the rebinding to that second call, so it runs only once.
    if (oPagina->value() != p) {
        oPagina->setValue(p);  // comes back here
        return;
    }
    oBrwCampos->SetDataSet(&paginas.Pagina(p));
    muestraColumnasExportacion();
    menuPaginas();
    actualizaBotones();
}

void TFrmAeatLiquid::menuPaginas() {
    // Rebuilt on every page change with one entry for each page except the current one; each entry
    // imports from that page.
    QMenu* m = oBtnImportarPagina->menu();
    m->clear();
    for (int p = 0; p < PaginasModelo::kPaginas; ++p) {
        if (p == Pagina()) continue;
        m->addAction(q(u8"Desde página ") + QString::number(p), this, [this, p] { ImportarDePagina(p); });
    }
}

void TFrmAeatLiquid::muestraColumnasExportacion() {
    bool ver = oExportable->isChecked();
    // Columns 6 and 7 are offset and length, which are of use only in an exportable model.
    oBrwCampos->setColumnHidden(6, !ver);
    oBrwCampos->setColumnHidden(7, !ver);
}

void TFrmAeatLiquid::actualizaBotones() {
    int p = Pagina();
    oBtnSubir->setEnabled(paginas.PuedeSubir(p));
    oBtnBajar->setEnabled(paginas.PuedeBajar(p));
    // Sections go only on page 0, and page imports only on the other pages, as InsertarSeccion and
    // the menu expect. Edit and delete need at least one row.
    oBtnSeccion->setEnabled(p == 0);
    oBtnImportarPagina->setEnabled(p != 0);
    bool filas = PaginaActual().RecCount() > 0;
    oBtnEditar->setEnabled(filas);
    oBtnBorrar->setEnabled(filas);
}

std::int64_t TFrmAeatLiquid::Modelo() const {
    // An empty code counts as 0.
    return static_cast<std::int64_t>(oModelo->GetValue().value_or(0));
}
// An empty version counts as 0; the value is rounded to two decimals.
double TFrmAeatLiquid::Version() const { return Round(oVersion->GetValue().value_or(0), 2); }
bool TFrmAeatLiquid::EsExportable() const { return oExportable->isChecked(); }
// Index 1 gives 2 (Retenciones); index 0, or -1 when nothing is chosen, gives 1.
int TFrmAeatLiquid::Origen() const { return oOrigen->currentIndex() == 1 ? 2 : 1; }

void TFrmAeatLiquid::InitDCValues() {
    // Defaults for a new model: origin 1, empty scripts, and a version taken from the services'
    // Periodo, or 0 without services.
    oRS->FieldPut("OrigenDatos", Value::integer(1));
    oRS->FieldPut("Version", Value::number(OSRV ? OSRV->Periodo() : 0, 0, 2));
    oRS->FieldPut("PreCalc", Value::text(""));
    oRS->FieldPut("PostCalc", Value::text(""));
}

bool TFrmAeatLiquid::PreAppend() {
    // An empty distribution clears every page. The flag is reset so that emptying the pages does
    // not count as a change by the person.
    paginas.Distribuye({});
    paginas.lModified = false;
    oPreCalc->clear();
    oPostCalc->clear();
    SetPagina(0);
    return true;
}

bool TFrmAeatLiquid::PreEdit() {
    // Fields are loaded for the row's model and version, the key PostEdit saves under. Without
    // services the pages keep what they held.
    if (OSRV)
        paginas.Carga(*OSRV, static_cast<std::int64_t>(valorNumerico(oRS->FieldGet("Modelo"))),
                      valorNumerico(oRS->FieldGet("Version")));
    ponMemo(oPreCalc, oRS->FieldGet("PreCalc"));
    ponMemo(oPostCalc, oRS->FieldGet("PostCalc"));
    // The version is part of the key of the fields: it stays.
    oVersion->setEnabled(false);
    SetPagina(0);
    return true;
}

void TFrmAeatLiquid::Accept() {
    if (!CheckControls()) return;
    // Each script is measured in its stored CR LF form, so every line break counts twice. The
    // first script over kMaxTextoScript gets the warning and the focus, and nothing is stored.
    for (auto [memo, que] : {std::pair{oPreCalc, u8"de pre-cálculo"}, std::pair{oPostCalc, u8"de post-cálculo"}})
        if (memo && textoMemo(memo).size() > scripting::kMaxTextoScript) {
            interaction().warning(scripting::msgScriptExcesivo(ansi(que)), "");
            memo->setFocus();
            return;
        }
    // What an import put in the controls is the row's too.
    StoreControls();
    // The memos are not data controls, so their text is written to the row by hand.
    oRS->FieldPut("PreCalc", Value::text(textoMemo(oPreCalc)));
    oRS->FieldPut("PostCalc", Value::text(textoMemo(oPostCalc)));
    TFormInput::Accept();
}

bool TFrmAeatLiquid::PostEdit() {
    // Saves the pages under the row's model and version; without services the save fails.
    if (!OSRV) return false;
    return paginas.GuardaCampos(*OSRV, static_cast<std::int64_t>(valorNumerico(oRS->FieldGet("Modelo"))),
                                valorNumerico(oRS->FieldGet("Version")));
}

bool TFrmAeatLiquid::GuardarAhora() {
    // Writes only the pages, keyed by what the code and version controls show now rather than the
    // row. With no company database, or in read-only mode, it does nothing.
    TMyDataSource* db = OSRV ? OSRV->GetDSEmpresa() : nullptr;
    if (!db || SOLOLECTURA()) return false;
    bool begun = false;
    try {
        begun = db->BeginTrans();
        // The transaction commits when GuardaCampos reports success and rolls back otherwise.
        bool ok = paginas.GuardaCampos(*OSRV, Modelo(), Version());
        if (ok) db->CommitTrans();
        else db->RollBackTrans();
        return ok;
    } catch (const RuntimeError&) {
        // The error text is read before the rollback and before ClearErrors run.
        std::string error = connectionErrorText(db);
        // Rolls back only a transaction that began. A failure of that rollback is swallowed, so
        // the first error is the one shown.
        if (begun) {
            try {
                db->RollBackTrans();
            } catch (const RuntimeError&) {
            }
        }
        db->ClearErrors();
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + error, "");
        return false;
    }
}

void TFrmAeatLiquid::Insertar() {
    int p = Pagina();
    DataSet& ds = PaginaActual();
    // Position of the current row, or 0 on an empty page or past its end. After a successful
    // append, ColocaUltimoTras gets this value along with the page.
    long anterior = ds.RecCount() == 0 || ds.Eof() ? 0 : ds.RecNo();
    TFrmAeatLiqCampos dlg(this, &ds);
    bool ok = dlg.Append();
    if (ok) paginas.ColocaUltimoTras(p, anterior);
    actualizaBotones();
}

void TFrmAeatLiquid::InsertarCopia() {
    int p = Pagina();
    // Does nothing when there is no row to copy. Refresh shows the copy before the sub-dialog
    // edits it, and the page is renumbered only if that edit is accepted.
    if (!paginas.CopiaActual(p)) return;
    oBrwCampos->Refresh();
    TFrmAeatLiqCampos dlg(this, &PaginaActual());
    if (dlg.Edit()) paginas.Renumera(p);
    actualizaBotones();
}

void TFrmAeatLiquid::Editar() {
    DataSet& ds = PaginaActual();
    // With no current row there is nothing to edit. Rows of Tipo 0 are refused with a message.
    if (ds.RecCount() == 0 || ds.Eof()) return;
    if (valorNumerico(ds.FieldGet("Tipo")) == 0) {
        interaction().info("Campo no editable", "");
        return;
    }
    TFrmAeatLiqCampos dlg(this, &ds);
    // An accepted edit marks the pages modified and renumbers the shown page.
    if (dlg.Edit()) {
        paginas.lModified = true;
        paginas.Renumera(Pagina());
    }
}

void TFrmAeatLiquid::Borrar() {
    // Deleting, raising and lowering act on the shown page and then refresh the buttons, since the
    // row count and the order change.
    paginas.BorraActual(Pagina());
    actualizaBotones();
}

void TFrmAeatLiquid::Subir() {
    paginas.Subir(Pagina());
    actualizaBotones();
}

void TFrmAeatLiquid::Bajar() {
    paginas.Bajar(Pagina());
    actualizaBotones();
}

void TFrmAeatLiquid::InsertarSeccion() {
    // Guarded the same way as the button: page 0 only.
    if (Pagina() != 0) return;
    paginas.InsertaSeccion(0);
    actualizaBotones();
}

void TFrmAeatLiquid::ImportarDePagina(int origen) {
    // Copies into the shown page from page origen, then renumbers the shown page.
    paginas.ImportaDePagina(Pagina(), origen);
    paginas.Renumera(Pagina());
    actualizaBotones();
}

void TFrmAeatLiquid::ImportarXml() {
    FileDialogOptions o;
    o.cTitle = ansi(u8"Importación del modelo desde formato XML");
    o.cFilter = "Modelos exportados Aeat (*.xml)|*.xml";
    o.cDefExt = "xml";
    o.cFolder = EscritorioAeat::carpeta();
    // An empty name means the open dialog was cancelled.
    std::string fichero = EscritorioAeat::abrir(o, this);
    if (fichero.empty()) return;
    std::string error;
    std::optional<DefinicionModelo> def = cargaModeloXml(fichero, error);
    // A load failure is shown, and nothing in the editor changes.
    if (!def) {
        interaction().stop(error, "");
        return;
    }
    // Into the row: the controls show it. The version and the flags are the
    // editor's; a version in the file is taken only for a new model (it keys
    // the fields of a stored one).
    oRS->FieldPut("Nombre", Value::text(def->nombre));
    if (def->version && oVersion->isEnabled()) oRS->FieldPut("Version", Value::number(*def->version, 0, 2));
    // Any origin other than 2 is stored as 1.
    if (def->origenDatos) oRS->FieldPut("OrigenDatos", Value::integer(*def->origenDatos == 2 ? 2 : 1));
    ponMemo(oPreCalc, Value::text(def->preCalc));
    ponMemo(oPostCalc, Value::text(def->postCalc));
    // Every page is replaced and marked modified; nothing reaches the database here.
    paginas.Distribuye(def->campos);
    paginas.lModified = true;
    SetPagina(0);
}

void TFrmAeatLiquid::ImportarDefecto() {
    // Needs write access and a company database, and then the person's confirmation.
    if (SOLOLECTURA() || !OSRV || !OSRV->GetDSEmpresa()) return;
    if (!interaction().yesNo(ansi(u8"A través de esta opción se reestablece el actual modelo con la configuración "
                                  u8"por defecto más actual.") +
                                 "\r\n\r\n" + ansi(u8"¿Desea continuar?"),
                             ""))
        return;
    std::string error;
    std::optional<DefectoModelo> d =
        leeDefectoModelo(*OSRV->GetDSEmpresa(), OSRV->cDataDir() + "General.db", Modelo(), error);
    if (!d) {
        interaction().stop(error, "");
        return;
    }
    oRS->FieldPut("Nombre", Value::text(d->nombre));
    // As in the XML import, the version is taken only while its control is enabled, which PreEdit
    // prevents for a stored model.
    if (oVersion->isEnabled()) oRS->FieldPut("Version", Value::number(d->version, 0, 2));
    oRS->FieldPut("OrigenDatos", Value::integer(d->origenDatos == 2 ? 2 : 1));
    ponMemo(oPreCalc, Value::text(d->preCalc));
    ponMemo(oPostCalc, Value::text(d->postCalc));
    paginas.Distribuye(d->campos);
    paginas.lModified = true;
    SetPagina(0);
}

// TFrmAeatLiqCampos ------------------------------------------------------------------------

TFrmAeatLiqCampos::TFrmAeatLiqCampos(TFrmAeatLiquid* editor, DataSet* ds) : TFormInput(editor, ds), editor_(editor) {
    SetCaption(ansi(u8"Registro de liquidación AEAT"));
    nHelpId = 103060;
    // The name is no key: it stays editable.
    lFirstDCDisabledOnEdit = false;
    // The editor's rows are saved with the model, where the guard applies.
    lCheckSoloLectura = false;
}

std::vector<std::string> TFrmAeatLiqCampos::Miembros(int origen) {
    // The names offered in the member list, in this order; members with arguments are inserted
    // with their parameter names.
    std::vector<std::string> m = {"Nif", "RazonSocial", "BancoIban", "BancoCod", "BancoSuc", "BancoDC", "BancoCuenta",
                                  "BancoCtaTotal", "Poblacion", "Contacto", "TfFijo", "TfMovil", "Email", "RegDevIva",
                                  "CriterioCaja", "Ejercicio", "Periodo", "Titulo", "Dia", "Mes", "Ano",
                                  "Casilla( nCasilla, Valor )", "CasillaAnt( nCasilla )", "CasillaTipo( nCasilla )",
                                  "CasillaDefecto( nCasilla )", "Posicion( nPos, NewValor )", "PosicionTipo( nPos )"};
    std::vector<std::string> facturas = {
        "Repercutido( nPorcen, nClave, lRec, lDed )", "Soportado( nPorcen, nClave, lRec, lDed )",
        "RepBase( nPorcen, nClave, lRec, lDed )",     "RepCuota( nPorcen, nClave, lRec, lDed )",
        "SopBase( nPorcen, nClave, lRec, lDed )",     "SopCuota( nPorcen, nClave, lRec, lDed )",
        "SopDedBase( nPorcen, nClave, lRec )",        "SopDedCuota( nPorcen, nClave, lRec )",
        "AutoRepercutido( nClave )",                  "AutoRepBase( nClave )",
        "AutoRepCuota( nClave )",                     "DestinatarioCriterioCaja()",
        "CriterioCajaRep( nBase, nCuota )",           "CriterioCajaSop( nBase, nCuota )",
        "CriterioCajaRepBase()",                      "CriterioCajaRepCuota()",
        "CriterioCajaSopBase()",                      "CriterioCajaSopCuota()",
        "CriterioCajaFacRep( nBase, nCuota )",        "CriterioCajaFacSop( nBase, nCuota )"};
    std::vector<std::string> retenciones = {
        "RetPagar( cClave, cSubClave )",      "RetPagarNum( cClave, cSubClave )",
        "RetPagarBase( cClave, cSubClave )",  "RetPagarCuota( cClave, cSubClave )",
        "RetCobrar( cClave, cSubClave )",     "RetCobrarNum( cClave, cSubClave )",
        "RetCobrarBase( cClave, cSubClave )", "RetCobrarCuota( cClave, cSubClave )"};
    // Origin 2 adds the withholding members, and any other origin adds the invoice members.
    const auto& extra = origen == 2 ? retenciones : facturas;
    m.insert(m.end(), extra.begin(), extra.end());
    // The books, for the returns that come from the accounts.
    m.push_back("SaldoCuenta( cCuenta, lAcumulado )");
    // Earlier returns and what the person must know of the result.
    m.push_back("Exportado( cPeriodo, nEjercicio )");
    m.push_back("Aviso( cTexto )");
    return m;
}

void TFrmAeatLiqCampos::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* principal = new QGroupBox(QStringLiteral("Principal"), this);
    auto* pg = new QGridLayout(principal);
    oNombre = new TEdit(principal, "Nombre");
    oNombre->SetMaxLen(100);
    oNombre->setMinimumWidth(360);
    oCasilla = new TNumEdit(principal, "Casilla", "999");
    oTipo = new TComboBox(principal, "Tipo");
    oTipo->SetItems({ansi(u8"Alfanumérico"), ansi(u8"Numérico "), ansi(u8"Numérico (3,2)"), ansi(u8"Numérico (11,2)"),
                     ansi(u8"Numérico (15,2)"), ansi(u8"Numérico (3,6)")});
    oTipo->SetValues({Value::integer(1), Value::integer(2), Value::integer(3), Value::integer(4), Value::integer(5),
                      Value::integer(6)});
    pg->addWidget(new QLabel(QStringLiteral("Nombre:"), principal), 0, 0);
    pg->addWidget(oNombre, 0, 1, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("Casilla:"), principal), 1, 0);
    pg->addWidget(oCasilla, 1, 1, Qt::AlignLeft);
    pg->addWidget(new QLabel(QStringLiteral("Tipo:"), principal), 1, 2);
    pg->addWidget(oTipo, 1, 3, Qt::AlignLeft);
    v->addWidget(principal);

    auto* opciones = new QGroupBox(q(u8"Opciones de edición y exportación"), this);
    auto* og = new QGridLayout(opciones);
    oVisible = new TCheckBox(opciones, "Visible", "Visible");
    oEditable = new TCheckBox(opciones, "Editable", "Editable por el usuario");
    oObligatorio = new TCheckBox(opciones, "Obligatorio", ansi(u8"Obligatorio que tenga algún valor"));
    oLongitud = new TNumEdit(opciones, "ImpLong", "999");
    oLongitud->setToolTip(q(u8"<b>Longitud de Exportación</b><br>Indica la longitud del campo en el archivo de "
                            u8"exportación"));
    auto* lLongitud = new QLabel(QStringLiteral("Longitud:"), opciones);
    oValorFijo = new TEdit(opciones, "ValorFijo");
    oValorFijo->SetMaxLen(250);
    oValores = new QPlainTextEdit(opciones);
    oValores->setToolTip(q(u8"<b>Valores posibles</b><br>Debe de introducir un valor posible por línea con el "
                           u8"formato:<br>'Valor'&lt;espacio&gt;'Descripción'"));
    oValores->setMaximumHeight(90);
    og->addWidget(oVisible, 0, 0);
    og->addWidget(oEditable, 0, 1);
    og->addWidget(oObligatorio, 0, 2);
    og->addWidget(lLongitud, 1, 0);
    og->addWidget(oLongitud, 1, 1, Qt::AlignLeft);
    og->addWidget(new QLabel(QStringLiteral("Valor fijo:"), opciones), 2, 0);
    og->addWidget(oValorFijo, 2, 1, 1, 2);
    og->addWidget(new QLabel(QStringLiteral("Valores posibles:"), opciones), 3, 0, Qt::AlignTop);
    og->addWidget(oValores, 3, 1, 1, 2);
    v->addWidget(opciones);
    // The export length is shown only for an exportable model; without an editor it stays hidden.
    bool exportable = editor_ && editor_->EsExportable();
    lLongitud->setVisible(exportable);
    oLongitud->setVisible(exportable);

    auto* script = new QGroupBox(q(u8"Script de cálculo"), this);
    auto* sg = new QGridLayout(script);
    oMiembros = new QComboBox(script);
    // Without an editor, the members of origin 1 are offered.
    for (const std::string& m : Miembros(editor_ ? editor_->Origen() : 1)) oMiembros->addItem(toQString(m));
    // With no item selected, activated fires for any pick, the first item included; EligeMiembro
    // resets the selection the same way.
    oMiembros->setCurrentIndex(-1);
    oCalculo = new QPlainTextEdit(script);
    oCalculo->setLineWrapMode(QPlainTextEdit::NoWrap);
    oCalculo->setMinimumHeight(140);
    // The calculation order ranges from 0 to 3.
    oCalcOrden = new TSpinner(script, "CalcOrden", 0, 3);
    oCalcOrden->setToolTip(q(u8"<b>Orden de ejecución del cálculo</b><br>Momento en que se realizará el cálculo del "
                             u8"campo. Un valor 0<br>indica que el cálculo se realizará al mismo tiempo que el resto "
                             u8"de <br>campos no calculados. Valores superiores marcan el bucle de <br>procesamiento "
                             u8"en que se calculará. "));
    sg->addWidget(new QLabel(QStringLiteral("Modelo:"), script), 0, 0);
    sg->addWidget(oMiembros, 0, 1);
    sg->addWidget(oCalculo, 1, 0, 1, 2);
    sg->addWidget(new QLabel(q(u8"Orden de ejecución del cálculo:"), script), 2, 0);
    sg->addWidget(oCalcOrden, 2, 1, Qt::AlignLeft);
    v->addWidget(script, 1);
    v->addWidget(AddOkCancelButtons());
    // The two memos reach the row only on "Aceptar".
    WatchChanges(oValores);
    WatchChanges(oCalculo);

    // activated fires only on a choice made in the combo, not when the row loads it, so a stored
    // length is not overwritten on opening.
    connect(oTipo, qOverload<int>(&QComboBox::activated), this, [this] { tipoElegido(); });
    connect(oMiembros, qOverload<int>(&QComboBox::activated), this, [this](int i) { EligeMiembro(i); });
}

void TFrmAeatLiqCampos::tipoElegido() {
    // The amount types have their width in the file.
    static const int largos[] = {0, 0, 5, 13, 17, 9};
    int i = oTipo->currentIndex();
    // Indexes 2 to 5 are the amount types; index 3, "Numérico (11,2)", for example, sets 13, which
    // StoreToField puts in the row at once. Indexes 0 and 1 leave the length as it is.
    if (i >= 2 && i <= 5) {
        oLongitud->SetValue(largos[i]);
        oLongitud->StoreToField();
    }
}

void TFrmAeatLiqCampos::EligeMiembro(int index) {
    // -1 comes from resetting the combo.
    if (index < 0) return;
    std::string m = fromQString(oMiembros->itemText(index));
    std::string t = textoMemo(oCalculo);
    // An empty script starts as a return of the member, so picking "Nif" gives "RETURN
    // Modelo:Nif". Otherwise the name is appended at the very end of the text, not at the cursor.
    ponMemo(oCalculo, Value::text(t.empty() ? "RETURN Modelo:" + m : t + m));
    oCalculo->moveCursor(QTextCursor::End);
    // Cleared so that the same member can be picked again.
    oMiembros->setCurrentIndex(-1);
}

void TFrmAeatLiqCampos::InitDCValues() {
    // A new field starts with Tipo 1 and belongs to the editor's model and shown page; without an
    // editor, both are 0.
    oRS->FieldPut("Tipo", Value::integer(1));
    oRS->FieldPut("Modelo", Value::integer(editor_ ? editor_->Modelo() : 0));
    oRS->FieldPut("Pagina", Value::integer(editor_ ? editor_->Pagina() : 0));
}

void TFrmAeatLiqCampos::cargaMemos() {
    // The two memos are not data controls, so they are loaded by hand for both append and edit.
    ponMemo(oValores, oRS->FieldGet("ValoresPosibles"));
    ponMemo(oCalculo, oRS->FieldGet("Calculo"));
}

bool TFrmAeatLiqCampos::PreAppend() {
    cargaMemos();
    return true;
}

bool TFrmAeatLiqCampos::PreEdit() {
    cargaMemos();
    return true;
}

void TFrmAeatLiqCampos::Accept() {
    if (!CheckControls()) return;
    // The same limit as the model's scripts, measured in the stored CR LF form.
    if (oCalculo && textoMemo(oCalculo).size() > scripting::kMaxTextoScript) {
        interaction().warning(scripting::msgScriptExcesivo(ansi(u8"de cálculo del campo")), "");
        oCalculo->setFocus();
        return;
    }
    StoreControls();
    oRS->FieldPut("ValoresPosibles", Value::text(textoMemo(oValores)));
    oRS->FieldPut("Calculo", Value::text(textoMemo(oCalculo)));
    // Marks the editor's pages modified, which the editor's change watcher then reports.
    if (editor_) editor_->paginas.lModified = true;
    TFormInput::Accept();
}

}  // namespace tallyra
