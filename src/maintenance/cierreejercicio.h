// What the year-end dialogs and commands decide, without widgets: the
// regularization dialog's proposals, its date and account fields and its
// run; the closing dialog's proposals and its run; and the two undo commands
// of the main window (question, process, message). The processes themselves
// are the data services' and report their own failures; these add what the
// user is told around them and the main window's title after the fiscal year
// changes.
#pragma once

#include <cstdint>
#include <string>

namespace tallyra {

class TContaServicios;

// "Proceso realizado con éxito".
std::string textoExito();

// The main window's title for the open company in its fiscal year:
// "Tallyra Local - " + the file's name + " (" + the year in four digits + ")".
std::string tituloEmpresa(const TContaServicios& srv);

class Regularizacion {
public:
    // The proposals: 31 December of the fiscal year, the account 1290000000
    // with its name when it exists (else both empty), "Regularización del
    // ejercicio".
    explicit Regularizacion(TContaServicios& srv);

    static constexpr const char* kCuentaPyG = "1290000000";

    int anio = 0;
    std::int32_t fecha = 0;
    std::string cuenta;
    std::string nombre;
    std::string descripcion;

    // The date lies in the fiscal year; else "Fecha fuera de rango" is told.
    bool ValidaFecha(std::int32_t f) const;
    // Leaving the account field with `codigo` typed: a code of four or more
    // characters is widened (FORMATCUENTA) and looked up (BUSCACUENTA, whose
    // selector opens when no account answers to it); found or chosen, code
    // and name are the account's, else the code stays widened and the name
    // is cleared. Shorter codes stay as typed, the name as it was.
    void SaleCuenta(const std::string& codigo);
    // The "..." button: the selector on the code typed; the chosen account
    // becomes the field's, a cancel changes nothing.
    void SeleccionaCuenta(const std::string& codigo);
    // Runs the regularization (busy cursor meanwhile), which reports its
    // own failures; then, once the dialog has closed, Informa tells
    // "Proceso realizado con éxito" on success.
    bool Ejecuta();
    void Informa(bool ok);

private:
    TContaServicios& srv_;
};

class CierreEjercicio {
public:
    explicit CierreEjercicio(TContaServicios& srv);

    std::string descCierre;    // "Cierre del ejercicio"
    std::string descApertura;  // "Apertura del ejercicio"

    // Runs the close (busy cursor meanwhile), which reports its own
    // failures; then, once the dialog has closed, Informa: on success the
    // main window's title shows the new year and "Proceso realizado con
    // éxito" is told.
    bool Ejecuta();
    void Informa(bool ok);
    // False, after telling why, when the year is not regularized (its
    // groups 6 and 7 would open the next year): the close must not run.
    bool Regularizado();

private:
    TContaServicios& srv_;
};

// The questions of the two undo commands.
std::string preguntaAnulaRegul();
std::string preguntaAnulaCierre();

// The main window's undo commands: the question; on yes the process, then
// (after the close's undo) the title with the year before, and "Proceso
// realizado con éxito" on success. Answer whether the process ran and succeeded.
bool ProcAnulRegul(TContaServicios& srv);
bool ProcAnulaCierre(TContaServicios& srv);

}  // namespace tallyra
