// What the movement reassignment dialog (TFrmReasigMov) decides, without
// widgets: its proposals, its two account fields, the checks before the
// reassignment and the message after it. The reassignment itself is the
// data services' ReasignaCuenta, which reports its own failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallyra {

class TContaServicios;

class ReasignacionMovimientos {
public:
    // The proposals: 1 January and 31 December of the fiscal year, every
    // side, every invoice, no option checked.
    explicit ReasignacionMovimientos(TContaServicios& srv);

    std::string cOrigen, cNomOrigen;
    std::string cDestino, cNomDestino;
    std::int32_t dInicial = 0;
    std::int32_t dFinal = 0;
    int nLado = 1;      // 1 "Todos", 2 "Sólo Debe", 3 "Sólo Haber"
    int nFacturas = 1;  // 1 "Todas", 2 "Emitidas", 3 "Recibidas"
    bool lBorrar = false;    // delete the origin account afterwards if it can be
    bool lTerceros = false;  // reassign it in the third parties too

    // Leaving an account field with `codigo` typed (upper-cased): a code of
    // 4 or more characters is widened (FORMATCUENTA); a non-empty one is
    // resolved with BUSCACUENTA (by code or name, or the selector): found,
    // code and name are the account's; not found, only the name is emptied.
    void SaleCuenta(std::string& codigo, std::string& nombre);
    // The "..." button: the selector forced from the field's value; a cancel changes nothing.
    void SeleccionaCuenta(std::string& codigo, std::string& nombre);

    // Why "Aceptar" cannot go on, with the field to give the focus to.
    struct Rechazo {
        enum class Campo { Origen, Destino, Fechas };
        std::string mensaje;
        Campo campo = Campo::Origen;
    };
    std::optional<Rechazo> Valida() const;
    // Valida passed: the reassignment (its failure told by the data
    // services); on success the message of Mensaje is shown.
    bool Ejecuta();
    // "Proceso de reasignación realizado con éxito.", with the note about
    // the origin account when it was to be deleted and could not be (the
    // reason itself when it was not the lines left on it).
    std::string Mensaje() const;

private:
    TContaServicios& srv_;
    std::string motivo_;           // why the origin account was kept
    bool conMovimientos_ = false;  // ... which was that lines are left on it
};

}  // namespace tallyra
