// The rules of third parties that their dialog applies, kept apart from the
// widgets: the company tax-id check (CHKCIF), the identifier made of the name
// when none is given, the checks of "Aceptar" with the role accounts it must
// create, and the creation (or reuse) of those accounts inside the dialog's
// transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

class TContaServicios;

// Company tax id: a letter, seven digits and a control digit or letter.
// Same message convention as the checks of shell/idcheck.h.
bool CHKCIF(std::string_view cif, std::string* message = nullptr, bool show = true);

// The identifier of a third party saved without one: "#" + the first 19
// characters of the upper-cased name without blanks, dots and commas.
std::string cifPorNombre(std::string_view nombre);

// Which role accounts the save must create (or reuse by name).
struct CreaCuentas {
    bool lCreaCliente = false;
    bool lCreaDeudor = false;
    bool lCreaProveedor = false;
    bool lCreaAcreedor = false;
    bool lCreaTrabajador = false;
    bool lCreaSocio = false;
    bool alguna() const {
        return lCreaCliente || lCreaDeudor || lCreaProveedor || lCreaAcreedor || lCreaTrabajador || lCreaSocio;
    }
};

// What the dialog holds when "Aceptar" is pressed.
struct TerceroTecleado {
    std::int64_t codigo = 0;
    std::string nombre;
    int cifTipo = 1;
    std::string cif;
    bool personaFisica = false;
    bool cliente = false, proveedor = false, trabajador = false, socio = false;
    std::string cuentaCliente, cuentaProveedor, cuentaTrabajador, cuentaSocio;
    bool deudor = false;    // the "Deudor" link is underlined
    bool acreedor = false;  // the "Acreedor" link is underlined
    std::string bcoIban, bcoCod, bcoSuc, bcoDC, bcoCta;
};

// The answer to "Aceptar": accepted (with the identifier to store and the
// accounts to create), or refused with the message to show ("" when there is
// nothing to tell) and the field to focus.
struct RevisionTercero {
    enum class Campo { Codigo, Cif, CuentaCliente, CuentaProveedor, CuentaTrabajador, CuentaSocio, Banco };
    bool aceptado = false;
    std::string mensaje;
    Campo campo = Campo::Codigo;
    std::string cif;
    CreaCuentas crea;
};
// A tax id that fails its check asks whether to go on (through the core
// interaction); "no" refuses with the focus on the identifier.
RevisionTercero revisaTercero(TContaServicios& srv, const TerceroTecleado& t, bool alta);

// The role accounts written to the third party; "" leaves that column alone.
struct CuentasRol {
    std::string cliente, proveedor, trabajador, socio;
};
// For each flag: the first account named exactly as the third party under
// the role's prefixes, else a new account of the role's series with that
// name, created inside the caller's transaction. False when an account could
// not be created (the data services have said why); the caller rolls back.
bool cuentasTercero(TContaServicios& srv, std::string_view nombre, const CreaCuentas& crea, CuentasRol& out);

// Why the third party may not be deleted: an invoice names it ("Ya existen
// facturas asignadas a dicho tercero, imposible borrar"), or journal lines
// (the portfolio's bills), withholdings or a bank do; the message says how
// many.
std::optional<std::string> impideBorrarTercero(TContaServicios& srv, std::int64_t codigo);

}  // namespace tallyra
