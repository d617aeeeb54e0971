/*
 * Implements the document-scanning dialog and the image area inside it. ESCANEAR keeps one dialog
 * per run behind a guarded pointer, restores its geometry from the user settings, empties it with
 * Limpia, shows it modally and returns cTempFile only if that file still exists. Inside the
 * dialog, FormInitialize lists the devices EscanerSane reports, DevicesChange opens the chosen one
 * and fills its resolutions, and the mode and resolution combos push their choice to the open
 * scanner. Scan loads the page into TEditorImagen, which holds the raw image, an adjusted copy for
 * display, the zoom and a crop rectangle in image pixels. BtnSaveClick writes the editor's cropped
 * and adjusted Resultado to a temporary file and closes the dialog with kResultOk.
 */
#include "entries/frmescaner.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/imagenescaner.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// The single dialog of the run. A QPointer turns null when the dialog is destroyed, so the next
// ESCANEAR builds a new one instead of using a dangling pointer.
QPointer<TFrmEscaner>& unico() {
    static QPointer<TFrmEscaner> d;
    return d;
}

// Turns a UTF-8 literal into a QString through the program's ansi text, for labels with accented
// letters.
QString q(const char8_t* s) { return toQString(ansi(s)); }

// Null when there is no main form, so every caller must check the result before reading or writing
// the stored geometry.
UserSettings* ajustes() { return mainForm() ? &mainForm()->lifecycle().userSettings() : nullptr; }

}  // namespace

// The image editor ------------------------------------------------------------------------------------

TEditorImagen::TEditorImagen(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setBackgroundRole(QPalette::Dark);
}

// The crop is cleared because a rectangle from the previous page could lie outside the new image.
void TEditorImagen::SetImagen(const QImage& imagen) {
    imagen_ = imagen;
    recorte_ = QRect();
    actualiza();
}

// Clamped to 1..1000 so aImagen never divides by zero; for example 0 becomes 1 and 5000 becomes
// 1000.
void TEditorImagen::SetZoom(int porCiento) {
    zoom_ = std::clamp(porCiento, 1, 1000);
    actualiza();
}

void TEditorImagen::SetAjustes(double brillo, double contraste) {
    brillo_ = brillo;
    contraste_ = contraste;
    actualiza();
}

// Normalizing lets a drag run up or left; intersecting clips it to the image. A drag from (50,50)
// to (-10,20) becomes x 0..50, y 20..50. Only update() runs, because the adjusted view does not
// change.
void TEditorImagen::SetRecorte(const QRect& r) {
    recorte_ = r.normalized().intersected(imagen_.rect());
    update();
}

// Crops first, then applies brightness and contrast, so the saved file holds only the kept area
// with both adjustments.
QImage TEditorImagen::Resultado() const { return ajustaImagen(recortaImagen(imagen_, recorte_), brillo_, contraste_); }

// vista_ is the whole adjusted image, uncropped, because the crop is only drawn as a rectangle
// over it. The widget's fixed size is the image size times zoom/100, so a 2000×1000 image at 50 %
// gives 1000×500; a null image still gets 1×1.
void TEditorImagen::actualiza() {
    vista_ = ajustaImagen(imagen_, brillo_, contraste_);
    const QSize s = imagen_.isNull() ? QSize(0, 0) : imagen_.size() * (zoom_ / 100.0);
    setFixedSize(s.expandedTo(QSize(1, 1)));
    update();
}

// Widget coordinates to image pixels: at zoom 50, the point (100,40) maps to (200,80).
QPoint TEditorImagen::aImagen(const QPoint& p) const {
    return QPoint(static_cast<int>(p.x() * 100.0 / zoom_), static_cast<int>(p.y() * 100.0 / zoom_));
}

// The view is stretched over the whole widget, whose size actualiza set, and the crop is scaled
// back from image pixels to widget pixels by the same factor.
void TEditorImagen::paintEvent(QPaintEvent*) {
    if (vista_.isNull()) return;
    QPainter g(this);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(rect(), vista_);
    if (!recorte_.isEmpty()) {
        const double f = zoom_ / 100.0;
        QRectF r(recorte_.x() * f, recorte_.y() * f, recorte_.width() * f, recorte_.height() * f);
        g.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        g.drawRect(r);
    }
}

// Only the left button starts a drag, and only when there is an image; any previous crop is
// cleared at once.
void TEditorImagen::mousePressEvent(QMouseEvent* e) {
    if (imagen_.isNull() || e->button() != Qt::LeftButton) return;
    arrastrando_ = true;
    inicio_ = aImagen(e->position().toPoint());
    SetRecorte(QRect());
}

void TEditorImagen::mouseMoveEvent(QMouseEvent* e) {
    if (arrastrando_) SetRecorte(QRect(inicio_, aImagen(e->position().toPoint())));
}

void TEditorImagen::mouseReleaseEvent(QMouseEvent* e) {
    if (!arrastrando_) return;
    arrastrando_ = false;
    SetRecorte(QRect(inicio_, aImagen(e->position().toPoint())));
    // A click without a drag asks for the whole image.
    if (recorte_.width() < 4 || recorte_.height() < 4) SetRecorte(QRect());
}

// The dialog -------------------------------------------------------------------------------------------

TFrmEscaner::TFrmEscaner(QWidget* parent) : TForm(parent) {
    // The scanner's settings are no work to keep.
    lWatchAll = false;
    SetCaption("Escanear documentos");
    nHelpId = kHelpId;
    OnInitialize = [this](TForm&) { FormInitialize(); };
}

TFrmEscaner::~TFrmEscaner() = default;

// Combo items are added before the signals are connected at the end, so building the form fires
// none of the change handlers.
void TFrmEscaner::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    oArea = new QScrollArea(this);
    oArea->setBackgroundRole(QPalette::Dark);
    oArea->setAlignment(Qt::AlignCenter);
    oEditor = new TEditorImagen;
    oArea->setWidget(oEditor);
    oArea->setMinimumSize(420, 420);
    h->addWidget(oArea, 1);

    auto* panel = new QVBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("Dispositivo:"), this));
    oCboDevices = new QComboBox(this);
    oCboDevices->setMinimumWidth(220);
    panel->addWidget(oCboDevices);

    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* go = new QGridLayout(gOpc);
    oCboModo = new QComboBox(gOpc);
    // The item index i gives the scanner mode 1 << i, so these three items map to modes 1, 2 and
    // 4.
    oCboModo->addItems({QStringLiteral("Color"), QStringLiteral("Escala de grises"), QStringLiteral("Blanco y negro")});
    oCboResolucion = new QComboBox(gOpc);
    oCboFormato = new QComboBox(gOpc);
    // Index 1 (PNG) is what BtnSaveClick passes as true to guardaImagenTemporal.
    oCboFormato->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG")});
    go->addWidget(new QLabel(q(u8"Modo de imágen"), gOpc), 0, 0);
    go->addWidget(oCboModo, 0, 1);
    go->addWidget(new QLabel(q(u8"Resolución (dpi)"), gOpc), 1, 0);
    go->addWidget(oCboResolucion, 1, 1);
    go->addWidget(new QLabel(QStringLiteral("Formato"), gOpc), 2, 0);
    go->addWidget(oCboFormato, 2, 1);
    panel->addWidget(gOpc);

    oBtnScan = new QPushButton(QStringLiteral("Escanear"), this);
    panel->addWidget(oBtnScan);

    auto* gAju = new QGroupBox(QStringLiteral("Ajustes"), this);
    auto* ga = new QGridLayout(gAju);
    // Each slider runs -100..100, which the change handlers map to a factor of 0.0..2.0.
    auto slider = [&](QWidget* parent) {
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setRange(-100, 100);
        s->setValue(0);
        s->setPageStep(10);
        return s;
    };
    oSldBrillo = slider(gAju);
    oSldContraste = slider(gAju);
    ga->addWidget(new QLabel(QStringLiteral("Luminosidad"), gAju), 0, 0);
    ga->addWidget(oSldBrillo, 0, 1);
    ga->addWidget(new QLabel(QStringLiteral("Contraste"), gAju), 1, 0);
    ga->addWidget(oSldContraste, 1, 1);
    panel->addWidget(gAju);

    oBtnSave = new QPushButton(QStringLiteral("Subir archivo"), this);
    // Stays disabled until a scan produces an image.
    oBtnSave->setEnabled(false);
    panel->addWidget(oBtnSave);
    panel->addStretch(1);
    h->addLayout(panel);
    v->addLayout(h, 1);

    auto* barra = new QHBoxLayout;
    oStatus = new QLabel(QStringLiteral("Tallyra"), this);
    oStatus->setFrameShape(QFrame::StyledPanel);
    oImageSize = new QLabel(this);
    oImageSize->setFrameShape(QFrame::StyledPanel);
    oProgress = new TProgressBar(this);
    oProgress->setRange(0, 100);
    oProgress->setMaximumWidth(160);
    oProgress->hide();
    barra->addWidget(oStatus);
    barra->addWidget(oImageSize, 1);
    barra->addWidget(oProgress);
    v->addLayout(barra);
    resize(860, 620);

    connect(oCboDevices, &QComboBox::currentIndexChanged, this, [this] { DevicesChange(); });
    connect(oCboModo, &QComboBox::currentIndexChanged, this, [this] { ImageModeChange(); });
    connect(oCboResolucion, &QComboBox::currentIndexChanged, this, [this] { ResolutionChange(); });
    connect(oBtnScan, &QPushButton::clicked, this, [this] { ScanClick(); });
    connect(oSldBrillo, &QSlider::valueChanged, this, [this] { BrightnessChange(); });
    connect(oSldContraste, &QSlider::valueChanged, this, [this] { ContrastChange(); });
    connect(oBtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
}

// The scanner object is made once and kept, while the device list is read again on every
// initialization. Signals are blocked while the combo is refilled, so DevicesChange runs once,
// explicitly, for the first device. With no devices, a placeholder item is added and both the
// combo and the scan button are disabled.
void TFrmEscaner::FormInitialize() {
    WaitCursor ocupado;
    if (!oScanner) oScanner = std::make_unique<EscanerSane>();
    aDevices = oScanner->Dispositivos();
    QSignalBlocker b(oCboDevices);
    oCboDevices->clear();
    for (const EscanerSane::Dispositivo& d : aDevices) oCboDevices->addItem(toQString(d.nombre));
    if (aDevices.empty()) {
        oCboDevices->addItem(q(u8"Ningún dispositivo instalado"));
        oCboDevices->setEnabled(false);
        oBtnScan->setEnabled(false);
        return;
    }
    oCboDevices->setCurrentIndex(0);
    DevicesChange();
}

// The range check also covers the placeholder item, whose index 0 is outside an empty aDevices.
// The wait cursor's scope ends before the error box appears. After opening, the chosen mode is
// sent to the new device.
void TFrmEscaner::DevicesChange() {
    const int i = oCboDevices->currentIndex();
    if (!oScanner || i < 0 || i >= static_cast<int>(aDevices.size())) return;
    {
        WaitCursor ocupado;
        if (!oScanner->Abre(aDevices[static_cast<std::size_t>(i)].id)) {
            oBtnScan->setEnabled(false);
            oImageSize->clear();
        }
    }
    if (!oScanner->Abierto()) {
        interaction().stop(ansi(u8"No se pudo abrir el dispositivo: ") + oScanner->cError, "");
        return;
    }
    oBtnScan->setEnabled(true);
    oScanner->SetModo(1 << oCboModo->currentIndex());
    // The resolutions of this device, its current one selected.
    QSignalBlocker b(oCboResolucion);
    oCboResolucion->clear();
    const int actual = oScanner->Resolucion();
    for (int r : oScanner->Resoluciones()) oCboResolucion->addItem(QString::number(r), r);
    if (actual > 0 && oCboResolucion->findData(actual) < 0) oCboResolucion->addItem(QString::number(actual), actual);
    oCboResolucion->setCurrentIndex(std::max(0, oCboResolucion->findData(actual)));
    SetSizeInfo();
}

void TFrmEscaner::ImageModeChange() {
    if (!oScanner || !oScanner->Abierto()) return;
    // The modes 1, 2 and 4 of the list's items.
    oScanner->SetModo(1 << oCboModo->currentIndex());
    SetSizeInfo();
}

void TFrmEscaner::ResolutionChange() {
    if (!oScanner || !oScanner->Abierto() || oCboResolucion->currentIndex() < 0) return;
    oScanner->SetResolucion(oCboResolucion->currentData().toInt());
    SetSizeInfo();
}

void TFrmEscaner::SetSizeInfo() {
    const std::uint64_t s = oScanner && oScanner->Abierto() ? oScanner->TamanoEstimado() : 0;
    oImageSize->setText(s ? toQString(TextoTamanoEstimado(s)) : QString());
}

// processEvents lets the bar repaint during the blocking scan, which calls this as its progress
// callback.
void TFrmEscaner::Status(int porCiento) {
    oProgress->setValue(porCiento);
    oProgress->setVisible(porCiento < 100);
    interaction().processEvents();
}

void TFrmEscaner::ScanClick() { Scan(); }

// The scan button is disabled for the scan's length, because Status processes events and a second
// click could otherwise arrive mid-scan. A failed scan still replaces the editor's image with a
// null one and disables saving.
bool TFrmEscaner::Scan() {
    if (!oScanner || !oScanner->Abierto()) return false;
    ImagenEscaneada img;
    {
        WaitCursor ocupado;
        oBtnScan->setEnabled(false);
        Status(0);
        img = oScanner->Escanea([this](int p) { Status(p); });
        Status(100);
        oBtnScan->setEnabled(true);
    }
    QImage imagen = aQImage(img);
    oEditor->SetImagen(imagen);
    oBtnSave->setEnabled(!imagen.isNull());
    if (imagen.isNull()) {
        interaction().stop(ansi(u8"No se pudo escanear el documento: ") + oScanner->cError, "");
        return false;
    }
    // The fit counts screen pixels, at the scale the program is shown at: not
    // the one the settings store, which below 100 % shows at 100 %.
    const double escala = oArea->viewport()->devicePixelRatioF();
    // For example, a 600×400 viewport at a ratio of 1.5 gives 900×600 pixels, and 150 is passed as
    // the scale.
    const QSize cliente = oArea->viewport()->size() * escala;
    SetZoom(ZoomAjustado(cliente.width(), cliente.height(), imagen.width(), imagen.height(), escala * 100));
    return true;
}

void TFrmEscaner::SetZoom(int porCiento) { oEditor->SetZoom(porCiento); }

// The slider maps to a factor (25 gives 1.25), and the contrast already in the editor is kept.
void TFrmEscaner::BrightnessChange() {
    oEditor->SetAjustes(1 + oSldBrillo->value() / 100.0, oEditor->Contraste());
}

void TFrmEscaner::ContrastChange() {
    oEditor->SetAjustes(oEditor->Brillo(), 1 + oSldContraste->value() / 100.0);
}

// If the file cannot be written, the dialog stays open with its image so the user can try again.
void TFrmEscaner::BtnSaveClick() {
    if (oEditor->Imagen().isNull()) return;
    std::string fichero;
    {
        WaitCursor ocupado;
        fichero = guardaImagenTemporal(oEditor->Resultado(), oCboFormato->currentIndex() == 1);
    }
    if (fichero.empty()) {
        interaction().stop("No se pudo guardar la imagen escaneada en la carpeta temporal", "");
        return;
    }
    cTempFile = fichero;
    End(kResultOk);
}

// Clears the previous result so ESCANEAR returns "" unless something is saved this time. The
// sliders and the editor's brightness and contrast are left as they were.
void TFrmEscaner::Limpia() {
    cTempFile.clear();
    oEditor->SetImagen(QImage());
    oBtnSave->setEnabled(false);
    oProgress->hide();
}

// Null before the first ESCANEAR and after the dialog is destroyed.
TFrmEscaner* dialogoEscaner() { return unico().data(); }

std::string ESCANEAR() {
    QPointer<TFrmEscaner>& d = unico();
    bool centrar = false;
    if (!d) {
        WaitCursor ocupado;
        d = new TFrmEscaner(mainForm());
        d->EnsureCreated();
        const std::string estado = ajustes() ? ajustes()->scannerCoors() : std::string();
        // The stored geometry is base64 text; when it is missing or cannot be restored, the dialog
        // is centred instead.
        if (estado.empty() || !d->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(estado))))
            centrar = true;
    }
    d->Limpia();
    d->ShowModal(centrar);
    // The dialog may have been destroyed while it was modal; the QPointer is null then, and
    // nothing is saved or returned.
    if (!d) return {};
    if (UserSettings* s = ajustes()) s->setScannerCoors(d->saveGeometry().toBase64().toStdString());
    return !d->cTempFile.empty() && QFile::exists(toQString(d->cTempFile)) ? d->cTempFile : std::string();
}

}  // namespace tallyra
