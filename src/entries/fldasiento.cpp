/*
 * Builds and runs the entry page: a header from cabeceraAsiento, a line grid bound directly to the
 * EditorAsiento's own dataset, a tree of checkable labels, the totals and the two buttons. Every
 * rule is asked of oEditor, including account checks, the proposed side and amount, whether the
 * entry can be accepted, and saving; the page only turns the answers into cell moves, labels and
 * button states. A written line reaches the page through the dataset observer, and a deleted one
 * through DeleteRecord. Both are answered later by WMFenwix, which recomputes the totals and may
 * append the next row. The opening methods load an entry into the editor and bind the grid again
 * after CreateForm has built it.
 */
#include "entries/fldasiento.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/paginasapuntes.h"
#include "entries/valores.h"
#include "framework/browseedit.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"

namespace tallyra {

using valores::enBlanco;
using valores::texto;

namespace {

// Display picture shared by the amount column, the three totals and the account balance, so every
// amount shows in the same format.
constexpr const char* kPicImporte = "@E 999,999,999.99";

// A right-aligned, framed label wide enough for one formatted amount; it holds the debit, credit
// and difference totals.
QLabel* importe(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setMinimumWidth(110);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

}  // namespace

TFldAsiento::TFldAsiento(QWidget* parent) : TFormFolder(parent) {
    nImage = 26;
    nHelpId = kHelpId;
}

// The grid holds a pointer into the editor's dataset, so the observer is removed and the grid
// detached before the editor and its dataset go. When CreateForm stopped early there is no editor
// and nothing was attached.
TFldAsiento::~TFldAsiento() {
    if (oEditor) {
        oEditor->oRSMain.removeObserver(this);
        if (oGrid) oGrid->SetDataSet(nullptr);
        oEditor.reset();
    }
}

void TFldAsiento::CreateForm() {
    SetCaption("Nuevo asiento");
    // Without the services the page keeps only its caption, with no editor and no widgets; that is
    // why the other methods start by checking oEditor.
    if (!OSRV) return;
    oEditor = std::make_unique<EditorAsiento>(*OSRV);
    oEditor->CargaListas();
    // Registering as observer routes each written line to dataSetPosted; oRSMain then points the
    // base page at the same dataset the grid edits.
    oEditor->oRSMain.addObserver(this);
    oRSMain = &oEditor->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);

    // Journal, date, account of the current line, number.
    CabeceraAsiento arriba = cabeceraAsiento(this);
    oCboTipo = arriba.tipo;
    oDatFecha = arriba.fecha;
    oNomCta = arriba.nombre;
    oSdoCta = arriba.saldo;
    oEdAsiento = arriba.numero;
    oLblProbable = arriba.probable;
    v->addLayout(arriba.fila);

    // The lines and the labels.
    auto* medio = new QHBoxLayout;
    oGrid = new TEditBrowse(this);
    oBrowse = oGrid;
    oGrid->SetRecordSelector(true);
    oGrid->SetDataSet(&oEditor->oRSMain);
    columnas();
    // The description takes what the other columns leave.
    oGrid->horizontalHeader()->setSectionResizeMode(kColDescrip, QHeaderView::Stretch);
    medio->addWidget(oGrid, 1);
    auto* gEtiq = new QGroupBox(QStringLiteral("Etiquetas"), this);
    auto* le = new QVBoxLayout(gEtiq);
    oTreeEtiq = new QTreeWidget(gEtiq);
    oTreeEtiq->setHeaderHidden(true);
    oTreeEtiq->setRootIsDecorated(false);
    oTreeEtiq->setMinimumHeight(60);
    // One unchecked, checkable row for each label the editor offers; GETETIQINTREE reads the
    // checked ones back when saving. With no labels the tree is disabled.
    for (const std::string& e : oEditor->aEtiquetas) {
        auto* item = new QTreeWidgetItem(oTreeEtiq, QStringList(toQString(e)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    oTreeEtiq->setEnabled(!oEditor->aEtiquetas.empty());
    oHypEtiq = new QLabel(QStringLiteral("<a href=\"#\">Desmarcar todas</a>"), gEtiq);
    connect(oHypEtiq, &QLabel::linkActivated, this, [this] { HypEtiqClick(); });
    le->addWidget(oTreeEtiq, 1);
    le->addWidget(oHypEtiq);
    gEtiq->setFixedWidth(190);
    medio->addWidget(gEtiq);
    v->addLayout(medio, 1);

    // Totals and the buttons.
    auto* abajo = new QHBoxLayout;
    auto* gTot = new QGroupBox(QStringLiteral("Totales"), this);
    auto* lt = new QHBoxLayout(gTot);
    lt->addWidget(new QLabel(QStringLiteral("Debe:"), gTot));
    oDebe = importe(gTot);
    lt->addWidget(oDebe);
    lt->addWidget(new QLabel(QStringLiteral("Haber:"), gTot));
    oHaber = importe(gTot);
    lt->addWidget(oHaber);
    lt->addWidget(new QLabel(QStringLiteral("Diferencia:"), gTot));
    oDiferencia = importe(gTot);
    lt->addWidget(oDiferencia);
    abajo->addWidget(gTot);
    abajo->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    // Stays disabled until ActualizaTotales finds that the editor accepts the entry.
    oBtnOk->setEnabled(false);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    abajo->addWidget(oBtnOk);
    abajo->addWidget(oBtnCancel);
    v->addLayout(abajo);

    setTabOrder(oCboTipo, oDatFecha);
    setTabOrder(oDatFecha, oGrid);
    setTabOrder(oGrid, oTreeEtiq);
    setTabOrder(oTreeEtiq, oBtnOk);
    setTabOrder(oBtnOk, oBtnCancel);

    connect(oBtnOk, &QPushButton::clicked, this, [this] { RunAction("BtnOkClick", [this] { BtnOkClick(); }); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    oCboTipo->installEventFilter(this);
    oDatFecha->installEventFilter(this);
    new FieldLeave(oDatFecha, oBtnCancel, [this] { DatFechaExit(); });
    oGrid->OnChange = [this] { ActualizaCuenta(); };
    // A freshly appended row has no account yet, so the name and balance labels are blanked.
    oGrid->OnAppend = [this] { muestraCuenta(Value(), Value()); };
    oGrid->OnDblClick = [this] { oGrid->EditCell(); };
    // Entering the description cell may prefill it: when the editor offers a description to
    // repeat, it is written straight into the line's field. Fields are addressed one past the
    // linea constants throughout.
    oGrid->OnEnter = [this](int columna) {
        if (columna != kColDescrip || !oEditor) return;
        if (auto d = oEditor->RepiteDescripcion()) oEditor->oRSMain.FieldPut(linea::DESCRIP + 1, Value::text(*d));
    };
    muestraNumero();
    ActualizaDatos();
}

// True when the grid's pending new row has nothing typed and the user is moving to a different
// row. The column exits then let the row go unvalidated so it can be dropped; staying on the same
// row still validates.
bool TFldAsiento::filaNuevaVacia(int filaDestino) const {
    QModelIndex cur = oGrid->currentIndex();
    return oGrid->PendingIsBlank() && cur.isValid() && cur.row() != filaDestino;
}

void TFldAsiento::columnas() {
    using Exit = BrowseColumn::Exit;
    DataSet& ds = oEditor->oRSMain;

    BrowseColumn cuenta = fieldColumn("Cuenta", "CUENTA", 100);
    cuenta.lEditable = true;
    cuenta.lUpper = true;
    cuenta.cToolTip = ansi(u8"Código de cuenta (F2 para ver lista)");
    // Leaving the account: the editor validates it, and the name and balance are refreshed whether
    // or not it passed. A rejected account keeps the cursor in the cell.
    cuenta.bExit = [this](int fila, int) {
        if (filaNuevaVacia(fila)) return Exit::Leave;
        bool ok = oEditor->SalidaCuenta();
        ActualizaCuenta();
        return ok ? Exit::Leave : Exit::Stay;
    };
    // Lookup button: once an account is picked, the cursor jumps to the same row's description.
    cuenta.bBtnClick = [this] {
        bool ok = oEditor->BuscaCuenta();
        ActualizaCuenta();
        if (ok) oGrid->GoToCell(oGrid->currentIndex().row(), kColDescrip);
    };

    BrowseColumn descrip = fieldColumn(ansi(u8"Descripción"), "DESCRIP", 300);
    descrip.lEditable = true;
    descrip.aItems = oEditor->aConceptos;
    // Picking a concept from the list writes the text that ConceptoElegido derives from it and
    // puts the cursor at the end without selecting.
    descrip.bItemChosen = [this](QLineEdit& e, int item) {
        e.setText(toQString(EditorAsiento::ConceptoElegido(oEditor->aConceptos[static_cast<std::size_t>(item)])));
        e.end(false);
    };
    // When the typed text is a concept number, the editor returns its description. That
    // description replaces the text and keeps the cell open for more typing; any other text leaves
    // normally.
    descrip.bExit = [this, &ds](int fila, int) {
        if (filaNuevaVacia(fila)) return Exit::Leave;
        auto d = oEditor->ConceptoPorNumero(texto(ds.FieldGet(linea::DESCRIP + 1)));
        if (!d) return Exit::Leave;
        ds.FieldPut(linea::DESCRIP + 1, Value::text(*d));
        return Exit::StayEditing;
    };

    BrowseColumn tipo = fieldColumn("Tipo", "TIPO", 50, Qt::AlignCenter);
    tipo.lEditable = true;
    tipo.lUpper = true;
    // Delete and Backspace empty the side, and non-printable keys pass on to the line edit. Every
    // printable key is consumed, so only what TeclaTipo maps ever reaches the cell.
    tipo.bKeyDown = [](QLineEdit& e, const QKeyEvent& k) {
        if (k.key() == Qt::Key_Delete || k.key() == Qt::Key_Backspace) {
            e.clear();
            return true;
        }
        const QString t = k.text();
        if (t.isEmpty() || !t.at(0).isPrint()) return false;
        // Only the sides (and + for debit, - for credit); anything else is ignored.
        if (auto lado = EditorAsiento::TeclaTipo(fromQString(t))) e.setText(toQString(*lado));
        return true;
    };
    // A blank side on leaving gets the editor's proposal; with no proposal the cursor stays, so
    // the line cannot be left without a side. A side already filled is left as typed.
    tipo.bExit = [this, &ds](int fila, int) {
        if (filaNuevaVacia(fila) || !enBlanco(ds.FieldGet(linea::TIPO + 1))) return Exit::Leave;
        std::string lado = oEditor->TipoPropuesto();
        if (lado.empty()) return Exit::Stay;
        ds.FieldPut(linea::TIPO + 1, Value::text(lado));
        return Exit::Leave;
    };

    BrowseColumn imp = fieldColumn("Importe", "IMPORTE", 130);
    imp.cPicture = kPicImporte;
    imp.lEditable = true;
    // A zero amount on leaving is replaced by the editor's proposed amount (13 digits, 2
    // decimals); any amount the user typed is kept.
    imp.bExit = [this, &ds](int fila, int) {
        if (filaNuevaVacia(fila)) return Exit::Leave;
        if (ds.FieldGet(linea::IMPORTE + 1).deref().asNumber() == 0)
            ds.FieldPut(linea::IMPORTE + 1, Value::number(oEditor->ImportePropuesto(), 13, 2));
        return Exit::Leave;
    };
    // Order must match the Columna enum (account 0, description 1, side 2, amount 3), because
    // kColCuenta and kColDescrip are used as column indices.
    oGrid->SetColumns({cuenta, descrip, tipo, imp});
}

// Opening -----------------------------------------------------------------------------------------

void TFldAsiento::enlazaLineas() {
    // Binds again because the editor's dataset may now hold different lines; a read-only entry
    // locks the grid.
    oGrid->SetDataSet(&oEditor->oRSMain);
    oGrid->SetReadOnly(oEditor->lROnly);
    muestraNumero();
    ActualizaDatos();
}

bool TFldAsiento::Alta(const std::string& diario, std::int32_t fecha) {
    if (!oEditor) return false;
    SetCaption("Nuevo asiento");
    // If the editor refuses the new entry, the page closes itself and reports false.
    if (!oEditor->Alta(fecha)) {
        Close();
        return false;
    }
    eligeDiario(oCboTipo, diario);
    oDatFecha->SetDate(fecha);
    enlazaLineas();
    // A new entry starts at the date, with the cursor on its first character.
    oDatFecha->setFocus();
    oDatFecha->setCursorPosition(0);
    return true;
}

bool TFldAsiento::Edit(std::int64_t asiento) {
    if (!oEditor) return false;
    SetCaption(ansi(u8"Edición de asiento"));
    if (!oEditor->Edit(asiento)) {
        Close();
        return false;
    }
    TAsientoContable& a = *oEditor->oAsiento;
    eligeDiario(oCboTipo, a.cDiario);
    oDatFecha->SetDate(a.dFecha);
    SETETIQINTREE(oTreeEtiq, a.aEtiquet);
    enlazaLineas();
    // An existing entry opens with the cursor on the first line's account.
    oGrid->GoToCell(0, kColCuenta);
    return true;
}

bool TFldAsiento::DesdeBancos(const MovimientoBanco& m, std::shared_ptr<TAsientoContable> asiento) {
    if (!oEditor) return false;
    SetCaption(ansi(u8"Asiento estándar"));
    // Whether an entry was given is read before the pointer is moved into the editor. A given
    // entry supplies the journal, date and labels; otherwise the bank movement's journal and date
    // are used and the labels stay unchecked.
    bool dado = asiento != nullptr;
    // Unlike Alta and Edit, a refusal here returns false without closing the page.
    if (!oEditor->DesdeBancos(m, std::move(asiento))) return false;
    TAsientoContable& a = *oEditor->oAsiento;
    eligeDiario(oCboTipo, dado ? a.cDiario : m.diario);
    oDatFecha->SetDate(dado ? a.dFecha : m.fecha);
    if (dado) SETETIQINTREE(oTreeEtiq, a.aEtiquet);
    enlazaLineas();
    return true;
}

bool TFldAsiento::AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) {
    return abreConBancoPropio<TAsientoContable>(*this, m, std::move(objeto));
}

// Displays ------------------------------------------------------------------------------------------

void TFldAsiento::muestraNumero() {
    if (!oEditor) return;
    oEdAsiento->setText(toQString(displayText(Value::integer(oEditor->nNumero), "@E 9,999,999")));
    oLblProbable->setVisible(oEditor->lProbable);
}

void TFldAsiento::muestraCuenta(const Value& nombre, const Value& saldo) {
    oNomCta->setText(toQString(texto(nombre)));
    // A balance that isn't a number leaves the label empty instead of showing a formatted zero.
    oSdoCta->setText(saldo.deref().isNumber() ? toQString(displayText(saldo, kPicImporte)) : QString());
}

void TFldAsiento::ActualizaCuenta() {
    if (!oEditor) return;
    DataSet& ds = oEditor->oRSMain;
    // Past the last line while only browsing there is no current line, so the labels are cleared;
    // in append or edit state the pending row's fields are read instead.
    if (ds.Eof() && ds.State() == DataSetState::Browse) {
        muestraCuenta(Value(), Value());
        return;
    }
    Value cuenta = ds.FieldGet(linea::CUENTA + 1);
    if (enBlanco(cuenta))
        muestraCuenta(Value(), Value());
    else
        muestraCuenta(ds.FieldGet(linea::NOMBRE + 1), ds.FieldGet(linea::SALDO + 1));
}

void TFldAsiento::ActualizaTotales() {
    if (!oEditor) return;
    SumasLineas s = oEditor->ActualizaTotales();
    oDebe->setText(toQString(displayText(Value::number(s.Debe()), kPicImporte)));
    oHaber->setText(toQString(displayText(Value::number(s.Haber()), kPicImporte)));
    oDiferencia->setText(toQString(displayText(Value::number(s.Diferencia()), kPicImporte)));
    // Every totals update also decides the Accept button again, from the editor's answer for the
    // current read-only state.
    oBtnOk->setEnabled(oEditor->PuedeAceptar(SOLOLECTURA(false)));
}

// The grid's events -------------------------------------------------------------------------------------

void TFldAsiento::dataSetPosted(DataSet&, long fila) {
    // A line the editor accepts as written schedules WMFenwix(1) rather than acting inside the
    // observer call, so the totals and any new row follow once the post has finished.
    if (oEditor && oEditor->LineaGrabada(fila)) postDeferred(this, 1);
}

// The value is 1 after a write and 0 after a delete. Totals and account labels are recomputed, and
// the editor decides from the value whether another empty row is appended.
void TFldAsiento::WMFenwix(long value) {
    TFormFolder::WMFenwix(value);
    if (!oEditor) return;
    ActualizaDatos();
    if (oEditor->DebeAnadirLinea(value)) oGrid->AppendRow();
}

bool TFldAsiento::HasUnsavedChanges() const {
    // A page that loaded no entry (one deleted meanwhile) holds nothing to lose.
    if (!oEditor || oEditor->lROnly || !oGrid || !oEditor->oAsiento) return false;
    if (oEditor->lModify) return true;
    // An existing entry moved to another journal or date, or labelled anew.
    if (!oEditor->lAlta && !oEditor->lBanco && oDatFecha && oDatFecha->GetDate() &&
        oEditor->CabeceraCambiada(Diario(), *oDatFecha->GetDate(), GETETIQINTREE(oTreeEtiq)))
        return true;
    // An open cell whose text changed, or a pending row with changes, also counts even though
    // nothing has reached the dataset yet.
    if (QLineEdit* e = oGrid->Editor(); e && e->isModified()) return true;
    return oGrid->PendingChanged();
}

void TFldAsiento::AddRecord() {
    if (oEditor && !oEditor->lROnly) oGrid->AppendRow();
}

void TFldAsiento::EditRecord() { oGrid->EditCell(); }

void TFldAsiento::DeleteRecord() {
    if (!oEditor || oEditor->lROnly) return;
    // The cell editor's text goes into the pending row first, so the state checked next is
    // current.
    oGrid->CommitEditor();
    DataSet& ds = oEditor->oRSMain;
    // A row still being appended is only discarded; nothing is deleted and no recalculation is
    // posted.
    if (ds.State() == DataSetState::Append) {
        ds.Cancel();
        ActualizaCuenta();
        return;
    }
    // Edits to an existing line are thrown away before it is deleted. With no lines, or past the
    // last one, nothing happens.
    ds.Cancel();
    if (ds.RecCount() == 0 || ds.Eof()) return;
    ds.Delete();
    oEditor->LineaBorrada();
    // WMFenwix(0) later refreshes the totals and labels.
    postDeferred(this, 0);
}

// Dates, labels, buttons ----------------------------------------------------------------------------------

std::string TFldAsiento::Diario() const { return oCboTipo ? oCboTipo->GetText() : std::string("1"); }

std::int32_t TFldAsiento::Fecha() const {
    // An empty or invalid date reads as kEmptyDay, as does a page without the control.
    return oDatFecha ? oDatFecha->GetDate().value_or(kEmptyDay) : kEmptyDay;
}

bool TFldAsiento::DatFechaExit() {
    if (!oEditor) return true;
    std::optional<std::int32_t> d = oDatFecha->GetDate();
    // A parsed date is checked against the allowed range, and text that doesn't parse gives the
    // control's own message. No message means the focus may leave.
    std::optional<std::string> m = d ? oEditor->FechaFueraDeRango(*d) : oDatFecha->InvalidMessage();
    if (!m) return true;
    interaction().info(*m, "");
    refocus(oDatFecha);
    return false;
}

void TFldAsiento::HypEtiqClick() {
    for (QTreeWidgetItemIterator it(oTreeEtiq); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
}

void TFldAsiento::BtnOkClick() {
    // The enabled check also stops the action when it runs while the editor does not accept the
    // entry.
    if (!oEditor || !oBtnOk->isEnabled()) return;
    // A line still being typed is part of the entry (a new one with nothing typed is dropped).
    if (!oGrid->PostRow()) return;
    // Posting may add or change a line, so the totals are brought up to date before saving.
    ActualizaDatos();
    std::optional<std::int32_t> fecha = oDatFecha->GetDate();
    if (!fecha) {
        interaction().info(oDatFecha->InvalidMessage(), "");
        oDatFecha->setFocus();
        return;
    }
    // Grabar's result decides what follows: stop on Parado or Fallo, hand over the copy in bank
    // mode, close after an existing entry is saved, or reset for the next new entry.
    switch (oEditor->Grabar(Diario(), *fecha, GETETIQINTREE(oTreeEtiq))) {
        case EditorAsiento::Resultado::Parado:
        case EditorAsiento::Resultado::Fallo: return;
        case EditorAsiento::Resultado::Copia:
            if (OnBancoAceptar) OnBancoAceptar(oEditor->oCopia);
            return;
        case EditorAsiento::Resultado::Cerrar:
            refrescaOrigen(*this);
            Close();
            return;
        case EditorAsiento::Resultado::Siguiente:
            refrescaOrigen(*this);
            // The editor now holds the next entry's lines, so the grid is bound again and the
            // labels unchecked before the focus returns to the date.
            oGrid->SetDataSet(&oEditor->oRSMain);
            HypEtiqClick();
            muestraNumero();
            ActualizaDatos();
            oDatFecha->setFocus();
            oDatFecha->setCursorPosition(0);
            return;
    }
}

void TFldAsiento::BtnCancelClick() {
    // In bank mode the hosting dialog decides, and the page is not closed here.
    if (oEditor && oEditor->lBanco) {
        if (OnBancoCancelar) OnBancoCancelar();
        return;
    }
    Close();
}

bool TFldAsiento::siguienteControl(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != oCboTipo && watched != oDatFecha)) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // Only a plain Return or Enter counts. The keypad flag is masked out so the numeric keypad's
    // Enter counts too; any other modifier lets the key through.
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
        (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The key is consumed so that it does nothing else in the control.
    focusNextChild();
    return true;
}

bool TFldAsiento::eventFilter(QObject* watched, QEvent* event) {
    if (siguienteControl(watched, event)) return true;
    return TFormFolder::eventFilter(watched, event);
}

// Menus, report, statement -------------------------------------------------------------------------------

void TFldAsiento::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // The lists are filled only when the page sits in the main window that has the option bar; a
    // page in another window leaves them alone.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    m->AddItem(ansi(u8"&Añadir"), 1, [this] { RunAction("AddRecord", [this] { AddRecord(); }); });
    m->AddItem("&Editar", 2, [this] { RunAction("EditRecord", [this] { EditRecord(); }); });
    m->AddItem("&Suprimir", 3, [this] { RunAction("DeleteRecord", [this] { DeleteRecord(); }); });
    m->AddItem("Ir al primer registro", 8, [this] { oGrid->GoToCell(0, kColCuenta); });
    m->AddItem(ansi(u8"Ir al último registro"), 9,
               [this] { oGrid->GoToCell(oGrid->gridModel()->rowCount() - 1, kColCuenta); });
    m->AddItem("&Mostrar extracto", 4, [this] { RunAction("VerExtracto", [this] { VerExtracto(); }); });
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    r->AddItem("&Previsualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    r->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFldAsiento::Report(int tipo) {
    if (!oEditor) return;
    // The line being typed is written first so the report includes it.
    oGrid->PostRow();
    KeepPosition keep(oEditor->oRSMain);
    TFrmMainMaster* main = oFrmMain();
    // tipo is passed on to sacaInforme: 1 prints, 2 previews and 3 exports, as PrintReport,
    // PreviewReport and ExcelReport call it.
    auto rep = oEditor->Informe(Fecha(), empresaInforme(), main && main->lReportPijama);
    sacaInforme(*this, *rep, tipo);
}

void TFldAsiento::VerExtracto() {
    if (!oEditor || !OSRV) return;
    std::string cuenta;
    // While the account cell is being edited its typed text is used, so the extract follows what
    // is on screen before the line is written.
    if (QLineEdit* e = oGrid->Editor(); e && oGrid->currentIndex().column() == kColCuenta)
        cuenta = fromQString(e->text());
    else
        cuenta = texto(oEditor->oRSMain.FieldGet(linea::CUENTA + 1));
    // Trailing spaces are cut, so "4300  " becomes "4300". An all-space code gives npos, which
    // plus one wraps to 0 and leaves the code empty.
    cuenta = cuenta.substr(0, cuenta.find_last_not_of(' ') + 1);
    std::string nombre;
    double debe = 0, haber = 0;
    std::string codigo = cuenta;
    // An empty code, an unknown account or failed account info only beeps; otherwise the extract
    // opens with the code and name that GetCuentaInfo returned.
    if (cuenta.empty() || !OSRV->ExisteCuenta(cuenta) || !OSRV->GetCuentaInfo(codigo, nombre, debe, haber)) {
        interaction().beep();
        return;
    }
    verExtracto(this, codigo, nombre);
}

}  // namespace tallyra
