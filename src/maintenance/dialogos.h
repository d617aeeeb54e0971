// Pieces the year-end dialogs share: a titled group holding one control, the
// "Nota importante" group, the button row (help at the left, "Aceptar" as
// the default and "Cancelar" at the right) and the question dialog of the
// undo commands.
#pragma once

#include <functional>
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

// A question before an undo: the text with "&Sí" and "&No" (the default, the
// safer answer); "Sí" runs the action and closes the dialog.
class TFrmPregunta : public TForm {
    Q_OBJECT
public:
    TFrmPregunta(QWidget* owner, std::string texto);
    void CreateForm() override;

    // Called on "Sí", after the dialog has closed.
    std::function<void()> OnSi;

    QLabel* oTexto = nullptr;
    QPushButton* oBtnSi = nullptr;
    QPushButton* oBtnNo = nullptr;

private:
    std::string texto_;
};

}  // namespace tallyra
