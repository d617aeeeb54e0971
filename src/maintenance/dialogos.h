// Pieces the year-end dialogs share: a titled group holding one control, the
// "Nota importante" group and the button row (help at the left, "Aceptar"
// as the default and "Cancelar" at the right).
#pragma once

#include <string>

#include "framework/form.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tallyra {

class TContaServicios;

namespace dialogos {

// A group titled `titulo` (program text) with `control` in it, added to `v`.
QGroupBox* grupo(QWidget* owner, QVBoxLayout* v, const std::string& titulo, QWidget* control);
// The "Nota importante" group with the text wrapped.
QLabel* nota(QWidget* owner, QVBoxLayout* v, const std::string& texto);
// "A&yuda" (the form's help topic through the main window), "&Aceptar"
// (default) and "&Cancelar" (result 2). Help and cancel take no focus, so a
// field that checks itself on leaving does not stop them (Esc cancels too).
QHBoxLayout* botones(TForm* form, QPushButton*& ayuda, QPushButton*& aceptar, QPushButton*& cancelar);
// The data services of a dialog: the one given, else the program's.
TContaServicios* servicios(TContaServicios* srv);

}  // namespace dialogos

}  // namespace tallyra
