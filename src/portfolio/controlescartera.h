// The pieces the portfolio's pages and dialogs build alike: date fields,
// read-only displays, the notes under a dialog, the "Cobros"/"Pagos" choice,
// the row of OK and cancel buttons, and where reports go.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace tallyra {

class TDateEdit;
class TForm;

namespace cartera {

QString q(std::u8string_view texto);
// A date field wide enough for dd-mm-yyyy, showing `dia`.
TDateEdit* fecha(QWidget* parent, std::int32_t dia);
// The date a dialog proposes: today, or the nearest end of the company's
// working range when today lies outside it.
std::int32_t fechaPropuesta();
// Whether the field holds a date inside the working range; if not, says so
// as the entry page does and puts the focus back on it.
bool fechaEnRango(TDateEdit* campo);
// A date a new portfolio object is made with: an empty field is refused with
// `siVacia` and the focus on it; otherwise fechaEnRango.
bool fechaObligatoria(TDateEdit* campo, const std::string& siVacia);
// A read-only display `caracteres` wide; blue (and bold) when it says so.
QLineEdit* lectura(QWidget* parent, int caracteres, bool azul = false, bool negrita = false);
void azul(QWidget* w, bool negrita = false);
// A note of the program's own texts (CR LF line breaks; with `html`, its
// bold marks).
QLabel* nota(QWidget* parent, const std::string& texto, bool html = false);
// The "Operación" or "Tipo" group with "Cobros" and "Pagos" side by side.
QGroupBox* cobrosPagos(QWidget* parent, std::u8string_view titulo, QRadioButton*& cobros, QRadioButton*& pagos,
                       bool pagosMarcado = false);
// OK and cancel at the foot of a dialog: OK runs `ok`, cancel ends it.
void botonesDialogo(TForm& dlg, QVBoxLayout* v, QPushButton*& ok, QPushButton*& cancel, const char* textoOk,
                    const char* textoCancel, std::function<void()> alAceptar);
// Sized to what its layout asks, notes wrapped at that width whole: the size
// a window takes by default is cut to two thirds of the screen (512 pixels
// high at 1366 x 768), which cut the notes' last lines.
void tamanoNatural(QWidget* dlg);
// The main window's printer and its shaded-lines choice.
std::string impresora();
bool pijama();

}  // namespace cartera
}  // namespace tallyra
