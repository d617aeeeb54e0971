/*
 * Runs the balance-sheet or profit-and-loss layout page (lBalance picks which), with its row
 * configuration dialog and its print dialog. TFldLayout loads the layout rows into oRSBal through
 * the data services, shows them in a grid with row colours and bold computed rows, and hands
 * calculation to oCalc. While oCalc runs, most actions return early and the page refuses to close.
 * Changing the year or month, or editing a row's configuration, clears oCalc.lCalc, so the next
 * report recalculates first. TFrmBalConfig edits one row's account formula and note, and
 * TFrmLayoutImprimir gathers options and prints, previews or exports the report built over oRSBal.
 */
#include "reports/fldbalsit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "services/sqlconditions.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/treport.h"
#include "masterdata/paginas.h"
#include "reports/balancereport.h"
#include "reports/fldpyg.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

const char* const kPictureGrid = "@E 99,999,999.99";

// Any value that is not text, including null, becomes "".
std::string texto(const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); }

// Total rows in bold.
class LayoutDelegate : public BrowseDelegate {
public:
    LayoutDelegate(QObject* parent, std::function<bool(int row)> negrita)
        : BrowseDelegate(parent), negrita_(std::move(negrita)) {}

protected:
    // The base style is applied first and bold is added only when the predicate says so; a null
    // predicate leaves every row normal.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        BrowseDelegate::initStyleOption(option, index);
        if (negrita_ && negrita_(index.row())) option->font.setBold(true);
    }

private:
    std::function<bool(int)> negrita_;
};

// "Aceptar" (the default button) and "Cancelar" at the foot of a dialog.
QHBoxLayout* botones(QWidget* dlg, QPushButton*& ok, QPushButton*& cancel) {
    // Only "Aceptar" is the default button, so Enter accepts; the caller connects both buttons'
    // clicked signals.
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    ok = new QPushButton(QStringLiteral("Aceptar"), dlg);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancelar"), dlg);
    b->addWidget(ok);
    b->addWidget(cancel);
    return b;
}

}  // namespace

// TFldLayout ------------------------------------------------------------------------------------

TFldLayout::TFldLayout(QWidget* parent, bool balance) : TFormFolder(parent), lBalance(balance), oCalc(oRSBal, balance) {
    nImage = 14;
    nHelpId = balance ? TFldBalSit::kHelpId : 3010;
    // A calculation lets window messages run: the page stays until it ends.
    OnClose = [this](TTabsFolderPage&) { return !oCalc.running(); };
}

// Fails without an active company. The data services fill oRSBal and name its table in cTabla, and
// the cursor goes to the first row.
bool TFldLayout::carga() {
    if (!OSRV || !OSRV->HayEmpresaActiva()) return false;
    std::string tabla;
    bool ok = lBalance ? OSRV->DatasetBalSituacion(oRSBal, tabla) : OSRV->DatasetPyG(oRSBal, tabla);
    cTabla = tabla;
    // The defaults are written to the general table of the same name.
    oRSBal.SetName(cTabla);
    oRSBal.GoTop();
    return ok;
}

// carga runs before the grid is built, so columnas can measure the descriptions of the loaded
// rows.
void TFldLayout::CreateForm() {
    SetCaption(lBalance ? ansi(u8"Balance de situación") : ansi(u8"Pérdidas y ganancias"));
    oRSMain = &oRSBal;
    carga();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* barra = new QHBoxLayout;
    oBtnCalcular = new QPushButton(QStringLiteral("Calcula&r"), this);
    oPeriodo = new QSpinBox(this);
    oPeriodo->setRange(1901, 9999);
    // The year defaults to the data services' period when it is positive, else the current
    // calendar year.
    oPeriodo->setValue(OSRV && OSRV->Periodo() > 0 ? OSRV->Periodo() : QDate::currentDate().year());
    oMes = new QComboBox(this);
    for (const std::string& m : mesesLista()) oMes->addItem(toQString(m));
    // Index 11 makes posMes answer 12, the same as its default without the combo.
    oMes->setCurrentIndex(11);
    oProgreso = new QProgressBar(this);
    oProgreso->setTextVisible(false);
    oProgreso->setValue(0);
    barra->addWidget(oBtnCalcular);
    barra->addSpacing(10);
    auto* lPer = new QLabel(QStringLiteral("Periodo:"), this);
    lPer->setBuddy(oPeriodo);
    barra->addWidget(lPer);
    barra->addWidget(oPeriodo);
    auto* lMes = new QLabel(QStringLiteral("Hasta mes:"), this);
    lMes->setBuddy(oMes);
    barra->addWidget(lMes);
    barra->addWidget(oMes);
    barra->addWidget(oProgreso, 1);
    v->addLayout(barra);

    oBrowse = new TDBBrowse(this);
    oBrowse->lAutoSeek = false;
    oBrowse->SetDataSet(&oRSBal);
    oBrowse->SetSortable(false);
    oBrowse->setEditTriggers(QAbstractItemView::NoEditTriggers);  // EditRecordValue decides
    columnas();
    // Field positions are 1-based with 0 meaning missing; without ID the colour lambda returns
    // default colours, and a missing amount field counts as 0.
    int pi = oRSBal.FieldPos("ID"), pk = oRSBal.FieldPos("CALCULO"), pf = oRSBal.FieldPos("CUENTAS");
    int pn = oRSBal.FieldPos("IMPACT"), pa = oRSBal.FieldPos("IMPANT");
    auto colores = [this, pi, pk, pf, pn, pa](const DataSet::Row& r) {
        if (pi == 0) return ColoresFila{};
        auto importe = [&r](int p) { return p > 0 ? r[p - 1].deref().asNumber() : 0.0; };
        return coloresFila(texto(r[pi - 1]), static_cast<int>(r[pk - 1].deref().asNumber()), texto(r[pf - 1]),
                           lBalance, {importe(pn), importe(pa)});
    };
    // The background and the text colour each call coloresFila separately for the same row.
    oBrowse->SetRowColors([colores](const DataSet::Row& r) { return colores(r).fondo; },
                          [colores](const DataSet::Row& r) { return colores(r).texto; });
    // A row is bold when CALCULO is above 0, the same test EditRecordValue uses to refuse typing
    // into a computed row.
    oBrowse->setItemDelegate(new LayoutDelegate(oBrowse, [this, pk](int row) {
        const DataSet::Row* r = oBrowse->gridModel()->rowAt(row);
        return r && pk > 0 && (*r)[pk - 1].deref().asNumber() > 0;
    }));
    v->addWidget(oBrowse, 1);
    oStatus = new QLabel(this);
    oStatus->setFrameShape(QFrame::StyledPanel);
    oStatus->setToolTip(toQString(ansi(u8"Muestra la configuración de cálculo de la fila en curso")));
    v->addWidget(oStatus);

    oBrowse->OnChange = [this] { muestraFormula(); };
    if (lBalance) {
        oBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(oBrowse, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { detalle(p); });
    }
    // An amount typed in place: the totals follow once the grid has finished its edit.
    connect(oBrowse->gridModel(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!oCalc.running()) postDeferred(this, 1);
    });
    connect(oBtnCalcular, &QPushButton::clicked, this, [this] { Calcular(); });
    // A new year relabels the amount columns with that year and the one before, and marks the
    // calculation stale.
    connect(oPeriodo, &QSpinBox::valueChanged, this, [this] {
        columnas();
        oCalc.lCalc = false;
    });
    connect(oMes, &QComboBox::currentIndexChanged, this, [this] { oCalc.lCalc = false; });
    // The maximum is at least 1 so a total of 0 never gives an empty range; the bar then shows 0.
    oCalc.OnProgress = [this](int hecho, int total) {
        oProgreso->setMaximum(std::max(total, 1));
        oProgreso->setValue(total > 0 ? hecho : 0);
    };
    muestraFormula();
}

// The description column is computed from ID and DESCRIP through descripcionFila; the two amount
// columns are headed with the year and the year before and are editable. The width is the widest
// bold description plus 16 pixels, at least 420 and at most 720: a 500-pixel description gives
// 516.
void TFldLayout::columnas() {
    int pi = oRSBal.FieldPos("ID"), pd = oRSBal.FieldPos("DESCRIP");
    BrowseColumn desc;
    desc.cHeading = ansi(u8"Descripción");
    desc.nWidth = 420;
    bool balance = lBalance;
    desc.bData = [pi, pd, balance](const DataSet::Row& r) {
        if (pi == 0 || pd == 0) return Value::text(std::string());
        return Value::text(descripcionFila(texto(r[pi - 1]), texto(r[pd - 1]), balance));
    };
    auto importe = [](int anio, const char* campo) {
        BrowseColumn c;
        c.cHeading = std::to_string(anio);
        c.cField = campo;
        c.cPicture = kPictureGrid;
        c.nAlign = Qt::AlignRight | Qt::AlignVCenter;
        c.nWidth = 110;
        c.lEditable = true;
        return c;
    };
    BrowseColumn nota;
    nota.cHeading = "Nota";
    nota.cField = "NOTA";
    nota.nAlign = Qt::AlignCenter;
    nota.nWidth = 60;
    int anio = nPer();
    oBrowse->SetColumns({desc, importe(anio, "IMPACT"), importe(anio - 1, "IMPANT"), nota});
    // The longest description whole (totals are bold), the amounts still in
    // view on the smallest screen.
    QFont negrita = oBrowse->font();
    negrita.setBold(true);
    const QFontMetrics fm(negrita);
    int ancho = desc.nWidth;
    for (int i = 0; pi > 0 && pd > 0 && i < oBrowse->gridModel()->rowCount(); ++i)
        if (const DataSet::Row* r = oBrowse->gridModel()->rowAt(i))
            ancho = std::max(ancho, fm.horizontalAdvance(toQString(
                                        descripcionFila(texto((*r)[pi - 1]), texto((*r)[pd - 1]), balance))) + 16);
    constexpr int kAnchoMaximo = 720;
    oBrowse->setColumnWidth(0, std::min(ancho, kAnchoMaximo));
}

// Before the widgets exist, the year answers 0, the month 12 and the month text "".
int TFldLayout::nPer() const { return oPeriodo ? oPeriodo->value() : 0; }
int TFldLayout::posMes() const { return oMes ? oMes->currentIndex() + 1 : 12; }
std::string TFldLayout::cMes() const { return oMes ? fromQString(oMes->currentText()) : std::string(); }

// Acts only when the page sits inside the main window; each list is cleared first so switching
// pages does not stack items.
void TFldLayout::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    m->AddItem("&Editar valor", 2, [this] { EditRecordValue(); });
    m->AddItem(ansi(u8"E&ditar configuración"), 2, [this] { EditRecordConfig(); });
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { PrintReport(); });
    r->AddItem("&Previsualizar listado", 2, [this] { PreviewReport(); });
    r->AddItem("Exportar a E&xcel", 3, [this] { ExcelReport(); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("Establecer como defecto", 4, [this] { SetDefault(); });
    o->AddItem("Reestablecer desde defecto", 4, [this] { Restore(); });
    o->AddItem("Comprobar integridad", 4, [this] { CheckIntegridad(); });
    o->AddSeparator();
    o->AddItem("A&yuda", 5, [this] { Ayuda(); });
    o->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { Close(); });
}

// Disables the calculate button, year, month and grid together, so nothing starts a second run or
// edits rows during one.
void TFldLayout::estadoControles(bool activos) {
    for (QWidget* w : {static_cast<QWidget*>(oBtnCalcular), static_cast<QWidget*>(oPeriodo),
                       static_cast<QWidget*>(oMes), static_cast<QWidget*>(oBrowse)})
        if (w) w->setEnabled(activos);
}

// Ignored while running or without an active company. With soloTotales only oCalc's totals are
// recomputed, without year or month; otherwise the full calculation runs for the chosen year and
// month, and the controls come back once it returns.
void TFldLayout::Calcular(bool soloTotales) {
    if (oCalc.running() || !OSRV || !OSRV->HayEmpresaActiva()) return;
    estadoControles(false);
    if (soloTotales)
        oCalc.CalcularTotales();
    else
        oCalc.Calcular(*OSRV, nPer(), posMes());
    estadoControles(true);
    muestraFormula();
    if (oBrowse) oBrowse->setFocus();
}

void TFldLayout::muestraFormula() {
    if (oStatus) oStatus->setText(toQString(allTrim(texto(oRSBal.FieldGet("CUENTAS")))));
}

// Only the two amount columns answer: column 1 shows DETACT, column 2 DETANT, and a blank detail
// shows nothing. The context menu is connected only on the balance sheet.
void TFldLayout::detalle(const QPoint& pos) {
    QModelIndex i = oBrowse->indexAt(pos);
    if (!i.isValid() || (i.column() != 1 && i.column() != 2)) return;
    const DataSet::Row* r = oBrowse->gridModel()->rowAt(i.row());
    int p = oRSBal.FieldPos(i.column() == 1 ? "DETACT" : "DETANT");
    if (!r || p == 0) return;
    std::string d = texto((*r)[p - 1]);
    if (!allTrim(d).empty()) interaction().info(d, "");
}

// A computed row beeps. Otherwise the editor opens on the current record, in the amount column the
// cursor is already in or else the current year's; RecNo is 1-based while grid rows start at 0.
void TFldLayout::EditRecordValue() {
    if (oCalc.running() || !oRSBal.IsOpen() || oRSBal.Eof()) return;
    if (oRSBal.FieldGet("CALCULO").deref().asNumber() > 0) {
        interaction().beep();
        return;
    }
    QModelIndex cur = oBrowse->currentIndex();
    int col = cur.isValid() && (cur.column() == 1 || cur.column() == 2) ? cur.column() : 1;
    QModelIndex i = oBrowse->gridModel()->index(static_cast<int>(oRSBal.RecNo() - 1), col);
    oBrowse->setCurrentIndex(i);
    oBrowse->edit(i);
}

// The formula is disabled on computed rows. On OK, guardaConfigFila saves through SetBalSitConfig
// or SetPyGConfig according to the page; lCalc is cleared even when the dialog is cancelled.
void TFldLayout::EditRecordConfig() {
    if (SOLOLECTURA() || oCalc.running() || !oRSBal.IsOpen() || oRSBal.Eof() || !OSRV) return;
    TFrmBalConfig dlg(this);
    dlg.Prepara(texto(oRSBal.FieldGet("DESCRIP")), texto(oRSBal.FieldGet("CUENTAS")), texto(oRSBal.FieldGet("NOTA")),
                oRSBal.FieldGet("CALCULO").deref().asNumber() > 0);
    if (dlg.ShowModal() == kResultOk) {
        bool balance = lBalance;
        guardaConfigFila(oRSBal, dlg.Cuentas(), dlg.Nota(),
                         [balance](long long codigo, const std::string& cuentas, const std::string& nota) {
                             return balance ? OSRV->SetBalSitConfig(codigo, cuentas, nota)
                                            : OSRV->SetPyGConfig(codigo, cuentas, nota);
                         });
        muestraFormula();
    }
    oCalc.lCalc = false;
}

// The table named in cTabla is passed, so the defaults cover its stored rows whatever the grid
// shows.
void TFldLayout::SetDefault() {
    if (oCalc.running()) return;
    std::string q = lBalance ? ansi(u8"A través de esta opción se establece la actual configuración del balance como "
                                    u8"balance por defecto para nuevas empresas")
                             : ansi(u8"A través de esta opción se establece la actual configuración de Pérdidas y "
                                    u8"ganancias como configuración por defecto para nuevas empresas");
    // The layout's stored rows, whatever the grid's filter shows.
    estableceDefecto(*this, cTabla, q);
}

// After confirmation, the layout is restored from the general database's connection when it has
// one, else from General.db in the data folder. On success the rows are reloaded, the grid
// refreshed and the calculation marked stale; otherwise a write error is shown.
void TFldLayout::Restore() {
    if (SOLOLECTURA() || oCalc.running() || !OSRV) return;
    std::string q = lBalance ? ansi(u8"A través de esta opción se reestablece la actual configuración de Balance de "
                                    u8"Situación con la configuración por defecto")
                             : ansi(u8"A través de esta opción se reestablece la actual configuración de Pérdidas y "
                                    u8"ganancias con la configuración por defecto");
    if (!interaction().yesNo(q + "\r\n\r\n" + ansi(u8"¿Desea continuar?"), "")) return;
    TMyDataSource* empresa = OSRV->GetDSEmpresa();
    // The general database of the run, else the one in the data folder.
    TMyDataSource* general = oFrmMain() ? oFrmMain()->oDSGeneral() : nullptr;
    std::string fichero = general && !general->cConnect().empty() ? general->cConnect() : OSRV->cDataDir() + "General.db";
    if (empresa && restauraLayout(*empresa, fichero, cTabla)) {
        carga();
        oBrowse->Refresh();
        oCalc.lCalc = false;
        muestraFormula();
        interaction().info("Proceso realizado correctamente", "");
    } else {
        interaction().warning(ansi(u8"Error en grabación de los datos"), "");
    }
}

// The balance sheet's check needs no year or month; the profit-and-loss check asks the data
// services for the chosen year and month with the controls disabled meanwhile. The last result
// stays in cUltimoCheck.
void TFldLayout::CheckIntegridad() {
    if (oCalc.running() || !OSRV) return;
    if (lBalance) {
        cUltimoCheck = oCalc.CheckIntegridadBalance();
        interaction().info(cUltimoCheck, "Check integridad de cuentas duplicadas");
        return;
    }
    estadoControles(false);
    cUltimoCheck = oCalc.CheckIntegridadPyG(*OSRV, nPer(), posMes());
    estadoControles(true);
    interaction().info(cUltimoCheck, "Check integridad");
}

// Calculates first when stale, so the report never prints amounts from before a year, month or
// formula change. The grid is refreshed once the dialog closes.
void TFldLayout::Report(int nTipo) {
    if (oCalc.running() || !oRSBal.IsOpen()) return;
    if (!oCalc.lCalc) Calcular();
    std::unique_ptr<TFrmLayoutImprimir> dlg;
    if (lBalance)
        dlg = std::make_unique<TFrmBalImprimir>(this);
    else
        dlg = std::make_unique<TFrmPyGImprimir>(this);
    dlg->SetTipo(nTipo);
    dlg->oDataset = &oRSBal;
    dlg->cMes = cMes();
    dlg->nPer = nPer();
    dlg->ShowModal();
    oBrowse->Refresh();
}

// TFrmBalConfig ---------------------------------------------------------------------------------

TFrmBalConfig::TFrmBalConfig(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    SetCaption(ansi(u8"Configuración"));
    nHelpId = TFldBalSit::kHelpId;
}

// Tab moves focus instead of typing a tab into the formula, and the note takes at most 10
// characters.
void TFrmBalConfig::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* lc = new QLabel(QStringLiteral("Cuentas:"), this);
    oCuentas = new QPlainTextEdit(this);
    oCuentas->setTabChangesFocus(true);
    oCuentas->setMinimumSize(420, 120);
    lc->setBuddy(oCuentas);
    auto* ln = new QLabel(QStringLiteral("Notas en Memoria:"), this);
    oNota = new TEdit(this);
    oNota->SetMaxLen(10);
    ln->setBuddy(oNota);
    v->addWidget(lc);
    v->addWidget(oCuentas, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(ln);
    h->addWidget(oNota);
    h->addStretch(1);
    v->addLayout(h);
    v->addLayout(botones(this, oBtnOk, oBtnCancel));
    connect(oBtnOk, &QPushButton::clicked, this, [this] { End(kResultOk); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

// EnsureCreated builds the widgets before they are filled; on total rows the formula cannot be
// edited.
void TFrmBalConfig::Prepara(const std::string& descrip, const std::string& cuentas, const std::string& nota,
                            bool total) {
    EnsureCreated();
    SetCaption(ansi(u8"Configuración") + ": " + allTrim(descrip));
    oCuentas->setPlainText(toQString(allTrim(cuentas)));
    oCuentas->setEnabled(!total);
    oNota->SetText(nota);
}

// Line breaks and tabs become spaces before trimming: "430\n431\t" becomes "430 431".
std::string TFrmBalConfig::Cuentas() const {
    // One line: the formula is a list.
    std::string s = fromQString(oCuentas->toPlainText());
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return allTrim(s);
}

std::string TFrmBalConfig::Nota() const { return allTrim(oNota->GetText()); }

// TFrmLayoutImprimir ----------------------------------------------------------------------------

TFrmLayoutImprimir::TFrmLayoutImprimir(QWidget* owner, bool balance) : TFormPrint(owner), lBalance(balance) {
    nHelpId = balance ? TFldBalSit::kHelpId : 3010;
    cLibro = kLibroBalances;
    SetTipo(2);
}

// 1 prints, 3 exports to a spreadsheet, any other value previews; the page number is disabled for
// the export. The constructor calls this before the widgets exist, hence the null check.
void TFrmLayoutImprimir::SetTipo(int tipo) {
    nTipo = tipo;
    std::string que = lBalance ? ansi(u8"Balance de situación") : ansi(u8"Pérdidas y ganancias");
    std::string cap = tipo == 1 ? ansi(u8"Impresión de ") : tipo == 3 ? ansi(u8"Exportación a Excel de ")
                                                                      : ansi(u8"Previsualización de ");
    SetCaption(cap + que);
    if (oEdNumPag) oEdNumPag->setEnabled(nTipo != 3);
}

// The transfer option exists only on the balance sheet and starts checked.
void TFrmLayoutImprimir::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* gv = new QVBoxLayout(g);
    if (lBalance) {
        oTraspaso = new QCheckBox(
            QStringLiteral("Traspasar el beneficio o perdida a la cuenta de resultados del ejercicio"), g);
        oTraspaso->setChecked(true);
        gv->addWidget(oTraspaso);
    }
    oSinAnterior = new QCheckBox(toQString(ansi(u8"No imprimir columna del año anterior")), g);
    gv->addWidget(oSinAnterior);
    v->addWidget(g);
    auto* h = new QHBoxLayout;
    auto* lp = new QLabel(toQString(ansi(u8"Número de página inicial:")), this);
    oEdNumPag = new QSpinBox(this);
    oEdNumPag->setRange(1, 9999);
    oEdNumPag->setGroupSeparatorShown(true);
    oEdNumPag->setEnabled(nTipo != 3);
    lp->setBuddy(oEdNumPag);
    h->addWidget(lp);
    h->addWidget(oEdNumPag);
    h->addStretch(1);
    v->addLayout(h);
    v->addLayout(botones(this, oBtnOk, oBtnCancel));
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

// On profit and loss there is no transfer checkbox, so traspaso is false. Without a company the
// report falls back to ReportCompany{"Tallyra", "", 0}, and without oDataset it is built over a
// static empty data set, giving a report with no rows.
std::unique_ptr<TReport> TFrmLayoutImprimir::Informe(bool excel) {
    EnsureCreated();
    OpcionesInforme o;
    o.cMes = cMes;
    o.nPer = nPer;
    o.primeraPagina = oEdNumPag ? oEdNumPag->value() : 1;
    o.traspaso = oTraspaso && oTraspaso->isChecked();
    o.sinAnterior = oSinAnterior && oSinAnterior->isChecked();
    o.excel = excel;
    o.empresa = empresaInforme().value_or(ReportCompany{"Tallyra", "", 0});
    o.pijama = mainForm() && mainForm()->lReportPijama;
    static DataSet vacio;
    return lBalance ? informeBalance(oDataset ? *oDataset : vacio, o) : informePyG(oDataset ? *oDataset : vacio, o);
}

// Type 1 prints and any other type previews; the book's last page is recorded only when the job
// went through and the report was laid out.
void TFrmLayoutImprimir::Report() {
    std::unique_ptr<TReport> rep = Informe(false);
    std::string printer = mainForm() ? mainForm()->cPrinter : std::string();
    // Only paper (or the printer's PDF) uses up the book's page numbers.
    const bool printed = nTipo == 1 ? printReport(*rep, printer, this) : previewReport(*rep, printer, this);
    if (printed && rep->isLaidOut()) LastPagePrinted(rep->lastPage(), cLibro);
}

// The path of the written file is kept in cFicheroExcel; oAbrir goes along to excelReport.
void TFrmLayoutImprimir::XLSReport() {
    std::unique_ptr<TReport> rep = Informe(true);
    cFicheroExcel = excelReport(*rep, oAbrir);
}

// Closes with OK whatever the print, preview or export answered.
void TFrmLayoutImprimir::Button1Click() {
    if (nTipo == 3)
        XLSReport();
    else
        Report();
    End(kResultOk);
}

}  // namespace tallyra
