// An account field of the banks' forms with its "..." button and the
// account's name beside it. Leaving the field with a code reads it as every
// account field does (cuentaTecleada) and looks it up (BUSCACUENTA): found,
// the code and its name are shown; not found, both are cleared. The button
// opens the account selector on what the field holds.
#pragma once

#include <string>

class QLineEdit;
class QPushButton;
class QWidget;

namespace tallyra {

class TEdit;

// A read-only field for a name beside a code.
QLineEdit* nombreAlLado(QWidget* parent);
// The name of the account of exactly that code ("" when there is none).
std::string nombreCuenta(const std::string& codigo);

class CuentaConNombre {
public:
    // `cancelar` is the dialog's "Cancelar": going there checks nothing.
    CuentaConNombre(TEdit* cuenta, QPushButton* boton, QLineEdit* nombre, QWidget* cancelar);

    // The code into the field (and its bound field) and the name beside it.
    void Muestra(const std::string& codigo, const std::string& nombre);
    // The name of the code the field holds (a record opened for editing).
    void MuestraNombre();
    // Leaving the field.
    void Salida();
    // The "..." button.
    void Selector();

    TEdit* oCuenta;
    QPushButton* oBoton;
    QLineEdit* oNombre;
};

}  // namespace tallyra
