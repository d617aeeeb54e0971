// What the year-end dialogs decide, without widgets: the regularization
// dialog's proposals, its date and account checks and its run; the closing
// dialog's proposals and its run; and the two undo commands (question,
// process, message). The processes themselves are the data services' and
// report their own failures; these add what the user is told around them
// and the main window's title after the fiscal year changes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tallyra {

class TContaServicios;

// The account lookups of the account field (BUSCACUENTA and its selector).
struct BuscaCuentas {
    // The one account a code names: its code and name; nothing when none.
    std::function<std::optional<std::pair<std::string, std::string>>(const std::string& codigo)> busca;
    // The account selector filtered on a code: the account chosen; nothing when cancelled.
    std::function<std::optional<std::pair<std::string, std::string>>(const std::string& codigo)> selecciona;
};

// The lookups over the data services: an account whose code begins with the
// text and is the only one to; no selector.
BuscaCuentas buscaCuentasServicios(TContaServicios& srv);

// "Proceso realizado con éxito".
std::string textoExito();

// The main window's title for the open company in its fiscal year:
// "Tallyra Local - " + the file's name + " (" + the year in four digits + ")".
std::string tituloEmpresa(const TContaServicios& srv);

class Regularizacion {
public:
    // The proposals: 31 December of the fiscal year, the account 1290000000
    // with its name when it exists, "Regularización del ejercicio".
    Regularizacion(TContaServicios& srv, BuscaCuentas busca);

    static constexpr const char* kCuentaPyG = "1290000000";

    int anio = 0;
    std::int32_t fecha = 0;
    std::string cuenta;
    std::string nombre;
    std::string descripcion;

    // The date lies in the fiscal year; else "Fecha fuera de rango" is told.
    bool ValidaFecha(std::int32_t f) const;
    // Leaving the account field with `codigo` typed: a code of four or more
    // characters is widened (FORMATCUENTA) and looked up; found, code and
    // name are the account's, else the name is cleared. Shorter codes stay
    // as typed, the name as it was.
    void SaleCuenta(const std::string& codigo);
    // The "..." button: the selector on the code typed; the chosen account
    // becomes the field's.
    void SeleccionaCuenta(const std::string& codigo);
    // Runs the regularization (busy cursor meanwhile), which reports its
    // own failures; then, once the dialog has closed, Informa tells
    // "Proceso realizado con éxito" on success.
    bool Ejecuta();
    void Informa(bool ok);

private:
    TContaServicios& srv_;
    BuscaCuentas busca_;
};

class CierreEjercicio {
public:
    explicit CierreEjercicio(TContaServicios& srv);

    std::string descCierre;    // "Cierre del ejercicio"
    std::string descApertura;  // "Apertura del ejercicio"

    // Runs the close (busy cursor meanwhile); then, once the dialog has
    // closed, Informa: on success the main window's title shows the new year
    // and "Proceso realizado con éxito" is told; on failure the data
    // services' error is shown under "Cierre del ejercicio".
    bool Ejecuta();
    void Informa(bool ok);

private:
    TContaServicios& srv_;
};

// The questions of the two undo commands.
std::string preguntaAnulaRegul();
std::string preguntaAnulaCierre();

// The undo commands once the user said yes: the process, then the title
// (after the close's undo) and "Proceso realizado con éxito" on success.
bool AnulaRegularizacion(TContaServicios& srv);
bool AnulaUltimoCierre(TContaServicios& srv);

}  // namespace tallyra
