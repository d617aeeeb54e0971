/*
 * The fixed-assets page, the asset dialog and the dialog that posts the year's amortization.
 * TFldActivos browses the Activos table and runs the menu actions: deletion after activoNoBorrable
 * and a question, listings, the memory summary script, and posting or cancelling the year's
 * amortization through the data services. TFrmActivos lays out five pages over the asset's record
 * and leaves every decision to FichaActivo, whose in-memory table feeds the rows grid; its Vigia
 * observer asks for a refresh of the totals whenever that table changes. The dialog runs
 * CreateForm, then PreAppend or PreEdit (both through abreFicha), then Accept, which checks and
 * saves; PostEdit hands the table to GuardaTabla.
 */
#include "assets/fldactivos.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "assets/listadoactivos.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "framework/valueformat.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "shell/contashellservices.h"
#include "shell/datefuncs.h"
#include "shell/frmmainmaster.h"
#include "shell/frmprint.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

// The amount picture shared by the browse, the dialog's amount fields and the read-only totals.
constexpr const char* kPicImporte = "@E 999,999,999.99";

// Rounded to the cent first, so the picture never meets a third decimal.
std::string importe(double n) { return displayText(Value::number(Round(n, 2), 0, 2), kPicImporte); }

// A read-only display of a figure or a text; blue when it says so.
QLineEdit* lectura(QWidget* parent, int caracteres, bool azul, bool derecha = false) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // Read-only and out of the tab order: these totals and texts are set only by code.
    e->setFocusPolicy(Qt::NoFocus);
    anchoCampo(e, caracteres);
    if (derecha) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (azul) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, Qt::blue);
        e->setPalette(p);
    }
    return e;
}

QLabel* nota(QWidget* parent, std::u8string_view texto) {
    std::string t = ansi(texto);
    // Line breaks of the program's texts are CR LF.
    std::string sinCr;
    for (char c : t)
        if (c != '\r') sinCr += c;
    auto* l = new QLabel(toQString(sinCr), parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return l;
}

}  // namespace

// TFldActivos ---------------------------------------------------------------------------------

TFldActivos::TFldActivos(QWidget* parent) : TFormFolder(parent) {
    nImage = 7;
    nHelpId = kHelpId;
}

// The browse reads the whole Activos table ordered by its code; the purchase value column uses the
// amount picture.
void TFldActivos::CreateForm() {
    SetCaption("Activos");
    abreConsulta(*this, oRSActivos, "SELECT * FROM Activos ORDER BY Id", "Activos", "Id");
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSActivos);
    BrowseColumn compra = fieldColumn("Valor Compra", "ValorCompra", 130);
    compra.cPicture = kPicImporte;
    oBrowse->SetColumns({fieldColumn(ansi(u8"Código"), "Id", 70, Qt::AlignRight), fieldColumn("Nombre", "Nombre", 320),
                         fieldColumn("Fec. Compra", "FechaCompra", 100, Qt::AlignCenter), compra});
}

void TFldActivos::SetOptionLists() {
    SetBasicOptionLists(false, false);
    TFrmMainMaster* main = oFrmMain();
    // The menus are filled only when this page sits in the main window and the explorer bar
    // exists; a page elsewhere keeps just the basic lists.
    if (!main || !main->oExpBar || window() != main) return;
    main->oExpBar->oOpProcs->AddItem("Resumen para Memoria", 2,
                                     [this] { RunAction("ResumenMemoria", [this] { ResumenMemoria(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem(ansi(u8"&Generar dotación del ej."), 4, [this] { RunAction("Dotacion", [this] { Dotacion(); }); });
    o->AddItem(ansi(u8"A&nular dotación del ej."), 3,
               [this] { RunAction("AnularDotacion", [this] { AnularDotacion(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFldActivos::AddRecord() { altaConDialogo<TFrmActivos>(*this, oRSActivos); }

void TFldActivos::EditRecord() {
    if (oRSActivos.RecCount() == 0 || oRSActivos.Eof()) return;
    edicionConDialogo<TFrmActivos>(*this, oRSActivos);
}

// Refusals come in this order: a read-only user, no services or no current row, the asset's
// deletion rule, then the user's answer.
void TFldActivos::DeleteRecord() {
    if (SOLOLECTURA()) return;
    if (!OSRV || oRSActivos.RecCount() == 0 || oRSActivos.Eof()) return;
    const std::int64_t id = oRSActivos.FieldGet("Id").deref().asInteger();
    if (auto no = activoNoBorrable(*OSRV, id)) {
        interaction().warning(*no, "");
        return;
    }
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir el activo seleccionado?"), "")) return;
    if (!OSRV->BorraActivo(id)) {
        // The data services leave the telling to their caller here.
        TMyDataSource* db = OSRV->GetDSEmpresa();
        // Only the latest error is shown, and the text is empty when the source logged none.
        // Clearing the list afterwards keeps this error out of the next failure's message.
        std::string motivo = db && !db->aErrors().empty() ? db->aErrors().back().message : std::string();
        if (db) db->ClearErrors();
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + motivo, "Borrado de activo");
        return;
    }
    // Only a successful deletion reaches SetData.
    SetData();
}

std::unique_ptr<TReport> TFldActivos::Informe() {
    if (!OSRV) return nullptr;
    // The listing lives in oRSListado, not in a local, so it stays alive after the report built on
    // it is returned. An empty listing gives no report.
    oRSListado = OSRV->ListadoActivos();
    if (!oRSListado || oRSListado->RecCount() == 0) return nullptr;
    const bool pijama = oFrmMain() && oFrmMain()->lReportPijama;
    return informeActivos(*oRSListado, empresaInforme(), pijama, TFormPrint::FirstPage());
}

void TFldActivos::Listado(int nTipo) {
    std::unique_ptr<TReport> rep = Informe();
    if (!rep) {
        interaction().info(ansi(u8"Ningún dato a imprimir, proceso abortado"), "");
        return;
    }
    const std::string printer = oFrmMain() ? oFrmMain()->cPrinter : std::string();
    bool ok = true;
    // 1 prints and 2 previews. Any other number exports to a spreadsheet and returns before the
    // last page is recorded.
    switch (nTipo) {
        case 1: ok = printReport(*rep, printer); break;
        case 2: ok = previewReport(*rep, printer, this); break;
        default: excelReport(*rep); return;
    }
    // The next report goes on numbering after this one.
    if (ok && rep->isLaidOut()) TFormPrint::LastPagePrinted(rep->lastPage());
}

// The explanation is shown before the script is looked for, so it appears even when the file is
// missing. The script opens only when there is a main window.
void TFldActivos::ResumenMemoria() {
    interaction().info(
        ansi(u8"Tallyra partiendo de la información contable es capaz de obtener toda la información de movimientos en "
             u8"inmovilizado material, inmaterial e inversiones inmobiliarias.\r\n\r\nDebido a que cada empresa puede "
             u8"utilizar distintos esquemas de agrupación en las cuentas involucradas, Tallyra suministra este informe "
             u8"a través de un proceso de usuario para que usted mismo puede amoldarlo a sus necesidades. Lo "
             u8"encontrará en la carpeta de 'Informes' con el nombre 'MemoriaActivos.prg'. Dicho proceso se abrirá "
             u8"cuando cierre el presente formulario."),
        "Memoria Activos");
    TFrmMainMaster* main = oFrmMain();
    if (!main) return;
    // The script is looked for under the program's script folder; the error code makes an
    // unreadable path count as missing instead of throwing.
    const std::string fichero = main->cScriptDir() + "Informes/MemoriaActivos.prg";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ansiToPath(fichero), ec)) {
        interaction().warning(ansi(u8"No se encontró el fichero: \r\n\r\n") + fichero, "");
        return;
    }
    // A new user-processes page loads it; its method is reached by name, as
    // the main window reaches it for a shortcut.
    if (TTabsFolderPage* page = main->OpenFolderPage("Script", false))
        QMetaObject::invokeMethod(page, "LoadScript", Qt::DirectConnection, Q_ARG(QString, toQString(fichero)),
                                  Q_ARG(bool, false));
}

void TFldActivos::Dotacion() {
    // Nothing happens for a read-only user or an empty asset list. SetData runs after the dialog
    // closes, whatever its result.
    if (SOLOLECTURA() || oRSActivos.RecCount() == 0) return;
    TFrmActivosDot dlg(this);
    dlg.ShowModal();
    SetData();
}

void TFldActivos::AnularDotacion() {
    if (SOLOLECTURA() || oRSActivos.RecCount() == 0 || !OSRV) return;
    if (!interaction().yesNo(
            ansi(u8"¿Desea suprimir la amortización practicada en el presente ejercicio?"), ""))
        return;
    // A failure gives no message here.
    if (OSRV->ActivoAnulaDotEj()) interaction().info("Proceso realizado correctamente", "");
}

// TablaCuotas ---------------------------------------------------------------------------------

bool TablaCuotas::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // empieza repeats the conditions under which the grid would really open an editor: a valid
    // cell, none already open, an enabled trigger and an editable item. Only then is bPuedeEditar
    // asked, so its refusal message shows only for an edit that would have started.
    const bool empieza = index.isValid() && !IsEditing() && trigger != QAbstractItemView::NoEditTriggers &&
                         (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger)) &&
                         (model()->flags(index) & Qt::ItemIsEditable);
    // A refusal returns false without reaching the base class, so no editor opens.
    if (empieza && bPuedeEditar && !bPuedeEditar(index.row())) return false;
    return TEditBrowse::edit(index, trigger, event);
}

// TFrmActivos ---------------------------------------------------------------------------------

// Follows the table: a cell typed, a row written or taken away refreshes the
// totals once the grid has finished its own work.
class TFrmActivos::Vigia : public DataSetObserver {
public:
    Vigia(TFrmActivos& dlg, DataSet& ds) : dlg_(dlg), ds_(&ds) { ds.addObserver(this); }
    // Unregisters only while the data set still exists. dataSetDestroyed clears the pointer, so a
    // set destroyed first is never touched.
    ~Vigia() override {
        if (ds_) ds_->removeObserver(this);
    }
    // Every kind of change (a row edited, posted or removed, or the whole set reset) posts the
    // same deferred notice.
    void dataSetRowChanged(DataSet&, long) override { postDeferred(&dlg_, 1); }
    void dataSetPosted(DataSet&, long) override { postDeferred(&dlg_, 1); }
    void dataSetRowRemoved(DataSet&, long) override { postDeferred(&dlg_, 1); }
    void dataSetReset(DataSet&) override { postDeferred(&dlg_, 1); }
    void dataSetDestroyed(DataSet&) override { ds_ = nullptr; }

private:
    TFrmActivos& dlg_;
    DataSet* ds_;
};

TFrmActivos::TFrmActivos(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Activos");
    nHelpId = TFldActivos::kHelpId;
    // The code is shown, never typed: the first bound field is the purchase date.
    lFirstDCDisabledOnEdit = false;
}

// The observer is dropped first, while the table it watches still exists. The grid is detached
// because ficha_, which owns the table, is destroyed with the members, before the base class
// deletes child widgets such as the grid.
TFrmActivos::~TFrmActivos() {
    vigia_.reset();
    if (oGrid) oGrid->SetDataSet(nullptr);
}

void TFrmActivos::CreateForm() {
    // Types load only with an active company, and ficha_ exists only when there are services;
    // every handler below returns early without it.
    if (OSRV && OSRV->HayEmpresaActiva()) oRsTipos = OSRV->DatasetActivosTipo();
    std::vector<TipoActivo> tipos;
    if (oRsTipos) tipos = leeTiposActivo(*oRsTipos);
    if (OSRV) ficha_ = std::make_unique<FichaActivo>(*OSRV, tipos);

    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCodigo = lectura(this, 7, false, true);
    oFechaCompra = new TDateEdit(this, "FechaCompra");
    anchoCampo(oFechaCompra, 10);
    oNombre = campo(this, "Nombre", 40);
    anchoCampo(oNombre, 34);
    oValorCompra = new TNumEdit(this, "ValorCompra", kPicImporte);
    anchoCampo(oValorCompra, 14);
    oValorResidual = new TNumEdit(this, "ValorResidual", kPicImporte);
    anchoCampo(oValorResidual, 14);
    oAmortizado = lectura(this, 14, true, true);
    oTipo = new TComboBox(this, "Tipo");
    std::vector<std::string> textos;
    std::vector<Value> ids;
    // Texts and ids are filled in the same order, so each combo entry carries its type's id.
    for (const TipoActivo& t : tipos) {
        textos.push_back(t.texto());
        ids.push_back(Value::integer(t.id));
    }
    oTipo->SetItems(textos);
    oTipo->SetValues(ids);
    oTipo->setMinimumWidth(220);
    oTextoTipo = lectura(this, 30, true);

    g->addWidget(etiqueta(this, u8"Código:"), 0, 0);
    g->addWidget(oCodigo, 0, 1, Qt::AlignLeft);
    g->addWidget(etiqueta(this, u8"Fecha de compra:"), 0, 2, Qt::AlignRight);
    g->addWidget(oFechaCompra, 0, 3, Qt::AlignLeft);
    g->addWidget(etiqueta(this, u8"Nombre:"), 1, 0);
    g->addWidget(oNombre, 1, 1, 1, 5, Qt::AlignLeft);
    g->addWidget(etiqueta(this, u8"V. Compra:"), 2, 0);
    g->addWidget(oValorCompra, 2, 1, Qt::AlignLeft);
    g->addWidget(etiqueta(this, u8"V. Residual:"), 2, 2, Qt::AlignRight);
    g->addWidget(oValorResidual, 2, 3, Qt::AlignLeft);
    g->addWidget(etiqueta(this, u8"V. Amort.:"), 2, 4, Qt::AlignRight);
    g->addWidget(oAmortizado, 2, 5, Qt::AlignLeft);
    g->addWidget(etiqueta(this, u8"Tipo activo:"), 3, 0);
    g->addWidget(oTipo, 3, 1, 1, 2, Qt::AlignLeft);
    g->addWidget(oTextoTipo, 3, 3, 1, 3, Qt::AlignLeft);
    g->setColumnStretch(6, 1);
    v->addLayout(g);

    oPaginas = new QTabWidget(this);
    v->addWidget(oPaginas, 1);

    // Amortización.
    auto* pAmort = new QWidget(oPaginas);
    auto* va = new QVBoxLayout(pAmort);
    oGbMetodo = new QGroupBox(toQString(ansi(u8"Método")), pAmort);
    auto* gm = new QVBoxLayout(oGbMetodo);
    // The options follow metodosAmortizacion in method order; below, the buttons are connected by
    // the numbers 1 to 4.
    oMetodo = new TRadioGroup(oGbMetodo, "Metodo", metodosAmortizacion());
    gm->addWidget(oMetodo);
    va->addWidget(oGbMetodo);
    auto* ha = new QHBoxLayout;
    oAnios = new TNumEdit(pAmort, "Anios", "999");
    anchoCampo(oAnios, 4);
    oRango = lectura(pAmort, 24, true);
    ha->addWidget(etiqueta(pAmort, u8"Años de vida:"));
    ha->addWidget(oAnios);
    ha->addWidget(oRango);
    ha->addStretch(1);
    va->addLayout(ha);
    auto* gbLineal = new QGroupBox(toQString(ansi(u8"Sólo para método lineal o de cuotas fijas")), pAmort);
    auto* gl = new QGridLayout(gbLineal);
    oHorasDia = new TNumEdit(gbLineal, "HorasDia", "99");
    anchoCampo(oHorasDia, 3);
    oCoef = lectura(gbLineal, 7, false, true);
    gl->addWidget(etiqueta(gbLineal, u8"Horas de uso diario:"), 0, 0);
    gl->addWidget(oHorasDia, 0, 1, Qt::AlignLeft);
    gl->addWidget(etiqueta(gbLineal, u8"Coef. resultante:"), 1, 0);
    gl->addWidget(oCoef, 1, 1, Qt::AlignLeft);
    gl->addWidget(nota(gbLineal, u8"Si indica unas horas de uso diario mayores de 8, el valor del campo años de vida "
                                 u8"no será tenido en cuenta y se calculará el coeficiente resultante según el "
                                 u8"artículo 2.3 del RIS."),
                  0, 2, 2, 1);
    gl->setColumnStretch(2, 1);
    va->addWidget(gbLineal);
    auto* hc = new QHBoxLayout;
    oBtnCalcular = new QPushButton(toQString(ansi(u8"Cálcular")), pAmort);
    // Here and for the row buttons, auto-default is off, so Enter in a field does not press them.
    oBtnCalcular->setAutoDefault(false);
    hc->addStretch(1);
    hc->addWidget(oBtnCalcular);
    va->addLayout(hc);
    va->addStretch(1);
    oPaginas->addTab(pAmort, toQString(ansi(u8"Amortización")));

    // Tabla.
    oPagTabla = new QWidget(oPaginas);
    auto* vt = new QVBoxLayout(oPagTabla);
    auto* ht = new QHBoxLayout;
    oGrid = new TablaCuotas(oPagTabla);
    oGrid->lAllowInsert = false;
    ht->addWidget(oGrid, 1);
    auto* botones = new QVBoxLayout;
    oBtnAdd = new QPushButton(toQString(ansi(u8"Añadir")), oPagTabla);
    oBtnEdit = new QPushButton(QStringLiteral("Editar"), oPagTabla);
    oBtnDel = new QPushButton(QStringLiteral("Suprimir"), oPagTabla);
    for (QPushButton* b : {oBtnAdd, oBtnEdit, oBtnDel}) {
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    botones->addStretch(1);
    ht->addLayout(botones);
    vt->addLayout(ht, 1);
    auto* hd = new QHBoxLayout;
    oDiferencia = lectura(oPagTabla, 14, false, true);
    hd->addStretch(1);
    hd->addWidget(etiqueta(oPagTabla, u8"V. Compra - V. Residual  - V. Cuotas:"));
    hd->addWidget(oDiferencia);
    vt->addLayout(hd);
    oPaginas->addTab(oPagTabla, QStringLiteral("Tabla"));

    // Baja.
    auto* pBaja = new QWidget(oPaginas);
    auto* gb = new QGridLayout(pBaja);
    oChkBaja = new QCheckBox(pBaja);
    oFechaBaja = new TDateEdit(pBaja, "FechaBaja");
    anchoCampo(oFechaBaja, 10);
    oValorBaja = new TNumEdit(pBaja, "ValorBaja", kPicImporte);
    anchoCampo(oValorBaja, 14);
    oValorActual = lectura(pBaja, 14, true, true);
    oMotivoBaja = new TMemo(pBaja, "MotivoBaja");
    auto* hf = new QHBoxLayout;
    hf->addWidget(oChkBaja);
    hf->addWidget(oFechaBaja);
    hf->addStretch(1);
    gb->addWidget(etiqueta(pBaja, u8"Fecha:"), 0, 0);
    gb->addLayout(hf, 0, 1);
    gb->addWidget(etiqueta(pBaja, u8"Importe:"), 1, 0);
    gb->addWidget(oValorBaja, 1, 1, Qt::AlignLeft);
    gb->addWidget(etiqueta(pBaja, u8"Valor actual:"), 2, 0);
    gb->addWidget(oValorActual, 2, 1, Qt::AlignLeft);
    gb->addWidget(etiqueta(pBaja, u8"Observaciones:"), 3, 0, Qt::AlignTop);
    gb->addWidget(oMotivoBaja, 3, 1);
    gb->setColumnStretch(1, 1);
    gb->setRowStretch(3, 1);
    oPaginas->addTab(pBaja, QStringLiteral("Baja"));

    // Observaciones.
    auto* pObs = new QWidget(oPaginas);
    auto* vo = new QVBoxLayout(pObs);
    oObserv = new TMemo(pObs, "Observ");
    vo->addWidget(oObserv);
    oPaginas->addTab(pObs, QStringLiteral("Observaciones"));

    // Nota importante.
    auto* pNota = new QWidget(oPaginas);
    auto* vn = new QVBoxLayout(pNota);
    vn->addWidget(nota(
        pNota, u8"Sólo podrá recalcular la tabla de amortizaciones si no ha realizado ninguna dotación. No obstante, "
               u8"desde la pestaña de tabla podrá suprimir las dotaciones del periodo activo si lo desea. Los "
               u8"registros de la tabla que tienen algún número de asiento indican que el apunte contable ha sido "
               u8"realizado. \r\n\r\nSi modifica los importes, fecha de compra o el método de amortización es "
               u8"responsabilidad suya rehacer el cálculo de las amortizaciones.\r\n\r\nLos activos de tipo "
               u8"arrendamiento financiero deberá hacer su amortización manualmente."));
    vn->addWidget(nota(pNota, u8"La baja de activos es totalmente flexible y la puede modificar cuantas veces lo desee. "
                              u8"Sin embargo, todas las dotaciones no practicadas serán anuladas en cuanto pulse el "
                              u8"botón de Aceptar del formulario.\r\n\r\nSerá responsabilidad suya la confección del "
                              u8"apunte de alta y baja del activo.\r\n"));
    vn->addStretch(1);
    oPaginas->addTab(pNota, QStringLiteral("Nota importante"));

    v->addWidget(AddOkCancelButtons());
    resize(720, 520);

    // The table grid over the dialog's own copy of the rows.
    if (ficha_) {
        DataSet& t = ficha_->oTabla;
        // ASIENTO must stay the first field, because the entry column below reads it as r[0].
        t.SetStructure({{FichaActivo::kAsiento, 'N', 10, 0},
                        {FichaActivo::kPeriodo, 'N', 4, 0},
                        {FichaActivo::kImporte, 'N', 13, 2},
                        {FichaActivo::kDias, 'N', 3, 0},
                        {FichaActivo::kId, 'N', 10, 0}});
        t.Open();
        // The grid and the observer are attached only once the table has its structure and is
        // open; without ficha_ the grid has no data.
        oGrid->SetDataSet(&t);
        vigia_ = std::make_unique<Vigia>(*this, t);
    }
    BrowseColumn periodo = fieldColumn("Periodo", FichaActivo::kPeriodo, 80, Qt::AlignRight);
    periodo.cPicture = "9999";
    periodo.lEditable = true;
    BrowseColumn cuota = fieldColumn("Cuota", FichaActivo::kImporte, 140);
    cuota.cPicture = kPicImporte;
    cuota.lEditable = true;
    BrowseColumn dias = fieldColumn("Dias", FichaActivo::kDias, 60, Qt::AlignRight);
    dias.cPicture = "999";
    dias.lEditable = true;
    BrowseColumn asiento = fieldColumn("Asiento", FichaActivo::kAsiento, 110);
    asiento.cPicture = "@E 9,999,999,999";
    // An unposted row shows no entry.
    asiento.bData = [](const DataSet::Row& r) { return FichaActivo::Amortizada(r) ? r[0] : Value(); };
    // A new row counts a whole year unless told otherwise.
    periodo.bExit = cuota.bExit = [this](int, int) {
        completaCuota();
        return BrowseColumn::Exit::Leave;
    };
    oGrid->SetColumns({periodo, cuota, dias, asiento});
    // A row index past the table's view is the pending new row, which may always be edited. A
    // posted row is refused with a message.
    oGrid->bPuedeEditar = [this](int fila) {
        if (!ficha_ || fila >= ficha_->oTabla.viewSize()) return true;  // a new row
        if (!FichaActivo::Amortizada(ficha_->oTabla.viewRow(fila))) return true;
        interaction().warning(ansi(u8"Sólo se pueden editar las cuotas no amortizadas"), "");
        return false;
    };
    oGrid->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) {
        // Delete removes the current row only outside cell editing; while a cell is being edited
        // the key is not taken here.
        if (key == Qt::Key_Delete && m == Qt::NoModifier && !oGrid->IsEditing()) {
            DelCuota();
            return true;
        }
        return false;
    };

    connect(oBtnCalcular, &QPushButton::clicked, this, [this] { Calcula(); });
    connect(oBtnAdd, &QPushButton::clicked, this, [this] { AddCuota(); });
    connect(oBtnEdit, &QPushButton::clicked, this, [this] { EditCuota(); });
    connect(oBtnDel, &QPushButton::clicked, this, [this] { DelCuota(); });
    connect(oTipo, &QComboBox::activated, this, [this] { CambiaTipo(); });
    connect(oChkBaja, &QCheckBox::clicked, this, [this] { CambiaBaja(); });
    // Leaving the removal date empty while the box is ticked unticks it, which also clears the
    // stored date and value.
    connect(oFechaBaja, &QLineEdit::editingFinished, this, [this] {
        if (oChkBaja->isChecked() && oFechaBaja->GetDate() == kEmptyDay) {
            oChkBaja->setChecked(false);
            CambiaBaja();
        }
    });
    // What the table depends on: a change asks for a recalculation.
    auto cambia = [this] {
        if (ficha_) ficha_->lRecalc = true;
    };
    for (QLineEdit* e : {static_cast<QLineEdit*>(oFechaCompra), static_cast<QLineEdit*>(oAnios),
                         static_cast<QLineEdit*>(oHorasDia)})
        connect(e, &QLineEdit::textEdited, this, cambia);
    // These values also feed the totals, so the totals refresh on each keystroke.
    for (TNumEdit* e : {oValorCompra, oValorResidual})
        connect(e, &QLineEdit::textEdited, this, [this, cambia] {
            cambia();
            CalculaTotales();
        });
    for (int i = 1; i <= 4; ++i) connect(oMetodo->button(i), &QRadioButton::clicked, this, cambia);
    // The removal tick and the table's rows are saved with the asset.
    WatchChanges(oChkBaja);
    WatchChanges([this] { return ficha_ ? dataSetState(ficha_->oTabla) : QVariant(); });
}

DatosActivo TFrmActivos::Datos() const {
    DatosActivo d;
    // Empty fields count as 0. The type is read from the record's Tipo field, not from the combo.
    d.valorCompra = oValorCompra->GetValue().value_or(0);
    d.valorResidual = oValorResidual->GetValue().value_or(0);
    d.fechaCompra = oFechaCompra->GetDate().value_or(kEmptyDay);
    d.tipo = oRS ? oRS->FieldGet("Tipo").deref().asInteger() : 0;
    d.metodo = oMetodo->GetOption();
    d.anios = static_cast<int>(oAnios->GetValue().value_or(0));
    d.horasDia = static_cast<int>(oHorasDia->GetValue().value_or(0));
    // A removal date counts only while the box is ticked.
    d.fechaBaja = oChkBaja->isChecked() ? oFechaBaja->GetDate().value_or(kEmptyDay) : kEmptyDay;
    return d;
}

void TFrmActivos::abreFicha() {
    if (!ficha_) return;
    const Value baja = oRS->FieldGet("FechaBaja").deref();
    // A new asset loads table 0, which is empty. The stored removal counts only for a non-empty
    // date; a null or any other value means not removed.
    ficha_->Carga(lAppend ? 0 : oRS->FieldGet("Id").deref().asInteger(), baja.isDate() && !baja.isEmptyDate());
    // The type in force is remembered, so CambiaTipo can restore it when a change is refused.
    tipoAplicado_ = oRS->FieldGet("Tipo").deref().asInteger();
    const DatosActivo d = Datos();
    const TipoActivo* t = ficha_->Tipo(d.tipo);
    // The coefficient is shown only for method 1 with a known type.
    muestraCoef(d.metodo == 1 && t ? coeficienteLineal(d.anios, d.horasDia, t->coefMax, t->perMax) : 0);
    // With cambio false, opening checks the type without asking for a recalculation.
    aplicaTipo(ficha_->CompruebaTipo(d, false));
    oChkBaja->setChecked(ficha_->lDeBaja);
    muestraBaja();
    CalculaTotales();
    oPaginas->setCurrentIndex(0);
}

void TFrmActivos::muestraCoef(double coef) {
    oCoef->setText(toQString(displayText(Value::number(coef, 0, 2), "@E 999.99")));
}

bool TFrmActivos::PreAppend() {
    oCodigo->setText(QStringLiteral("<Auto>"));
    // The defaults (first type, method 1, 8 hours) are written before abreFicha, which reads them
    // back through Datos.
    if (ficha_ && !ficha_->aTipos().empty()) oRS->FieldPut("Tipo", Value::integer(ficha_->aTipos().front().id));
    oRS->FieldPut("Metodo", Value::integer(1));
    oRS->FieldPut("HorasDia", Value::integer(8));
    abreFicha();
    oFechaCompra->setFocus();
    return true;
}

bool TFrmActivos::PreEdit() {
    oCodigo->setText(toQString(displayText(oRS->FieldGet("Id").deref(), "@E 99,999")));
    abreFicha();
    return true;
}

void TFrmActivos::aplicaTipo(const FichaActivo::EstadoTipo& e) {
    oTextoTipo->setText(toQString(e.textoTipo));
    oRango->setText(toQString(e.textoRango));
    if (e.ponerACero) {
        oRS->FieldPut("Anios", Value::integer(0));
        muestraCoef(0);
    }
    oGbMetodo->setEnabled(!e.arrendamiento);
    const int tabla = oPaginas->indexOf(oPagTabla);
    // A lease leaves the table page first, since that tab is disabled next.
    if (e.arrendamiento && oPaginas->currentIndex() == tabla) oPaginas->setCurrentIndex(0);
    oPaginas->setTabEnabled(tabla, !e.arrendamiento);
    CalculaTotales();
}

void TFrmActivos::CambiaTipo() {
    if (!ficha_) return;
    FichaActivo::EstadoTipo e = ficha_->CompruebaTipo(Datos(), true);
    if (!e.aplicado) {
        // The asset keeps its type: its table stays what it was.
        oRS->FieldPut("Tipo", Value::integer(tipoAplicado_));
        oTipo->LoadFromField();
        return;
    }
    // Only an accepted type becomes the one to restore next time.
    tipoAplicado_ = Datos().tipo;
    aplicaTipo(e);
}

// The three totals come from FichaActivo::Totales over the current table and the typed cost and
// residual values.
void TFrmActivos::CalculaTotales() {
    if (!ficha_) return;
    const DatosActivo d = Datos();
    TotalesTabla t = ficha_->Totales(d.valorCompra, d.valorResidual);
    oAmortizado->setText(toQString(importe(t.amortizado)));
    oDiferencia->setText(toQString(importe(t.diferencia)));
    oValorActual->setText(toQString(importe(t.valorActual)));
}

// Every deferred notice, whatever its value, also refreshes the totals after the base class has
// handled it.
void TFrmActivos::WMFenwix(long value) {
    TFormInput::WMFenwix(value);
    CalculaTotales();
}

void TFrmActivos::enfoca(QWidget* campo) {
    for (QWidget* w = campo->parentWidget(); w; w = w->parentWidget())
        if (int i = oPaginas->indexOf(w); i >= 0) oPaginas->setCurrentIndex(i);
    campo->setFocus();
}

void TFrmActivos::enfoca(CampoActivo campo) {
    switch (campo) {
        case CampoActivo::FechaCompra: enfoca(oFechaCompra); break;
        case CampoActivo::ValorCompra: enfoca(oValorCompra); break;
        case CampoActivo::ValorResidual: enfoca(oValorResidual); break;
        case CampoActivo::Anios: enfoca(oAnios); break;
        case CampoActivo::Ninguno: break;
    }
}

void TFrmActivos::Calcula() {
    // A typed but unposted row is committed first, so the calculation sees the table as shown; a
    // row that fails to post stops it.
    if (!ficha_ || !CheckControls() || !postCuota()) return;
    const DatosActivo d = Datos();
    TablaAmortizacion t = ficha_->Calcula(d);
    // Method 1's coefficient is shown even after a refusal, since the calculation keeps it.
    if (d.metodo == 1) muestraCoef(t.coeficiente);
    if (!t.ok()) {
        interaction().warning(t.rechazo->mensaje, "");
        enfoca(t.rechazo->campo);
        return;
    }
    oPaginas->setCurrentWidget(oPagTabla);
    oGrid->GoTop();
    CalculaTotales();
}

void TFrmActivos::completaCuota() {
    // Only a new row with something typed is completed: 0 days become 365.
    if (!ficha_ || ficha_->oTabla.State() != DataSetState::Append || oGrid->PendingIsBlank()) return;
    if (ficha_->oTabla.FieldGet(FichaActivo::kDias).deref().asInteger() == 0)
        ficha_->oTabla.FieldPut(FichaActivo::kDias, Value::integer(365));
}

bool TFrmActivos::postCuota() {
    oGrid->CommitEditor();
    completaCuota();
    // False when the row cannot be posted; callers then stop.
    return oGrid->PostRow();
}

void TFrmActivos::AddCuota() {
    // The table page is shown first, so the new row appears where it is typed.
    oPaginas->setCurrentWidget(oPagTabla);
    oGrid->AppendRow();
}

void TFrmActivos::EditCuota() {
    // An empty table gives nothing to edit, and a posted row is refused with FichaActivo's reason.
    if (!ficha_ || ficha_->oTabla.RecCount() == 0) return;
    if (auto no = ficha_->NoEditable()) {
        interaction().warning(*no, "");
        return;
    }
    oGrid->EditCell();
}

void TFrmActivos::DelCuota() {
    if (!ficha_) return;
    oGrid->CommitEditor();
    // RecNo is 1-based, hence the − 1. The read-only check applies only to a posted row of the
    // table, not to one being appended.
    DataSet& t = ficha_->oTabla;
    // A posted row goes from the books at once: not for a read-only user.
    if (t.State() != DataSetState::Append && !t.Eof() && t.RecCount() > 0 &&
        FichaActivo::Amortizada(t.viewRow(t.RecNo() - 1)) && SOLOLECTURA())
        return;
    // Totals refresh only when BorraCuota reports a change; focus goes back to the grid either
    // way.
    if (ficha_->BorraCuota()) CalculaTotales();
    oGrid->setFocus();
}

// The removal fields are editable only while the box is ticked.
void TFrmActivos::muestraBaja() {
    const bool baja = oChkBaja->isChecked();
    oFechaBaja->setEnabled(baja);
    oValorBaja->setEnabled(baja);
    oMotivoBaja->setEnabled(baja);
}

void TFrmActivos::CambiaBaja() {
    if (oChkBaja->isChecked()) {
        // Ticking without a date fills in today; unticking clears both the date and the removal
        // value.
        if (oFechaBaja->GetDate().value_or(kEmptyDay) == kEmptyDay)
            oRS->FieldPut("FechaBaja", Value::date(todayDay()));
    } else {
        oRS->FieldPut("FechaBaja", Value::emptyDate());
        oRS->FieldPut("ValorBaja", Value::number(0, 0, 2));
    }
    muestraBaja();
    if (oChkBaja->isChecked()) oFechaBaja->setFocus();
}

// Accept runs in order: post the pending row, drop a removal with no date, run the FichaActivo
// checks and questions, then save. Only a full pass ends the dialog.
void TFrmActivos::Accept() {
    // The grid's pending row is posted before any check, so FichaActivo::Acepta sees the full
    // table.
    if (!ficha_ || !CheckControls() || !postCuota()) return;
    // A removal date cleared by hand is no removal.
    if (oChkBaja->isChecked() && oFechaBaja->GetDate().value_or(kEmptyDay) == kEmptyDay) {
        oChkBaja->setChecked(false);
        CambiaBaja();
    }
    if (auto no = ficha_->Acepta(Datos())) {
        // A refusal may carry no message, only a field to focus.
        if (!no->mensaje.empty()) interaction().warning(no->mensaje, "");
        enfoca(no->campo);
        CalculaTotales();
        return;
    }
    CalculaTotales();
    // Saved while the dialog still shows: a failure keeps what was typed.
    const DataSet::Row tecleados = oRS->editBuffer();
    const bool alta = lAppend;
    const Value id = oRS->FieldGet("Id");
    if (TFormInput::Save()) {
        // guardado_ makes the Save override below report success without writing a second time.
        guardado_ = true;
        End(kResultOk);
        return;
    }
    // After a failure, a new asset is appended again, and an existing one is found by its code and
    // reopened. If either step fails, the typed values are not put back.
    if (alta) {
        oRS->Append();
    } else if (!oRS->Locate("Id", id) || !oRS->Edit()) {
        return;
    }
    // Field positions are 1-based, hence i + 1.
    for (std::size_t i = 0; i < tecleados.size(); ++i) oRS->FieldPut(static_cast<int>(i) + 1, tecleados[i]);
}

bool TFrmActivos::Save() { return guardado_ || TFormInput::Save(); }

bool TFrmActivos::PostEdit() {
    // False without ficha_, so no table is written then.
    return ficha_ && ficha_->GuardaTabla(oRS->FieldGet("Id").deref().asInteger());
}

// TFrmActivosDot ------------------------------------------------------------------------------

TFrmActivosDot::TFrmActivosDot(QWidget* parent) : TForm(parent ? parent->window() : mainForm()) {
    // A process dialog: its fields are what the posting runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Dotación del ejrecicio"));
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmActivosDot::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gb = new QGroupBox(QStringLiteral("Fecha de los apuntes"), this);
    auto* h = new QHBoxLayout(gb);
    oFecha = new TDateEdit(gb);
    anchoCampo(oFecha, 10);
    // The initial date is derived from the services' period; with no services the period passed is
    // 0.
    oFecha->SetDate(fechaDotacionInicial(OSRV ? OSRV->Periodo() : 0));
    h->addWidget(oFecha);
    h->addStretch(1);
    v->addWidget(gb);
    oBarra = new TProgressBar(this);
    // The asset listing is read only to size the progress bar and is released when this method
    // returns.
    const std::unique_ptr<DataSet> activos = OSRV && OSRV->HayEmpresaActiva() ? OSRV->ListadoActivos() : nullptr;
    oBarra->setMaximum(activos ? static_cast<int>(activos->RecCount()) : 0);
    v->addWidget(oBarra);
    auto* hb = new QHBoxLayout;
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    hb->addStretch(1);
    hb->addWidget(oBtnOk);
    hb->addWidget(oBtnCancel);
    v->addLayout(hb);
    setMinimumWidth(360);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    new FieldLeave(oFecha, oBtnCancel, [this] { ValidaFecha(); });
}

bool TFrmActivosDot::ValidaFecha() {
    // An empty date is passed as kEmptyDay. Having no services also counts as invalid, with the
    // same message.
    if (OSRV && fechaDotacionValida(oFecha->GetDate().value_or(kEmptyDay), OSRV->Periodo())) return true;
    interaction().warning("Fecha fuera de rango", "");
    refocus(oFecha);
    return false;
}

void TFrmActivosDot::BtnOkClick() {
    // A click on "Aceptar" need not leave the field first.
    if (!ValidaFecha() || !OSRV) return;
    // Both buttons are disabled for the run, and the dialog always ends after it.
    oBtnOk->setEnabled(false);
    oBtnCancel->setEnabled(false);
    int asientos = 0;
    const bool ok = OSRV->ActivoGeneraDotEj(*oFecha->GetDate(), oBarra, &asientos);
    // A run that posts nothing (the year already posted) is no success.
    if (ok && asientos > 0)
        interaction().info(ansi(u8"Proceso realizado con éxito"), "");
    else if (ok)
        interaction().warning(msgSinDotaciones(*oFecha->GetDate()), "");
    // A failed run ends as cancelled, with no message here.
    End(ok ? kResultOk : kResultCancel);
}

}  // namespace tallyra
