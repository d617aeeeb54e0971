/*
 * Shows the daily journal page: the lines of one journal on one date in a sortable grid, with the
 * journal combo, the date edit, the previous and next buttons and the notes button above it, and
 * the totals bar below. Loading, moving, deleting, reconciling and colouring are done by a
 * DiarioModelo. The page's data set pointer and the grid both point at that model's data set.
 * Before each Carga or Mueve the controls write the journal and date into the model. After the
 * model changes them, muestraFecha writes them back with the combo's signals blocked, so showing
 * them does not start another load.
 */
#include "entries/fldapuntes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/fldasiento.h"
#include "entries/frmobservedi.h"
#include "entries/paginasapuntes.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/datefuncs.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"
#include "shell/icons.h"
#include "shell/menutable.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

TFldApuntes::TFldApuntes(QWidget* parent) : TFldListaApuntes(parent) {
    lListsBooks = true;
    nImage = 26;
    nHelpId = kHelpId;
}

TFldApuntes::~TFldApuntes() {
    // The grid is a child widget, deleted only by the base QWidget's destructor, after the model
    // and its data set are gone. It is detached here first, so it never reaches that data set.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldApuntes::CreateForm() {
    SetCaption("Diario");
    // Without services the page keeps only its caption. The later methods check oDiario before
    // doing anything.
    if (!OSRV) return;
    oDiario = std::make_unique<DiarioModelo>(*OSRV);
    // The model asks the shell's read-only check before changing data, as the page's own actions
    // do.
    oDiario->SoloLectura = [](bool mostrar) { return SOLOLECTURA(mostrar); };
    oRSMain = &oDiario->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* arriba = new QHBoxLayout;
    auto* gDiario = new QGroupBox(QStringLiteral("Diario"), this);
    auto* ld = new QHBoxLayout(gDiario);
    ld->addWidget(new QLabel(QStringLiteral("Tipo:"), gDiario));
    oCboTipo = new TComboBox(gDiario);
    ld->addWidget(oCboTipo);
    ld->addWidget(new QLabel(QStringLiteral("Fecha:"), gDiario));
    oDatFecha = new TDateEdit(gDiario);
    oDatFecha->setMinimumWidth(90);
    ld->addWidget(oDatFecha);
    oBtnAnterior = new QToolButton(gDiario);
    oBtnAnterior->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    oBtnAnterior->setToolTip(QStringLiteral("O pulse 'A'"));
    oBtnSiguiente = new QToolButton(gDiario);
    oBtnSiguiente->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    oBtnSiguiente->setToolTip(QStringLiteral("O pulse 'S'"));
    oBtnNotas = new QToolButton(gDiario);
    oBtnNotas->setIcon(programIcon("documento"));
    oBtnNotas->setToolTip(QStringLiteral("Mostrar fechas con apuntes que tengan notas"));
    ld->addWidget(oBtnAnterior);
    ld->addWidget(oBtnSiguiente);
    ld->addWidget(oBtnNotas);
    arriba->addWidget(gDiario);
    arriba->addWidget(grupoCuenta("@E 99,999,999.99"), 1);
    v->addLayout(arriba);

    oBrowse = new TBrowse(this);
    oBrowse->lAutoSeek = false;
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetSortable(true);
    oBrowse->SetDataSet(&oDiario->oRSMain);
    DataSet& ds = oDiario->oRSMain;
    oBrowse->SetColumns({
        columnaNota(ds),
        fieldColumn("Cuenta", "CUENTA", 90),
        columnaNumero("Docum.", "DOCUM", "@E 999,999", 60),
        fieldColumn(ansi(u8"Descripción"), "CONCEPTO", 300),
        fieldColumn("DH", "TIPO", 34, Qt::AlignCenter),
        columnaNumero("Importe", "IMPORTE", "@E 99,999,999.99", 110),
        columnaNumero("Asiento", "ASIENTO", "@E 9,999,999", 80),
        columnaConciliado(),
        fieldColumn("Fecha Vto.", "FECVENCIM", 84),
        fieldColumn("Fecha pago", "FECPAGO", 84),
        columnaColor(),
    });
    v->addWidget(oBrowse, 1);
    v->addWidget(barraTotales("@E 99,999,999.99"));

    // The page's own keys (A, S) are tried first; any other key goes on to WMKeyDown.
    oBrowse->OnChange = [this] { UpdControls(); };
    oBrowse->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) { return teclas(key, m) || WMKeyDown(key, m); };
    oBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(oBrowse, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menuCelda(p); });
    connect(oBrowse, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // A click on the note column opens the entry's other data, as the option list's item does.
        if (i.column() == kColNota) RunAction("SetOtrosDatos", [this] { SetOtrosDatos(); });
    });
    connect(oBtnAnterior, &QToolButton::clicked, this, [this] { DiarioAnterior(); });
    connect(oBtnSiguiente, &QToolButton::clicked, this, [this] { DiarioSiguiente(); });
    connect(oBtnNotas, &QToolButton::clicked, this, [this] { RunAction("BtnNotasClick", [this] { BtnNotasClick(); }); });
    // Every change of journal reloads. llenaDiarios and muestraFecha block this signal, so setting
    // the combo from code does not reload.
    connect(oCboTipo, &QComboBox::currentIndexChanged, this, [this] { Carga(); });
    // Leaving the date edit reloads only when it holds a complete date different from the model's.
    connect(oDatFecha, &QLineEdit::editingFinished, this, [this] {
        std::optional<std::int32_t> d = oDatFecha->GetDate();
        if (d && *d != oDiario->dFecha) Carga();
    });
    oDatFecha->installEventFilter(this);

    // The order matters. FechaInicial sets the model's journal and date, llenaDiarios needs that
    // journal for the list, muestraFecha selects it, and Carga then reads the controls back into
    // the model.
    oDiario->FechaInicial();
    llenaDiarios();
    muestraFecha();
    Carga();
}

void TFldApuntes::llenaDiarios() {
    // The combo's codes come from diariosConApuntes and the model's current journal, both handed
    // to conDiario.
    const std::vector<std::string> codigos = conDiario(OSRV ? diariosConApuntes(*OSRV) : std::vector<std::string>(),
                                                      oDiario ? oDiario->cDiario : std::string());
    QSignalBlocker b(oCboTipo);
    oCboTipo->SetItems(codigos);
}

void TFldApuntes::SetData() {
    // Journals added to the catalogue, or lines of new ones, since it was filled.
    llenaDiarios();
    muestraFecha();
    TFldListaApuntes::SetData();
}

bool TFldApuntes::eventFilter(QObject* watched, QEvent* event) {
    // Only a plain Enter (keypad allowed) is taken. Without this, the line edit would pass the key
    // on to the page, whose Enter edits the current entry.
    if (watched == oDatFecha && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The line edit would pass the key on to the page, whose Enter edits the current entry.
            std::optional<std::int32_t> d = oDatFecha->GetDate();
            if (!d) return true;  // a half-typed date stays to be finished
            if (*d != oDiario->dFecha) Carga();
            oBrowse->setFocus();
            return true;
        }
    }
    return TFldListaApuntes::eventFilter(watched, event);
}

bool TFldApuntes::teclas(int key, Qt::KeyboardModifiers modifiers) {
    // Keys with a modifier other than the keypad's pass on, so Ctrl+A or Shift+S are not taken as
    // moves.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key == Qt::Key_A) {
        DiarioAnterior();
        return true;
    }
    if (key == Qt::Key_S) {
        DiarioSiguiente();
        return true;
    }
    return false;
}

void TFldApuntes::muestraFecha() {
    QSignalBlocker b(oCboTipo);
    int i = oCboTipo->findText(toQString(oDiario->cDiario));
    // A journal missing from the combo selects the first item.
    oCboTipo->setCurrentIndex(i >= 0 ? i : 0);
    oDatFecha->SetDate(oDiario->dFecha);
}

void TFldApuntes::Carga() {
    if (!oDiario) return;
    oDiario->cDiario = oCboTipo->GetText();
    // A date edit without a valid date leaves the model's date unchanged.
    if (std::optional<std::int32_t> d = oDatFecha->GetDate()) oDiario->dFecha = *d;
    oDiario->Carga();
    oDiario->oRSMain.GoTop();
    CalculaTotales();
    // The data is now current, so a pending refresh is dropped.
    lNeedRefresh = false;
}

void TFldApuntes::VerDiario(const std::string& diario, std::int32_t fecha) {
    if (!oDiario) return;
    oDiario->cDiario = diario;
    oDiario->dFecha = fecha;
    // The combo is refilled first, since the journal asked for may not be in it yet.
    llenaDiarios();
    muestraFecha();
    Carga();
}

void TFldApuntes::muevete(int direccion) {
    if (!oDiario) return;
    oDiario->cDiario = oCboTipo->GetText();
    if (std::optional<std::int32_t> d = oDatFecha->GetDate()) oDiario->dFecha = *d;
    oDiario->Mueve(direccion);
    oDiario->oRSMain.GoTop();
    // muestraFecha comes after Mueve, so the controls show the journal and date the model moved
    // to.
    muestraFecha();
    CalculaTotales();
}

void TFldApuntes::DiarioAnterior() { muevete(-1); }
void TFldApuntes::DiarioSiguiente() { muevete(1); }

// Without a model a new entry goes to journal "1".
std::string TFldApuntes::diarioAlta() const { return oDiario ? oDiario->cDiario : std::string("1"); }

std::int32_t TFldApuntes::fechaAlta() const {
    // The date shown is passed through FORCEYEAR with the fiscal period; without a model or
    // services the date is kEmptyDay.
    return oDiario && OSRV ? FORCEYEAR(Value::date(oDiario->dFecha), OSRV->Periodo()) : kEmptyDay;
}

void TFldApuntes::AddAsiento() {
    if (SOLOLECTURA()) return;
    nuevoAsiento(this, diarioAlta(), fechaAlta());
}

void TFldApuntes::DeleteRecord() {
    // Totals are recalculated only when the model reports that it deleted something.
    if (oDiario && oDiario->BorraAsiento()) CalculaTotales();
}

void TFldApuntes::DeleteDiario() {
    if (oDiario && oDiario->BorraDiario()) CalculaTotales();
}

void TFldApuntes::EstadoConciliado() {
    if (oDiario) oDiario->EstadoConciliado();
}

void TFldApuntes::ConciliarDiario() {
    if (oDiario) oDiario->ConciliarDiario();
}

void TFldApuntes::CambiaColor(int color) {
    if (oDiario) oDiario->CambiaColor(color);
}

void TFldApuntes::SetOtrosDatos() {
    // Nothing happens when read-only, when there are no lines, or when the current line has no
    // entry number.
    if (!oDiario || SOLOLECTURA() || !oDiario->HayLineas() || oDiario->Asiento() <= 0) return;
    // The number is taken before the dialog, so the note flag goes to the entry that was current
    // when the dialog opened.
    const std::int64_t asiento = oDiario->Asiento();
    bool nota = false;
    if (EDITNOTA("Otros datos del Asiento", oDiario->oRSMain, nota)) oDiario->PonNota(asiento, nota);
}

void TFldApuntes::BtnNotasClick() {
    if (!OSRV) return;
    std::unique_ptr<DataSet> notas = OSRV->ApuntesConNotas();
    TFrmBrwSelect dlg(this);
    dlg.SetCaption("Apuntes con notas");
    dlg.EnsureCreated();
    dlg.oMemDataset.SetStructure(notas->Structure());
    dlg.oMemDataset.OpenArray(notas->Rows());
    // The notes data set gives the journal in field 1, the date in field 2 and the note in field
    // 3.
    dlg.oBrowse->SetColumns({fieldColumn("Diario", notas->FieldName(1), 50),
                             fieldColumn("Fecha", notas->FieldName(2), 90),
                             fieldColumn("Nota", notas->FieldName(3), 380)});
    dlg.oBrowse->SetFilterBar(false);
    // A cancel, or an empty list, leaves the page as it is.
    if (dlg.ShowModal() != kResultOk || dlg.oMemDataset.Eof()) return;
    Value diario = dlg.oMemDataset.FieldGet(1).deref(), fecha = dlg.oMemDataset.FieldGet(2).deref();
    // A journal that is not text becomes "1"; a date that is not a date leaves the model's date
    // unchanged.
    oDiario->cDiario = diario.isText() ? diario.asText() : std::string("1");
    if (fecha.isDate()) oDiario->dFecha = fecha.asDay();
    llenaDiarios();
    muestraFecha();
    Carga();
}

void TFldApuntes::Report(int tipo) {
    if (!oDiario) return;
    // The print dialog is created once, and Prepara runs only then. Later prints keep the journal
    // and date it was prepared with.
    if (!oDlgPrint) {
        oDlgPrint = createDialog("DiarioPrint", this);
        if (!oDlgPrint) {
            Pendiente();
            return;
        }
        if (auto* d = dynamic_cast<ImpresionDiario*>(oDlgPrint.data()))
            d->Prepara(oDiario->cDiario, oDiario->dFecha, oDiario->dFecha);
    }
    if (auto* d = dynamic_cast<ImpresionDiario*>(oDlgPrint.data())) d->Imprime(tipo);
}

void TFldApuntes::menuCelda(const QPoint& pos) {
    QModelIndex i = oBrowse->indexAt(pos);
    if (!i.isValid() || !oDiario) return;
    // The clicked cell becomes current first, so the menu and its PUNTEO state refer to that line.
    oBrowse->setCurrentIndex(i);
    menuCeldaApuntes(*this, pos, kColConciliado, kColColor, oDiario->oRSMain.FieldGet("PUNTEO").deref().asLogical(),
                     [this] { EstadoConciliado(); }, [this](int n) { CambiaColor(n); });
}

void TFldApuntes::SetOptionLists() {
    TOptionList* o = listasComunes();
    if (!o) return;
    // Each item runs its method through RunAction under the method's name.
    o->AddItem("B&orrar el diario activo", 3, [this] { RunAction("DeleteDiario", [this] { DeleteDiario(); }); });
    o->AddItem("Cambiar es&tado conciliado", 2,
               [this] { RunAction("EstadoConciliado", [this] { EstadoConciliado(); }); });
    o->AddItem("Diario completo", 2, [this] { RunAction("ConciliarDiario", [this] { ConciliarDiario(); }); });
    o->AddItem("Otros &datos del asiento", 4, [this] { RunAction("SetOtrosDatos", [this] { SetOtrosDatos(); }); });
    o->AddSeparator();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

}  // namespace tallyra
