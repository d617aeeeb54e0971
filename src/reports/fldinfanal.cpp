/*
 * Builds the analytic search page, its saved-query dialog and its report dialog on top of an
 * AnaliticaModelo that holds the criteria, the result rows and the title. Before each search the
 * page copies its controls into the model's criteria with LeeCriterios, and after a query is
 * loaded it copies them back with MuestraCriterios. SetData then runs the model's search and
 * refreshes the totals bar. TFrmConAnal is opened in load, save or delete mode on the page and
 * calls the model's query methods from its OK button. TFrmInfAnalPrint turns the model's rows and
 * the chosen order into a report sent through its SalidaInforme. Buscar is disabled after a search
 * that finds rows and is enabled again by any edit of a criterion.
 */
#include "reports/fldinfanal.h"

#include <QComboBox>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/paginasapuntes.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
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

using sqlcond::allTrim;

// Passes a UTF-8 literal through ansi and into a QString, for captions and tooltips that contain
// accented characters.
QString q(const char8_t* s) { return toQString(ansi(s)); }

}  // namespace

// TFldInfAnal -----------------------------------------------------------------------------------------

TFldInfAnal::TFldInfAnal(QWidget* parent) : TFormFolder(parent) {
    nImage = 26;
    nHelpId = kHelpId;
}

// oModelo, a member, is destroyed before the base QWidget deletes its child oBrowse, so the browse
// is detached first; otherwise it would be left pointing at a destroyed result set.
TFldInfAnal::~TFldInfAnal() {
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldInfAnal::CreateForm() {
    SetCaption(ansi(u8"Búsqueda e Inf. analíticos"));
    // Without the services object no model is created and the page stays empty; SetData,
    // CalculaTotales, ShowDiario, Report and the query dialog check oModelo for this case.
    if (!OSRV) return;
    oModelo = std::make_unique<AnaliticaModelo>(*OSRV);
    // oRSMain points into the model, so it is valid only while oModelo lives.
    oRSMain = &oModelo->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    oTitulo = new QLabel(this);
    oTitulo->setObjectName(QStringLiteral("banner"));
    QFont f = oTitulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    oTitulo->setFont(f);
    v->addWidget(oTitulo);

    auto* arriba = new QHBoxLayout;
    auto* gCuentas = new QGroupBox(QStringLiteral("Cuentas"), this);
    auto* lc = new QGridLayout(gCuentas);
    // Both bounds start blank, which the tooltips describe as no account limit.
    oCtaIni = campoCuentaRango(gCuentas, lc, 0, "Desde:", "");
    oCtaFin = campoCuentaRango(gCuentas, lc, 1, "Hasta:", "");
    oCtaIni.oEdCodigo->setToolTip(QStringLiteral("Cuenta inicial a filtar. Dejelo en blanco para todas"));
    oCtaFin.oEdCodigo->setToolTip(QStringLiteral("Cuenta final a filtar. Dejelo en blanco para todas"));
    arriba->addWidget(gCuentas, 1);

    auto* gFechas = new QGroupBox(QStringLiteral("Fechas"), this);
    auto* lf = new QGridLayout(gFechas);
    oDtFecIni = new TDateEdit(gFechas);
    oDtFecFin = new TDateEdit(gFechas);
    oDtFecIni->setToolTip(QStringLiteral("Fecha inicial a filtrar"));
    oDtFecFin->setToolTip(QStringLiteral("Fecha final a filtrar"));
    lf->addWidget(new QLabel(QStringLiteral("Desde:"), gFechas), 0, 0);
    lf->addWidget(oDtFecIni, 0, 1);
    lf->addWidget(new QLabel(QStringLiteral("Hasta:"), gFechas), 1, 0);
    lf->addWidget(oDtFecFin, 1, 1);
    arriba->addWidget(gFechas);

    auto* gImportes = new QGroupBox(QStringLiteral("Importes"), this);
    auto* li = new QGridLayout(gImportes);
    oEdImpIni = new TNumEdit(gImportes, {}, "@E 999,999,999.99");
    oEdImpFin = new TNumEdit(gImportes, {}, "@E 999,999,999.99");
    // Both amounts start at zero, which the tooltips describe as no filtering by amount.
    oEdImpIni->SetValue(0);
    oEdImpFin->SetValue(0);
    oEdImpIni->setToolTip(QStringLiteral(
        "Importe inicial a filtar. Deje ambos valores a cero para no filtrar por importe"));
    oEdImpFin->setToolTip(QStringLiteral(
        "Importe final a filtar. Deje ambos valores a cero para no filtrar por importe"));
    li->addWidget(new QLabel(QStringLiteral("Desde:"), gImportes), 0, 0);
    li->addWidget(oEdImpIni, 0, 1);
    li->addWidget(new QLabel(QStringLiteral("Hasta:"), gImportes), 1, 0);
    li->addWidget(oEdImpFin, 1, 1);
    arriba->addWidget(gImportes);

    auto* gTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* lt = new QVBoxLayout(gTipo);
    oRadTipo = new TRadioGroup(gTipo, std::string(), std::vector<std::string>{"Todos", "Debe", "Haber"});
    oRadTipo->SetOption(1);
    lt->addWidget(oRadTipo);
    arriba->addWidget(gTipo);

    auto* gDiario = new QGroupBox(QStringLiteral("Diario"), this);
    auto* ld = new QVBoxLayout(gDiario);
    oCboDiario = new QComboBox(gDiario);
    // The items keep the order returned by diariosAnalitica, because LeeCriterios stores the combo
    // index plus one as the journal.
    for (const std::string& d : diariosAnalitica()) oCboDiario->addItem(toQString(d));
    ld->addWidget(oCboDiario);
    ld->addStretch(1);
    arriba->addWidget(gDiario);
    v->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    auto* gEtiq = new QGroupBox(QStringLiteral("Etiquetas"), this);
    auto* le = new QVBoxLayout(gEtiq);
    oTreeEtiquetas = new QTreeWidget(gEtiq);
    oTreeEtiquetas->setHeaderHidden(true);
    oTreeEtiquetas->setRootIsDecorated(false);
    oTreeEtiquetas->setMaximumHeight(90);
    oTreeEtiquetas->setToolTip(
        q(u8"Si no marca ninguna etiqueta no se filtrará por este concepto. \r\nSi marca más de una etiqueta se "
          u8"incluirán todos los \r\nmovimientos que tengan alguna de las etiquetas marcadas."));
    le->addWidget(oTreeEtiquetas);
    medio->addWidget(gEtiq, 1);
    auto* gTexto = new QGroupBox(q(u8"Con el siguiente texto en la descripción"), this);
    auto* lx = new QVBoxLayout(gTexto);
    oEdDescrip = new TEdit(gTexto);
    oEdDescrip->SetMaxLen(10);
    lx->addWidget(oEdDescrip);
    lx->addStretch(1);
    medio->addWidget(gTexto);
    auto* gColor = new QGroupBox(QStringLiteral("Con el siguiente color"), this);
    auto* lk = new QVBoxLayout(gColor);
    oCboColor = new QComboBox(gColor);
    // Seven entries: index 0 has only an icon, and indexes 1 to 6 are labelled "(1)" to "(6)". The
    // stored criterion is the index plus one, so the blank entry is colour 1 and "(6)" is colour
    // 7.
    for (int n = 0; n <= 6; ++n) oCboColor->addItem(iconoColor(n), n == 0 ? QString() : QStringLiteral("(%1)").arg(n));
    lk->addWidget(oCboColor);
    lk->addStretch(1);
    medio->addWidget(gColor);
    oBtnCalcular = new QPushButton(QStringLiteral("&Buscar"), this);
    oBtnCalcular->setDefault(true);
    medio->addWidget(oBtnCalcular, 0, Qt::AlignBottom);
    v->addLayout(medio);

    oBrowse = new TBrowse(this);
    oBrowse->lAutoSeek = false;
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetSortable(true);
    // The browse reads the model's result set directly, with no copy; the destructor removes this
    // link.
    oBrowse->SetDataSet(&oModelo->oRSMain);
    // Builds a field column with a display picture, for the amount and entry-number columns.
    auto numero = [](const char* titulo, const char* campo, const char* picture, int ancho) {
        BrowseColumn c = fieldColumn(titulo, campo, ancho);
        c.cPicture = picture;
        return c;
    };
    BrowseColumn fecha = fieldColumn("Fecha", "FECHA", 84);
    fecha.cPicture = "99-99-9999";
    // The columns follow the same order as the header's Columna enum, from kColFecha to kColColor.
    oBrowse->SetColumns({
        fecha,
        fieldColumn("Cuenta", "CUENTA", 90),
        fieldColumn("Nombre", "NOMBRE", 200),
        fieldColumn("D", "DIARIO", 30, Qt::AlignCenter),
        fieldColumn(ansi(u8"Descripción"), "CONCEPTO", 260),
        fieldColumn("DH", "TIPO", 34, Qt::AlignCenter),
        numero("Importe", "IMPORTE", "@E 999,999,999.99", 110),
        numero("Asiento", "ASIENTO", "@E 9,999,999", 80),
        columnaConciliado(),
        columnaColor(),
    });
    v->addWidget(oBrowse, 1);
    // The three total labels are filled by CalculaTotales from the model's totals.
    v->addWidget(barraTotalesApuntes(this, oTotDebe, oTotHaber, oDiferencia));

    // Opening: the fiscal year's dates, the company's labels.
    std::vector<std::string> etiquetas = OSRV->GetEtiquetas();
    // Each label becomes a checkable top-level item that starts unchecked.
    for (const std::string& e : etiquetas) {
        auto* it = new QTreeWidgetItem(oTreeEtiquetas, QStringList{toQString(e)});
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Unchecked);
    }
    // With no labels the whole group is disabled.
    gEtiq->setEnabled(!etiquetas.empty());
    // The controls show the model's starting criteria and title, and the totals bar is filled
    // before any search has run.
    MuestraCriterios();
    MuestraTitulo();
    CalculaTotales();

    // Any change of a criterion enables "&Buscar".
    auto cambio = [this] { HabilitaBoton(); };
    // textEdited fires only on edits by the user, not when code sets the text, so MuestraCriterios
    // can fill these fields without enabling the button.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{oCtaIni.oEdCodigo, oCtaFin.oEdCodigo, oDtFecIni, oDtFecFin,
                                                          oEdImpIni, oEdImpFin, oEdDescrip})
        connect(e, &QLineEdit::textEdited, this, cambio);
    // Each button signals both when it is turned on and when it is turned off; either way the
    // button is just enabled.
    for (int i = 1; i <= 3; ++i) connect(oRadTipo->button(i), &QRadioButton::toggled, this, cambio);
    // These signals also fire on changes made in code, which is why MuestraCriterios blocks them
    // while it fills the controls.
    connect(oCboDiario, &QComboBox::currentIndexChanged, this, cambio);
    connect(oCboColor, &QComboBox::currentIndexChanged, this, cambio);
    connect(oTreeEtiquetas, &QTreeWidget::itemChanged, this, cambio);
    for (CampoCuentaRango* c : {&oCtaIni, &oCtaFin}) {
        // Codes of 4 or more characters are widened and looked up; shorter ones
        // stay range bounds as typed.
        new FieldLeave(c->oEdCodigo, nullptr, [c] {
            // The code and the name go to saleCampoCuenta as local copies, and Pon writes back
            // whatever they hold afterwards.
            std::string codigo = c->Codigo(), nombre = fromQString(c->oNoNombre->text());
            saleCampoCuenta(*OSRV, codigo, nombre, false);
            c->Pon(codigo, nombre);
        });
        // HabilitaBoton runs after the selector closes, whether or not an account was chosen.
        connect(c->oBtnCuenta, &QPushButton::clicked, this, [this, c] {
            c->Selector();
            HabilitaBoton();
        });
    }
    // Leaving the first amount copies it into the second, which makes the range a single amount
    // until the upper bound is edited.
    new FieldLeave(oEdImpIni, nullptr, [this] { EdImpIniExit(); });
    connect(oBtnCalcular, &QPushButton::clicked, this, [this] { RunAction("BtnCalcularClick", [this] { BtnCalcularClick(); }); });
    oCtaIni.oEdCodigo->setFocus();
}

void TFldInfAnal::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // The lists are filled only when the page sits directly in the main window; a page shown in
    // any other window leaves the explorer bar alone.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    // Each list is cleared first, so it holds only this page's items.
    m->Clear();
    m->AddItem("&Abrir consulta", 1, [this] { RunAction("CargaConsulta", [this] { CargaConsulta(); }); });
    m->AddItem("&Guardar consulta", 2, [this] { RunAction("GuardaConsulta", [this] { GuardaConsulta(); }); });
    m->AddItem("&Eliminar consulta", 3, [this] { RunAction("BorraConsulta", [this] { BorraConsulta(); }); });
    m->AddItem("&Mostrar diario", 1, [this] { RunAction("ShowDiario", [this] { ShowDiario(); }); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    r->AddItem("Pre&visualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    r->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// An empty date becomes kEmptyDay and an empty amount becomes zero. Combo indexes are stored
// one-based, so the first journal and the blank colour entry are both stored as 1.
void TFldInfAnal::LeeCriterios() {
    CriteriosPagina& c = oModelo->oCrit;
    c.ctaIni = oCtaIni.Codigo();
    c.ctaFin = oCtaFin.Codigo();
    c.fecIni = oDtFecIni->GetDate().value_or(kEmptyDay);
    c.fecFin = oDtFecFin->GetDate().value_or(kEmptyDay);
    c.impIni = oEdImpIni->GetValue().value_or(0);
    c.impFin = oEdImpFin->GetValue().value_or(0);
    c.tipo = oRadTipo->GetOption();
    c.diario = oCboDiario->currentIndex() + 1;
    c.etiquetas = GETETIQINTREE(oTreeEtiquetas);
    // Spaces around the description text are trimmed before it is stored.
    c.descrip = allTrim(oEdDescrip->GetText());
    c.color = oCboColor->currentIndex() + 1;
}

// The blockers stop the two combos and the tree from signalling until the method returns, so
// loading criteria does not enable Buscar by itself.
void TFldInfAnal::MuestraCriterios() {
    const CriteriosPagina& c = oModelo->oCrit;
    QSignalBlocker b1(oCboDiario), b2(oCboColor), b3(oTreeEtiquetas);
    // Only the codes are restored; the names are left blank.
    oCtaIni.Pon(c.ctaIni, "");
    oCtaFin.Pon(c.ctaFin, "");
    oDtFecIni->SetDate(c.fecIni);
    oDtFecFin->SetDate(c.fecFin);
    oEdImpIni->SetValue(c.impIni);
    oEdImpFin->SetValue(c.impFin);
    oRadTipo->SetOption(c.tipo);
    // This is the inverse of LeeCriterios: a stored journal of 1 selects index 0.
    oCboDiario->setCurrentIndex(c.diario - 1);
    // Every label is unchecked first, so labels checked by the previous query do not stay checked
    // next to the loaded ones.
    for (int i = 0; i < oTreeEtiquetas->topLevelItemCount(); ++i)
        oTreeEtiquetas->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    SETETIQINTREE(oTreeEtiquetas, c.etiquetas);
    oEdDescrip->SetText(c.descrip);
    oCboColor->setCurrentIndex(c.color - 1);
}

void TFldInfAnal::MuestraTitulo() { oTitulo->setText(toQString(oModelo->cTitulo)); }

void TFldInfAnal::SetData() {
    if (!oModelo) return;
    // The controls are read before every search, so the model always searches with what is on
    // screen.
    LeeCriterios();
    bool hay = false;
    {
        WaitCursor busy;
        hay = oModelo->SetData();
    }
    CalculaTotales();
    // With rows the search stays off until a criterion changes.
    oBtnCalcular->setEnabled(!hay);
    // A search that found lines is run again when the books change; none is started by itself.
    lListsBooks = hay;
    lNeedRefresh = false;
}

void TFldInfAnal::CalculaTotales() {
    if (oModelo) muestraTotales(oModelo->CalculaTotales(), oTotDebe, oTotHaber, oDiferencia);
}

void TFldInfAnal::HabilitaBoton() { oBtnCalcular->setEnabled(true); }

// An empty first amount sets the second amount to zero.
void TFldInfAnal::EdImpIniExit() {
    oEdImpFin->SetValue(oEdImpIni->GetValue().value_or(0));
}

void TFldInfAnal::ShowDiario() {
    // Nothing happens when there are no rows or the cursor is past the last row, so fields are
    // read only from a current row.
    if (!oModelo || oRSMain->RecCount() == 0 || oRSMain->Eof()) return;
    std::string diario = allTrim(oRSMain->FieldGet("DIARIO").deref().asText());
    std::int32_t fecha = oRSMain->FieldGet("FECHA").deref().asDay();
    // The page returned by abrePagina is used only if it is a VisorDiario; a null or different
    // page is ignored.
    if (auto* page = dynamic_cast<VisorDiario*>(abrePagina("Apuntes", this))) page->VerDiario(diario, fecha);
}

// The model's criteria change only when the dialog ends with OK, and only then are the controls,
// the title and the button refreshed from the model.
void TFldInfAnal::CargaConsulta() {
    TFrmConAnal dlg(this);
    if (dlg.Load(this)) {
        MuestraCriterios();
        MuestraTitulo();
        HabilitaBoton();
    }
}

void TFldInfAnal::GuardaConsulta() {
    // The controls are read first, so the model saves what is on screen.
    LeeCriterios();
    TFrmConAnal dlg(this);
    if (dlg.Save(this)) MuestraTitulo();
}

// Deleting a query leaves the page's criteria and title as they are.
void TFldInfAnal::BorraConsulta() {
    TFrmConAnal dlg(this);
    dlg.Delete(this);
}

// nTipo is 1 to print, 2 to preview and 3 for a spreadsheet, as the header's overrides pass it. An
// empty result shows a message instead of the dialog.
void TFldInfAnal::Report(int nTipo) {
    if (!oModelo) return;
    if (oModelo->oRSMain.RecCount() == 0) {
        interaction().info("Nada a imprimir. Proceso abortado", "");
        return;
    }
    TFrmInfAnalPrint dlg(this);
    // The dialog points at the model's rows, which stay valid because the dialog is local and
    // modal.
    dlg.oRs = &oModelo->oRSMain;
    dlg.cTitulo = oModelo->cTitulo;
    dlg.EnsureCreated();
    dlg.SetTipo(nTipo);
    dlg.ShowModal();
}

// TFrmConAnal -------------------------------------------------------------------------------------------

TFrmConAnal::TFrmConAnal(QWidget* owner) : TForm(owner) { SetCaption(ansi(u8"Consultas analíticas")); }

void TFrmConAnal::CreateForm() {
    // A list to choose from keeps nothing.
    lWatchAll = false;
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Consultas guardadas:"), this));
    oBrowse = new QListWidget(this);
    oBrowse->setMinimumSize(320, 200);
    v->addWidget(oBrowse, 1);
    auto* l = new QLabel(QStringLiteral("Nombre de la consulta:"), this);
    oEdNombre = new TEdit(this);
    oEdNombre->SetMaxLen(40);
    l->setBuddy(oEdNombre);
    v->addWidget(l);
    v->addWidget(oEdNombre);
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));
    // Selecting a row copies its name into the edit, and typing a name selects the matching row;
    // moviendo_ stops the two handlers from feeding each other.
    connect(oBrowse, &QListWidget::currentRowChanged, this, [this] { BrowseChange(); });
    connect(oEdNombre, &QLineEdit::textEdited, this, [this] { EdNombreChange(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

// Must run before ShowModal: it creates the controls, refills the list with the model's saved
// queries and sets the caption for the mode.
void TFrmConAnal::Prepara(int modo, TFldInfAnal* fld) {
    EnsureCreated();
    nMode = modo;
    oFld = fld;
    static const char8_t* const sufijos[] = {u8" - Cargar consulta", u8" - Guardar consulta", u8" - Borrar consulta"};
    // The mode is clamped only for the caption suffix, so 0 shows the load suffix and 5 the delete
    // suffix; Button1Click still treats any mode other than 1 and 2 as delete.
    SetCaption(ansi(u8"Consultas analíticas") + ansi(sufijos[std::clamp(modo, 1, 3) - 1]));
    oBrowse->clear();
    if (fld && fld->oModelo)
        for (const std::string& n : fld->oModelo->Consultas()) oBrowse->addItem(toQString(n));
    // Selecting the first row fires BrowseChange, which writes that row's name into the edit; in
    // save mode the page's title replaces it below.
    if (oBrowse->count() > 0) oBrowse->setCurrentRow(0);
    if (modo == 2) {
        // The page's title, located in the list.
        std::string titulo = fld && fld->oModelo ? fld->oModelo->cTitulo : std::string();
        // A title equal to kSinNombre starts the name empty.
        if (titulo == AnaliticaModelo::kSinNombre) titulo.clear();
        oEdNombre->SetText(titulo);
        // Selects the row whose name matches the title, if there is one.
        EdNombreChange();
        oEdNombre->setEnabled(true);
        oEdNombre->setFocus();
    } else {
        // In load and delete modes the name cannot be typed; it only follows the selection.
        oEdNombre->setEnabled(false);
        oBrowse->setFocus();
    }
}

bool TFrmConAnal::abre(int modo, TFldInfAnal* fld) {
    Prepara(modo, fld);
    return ShowModal() == kResultOk;
}

// Returns an empty name when no row is current or the list has not been created.
std::string TFrmConAnal::Seleccionada() const {
    QListWidgetItem* it = oBrowse ? oBrowse->currentItem() : nullptr;
    return it ? fromQString(it->text()) : std::string();
}

void TFrmConAnal::BrowseChange() {
    // Skipped while EdNombreChange moves the selection, so the typed name is not overwritten with
    // the row's text.
    if (moviendo_) return;
    oEdNombre->SetText(Seleccionada());
}

void TFrmConAnal::EdNombreChange() {
    if (!oFld || !oFld->oModelo) return;
    // The typed text is compared as a value, never made part of a search expression.
    std::string n = oFld->oModelo->BuscaConsulta(allTrim(oEdNombre->GetText()));
    // With no match the selection stays where it was.
    if (n.empty()) return;
    QList<QListWidgetItem*> it = oBrowse->findItems(toQString(n), Qt::MatchExactly);
    if (it.isEmpty()) return;
    moviendo_ = true;
    oBrowse->setCurrentItem(it.first());
    moviendo_ = false;
}

// An empty name stops every mode with a warning. In load and delete modes the name follows the
// selection, so this also catches an empty list.
void TFrmConAnal::Button1Click() {
    if (!oFld || !oFld->oModelo) return;
    AnaliticaModelo& m = *oFld->oModelo;
    std::string nombre = allTrim(oEdNombre->GetText());
    if (nombre.empty()) {
        interaction().warning(ansi(u8"Nombre inválido"), "");
        return;
    }
    bool ok = false;
    switch (nMode) {
    case 1: ok = m.CargaConsulta(Seleccionada()); break;
    // Saving receives both the typed name and the name of the selected row.
    case 2: ok = m.GuardaConsulta(nombre, Seleccionada()); break;
    default: ok = m.BorraConsulta(Seleccionada()); break;
    }
    // If the operation fails, the dialog stays open.
    if (ok) End(kResultOk);
}

// TFrmInfAnalPrint --------------------------------------------------------------------------------------

TFrmInfAnalPrint::TFrmInfAnalPrint(QWidget* owner) : TFormPrint(owner) {
    nHelpId = kHelpId;
    SetCaption(ansi(u8"Impresión de consultas analíticas"));
    // The analytic report numbers its own pages from 1.
    oSalida.guardaPagina = false;
}

// Any type other than 1 or 3 gets the preview caption.
void TFrmInfAnalPrint::SetTipo(int tipo) {
    nTipo = tipo;
    SetCaption(tipo == 1   ? ansi(u8"Impresión de consultas analíticas")
               : tipo == 3 ? ansi(u8"Exportación a Excel de consultas analíticas")
                           : ansi(u8"Previsualización de consultas analíticas"));
}

void TFrmInfAnalPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGroupBox(q(u8"Ordenación"), this);
    auto* l = new QGridLayout(g);
    oRadOrden = new TRadioGroup(g, std::string(), std::vector<std::string>{"Por fecha", "Por cuenta contable"});
    // Date order is option 1 and account order is option 2.
    oRadOrden->SetOption(1);
    oChkSubMes = new QCheckBox(QStringLiteral("Subtotal por mes"), g);
    oChkSubCuenta = new QCheckBox(QStringLiteral("Subtotal por cuenta"), g);
    l->addWidget(oRadOrden, 0, 0, 2, 1);
    l->addWidget(oChkSubMes, 0, 1);
    l->addWidget(oChkSubCuenta, 1, 1);
    v->addWidget(g);
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));
    for (int i = 1; i <= 2; ++i)
        connect(oRadOrden->button(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on) RbFechaChange();
        });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    // Runs once at creation, so the checkboxes start enabled to match the default date order.
    RbFechaChange();
}

void TFrmInfAnalPrint::RbFechaChange() {
    // Only the subtotal that fits the order is enabled: by month for date order, by account for
    // account order.
    bool fecha = oRadOrden->GetOption() == 1;
    oChkSubMes->setEnabled(fecha);
    oChkSubCuenta->setEnabled(!fecha);
}

OpcionesAnalitica TFrmInfAnalPrint::Opciones() const {
    OpcionesAnalitica o;
    opcionesDialogo(o, *this, nTipo == 3);
    // Pages always start at 1, which matches guardaPagina being turned off in the constructor.
    o.primeraPagina = 1;
    o.titulo = cTitulo;
    o.porCuenta = oRadOrden->GetOption() == 2;
    // Only the checkbox for the chosen order counts; the disabled one is ignored even when it is
    // checked.
    o.subtotales = o.porCuenta ? oChkSubCuenta->isChecked() : oChkSubMes->isChecked();
    return o;
}

void TFrmInfAnalPrint::BtnOKClick() {
    // Without rows it does nothing and the dialog stays open; when no report is built, the dialog
    // closes without output.
    if (!oRs) return;
    std::unique_ptr<TReport> rep = informeAnalitica(*oRs, Opciones());
    if (rep) oSalida.Saca(this, *rep, nTipo);
    End(kResultOk);
}

}  // namespace tallyra
