/*
 * Builds and runs the invoice list page: a header with two type radios and a date range, above a
 * read-only grid bound to a ListaFacturas whose oRSMain also becomes the page's main data set.
 * Changing the radios or dates runs filtro. filtro copies the type and dates into the list and
 * reloads it only when something changed. SetOptionLists fills the main window's option bars with
 * actions run through RunAction. Those actions open the invoice page, the entry pages, or dialogs
 * named by string, handing them the list's side and dates or the service's period as properties.
 * CreateForm must run first, since it creates oLista, which the actions read.
 */
#include "invoices/fldfacturas.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "invoices/fldfactura.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "entries/paginasapuntes.h"
#include "shell/frmmain.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

// Builds the list header shared with the withholdings page. The group boxes are parented to page,
// while the returned row layout has no parent until the caller adds it with addLayout. Both radios
// sit in one group box, so Qt's auto-exclusive radios keep exactly one checked, starting with the
// first.
CabeceraLista cabeceraLista(QWidget* page, const char* primero, const char* segundo, std::int32_t desde,
                            std::int32_t hasta) {
    CabeceraLista c;
    c.fila = new QHBoxLayout;
    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), page);
    auto* lt = new QHBoxLayout(tipo);
    c.primero = new QRadioButton(QString::fromLatin1(primero), tipo);
    c.segundo = new QRadioButton(QString::fromLatin1(segundo), tipo);
    c.primero->setChecked(true);
    lt->addWidget(c.primero);
    lt->addWidget(c.segundo);
    c.fila->addWidget(tipo);
    auto* rango = new QGroupBox(QStringLiteral("Rango de fechas"), page);
    auto* lr = new QHBoxLayout(rango);
    c.desde = new TDateEdit(rango);
    c.hasta = new TDateEdit(rango);
    // desde and hasta are the list's day numbers, shown as the starting range.
    c.desde->SetDate(desde);
    c.hasta->SetDate(hasta);
    // Each date field is sized to the width of the sample text "99-99-99999" in its own font plus
    // 16 pixels, so both fields get the same fixed width.
    for (TDateEdit* d : {c.desde, c.hasta})
        d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("99-99-99999")) + 16);
    lr->addWidget(new QLabel(QStringLiteral("Desde:"), rango));
    lr->addWidget(c.desde);
    lr->addWidget(new QLabel(QStringLiteral("Hasta:"), rango));
    lr->addWidget(c.hasta);
    lr->addStretch();
    c.fila->addWidget(rango);
    c.fila->addStretch();
    return c;
}

TFldFacturas::TFldFacturas(QWidget* parent) : TFormFolder(parent) {
    lListsBooks = true;
    nImage = 8;
    nHelpId = kHelpId;
}

TFldFacturas::~TFldFacturas() {
    // The grid lets go of the list before the list goes.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldFacturas::CreateForm() {
    SetCaption("Facturas");
    // The list is built on the service object OSRV and owned by the page. oRSMain points into it,
    // so the grid and the folder base work on the same record set for as long as the list lives,
    // which the destructor relies on.
    oLista = std::make_unique<ListaFacturas>(*OSRV);
    oRSMain = &oLista->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    CabeceraLista arriba = cabeceraLista(this, "Soportado", "Repercutido", oLista->dDesde, oLista->dHasta);
    oRadSoportado = arriba.primero;
    oRadRepercutido = arriba.segundo;
    oDatDesde = arriba.desde;
    oDatHasta = arriba.hasta;
    v->addLayout(arriba.fila);

    oBrowse = new TDBBrowse(this);
    // A column with a display picture: a plain field column plus its cPicture mask. The other
    // columns keep fieldColumn's defaults.
    auto numero = [](std::string titulo, std::string campo, const char* picture, int ancho) {
        BrowseColumn c = fieldColumn(std::move(titulo), std::move(campo), ancho);
        c.cPicture = picture;
        return c;
    };
    oBrowse->SetDataSet(&oLista->oRSMain);
    oBrowse->SetColumns({
        fieldColumn("Fecha", "FECHA", 85),
        numero("Sujeto", "SUJETO", "999999", 60),
        fieldColumn("Nombre", "NOMBRE", 240),
        fieldColumn("Documento", "NUMDOC", 110),
        numero("Base Imp.", "BASE", "@E 9,999,999.99", 100),
        numero("Cuotas", "CUOTAS", "@E 9,999,999.99", 100),
        numero("Total", "TOTALFAC", "@E 9,999,999.99", 100),
        numero("Asiento", "ASIENTO", "@E 999,999", 70),
        fieldColumn(ansi(u8"Código IVA"), "CODIVAS", 90),
    });
    oBrowse->SetAlternateColor(14408667);
    oBrowse->SetReadOnly(true);
    // Double-clicking a row does the same as the "Editar" option, through RunAction under the same
    // action name.
    oBrowse->OnDblClick = [this] { RunAction("EditFactura", [this] { EditFactura(); }); };
    v->addWidget(oBrowse, 1);

    // Only the first radio is connected. Its toggled signal fires both when it gets checked and
    // when checking the second radio unchecks it, so either choice reaches filtro.
    connect(oRadSoportado, &QRadioButton::toggled, this, [this] { filtro(); });
    // Dates reload the list only when editing ends, not on each keystroke.
    for (TDateEdit* d : {oDatDesde, oDatHasta}) connect(d, &QLineEdit::editingFinished, this, [this] { filtro(); });
    // First load, with the list's starting type and range, which the controls already show.
    oLista->Carga();
}

void TFldFacturas::filtro() {
    // Guards a signal arriving when no list has been built.
    if (!oLista) return;
    const std::string tipo = oRadSoportado->isChecked() ? "S" : "R";
    // A date field that yields no date keeps the list's current bound, so clearing a field does
    // not change the range. For example, emptying Desde while Hasta and the type stay the same
    // leaves all three values equal, and filtro returns without reloading.
    const std::int32_t desde = oDatDesde->GetDate().value_or(oLista->dDesde);
    const std::int32_t hasta = oDatHasta->GetDate().value_or(oLista->dHasta);
    // Reloading is skipped when nothing changed, which also absorbs editingFinished firing on a
    // field the user only left.
    if (tipo == oLista->cTipo && desde == oLista->dDesde && hasta == oLista->dHasta) return;
    oLista->cTipo = tipo;
    oLista->dDesde = desde;
    oLista->dHasta = hasta;
    oLista->Carga();
}

void TFldFacturas::SetData() {
    // Clears the refresh flag and reloads the list's data; with no list, only the flag changes.
    lNeedRefresh = false;
    if (oLista) oLista->SetData();
}

void TFldFacturas::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // Only a page shown inside the main window itself writes the shared option bars. A page in
    // another window, or a missing main window or explore bar, leaves them as they are.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    // Each bar is cleared before it is filled, so repeated calls do not duplicate items.
    m->Clear();
    m->AddItem(ansi(u8"&Añadir"), 1, [this] { RunAction("AddFactura", [this] { AddFactura(); }); });
    m->AddItem("&Editar", 2, [this] { RunAction("EditFactura", [this] { EditFactura(); }); });
    m->AddItem("&Suprimir", 3, [this] { RunAction("DeleteFactura", [this] { DeleteFactura(); }); });
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    m->AddSeparator();
    m->AddItem("Mostrar e&xtracto", 4, [this] { RunAction("VerExtracto", [this] { VerExtracto(); }); });
    m->AddItem("Mostrar &diario", 4, [this] { RunAction("VerDiario", [this] { VerDiario(); }); });
    TOptionList* p = main->oExpBar->oOpProcs;
    p->Clear();
    p->AddItem("&Listado", 1, [this] { RunAction("Report", [this] { Report(); }); });
    p->AddItem("&Informe", 2, [this] { RunAction("Informe", [this] { Informe(); }); });
    p->AddItem("Resu&men", 2, [this] { RunAction("Resumen", [this] { Resumen(); }); });
    p->AddItem(ansi(u8"Aeat-Liquidación"), 3, [this] { RunAction("AeatLiquid", [this] { AeatLiquid(); }); });
    // "Aeat-Resumen" folds and unfolds the three returns under it.
    const int cabecera = p->count();
    p->AddItem("Aeat-Resumen", 3, [p, cabecera] {
        // The first of the three decides for all: if Aeat-340 is showing, all three are hidden;
        // otherwise all three are shown again.
        const bool oculto = !p->isRowHidden(cabecera + 1);
        for (int i = 1; i <= 3; ++i) p->setRowHidden(cabecera + i, oculto);
    });
    p->AddItem("Aeat-340", 3, [this] { RunAction("Aeat340", [this] { Aeat340(); }); });
    p->AddItem("Aeat-347", 3, [this] { RunAction("Aeat347", [this] { Aeat347(); }); });
    p->AddItem("Aeat-390", 3, [this] { RunAction("Aeat390", [this] { Aeat390(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// Invoices -------------------------------------------------------------------------------------------------

void TFldFacturas::AddFactura() {
    // Nothing is added in read-only mode. If the page opened by abrePagina is not a TFldFactura,
    // the cast yields null and nothing more happens.
    if (SOLOLECTURA()) return;
    // Alta gets the list's current type, "S" or "R", so the new invoice starts on the side the
    // list shows.
    if (auto* page = qobject_cast<TFldFactura*>(abrePagina("Factura", this))) page->Alta(oLista->cTipo);
}

void TFldFacturas::EditFactura() {
    // Needs a current row: an empty list opens nothing.
    if (!oLista || oLista->Vacia()) return;
    // The entry number of the current row is taken before the new page opens, and it is what
    // identifies the invoice to that page.
    const std::int64_t asiento = oLista->Asiento();
    if (auto* page = qobject_cast<TFldFactura*>(abrePagina("Factura", this))) {
        // If the page cannot load that entry, it is closed again, so no empty invoice page stays
        // open.
        if (!page->Edit(asiento)) page->Close();
    }
}

void TFldFacturas::DeleteFactura() {
    // Read-only mode, a missing list or an empty list all leave the data untouched.
    if (SOLOLECTURA() || !oLista || oLista->Vacia()) return;
    oLista->Suprime();
    // Focus goes back to the grid after the deletion.
    if (oBrowse) oBrowse->setFocus();
}

void TFldFacturas::VerExtracto() {
    if (!oLista || oLista->Vacia()) return;
    // Opens the account statement for the current row's account and name.
    verExtracto(this, oLista->Cuenta(), oLista->Nombre());
}

void TFldFacturas::VerDiario() {
    // Opens the entries page and, if it is a VisorDiario, shows the current row's journal at its
    // date; any other page just stays open.
    if (!oLista || oLista->Vacia()) return;
    if (auto* diario = dynamic_cast<VisorDiario*>(abrePagina("Apuntes", this)))
        diario->VerDiario(oLista->Diario(), oLista->Fecha());
}

// Books, reports and returns --------------------------------------------------------------------------------------

void TFldFacturas::Report() {
    // nRadTipo is the list's side from Lado(), which the header gives as 1 received or 2 issued.
    // The dates are the list's current range as day numbers.
    runDialog("FacturasPrint", {{"nRadTipo", oLista->Lado()}, {"dFecIni", oLista->dDesde}, {"dFecFin", oLista->dHasta}});
}

void TFldFacturas::Informe() {
    runDialog("InformeIva", {{"nRadTipo", oLista->Lado()}, {"dFecIni", oLista->dDesde}, {"dFecFin", oLista->dHasta}});
}

// The summary takes only the date range, with no side.
void TFldFacturas::Resumen() {
    runDialog("ResumenIvaPrint", {{"dFecIni", oLista->dDesde}, {"dFecFin", oLista->dHasta}});
}

void TFldFacturas::AeatLiquid() {
    // nDataType 1 asks the returns dialog for invoice data; without a service the period is sent
    // as 0.
    runDialog("RunAeatLiquid", {{"nDataType", 1}, {"nPeriodo", OSRV ? OSRV->Periodo() : 0}});
}

// These returns take only the service's period, which is 0 without a service.
void TFldFacturas::Aeat340() { runDialog("Aeat340", {{"nPeriodo", OSRV ? OSRV->Periodo() : 0}}); }

void TFldFacturas::Aeat347() { runDialog("Aeat347Print", {{"nPeriodo", OSRV ? OSRV->Periodo() : 0}}); }

void TFldFacturas::Aeat390() {
    // Tells the user the return file is not generated, then goes on to load the report script once
    // the message is closed.
    interaction().info(
        ansi(u8"Tallyra no genera automáticamente el fichero telemático para el AEAT-390 debido a la gran cantidad "
             u8"de información que requiere dicha declaración. Desgraciadamente el programa de ayuda de la AEAT para "
             u8"la confección del 390 no incluye aún ninguna opción de importación de datos desde ficheros "
             u8"externos.\r\n\r\nNo obstante, Tallyra incorpora un informe muy completo que pretende ayudar de forma "
             u8"determinante a la confección de dicha liquidación. Dicho informe está incluido dentro de la opción de "
             u8"'Procesos de usuario' para que incluso usted mismo pueda modificarlo a su antojo. Lo encontrará en la "
             u8"carpeta de 'Informes' con el nombre 'Resumen390.prg'. Dicho proceso se abrirá cuando cierre el "
             u8"presente formulario."),
        "AEAT - 390");
    // The path is the service's script folder with Informes/Resumen390.prg appended; without a
    // service it is a relative path.
    const std::string fichero = (OSRV ? OSRV->cScriptDir() : std::string()) + "Informes/Resumen390.prg";
    // The error_code form of is_regular_file does not throw, so any filesystem error counts the
    // same as a missing file and ends in the warning.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ansiToPath(fichero), ec)) {
        interaction().warning(ansi(u8"No se encontró el fichero: ") + "\r\n\r\n" + fichero, "");
        return;
    }
    // Loaded in a user-processes page, not run.
    if (auto* main = qobject_cast<TFrmMain*>(mainForm())) main->LoadScript(fichero, false);
}

}  // namespace tallyra
