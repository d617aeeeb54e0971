/*
 * Builds and drives the import and export dialog. The constructor creates the ImpExp logic, binds
 * lWorking and lCancel to its flags, and reads the company's table names once into tablas_.
 * CreateForm builds an "Importar" tab and an "Exportar" tab from that one list, plus a shared log
 * and the layout and "Iniciar" buttons. "Iniciar" picks import or export by the visible tab, locks
 * the tabs, and hands the logic the ticked tables in list order with the chosen options. OnLog
 * lines reach the log while events are pumped. During a run the same button only sets lCancel, and
 * OnClose refuses to close.
 */
#include "maintenance/frmimpexp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/treport.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/frmprint.h"

namespace tallyra {

namespace {

// Converts a UTF-8 literal through ansi into a QString, for the labels with accented letters.
QString q(std::u8string_view s) { return toQString(ansi(s)); }

// The user's desktop folder, where the file dialogs start and where the folder browser starts when
// its field is empty.
std::string escritorio() {
    return fromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

// autoDefault is off so Enter never presses these buttons; only "Iniciar" is the default button.
QPushButton* boton(const QString& texto, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setAutoDefault(false);
    return b;
}

QPushButton* puntos(QWidget* padre) {
    auto* b = boton(QStringLiteral("..."), padre);
    b->setFixedWidth(32);
    return b;
}

// Makes one checkable item per name, in the given order, all ticked or all unticked by marcadas.
// The import list starts all ticked and the export list none.
QListWidget* listaTablas(const std::vector<std::string>& tablas, bool marcadas, QWidget* padre) {
    auto* l = new QListWidget(padre);
    for (const std::string& t : tablas) {
        auto* it = new QListWidgetItem(toQString(t), l);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(marcadas ? Qt::Checked : Qt::Unchecked);
    }
    return l;
}

void marcaTodas(QListWidget* l, bool si) {
    for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(si ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// ie_ is built before the two references are bound to its flags, as the member order in the header
// requires.
TFrmImpExp::TFrmImpExp(QWidget* owner)
    : TForm(owner ? owner : mainForm()),
      ie_(std::make_unique<ImpExp>(*OSRV)),
      lWorking(ie_->lWorking),
      lCancel(ie_->lCancel) {
    // A process dialog: its fields are what the import or export runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Importación y exportación de datos"));
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Never in the middle of a process.
    OnClose = [this](TForm&) { return !lWorking; };
    // Table names are read only when a company data source exists. A RuntimeError leaves tablas_
    // empty and clears the source's errors, so the dialog still opens with empty lists.
    if (TMyDataSource* ds = OSRV ? OSRV->GetDSEmpresa() : nullptr) {
        try {
            tablas_ = TablasImpExp(*ds);
        } catch (const RuntimeError&) {
            ds->ClearErrors();
        }
    }
}

TFrmImpExp::~TFrmImpExp() = default;

void TFrmImpExp::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oPaginas = new QTabWidget(this);
    v->addWidget(oPaginas, 1);

    // Importar ------------------------------------------------------------------------------
    auto* pImp = new QWidget(oPaginas);
    auto* hImp = new QHBoxLayout(pImp);
    auto* gTablasImp = new QGroupBox(QStringLiteral("Tablas"), pImp);
    auto* vTablasImp = new QVBoxLayout(gTablasImp);
    // This list is never reordered, so it keeps the order of tablas_; BtnDisenoClick reads every
    // name from it.
    oTablasImp = listaTablas(tablas_, true, gTablasImp);
    vTablasImp->addWidget(oTablasImp, 1);
    auto* bImp = new QHBoxLayout;
    oBtnImpTodas = boton(QStringLiteral("Todas"), gTablasImp);
    oBtnImpNinguna = boton(QStringLiteral("Ninguna"), gTablasImp);
    bImp->addWidget(oBtnImpTodas);
    bImp->addWidget(oBtnImpNinguna);
    vTablasImp->addLayout(bImp);
    hImp->addWidget(gTablasImp, 1);

    auto* derImp = new QVBoxLayout;
    auto* gFormatoImp = new QGroupBox(QStringLiteral("Formato"), pImp);
    auto* vFormatoImp = new QVBoxLayout(gFormatoImp);
    oImpXml = new QRadioButton(QStringLiteral("Fichero XML"), gFormatoImp);
    oImpTxt = new QRadioButton(QStringLiteral("Fichero plano con registros de longitud fija tipo ANSI"), gFormatoImp);
    oImpXml->setChecked(true);
    vFormatoImp->addWidget(oImpXml);
    vFormatoImp->addWidget(oImpTxt);
    derImp->addWidget(gFormatoImp);
    auto* gOpciones = new QGroupBox(q(u8"Opciones de actualización"), pImp);
    auto* vOpciones = new QVBoxLayout(gOpciones);
    oActualizar = new QRadioButton(QStringLiteral("Actualizar registros existentes"), gOpciones);
    oDescartar = new QRadioButton(QStringLiteral("Descartar registros existentes"), gOpciones);
    oCancelar = new QRadioButton(QStringLiteral("Cancelar si registros existentes"), gOpciones);
    oActualizar->setChecked(true);
    vOpciones->addWidget(oActualizar);
    vOpciones->addWidget(oDescartar);
    vOpciones->addWidget(oCancelar);
    derImp->addWidget(gOpciones);
    auto* gFichero = new QGroupBox(q(u8"Fichero a importar"), pImp);
    auto* hFichero = new QHBoxLayout(gFichero);
    oFicheroImp = new QLineEdit(gFichero);
    oBtnFicheroImp = puntos(gFichero);
    hFichero->addWidget(oFicheroImp, 1);
    hFichero->addWidget(oBtnFicheroImp);
    derImp->addWidget(gFichero);
    derImp->addStretch(1);
    hImp->addLayout(derImp, 2);
    oPaginas->addTab(pImp, QStringLiteral("Importar"));

    // Exportar ------------------------------------------------------------------------------
    auto* pExp = new QWidget(oPaginas);
    auto* hExp = new QHBoxLayout(pExp);
    auto* gTablasExp = new QGroupBox(QStringLiteral("Tablas"), pExp);
    auto* vTablasExp = new QVBoxLayout(gTablasExp);
    oTablasExp = listaTablas(tablas_, false, gTablasExp);
    // The order of the list is the export order: items are dragged, or moved.
    oTablasExp->setDragDropMode(QAbstractItemView::InternalMove);
    oTablasExp->setDefaultDropAction(Qt::MoveAction);
    vTablasExp->addWidget(oTablasExp, 1);
    auto* bExp = new QGridLayout;
    oBtnExpTodas = boton(QStringLiteral("Todas"), gTablasExp);
    oBtnExpNinguna = boton(QStringLiteral("Ninguna"), gTablasExp);
    oBtnSubir = boton(QStringLiteral("Subir"), gTablasExp);
    oBtnBajar = boton(QStringLiteral("Bajar"), gTablasExp);
    bExp->addWidget(oBtnExpTodas, 0, 0);
    bExp->addWidget(oBtnExpNinguna, 0, 1);
    bExp->addWidget(oBtnSubir, 1, 0);
    bExp->addWidget(oBtnBajar, 1, 1);
    vTablasExp->addLayout(bExp);
    hExp->addWidget(gTablasExp, 1);

    auto* derExp = new QVBoxLayout;
    auto* gFormatoExp = new QGroupBox(QStringLiteral("Formato"), pExp);
    auto* vFormatoExp = new QVBoxLayout(gFormatoExp);
    oExpXml = new QRadioButton(QStringLiteral("Fichero XML"), gFormatoExp);
    oExpTxt = new QRadioButton(QStringLiteral("Fichero plano con registros de longitud fija tipo ANSI"), gFormatoExp);
    oExpXml->setChecked(true);
    vFormatoExp->addWidget(oExpXml);
    vFormatoExp->addWidget(oExpTxt);
    derExp->addWidget(gFormatoExp);
    auto* gSalida = new QGroupBox(QStringLiteral("Salida"), pExp);
    auto* vSalida = new QVBoxLayout(gSalida);
    oUnico = new QRadioButton(q(u8"Fichero único para todas las tablas exportadas con el siguiente nombre:"), gSalida);
    oUnico->setChecked(true);
    vSalida->addWidget(oUnico);
    auto* hUnico = new QHBoxLayout;
    oFicheroExp = new QLineEdit(gSalida);
    oBtnFicheroExp = puntos(gSalida);
    hUnico->addWidget(oFicheroExp, 1);
    hUnico->addWidget(oBtnFicheroExp);
    vSalida->addLayout(hUnico);
    oPorTabla = new QRadioButton(q(u8"Un fichero por cada tabla exportada con el mismo nombre que la tabla y "
                                   u8"extensión según formato en directorio:"),
                                 gSalida);
    vSalida->addWidget(oPorTabla);
    auto* hCarpeta = new QHBoxLayout;
    oCarpetaExp = new QLineEdit(gSalida);
    oBtnCarpetaExp = puntos(gSalida);
    hCarpeta->addWidget(oCarpetaExp, 1);
    hCarpeta->addWidget(oBtnCarpetaExp);
    vSalida->addLayout(hCarpeta);
    derExp->addWidget(gSalida);
    derExp->addStretch(1);
    hExp->addLayout(derExp, 2);
    oPaginas->addTab(pExp, QStringLiteral("Exportar"));

    // Proceso -------------------------------------------------------------------------------
    auto* gProceso = new QGroupBox(QStringLiteral("Proceso"), this);
    auto* vProceso = new QVBoxLayout(gProceso);
    oLog = new QPlainTextEdit(gProceso);
    oLog->setReadOnly(true);
    oLog->setMinimumHeight(120);
    vProceso->addWidget(oLog, 1);
    auto* bProceso = new QHBoxLayout;
    bProceso->addStretch(1);
    oBtnDiseno = boton(q(u8"Imprimir diseño de tablas"), gProceso);
    oBtnIniciar = new QPushButton(QStringLiteral("Iniciar"), gProceso);
    // Enter starts a process, and during one it cancels it, because this button's text and action
    // both switch.
    oBtnIniciar->setDefault(true);
    bProceso->addWidget(oBtnDiseno);
    bProceso->addWidget(oBtnIniciar);
    vProceso->addLayout(bProceso);
    v->addWidget(gProceso);

    connect(oBtnImpTodas, &QPushButton::clicked, this, [this] { marcaTodas(oTablasImp, true); });
    connect(oBtnImpNinguna, &QPushButton::clicked, this, [this] { marcaTodas(oTablasImp, false); });
    connect(oBtnExpTodas, &QPushButton::clicked, this, [this] { marcaTodas(oTablasExp, true); });
    connect(oBtnExpNinguna, &QPushButton::clicked, this, [this] { marcaTodas(oTablasExp, false); });
    connect(oBtnSubir, &QPushButton::clicked, this, [this] { mueve(-1); });
    connect(oBtnBajar, &QPushButton::clicked, this, [this] { mueve(1); });
    connect(oBtnFicheroImp, &QPushButton::clicked, this, [this] { eligeFichero(true); });
    connect(oBtnFicheroExp, &QPushButton::clicked, this, [this] { eligeFichero(false); });
    connect(oBtnCarpetaExp, &QPushButton::clicked, this, [this] { eligeCarpetaExp(); });
    // toggled fires both when oUnico is checked and when it is unchecked. The two radio buttons
    // share a parent and exclude each other, so picking oPorTabla also calls salida.
    connect(oUnico, &QRadioButton::toggled, this, [this] { salida(); });
    connect(oBtnDiseno, &QPushButton::clicked, this, [this] { BtnDisenoClick(); });
    connect(oBtnIniciar, &QPushButton::clicked, this, [this] { BtnIniciarClick(); });

    // The process runs on this thread. processEvents lets each appended line paint and lets a
    // click on "Cancelar" be delivered while it runs.
    ie_->OnLog = [this](const std::string& linea) {
        oLog->appendPlainText(toQString(linea));
        interaction().processEvents();
    };
    // Sets the starting state: oUnico is checked, so the file field is enabled and the folder
    // field disabled.
    salida();
    resize(900, 600);
}

// Walks the list top to bottom, so for the export list the result follows the order the user set
// by dragging or moving.
std::vector<std::string> TFrmImpExp::Marcadas(QListWidget* lista) const {
    std::vector<std::string> out;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked) out.push_back(fromQString(lista->item(i)->text()));
    return out;
}

void TFrmImpExp::salida() {
    const bool unico = oUnico->isChecked();
    oFicheroExp->setEnabled(unico);
    oBtnFicheroExp->setEnabled(unico);
    oCarpetaExp->setEnabled(!unico);
    oBtnCarpetaExp->setEnabled(!unico);
}

// For example, row 2 with paso -1 is taken out and put back at row 1, and it stays current, so
// repeated clicks keep moving it. With no current row (-1), or with row 0 moved up or the last row
// moved down, nothing happens.
void TFrmImpExp::mueve(int paso) {
    const int fila = oTablasExp->currentRow();
    const int destino = fila + paso;
    if (fila < 0 || destino < 0 || destino >= oTablasExp->count()) return;
    QListWidgetItem* it = oTablasExp->takeItem(fila);
    oTablasExp->insertItem(destino, it);
    oTablasExp->setCurrentRow(destino);
}

void TFrmImpExp::eligeFichero(bool importar) {
    // The filter and default extension follow the format chosen on the same tab, so the format
    // should be set before the file is picked.
    const bool xml = (importar ? oImpXml : oExpXml)->isChecked();
    FileDialogOptions o;
    o.cTitle = importar ? ansi(u8"Fichero a importar") : ansi(u8"Fichero de exportación");
    // Offers either XML or text files, each with an all-files choice.
    o.cFilter = xml ? "Ficheros XML (*.xml)|*.xml|Todos los ficheros (*.*)|*.*"
                    : "Ficheros de texto (*.txt)|*.txt|Todos los ficheros (*.*)|*.*";
    o.cDefExt = xml ? "xml" : "txt";
    o.cFolder = escritorio();
    const std::string f = importar ? GetOpenFileName(o, this) : GetSaveFileName(o, this);
    // An empty result means the dialog was cancelled, and the field is left as it was.
    if (!f.empty()) (importar ? oFicheroImp : oFicheroExp)->setText(toQString(f));
}

void TFrmImpExp::eligeCarpetaExp() {
    // The browser's caption and title are one text here.
    std::string c = BrowseForFolder(ansi(u8"Tallyra: Exportación de datos - Seleccione el directorio de exportación"),
                                    oCarpetaExp->text().isEmpty() ? escritorio() : fromQString(oCarpetaExp->text()),
                                    this);
    if (!c.empty()) oCarpetaExp->setText(toQString(c));
}

// Locks the tabs, so the tables, options and tab stay fixed during a run, and locks the layout
// print. "Iniciar" stays enabled because it becomes "Cancelar".
void TFrmImpExp::trabajando(bool si) {
    oPaginas->setEnabled(!si);
    oBtnDiseno->setEnabled(!si);
    oBtnIniciar->setText(si ? QStringLiteral("Cancelar") : QStringLiteral("Iniciar"));
}

void TFrmImpExp::BtnIniciarClick() {
    // A second click during a run only sets the logic's own cancel flag and returns.
    if (lWorking) {
        lCancel = true;
        return;
    }
    // With no company open the click does nothing and shows no message.
    if (!OSRV || !OSRV->GetDSEmpresa()) return;
    trabajando(true);
    oLog->clear();
    // Index 0 is "Importar", the tab added first.
    if (oPaginas->currentIndex() == 0) importa();
    else exporta();
}

void TFrmImpExp::importa() {
    const FormatoImpExp formato = oImpXml->isChecked() ? FormatoImpExp::Xml : FormatoImpExp::Texto;
    // Actualizar maps to Reemplazar and Descartar to Descartar; when neither is checked, the
    // result is Cancelar.
    const ActualizacionImpExp act = oActualizar->isChecked()  ? ActualizacionImpExp::Reemplazar
                                    : oDescartar->isChecked() ? ActualizacionImpExp::Descartar
                                                              : ActualizacionImpExp::Cancelar;
    std::optional<ImpExp::Rechazo> no;
    {
        // The wait cursor lasts only for the call. Leaving the block and calling trabajando(false)
        // before any message means the refusal shows over a usable dialog with the normal cursor.
        WaitCursor espera;
        no = ie_->Importa(Marcadas(oTablasImp), formato, act, fromQString(oFicheroImp->text()));
    }
    trabajando(false);
    if (no) {
        interaction().stop(no->mensaje, Caption());
        // Only a refusal of the file moves the focus; other refusals leave it where it was.
        if (no->campo == ImpExp::Rechazo::Campo::Fichero) oFicheroImp->setFocus();
    }
}

void TFrmImpExp::exporta() {
    const FormatoImpExp formato = oExpXml->isChecked() ? FormatoImpExp::Xml : FormatoImpExp::Texto;
    const bool unico = oUnico->isChecked();
    std::optional<ImpExp::Rechazo> no;
    {
        WaitCursor espera;
        // The path is the file name in one-file mode and the folder in one-file-per-table mode.
        no = ie_->Exporta(Marcadas(oTablasExp), formato, unico,
                          fromQString(unico ? oFicheroExp->text() : oCarpetaExp->text()));
    }
    trabajando(false);
    if (no) {
        interaction().stop(no->mensaje, Caption());
        // Each refused field gets the focus back, whichever output mode it belongs to.
        if (no->campo == ImpExp::Rechazo::Campo::Fichero) oFicheroExp->setFocus();
        if (no->campo == ImpExp::Rechazo::Campo::Carpeta) oCarpetaExp->setFocus();
    }
}

void TFrmImpExp::BtnDisenoClick() {
    std::vector<std::string> todas;
    // Every table is taken, ticked or not, in the order of tablas_.
    for (int i = 0; i < oTablasImp->count(); ++i) todas.push_back(fromQString(oTablasImp->item(i)->text()));
    std::unique_ptr<TReport> rep;
    {
        WaitCursor espera;
        rep = ie_->DisenoTablas(todas, empresaInforme());
    }
    // Uses the main form's printer, or an empty name when there is no main form.
    previewReport(*rep, mainForm() ? mainForm()->cPrinter : std::string(), this);
}

}  // namespace tallyra
