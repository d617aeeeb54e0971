/*
 * Holds the withholdings list page and three dialogs. TFldRetenciones shows a ListaRetenciones in
 * a read-only grid under the same header as the invoice list, refilters through filtro when the
 * type or dates change, and adds or edits rows with a TFrmRetencion bound to the list's record
 * set. TFrmRetencion fills in one withholding, looks up the third party as fields are left, and
 * numbers and checks the row on Aceptar. TFrmRetencionesPrint gathers the book criteria, from
 * properties set by its opener or from the fiscal year, then prints, previews or exports to Excel
 * according to nTipo_. TFrmPercepInfo only shows the payee keys and their subkeys.
 */
#include "invoices/fldretenciones.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "invoices/fldfacturas.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

// Turns UTF-8 literal text into a QString by way of the program's ansi conversion, for labels with
// accented letters.
QString q(std::u8string_view t) { return toQString(ansi(t)); }

// Passes the text through sqlcond::allTrim; lookups and name labels use the result.
std::string recorta(std::string_view s) { return sqlcond::allTrim(s); }

// Gives the same fixed width as the list header's date fields: the sample text "99-99-99999" in
// the field's font plus 16 pixels.
void anchoFecha(TDateEdit* d) { d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("99-99-99999")) + 16); }

// The main window's pijama report setting, false when there is no main window.
bool pijama() {
    TFrmMainMaster* main = mainForm();
    return main && main->lReportPijama;
}

// The main window's printer name, empty when there is no main window.
std::string impresora() {
    TFrmMainMaster* main = mainForm();
    return main ? main->cPrinter : std::string();
}

}  // namespace

// TFldRetenciones -----------------------------------------------------------------------------------------

TFldRetenciones::TFldRetenciones(QWidget* parent) : TFormFolder(parent) {
    lListsBooks = true;
    nImage = 1;
    nHelpId = kHelpId;
}

TFldRetenciones::~TFldRetenciones() {
    // The grid lets go of the list before the list goes.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldRetenciones::CreateForm() {
    SetCaption("Retenciones");
    // Without a service, the page keeps only its caption: no list, layout or grid is built, and
    // the methods that check oLista return early.
    if (!OSRV) return;
    oLista = std::make_unique<ListaRetenciones>(*OSRV);
    // oRSMain points into the list, which the page owns; the destructor detaches the grid before
    // both go.
    oRSMain = &oLista->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    // The first radio, "a Pagar", starts checked; filtro maps it to type 1 and "a Cobrar" to 2.
    CabeceraLista arriba = cabeceraLista(this, "a Pagar", "a Cobrar", oLista->dDesde, oLista->dHasta);
    oRadPagar = arriba.primero;
    oRadCobrar = arriba.segundo;
    oDatDesde = arriba.desde;
    oDatHasta = arriba.hasta;
    v->addLayout(arriba.fila);

    oBrowse = new TDBBrowse(this);
    // Adds a display picture to a plain field column; unlike the invoice page, it takes the field
    // name as a C string.
    auto numero = [](std::string titulo, const char* campo, const char* picture, int ancho) {
        BrowseColumn c = fieldColumn(std::move(titulo), campo, ancho);
        c.cPicture = picture;
        return c;
    };
    oBrowse->SetDataSet(&oLista->oRSMain);
    oBrowse->SetColumns({
        fieldColumn("Fecha", "Fecha", 85),
        numero("Sujeto", "Sujeto", "@E 999,999", 60),
        fieldColumn("Nombre", "Nombre", 260),
        numero("Base", "BaseIrpf", "@E 9,999,999.99", 100),
        numero("Porcentaje", "PorIrpf", "@E 99.99", 80),
        numero("Cuota", "CuotaIrpf", "@E 9,999,999.99", 100),
        numero("Asiento", "Asiento", "@E 999,999", 70),
        fieldColumn("Clave", "Clave", 50, Qt::AlignCenter),
    });
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetReadOnly(true);
    v->addWidget(oBrowse, 1);

    // As on the invoice page, the first radio's toggled signal covers a change in either
    // direction.
    connect(oRadPagar, &QRadioButton::toggled, this, [this] { filtro(); });
    for (TDateEdit* d : {oDatDesde, oDatHasta}) connect(d, &QLineEdit::editingFinished, this, [this] { filtro(); });
    oLista->Carga();
}

void TFldRetenciones::filtro() {
    if (!oLista) return;
    // Type 1 is to pay and 2 to collect, the same numbers the print dialog takes as nRadTipo.
    const int tipo = oRadPagar->isChecked() ? 1 : 2;
    // An invalid or empty date keeps the list's bound, and an unchanged type and range return with
    // no reload. For example, switching to "a Cobrar" with the same dates changes nTipo from 1 to
    // 2 and reloads.
    const std::int32_t desde = oDatDesde->GetDate().value_or(oLista->dDesde);
    const std::int32_t hasta = oDatHasta->GetDate().value_or(oLista->dHasta);
    if (tipo == oLista->nTipo && desde == oLista->dDesde && hasta == oLista->dHasta) return;
    oLista->nTipo = tipo;
    oLista->dDesde = desde;
    oLista->dHasta = hasta;
    // The same record number, and the grid's row with it.
    oLista->SetData();
}

void TFldRetenciones::SetData() {
    // Clears the refresh flag, then reloads through the list if there is one.
    lNeedRefresh = false;
    if (oLista) oLista->SetData();
}

void TFldRetenciones::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // As on the invoice page, only a page inside the main window writes the option bars.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    // The maintenance items go through AddRecord, EditRecord and DeleteRecord, which this page
    // overrides to use its own dialog.
    m->AddItem(ansi(u8"&Añadir"), 1, [this] { RunAction("AddRecord", [this] { AddRecord(); }); });
    m->AddItem("&Editar", 2, [this] { RunAction("EditRecord", [this] { EditRecord(); }); });
    m->AddItem("&Suprimir", 3, [this] { RunAction("DeleteRecord", [this] { DeleteRecord(); }); });
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    TOptionList* p = main->oExpBar->oOpProcs;
    p->Clear();
    p->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    p->AddItem("&Previsualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    p->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    p->AddItem(ansi(u8"Aeat-Liquidación"), 4, [this] { RunAction("AeatLiquid", [this] { AeatLiquid(); }); });
    p->AddItem("Aeat-190", 5, [this] { RunAction("Aeat190", [this] { Aeat190(); }); });
    p->AddItem("Aeat-180", 6, [this] { RunAction("Aeat180", [this] { Aeat180(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFldRetenciones::AddRecord() {
    if (!oLista) return;
    // The dialog is built on the stack over the list's record set, so it works on the same records
    // the grid shows; an accepted append reloads the list.
    TFrmRetencion dlg(this, &oLista->oRSMain);
    if (dlg.Append()) SetData();
    // Focus returns to the grid whether or not the dialog was accepted.
    oBrowse->setFocus();
}

void TFldRetenciones::EditRecord() {
    // An empty list has no row to edit.
    if (!oLista || oLista->Vacia()) return;
    TFrmRetencion dlg(this, &oLista->oRSMain);
    // The name and key shown come from the third party: read again.
    if (dlg.Edit()) SetData();
    oBrowse->setFocus();
}

void TFldRetenciones::DeleteRecord() {
    // Deleting needs a list, write access and a current row.
    if (!oLista || SOLOLECTURA() || oLista->Vacia()) return;
    oLista->Suprime();
    oBrowse->setFocus();
}

// nTipo picks the dialog's mode as TFrmRetencionesPrint::SetTipo reads it: 1 print, 2 preview, 3
// Excel. nRadTipo and the dates hand over the list's current type and range.
void TFldRetenciones::Report(int nTipo) {
    if (!oLista) return;
    runDialog("RetencionesPrint", {{"nTipo", nTipo},
                                   {"nRadTipo", oLista->nTipo},
                                   {"dFecIni", oLista->dDesde},
                                   {"dFecFin", oLista->dHasta}});
}

void TFldRetenciones::AeatLiquid() {
    // nDataType 2 asks the returns dialog for withholding data, where the invoice page sends 1.
    runDialog("RunAeatLiquid", {{"nDataType", 2}, {"nPeriodo", OSRV ? OSRV->Periodo() : 0}});
}

// The period is 0 when there is no service.
void TFldRetenciones::Aeat190() { runDialog("Aeat190", {{"nPeriodo", OSRV ? OSRV->Periodo() : 0}}); }

void TFldRetenciones::Aeat180() { interaction().info(ansi(u8"Disponible en próxima revisión de Tallyra"), ""); }

// TFrmRetencion ---------------------------------------------------------------------------------------------

TFrmRetencion::TFrmRetencion(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Retenciones");
    nHelpId = kHelpId;
}

void TFrmRetencion::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* fila1 = new QHBoxLayout;

    // The entry number is the row's key: the first bound control.
    auto* gAsiento = new QGroupBox(QStringLiteral("Asiento contable"), this);
    auto* la = new QHBoxLayout(gAsiento);
    // The Asiento field is read-only and never takes focus; its value comes from the record or
    // from the numbering in Accept.
    oEdAsiento = new TNumEdit(gAsiento, "Asiento", "@E 99,999,999");
    oEdAsiento->setReadOnly(true);
    oEdAsiento->setFocusPolicy(Qt::NoFocus);
    anchoCampo(oEdAsiento, 11);
    // The "(Auto)" label marks a row with no entry number yet. PreAppend shows it, PreEdit shows
    // it only for entry 0, and Accept hides it once a number is taken.
    oLblAuto = new QLabel(QStringLiteral("(Auto)"), gAsiento);
    la->addWidget(oEdAsiento);
    la->addWidget(oLblAuto);
    la->addStretch(1);

    auto* gTipo = new QGroupBox(q(u8"Tipo de operación"), this);
    auto* lt = new QVBoxLayout(gTipo);
    // Option 1 is "a Pagar" and option 2 "a Cobrar"; EdiSujetoExit reads it to choose the
    // third-party range.
    oRadTipo = new TRadioGroup(gTipo, "Tipo", {"a Pagar", "a Cobrar"});
    lt->addWidget(oRadTipo);
    auto* gFecha = new QGroupBox(QStringLiteral("Fecha"), this);
    auto* lf = new QVBoxLayout(gFecha);
    oDatFecha = new TDateEdit(gFecha, "Fecha");
    anchoFecha(oDatFecha);
    lf->addWidget(oDatFecha);
    fila1->addWidget(gTipo);
    fila1->addWidget(gFecha);
    fila1->addWidget(gAsiento, 1);
    v->addLayout(fila1);

    auto* gImportes = new QGroupBox(QStringLiteral("Importes"), this);
    auto* li = new QGridLayout(gImportes);
    // Base, percentage and share are bound to BaseIrpf, PorIrpf and CuotaIrpf. The share is
    // recomputed from the other two when the percentage field is left.
    oEdBase = new TNumEdit(gImportes, "BaseIrpf", "@E 9,999,999.99");
    oEdPorcen = new TNumEdit(gImportes, "PorIrpf", "@E 99.99");
    oEdCuota = new TNumEdit(gImportes, "CuotaIrpf", "@E 9,999,999.99");
    anchoCampo(oEdBase, 13);
    anchoCampo(oEdPorcen, 6);
    anchoCampo(oEdCuota, 13);
    li->addWidget(new QLabel(QStringLiteral("Base:"), gImportes), 0, 0);
    li->addWidget(oEdBase, 0, 1);
    li->addWidget(new QLabel(QStringLiteral("Porcentaje:"), gImportes), 0, 2);
    li->addWidget(oEdPorcen, 0, 3);
    li->addWidget(new QLabel(QStringLiteral("Cuota:"), gImportes), 0, 4);
    li->addWidget(oEdCuota, 0, 5);
    li->setColumnStretch(6, 1);
    v->addWidget(gImportes);

    auto* gSujeto = new QGroupBox(QStringLiteral("Sujeto"), this);
    auto* ls = new QHBoxLayout(gSujeto);
    // The code edit is bound to Sujeto; the label beside it shows the third party's name and is
    // filled by lookup, not bound to a field.
    oEdSujeto = new TNumEdit(gSujeto, "Sujeto", "999999999");
    anchoCampo(oEdSujeto, 9);
    oBtnSujeto = botonPuntos(gSujeto);
    oLblNombre = new QLabel(gSujeto);
    oLblNombre->setFrameShape(QFrame::StyledPanel);
    oLblNombre->setMinimumWidth(260);
    ls->addWidget(oEdSujeto);
    ls->addWidget(oBtnSujeto);
    ls->addWidget(oLblNombre, 1);
    v->addWidget(gSujeto);

    auto* gNota = new QGroupBox(QStringLiteral("Nota importante"), this);
    auto* ln = new QVBoxLayout(gNota);
    auto* nota = new QLabel(q(u8"Si el apunte de retenciones procede de un asiento contable (mayor que cero), si éste "
                              u8"se modifica o suprime el presente apunte también será automáticamente modificado o "
                              u8"suprimido."),
                            gNota);
    nota->setWordWrap(true);
    QPalette p = nota->palette();
    p.setColor(QPalette::WindowText, fromColorRef(32896));
    nota->setPalette(p);
    ln->addWidget(nota);
    v->addWidget(gNota);
    v->addWidget(AddOkCancelButtons());
    // The tab chain runs Fecha, Base, Porcentaje, Cuota, Sujeto, so the share is recomputed before
    // the third party is reached.
    setTabOrder(oDatFecha, oEdBase);
    setTabOrder(oEdBase, oEdPorcen);
    setTabOrder(oEdPorcen, oEdCuota);
    setTabOrder(oEdCuota, oEdSujeto);

    QWidget* cancelar = botonCancelar(this);
    // Leaving Sujeto checks the code, and leaving Porcentaje recomputes the share. Each FieldLeave
    // is given the Cancelar button as well as its handler.
    new FieldLeave(oEdSujeto, cancelar, [this] { EdiSujetoExit(); });
    new FieldLeave(oEdPorcen, cancelar, [this] { EdiPorcenExit(); });
    connect(oBtnSujeto, &QPushButton::clicked, this, [this] { BtnSujetoClick(); });
}

void TFrmRetencion::nombreSujeto() {
    // The name is cleared first, so no service, no record, or a code of 0 or below all leave the
    // label empty.
    oLblNombre->clear();
    if (!OSRV || !oRS) return;
    const std::int64_t codigo = oRS->FieldGet("Sujeto").deref().asInteger();
    if (codigo <= 0) return;
    // The name comes from the service's third-party record, trimmed.
    Record r = OSRV->GetTerceroInfo(Value::integer(codigo));
    oLblNombre->setText(toQString(recorta(r.text("Nombre"))));
}

bool TFrmRetencion::PreAppend() {
    // Default values go into the new record first, then each bound control reloads from its field,
    // so the form shows them before the user types.
    PreAppendRetencion(*oRS);
    for (DataControl* c : dataControls(this)) c->LoadFromField();
    oLblAuto->show();
    nombreSujeto();
    oDatFecha->setFocus();
    return true;
}

bool TFrmRetencion::PreEdit() {
    // The "(Auto)" label shows only for a row whose entry number is still 0.
    oLblAuto->setVisible(oRS->FieldGet("Asiento").deref().asInteger() == 0);
    nombreSujeto();
    oDatFecha->setFocus();
    return true;
}

bool TFrmRetencion::EdiSujetoExit() {
    // Returns true only when a third party was found and written to the record.
    const std::string texto = recorta(oEdSujeto->GetText());
    // An empty code lets the user move on; "Aceptar" asks for it.
    if (texto.empty() || texto == "0") {
        oLblNombre->clear();
        return false;
    }
    // "a Pagar": suppliers and creditors; "a Cobrar": customers and debtors.
    const int rango = oRadTipo->GetOption() == 2 ? 2 : 3;
    Record r = OSRV ? buscaTercero(*OSRV, Value::text(texto), false, rango) : Record();
    // A code that finds no third party clears the name and sends focus back to the field.
    if (r.empty()) {
        oLblNombre->clear();
        refocus(oEdSujeto);
        return false;
    }
    // The found code replaces what was typed and is stored to the field at once, so the record
    // holds it before Aceptar.
    oEdSujeto->SetValue(static_cast<double>(r.integer("Codigo")));
    oEdSujeto->StoreToField();
    oLblNombre->setText(toQString(recorta(r.text("Nombre"))));
    return true;
}

void TFrmRetencion::BtnSujetoClick() {
    if (!OSRV) return;
    // The button search passes true and range 1, where leaving the field passes false and a range
    // chosen by the type. The trimmed typed text starts the search.
    Record r = buscaTercero(*OSRV, Value::text(recorta(oEdSujeto->GetText())), true, 1);
    // A search with no result leaves the code and name as they were.
    if (!r.empty()) {
        oEdSujeto->SetValue(static_cast<double>(r.integer("Codigo")));
        oEdSujeto->StoreToField();
        oLblNombre->setText(toQString(recorta(r.text("Nombre"))));
    }
    // Focus always returns to the code edit.
    oEdSujeto->setFocus();
}

void TFrmRetencion::EdiPorcenExit() {
    if (!oRS) return;
    // Both values are stored to the record before the share is computed, so the record and the
    // displayed share agree.
    oEdBase->StoreToField();
    oEdPorcen->StoreToField();
    // An empty base or percentage counts as 0 in CuotaRetencion.
    oRS->FieldPut("CuotaIrpf", Value::number(CuotaRetencion(oEdBase->GetValue().value_or(0),
                                                               oEdPorcen->GetValue().value_or(0)),
                                             0, 2));
    // The share edit reloads from the field just written.
    oEdCuota->LoadFromField();
}

QWidget* TFrmRetencion::campoDe(CampoRetencion campo) const {
    switch (campo) {
        case CampoRetencion::Fecha: return oDatFecha;
        case CampoRetencion::Sujeto: return oEdSujeto;
        case CampoRetencion::Base: return oEdBase;
        case CampoRetencion::Porcentaje: return oEdPorcen;
        case CampoRetencion::Cuota: return oEdCuota;
    }
    // Reached only for a value outside the enum, in which case refocus gets null.
    return nullptr;
}

void TFrmRetencion::Accept() {
    // Nothing is stored unless the controls pass their own checks.
    if (!OSRV || !oRS || !CheckControls()) return;
    StoreControls();
    // Taken on the first "Aceptar", checks or not; kept by the next ones.
    if (!NumeroRetencion(*OSRV, *oRS)) return;
    // Shows the number NumeroRetencion put in the row and drops the "(Auto)" mark.
    oEdAsiento->LoadFromField();
    oLblAuto->hide();
    // A failed check names the field at fault. The dialog stays open with focus there, keeping the
    // number already taken.
    if (std::optional<FalloRetencion> f = CompruebaRetencion(*OSRV, *oRS)) {
        interaction().warning(f->mensaje, "");
        refocus(campoDe(f->campo));
        return;
    }
    End(kResultOk);
}

// TFrmRetencionesPrint -------------------------------------------------------------------------------------

TFrmRetencionesPrint::TFrmRetencionesPrint(QWidget* owner) : TFormPrint(owner) {
    // Starts in preview mode; CreateForm switches mode if the opener set an nTipo property.
    nHelpId = kHelpId;
    SetTipo(2);
}

void TFrmRetencionesPrint::SetTipo(int tipo) {
    // Modes 1 to 3 are print, preview and Excel export, and anything else falls back to 2. For
    // example, SetTipo(3) gives the Excel caption and SetTipo(7) the preview one, since the
    // caption array is indexed by nTipo_ - 1.
    nTipo_ = tipo >= 1 && tipo <= 3 ? tipo : 2;
    const char8_t* captions[] = {u8"Impresión de retenciones", u8"Previsualización de retenciones",
                                 u8"Exportación a Excel de retenciones"};
    SetCaption(ansi(captions[nTipo_ - 1]));
}

void TFrmRetencionesPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* gTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* lt = new QHBoxLayout(gTipo);
    oRadPagar = new QRadioButton(QStringLiteral("A pagar"), gTipo);
    oRadCobrar = new QRadioButton(QStringLiteral("A cobrar"), gTipo);
    oRadPagar->setChecked(true);
    lt->addWidget(oRadPagar);
    lt->addWidget(oRadCobrar);
    arriba->addWidget(gTipo);
    auto* gImpresion = new QGroupBox(q(u8"Impresión"), this);
    auto* li = new QHBoxLayout(gImpresion);
    oEdNumPag = new QSpinBox(gImpresion);
    // The starting page number runs from 1 up; BtnOKClick hands it to the report as its first
    // page.
    oEdNumPag->setRange(1, 9999999);
    oEdNumPag->setValue(1);
    auto* lPag = new QLabel(q(u8"Nº de página inicial:"), gImpresion);
    lPag->setBuddy(oEdNumPag);
    li->addWidget(lPag);
    li->addWidget(oEdNumPag);
    arriba->addWidget(gImpresion);
    v->addLayout(arriba);

    auto* gRango = new QGroupBox(q(u8"Rango de impresión"), this);
    auto* g = new QGridLayout(gRango);
    oDatIni = new TDateEdit(gRango);
    oDatFin = new TDateEdit(gRango);
    anchoFecha(oDatIni);
    anchoFecha(oDatFin);
    g->addWidget(new QLabel(QStringLiteral("Rango fechas:"), gRango), 0, 0);
    g->addWidget(oDatIni, 0, 1);
    g->addWidget(oDatFin, 0, 2);
    auto* trimestres = new QHBoxLayout;
    for (int t = 0; t < 4; ++t) {
        // Each quarter link's href is its number, 1 to 4; clicking it sets the date range to that
        // quarter of the service's period.
        oLnkTrimestre[t] = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(t + 1), gRango);
        oLnkTrimestre[t]->setToolTip(q(u8"%1º trimestre").arg(t + 1));
        connect(oLnkTrimestre[t], &QLabel::linkActivated, this, [this, t] { SetRangoFechas(t + 1); });
        trimestres->addWidget(oLnkTrimestre[t]);
    }
    trimestres->addStretch(1);
    g->addLayout(trimestres, 0, 3);

    // Both key combos list the same ClavesRetencion values.
    oCboClaveIni = new QComboBox(gRango);
    oCboClaveFin = new QComboBox(gRango);
    for (const std::string& c : ClavesRetencion()) {
        oCboClaveIni->addItem(toQString(c));
        oCboClaveFin->addItem(toQString(c));
    }
    // setCurrentText on a non-editable combo selects an item only when one has exactly that text;
    // otherwise the selection stays where it was.
    oCboClaveIni->setCurrentText(QStringLiteral("A "));
    oCboClaveFin->setCurrentText(QStringLiteral("Y"));
    g->addWidget(new QLabel(QStringLiteral("Rango claves:"), gRango), 1, 0);
    g->addWidget(oCboClaveIni, 1, 1);
    g->addWidget(oCboClaveFin, 1, 2);

    // Builds one third-party row: a 10-character upper-case code edit, a search button and a name
    // label, placed at row fila and spanning columns 1 to 3.
    auto tercero = [&](int fila, const char8_t* titulo, TEdit*& ed, QPushButton*& btn, QLabel*& nombre) {
        ed = new TEdit(gRango);
        ed->SetMaxLen(10);
        ed->SetUpper(true);
        anchoCampo(ed, 10);
        btn = botonPuntos(gRango);
        nombre = new QLabel(gRango);
        nombre->setFrameShape(QFrame::StyledPanel);
        nombre->setMinimumWidth(220);
        auto* h = new QHBoxLayout;
        h->addWidget(ed);
        h->addWidget(btn);
        h->addWidget(nombre, 1);
        g->addWidget(new QLabel(q(titulo), gRango), fila, 0);
        g->addLayout(h, fila, 1, 1, 3);
    };
    tercero(2, u8"Clte/Prv inicial:", oEdTerIni, oBtnTerIni, oLblTerIni);
    tercero(3, u8"Clte/Prv final:", oEdTerFin, oBtnTerFin, oLblTerFin);
    v->addWidget(gRango);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);

    // What the page hands over, or the fiscal year of "A pagar".
    CriteriosLibroRetenciones c;
    // The default range is the whole calendar year of the service's period, 1 January to 31
    // December, using period 0 without a service.
    const int periodo = OSRV ? OSRV->Periodo() : 0;
    c.dDesde = dayNumber(periodo, 1, 1);
    c.dHasta = dayNumber(periodo, 12, 31);
    // Properties set by the opener override the defaults. nRadTipo 2 means to collect and any
    // other value to pay; the dates arrive as day numbers and are cast to 32 bits.
    if (property("nTipo").isValid()) SetTipo(property("nTipo").toInt());
    if (property("nRadTipo").isValid()) c.nTipo = property("nRadTipo").toInt() == 2 ? 2 : 1;
    if (property("dFecIni").isValid()) c.dDesde = static_cast<std::int32_t>(property("dFecIni").toLongLong());
    if (property("dFecFin").isValid()) c.dHasta = static_cast<std::int32_t>(property("dFecFin").toLongLong());
    // SetCriterios also writes the key and third-party fields from c, which here still hold
    // CriteriosLibroRetenciones' own defaults.
    SetCriterios(c);

    // The handlers are connected after the criteria are loaded, so loading them fires none.
    connect(oRadPagar, &QRadioButton::toggled, this, [this] { RadTipoChange(); });
    QWidget* cancelar = oBtnCancel;
    new FieldLeave(oEdTerIni, cancelar, [this] { EdTerExit(true); });
    new FieldLeave(oEdTerFin, cancelar, [this] { EdTerExit(false); });
    connect(oBtnTerIni, &QPushButton::clicked, this, [this] { BtnTerClick(true); });
    connect(oBtnTerFin, &QPushButton::clicked, this, [this] { BtnTerClick(false); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

CriteriosLibroRetenciones TFrmRetencionesPrint::Criterios() const {
    CriteriosLibroRetenciones c;
    // Type is 2 only when "A cobrar" is checked, and 1 otherwise.
    c.nTipo = oRadCobrar && oRadCobrar->isChecked() ? 2 : 1;
    // An empty or invalid date becomes kEmptyDay; third-party codes go out as typed, untrimmed.
    c.dDesde = oDatIni->GetDate().value_or(kEmptyDay);
    c.dHasta = oDatFin->GetDate().value_or(kEmptyDay);
    c.cClaveIni = fromQString(oCboClaveIni->currentText());
    c.cClaveFin = fromQString(oCboClaveFin->currentText());
    c.cTerIni = oEdTerIni->GetText();
    c.cTerFin = oEdTerFin->GetText();
    return c;
}

void TFrmRetencionesPrint::SetCriterios(const CriteriosLibroRetenciones& c) {
    // Builds the controls first, so an opener can set criteria before the dialog is shown.
    EnsureCreated();
    // Both radios' signals are blocked while they are set, so RadTipoChange does not clear the
    // third-party fields and names during the load.
    const QSignalBlocker b1(oRadPagar), b2(oRadCobrar);
    oRadPagar->setChecked(c.nTipo != 2);
    oRadCobrar->setChecked(c.nTipo == 2);
    oDatIni->SetDate(c.dDesde);
    oDatFin->SetDate(c.dHasta);
    oCboClaveIni->setCurrentText(toQString(c.cClaveIni));
    oCboClaveFin->setCurrentText(toQString(c.cClaveFin));
    oEdTerIni->SetText(c.cTerIni);
    oEdTerFin->SetText(c.cTerFin);
}

void TFrmRetencionesPrint::SetRangoFechas(int trimestre) {
    // TrimestreRetenciones gives the first and last day of that quarter in the service's period,
    // using 0 without a service.
    auto [desde, hasta] = TrimestreRetenciones(OSRV ? OSRV->Periodo() : 0, trimestre);
    oDatIni->SetDate(desde);
    oDatFin->SetDate(hasta);
}

void TFrmRetencionesPrint::RadTipoChange() {
    // Third-party codes are looked up in a range chosen by the type, so switching type clears both
    // codes and names.
    for (TEdit* e : {oEdTerIni, oEdTerFin}) e->clear();
    oLblTerIni->clear();
    oLblTerFin->clear();
}

void TFrmRetencionesPrint::EdTerExit(bool inicial) {
    TEdit* ed = inicial ? oEdTerIni : oEdTerFin;
    QLabel* nombre = inicial ? oLblTerIni : oLblTerFin;
    const std::string texto = recorta(ed->GetText());
    Record r;
    // An empty field or no service skips the lookup. "A cobrar" searches range 2 and "A pagar"
    // range 3, as in TFrmRetencion.
    if (!texto.empty() && OSRV)
        r = buscaTercero(*OSRV, Value::text(texto), false, oRadCobrar->isChecked() ? 2 : 3);
    // No match clears only the name; the typed text stays in the field.
    if (r.empty()) {
        nombre->clear();
        return;
    }
    // A match replaces the text with the third party's numeric code.
    ed->SetText(std::to_string(r.integer("Codigo")));
    nombre->setText(toQString(recorta(r.text("Nombre"))));
}

void TFrmRetencionesPrint::BtnTerClick(bool inicial) {
    TEdit* ed = inicial ? oEdTerIni : oEdTerFin;
    QLabel* nombre = inicial ? oLblTerIni : oLblTerFin;
    // The button search uses the same type-dependent range as leaving the field, with true as its
    // third argument.
    Record r = OSRV ? buscaTercero(*OSRV, Value::text(recorta(ed->GetText())), true,
                                   oRadCobrar->isChecked() ? 2 : 3)
                    : Record();
    // Here an empty result clears the code as well as the name.
    if (r.empty()) {
        ed->clear();
        nombre->clear();
    } else {
        ed->SetText(std::to_string(r.integer("Codigo")));
        nombre->setText(toQString(recorta(r.text("Nombre"))));
    }
    ed->setFocus();
}

void TFrmRetencionesPrint::BtnOKClick() {
    if (!OSRV || !CheckControls()) return;
    const CriteriosLibroRetenciones c = Criterios();
    std::vector<FilaLibroRetenciones> filas;
    {
        // The wait cursor lives only for the query block and is restored before any print or
        // preview dialog appears.
        WaitCursor espera;
        filas = FilasLibroRetenciones(*OSRV, c);
    }
    // The report gets the rows, the criteria, the company header and the pijama setting.
    std::unique_ptr<TReport> rep = InformeRetenciones(filas, c, empresaInforme(), pijama());
    // Page numbering starts at the page chosen in the spin box.
    rep->setFirstPage(oEdNumPag->value());
    switch (nTipo_) {
        case 1:
            // After a print or preview reports success, the report's last page goes to
            // LastPagePrinted; mode 3 and any other value go to Excel.
            if (printReport(*rep, impresora())) LastPagePrinted(rep->lastPage());
            break;
        case 2:
            if (previewReport(*rep, impresora(), this)) LastPagePrinted(rep->lastPage());
            break;
        default: excelReport(*rep, oExcelOpener); break;
    }
    // The dialog closes as accepted whatever the outcome of the output.
    End(kResultOk);
}

// TFrmPercepInfo --------------------------------------------------------------------------------------------

TFrmPercepInfo::TFrmPercepInfo(QWidget* owner) : TForm(owner) {
    // It only shows.
    lWatchAll = false;
    SetCaption(ansi(u8"Información sobre tipo de perceptores"));
    nHelpId = kHelpId;
}

void TFrmPercepInfo::CreateForm() {
    // The payee keys are read each time the form is built; without a service, both tables stay
    // empty.
    if (OSRV) aPerceptores = LeePerceptores(*OSRV);
    auto* v = new QVBoxLayout(this);
    // Builds a titled, read-only two-column table with whole-row single selection and adds it to
    // the layout with stretch.
    auto lista = [this, v](const char* titulo, const char* columna) {
        v->addWidget(new QLabel(QString::fromLatin1(titulo), this));
        auto* t = new QTableWidget(0, 2, this);
        t->setHorizontalHeaderLabels({QString::fromLatin1(columna), QStringLiteral("Nombre")});
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setWordWrap(true);
        t->verticalHeader()->hide();
        // Four text lines per row: the official names are long.
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().lineSpacing() * 4 + 6);
        t->setColumnWidth(0, 70);
        t->horizontalHeader()->setStretchLastSection(true);
        t->setMinimumSize(720, 200);
        v->addWidget(t, 1);
        return t;
    };
    oClaves = lista("Clave:", "Clave");
    oSubClaves = lista("Subclave:", "Subclave");
    for (const PerceptorClave& p : aPerceptores) {
        // Rows with an empty subclave are the keys; the others are shown only in the lower table.
        if (!p.subclave.empty()) continue;
        const int fila = oClaves->rowCount();
        oClaves->insertRow(fila);
        oClaves->setItem(fila, 0, new QTableWidgetItem(toQString(p.clave)));
        oClaves->setItem(fila, 1, new QTableWidgetItem(toQString(p.nombre)));
    }
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    auto* cerrar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cerrar->setDefault(true);
    botones->addWidget(cerrar);
    v->addLayout(botones);
    connect(cerrar, &QPushButton::clicked, this, [this] { End(kResultOk); });
    // Selecting a key row refills the subkey table.
    connect(oClaves, &QTableWidget::currentCellChanged, this, [this] { ActualizaSubClaves(); });
    // Selecting the first row fires currentCellChanged. The direct call after it also covers an
    // empty key table, leaving the subkey table empty.
    if (oClaves->rowCount() > 0) oClaves->setCurrentCell(0, 0);
    ActualizaSubClaves();
}

void TFrmPercepInfo::ActualizaSubClaves() {
    // The table is emptied first, so each call rebuilds it from aPerceptores.
    oSubClaves->setRowCount(0);
    const int fila = oClaves->currentRow();
    // With no current key row, the subkey table stays empty.
    if (fila < 0) return;
    const std::string clave = fromQString(oClaves->item(fila, 0)->text());
    for (const PerceptorClave& p : aPerceptores) {
        // Only entries with a subclave under the selected key are listed, in aPerceptores order.
        if (p.subclave.empty() || p.clave != clave) continue;
        const int n = oSubClaves->rowCount();
        oSubClaves->insertRow(n);
        oSubClaves->setItem(n, 0, new QTableWidgetItem(toQString(p.subclave)));
        oSubClaves->setItem(n, 1, new QTableWidgetItem(toQString(p.nombre)));
    }
}

}  // namespace tallyra
