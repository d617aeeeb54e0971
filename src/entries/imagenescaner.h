// The scanned image in Qt's form and what the scanning dialog does with it:
// brightness and contrast, the crop, and the file it is saved to for the
// upload (JPEG at quality 80 or PNG, in a file of the temporary folder
// created atomically under a new name, readable by its owner only).
#pragma once

#include <QImage>
#include <QRect>
#include <string>

#include "entries/escaner.h"

namespace tallyra {

// Grey at 8 bits, colour as RGB, black and white as a one-bit image (black
// where the scanner said 1).
QImage aQImage(const ImagenEscaneada& imagen);

// Brightness and contrast as the dialog's sliders give them (1 + value /
// 100, so 0 to 2): each sample v becomes (v x brightness - 128) x contrast
// + 128, kept within 0 and 255. Factors of 1 leave the image as it is.
QImage ajustaImagen(const QImage& imagen, double brillo, double contraste);

// The part of the image inside the rectangle (image pixels); the whole image
// when the rectangle is empty or lies outside it.
QImage recortaImagen(const QImage& imagen, const QRect& recorte);

// Saves the image into a new file "Tallyra" + random + ".jpg" (quality 80)
// or ".png" of the temporary folder; its path as program text, or "" when
// it could not be written (no file is left behind).
std::string guardaImagenTemporal(const QImage& imagen, bool png);

}  // namespace tallyra
