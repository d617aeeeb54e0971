/*
 * Builds the Qt page and dialogs of the receivables and payables portfolio: a folder page with
 * filters over a browse of item rows, plus modal dialogs to assign items, choose a new state, edit
 * an item, merge receivables and print listings. Each widget set gathers input and hands it to an
 * object that holds the data and rules (CobrosPagos, EdicionEfecto, FusionCartera, AsignaEfectos,
 * ListadoCartera). Dialogs read their fields back into those objects before acting. The page owns
 * oCartera and points its browse and oRSMain at that object's dataset; every filter change copies
 * the controls into the filter and reloads. An entry chosen in the edit dialog is opened only
 * after that dialog is gone.
 */
#include "portfolio/fldcobrospagos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/valueformat.h"
#include "masterdata/paginas.h"
#include "portfolio/controlescartera.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

using cartera::fecha;
using cartera::nota;
using cartera::q;

// Picture mask for amounts in the page's browse and in the merge dialog's due rows.
constexpr const char* kPicImporte = "@E 99,999,999.99";

// A read-only display, with the tooltip of a field that cannot change.
QLineEdit* lectura(QWidget* parent, int caracteres, bool azul = false) {
    // Wraps cartera's read-only display and adds the tooltip that every non-editable field in
    // these dialogs shares.
    QLineEdit* e = cartera::lectura(parent, caracteres, azul);
    e->setToolTip(QStringLiteral("Campo no editable"));
    return e;
}

// "Desde:" / "Hasta:" in a group.
QGroupBox* rango(QWidget* parent, std::u8string_view titulo, TDateEdit* desde, TDateEdit* hasta) {
    auto* g = new QGroupBox(q(titulo), parent);
    auto* l = new QHBoxLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Desde:"), g));
    l->addWidget(desde);
    l->addWidget(new QLabel(QStringLiteral("Hasta:"), g));
    l->addWidget(hasta);
    // The date edits are created by the caller with another parent; they are moved into the group
    // so they belong to it.
    desde->setParent(g);
    hasta->setParent(g);
    return g;
}

// Read-only test used here only to enable or disable buttons in the dialogs.
bool soloLectura() { return SOLOLECTURA(false); }

// Enables or disables an item of an option list by its caption.
void habilitaOpcion(TOptionList* lista, std::string_view caption, bool on) {
    // Items are matched by caption, so every item with that caption changes. A row index with no
    // item ends the search.
    if (!lista) return;
    const std::vector<std::string> captions = lista->Captions();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (captions[i] != caption) continue;
        QListWidgetItem* it = lista->item(static_cast<int>(i));
        if (!it) return;
        // Only the enabled flag is added or removed; the item's other flags are kept.
        it->setFlags(on ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
    }
}

QPushButton* boton(QWidget* parent, std::u8string_view texto) {
    auto* b = new QPushButton(q(texto), parent);
    // Buttons inside dialogs do not become the default on focus, so Return is not sent to
    // whichever button last had focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// TFldCobrosPagos ----------------------------------------------------------------------------------------

TFldCobrosPagos::TFldCobrosPagos(QWidget* parent) : TFormFolder(parent) {
    lListsBooks = true;
    nImage = 27;
    nHelpId = kHelpCartera;
}

TFldCobrosPagos::~TFldCobrosPagos() {
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldCobrosPagos::CreateForm() {
    SetCaption("Cobros y pagos");
    // Without a service there is no portfolio. The page keeps only its caption, and every action
    // stops at its oCartera check.
    if (!OSRV) return;
    oCartera = std::make_unique<CobrosPagos>(*OSRV);
    // The folder's row pointer is aimed at the portfolio's dataset; the rows belong to oCartera.
    oRSMain = &oCartera->oRSMain;
    const FiltroCartera& f = oCartera->oFiltro;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* barra = new QHBoxLayout;
    barra->addWidget(cartera::cobrosPagos(this, u8"Operación", oRadCobros, oRadPagos));

    auto* gForma = new QGroupBox(QStringLiteral("Forma de pago"), this);
    auto* lf = new QHBoxLayout(gForma);
    oCboForma = new QComboBox(gForma);
    oCboForma->addItem(QStringLiteral("Todas"));
    // Index 0 is "Todas", so the n-th form of payment sits at index n. Filtra passes the raw index
    // into the filter.
    for (const std::string& t : oCartera->aTiposEfecto) oCboForma->addItem(toQString(t));
    lf->addWidget(oCboForma);
    barra->addWidget(gForma);

    // The four date edits start at the filter's current bounds.
    oFecIni = fecha(this, f.dFecIni);
    oFecFin = fecha(this, f.dFecFin);
    oVtoIni = fecha(this, f.dVtoIni);
    oVtoFin = fecha(this, f.dVtoFin);
    // The dates on a row of their own: in one row the filters are wider than
    // the page beside the explorer bar on a 1366-pixel screen.
    auto* fechas = new QHBoxLayout;
    fechas->addWidget(rango(this, u8"Fecha Operación", oFecIni, oFecFin));
    fechas->addWidget(rango(this, u8"Fecha Vencimiento", oVtoIni, oVtoFin));
    fechas->addStretch(1);

    auto* gEstado = new QGroupBox(QStringLiteral("Estado"), this);
    auto* le = new QHBoxLayout(gEstado);
    oCboEstado = new QComboBox(gEstado);
    oCboEstado->addItem(QStringLiteral("Todos"));
    for (const std::string& t : oCartera->aEstados) oCboEstado->addItem(toQString(t));
    le->addWidget(oCboEstado);
    barra->addWidget(gEstado);
    oChkPendientes = new QCheckBox(q(u8"Sólo pendientes de pago"), this);
    // The controls reach the filter only through Filtra; the first load below uses oFiltro as
    // CobrosPagos built it.
    oChkPendientes->setChecked(true);
    barra->addWidget(oChkPendientes);
    barra->addStretch(1);
    v->addLayout(barra);
    v->addLayout(fechas);

    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oCartera->oRSMain);
    auto conPicture = [](std::string titulo, const char* campo, const char* picture, int ancho,
                         Qt::Alignment a = {}) {
        BrowseColumn c = fieldColumn(std::move(titulo), campo, ancho, a);
        c.cPicture = picture;
        return c;
    };
    BrowseColumn estado;
    estado.cHeading = "Estado";
    estado.nWidth = 150;
    CobrosPagos* cartera = oCartera.get();
    // The state column reads ESTADOID from the row it is given; the position is 1-based, hence the
    // −1. It shows the name CobrosPagos gives that number, or empty text when the field is
    // missing.
    estado.bData = [cartera](const DataSet::Row& r) {
        const int pos = cartera->oRSMain.FieldPos("ESTADOID");
        return Value::text(pos > 0 ? cartera->NombreEstado(static_cast<int>(r[pos - 1].deref().asInteger())) : "");
    };
    oBrowse->SetColumns({
        conPicture("Fecha Op.", "FECHA", "99-99-9999", 85),
        conPicture("Vencimiento", "FECVENCIM", "99-99-9999", 85),
        fieldColumn("Pagado", "FECPAGO", 85),
        fieldColumn("Cuenta", "CUENTA", 90),
        fieldColumn("Nombre", "NOMBRE", 240),
        fieldColumn("Forma", "TIPOEFECTO", 150),
        estado,
        fieldColumn("Retenido", "RETENIDO", 65),
        conPicture("Importe", "IMPORTE", kPicImporte, 110, Qt::AlignRight | Qt::AlignVCenter),
        conPicture("Asiento", "ASIENTO", "@E 999,999", 70, Qt::AlignRight | Qt::AlignVCenter),
    });
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetReadOnly(true);
    oBrowse->SetSortable(true);
    // Moving the selection updates whether "Aceptar el efecto" is enabled for the new row.
    oBrowse->OnChange = [this] { ActualizaAcciones(); };
    oBrowse->OnDblClick = [this] { RunAction("EditRecord", [this] { EditRecord(); }); };
    v->addWidget(oBrowse, 1);

    // Only the Cobros radio is connected. Because the pair's buttons exclude each other, every
    // switch toggles this one, giving one reload per switch.
    connect(oRadCobros, &QRadioButton::toggled, this, [this] { Filtra(); });
    connect(oCboForma, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Filtra(); });
    connect(oCboEstado, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Filtra(); });
    connect(oChkPendientes, &QCheckBox::toggled, this, [this] { Filtra(); });
    for (TDateEdit* d : {oFecIni, oFecFin, oVtoIni, oVtoFin})
        connect(d, &QLineEdit::editingFinished, this, [this] { Filtra(); });
    // First load, then the cursor is put on the first row.
    oCartera->Carga();
    oCartera->oRSMain.GoTop();
    // The configuration check once the page shows: the page opens anyway.
    QTimer::singleShot(0, this, [this] {
        if (oCartera) oCartera->ValidaConfiguracion();
    });
}

void TFldCobrosPagos::Filtra() {
    if (!oCartera) return;
    // The filter is rebuilt on a copy. Fields with no control keep their values, and an empty date
    // edit keeps the previous bound instead of clearing it: emptying "Desde" leaves dFecIni as it
    // was.
    FiltroCartera f = oCartera->oFiltro;
    f.nTipo = oRadPagos->isChecked() ? 2 : 1;
    f.nFormaPago = oCboForma->currentIndex();
    f.nEstado = oCboEstado->currentIndex();
    f.lPendientes = oChkPendientes->isChecked();
    f.dFecIni = oFecIni->GetDate().value_or(f.dFecIni);
    f.dFecFin = oFecFin->GetDate().value_or(f.dFecFin);
    f.dVtoIni = oVtoIni->GetDate().value_or(f.dVtoIni);
    f.dVtoFin = oVtoFin->GetDate().value_or(f.dVtoFin);
    oCartera->oFiltro = f;
    SetData();
}

void TFldCobrosPagos::SetData() {
    // The refresh flag is cleared even when there is no portfolio to load.
    lNeedRefresh = false;
    if (!oCartera) return;
    oCartera->SetData();
    ActualizaAcciones();
}

void TFldCobrosPagos::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // The explorer bar's lists are filled only while the page sits in the main window itself.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    // Each entry runs its handler through RunAction under a name.
    m->AddItem(ansi(u8"&Creación de efectos"), 1, [this] { RunAction("CreacionEfectos", [this] { CreacionEfectos(); }); });
    m->AddItem(ansi(u8"&Fusión de efectos"), 3, [this] { RunAction("FusionEfectos", [this] { FusionEfectos(); }); });
    m->AddSeparator();
    m->AddItem("&Editar", 2, [this] { RunAction("EditRecord", [this] { EditRecord(); }); });
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    TOptionList* p = main->oExpBar->oOpProcs;
    p->Clear();
    p->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    p->AddItem("&Previsualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    p->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem(ansi(u8"Cambiar estado retención"), 3, [this] { RunAction("CambiaRetenido", [this] { CambiaRetenido(); }); });
    o->AddItem("Aceptar el efecto", 4, [this] { RunAction("AceptaEfecto", [this] { AceptaEfecto(); }); });
    o->AddSeparator();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
    // After rebuilding, the enabled state of "Aceptar el efecto" is set for the current row.
    ActualizaAcciones();
}

void TFldCobrosPagos::ActualizaAcciones() {
    TFrmMainMaster* main = oFrmMain();
    if (!main || !main->oExpBar || window() != main || !oCartera) return;
    // Found by caption, so this text must match the item added in SetOptionLists exactly.
    habilitaOpcion(main->oExpBar->oOpOther, "Aceptar el efecto", oCartera->PuedeAceptar());
}

void TFldCobrosPagos::EditRecord() {
    if (!oCartera || oCartera->Vacia()) return;
    std::int64_t asiento = 0;
    {
        TFrmCarteraEdit dlg(this, oCartera->oRSMain, oCartera->oFiltro.nTipo);
        if (dlg.Edit()) asiento = dlg.nAsientoVer;
    }
    ActualizaAcciones();
    // A repaint is enough here because the dialog edits the page's rows in place.
    if (oBrowse) oBrowse->viewport()->update();
    if (asiento != 0) EDITASIENTO(asiento);
}

void TFldCobrosPagos::CreacionEfectos() {
    if (!oCartera || SOLOLECTURA()) return;
    const FiltroCartera& f = oCartera->oFiltro;
    // The assignment dialog is prefilled with the page's type and ranges, plus a proposed date for
    // the entries.
    AsignacionEfectos a{f.nTipo, f.dFecIni, f.dFecFin, f.dVtoIni, f.dVtoFin, cartera::fechaPropuesta()};
    TFrmEfectosAsignar dlg(this, a);
    dlg.ShowModal();
    // Reloads only when the assignment ran; it always ends with OK once started.
    if (dlg.nModalResult == kResultOk) SetData();
}

void TFldCobrosPagos::FusionEfectos() {
    if (!oCartera || SOLOLECTURA()) return;
    TFrmCarteraFusion dlg(this);
    dlg.Edit();
}

void TFldCobrosPagos::CambiaRetenido() {
    if (!oCartera || SOLOLECTURA()) return;
    oCartera->CambiaRetenido();
    if (oBrowse) oBrowse->viewport()->update();
}

void TFldCobrosPagos::AceptaEfecto() {
    if (!oCartera || SOLOLECTURA()) return;
    oCartera->AceptaEfecto();
    ActualizaAcciones();
    if (oBrowse) oBrowse->viewport()->update();
}

// The print dialog is seeded from the page's filter: the type, the operation dates, and "Incluir
// efectos pagados" checked when the page is not limited to pending items. EnsureCreated builds the
// controls before they are set.
void TFldCobrosPagos::Informe(int nOutput) {
    if (!oCartera) return;
    TFrmCarteraPrint dlg(this);
    dlg.EnsureCreated();
    const FiltroCartera& f = oCartera->oFiltro;
    dlg.oRadCobros->setChecked(f.nTipo == 1);
    dlg.oRadPagos->setChecked(f.nTipo == 2);
    dlg.oFecIni->SetDate(f.dFecIni);
    dlg.oFecFin->SetDate(f.dFecFin);
    dlg.oChkPagados->setChecked(!f.lPendientes);
    dlg.SetOutput(nOutput);
    dlg.ShowModal();
}

// TFrmEfectosAsignar -------------------------------------------------------------------------------------

TFrmEfectosAsignar::TFrmEfectosAsignar(QWidget* owner, const AsignacionEfectos& datos)
    : TForm(owner), oDatos(datos) {
    // A process dialog: its fields are what the assignment runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Creación de efectos comerciales"));
    nHelpId = kHelpCartera;
    // It works to the end once started.
    OnClose = [this](TForm&) { return !lTrabajando; };
}

void TFrmEfectosAsignar::CreateForm() {
    auto* v = new QVBoxLayout(this);
    // The last argument preselects Pagos when the type is 2.
    QGroupBox* gOper = cartera::cobrosPagos(this, u8"Operación", oRadCobros, oRadPagos, oDatos.nTipo == 2);
    v->addWidget(gOper, 0, Qt::AlignLeft);
    oFecIni = fecha(this, oDatos.dFecIni);
    oFecFin = fecha(this, oDatos.dFecFin);
    oVtoIni = fecha(this, oDatos.dVtoIni);
    oVtoFin = fecha(this, oDatos.dVtoFin);
    QGroupBox* gFec = rango(this, u8"Fecha Operación", oFecIni, oFecFin);
    QGroupBox* gVto = rango(this, u8"Fecha Vencimiento", oVtoIni, oVtoFin);
    v->addWidget(gFec);
    v->addWidget(gVto);
    // These groups are disabled while the process runs; the buttons are disabled separately in
    // BtnOkClick.
    aGrupos = {gOper, gFec, gVto};
    auto* h = new QHBoxLayout;
    oFecApuntes = fecha(this, oDatos.dFechaApuntes);
    h->addWidget(new QLabel(q(u8"Fecha de los apuntes contables:"), this));
    h->addWidget(oFecApuntes);
    h->addStretch(1);
    v->addLayout(h);
    oBarra = new TProgressBar(this);
    v->addWidget(oBarra);
    auto* gNota = new QGroupBox(q(u8"Nota importante:"), this);
    auto* ln = new QVBoxLayout(gNota);
    ln->addWidget(nota(gNota, ansi(u8"Los efectos comerciales que no estén retenidos y se encuentren en estado "
                                   u8"'Sin asignar' pasarán a estado 'Por gestionar' o, si son efectos a cobrar "
                                   u8"girados, a 'Pendiente de acepto'.\r\n\r\nEl proceso genera los apuntes "
                                   u8"contables que traspasan los saldos de clientes y proveedores a sus cuentas "
                                   u8"equivalentes de efectos comerciales.\r\n\r\nEl proceso no se puede deshacer en "
                                   u8"su conjunto (sólo efecto a efecto).")));
    v->addWidget(gNota);
    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "Aceptar", "Cancelar", [this] { BtnOkClick(); });
}

void TFrmEfectosAsignar::BtnOkClick() {
    // With no service, or while already running, the click does nothing. Otherwise CheckControls
    // and then the mandatory entry date are checked, and either can stop it.
    if (!OSRV || lTrabajando || !CheckControls() ||
        !cartera::fechaObligatoria(oFecApuntes, ansi(u8"La fecha de los apuntes contables no puede quedar en blanco.")))
        return;
    AsignacionEfectos a;
    a.nTipo = oRadPagos->isChecked() ? 2 : 1;
    a.dFecIni = oFecIni->GetDate().value_or(kEmptyDay);
    a.dFecFin = oFecFin->GetDate().value_or(kEmptyDay);
    a.dVtoIni = oVtoIni->GetDate().value_or(kEmptyDay);
    a.dVtoFin = oVtoFin->GetDate().value_or(kEmptyDay);
    a.dFechaApuntes = oFecApuntes->GetDate().value_or(kEmptyDay);
    // The assignment runs synchronously inside this call. The flag and the disabled controls block
    // a second start or a close while the progress bar moves.
    lTrabajando = true;
    for (QWidget* w : aGrupos) w->setEnabled(false);
    oBtnOk->setEnabled(false);
    oBtnCancel->setEnabled(false);
    // The result text is shown whatever was assigned, and the dialog always ends with OK, so the
    // page reloads.
    const ResultadoAsignacion r = AsignaEfectos(*OSRV, a, oBarra);
    interaction().info(r.Texto(), "");
    lTrabajando = false;
    End(kResultOk);
}

// TFrmCarteraNewEstado -------------------------------------------------------------------------------------

TFrmCarteraNewEstado::TFrmCarteraNewEstado(QWidget* owner, int tipo, std::int32_t fecha, bool comercial,
                                           bool girado, int actual)
    : TForm(owner), nTipo(tipo), nActual(actual), dFecha(fecha), lComercial(comercial), lGirado(girado) {
    SetCaption("Nuevo estado para efecto en cartera");
    nHelpId = kHelpCartera;
}

void TFrmCarteraNewEstado::CreateForm() {
    // The offered states come from EstadosPosibles for the type, commercial and drawn flags and
    // the current state; combo index i stands for aEstados[i].
    aEstados = EstadosPosibles(nTipo, lComercial, lGirado, nActual);
    const std::vector<std::string> nombres = OSRV ? OSRV->ArrayEstadoEfectos(false) : std::vector<std::string>();
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCboEstado = new QComboBox(this);
    for (int e : aEstados) {
        // Names are taken by state number from the service's list. A number beyond that list
        // passes an empty name to nombreEstadoEfecto.
        const std::string n = e < static_cast<int>(nombres.size()) ? nombres[static_cast<std::size_t>(e)] : "";
        oCboEstado->addItem(toQString(nombreEstadoEfecto(n, e, nTipo)));
    }
    oFecha = fecha(this, dFecha);
    oCboBanco = new QComboBox(this);
    oCboBanco->setMinimumWidth(260);
    if (OSRV)
        for (const std::string& b : OSRV->ArrayBancos(true, &aCuentasBanco)) oCboBanco->addItem(toQString(b));
    g->addWidget(new QLabel(QStringLiteral("Nuevos estados posibles"), this), 0, 0);
    g->addWidget(oCboEstado, 0, 1);
    g->addWidget(new QLabel(q(u8"Fecha operación"), this), 1, 0);
    g->addWidget(oFecha, 1, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Banco"), this), 2, 0);
    g->addWidget(oCboBanco, 2, 1);
    v->addLayout(g);
    v->addWidget(nota(
        this,
        ansi(u8"En la lista de estados sólo se le mostrarán aquellos estados factibles. Tenga en cuenta que las "
             u8"operaciones que no conllevan ningún tipo de efecto comercial sólo pueden pasar a los estados de "
             u8"<b>Cobrado/Pagado</b> o <b>Incobrable</>.\r\n\r\nLos estados de <b>Gestión de Cobro/Pago</b> y "
             u8"<b>Gesstión por descuento</b> sólo pueden establecerse creando una remesa.\r\n\r\n<b>¡Atención!</b> "
             u8"Esta operación es grabada inmediatamente al pulsar <b>Aceptar</b>.  La cancelación de la edición del "
             u8"efecto no impedirá que este nuevo estado sea asignado."),
        true));
    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "Aceptar", "Cancelar", [this] { BtnOkClick(); });
    oBtnOk->setEnabled(!soloLectura());
    connect(oCboEstado, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { CambiaEstado(); });
    // CambiaEstado is also called directly, because setting an index that is already current emits
    // no change signal.
    if (!aEstados.empty()) oCboEstado->setCurrentIndex(0);
    CambiaEstado();
}

void TFrmCarteraNewEstado::CambiaEstado() {
    const int i = oCboEstado->currentIndex();
    // Only state 7 uses a bank, so the bank combo is enabled only for it.
    oCboBanco->setEnabled(i >= 0 && aEstados[static_cast<std::size_t>(i)] == 7);
}

EleccionEstado TFrmCarteraNewEstado::Eleccion() const {
    EleccionEstado e;
    const int i = oCboEstado->currentIndex();
    // An index outside aEstados gives state 0.
    e.nEstado = i >= 0 && i < static_cast<int>(aEstados.size()) ? aEstados[static_cast<std::size_t>(i)] : 0;
    e.nEstadoOld = nActual;
    e.dFecha = oFecha->GetDate().value_or(kEmptyDay);
    const int b = oCboBanco->currentIndex();
    if (b >= 0) {
        // The bank code is taken from the combo's "code: name" text, and the account from
        // aCuentasBanco at the same index when there is one. This is filled even while the combo
        // is disabled.
        e.nBanco = codigoDeItem(fromQString(oCboBanco->currentText()));
        if (b < static_cast<int>(aCuentasBanco.size())) e.cCuentaBanco = aCuentasBanco[static_cast<std::size_t>(b)];
    }
    return e;
}

void TFrmCarteraNewEstado::BtnOkClick() {
    // The date range is checked first, then the choice; any message keeps the dialog open.
    if (!cartera::fechaEnRango(oFecha)) return;
    if (auto m = CompruebaEleccion(Eleccion())) {
        interaction().warning(*m, "");
        return;
    }
    End(kResultOk);
}

// TFrmCarteraEdit ----------------------------------------------------------------------------------------------

TFrmCarteraEdit::TFrmCarteraEdit(QWidget* owner, DataSet& filas, int tipo) : TForm(owner) {
    SetCaption(ansi(u8"Edición de efectos"));
    nHelpId = kHelpCartera;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // EdicionEfecto works on the page's dataset, so its changes show in the page's browse after a
    // repaint.
    if (OSRV) oEdicion = std::make_unique<EdicionEfecto>(*OSRV, filas, tipo);
}

TFrmCarteraEdit::~TFrmCarteraEdit() {
    // The history browse is detached from its dataset before oEdicion and what it owns are
    // destroyed.
    if (oHistoria) oHistoria->SetDataSet(nullptr);
}

void TFrmCarteraEdit::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oPaginas = new QTabWidget(this);
    v->addWidget(oPaginas, 1);

    // Información.
    auto* pInfo = new QWidget(oPaginas);
    auto* vi = new QVBoxLayout(pInfo);
    auto* fila = new QHBoxLayout;
    fila->addWidget(cartera::cobrosPagos(pInfo, u8"Operación", oRadCobros, oRadPagos));
    // The operation radios only display the item's type.
    for (QRadioButton* r : {oRadCobros, oRadPagos}) {
        r->setEnabled(false);
        r->setToolTip(QStringLiteral("Campo no editable"));
    }
    auto* gTipo = new QGroupBox(QStringLiteral("Tipo de efecto"), pInfo);
    auto* lt = new QHBoxLayout(gTipo);
    oTipoEfecto = lectura(gTipo, 20);
    lt->addWidget(oTipoEfecto);
    fila->addWidget(gTipo);
    auto* gEstado = new QGroupBox(QStringLiteral("Estado actual"), pInfo);
    auto* les = new QHBoxLayout(gEstado);
    oEstado = lectura(gEstado, 20, true);
    les->addWidget(oEstado);
    fila->addWidget(gEstado);
    vi->addLayout(fila);

    auto* fila2 = new QHBoxLayout;
    auto* gFechas = new QGroupBox(QStringLiteral("Fechas"), pInfo);
    auto* lf = new QGridLayout(gFechas);
    oFecha = fecha(gFechas, kEmptyDay);
    oVencim = fecha(gFechas, kEmptyDay);
    oFecPago = fecha(gFechas, kEmptyDay);
    // The operation and payment dates never change here; Refresca decides whether the due date
    // may.
    for (TDateEdit* d : {oFecha, oFecPago}) {
        d->setReadOnly(true);
        d->setFocusPolicy(Qt::NoFocus);
        d->setToolTip(QStringLiteral("Campo no editable"));
    }
    lf->addWidget(new QLabel(q(u8"Operación:"), gFechas), 0, 0);
    lf->addWidget(oFecha, 0, 1);
    lf->addWidget(new QLabel(QStringLiteral("Vencimiento:"), gFechas), 1, 0);
    lf->addWidget(oVencim, 1, 1);
    lf->addWidget(new QLabel(QStringLiteral("Pago:"), gFechas), 2, 0);
    lf->addWidget(oFecPago, 2, 1);
    fila2->addWidget(gFechas);
    auto* gTercero = new QGroupBox(QStringLiteral("Proveedor/Cliente"), pInfo);
    auto* lter = new QGridLayout(gTercero);
    oCuenta = lectura(gTercero, 11);
    oNombre = lectura(gTercero, 30);
    lter->addWidget(new QLabel(QStringLiteral("Cuenta:"), gTercero), 0, 0);
    lter->addWidget(oCuenta, 0, 1, Qt::AlignLeft);
    lter->addWidget(new QLabel(QStringLiteral("Nombre:"), gTercero), 1, 0);
    lter->addWidget(oNombre, 1, 1);
    fila2->addWidget(gTercero, 1);
    auto* gRemesa = new QGroupBox(QStringLiteral("Remesa"), pInfo);
    auto* lr = new QHBoxLayout(gRemesa);
    oRemesa = lectura(gRemesa, 8);
    lr->addWidget(oRemesa);
    fila2->addWidget(gRemesa);
    vi->addLayout(fila2);
    auto* gNota = new QGroupBox(QStringLiteral("Nota importante"), pInfo);
    auto* ln = new QVBoxLayout(gNota);
    ln->addWidget(nota(gNota, ansi(u8"Sólo se puede modificar el campo 'Retenido' (siempre) y la fecha de vencimiento "
                                   u8"(mientras el estado no supere 'Aceptado'). Los estados se cambian con los "
                                   u8"botones de la pestaña 'Estados'.")));
    vi->addWidget(gNota);
    vi->addStretch(1);
    oPaginas->addTab(pInfo, q(u8"Información"));

    // Estados.
    auto* pEstados = new QWidget(oPaginas);
    auto* he = new QHBoxLayout(pEstados);
    oHistoria = new TDBBrowse(pEstados);
    oHistoria->SetReadOnly(true);
    he->addWidget(oHistoria, 1);
    auto* be = new QVBoxLayout;
    oBtnNuevo = boton(pEstados, u8"Nuevo estado");
    oBtnBorra = boton(pEstados, u8"Eliminar última operación");
    oBtnAsiento = boton(pEstados, u8"Ver asiento contable seleccionado");
    for (QPushButton* b : {oBtnNuevo, oBtnBorra, oBtnAsiento}) be->addWidget(b);
    be->addStretch(1);
    he->addLayout(be);
    oPaginas->addTab(pEstados, QStringLiteral("Estados"));

    // Observaciones.
    auto* pObs = new QWidget(oPaginas);
    auto* vo = new QVBoxLayout(pObs);
    oNota = new TMemo(pObs);
    vo->addWidget(oNota);
    oPaginas->addTab(pObs, QStringLiteral("Observaciones"));

    auto* abajo = new QHBoxLayout;
    oChkRetenido = new QCheckBox(QStringLiteral("Retenido"), this);
    QFont negrita = oChkRetenido->font();
    negrita.setBold(true);
    oChkRetenido->setFont(negrita);
    abajo->addWidget(oChkRetenido);
    abajo->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    abajo->addWidget(oBtnOk);
    abajo->addWidget(oBtnCancel);
    v->addLayout(abajo);

    connect(oBtnNuevo, &QPushButton::clicked, this, [this] { NuevoEstado(); });
    connect(oBtnBorra, &QPushButton::clicked, this, [this] { BorraUltimo(); });
    connect(oBtnAsiento, &QPushButton::clicked, this, [this] { VerAsiento(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    connect(oNota, &QPlainTextEdit::textChanged, this, [this] { ColorNota(); });
    // What "Aceptar" saves; a new state is written at once, and the history
    // shows what is stored.
    for (QWidget* w : std::initializer_list<QWidget*>{oVencim, oNota, oChkRetenido}) WatchChanges(w);
    IgnoreChanges(oHistoria);
}

bool TFrmCarteraEdit::Edit() {
    // If the item cannot be opened, Edit returns false without showing anything.
    if (!oEdicion || !oEdicion->Abre()) return false;
    // The controls must exist before they are filled.
    EnsureCreated();
    EdicionEfecto& e = *oEdicion;
    (e.nTipo() == 2 ? oRadPagos : oRadCobros)->setChecked(true);
    oTipoEfecto->setText(toQString(e.cTipoEfecto()));
    oFecha->SetDate(e.dFecha());
    oVencim->SetDate(e.dFecVencim());
    oCuenta->setText(toQString(e.cCuenta()));
    oNombre->setText(toQString(e.cNombre()));
    oRemesa->setText(e.nRemesa() != 0 ? QString::number(e.nRemesa()) : QString());
    oChkRetenido->setChecked(e.lRetenido());
    oNota->SetText(e.cNota);
    // The history columns are set only when there is a history dataset.
    if (DataSet* h = e.oHistoria()) {
        oHistoria->SetDataSet(h);
        oHistoria->SetColumns({fieldColumn("Fecha", "FechaOp", 90), fieldColumn("Nuevo estado", "EstadoNewDes", 200),
                               fieldColumn("Asiento", "AsientoGen", 80)});
    }
    Refresca();
    ColorNota();
    // Edit returns true whatever the answer; the caller reads nAsientoVer to know whether to open
    // an entry.
    ShowModal();
    // Whatever the answer, the effect object is done with and the row shows
    // what is stored.
    oHistoria->SetDataSet(nullptr);
    return true;
}

void TFrmCarteraEdit::Refresca() {
    EdicionEfecto& e = *oEdicion;
    oEstado->setText(toQString(e.cEstado()));
    oFecPago->SetDate(e.dFecPago());
    // The due date is editable as EdicionEfecto decides; otherwise it is read-only and skipped by
    // focus.
    const bool vence = e.VencimientoEditable();
    oVencim->setReadOnly(!vence);
    oVencim->setFocusPolicy(vence ? Qt::StrongFocus : Qt::NoFocus);
    oVencim->setToolTip(vence ? QString() : QStringLiteral("Campo no editable"));
    const bool lectura = soloLectura();
    const bool historia = e.HayHistoria();
    oBtnNuevo->setEnabled(!lectura);
    // Deleting and viewing need at least one history row. Read-only mode disables every button
    // that changes data but leaves viewing.
    oBtnBorra->setEnabled(historia && !lectura);
    oBtnAsiento->setEnabled(historia);
    oBtnOk->setEnabled(!lectura);
}

void TFrmCarteraEdit::ColorNota() {
    // The notes tab takes colour value 255 when the note has text, and the default colour when it
    // is empty.
    const int i = oPaginas->indexOf(oNota->parentWidget());
    oPaginas->tabBar()->setTabTextColor(i, oNota->toPlainText().isEmpty() ? QColor() : fromColorRef(255));
}

void TFrmCarteraEdit::NuevoEstado() {
    EdicionEfecto& e = *oEdicion;
    // A refusal text from PuedeNuevoEstado is shown, and the state dialog is not opened.
    if (auto no = e.PuedeNuevoEstado()) {
        interaction().warning(*no, "");
        return;
    }
    TFrmCarteraNewEstado dlg(this, e.nTipo(), cartera::fechaPropuesta(), e.lComercial(), e.lGirado(), e.nEstado());
    if (dlg.ShowModal() != kResultOk) return;
    // The choice is applied through EdicionEfecto as soon as the state dialog is accepted,
    // regardless of this dialog's Aceptar.
    e.NuevoEstado(dlg.Eleccion());
    Refresca();
}

void TFrmCarteraEdit::BorraUltimo() {
    if (!interaction().yesNo(
            ansi(u8"¡Atención! Esta operación es realizada inmediatamente al pulsar el botón de 'Si'. La cancelación "
                 u8"posterior de la edición no impedirá que este movimiento no sea anulado.\r\n\r\n¿Desea continuar?"),
            ""))
        return;
    // Applied straight after the "Sí" answer, then the display is refreshed.
    oEdicion->BorraUltimoEstado();
    Refresca();
}

void TFrmCarteraEdit::VerAsiento() {
    const std::int64_t asiento = oEdicion->AsientoSeleccionado();
    if (asiento == 0) return;
    // Leaving for the entry drops what "Aceptar" would save: asked as Escape asks.
    if (!ConfirmDiscard()) return;
    // The caller opens the entry once the dialog has closed; ending with Cancel saves nothing
    // else.
    nAsientoVer = asiento;
    End(kResultCancel);
}

void TFrmCarteraEdit::BtnOkClick() {
    if (!CheckControls()) return;
    EdicionEfecto& e = *oEdicion;
    // An empty due date becomes kEmptyDay, and CompruebaVencimiento judges it.
    const std::int32_t vence = oVencim->GetDate().value_or(kEmptyDay);
    if (auto m = e.CompruebaVencimiento(vence)) {
        interaction().warning(*m, "");
        refocus(oVencim);
        return;
    }
    // The retained flag, due date and note are saved together.
    e.Acepta(oChkRetenido->isChecked(), vence, oNota->GetText());
    End(kResultOk);
}

// TFrmCarteraFusion --------------------------------------------------------------------------------------------

TFrmCarteraFusion::TFrmCarteraFusion(QWidget* owner) : TForm(owner) {
    // A process dialog: its fields are what the merge runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Fusión de efectos a cobrar"));
    nHelpId = kHelpCartera;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    if (OSRV) {
        oFusion = std::make_unique<FusionCartera>(*OSRV);
        // The merge date starts at the proposed date before the form exists; CreateForm shows it.
        oFusion->dFecha = cartera::fechaPropuesta();
    }
}

TFrmCarteraFusion::~TFrmCarteraFusion() {
    // The items browse is detached before oFusion, which owns its dataset, is destroyed.
    if (oEfectos) oEfectos->SetDataSet(nullptr);
}

void TFrmCarteraFusion::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* gCliente = new QGroupBox(QStringLiteral("Cliente/Deudor"), this);
    auto* lc = new QHBoxLayout(gCliente);
    oCodigo = new TEdit(gCliente);
    oCodigo->SetMaxLen(10);
    oCodigo->SetUpper(true);
    anchoCampo(oCodigo, 10);
    seleccionaAlEntrar(oCodigo);
    oBtnCliente = botonPuntos(gCliente);
    oCuenta = lectura(gCliente, 11, true);
    oNombre = lectura(gCliente, 26, true);
    lc->addWidget(oCodigo);
    lc->addWidget(oBtnCliente);
    lc->addWidget(oCuenta);
    lc->addWidget(oNombre, 1);
    arriba->addWidget(gCliente, 1);
    auto* gForma = new QGroupBox(QStringLiteral("Forma de pago"), this);
    auto* lf = new QHBoxLayout(gForma);
    oCboForma = new QComboBox(gForma);
    if (oFusion)
        for (const std::string& f : oFusion->aFormas) oCboForma->addItem(toQString(f));
    // No form of payment is selected at first; the −1 index reaches the merge as nForma.
    oCboForma->setCurrentIndex(-1);
    lf->addWidget(oCboForma);
    arriba->addWidget(gForma);
    v->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* lo = new QGridLayout(gOpc);
    oFecha = fecha(gOpc, oFusion ? oFusion->dFecha : kEmptyDay);
    oIngresos = new TNumEdit(gOpc, {}, "@E 999,999,999.99");
    anchoCampo(oIngresos, 14);
    oTotal = lectura(gOpc, 14, true);
    oTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Clears the "Campo no editable" tooltip that lectura gave the total.
    oTotal->setToolTip(QString());
    lo->addWidget(new QLabel(QStringLiteral("Fecha:"), gOpc), 0, 0);
    lo->addWidget(oFecha, 0, 1);
    lo->addWidget(new QLabel(QStringLiteral("Ingresos:"), gOpc), 1, 0);
    lo->addWidget(oIngresos, 1, 1);
    lo->addWidget(new QLabel(QStringLiteral("Total:"), gOpc), 2, 0);
    lo->addWidget(oTotal, 2, 1);
    medio->addWidget(gOpc);
    auto* gVtos = new QGroupBox(QStringLiteral("Vencimientos"), this);
    auto* lv = new QGridLayout(gVtos);
    lv->addWidget(new QLabel(QStringLiteral("Fecha "), gVtos), 0, 1);
    lv->addWidget(new QLabel(QStringLiteral("Importe "), gVtos), 0, 2);
    oContado = new TNumEdit(gVtos, {}, kPicImporte);
    anchoCampo(oContado, 14);
    lv->addWidget(new QLabel(QStringLiteral("Contado"), gVtos), 1, 0);
    lv->addWidget(oContado, 1, 2);
    // Three due rows; indexes 0 to 2 match the arrays of Vencimientos.
    for (int i = 0; i < 3; ++i) {
        oVtoFecha[i] = fecha(gVtos, kEmptyDay);
        oVtoImporte[i] = new TNumEdit(gVtos, {}, kPicImporte);
        anchoCampo(oVtoImporte[i], 14);
        lv->addWidget(new QLabel(QString::number(i + 1), gVtos), i + 2, 0);
        lv->addWidget(oVtoFecha[i], i + 2, 1);
        lv->addWidget(oVtoImporte[i], i + 2, 2);
    }
    medio->addWidget(gVtos);
    medio->addStretch(1);
    v->addLayout(medio);

    auto* gEfectos = new QGroupBox(QStringLiteral("Efectos susceptibles de fusionar"), this);
    auto* le = new QHBoxLayout(gEfectos);
    oEfectos = new TDBBrowse(gEfectos);
    oEfectos->SetReadOnly(true);
    if (oFusion) {
        oEfectos->SetDataSet(&oFusion->oRSEfectos);
        BrowseColumn importe = fieldColumn("Importe", "Importe", 110, Qt::AlignRight | Qt::AlignVCenter);
        importe.cPicture = "@E 999,999,999.99";
        BrowseColumn estado;
        estado.cHeading = "Estado";
        estado.nWidth = 60;
        estado.kind = BrowseColumn::Kind::TickCross;
        FusionCartera* fusion = oFusion.get();
        estado.bData = [fusion](const DataSet::Row& r) {
            const int pos = fusion->oRSEfectos.FieldPos("Estado");
            return Value::logical(pos > 0 && r[pos - 1].deref().asInteger() == 1);
        };
        oEfectos->SetColumns({fieldColumn("Fecha Op.", "Fecha", 85), fieldColumn("Fecha Vto.", "FecVencim", 85),
                              importe, estado, fieldColumn(ansi(u8"Descripción"), "Concepto", 260)});
    }
    oEfectos->setMinimumHeight(160);
    le->addWidget(oEfectos, 1);
    oBtnEstado = boton(gEfectos, u8"Estado");
    le->addWidget(oBtnEstado, 0, Qt::AlignTop);
    v->addWidget(gEfectos, 1);

    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "Aceptar", "Cancelar", [this] { BtnOkClick(); });
    // OK stays disabled until Calcula finds that PuedeAceptar holds.
    oBtnOk->setEnabled(false);

    // When the code field is left, the lookup without the selector runs only if focus is then on
    // the client button.
    new FieldLeave(oCodigo, oBtnCancel, [this] {
        if (QApplication::focusWidget() == oBtnCliente) BuscaCliente(false);
    });
    connect(oBtnCliente, &QPushButton::clicked, this, [this] { BuscaCliente(true); });
    connect(oCboForma, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Calcula(); });
    connect(oIngresos, &QLineEdit::editingFinished, this, [this] { Calcula(); });
    connect(oFecha, &QLineEdit::editingFinished, this, [this] { Calcula(); });
    connect(oBtnEstado, &QPushButton::clicked, this, [this] { CambiaEstado(); });
    oEfectos->OnDblClick = [this] { CambiaEstado(); };
    // Return, Enter and Space switch the current item's state; any other key is left to the browse
    // by returning false.
    oEfectos->OnKeyDown = [this](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
        CambiaEstado();
        return true;
    };
    // The first calculation fills the total, the due rows and the OK state.
    Calcula();
}

bool TFrmCarteraFusion::Edit() {
    if (!oFusion) return false;
    if (ShowModal() != kResultOk) return false;
    // The merge runs only after OK, and its result is what Edit returns.
    return oFusion->Fusiona();
}

void TFrmCarteraFusion::BuscaCliente(bool selector) {
    if (!oFusion) return;
    // A found client's number replaces the typed code. A failed typed lookup clears the field,
    // while a cancelled selector leaves it as it was. The account and name are shown from oFusion
    // either way.
    if (oFusion->BuscaCliente(fromQString(oCodigo->text()), selector)) {
        oCodigo->SetText(std::to_string(oFusion->nTercero));
    } else if (!selector) {
        oCodigo->clear();
    }
    oCuenta->setText(toQString(oFusion->cCuenta));
    oNombre->setText(toQString(oFusion->cNombre));
    Calcula();
}

void TFrmCarteraFusion::CambiaEstado() {
    if (!oFusion) return;
    oFusion->CambiaEstado();
    oEfectos->viewport()->update();
    Calcula();
}

void TFrmCarteraFusion::Calcula() {
    if (!oFusion) return;
    // The controls are copied into oFusion before it recalculates: an empty income becomes 0, and
    // an empty date keeps the previous one.
    oFusion->nForma = oCboForma->currentIndex();
    oFusion->nIngresos = oIngresos->GetValue().value_or(0);
    oFusion->dFecha = oFecha->GetDate().value_or(oFusion->dFecha);
    oFusion->Calcula();
    oTotal->setText(toQString(displayText(Value::number(oFusion->nTotal, 0, 2), "@E 999,999,999.99")));
    // The due rows are rewritten from the calculation; leeVencimientos reads them back only on
    // Aceptar.
    muestraVencimientos();
    oBtnOk->setEnabled(oFusion->PuedeAceptar());
}

void TFrmCarteraFusion::muestraVencimientos() {
    const Vencimientos& v = oFusion->oVtos;
    oContado->SetValue(v.contado);
    for (std::size_t i = 0; i < 3; ++i) {
        oVtoFecha[i]->SetDate(v.fecha[i]);
        oVtoImporte[i]->SetValue(v.importe[i]);
    }
}

void TFrmCarteraFusion::leeVencimientos() {
    Vencimientos& v = oFusion->oVtos;
    // Amounts are rounded to 2 decimals; empty fields become 0 or kEmptyDay.
    v.contado = Round(oContado->GetValue().value_or(0), 2);
    for (std::size_t i = 0; i < 3; ++i) {
        v.fecha[i] = oVtoFecha[i]->GetDate().value_or(kEmptyDay);
        v.importe[i] = Round(oVtoImporte[i]->GetValue().value_or(0), 2);
    }
}

void TFrmCarteraFusion::BtnOkClick() {
    if (!oFusion || !CheckControls() || !oFusion->PuedeAceptar() ||
        !cartera::fechaObligatoria(oFecha, ansi(u8"La fecha de la fusión no puede quedar en blanco.")))
        return;
    // The due rows as the user left them are read before Comprueba checks them.
    leeVencimientos();
    if (auto m = oFusion->Comprueba()) {
        interaction().warning(*m, "");
        return;
    }
    End(kResultOk);
}

// TFrmCarteraPrint ---------------------------------------------------------------------------------------------

TFrmCarteraPrint::TFrmCarteraPrint(QWidget* owner) : TFormPrint(owner) {
    SetCaption("Informes de Cartera");
    nHelpId = kHelpCartera;
}

void TFrmCarteraPrint::SetOutput(int output) {
    // Outputs outside 1 to 3 fall back to 1; BtnOkClick treats 1 as preview, 2 as print and
    // anything else as export.
    nOutput_ = output >= 1 && output <= 3 ? output : 1;
    const char8_t* titulos[] = {u8"Previsualizacion de Informes de Cartera", u8"Impresión de Informes de Cartera",
                                u8"Exporación a Excel de Informes de Cartera"};
    SetCaption(ansi(titulos[nOutput_ - 1]));
}

void TFrmCarteraPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(cartera::cobrosPagos(this, u8"Tipo", oRadCobros, oRadPagos));
    auto* gImp = new QGroupBox(q(u8"Impresión"), this);
    auto* li = new QHBoxLayout(gImp);
    oEdNumPag = new QSpinBox(gImp);
    oEdNumPag->setRange(1, 9999999);
    oEdNumPag->setValue(1);
    auto* lPag = new QLabel(q(u8"Página inicial:"), gImp);
    lPag->setBuddy(oEdNumPag);
    li->addWidget(lPag);
    li->addWidget(oEdNumPag);
    arriba->addWidget(gImp);
    arriba->addStretch(1);
    v->addLayout(arriba);

    auto lista = [this](std::u8string_view titulo, const std::vector<std::string>& nombres, QListWidget*& l) {
        auto* g = new QGroupBox(q(titulo), this);
        auto* lg = new QVBoxLayout(g);
        l = new QListWidget(g);
        for (const std::string& n : nombres) {
            auto* it = new QListWidgetItem(toQString(n), l);
            // Every item is checkable and starts checked, so all forms of payment and states are
            // included unless unticked.
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Checked);
        }
        lg->addWidget(l);
        auto* hb = new QHBoxLayout;
        QPushButton* todos = boton(g, u8"Seleccionar todos");
        QPushButton* ninguno = boton(g, u8"Desseleccionar todos");
        hb->addWidget(todos);
        hb->addWidget(ninguno);
        lg->addLayout(hb);
        // The lambdas capture a copy of the list pointer taken once the member has been set.
        QListWidget* lw = l;
        auto marca = [lw](Qt::CheckState s) {
            for (int i = 0; i < lw->count(); ++i) lw->item(i)->setCheckState(s);
        };
        connect(todos, &QPushButton::clicked, this, [marca] { marca(Qt::Checked); });
        connect(ninguno, &QPushButton::clicked, this, [marca] { marca(Qt::Unchecked); });
        return g;
    };
    auto* listas = new QHBoxLayout;
    listas->addWidget(lista(u8"Forma de pago", OSRV ? OSRV->ArrayTipoEfectos(false) : std::vector<std::string>(),
                            oLstTipos));
    listas->addWidget(
        lista(u8"Estados", OSRV ? OSRV->ArrayEstadoEfectos(false) : std::vector<std::string>(), oLstEstados));
    v->addLayout(listas);

    // The date ranges default to the service's period year; without a service the period is 0.
    const int periodo = OSRV ? OSRV->Periodo() : 0;
    auto fechas = [this, periodo](std::u8string_view titulo, TDateEdit*& ini, TDateEdit*& fin) {
        auto* g = new QGroupBox(q(titulo), this);
        auto* l = new QHBoxLayout(g);
        ini = fecha(g, dayNumber(periodo, 1, 1));
        fin = fecha(g, dayNumber(periodo, 12, 31));
        l->addWidget(new QLabel(QStringLiteral("Inicial:"), g));
        l->addWidget(ini);
        l->addWidget(new QLabel(QStringLiteral("Final:"), g));
        l->addWidget(fin);
        return g;
    };
    auto* filaFechas = new QHBoxLayout;
    filaFechas->addWidget(fechas(u8"Fecha operación", oFecIni, oFecFin));
    filaFechas->addWidget(fechas(u8"Fecha de vencimiento", oVtoIni, oVtoFin));
    v->addLayout(filaFechas);

    auto* abajo = new QHBoxLayout;
    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* lo = new QVBoxLayout(gOpc);
    oChkPagados = new QCheckBox(QStringLiteral("Incluir efectos pagados"), gOpc);
    oChkRetenidos = new QCheckBox(q(u8"Sólo retenidos"), gOpc);
    lo->addWidget(oChkPagados);
    lo->addWidget(oChkRetenidos);
    abajo->addWidget(gOpc);
    auto* gOrden = new QGroupBox(q(u8"Ordenación"), this);
    auto* lor = new QVBoxLayout(gOrden);
    oRadOrdenFecha = new QRadioButton(q(u8"Fecha de operación"), gOrden);
    oRadOrdenVto = new QRadioButton(QStringLiteral("Fecha de vencimiento"), gOrden);
    oRadOrdenFecha->setChecked(true);
    lor->addWidget(oRadOrdenFecha);
    lor->addWidget(oRadOrdenVto);
    abajo->addWidget(gOrden);
    auto* gSub = new QGroupBox(QStringLiteral("Subtotales"), this);
    auto* ls = new QHBoxLayout(gSub);
    oRadSubCuenta = new QRadioButton(QStringLiteral("Por cuenta contable"), gSub);
    oRadSubForma = new QRadioButton(QStringLiteral("Por forma de pago"), gSub);
    oRadSubNinguno = new QRadioButton(QStringLiteral("Ninguno"), gSub);
    oRadSubNinguno->setChecked(true);
    for (QRadioButton* r : {oRadSubCuenta, oRadSubForma, oRadSubNinguno}) ls->addWidget(r);
    abajo->addWidget(gSub);
    v->addLayout(abajo);

    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "Aceptar", "Cancelar", [this] { BtnOkClick(); });
}

OpcionesCartera TFrmCarteraPrint::Opciones() const {
    OpcionesCartera o;
    o.nTipo = oRadPagos->isChecked() ? 2 : 1;
    o.nOrden = oRadOrdenVto->isChecked() ? 2 : 1;
    o.dFecIni = oFecIni->GetDate().value_or(kEmptyDay);
    o.dFecFin = oFecFin->GetDate().value_or(kEmptyDay);
    o.dVtoIni = oVtoIni->GetDate().value_or(kEmptyDay);
    o.dVtoFin = oVtoFin->GetDate().value_or(kEmptyDay);
    // Names and ticks are read in parallel, in the items' order.
    auto lee = [](QListWidget* l, std::vector<std::string>& nombres, std::vector<bool>& marcas) {
        for (int i = 0; i < l->count(); ++i) {
            nombres.push_back(fromQString(l->item(i)->text()));
            marcas.push_back(l->item(i)->checkState() == Qt::Checked);
        }
    };
    lee(oLstTipos, o.aTipos, o.aTiposMarca);
    lee(oLstEstados, o.aEstados, o.aEstadosMarca);
    o.lPagados = oChkPagados->isChecked();
    o.lRetenidos = oChkRetenidos->isChecked();
    // Subtotals: 1 by account, 2 by form of payment, 0 for none.
    o.nSubtotal = oRadSubCuenta->isChecked() ? 1 : oRadSubForma->isChecked() ? 2 : 0;
    return o;
}

void TFrmCarteraPrint::BtnOkClick() {
    if (!OSRV || !CheckControls()) return;
    const OpcionesCartera o = Opciones();
    std::unique_ptr<DataSet> filas;
    {
        // The wait cursor lasts only for the query; the block ends it before the report is built.
        WaitCursor espera;
        filas = OSRV->ListadoCartera(o.Criterios());
    }
    // With no rows object the dialog stays open.
    if (!filas) return;
    std::unique_ptr<TReport> rep = informeCartera(*filas, o, empresaInforme(), cartera::pijama(), oEdNumPag->value());
    switch (nOutput_) {
        case 1:
            // The last page is passed to LastPagePrinted only when the preview or print reports
            // success.
            if (previewReport(*rep, cartera::impresora(), this)) LastPagePrinted(rep->lastPage());
            break;
        case 2:
            if (printReport(*rep, cartera::impresora())) LastPagePrinted(rep->lastPage());
            break;
        default: excelReport(*rep, oExcelOpener); break;
    }
    // The dialog ends with OK once any output has been attempted.
    End(kResultOk);
}

}  // namespace tallyra
