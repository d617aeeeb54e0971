/*
 * Turns a scanned image into a QImage and does to it what the scanning dialog needs. aQImage
 * copies the scanner's rows into a QImage of matching format, ajustaImagen remaps each sample
 * through a brightness and contrast table, recortaImagen cuts a rectangle out, and
 * guardaImagenTemporal writes the result to a new temporary file for the upload. None of the
 * functions holds state; the caller chains them.
 */
#include "entries/imagenescaner.h"

#include <QDir>
#include <QImageWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "framework/qtext.h"

namespace tallyra {

QImage aQImage(const ImagenEscaneada& img) {
    if (img.Vacia()) return {};
    const QImage::Format formato = img.bits == 1      ? QImage::Format_Mono
                                   : img.canales == 3 ? QImage::Format_RGB888
                                                      : QImage::Format_Grayscale8;
    QImage out(img.ancho, img.alto, formato);
    if (out.isNull()) return {};
    // Index 0 is white and index 1 black, so a bit set by the scanner shows as black.
    if (img.bits == 1) out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Qt pads each row to a multiple of 4 bytes, so only the shorter of the two row lengths is
    // copied: a 10-pixel RGB row is 30 scanner bytes in a 32-byte Qt row.
    const auto bytes = static_cast<std::size_t>(std::min<qsizetype>(out.bytesPerLine(), img.bytesLinea));
    for (int y = 0; y < img.alto; ++y)
        std::memcpy(out.scanLine(y), img.datos.data() + static_cast<std::size_t>(y) * img.bytesLinea, bytes);
    return out;
}

QImage ajustaImagen(const QImage& imagen, double brillo, double contraste) {
    if (imagen.isNull() || (brillo == 1 && contraste == 1)) return imagen;
    std::array<uchar, 256> tabla{};
    // Example: brightness 1.5 and contrast 1 turn 100 into 150 and 200 into 300, clamped to 255;
    // brightness 1 and contrast 2 turn 100 into (100 - 128) x 2 + 128 = 72.
    for (int v = 0; v < 256; ++v)
        tabla[static_cast<std::size_t>(v)] =
            static_cast<uchar>(std::clamp(std::lround((v * brillo - 128) * contraste + 128), 0L, 255L));
    // One byte a sample: grey stays grey, anything else becomes RGB.
    QImage out = imagen.format() == QImage::Format_Grayscale8 || imagen.format() == QImage::Format_Mono
                     ? imagen.convertToFormat(QImage::Format_Grayscale8)
                     : imagen.convertToFormat(QImage::Format_RGB888);
    // Only the pixel bytes of a row are remapped, so the row padding is left alone.
    const int bytes = out.format() == QImage::Format_Grayscale8 ? out.width() : out.width() * 3;
    for (int y = 0; y < out.height(); ++y) {
        uchar* linea = out.scanLine(y);
        for (int i = 0; i < bytes; ++i) linea[i] = tabla[linea[i]];
    }
    return out;
}

QImage recortaImagen(const QImage& imagen, const QRect& recorte) {
    // Normalizing lets a rectangle dragged backwards work; the intersection keeps the copy inside
    // the image.
    const QRect r = recorte.normalized().intersected(imagen.rect());
    return r.isEmpty() ? imagen : imagen.copy(r);
}

std::string guardaImagenTemporal(const QImage& imagen, bool png) {
    if (imagen.isNull()) return {};
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/TallyraXXXXXX") + (png ? QStringLiteral(".png") : QStringLiteral(".jpg")));
    // The file must outlive `f` so it can be uploaded; on failure it is removed by hand below.
    f.setAutoRemove(false);
    if (!f.open()) return {};
    QImageWriter w(&f, png ? "png" : "jpeg");
    if (!png) w.setQuality(80);
    // The flush is part of success, so a write that fails only on flushing still leaves no file
    // behind.
    const bool ok = w.write(imagen) && f.flush();
    f.close();
    if (!ok) {
        f.remove();
        return {};
    }
    return fromQString(f.fileName());
}

}  // namespace tallyra
