// The scanning dialog (TFrmEscaner, "Escanear documentos") and ESCANEAR,
// which shows it and answers the file of the scanned image: a device, its
// image mode, resolution and the file format chosen, a page scanned into
// the image editor (drag a rectangle on it to crop), brightness and
// contrast, and "Subir archivo" saving the result into a temporary file.
// The dialog is made once per run and keeps its place ([Coors]
// "ScannerCoors").
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "entries/escaner.h"
#include "framework/form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace tallyra {

class TProgressBar;

// The image area of the scanning dialog: the image at the zoom, with the
// brightness and contrast applied, and the crop rectangle dragged on it.
class TEditorImagen : public QWidget {
    Q_OBJECT
public:
    explicit TEditorImagen(QWidget* parent = nullptr);
    void SetImagen(const QImage& imagen);
    const QImage& Imagen() const { return imagen_; }
    void SetZoom(int porCiento);
    int Zoom() const { return zoom_; }
    void SetAjustes(double brillo, double contraste);
    double Brillo() const { return brillo_; }
    double Contraste() const { return contraste_; }
    // In image pixels; empty for the whole image.
    QRect Recorte() const { return recorte_; }
    void SetRecorte(const QRect& r);
    // The image as it would be saved: cropped, brightness and contrast applied.
    QImage Resultado() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void actualiza();
    QPoint aImagen(const QPoint& p) const;
    QImage imagen_, vista_;
    int zoom_ = 100;
    double brillo_ = 1, contraste_ = 1;
    QRect recorte_;
    QPoint inicio_;
    bool arrastrando_ = false;
};

class TFrmEscaner : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201130;
    explicit TFrmEscaner(QWidget* parent = nullptr);
    ~TFrmEscaner() override;
    void CreateForm() override;

    // The devices SANE finds; the first selected.
    void FormInitialize();
    void DevicesChange();
    void ImageModeChange();
    void ResolutionChange();
    // "Escanear": a page into the editor, the zoom fitted.
    void ScanClick();
    bool Scan();
    void BrightnessChange();
    void ContrastChange();
    // "Subir archivo": the image saved to cTempFile, then the dialog closes.
    void BtnSaveClick();
    // The estimate of the device's scan in the status line.
    void SetSizeInfo();
    // The scan's progress (the bar shows while it is below 100).
    void Status(int porCiento);
    void SetZoom(int porCiento);
    // Empties the editor and the result (each ESCANEAR).
    void Limpia();

    std::string cTempFile;
    std::unique_ptr<EscanerSane> oScanner;
    std::vector<EscanerSane::Dispositivo> aDevices;

    TEditorImagen* oEditor = nullptr;
    QScrollArea* oArea = nullptr;
    QComboBox* oCboDevices = nullptr;
    QComboBox* oCboModo = nullptr;
    QComboBox* oCboResolucion = nullptr;
    QComboBox* oCboFormato = nullptr;
    QPushButton* oBtnScan = nullptr;
    QSlider* oSldBrillo = nullptr;
    QSlider* oSldContraste = nullptr;
    QPushButton* oBtnSave = nullptr;
    QLabel* oStatus = nullptr;
    QLabel* oImageSize = nullptr;
    TProgressBar* oProgress = nullptr;
};

// Shows the scanning dialog: the path (program text) of the saved image, or
// "" when nothing was saved.
std::string ESCANEAR();
// The dialog while it exists (made by the first ESCANEAR).
TFrmEscaner* dialogoEscaner();

}  // namespace tallyra
