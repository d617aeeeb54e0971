/*
 * Runs the page that brings a bank file into the books. The load dialog fills the import object's
 * movement set and starts the rule search. The browse then shows each movement with a state light,
 * and the tabs below show its concepts, its errors, its rule's script and the entry lines it would
 * post. One ImportacionBancaria, created in CreateForm, owns every piece of shared state: the
 * movements, the rules, the bank, the journal and the balance. Every action first checks that this
 * object exists, that no search is running and, for the actions that change data, that the company
 * is not read-only. Searches run inside a cancellable progress box while the page's controls are
 * disabled.
 */
#include "banks/fldbancosimport.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "banks/asistenteregla.h"
#include "banks/frmbancosimport.h"
#include "banks/frmbancosmanual.h"
#include "banks/lineasobjeto.h"
#include "banks/norma43.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/paginasapuntes.h"
#include "entries/tasientocontable.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/treport.h"
#include "framework/valueformat.h"
#include "services/lineasfactura.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"
#include "shell/icons.h"
#include "shell/menutable.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

// Picture shared by the amount column, the balance labels and the report's amount column.
constexpr const char* kPicImporte = "@E 999,999,999.99";

std::string textoBuscando() { return "Buscando automatismos..."; }
constexpr long kAzul = 0xFF0000;      // colour values: red in the low byte
constexpr long kGranate = 0x000080;

// The light of a state: red, yellow, green.
QIcon luz(EstadoMov e) {
    // Built lazily and cached for the life of the program: slot 0 stays empty, and slots 1 to 3
    // are painted the first time each state is drawn.
    static QIcon luces[4];
    const int i = static_cast<int>(e);
    // States outside 1..3 get a null icon, so such a movement shows no light at all.
    if (i < 1 || i > 3) return {};
    if (luces[i].isNull()) {
        const QColor colores[] = {{}, QColor(210, 30, 30), QColor(235, 190, 20), QColor(40, 160, 50)};
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(colores[i].darker(150));
        QRadialGradient grad(6, 6, 8);
        grad.setColorAt(0, colores[i].lighter(160));
        grad.setColorAt(1, colores[i]);
        g.setBrush(grad);
        g.drawEllipse(QRectF(2, 2, 12, 12));
        luces[i] = QIcon(p);
    }
    return luces[i];
}

// One legend entry for the status bar: the state's light followed by its caption.
QWidget* leyenda(QWidget* parent, EstadoMov e, std::u8string_view texto) {
    auto* caja = new QWidget(parent);
    auto* h = new QHBoxLayout(caja);
    h->setContentsMargins(2, 0, 6, 0);
    auto* imagen = new QLabel(caja);
    imagen->setPixmap(luz(e).pixmap(16, 16));
    h->addWidget(imagen);
    h->addWidget(new QLabel(toQString(ansi(texto)), caja));
    return caja;
}

// Read-only and monospaced, so that columns in fixed-width text such as concepts, error lists or
// scripts stay aligned.
QPlainTextEdit* texto(QWidget* parent) {
    auto* t = new QPlainTextEdit(parent);
    t->setReadOnly(true);
    t->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return t;
}

// Strips carriage returns, so text stored with CRLF endings shows one line break per line instead
// of extra blank lines.
QString conSaltos(const std::string& s) {
    QString q = toQString(s);
    q.remove(QLatin1Char('\r'));
    return q;
}

// The tooltip is set only when help text is given; otherwise the button has none.
QToolButton* boton(QWidget* parent, std::u8string_view texto, const char* imagen, std::u8string_view ayuda = {}) {
    auto* b = new QToolButton(parent);
    b->setText(toQString(ansi(texto)));
    b->setIcon(programIcon(imagen));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    if (!ayuda.empty()) b->setToolTip(toQString(ansi(ayuda)));
    return b;
}

}  // namespace

TFldBancosImport::TFldBancosImport(QWidget* parent) : TFormFolder(parent) {
    nImage = 8;
    nHelpId = kHelpId;
    // Default load dialog: it fills the movement set and the load data (bank, balance, journal,
    // account), and its return value decides whether the load goes ahead in CargaArchivo.
    DialogoImportacion = [this](DataSet& movimientos, CargaBancaria& carga) {
        TFrmBancosImport dlg(this);
        return dlg.Run(&movimientos, carga.banco, carga.saldo, carga.diario, carga.cuenta);
    };
    // Default manual resolution for the current movement. It returns nullptr when there is no
    // import or no current row, and otherwise returns whatever the manual dialog returns.
    ResolucionManual = [this](std::shared_ptr<Object> copia) -> std::shared_ptr<Object> {
        if (!oImport || !oImport->HayActual()) return nullptr;
        const DataSet::Row& m = oImport->Actual();
        MovimientoBanco mb;
        mb.fecha = fechaMov(m, mov::FECHAOP);
        // An empty journal falls back to "1".
        mb.diario = oImport->cDiario.empty() ? std::string("1") : oImport->cDiario;
        // An empty account falls back to the bank account stored on the movement itself.
        mb.cuenta = oImport->cCuenta.empty() ? textoMov(m, mov::CTACONTABCO) : oImport->cCuenta;
        mb.importe = Round(numeroMov(m, mov::IMPORTE), 2);
        // Only an ENTSAL of "E" counts as an income; any other value is a payment.
        mb.ingreso = textoMov(m, mov::ENTSAL) == "E";
        // The document number goes through long long, so any fraction is dropped: 1234.0 becomes
        // "1234".
        mb.documento = std::to_string(static_cast<long long>(numeroMov(m, mov::DOCUM)));
        TFrmBancosManual dlg(this);
        return dlg.Run(mb, copia);
    };
}

// The browses are child widgets and are deleted only after this object's members are gone, so they
// are detached first to keep them from touching the destroyed datasets.
TFldBancosImport::~TFldBancosImport() {
    if (oBrowse) oBrowse->SetDataSet(nullptr);
    if (oBrwLineas) oBrwLineas->SetDataSet(nullptr);
}

void TFldBancosImport::CreateForm() {
    SetCaption(ansi(u8"Importación de registros bancarios"));
    // Without the services object nothing is built: oImport stays null and every widget pointer
    // stays null. Every handler below returns early on a null oImport.
    if (!OSRV) return;
    oImport = std::make_unique<ImportacionBancaria>(*OSRV);
    // Forwards to the member at call time, so a ResolucionManual replaced after CreateForm is
    // still the one used.
    oImport->ResolucionManual = [this](std::shared_ptr<Object> c) { return ResolucionManual(std::move(c)); };
    // The tab opened through kErrores depends on the order in which the tabs are added below;
    // inserting a tab before the errors tab changes which tab opens.
    oImport->MuestraErrores = [this] { oTabs->setCurrentIndex(kErrores); };
    // The base class's main dataset is the import's own movement set, not a copy.
    oRSMain = &oImport->oRsMain;
    DataSet& ds = oImport->oRsMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* barra = new QHBoxLayout;
    oBtnImporta = boton(this, u8"Importar", "importar", u8"Importa el pimer registro de la lista si es correcto");
    oBtnResuelve = boton(this, u8"&Resolver", "editar");
    oBtnEditAuto = boton(this, u8"&Editar Auto.", "automatismo");
    oBtnQuitaAuto = boton(this, u8"&Quitar Auto.", "suprimir");
    oBtnCreaAuto = boton(this, u8"Crear Auto.", "anadir");
    for (QToolButton* b : {oBtnImporta, oBtnResuelve, oBtnEditAuto, oBtnQuitaAuto, oBtnCreaAuto}) barra->addWidget(b);
    barra->addStretch(1);
    oLblBanco = new QLabel(this);
    QFont negrita = oLblBanco->font();
    negrita.setBold(true);
    oLblBanco->setFont(negrita);
    oLblSaldo = new QLabel(this);
    oLblSaldo->setFont(negrita);
    oLblSaldo->setMinimumWidth(130);
    oLblSaldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barra->addWidget(oLblBanco);
    barra->addSpacing(12);
    barra->addWidget(new QLabel("Saldo:", this));
    barra->addWidget(oLblSaldo);
    v->addLayout(barra);

    oBrowse = new TBrowse(this);
    oBrowse->lAutoSeek = false;
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetRecordSelector(true);
    oBrowse->SetDataSet(&ds);
    // campo is a 1-based field number, so field n reads element n-1 of the movement structure.
    auto col = [](const char* titulo, int campo, int ancho, const char* ayuda = nullptr) {
        BrowseColumn c = fieldColumn(titulo, estructuraMovimientos()[static_cast<std::size_t>(campo - 1)].name, ancho);
        if (ayuda) c.cToolTip = ayuda;
        return c;
    };
    BrowseColumn importe = col("Importe", mov::IMPORTE, 110);
    importe.cPicture = kPicImporte;
    // The amount's colour follows its direction: kAzul for entries whose ENTSAL is "E", kGranate
    // for everything else.
    importe.bClrFore = [](const DataSet::Row& r) { return textoMov(r, mov::ENTSAL) == "E" ? kAzul : kGranate; };
    BrowseColumn estado = col("E", mov::ESTADO, 28, "Estado");
    // The state column shows no text, only the light drawn by bImage.
    estado.bData = [](const DataSet::Row&) { return Value::text(""); };
    estado.bImage = [](const DataSet::Row& r) {
        return luz(static_cast<EstadoMov>(static_cast<int>(numeroMov(r, mov::ESTADO))));
    };
    BrowseColumn saldo;
    saldo.cHeading = "Saldo";
    saldo.cToolTip = ansi(u8"Saldo después de aplicar el importe");
    saldo.cPicture = kPicImporte;
    saldo.nWidth = 110;
    // A computed column that is not stored: the movement's initial balance plus its signed amount,
    // rounded to 2 places. For example, 1000.00 with a signed amount of -250.00 shows 750.00.
    saldo.bData = [](const DataSet::Row& r) {
        return Value::number(Round(numeroMov(r, mov::SDOINICIAL) + importeFirmado(r), 2), 14, 2);
    };
    BrowseColumn documento = col("Documento", mov::DOCUM, 90);
    documento.cPicture = "9999999999";
    BrowseColumn ref1 = col("Referencia 1", mov::REFER1, 110);
    ref1.cPicture = "999999999999";
    oBrowse->SetColumns({col("Fecha", mov::FECHAOP, 85), col("CC", mov::CPTOCOMUN, 34, ansi(u8"Concepto común").c_str()),
                         col("CB", mov::CPTOPROPIO, 40, "Concepto bancario"),
                         col("E/S", mov::ENTSAL, 34, "Entrada o salida"), importe, documento, ref1,
                         col("Referencia 2", mov::REFER2, 140),
                         col("Automatismo", mov::AUTO, 100, "Nombre del automatismo a utilizar"), estado, saldo});
    // Moving to another row refreshes the detail tabs and the entry lines.
    oBrowse->OnChange = [this] { Muestra(); };
    // A double-click does the same as the Resolver button.
    oBrowse->OnDblClick = [this] { RunAction("BtnResuelve", [this] { BtnResuelve(); }); };
    v->addWidget(oBrowse, 3);

    oTabs = new QTabWidget(this);
    auto* datos = new QWidget(oTabs);
    auto* gd = new QGridLayout(datos);
    oConcepto1 = texto(datos);
    oConcepto2 = texto(datos);
    gd->addWidget(new QLabel("Concepto 1:", datos), 0, 0, Qt::AlignTop);
    gd->addWidget(oConcepto1, 0, 1);
    gd->addWidget(new QLabel("Concepto 2:", datos), 0, 2, Qt::AlignTop);
    gd->addWidget(oConcepto2, 0, 3);
    oTabs->addTab(datos, "Datos adicionales del registro bancario");

    auto* apunte = new QWidget(oTabs);
    auto* ha = new QHBoxLayout(apunte);
    // The lines set gets its structure and is opened before the browse is attached, so the browse
    // always sees a valid set, even an empty one.
    oRsLineas.SetStructure(estructuraLineasObjeto());
    oRsLineas.Open();
    oBrwLineas = new TBrowse(apunte);
    oBrwLineas->SetReadOnly(true);
    oBrwLineas->SetDataSet(&oRsLineas);
    BrowseColumn lImporte = fieldColumn("Importe", "IMPORTE", 110);
    lImporte.cPicture = kPicImporte;
    oBrwLineas->SetColumns({fieldColumn("Cuenta", "CUENTA", 95), fieldColumn(ansi(u8"Descripción"), "DESCRIP", 300),
                            fieldColumn("Tipo", "TIPO", 40, Qt::AlignCenter), lImporte});
    // Moving through the lines updates the "Cuenta activa" box.
    oBrwLineas->OnChange = [this] { muestraCuenta(); };
    ha->addWidget(oBrwLineas, 1);
    auto* activa = new QGroupBox("Cuenta activa", apunte);
    auto* gc = new QGridLayout(activa);
    oNomCta = new QLabel(activa);
    oNomCta->setMinimumWidth(220);
    oNomCta->setWordWrap(true);
    oSdoCta = new QLabel(activa);
    oBtnExtracto = new QToolButton(activa);
    oBtnExtracto->setIcon(programIcon("extracto"));
    oBtnExtracto->setToolTip("Extracto de la cuenta");
    gc->addWidget(new QLabel("Nombre:", activa), 0, 0);
    gc->addWidget(oNomCta, 0, 1);
    gc->addWidget(oBtnExtracto, 0, 2);
    gc->addWidget(new QLabel("Saldo:", activa), 1, 0);
    gc->addWidget(oSdoCta, 1, 1);
    gc->setRowStretch(2, 1);
    ha->addWidget(activa);
    oTabs->addTab(apunte, toQString(ansi(u8"Descripción del apunte a importar")));

    oErrores = texto(oTabs);
    oTabs->addTab(oErrores, toQString(ansi(u8"Errores de ejecución")));
    oScript = texto(oTabs);
    oTabs->addTab(oScript, "Automatismo");
    v->addWidget(oTabs, 2);

    // The three legend entries explain the lights in the order red, yellow, green. The progress
    // bar on the right is the one BorrarAutoTodos reports to.
    oStatus = new QStatusBar(this);
    oStatus->setSizeGripEnabled(false);
    oStatus->addWidget(leyenda(oStatus, EstadoMov::SinRegla, u8"Sin asignación"));
    oStatus->addWidget(leyenda(oStatus, EstadoMov::Corregir, u8"Requiere corrección"));
    oStatus->addWidget(leyenda(oStatus, EstadoMov::Correcto, u8"Correcto"));
    oLblDiario = new QLabel(oStatus);
    oStatus->addWidget(oLblDiario);
    oProgreso = new TProgressBar(oStatus);
    oProgreso->setMaximumWidth(220);
    oProgreso->setTextVisible(false);
    oStatus->addPermanentWidget(oProgreso);
    v->addWidget(oStatus);

    connect(oBtnImporta, &QToolButton::clicked, this, [this] { RunAction("BtnImporta", [this] { BtnImporta(); }); });
    connect(oBtnResuelve, &QToolButton::clicked, this, [this] { RunAction("BtnResuelve", [this] { BtnResuelve(); }); });
    connect(oBtnEditAuto, &QToolButton::clicked, this,
            [this] { RunAction("BtnEditAutom", [this] { BtnEditAutom(); }); });
    connect(oBtnQuitaAuto, &QToolButton::clicked, this, [this] { RunAction("BorrarAuto", [this] { BorrarAuto(); }); });
    connect(oBtnCreaAuto, &QToolButton::clicked, this,
            [this] { RunAction("NuevoAutomatismo", [this] { NuevoAutomatismo(); }); });
    connect(oBtnExtracto, &QToolButton::clicked, this,
            [this] { RunAction("BtnExtractoClick", [this] { BtnExtractoClick(); }); });
    // No closing while the rule search runs.
    OnClose = [this](TTabsFolderPage&) { return !buscando(); };
    // First display with no file loaded yet: empty labels and empty tabs.
    muestraBarra();
    Muestra();
}

void TFldBancosImport::SetOptionLists() {
    // The reports' list is the standard one; the other two are the page's own.
    SetBasicOptionLists(false, false);
    TFrmMainMaster* main = oFrmMain();
    // The menus are rebuilt only when this page sits in the main window and that window has its
    // explorer bar.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    // The maintenance list is replaced by the page's own two actions.
    m->AddItem("&Abrir archivo", 1, [this] { RunAction("CargaArchivo", [this] { CargaArchivo(); }); });
    m->AddItem("&Eliminar registro", 3, [this] { RunAction("DeleteRecord", [this] { DeleteRecord(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("&Buscar automatismos", 2, [this] { RunAction("BuscaAuto", [this] { BuscaAuto(); }); });
    o->AddItem("&Quitar automatismos", 4, [this] { RunAction("BorrarAutoTodos", [this] { BorrarAutoTodos(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pestaña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// True while the import object's search flag is set; false when there is no import object.
bool TFldBancosImport::buscando() const { return oImport && oImport->lBuscando; }

void TFldBancosImport::ocupado(bool si) {
    // While the search runs the page's actions wait: no action enters it twice.
    for (QWidget* w : {static_cast<QWidget*>(oBtnImporta), static_cast<QWidget*>(oBtnResuelve),
                       static_cast<QWidget*>(oBtnEditAuto), static_cast<QWidget*>(oBtnQuitaAuto),
                       static_cast<QWidget*>(oBtnCreaAuto), static_cast<QWidget*>(oBrowse),
                       static_cast<QWidget*>(oTabs)})
        if (w) w->setEnabled(!si);
    // The main window's explorer bar is disabled too, so its menu entries cannot start an action
    // in the middle of a search.
    if (TFrmMainMaster* main = oFrmMain(); main && main->oExpBar && window() == main)
        main->oExpBar->setEnabled(!si);
}

// Loading and searching ---------------------------------------------------------------------------------------

void TFldBancosImport::CargaArchivo() {
    // Returns before showing anything when there is no import, a search is running or the company
    // is read-only.
    if (!oImport || buscando() || SOLOLECTURA()) return;
    CargaBancaria carga;
    if (DialogoImportacion && DialogoImportacion(oImport->oRsMain, carga)) {
        ocupado(true);
        conCancelar(textoBuscando(), [&](Progress* barra) { oImport->Cargado(carga, barra); });
        ocupado(false);
    } else {
        // A cancelled or failed dialog empties the import, so no half-loaded list stays on screen.
        oImport->Vacia();
    }
    // After loading, the browse returns to the first movement and the header shows the new bank,
    // balance and journal.
    oBrowse->GoTop();
    muestraBarra();
    Muestra();
}

void TFldBancosImport::conCancelar(const std::string& texto, const std::function<void(Progress*)>& paso) {
    TProgressBox caja(this, toQString(texto));
    // The import polls this predicate to find out whether the user pressed cancel in the box.
    oImport->Limite.cancelado = [&caja] { return caja.cancelled(); };
    // The guard clears the predicate when the scope ends, even if the step throws, so the import
    // never keeps a reference to the destroyed box.
    struct Suelta {
        ImportacionBancaria& i;
        ~Suelta() { i.Limite.cancelado = nullptr; }
    } suelta{*oImport};
    paso(&caja);
}

// With soloActual the search covers only the current movement; the import decides which rows that
// means.
void TFldBancosImport::BuscaAuto(bool soloActual) {
    if (!oImport || buscando()) return;
    ocupado(true);
    conCancelar(textoBuscando(), [&](Progress* barra) { oImport->BuscaAuto(soloActual, barra); });
    ocupado(false);
    Muestra();
}

void TFldBancosImport::BorrarAuto(bool buscar) {
    if (!oImport || buscando()) return;
    // With buscar, the rules are cleared and then searched again inside the cancellable box;
    // without it, the rules are only cleared.
    if (buscar) conCancelar(textoBuscando(), [&](Progress*) { oImport->BorrarAuto(true); });
    else oImport->BorrarAuto(false);
    Muestra();
}

void TFldBancosImport::BorrarAutoTodos() {
    if (!oImport || buscando()) return;
    // Reports to the status-bar progress bar and offers no cancel.
    oImport->BorrarAutoTodos(oProgreso);
    Muestra();
}

// Resolving and posting ------------------------------------------------------------------------------------------

void TFldBancosImport::BtnResuelve() {
    // Needs a current movement; on an empty list it does nothing.
    if (!oImport || buscando() || !oImport->HayActual() || SOLOLECTURA()) return;
    oImport->Resuelve();
    Muestra();
}

void TFldBancosImport::BtnImporta() {
    if (!oImport || buscando() || SOLOLECTURA()) return;
    oImport->Importa();
    // Posting changes the list and the balance, so the browse returns to the top and the header is
    // refreshed.
    oBrowse->GoTop();
    muestraBarra();
    Muestra();
}

void TFldBancosImport::DeleteRecord() {
    if (!oImport || buscando() || SOLOLECTURA()) return;
    oImport->DeleteRecord();
    Muestra();
}

// The rule wizard -------------------------------------------------------------------------------------------------

void TFldBancosImport::NuevoAutomatismo() {
    if (!oImport || buscando() || !oImport->HayActual() || SOLOLECTURA()) return;
    if (!interaction().yesNo(ansi(u8"Este proceso permite construir un automatismo en base a la resolución del "
                                  u8"apunte actual, ¿Desea continuar?"),
                             ""))
        return;
    // The rule set must be open before the wizard receives it.
    oImport->AbreReglas();
    asistente(true);
}

void TFldBancosImport::EditaAutomatismo() {
    if (!oImport || buscando() || !oImport->HayActual() || SOLOLECTURA()) return;
    // The rule is found through the alias stored in the movement's AUTO field.
    const std::string alias = textoMov(oImport->Actual(), mov::AUTO);
    if (alias.empty()) {
        interaction().info(ansi(u8"No existe ningún automatismo en este registro"), "");
        return;
    }
    oImport->AbreReglas();
    // The alias may name a rule that is no longer in the rule set; in that case the user is told
    // and the wizard does not open.
    if (!oImport->oRsBcosAuto.Locate("Alias", Value::text(alias), {false, false, false})) {
        interaction().info(msgReglaNoEncontrada(alias), "");
        return;
    }
    asistente(false);
}

void TFldBancosImport::asistente(bool alta) {
    // The dialog is created by name and owned here. When it turns out not to be the wizard,
    // Pendiente is called instead.
    std::unique_ptr<TForm> f{createDialog("AutomBcoAsist", this)};
    auto* a = dynamic_cast<AsistenteAutomatismo*>(f.get());
    if (!a) {
        Pendiente();
        return;
    }
    a->SetReglas(&oImport->oRsBcosAuto);
    // The wizard gets the rule set, the current movement's record, the bank and the account, and
    // then either adds a new rule or edits the one located earlier.
    a->SetRegBancoInfo(registroMov(oImport->Actual()), oImport->cBanco, oImport->cCuenta);
    // A rule saved: the movement forgets its rule and is searched again.
    if (alta ? a->Alta() : a->Edicion()) BorrarAuto(true);
}

// Display ----------------------------------------------------------------------------------------------------------

void TFldBancosImport::muestraBarra() {
    if (!oImport) return;
    oLblBanco->setText(toQString(oImport->cBanco));
    // The balance is the import's nSaldo, shown with the amount picture.
    oLblSaldo->setText(toQString(displayText(Value::number(oImport->nSaldo, 14, 2), kPicImporte)));
    oLblDiario->setText(toQString("Diario: " + oImport->cDiario));
}

void TFldBancosImport::Muestra() {
    if (!oImport) return;
    const bool hay = oImport->HayActual();
    const DataSet::Row* m = hay ? &oImport->Actual() : nullptr;
    oConcepto1->setPlainText(m ? conSaltos(textoMov(*m, mov::CONCEPTO1)) : QString());
    oConcepto2->setPlainText(m ? conSaltos(textoMov(*m, mov::CONCEPTO2)) : QString());
    oErrores->setPlainText(m ? conSaltos(textoMov(*m, mov::MSGERROR)) : QString());
    std::string script;
    // The script is fetched from the services by the movement's rule alias on every refresh; a
    // movement without a rule shows an empty script.
    if (m && !textoMov(*m, mov::AUTO).empty() && OSRV) {
        Record regla = OSRV->BancosAutoInfo(textoMov(*m, mov::AUTO));
        script = regla.text("Script");
    }
    oScript->setPlainText(conSaltos(script));
    muestraLineas();
}

void TFldBancosImport::muestraLineas() {
    // With no import the object is null, so the lines set is refilled empty.
    std::shared_ptr<Object> obj = oImport ? oImport->Objeto() : nullptr;
    // The accounts are updated before the object's lines are copied into oRsLineas.
    ImportacionBancaria::ActualizaCuentas(obj);
    lineasObjeto(obj.get(), oRsLineas);
    muestraCuenta();
}

void TFldBancosImport::muestraCuenta() {
    std::string nombre;
    double saldo = 0;
    cuentaActiva(oRsLineas, nombre, saldo);
    oNomCta->setText(toQString(nombre));
    // With no active account, the balance is left blank instead of showing 0.00.
    oSdoCta->setText(nombre.empty() ? QString()
                                    : toQString(displayText(Value::number(saldo, 14, 2), kPicImporte)));
}

void TFldBancosImport::BtnExtractoClick() {
    // Does nothing when there are no lines or the cursor is past the last line.
    if (oRsLineas.RecCount() == 0 || oRsLineas.Eof()) return;
    verExtracto(this, oRsLineas.FieldGet("CUENTA").asText(), fromQString(oNomCta->text()));
}

// The report -----------------------------------------------------------------------------------------------------

std::unique_ptr<TReport> TFldBancosImport::Informe() {
    DataSet& ds = oImport->oRsMain;
    auto rep = informeListado(*this, ds, "Listado de registros bancarios");
    // RecNo is 1-based, so the current row of the view is RecNo()-1. The fields read by number go
    // through this row; the rest are read by name with FieldGet.
    auto fila = [&ds]() -> const DataSet::Row& { return ds.viewRow(ds.RecNo() - 1); };
    rep->addColumn({"Fecha"}, [&ds] { return ds.FieldGet("FECHAOP"); }, {}, 8);
    rep->addColumn({"CC"}, [fila] { return Value::text(textoMov(fila(), mov::CPTOCOMUN)); }, {}, 2);
    rep->addColumn({"CB"}, [fila] { return Value::text(textoMov(fila(), mov::CPTOPROPIO)); }, {}, 3);
    rep->addColumn({"E/S"}, [fila] { return Value::text(textoMov(fila(), mov::ENTSAL)); }, {}, 3).align =
        ReportAlign::Center;
    rep->addColumn({"Importe"}, [&ds] { return Value::number(ds.FieldGet("IMPORTE").asNumber(), 14, 2); }, kPicImporte,
                   13, true);
    rep->addColumn({"Documento"}, [&ds] { return Value::integer(ds.FieldGet("DOCUM").asInteger()); }, "9999999999",
                   10);
    rep->addColumn({"Referencia 1"}, [&ds] { return Value::integer(ds.FieldGet("REFER1").asInteger()); },
                   "999999999999", 13);
    rep->addColumn({"Referencia 2"}, [fila] { return Value::text(textoMov(fila(), mov::REFER2)); }, {}, 16);
    return rep;
}

void TFldBancosImport::Report(int nTipo) {
    // Nothing is printed when there is no import, a search is running or no movements are loaded.
    if (!oImport || buscando() || oImport->oRsMain.RecCount() == 0) return;
    // Printing walks the movement set; the guard puts the browse's cursor back afterwards.
    KeepPosition keep(oImport->oRsMain);
    std::unique_ptr<TReport> rep = Informe();
    sacaInforme(*this, *rep, nTipo);
}

}  // namespace tallyra
