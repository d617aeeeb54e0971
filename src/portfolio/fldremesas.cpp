/*
 * Implements the bank remittance page, plus its dialogs for creating a remittance, editing one and
 * collecting the data each state step needs. The page owns a ListaRemesas whose record set feeds
 * the browse. The filter controls write their values into that list, and Carga reloads it. Editing
 * builds a TFrmRemesaEdit for the selected id and drives it through Edit, which opens an
 * EdicionRemesa before any control is filled. Raising the state passes EdicionRemesa::SubeEstado a
 * callback that shows a TFrmRemesasPaso and returns its DatosPaso, or nothing when the user
 * cancels.
 */
#include "portfolio/fldremesas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "framework/valueformat.h"
#include "masterdata/paginas.h"
#include "portfolio/controlescartera.h"
#include "portfolio/edicionefecto.h"
#include "portfolio/frmremesasnorma34.h"
#include "portfolio/tremesa.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/frmprint.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

using cartera::azul;
using cartera::fecha;
using cartera::lectura;
using cartera::nota;
using cartera::q;

// Display picture shared by the step dialogs' amount fields and by the computed bank total, so
// typed and derived amounts are formatted alike.
constexpr const char* kPicPaso = "@E 999,999.99";

// A tooltip with its title, as the program's balloons show them.
void ayuda(QWidget* w, std::u8string_view titulo, std::u8string_view texto) {
    // Carriage returns are dropped before line feeds become <br>, so a CRLF text yields one break
    // per line. Escaping happens before the replace, so the inserted <br> tags are not escaped
    // themselves.
    QString t = q(texto);
    t.remove(QLatin1Char('\r'));
    w->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(
        q(titulo).toHtmlEscaped(), t.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
}

}  // namespace

// TFldRemesas ------------------------------------------------------------------------------------------------

TFldRemesas::TFldRemesas(QWidget* parent) : TFormFolder(parent) {
    lListsBooks = true;
    nImage = 27;
    nHelpId = kHelpRemesas;
}

TFldRemesas::~TFldRemesas() {
    // Detaches the browse from the list's record set, so the browse keeps no pointer into it once
    // the list is gone.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldRemesas::CreateForm() {
    SetCaption("Remesas bancarias");
    // Without a service object the page shows only its caption. Every later method returns early
    // while oLista is null.
    if (!OSRV) return;
    oLista = std::make_unique<ListaRemesas>(*OSRV);
    // Points into the list object, so it is only valid while oLista lives.
    oRSMain = &oLista->oRSMain;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* barra = new QHBoxLayout;
    auto* gOper = new QGroupBox(q(u8"Operación"), this);
    auto* lo = new QHBoxLayout(gOper);
    oCboOperacion = new QComboBox(gOper);
    // Items follow the order of aOperaciones. Filtra turns the selected index into nOperacion by
    // adding one, so the first item stands for operation 1.
    for (const std::string& o : oLista->aOperaciones) oCboOperacion->addItem(toQString(o));
    lo->addWidget(oCboOperacion);
    barra->addWidget(gOper);
    auto* gFec = new QGroupBox(q(u8"Fecha Operación"), this);
    auto* lf = new QHBoxLayout(gFec);
    oFecIni = fecha(gFec, oLista->dFecIni);
    oFecFin = fecha(gFec, oLista->dFecFin);
    lf->addWidget(new QLabel(QStringLiteral("Desde:"), gFec));
    lf->addWidget(oFecIni);
    lf->addWidget(new QLabel(QStringLiteral("Hasta:"), gFec));
    lf->addWidget(oFecFin);
    barra->addWidget(gFec);
    oChkVivas = new QCheckBox(q(u8"Sólo remesas vivas"), this);
    oChkVivas->setChecked(true);
    ayuda(oChkVivas, u8"Sólo remesas vivas",
          u8"Son remesas vivas aquellas que están pendientes\r\nde ser enviadas, pagadas o vencidas.");
    barra->addWidget(oChkVivas);
    barra->addStretch(1);
    v->addLayout(barra);

    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oLista->oRSMain);
    ListaRemesas* lista = oLista.get();
    // Builds a check column that is ticked when the named date field holds a day other than
    // kEmptyDay. FieldPos is 1-based and 0 means the field is absent, which shows as unchecked.
    // For example, a FieldPos of 5 reads r[4].
    auto marca = [lista](const char* titulo, const char* campo) {
        BrowseColumn c;
        c.cHeading = titulo;
        c.nWidth = 70;
        c.kind = BrowseColumn::Kind::Check;
        c.bData = [lista, campo](const DataSet::Row& r) {
            const int pos = lista->oRSMain.FieldPos(campo);
            return Value::logical(pos > 0 && r[pos - 1].deref().asDay() != kEmptyDay);
        };
        return c;
    };
    BrowseColumn banco;
    banco.cHeading = "Banco";
    banco.nWidth = 260;
    // Shows the bank's name rather than its id. If the record set has no BANCOID field, the column
    // shows empty text.
    banco.bData = [lista](const DataSet::Row& r) {
        const int pos = lista->oRSMain.FieldPos("BANCOID");
        return Value::text(pos > 0 ? lista->NombreBanco(r[pos - 1].deref().asInteger()) : "");
    };
    BrowseColumn fechaOp = fieldColumn("Fecha Op.", "FECHA", 85);
    fechaOp.cPicture = "99-99-9999";
    oBrowse->SetColumns({fieldColumn(ansi(u8"Código"), "REMESAID", 70, Qt::AlignRight | Qt::AlignVCenter), fechaOp,
                         banco, marca("Enviada", "FECENVIADA"), marca("Pagada", "FECCOBRADA"),
                         marca("Vencida", "FECVENCIDA")});
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetReadOnly(true);
    oBrowse->SetSortable(true);
    oBrowse->OnDblClick = [this] { RunAction("EditRecord", [this] { EditRecord(); }); };
    v->addWidget(oBrowse, 1);

    // Every filter control reloads the list. Date edits only do so on editingFinished, so typing a
    // date does not reload on each keystroke.
    connect(oCboOperacion, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Filtra(); });
    connect(oChkVivas, &QCheckBox::toggled, this, [this] { Filtra(); });
    for (TDateEdit* d : {oFecIni, oFecFin}) connect(d, &QLineEdit::editingFinished, this, [this] { Filtra(); });
    // This first load uses the list's own filter values. From here on, the controls write into
    // them only through Filtra.
    oLista->Carga();
}

void TFldRemesas::Filtra() {
    if (!oLista) return;
    // Index 0 becomes operation 1. An empty combo reports index -1, which gives 0.
    oLista->nOperacion = oCboOperacion->currentIndex() + 1;
    // A blank or unreadable date keeps the previous bound instead of clearing the range.
    oLista->dFecIni = oFecIni->GetDate().value_or(oLista->dFecIni);
    oLista->dFecFin = oFecFin->GetDate().value_or(oLista->dFecFin);
    oLista->lVivas = oChkVivas->isChecked();
    SetData();
}

void TFldRemesas::SetData() {
    // Clears the pending-refresh flag before the reload, so the reload itself satisfies the
    // request.
    lNeedRefresh = false;
    if (oLista) oLista->Carga();
}

void TFldRemesas::SetOptionLists() {
    SetBasicOptionLists(false, true);
}

void TFldRemesas::AddRecord() {
    if (!oLista || SOLOLECTURA()) return;
    // The new remittance dialog is seeded with the page's current operation and date range. The
    // dialog's oLista must be set before ShowModal, because its BtnOkClick does nothing while it
    // is null.
    TFrmRemesaNueva dlg(this, oLista->nOperacion, oLista->dFecIni, oLista->dFecFin);
    dlg.oLista = oLista.get();
    dlg.ShowModal();
    if (oBrowse) oBrowse->setFocus();
}

void TFldRemesas::EditRecord() {
    if (!oLista || oLista->Vacia()) return;
    {
        // The braces destroy the dialog, and the edit object it owns, before the list is reloaded
        // below.
        TFrmRemesaEdit dlg(this, oLista->RemesaId());
        dlg.Edit();
    }
    // Steps taken in the dialog stand even when it was cancelled: the list
    // shows them.
    SetData();
    if (oBrowse) oBrowse->setFocus();
}

void TFldRemesas::DeleteRecord() {
    if (!oLista || SOLOLECTURA() || oLista->Vacia()) return;
    oLista->Suprime();
    if (oBrowse) oBrowse->setFocus();
}

// nOutput 1 previews, 2 prints, and any other value exports to a spreadsheet. LastPagePrinted is
// updated only when preview or print returns true; the export path never touches it.
void TFldRemesas::Listado(int nOutput) {
    if (!oLista) return;
    std::unique_ptr<TReport> rep = oLista->Informe(empresaInforme(), TFormPrint::FirstPage());
    // A null report means there are no rows to list.
    if (!rep) {
        interaction().info(ansi(u8"Ningún dato a imprimir, proceso abortado"), "");
        return;
    }
    switch (nOutput) {
        case 1:
            if (previewReport(*rep, cartera::impresora(), this)) TFormPrint::LastPagePrinted(rep->lastPage());
            break;
        case 2:
            if (printReport(*rep, cartera::impresora())) TFormPrint::LastPagePrinted(rep->lastPage());
            break;
        default: excelReport(*rep); break;
    }
}

// TFrmRemesaNueva ----------------------------------------------------------------------------------------------

TFrmRemesaNueva::TFrmRemesaNueva(QWidget* owner, int operacion, std::int32_t desde, std::int32_t hasta)
    : TForm(owner), nOperacion(operacion), dDesde(desde), dHasta(hasta) {
    SetCaption(ansi(u8"Creación de nueva remesa"));
    nHelpId = kHelpRemesas;
}

void TFrmRemesaNueva::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gOper = new QGroupBox(q(u8"Operación"), this);
    auto* lo = new QVBoxLayout(gOper);
    // Options come from the service's remittance types, and option 1 is preselected. Without a
    // service object the group has no options.
    oRadOperacion = new TRadioGroup(gOper, {}, OSRV ? OSRV->ArrayTipoRemesas(false) : std::vector<std::string>());
    oRadOperacion->SetOption(1);
    lo->addWidget(oRadOperacion);
    v->addWidget(gOper);
    // Both range groups start from the page's dDesde and dHasta. The new date edits are written
    // through the pointer references, which sets the member fields passed in.
    auto rango = [this](std::u8string_view titulo, TDateEdit*& ini, TDateEdit*& fin) {
        auto* g = new QGroupBox(q(titulo), this);
        auto* l = new QHBoxLayout(g);
        ini = fecha(g, dDesde);
        fin = fecha(g, dHasta);
        l->addWidget(new QLabel(QStringLiteral("Desde:"), g));
        l->addWidget(ini);
        l->addWidget(new QLabel(QStringLiteral("Hasta:"), g));
        l->addWidget(fin);
        l->addStretch(1);
        return g;
    };
    v->addWidget(rango(u8"Fecha Operación cobro/pago", oFecIni, oFecFin));
    v->addWidget(rango(u8"Fecha Vencimiento cobro/pago", oVtoIni, oVtoFin));
    auto* fila = new QHBoxLayout;
    auto* gBanco = new QGroupBox(QStringLiteral("Banco"), this);
    auto* lb = new QHBoxLayout(gBanco);
    oCboBanco = new QComboBox(gBanco);
    oCboBanco->setMinimumWidth(260);
    if (OSRV)
        for (const std::string& b : OSRV->ArrayBancos(true)) oCboBanco->addItem(toQString(b));
    // Preselects the first bank when the list is not empty.
    if (oCboBanco->count() > 0) oCboBanco->setCurrentIndex(0);
    lb->addWidget(oCboBanco);
    fila->addWidget(gBanco, 1);
    auto* gFecha = new QGroupBox(QStringLiteral("Fecha remesa"), this);
    auto* lf = new QHBoxLayout(gFecha);
    oFecha = fecha(gFecha, cartera::fechaPropuesta());
    lf->addWidget(oFecha);
    fila->addWidget(gFecha);
    v->addLayout(fila);
    auto* gNota = new QGroupBox(q(u8"Nota importante:"), this);
    auto* ln = new QVBoxLayout(gNota);
    ln->addWidget(nota(gNota,
                       ansi(u8"Las remesas se crean con los efectos pendientes que no estén retenidos, según el tipo "
                            u8"de operación. Los efectos a cobrar han de estar 'Por gestionar' o 'Aceptado' (efectos "
                            u8"comerciales, aceptados cuando lo requieran); los efectos a pagar pueden estar 'Por "
                            u8"gestionar' o 'Sin asignar' y no han de ser necesariamente efectos comerciales.\r\n\r\n"
                            u8"La creación de la remesa no genera ningún apunte contable: los apuntes se generan al "
                            u8"enviar, cobrar o pagar la remesa, o al vencer sus efectos."),
                       false));
    v->addWidget(gNota);
    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "Aceptar", "Cancelar", [this] { BtnOkClick(); });
    cartera::tamanoNatural(this);
}

void TFrmRemesaNueva::BtnOkClick() {
    // A remittance without a date would be listed under no range of the page.
    if (!OSRV || !oLista || !CheckControls() ||
        !cartera::fechaObligatoria(oFecha, ansi(u8"La fecha de la remesa no puede quedar en blanco.")))
        return;
    // The bank id is read back out of the visible item text, so the combo items must keep the form
    // that codigoDeItem parses.
    const std::int64_t banco = codigoDeItem(fromQString(oCboBanco->currentText()));
    // Blank range bounds are passed on as kEmptyDay; Nueva decides what an open bound means.
    // GetOption returns the same numbering that SetOption(1) used above.
    oLista->Nueva(oRadOperacion->GetOption(), oFecha->GetDate().value_or(kEmptyDay), banco,
                  oFecIni->GetDate().value_or(kEmptyDay), oFecFin->GetDate().value_or(kEmptyDay),
                  oVtoIni->GetDate().value_or(kEmptyDay), oVtoFin->GetDate().value_or(kEmptyDay));
    End(kResultOk);
}

// TFrmRemesaEdit ---------------------------------------------------------------------------------------------------

TFrmRemesaEdit::TFrmRemesaEdit(QWidget* owner, std::int64_t remesa) : TForm(owner) {
    SetCaption(ansi(u8"Edición de remesa"));
    nHelpId = kHelpRemesas;
    // Without a service object oEdicion stays null, and Edit then returns false without showing
    // anything.
    if (OSRV) oEdicion = std::make_unique<EdicionRemesa>(*OSRV, remesa);
}

TFrmRemesaEdit::~TFrmRemesaEdit() {
    // Detaches the items browse from the remittance's record set, as the page does with its own
    // browse.
    if (oEfectos) oEfectos->SetDataSet(nullptr);
}

void TFrmRemesaEdit::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gRemesa = new QGroupBox(QStringLiteral("Remesa"), this);
    auto* g = new QGridLayout(gRemesa);
    oCodigo = lectura(gRemesa, 8);
    oOperacion = lectura(gRemesa, 30);
    // Starts empty; Edit fills in the stored date once the remittance is open.
    oFecha = fecha(gRemesa, kEmptyDay);
    ayuda(oFecha, u8"Fecha", u8"Solo editable cuando la remesa se encuentre en\r\nestado Creada");
    oCboBanco = new QComboBox(gRemesa);
    oCboBanco->setMinimumWidth(260);
    ayuda(oCboBanco, u8"Banco", u8"Solo editable cuando la remesa se encuentre en \r\nestado Creada");
    oEstado = lectura(gRemesa, 26, true, true);
    g->addWidget(new QLabel(QStringLiteral("Codigo"), gRemesa), 0, 0);
    g->addWidget(oCodigo, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(q(u8"Operación"), gRemesa), 0, 2);
    g->addWidget(oOperacion, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Fecha"), gRemesa), 1, 0);
    g->addWidget(oFecha, 1, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Banco"), gRemesa), 1, 2);
    g->addWidget(oCboBanco, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Estado"), gRemesa), 2, 0);
    g->addWidget(oEstado, 2, 1, 1, 3);
    auto* botones = new QVBoxLayout;
    oBtnSubir = new QPushButton(QStringLiteral("&Subir estado"), gRemesa);
    oBtnSubir->setAutoDefault(false);
    ayuda(oBtnSubir, u8"Subir estado",
          u8"Significa poner a le remesa en un nivel superior:\r\n- De Creada a Enviada\r\n- De Enviada a "
          u8"Cobrada/Pagada\r\n- De Cobrada a Vencida");
    oBtnApunte = new QToolButton(gRemesa);
    oBtnApunte->setText(QStringLiteral("Apun&te"));
    oBtnApunte->setPopupMode(QToolButton::MenuButtonPopup);
    ayuda(oBtnApunte, u8"Apunte", u8"Permite abrir en una pestaña adicional el \r\napunte contable (general) creado "
                                  u8"por la remesa");
    auto* menuApunte = new QMenu(oBtnApunte);
    oActCobrada = menuApunte->addAction(QStringLiteral("Cobrada/Pagada"));
    oActVencida = menuApunte->addAction(QStringLiteral("Vencida"));
    oBtnApunte->setMenu(menuApunte);
    oBtnDocumento = new QToolButton(gRemesa);
    oBtnDocumento->setText(QStringLiteral("&Documento"));
    oBtnDocumento->setPopupMode(QToolButton::MenuButtonPopup);
    ayuda(oBtnDocumento, u8"Documento",
          u8"Genera el documento para el banco, puede ser\r\nbien un fichero electrónico o un informe");
    auto* menuDoc = new QMenu(oBtnDocumento);
    QAction* actInforme = menuDoc->addAction(QStringLiteral("Informe"));
    QAction* actFichero = menuDoc->addAction(QStringLiteral("Fichero"));
    oBtnDocumento->setMenu(menuDoc);
    for (QWidget* b : {static_cast<QWidget*>(oBtnSubir), static_cast<QWidget*>(oBtnApunte),
                       static_cast<QWidget*>(oBtnDocumento)}) {
        b->setMinimumWidth(130);
        botones->addWidget(b);
    }
    botones->addStretch(1);
    // The button column spans all three rows at grid column 4. Column 3, holding the operation and
    // bank, takes the extra width.
    g->addLayout(botones, 0, 4, 3, 1);
    g->setColumnStretch(3, 1);
    v->addWidget(gRemesa);

    oPaginas = new QTabWidget(this);
    auto* pEfectos = new QWidget(oPaginas);
    auto* ve = new QVBoxLayout(pEfectos);
    auto* he = new QHBoxLayout;
    oEfectos = new TDBBrowse(pEfectos);
    oEfectos->SetReadOnly(true);
    oEfectos->setMinimumSize(640, 180);
    he->addWidget(oEfectos, 1);
    oBtnEstado = new QPushButton(QStringLiteral("&Estado"), pEfectos);
    oBtnEstado->setAutoDefault(false);
    ayuda(oBtnEstado, u8"Cambiar estado del efecto", u8"Cambia el estado del efecto. Ver nota inferior.");
    he->addWidget(oBtnEstado, 0, Qt::AlignTop);
    ve->addLayout(he, 1);
    auto* ht = new QHBoxLayout;
    ht->addStretch(1);
    ht->addWidget(new QLabel(QStringLiteral("Total:"), pEfectos));
    oTotal = new QLabel(pEfectos);
    oTotal->setMinimumWidth(110);
    oTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ht->addWidget(oTotal);
    ve->addLayout(ht);
    auto* gNota = new QGroupBox(q(u8"Nota importante:"), pEfectos);
    auto* ln = new QVBoxLayout(gNota);
    ln->addWidget(nota(
        gNota,
        ansi(u8"La columna <b>Estado</b> (no siempre visible) tiene diferentes significados dependiendo del estado de "
             u8"la remesa: Si se encuentra en su fase inicial de estado <b>Creada</b> indica si se incluirá o no en la "
             u8"remesa cuando se envíe. Sólo para efectos a <b>Cobrar</b>: Si la remesa se encuentra en estado de "
             u8"<b>Cobrada</b> indicará si el efecto ha sido cobrado o impagado cuando se pase a <b>Vencida</b>. En "
             u8"estado <b>Vencida</b> indica si el efecto fue cobrado o impagado."),
        true));
    ve->addWidget(gNota);
    oPaginas->addTab(pEfectos, QStringLiteral("Efectos en remesa"));
    auto* pObs = new QWidget(oPaginas);
    auto* vo = new QVBoxLayout(pObs);
    oNota = new TMemo(pObs);
    vo->addWidget(oNota);
    oPaginas->addTab(pObs, QStringLiteral("Observaciones"));
    v->addWidget(oPaginas, 1);

    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "&Aceptar", "&Cancelar", [this] { BtnOkClick(); });

    connect(oBtnSubir, &QPushButton::clicked, this, [this] { SubeEstado(); });
    // Clicking the main part of either split button also opens its menu, so both halves of the
    // button act the same.
    connect(oBtnApunte, &QToolButton::clicked, oBtnApunte, &QToolButton::showMenu);
    connect(oActCobrada, &QAction::triggered, this, [this] { AbreApunte(false); });
    connect(oActVencida, &QAction::triggered, this, [this] { AbreApunte(true); });
    connect(oBtnDocumento, &QToolButton::clicked, oBtnDocumento, &QToolButton::showMenu);
    connect(actInforme, &QAction::triggered, this, [this] { Informe(); });
    connect(actFichero, &QAction::triggered, this, [this] { Fichero(); });
    connect(oBtnEstado, &QPushButton::clicked, this, [this] { CambiaFlag(); });
    oEfectos->OnDblClick = [this] { CambiaFlag(); };
    // Return, Enter and Space toggle the current item's flag. Returning false for other keys
    // leaves them to the browse's usual handling.
    oEfectos->OnKeyDown = [this](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
        CambiaFlag();
        return true;
    };
    connect(oNota, &QPlainTextEdit::textChanged, this, [this] { ColorNota(); });
    // What "Aceptar" saves: the note, the date and bank of a created
    // remittance and which items it keeps.
    for (QWidget* w : std::initializer_list<QWidget*>{oFecha, oCboBanco, oNota}) WatchChanges(w);
    // Reports the items' state only while the remittance is in state 1. In any other state it
    // yields an invalid QVariant, which never changes, so flag toggles made then never count as
    // unsaved edits.
    WatchChanges([this] {
        DataSet* ds = oEdicion && oEdicion->nEstado() == 1 ? oEdicion->Remesa().oEfectos() : nullptr;
        return ds ? dataSetState(*ds) : QVariant();
    });
    // Other states are written at once: the grid then shows what is stored.
    IgnoreChanges(oEfectos);
}

// Entry point for this dialog, and callers must use it rather than ShowModal. The remittance has
// to open successfully before the form is built and filled, and Refresca needs both. Returns true
// only when the dialog closes with OK.
bool TFrmRemesaEdit::Edit() {
    if (!oEdicion || !oEdicion->Abre()) return false;
    EnsureCreated();
    TRemesa& r = oEdicion->Remesa();
    oCodigo->setText(QString::number(r.nRemesaID()));
    oOperacion->setText(toQString(r.Operacion()));
    oFecha->SetDate(r.dFecha);
    for (const std::string& b : oEdicion->aBancos) oCboBanco->addItem(toQString(b));
    // BancoActual is an index into aBancos, which fills the combo in the same order.
    oCboBanco->setCurrentIndex(oEdicion->BancoActual());
    oNota->SetText(r.cObserv);
    ColorNota();
    Refresca();
    cartera::tamanoNatural(this);
    const bool ok = ShowModal() == kResultOk;
    // The items data set belongs to the remittance in oEdicion, so the browse drops it as soon as
    // the modal loop ends.
    oEfectos->SetDataSet(nullptr);
    return ok;
}

std::int64_t TFrmRemesaEdit::bancoElegido() const { return codigoDeItem(fromQString(oCboBanco->currentText())); }

// Rebuilds every state-dependent control from the edit object. It runs after opening and again
// after each state step, because a step can change which actions, columns and totals apply.
void TFrmRemesaEdit::Refresca() {
    EdicionRemesa& e = *oEdicion;
    TRemesa& r = e.Remesa();
    // In read-only mode only raising the state and saving are disabled. Entries and documents can
    // still be viewed.
    const bool lectura = SOLOLECTURA(false);
    oEstado->setText(toQString(r.Estado()));
    {
        QString historia = toQString(r.Historia());
        historia.remove(QLatin1Char('\r'));
        oEstado->setToolTip(QStringLiteral("<b>Historial de estados</b><br>") +
                            historia.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    oFecha->setReadOnly(!e.FechaBancoEditables());
    oCboBanco->setEnabled(e.FechaBancoEditables());
    oBtnSubir->setEnabled(e.PuedeSubir() && !lectura);
    oBtnApunte->setEnabled(e.ApunteActivo());
    // Each menu entry is enabled only when the remittance holds a nonzero entry number for that
    // step.
    oActCobrada->setEnabled(r.nAsiCobrada() != 0);
    oActVencida->setEnabled(r.nAsiVencida() != 0);
    oBtnDocumento->setEnabled(e.DocumentoActivo());
    oBtnOk->setEnabled(!lectura);

    // The items: the flag column only while it means something.
    DataSet* ds = r.oEfectos();
    oEfectos->SetDataSet(ds);
    BrowseColumn asiento = fieldColumn("Asiento", "ASIENTO", 80, Qt::AlignRight | Qt::AlignVCenter);
    asiento.cPicture = "@E 99,999,999";
    BrowseColumn importe = fieldColumn("Importe", "IMPORTE", 110, Qt::AlignRight | Qt::AlignVCenter);
    importe.cPicture = "@E 99,999,999.99";
    BrowseColumn fechaOp = fieldColumn("Fecha Op.", "FECHA", 85);
    BrowseColumn fechaVto = fieldColumn("Fecha Vto.", "FECVENCIM", 85);
    std::vector<BrowseColumn> columnas{asiento, fechaOp, fechaVto, fieldColumn("Cuenta", "CUENTA", 90),
                                       fieldColumn("Nombre", "NOMBRE", 220), importe};
    // -1 means the grid shows no flag column this time.
    columnaEstado_ = -1;
    if (e.FlagsEditables() && ds) {
        BrowseColumn estado;
        estado.cHeading = "Estado";
        estado.nWidth = 60;
        estado.kind = BrowseColumn::Kind::TickCross;
        // An item with ESTADO 1 shows a tick. Any other value, or a missing field, shows a cross.
        estado.bData = [ds](const DataSet::Row& fila) {
            const int pos = ds->FieldPos("ESTADO");
            return Value::logical(pos > 0 && fila[pos - 1].deref().asInteger() == 1);
        };
        // The index is taken before the push, so the flag column always comes last. With the six
        // base columns it gets index 6.
        columnaEstado_ = static_cast<int>(columnas.size());
        columnas.push_back(estado);
    }
    oEfectos->SetColumns(columnas);
    // Every column in view, the flag the user toggles at the right end among them.
    oEfectos->setMinimumWidth(std::max(640, oEfectos->ColumnsWidth()));
    oBtnEstado->setVisible(e.FlagsEditables());
    // The total covers only the items the edit object counts as included, shown with two decimals.
    oTotal->setText(toQString(displayText(Value::number(e.TotalIncluido(), 0, 2), "@E 99,999,999.99")));
}

void TFrmRemesaEdit::ColorNota() {
    // The tab is found through the memo's parent page. A non-empty note colours the tab text with
    // fromColorRef(255), and an empty note restores the default colour.
    const int i = oPaginas->indexOf(oNota->parentWidget());
    oPaginas->tabBar()->setTabTextColor(i, oNota->toPlainText().isEmpty() ? QColor() : fromColorRef(255));
}

void TFrmRemesaEdit::CambiaFlag() {
    // The edit object decides whether the current item may be toggled. When it refuses, nothing is
    // repainted.
    if (!oEdicion->CambiaFlag()) return;
    // The data set changed in place, so a viewport repaint is enough; only the total label needs
    // new text.
    oEfectos->viewport()->update();
    oTotal->setText(toQString(displayText(Value::number(oEdicion->TotalIncluido(), 0, 2), "@E 99,999,999.99")));
}

// Callback handed to SubeEstado, returning nullopt when the user cancels. SetCaption runs after
// EnsureCreated, so the caller's title replaces the one set in the constructor.
std::optional<DatosPaso> TFrmRemesaEdit::PideDatos(DialogoPaso d, const std::string& titulo, double total) {
    TFrmRemesasPaso dlg(this, d, total);
    dlg.EnsureCreated();
    dlg.SetCaption(titulo);
    if (dlg.ShowModal() != kResultOk) return std::nullopt;
    return dlg.Datos();
}

void TFrmRemesaEdit::SubeEstado() {
    if (SOLOLECTURA()) return;
    // A created remittance is sent on the date it shows.
    const bool creada = oEdicion->nEstado() == 1;
    // Only a created remittance checks its date range before the step runs.
    if (creada && !cartera::fechaEnRango(oFecha)) return;
    const auto pide = [this](DialogoPaso d, const std::string& t, double total) { return PideDatos(d, t, total); };
    const bool subida =
        oEdicion->SubeEstado(oNota->GetText(), oFecha->GetDate().value_or(kEmptyDay), bancoElegido(), pide);
    // Refreshes even when the step failed or was cancelled, so the controls match what the edit
    // object now holds.
    Refresca();
    // Sending saved what the dialog showed first.
    if (subida && creada) MarkUnchanged();
}

void TFrmRemesaEdit::AbreApunte(bool vencida) {
    TRemesa& r = oEdicion->Remesa();
    const std::int64_t asiento = vencida ? r.nAsiVencida() : r.nAsiCobrada();
    // Zero means the remittance has no entry for this step.
    if (asiento == 0) return;
    // The entry opens in a tab behind this modal dialog, so the message tells the user to leave
    // the dialog to see it.
    if (EDITASIENTO(asiento))
        interaction().info(ansi(u8"Apunte abierto en una pestaña aparte. Debe de salir de la edición de la remesa "
                                u8"para verlo."),
                           "");
}

void TFrmRemesaEdit::Fichero() {
    TRemesa& r = oEdicion->Remesa();
    // Only operations 1 and 5 export a file; any other operation does nothing.
    switch (r.nOperacion()) {
        case 1: r.ExportGestionCobro(); break;
        case 5: {
            TFrmRemesasNorma34 dlg(this);
            dlg.nRemesa = r.nRemesaID();
            // Cancelling the transfer options dialog exports nothing and only informs the user.
            if (dlg.ShowModal() != kResultOk) {
                interaction().info("Proceso cancelado por el usuario", "");
                break;
            }
            if (r.ExportTransfer(dlg.Fichero(), dlg.Fecha(), dlg.Detalle()))
                interaction().info(ansi(u8"Exportación realizada correctamante"), "");
            else
                interaction().warning(r.cError, ansi(u8"Exportación de remesas"));
            break;
        }
        default: break;
    }
}

void TFrmRemesaEdit::Informe() {
    TRemesa& r = oEdicion->Remesa();
    // Only operation 5 prints a report, dated today; the Informe entry does nothing for other
    // operations.
    if (r.nOperacion() == 5) r.PrintTransfer(sqlcond::today());
}

void TFrmRemesaEdit::BtnOkClick() {
    // PuedeCerrar can keep the dialog open before any date is checked.
    if (!CheckControls() || !oEdicion->PuedeCerrar()) return;
    // An empty date is refused with the dialog open, nothing lost.
    if (!oEdicion->FechaValida(oFecha->GetDate().value_or(kEmptyDay))) {
        oFecha->setFocus();
        return;
    }
    // A failed save still closes the dialog, with Cancel. EditRecord reloads the list either way.
    if (oEdicion->Graba(oNota->GetText(), oFecha->GetDate().value_or(kEmptyDay), bancoElegido())) {
        End(kResultOk);
        return;
    }
    End(kResultCancel);
}

// Step dialogs ---------------------------------------------------------------------------------------------------------

TFrmRemesasPaso::TFrmRemesasPaso(QWidget* owner, DialogoPaso tipo, double total)
    : TForm(owner), nTipo(tipo), nTotal(total) {
    // A process dialog: its fields are what the step runs with.
    lWatchAll = false;
    switch (tipo) {
        case DialogoPaso::CobroGC: SetCaption(ansi(u8"Cobro de efectos comerciales en gestión de cobro")); break;
        case DialogoPaso::VencerGC: SetCaption(ansi(u8"Vencimiento de efectos comerciales en gestión de cobro")); break;
        case DialogoPaso::CobroDto: SetCaption("Descuento de efectos comerciales"); break;
        case DialogoPaso::VencerDto: SetCaption("Vencimiento de efectos descontados"); break;
    }
    // The expiry dialogs have no help of their own.
    nHelpId = tipo == DialogoPaso::CobroGC || tipo == DialogoPaso::CobroDto ? kHelpRemesas : 0;
}

void TFrmRemesasPaso::CreateForm() {
    auto* v = new QVBoxLayout(this);
    // Builds an amount field with the shared picture and a starting value of zero.
    auto importe = [this](QWidget* parent) {
        auto* n = new TNumEdit(parent, {}, kPicPaso);
        n->SetMaxLen(10);
        anchoCampo(n, 12);
        n->SetValue(0);
        return n;
    };
    // The group title depends on the step: collection fees, expiry date, or operation detail for
    // both discount steps.
    const char8_t* grupo = nTipo == DialogoPaso::CobroGC    ? u8"Servicios bancarios (comisiones y correo)"
                           : nTipo == DialogoPaso::VencerGC ? u8"Fecha de la operación y apunte"
                                                            : u8"Detalle de la operación";
    auto* g = new QGroupBox(q(grupo), this);
    auto* l = new QGridLayout(g);
    int fila = 0;
    // Places a label and a field on the next grid row, then advances the shared row counter.
    auto linea = [&](std::u8string_view texto, QWidget* w) {
        l->addWidget(new QLabel(q(texto), g), fila, 0);
        l->addWidget(w, fila++, 1, Qt::AlignLeft);
    };
    // Created before the switch because every step shows a date. Fields a step does not use stay
    // null, and Datos checks each pointer.
    oFecha = fecha(g, cartera::fechaPropuesta());
    switch (nTipo) {
        case DialogoPaso::CobroGC:
            oBase = importe(g);
            oFactura = new TEdit(g);
            oFactura->SetMaxLen(20);
            anchoCampo(oFactura, 20);
            linea(u8"Base imponible:", oBase);
            linea(u8"Número de factura:", oFactura);
            linea(u8"Fecha", oFecha);
            break;
        case DialogoPaso::VencerGC: linea(u8"Fecha:", oFecha); break;
        case DialogoPaso::CobroDto:
            oIntereses = importe(g);
            oGastos = importe(g);
            oIngresado = lectura(g, 12);
            oIngresado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            azul(oIngresado);
            linea(u8"Intereses por descuento:", oIntereses);
            linea(u8"Servicios bancarios y similares:", oGastos);
            linea(u8"Fecha:", oFecha);
            linea(u8"Total ingresado en banco:", oIngresado);
            // The bank total is recomputed when either charge field finishes editing. The call
            // below shows the starting total while both charges are still zero.
            connect(oIntereses, &QLineEdit::editingFinished, this, [this] { CalculaTotal(); });
            connect(oGastos, &QLineEdit::editingFinished, this, [this] { CalculaTotal(); });
            CalculaTotal();
            break;
        case DialogoPaso::VencerDto:
            oGastos = importe(g);
            linea(u8"Servicios bancarios y similares:", oGastos);
            linea(u8"Fecha:", oFecha);
            break;
    }
    v->addWidget(g);
    cartera::botonesDialogo(*this, v, oBtnOk, oBtnCancel, "&Aceptar", "&Cancelar", [this] { BtnOkClick(); });
}

void TFrmRemesasPaso::CalculaTotal() {
    // Only the discount step creates oIngresado, and that step also creates oIntereses and
    // oGastos, so this one check covers all three pointers.
    if (!oIngresado) return;
    const double n = TotalIngresado(nTotal, oIntereses->GetValue().value_or(0), oGastos->GetValue().value_or(0));
    oIngresado->setText(toQString(displayText(Value::number(n, 0, 2), kPicPaso)));
}

DatosPaso TFrmRemesasPaso::Datos() const {
    DatosPaso d;
    d.dFecha = oFecha->GetDate().value_or(kEmptyDay);
    // A blank date falls back to the proposed date rather than reaching the step as kEmptyDay.
    if (d.dFecha == kEmptyDay) d.dFecha = cartera::fechaPropuesta();
    // Amounts are rounded to two decimals before they reach the step.
    if (oBase) d.nBase = Round(oBase->GetValue().value_or(0), 2);
    if (oFactura) d.cFactura = sqlcond::allTrim(oFactura->GetText());
    if (oIntereses) d.nIntereses = Round(oIntereses->GetValue().value_or(0), 2);
    if (oGastos) d.nGastos = Round(oGastos->GetValue().value_or(0), 2);
    return d;
}

void TFrmRemesasPaso::BtnOkClick() {
    if (!CheckControls() || !cartera::fechaEnRango(oFecha)) return;
    const DatosPaso d = Datos();
    // Only the two collection steps ask for confirmation. Refusing it leaves the dialog open with
    // its values kept.
    if (nTipo == DialogoPaso::CobroGC && !ConfirmaCobroGC(d)) return;
    if (nTipo == DialogoPaso::CobroDto && !ConfirmaCobroDto(d)) return;
    End(kResultOk);
}

}  // namespace tallyra
