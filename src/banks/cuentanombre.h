// An account field of the banks' forms with its "..." button and the
// account's name beside it. Leaving the field with a code of four or more
// characters widens it (FORMATCUENTA) and looks it up (BUSCACUENTA): found,
// the code and its name are shown; not found, both are cleared. The button
// opens the account selector on what the field holds. With `comoAsiento` a
// code is taken as the entry page takes it: a dot stands for the zeros that
// make ten digits ("626." is 6260000000), and a shorter code is looked up too
// (the one account it begins).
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
// A code with one dot between digits, the dot filled with zeros up to ten
// digits; any other text as it is.
std::string cuentaConPunto(const std::string& codigo);

class CuentaConNombre {
public:
    // `cancelar` is the dialog's "Cancelar": going there checks nothing.
    CuentaConNombre(TEdit* cuenta, QPushButton* boton, QLineEdit* nombre, QWidget* cancelar,
                    bool comoAsiento = false);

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
    bool lComoAsiento;
};

}  // namespace tallyra
