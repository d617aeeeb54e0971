/*
 * Implements the dialog that edits an entry's notes: a free text note, three document links, each
 * with check, upload, delete and scan-and-upload buttons, a tag tree and a colour choice. EDITNOTA
 * builds the dialog once, loads the entry's NotasAsiento and DocumentosAsiento through
 * FormInitialize, and points lineasActuales at the caller's data set only while the dialog is
 * modal. On accept, Recoge copies the controls into NotasAsiento and Acepta writes them; uploads
 * from this run are forgotten on accept and discarded on cancel. While an upload runs, the
 * OnSubiendo callback disables the tabs and OK, and closing asks whether to stop it.
 */
#include "entries/frmobservedi.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/frmescaner.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/dataset.h"
#include "framework/dialogs.h"
#include "framework/entrycolors.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

// Same single-instance pattern as the scanner dialog: the guarded pointer turns null when the
// dialog is destroyed.
QPointer<TFrmObservEdi>& unico() {
    static QPointer<TFrmObservEdi> d;
    return d;
}

QString q(const char8_t* s) { return toQString(ansi(s)); }

UserSettings* ajustes() { return mainForm() ? &mainForm()->lifecycle().userSettings() : nullptr; }

// The rows of the colour list: each painted whole in its colour, the chosen
// one framed (BrwColorsColumn1DrawCell).
class ColorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows 1..6 take entryColor(n); row 0, and any other row, takes kEntryColors[0]. The selected
    // row gets a 3-pixel frame in the palette's highlight colour.
    void paint(QPainter* g, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const int n = i.row();
        const QColor c = n >= 1 && n <= 6 ? entryColor(n) : fromColorRef(kEntryColors[0]);
        g->fillRect(o.rect, c);
        if (o.state & QStyle::State_Selected) {
            g->setPen(QPen(o.palette.color(QPalette::Highlight), 3));
            g->drawRect(o.rect.adjusted(2, 2, -3, -3));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {120, 50}; }
};

// The data set that the dialog's accept writes the entry's rows to, while
// EDITNOTA runs.
DataSet* lineasActuales = nullptr;

}  // namespace

// Closing runs FormClose, which can refuse while an upload is in progress.
TFrmObservEdi::TFrmObservEdi(QWidget* parent) : TForm(parent) {
    nHelpId = kHelpId;
    OnClose = [this](TForm&) { return FormClose(); };
}

TFrmObservEdi::~TFrmObservEdi() = default;

void TFrmObservEdi::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oFld = new QTabWidget(this);

    oMemo = new TMemo(oFld);
    oFld->addTab(oMemo, QStringLiteral("Observaciones"));

    auto* docs = new QWidget;
    auto* ld = new QVBoxLayout(docs);
    // The slots are numbered 1..3 (hueco = i + 1); every handler takes that number and reaches its
    // field as oUrl[hueco - 1].
    for (int i = 0; i < 3; ++i) {
        const int hueco = i + 1;
        auto* g = new QGroupBox(QStringLiteral("URL de acceso"), docs);
        auto* lg = new QGridLayout(g);
        oUrl[i] = new TEdit(g);
        oUrl[i]->SetMaxLen(250);
        lg->addWidget(oUrl[i], 0, 0, 1, 4);
        oBtnCheck[i] = new QPushButton(QStringLiteral("Comprobar"), g);
        oBtnUpload[i] = new QPushButton(QStringLiteral("Subir archivo"), g);
        oBtnDelete[i] = new QPushButton(QStringLiteral("Borrar archivo"), g);
        oBtnScan[i] = new QPushButton(QStringLiteral("Escanear y subir"), g);
        int col = 0;
        for (QPushButton* b : {oBtnCheck[i], oBtnUpload[i], oBtnDelete[i], oBtnScan[i]}) {
            b->setAutoDefault(false);
            b->setProperty("nSlot", hueco);
            lg->addWidget(b, 1, col++);
        }
        connect(oBtnCheck[i], &QPushButton::clicked, this, [this, hueco] { CheckUrl(hueco); });
        connect(oBtnUpload[i], &QPushButton::clicked, this, [this, hueco] { OpenAndUploadFile(hueco); });
        connect(oBtnDelete[i], &QPushButton::clicked, this, [this, hueco] { DelFile(hueco); });
        connect(oBtnScan[i], &QPushButton::clicked, this, [this, hueco] { Escanear(hueco); });
        ld->addWidget(g);
    }
    oProgress = new TProgressBar(docs);
    oProgress->hide();
    ld->addWidget(oProgress);
    ld->addStretch(1);
    oFld->addTab(docs, q(u8"Gestión documental"));

    auto* etiq = new QWidget;
    auto* le = new QVBoxLayout(etiq);
    oTree = new QTreeWidget(etiq);
    oTree->setHeaderHidden(true);
    oTree->setRootIsDecorated(false);
    oHypEtiq = new QLabel(QStringLiteral("<a href=\"#\">Desmarcar todas las etiquetas</a>"), etiq);
    le->addWidget(oTree, 1);
    le->addWidget(oHypEtiq);
    oFld->addTab(etiq, QStringLiteral("Etiquetas"));
    connect(oHypEtiq, &QLabel::linkActivated, this, [this] { HypEtiqClick(); });
    // Changes made while signals are blocked, as in FormInitialize, do not count as user edits of
    // the tags.
    connect(oTree, &QTreeWidget::itemChanged, this, [this] {
        if (oNotas && !oTree->signalsBlocked()) oNotas->lEtiqModify = true;
    });

    oBrwColors = new QListWidget;
    oBrwColors->setItemDelegate(new ColorDelegate(oBrwColors));
    oBrwColors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    oBrwColors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    oBrwColors->setFrameShape(QFrame::NoFrame);
    // The row number is the colour number, so row 0 is "no colour" and setCurrentRow(nColor)
    // selects the stored colour.
    for (int n = 0; n < kColores; ++n) {
        auto* it = new QListWidgetItem(oBrwColors);
        // Read out by screen readers; the row itself shows only its colour.
        it->setData(Qt::AccessibleTextRole, n == 0 ? QStringLiteral("Sin color") : QStringLiteral("Color %1").arg(n));
    }
    oFld->addTab(oBrwColors, QStringLiteral("Color"));
    // Each row change is passed to the notes at once; row -1, which a cleared selection gives, is
    // ignored.
    connect(oBrwColors, &QListWidget::currentRowChanged, this, [this](int row) {
        if (oNotas && !oBrwColors->signalsBlocked() && row >= 0) oNotas->EligeColor(row);
    });

    v->addWidget(oFld, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    oBtnCancel->setAutoDefault(false);
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    resize(560, 470);
}

// New NotasAsiento and DocumentosAsiento objects are made on every call, so nothing carries over
// from the previous entry. The tree and colour list are filled with signals blocked, and the
// modify flags are reset afterwards, so only the user's later changes count. The tree and its link
// are disabled when there are no tags.
void TFrmObservEdi::FormInitialize(std::int64_t asiento, bool iva) {
    nAsientoID = asiento;
    oNotas = std::make_unique<NotasAsiento>(*OSRV);
    oDocs = std::make_unique<DocumentosAsiento>(*OSRV);
    oDocs->nAsiento = asiento;
    oDocs->barra = oProgress;
    oDocs->OnSubiendo = [this](bool subiendo) { EndUpload(subiendo); };
    oNotas->Carga(asiento, iva);

    oMemo->SetText(oNotas->cNota);
    for (int i = 0; i < 3; ++i) oUrl[i]->SetText(oNotas->aUrl[static_cast<std::size_t>(i)]);
    {
        QSignalBlocker b(oTree);
        oTree->clear();
        for (const std::string& e : oNotas->aTodas) {
            auto* item = new QTreeWidgetItem(oTree, QStringList(toQString(e)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
        SETETIQINTREE(oTree, oNotas->Etiquetas());
        oTree->setEnabled(oNotas->HayEtiquetas() && !oNotas->aTodas.empty());
        oHypEtiq->setEnabled(oTree->isEnabled());
    }
    {
        QSignalBlocker b(oBrwColors);
        oBrwColors->setCurrentRow(oNotas->nColor);
    }
    oNotas->lEtiqModify = false;
    oNotas->lColorModify = false;
    oProgress->hide();
    oFld->setEnabled(true);
    oFld->setCurrentIndex(0);
}

void TFrmObservEdi::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    // Each use starts typing the note.
    if (oFld->currentIndex() == 0) oMemo->setFocus();
}

// The colour is not copied here, because EligeColor already receives it each time the row changes.
void TFrmObservEdi::Recoge() {
    if (!oNotas) return;
    oNotas->cNota = oMemo->GetText();
    for (int i = 0; i < 3; ++i) oNotas->aUrl[static_cast<std::size_t>(i)] = oUrl[i]->GetText();
    oNotas->TomaEtiquetas(GETETIQINTREE(oTree));
}

// Ignored while an upload runs; when Acepta returns false, the dialog stays open.
void TFrmObservEdi::aceptar() {
    if (!oNotas || (oDocs && oDocs->Subiendo())) return;
    Recoge();
    if (oNotas->Acepta(lineasActuales)) End(kResultOk);
}

// Accepts only slots 1..3 and passes the field's current link. On success the field shows the link
// returned; on failure it is left unchanged.
bool TFrmObservEdi::UploadFile(const std::filesystem::path& fichero, int hueco) {
    if (!oDocs || hueco < 1 || hueco > 3) return false;
    TEdit* campo = oUrl[static_cast<std::size_t>(hueco - 1)];
    std::optional<std::string> enlace = oDocs->UploadFile(fichero, hueco, campo->GetText());
    if (!enlace) return false;
    campo->SetText(*enlace);
    return true;
}

void TFrmObservEdi::EndUpload(bool subiendo) {
    oProgress->setVisible(subiendo);
    oFld->setEnabled(!subiendo);
    oBtnOk->setEnabled(!subiendo);
}

// The filter is given as description|pattern pairs, and the dialog starts on the desktop;
// cancelling gives an empty path and uploads nothing.
void TFrmObservEdi::OpenAndUploadFile(int hueco) {
    FileDialogOptions o;
    o.cTitle = "Archivo a subir";
    o.cDefExt = "pdf";
    o.cFilter = "Documentos ( *.pdf)|*.pdf|Cualquier archivo (*.*) |*.*";
    o.cFolder = pathFromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const std::filesystem::path fichero = GetOpenFilePath(o, this);
    if (!fichero.empty()) UploadFile(fichero, hueco);
}

// Returning false keeps the dialog open. Answering yes only sets lStop for the running upload; the
// close is still refused.
bool TFrmObservEdi::FormClose() {
    // Whatever happens, the loaded object keeps what the tree shows.
    if (oNotas) oNotas->TomaEtiquetas(GETETIQINTREE(oTree));
    if (oDocs && oDocs->Subiendo()) {
        if (interaction().yesNo(ansi(u8"¿Desea cancelar la operación?"), "")) oDocs->lStop = true;
        return false;
    }
    return true;
}

// Blank or all-space links do nothing; only links that EnlaceAbrible accepts are opened.
void TFrmObservEdi::CheckUrl(int hueco) {
    const std::string enlace = oUrl[static_cast<std::size_t>(hueco - 1)]->GetText();
    if (enlace.find_first_not_of(' ') == std::string::npos) return;
    if (!DocumentosAsiento::EnlaceAbrible(enlace)) {
        interaction().stop(ansi(u8"Sólo se pueden abrir direcciones http, https o ftp: ") + enlace, "");
        return;
    }
    OpenWithDesktop(enlace);
}

// Without a result from DelFile, the field keeps its link.
void TFrmObservEdi::DelFile(int hueco) {
    if (!oDocs) return;
    TEdit* campo = oUrl[static_cast<std::size_t>(hueco - 1)];
    std::optional<std::string> borrado = oDocs->DelFile(hueco, campo->GetText());
    if (!borrado) return;
    campo->SetText("");
    // The file is gone whatever the dialog's answer: a stored link to it goes
    // now; any other stored link waits for the answer.
    if (oNotas) oNotas->OlvidaEnlace(hueco, *borrado, lineasActuales);
}

// The temporary image is deleted only after a successful upload.
void TFrmObservEdi::Escanear(int hueco) {
    const std::string imagen = ESCANEAR();
    if (imagen.empty()) return;
    if (UploadFile(ansiToPath(imagen), hueco)) {
        QFile::remove(pathToQString(imagen));
        return;
    }
    // Nothing scanned is lost: the user can upload it later from there.
    interaction().info(ansi(u8"La imagen escaneada queda guardada en ") + imagen, "");
}

// Each uncheck fires itemChanged, so clearing the tags marks them as modified.
void TFrmObservEdi::HypEtiqClick() {
    for (QTreeWidgetItemIterator it(oTree); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
}

TFrmObservEdi* dialogoNotas() { return unico().data(); }

// Returns false without showing anything when there is no OSRV or the data set is empty or at its
// end. The entry and IVA come from the current row, and IVA is read only if the field exists. nota
// is set before the dialog is shown, so on cancel it still holds the state at load.
bool EDITNOTA(std::string_view titulo, DataSet& lineas, bool& nota) {
    if (!OSRV || lineas.RecCount() == 0 || lineas.Eof()) return false;
    QPointer<TFrmObservEdi>& d = unico();
    bool centrar = false;
    if (!d) {
        d = new TFrmObservEdi(mainForm());
        d->EnsureCreated();
        const std::string estado = ajustes() ? ajustes()->observCoors() : std::string();
        if (estado.empty() || !d->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(estado))))
            centrar = true;
    }
    const std::int64_t asiento = lineas.FieldGet("ASIENTO").deref().asInteger();
    const bool iva = lineas.FieldPos("IVA") && lineas.FieldGet("IVA").deref().asLogical();
    d->SetCaption(titulo);
    d->FormInitialize(asiento, iva);
    nota = d->oNotas->HayNota();
    lineasActuales = &lineas;
    const int r = d->ShowModal(centrar);
    lineasActuales = nullptr;
    // The dialog may have been destroyed while modal; that counts as no change.
    if (!d) return false;
    if (r != kResultOk) {
        // What was uploaded is not linked now: the person decides whether it stays.
        d->oDocs->DescartaSubidas();
        d->oNotas->Termina();
        return false;
    }
    d->oDocs->OlvidaSubidas();
    nota = d->oNotas->HayNota();
    d->oNotas->Termina();
    return true;
}

// Saves the geometry only if the dialog exists; EDITNOTA does not save it itself, so this must be
// called for the position to be kept.
void EDITOBSERVSAVESTATE() {
    if (TFrmObservEdi* d = unico().data())
        if (UserSettings* s = ajustes()) s->setObservCoors(d->saveGeometry().toBase64().toStdString());
}

}  // namespace tallyra
