/*
 * The account statement page: a code field with its lookup button, a date range, a grid over the
 * rows of an ExtractoModelo and a totals bar. Leaving the code, the "..." button, the arrow
 * buttons and the A and S keys pick the account, and SetData reloads the model, puts the cursor
 * back and recomputes the totals. The model holds the account, the dates and the rows, and the
 * page copies the date edits into it (leeFechas) before each lookup, move or report. Menu actions
 * go through RunAction. TFrmExtractoPrint gathers an account range, dates and options, builds the
 * report and hands it to oSalida.
 */
#include "reports/fldextracto.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/fldapuntes.h"
#include "entries/frmobservedi.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportformat.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/icons.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// The whole-statement reconciliation's progress, with "Cancelar". The box is
// made when the work starts: made earlier, it would pop up over the question.
class ProgresoDialogo : public Progress {
public:
    // Only the parent is kept here; the dialog itself is made on the first setMaximum.
    explicit ProgresoDialogo(QWidget* parent) : parent_(parent) {}
    void setMaximum(int maximum) override {
        if (!dlg_) {
            // The range starts at 0..1 and is set just below, so the box is never left with the
            // equal bounds that turn a QProgressDialog into a busy indicator.
            dlg_ = std::make_unique<QProgressDialog>(toQString(ansi(u8"Conciliando el extracto...")),
                                                     QStringLiteral("Cancelar"), 0, 1, parent_);
            dlg_->setWindowModality(Qt::WindowModal);
            // Work that ends within 300 ms never shows the box.
            dlg_->setMinimumDuration(300);
        }
        // A count of zero is raised to 1 so the range stays a real one.
        dlg_->setMaximum(std::max(maximum, 1));
    }
    void setValue(int value) override {
        // Before setMaximum there is no box, so values reported then are dropped.
        if (!dlg_) return;
        dlg_->setValue(value);
        // Events are run on each step so the bar repaints and a press on "Cancelar" is seen while
        // the loop runs.
        QCoreApplication::processEvents();
    }
    // Stays false until the box exists and its cancel button has been used.
    bool cancelado() const { return dlg_ && dlg_->wasCanceled(); }

private:
    QWidget* parent_;
    std::unique_ptr<QProgressDialog> dlg_;
};

// A flat tool button with one of the style's standard icons; the tooltip is read as Latin-1.
QToolButton* flecha(QWidget* parent, QStyle::StandardPixmap icono, const char* ayuda) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icono));
    b->setToolTip(QString::fromLatin1(ayuda));
    return b;
}

}  // namespace

// TFldExtracto ----------------------------------------------------------------------------------------

TFldExtracto::TFldExtracto(QWidget* parent) : TFormFolder(parent) {
    lListsBooks = true;
    nImage = 26;
    nHelpId = kHelpId;
}

TFldExtracto::~TFldExtracto() {
    // The model owning the dataset is destroyed before the base widget deletes the grid, so the
    // grid is detached first and never reads a freed dataset.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldExtracto::CreateForm() {
    SetCaption("Extracto");
    // Without the service the page keeps only its caption; every handler below checks oExtracto
    // for this case.
    if (!OSRV) return;
    oExtracto = std::make_unique<ExtractoModelo>(*OSRV);
    oExtracto->SoloLectura = [](bool mostrar) { return SOLOLECTURA(mostrar); };
    // The page opens with no rows, and the framework's oRSMain points at the model's dataset.
    oExtracto->Vacia();
    oRSMain = &oExtracto->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* arriba = new QHBoxLayout;
    auto* gCuenta = new QGroupBox(QStringLiteral("Cuenta"), this);
    auto* lc = new QHBoxLayout(gCuenta);
    auto* lCod = new QLabel(toQString(ansi(u8"&Código:")), gCuenta);
    oEdCodigo = new TEdit(gCuenta);
    oEdCodigo->SetMaxLen(10);
    oEdCodigo->SetUpper(true);
    // Wide enough for eleven digits plus room for the frame.
    oEdCodigo->setFixedWidth(oEdCodigo->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
    seleccionaAlEntrar(oEdCodigo);
    lCod->setBuddy(oEdCodigo);
    oBtnCuenta = botonPuntos(gCuenta);
    oNoNombre = new QLabel(gCuenta);
    oNoNombre->setMinimumWidth(280);
    azul(oNoNombre);
    oBtnBmp1 = flecha(gCuenta, QStyle::SP_ArrowLeft, "O pulse 'A'");
    oBtnBmp2 = flecha(gCuenta, QStyle::SP_ArrowRight, "O pulse 'S'");
    lc->addWidget(lCod);
    lc->addWidget(oEdCodigo);
    lc->addWidget(oBtnCuenta);
    lc->addWidget(new QLabel(QStringLiteral("Nombre:"), gCuenta));
    lc->addWidget(oNoNombre, 1);
    lc->addWidget(oBtnBmp1);
    lc->addWidget(oBtnBmp2);
    arriba->addWidget(gCuenta, 1);
    auto* gFechas = new QGroupBox(QStringLiteral("Fechas"), this);
    auto* lf = new QHBoxLayout(gFechas);
    auto* lDesde = new QLabel(QStringLiteral("&Desde:"), gFechas);
    oDtDesde = new TDateEdit(gFechas);
    oDtDesde->setMinimumWidth(90);
    lDesde->setBuddy(oDtDesde);
    oDtHasta = new TDateEdit(gFechas);
    oDtHasta->setMinimumWidth(90);
    lf->addWidget(lDesde);
    lf->addWidget(oDtDesde);
    lf->addWidget(new QLabel(QStringLiteral("Hasta:"), gFechas));
    lf->addWidget(oDtHasta);
    arriba->addWidget(gFechas);
    v->addLayout(arriba);

    oBrowse = new TBrowse(this);
    oBrowse->lAutoSeek = false;
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetSortable(true);
    // The grid reads the model's dataset directly, so each reload of the model shows in the grid.
    oBrowse->SetDataSet(&oExtracto->oRSMain);
    DataSet& ds = oExtracto->oRSMain;
    auto numero = [](const char* titulo, const char* campo, const char* picture, int ancho) {
        BrowseColumn c = fieldColumn(titulo, campo, ancho);
        c.cPicture = picture;
        return c;
    };
    BrowseColumn fecha = fieldColumn("Fecha", "FECHA", 84);
    fecha.cPicture = "99-99-9999";
    BrowseColumn vto = fieldColumn("Fecha Vto.", "FECVENCIM", 84);
    vto.cPicture = "99-99-9999";
    BrowseColumn pago = fieldColumn("Fecha pago", "FECPAGO", 84);
    pago.cPicture = "99-99-9999";
    // The click and context-menu handlers find columns through kColNota, kColConciliado and
    // kColColor, so a change of this order needs those constants to match.
    oBrowse->SetColumns({
        columnaNota(ds),
        fecha,
        fieldColumn("D", "DIARIO", 30, Qt::AlignCenter),
        fieldColumn(ansi(u8"Descripción"), "CONCEPTO", 300),
        fieldColumn("DH", "TIPO", 34, Qt::AlignCenter),
        numero("Importe", "IMPORTE", "@E 99,999,999.99", 110),
        numero("Saldo", "SALDO", "@E 99,999,999.99", 110),
        numero("Asiento", "ASIENTO", "@E 9,999,999", 80),
        columnaConciliado(),
        vto,
        pago,
        columnaColor(),
    });
    v->addWidget(oBrowse, 1);

    v->addWidget(barraTotalesApuntes(this, oTotDebe, oTotHaber, oDiferencia));

    // A and S are tried first, so inside the grid they walk the accounts; other keys go to the
    // page's own handler.
    oBrowse->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) { return teclas(key, m) || WMKeyDown(key, m); };
    oBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(oBrowse, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menuCelda(p); });
    connect(oBrowse, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // A single click on the note column opens the entry's other data.
        if (i.column() == kColNota) RunAction("SetOtrosDatos", [this] { SetOtrosDatos(); });
    });
    // Leaving the code towards "..." (Tab or Enter) looks the account up.
    new FieldLeave(oEdCodigo, nullptr, [this] {
        // The lookup runs only when the focus lands on the "..." button; leaving the code for any
        // other control does nothing.
        if (QApplication::focusWidget() == oBtnCuenta) RunAction("EdCodigoExit", [this] { EdCodigoExit(); });
    });
    // Enter moves to the button, which fires the lookup just above.
    connect(oEdCodigo, &QLineEdit::returnPressed, this, [this] { oBtnCuenta->setFocus(Qt::TabFocusReason); });
    connect(oBtnCuenta, &QPushButton::clicked, this, [this] { RunAction("BtnCuentaClick", [this] { BtnCuentaClick(); }); });
    connect(oBtnBmp1, &QToolButton::clicked, this, [this] { BtnBmp1Click(); });
    connect(oBtnBmp2, &QToolButton::clicked, this, [this] { BtnBmp2Click(); });
    connect(oDtDesde, &QLineEdit::editingFinished, this, [this] { DateChanged(); });
    connect(oDtHasta, &QLineEdit::editingFinished, this, [this] { DateChanged(); });

    // Opening: the fiscal year, the focus on the code.
    oDtDesde->SetDate(oExtracto->dDesde);
    oDtHasta->SetDate(oExtracto->dHasta);
    CalculaTotales();
    // A page opened on an account by name finds it preset.
    QString cuenta = property("cCuenta").toString();
    // The opener may set the properties cCuenta and cNombre; a non-empty code loads that account
    // at once.
    if (!cuenta.isEmpty()) VerCuenta(fromQString(cuenta), fromQString(property("cNombre").toString()));
    oEdCodigo->setFocus();
}

// Trims the code, shows code and name, then reloads rows and totals.
void TFldExtracto::VerCuenta(const std::string& codigo, const std::string& nombre) {
    if (!oExtracto) return;
    oExtracto->cCuenta = allTrim(codigo);
    oExtracto->cNombre = nombre;
    muestraCuenta();
    SetData();
}

void TFldExtracto::muestraCuenta() {
    oEdCodigo->SetText(oExtracto->cCuenta);
    oNoNombre->setText(toQString(oExtracto->cNombre));
}

void TFldExtracto::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // The lists are filled only while the page sits in the main window and its bar exists.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    m->AddItem("&Mostrar diario", 1, [this] { RunAction("ShowDiario", [this] { ShowDiario(); }); });
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    r->AddItem("Pre&visualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    r->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("Cambiar es&tado conciliado", 2,
               [this] { RunAction("EstadoConciliado", [this] { EstadoConciliado(); }); });
    o->AddItem("Extracto completo", 2, [this] { RunAction("ConciliarExtracto", [this] { ConciliarExtracto(); }); });
    o->AddItem("Otros &datos del asiento", 4, [this] { RunAction("SetOtrosDatos", [this] { SetOtrosDatos(); }); });
    o->AddSeparator();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFldExtracto::SetData() {
    if (!oExtracto) return;
    DataSet& ds = oExtracto->oRSMain;
    // Back on the same record and screen row after the reload.
    long recNo = ds.RecCount() > 0 ? ds.RecNo() : 0;
    // rowAt gives -1 on an empty grid, which skips the scrolling below.
    int filaPantalla = oBrowse ? oBrowse->rowAt(0) : 0;
    oExtracto->Carga();
    if (recNo > 0 && ds.GoTo(recNo)) {
        if (oBrowse && filaPantalla >= 0) oBrowse->scrollTo(oBrowse->model()->index(filaPantalla, 0),
                                                            QAbstractItemView::PositionAtTop);
    } else {
        // When the old record number cannot be reached, or there was none, the cursor goes to the
        // first row.
        ds.GoTop();
    }
    CalculaTotales();
    lNeedRefresh = false;
}

void TFldExtracto::CalculaTotales() {
    if (oExtracto) muestraTotales(oExtracto->CalculaTotales(), oTotDebe, oTotHaber, oDiferencia, "@E 999,999,999.99");
}

// Copies a date into the model only when the edit holds a date, it is not kEmptyDay and it
// differs; a blank edit leaves the model's date as it was. Returns whether either date changed.
bool TFldExtracto::leeFechas() {
    std::optional<std::int32_t> d = oDtDesde->GetDate(), h = oDtHasta->GetDate();
    bool cambio = false;
    if (d && *d != kEmptyDay && *d != oExtracto->dDesde) {
        oExtracto->dDesde = *d;
        cambio = true;
    }
    if (h && *h != kEmptyDay && *h != oExtracto->dHasta) {
        oExtracto->dHasta = *h;
        cambio = true;
    }
    return cambio;
}

void TFldExtracto::DateChanged() {
    if (!oExtracto || !leeFechas()) return;
    // Reloads only when a date changed and the account is set and exists.
    if (!oExtracto->cCuenta.empty() && OSRV->ExisteCuenta(oExtracto->cCuenta)) SetData();
}

void TFldExtracto::EdCodigoExit() {
    // Skipped while the page is closing, so no lookup or message runs on the way out.
    if (!oExtracto || lClosing) return;
    std::string codigo = allTrim(oEdCodigo->GetText());
    if (codigo.empty()) return;
    // The typed code is turned into a full code by cuentaTecleada before the lookup.
    codigo = cuentaTecleada(codigo);
    std::string nombre;
    double saldo = 0;
    // The dates are taken first because the reload in VerCuenta uses them.
    leeFechas();
    if (BUSCACUENTA(codigo, nombre, saldo)) {
        VerCuenta(codigo, nombre);
    } else {
        // An unknown code clears the account, the rows, the name and the totals, so the page never
        // shows the rows of an account that no longer matches the code.
        oExtracto->cCuenta.clear();
        oExtracto->Vacia();
        oNoNombre->clear();
        CalculaTotales();
    }
}

void TFldExtracto::BtnCuentaClick() {
    if (!oExtracto) return;
    std::string codigo = allTrim(oEdCodigo->GetText()), nombre;
    double saldo = 0;
    leeFechas();
    // The extra argument to BUSCACUENTA is passed only from the button; an empty code still
    // reaches the lookup, and a failed lookup leaves the page as it was.
    if (BUSCACUENTA(codigo, nombre, saldo, true)) VerCuenta(codigo, nombre);
}

void TFldExtracto::mueve(int direccion) {
    if (!oExtracto) return;
    leeFechas();
    // The move starts from the code as it stands in the edit, not from the last one loaded.
    oExtracto->cCuenta = allTrim(oEdCodigo->GetText());
    // SetData is not called here, so the cursor restore done there does not apply to a move.
    if (oExtracto->Mueve(direccion)) {
        muestraCuenta();
        CalculaTotales();
    }
}

bool TFldExtracto::teclas(int key, Qt::KeyboardModifiers modifiers) {
    // Only a bare key, with Shift or the keypad flag at most, is taken: Ctrl+A or Alt+S pass
    // through.
    if ((modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier) return false;
    if (key == Qt::Key_A) {
        BtnBmp1Click();
        return true;
    }
    if (key == Qt::Key_S) {
        BtnBmp2Click();
        return true;
    }
    return false;
}

void TFldExtracto::keyPressEvent(QKeyEvent* e) {
    // A and S walk the accounts unless the code is being typed.
    QWidget* f = QApplication::focusWidget();
    // Any line edit with the focus, the date edits included, keeps A and S as typed letters.
    bool enEdicion = f && (f == oEdCodigo || qobject_cast<QLineEdit*>(f));
    if (!enEdicion && teclas(e->key(), e->modifiers())) return;
    TFormFolder::keyPressEvent(e);
}

void TFldExtracto::ShowDiario() {
    if (!oExtracto || !oExtracto->HayFilas()) return;
    std::string diario = oExtracto->Diario();
    // A row whose journal is "-" or empty opens nothing.
    if (diario == "-" || diario.empty()) return;
    std::int32_t fecha = oExtracto->Fecha();
    auto* page = qobject_cast<TFldApuntes*>(abrePagina("Apuntes", this));
    if (!page || !page->oCboTipo || !page->oDatFecha) return;
    {
        // Signals are blocked while the journal is chosen so the page loads once, with journal and
        // date both set; a journal not in the list falls back to the first entry.
        QSignalBlocker b(page->oCboTipo);
        int i = page->oCboTipo->findText(toQString(diario));
        page->oCboTipo->setCurrentIndex(i >= 0 ? i : 0);
    }
    page->oDatFecha->SetDate(fecha);
    page->Carga();
}

void TFldExtracto::EstadoConciliado() {
    // The grid is repainted only when the model reports a change.
    if (oExtracto && oExtracto->EstadoConciliado()) oBrowse->Refresh();
}

void TFldExtracto::ConciliarExtracto() {
    if (!oExtracto) return;
    ProgresoDialogo progreso(this);
    int n = oExtracto->ConciliarExtracto(&progreso, [&progreso] { return progreso.cancelado(); });
    // A negative count means nothing was done and nothing is told.
    if (n < 0) return;
    oBrowse->Refresh();
    // Example: n = 1 gives "1 apunte conciliado", n = 3 gives "3 apuntes conciliados"; a cancel
    // keeps the count of what was already done.
    const std::string hechos = n == 1 ? std::string("1 apunte conciliado") : std::to_string(n) + " apuntes conciliados";
    if (progreso.cancelado())
        interaction().info(ansi(u8"Conciliación cancelada: ") + hechos, "");
    else
        interaction().info(hechos, "");
}

void TFldExtracto::CambiaColor(int color) {
    if (oExtracto && oExtracto->CambiaColor(color)) oBrowse->Refresh();
}

void TFldExtracto::SetOtrosDatos() {
    // Nothing opens on a read-only book, an empty grid or a row with no entry number above zero.
    if (!oExtracto || SOLOLECTURA() || !oExtracto->HayFilas() || oExtracto->Asiento() <= 0) return;
    bool nota = false;
    // EDITNOTA shows the entry's new note flag, labels and colour on its rows.
    if (EDITNOTA("Otros datos del Asiento", oExtracto->oRSMain, nota)) oBrowse->Refresh();
}

void TFldExtracto::menuCelda(const QPoint& pos) {
    QModelIndex i = oBrowse->indexAt(pos);
    if (!i.isValid() || !oExtracto) return;
    // The clicked row is made current first, so Id and PUNTEO below come from that row.
    oBrowse->setCurrentIndex(i);
    // The previous-balance row has neither state nor colour.
    if (oExtracto->Id() == 0) return;
    menuCeldaApuntes(*this, pos, kColConciliado, kColColor, oExtracto->oRSMain.FieldGet("PUNTEO").deref().asLogical(),
                     [this] { EstadoConciliado(); }, [this](int n) { CambiaColor(n); });
}

void TFldExtracto::Report(int nTipo) {
    if (!oExtracto) return;
    leeFechas();
    TFrmExtractoPrint dlg(this);
    dlg.EnsureCreated();
    dlg.SetTipo(nTipo);
    std::string codigo = allTrim(oEdCodigo->GetText());
    // With no code typed the name is left empty and the range fields keep their defaults.
    dlg.Prepara(codigo, codigo.empty() ? std::string() : oExtracto->cNombre, oExtracto->dDesde, oExtracto->dHasta);
    dlg.ShowModal();
}

// TFrmExtractoPrint -----------------------------------------------------------------------------------

TFrmExtractoPrint::TFrmExtractoPrint(QWidget* owner) : TFormPrint(owner) {
    nHelpId = kHelpId;
    SetCaption(ansi(u8"Impresión de cuentas contables"));
}

void TFrmExtractoPrint::SetTipo(int tipo) {
    nTipo = tipo;
    // Any type other than 1 or 3 is treated as preview.
    SetCaption(tipo == 1   ? ansi(u8"Impresión de Extractos")
               : tipo == 3 ? ansi(u8"Exportación a Excel de Extractos")
                           : ansi(u8"Previsualización de Extractos"));
    // The box is null until CreateForm runs, which calls SetTipo again; a spreadsheet clears and
    // locks the page break.
    if (oChkSalto) {
        if (tipo == 3) oChkSalto->setChecked(false);
        oChkSalto->setEnabled(tipo != 3);
    }
}

void TFrmExtractoPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gCuentas = new QGroupBox(QStringLiteral("Rango de cuentas"), this);
    auto* lc = new QGridLayout(gCuentas);
    // The range fields start with the placeholders "<PRIMERA>" and "<ULTIMA>".
    oIni = campoCuentaRango(gCuentas, lc, 0, "Inicial:", "<PRIMERA>");
    oFin = campoCuentaRango(gCuentas, lc, 1, "Final:", "<ULTIMA>");
    v->addWidget(gCuentas);
    auto* gFechas = new QGroupBox(QStringLiteral("Rango de fechas"), this);
    auto* lf = new QHBoxLayout(gFechas);
    oDtFecIni = new TDateEdit(gFechas);
    oDtFecFin = new TDateEdit(gFechas);
    auto* lIni = new QLabel(QStringLiteral("Inicial:"), gFechas);
    lIni->setBuddy(oDtFecIni);
    auto* lFin = new QLabel(QStringLiteral("Final:"), gFechas);
    lFin->setBuddy(oDtFecFin);
    lf->addWidget(lIni);
    lf->addWidget(oDtFecIni);
    lf->addWidget(lFin);
    lf->addWidget(oDtFecFin);
    lf->addStretch(1);
    v->addWidget(gFechas);
    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* lo = new QVBoxLayout(gOpc);
    oChkColores = new QCheckBox(QStringLiteral("Mostrar colores de apuntes"), gOpc);
    oChkColores->setChecked(true);
    oChkSalto = new QCheckBox(toQString(ansi(u8"Salto de página entre cuentas")), gOpc);
    oChkSalto->setChecked(true);
    lo->addWidget(oChkColores);
    lo->addWidget(oChkSalto);
    v->addWidget(gOpc);
    QSpinBox* numPag = nullptr;
    v->addWidget(grupoImpresion(this, numPag));
    oEdNumPag = numPag;
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));

    // Each handler captures a pointer to a member range field, valid while the dialog lives.
    for (CampoCuentaRango* c : {&oIni, &oFin}) {
        new FieldLeave(c->oEdCodigo, oBtnCancel, [c] { c->Exit(); });
        connect(c->oBtnCuenta, &QPushButton::clicked, this, [c] { c->Selector(); });
    }
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    SetTipo(nTipo);
}

void TFrmExtractoPrint::Prepara(const std::string& codigo, const std::string& nombre, std::int32_t desde,
                                std::int32_t hasta) {
    // Makes the widgets exist before they are filled, whatever the order of calls.
    EnsureCreated();
    // An empty code keeps both range fields at their placeholders.
    if (!codigo.empty()) {
        oIni.Pon(codigo, nombre);
        oFin.Pon(codigo, nombre);
    }
    oDtFecIni->SetDate(desde);
    oDtFecFin->SetDate(hasta);
}

std::unique_ptr<TReport> TFrmExtractoPrint::Informe() {
    EnsureCreated();
    if (!OSRV) return nullptr;
    OpcionesExtracto o;
    o.cuentaIni = oIni.Codigo();
    o.cuentaFin = oFin.Codigo();
    // The second argument tells the start of the range (true) from its end (false).
    o.desde = fechaRango(oDtFecIni, true);
    o.hasta = fechaRango(oDtFecFin, false);
    o.colores = oChkColores->isChecked();
    // A spreadsheet never gets page breaks, even if the box was checked.
    o.salto = oChkSalto->isChecked() && nTipo != 3;
    // The output options shared with the other report dialogs are filled from this dialog's
    // controls.
    opcionesDialogo(o, *this, nTipo == 3);
    return informeExtracto(*OSRV, o);
}

void TFrmExtractoPrint::BtnOKClick() {
    std::unique_ptr<TReport> rep = Informe();
    // The dialog closes with kResultOk only once a report was built and sent to oSalida.
    if (!rep) return;  // nothing to print: the dialog stays
    oSalida.Saca(this, *rep, nTipo);
    End(kResultOk);
}

}  // namespace tallyra
