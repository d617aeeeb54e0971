// The lookups every account and third-party field of the program uses, and
// scripts too: BUSCACUENTA (an account from a code prefix, a name prefix or
// the selector), BUSCATERCERO (a third party from a code, an account, a name
// or the selector) and CHECKDOT (the ".25" shorthand for a customer's or
// supplier's account). They decide over the data services; the selectors
// themselves stand behind an interface that the program's windows answer
// (and tests, and headless callers, which get "cancelled" by default).
//
// Ranges are the items of the selectors' range lists, counted from 1, as
// callers pass them; 0 leaves the list on its first item ("Todos"):
//   accounts:      1 Todos, 2 Clientes (43, 44), 3 Proveedores y deudores (40, 41),
//                  4 Gastos (6), 5 Ingresos (7);
//   third parties: 1 Todos, 2 Clientes y deudores, 3 Proveedores y acreedores,
//                  4 Trabajadores, 5 Socios.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/value.h"
#include "services/record.h"

namespace tallyra {

class TContaServicios;

// What the account selector is asked to show. Column filters are the grid's
// filter-bar texts ("57%": codes that begin with 57).
struct SelCuentaPeticion {
    std::string filtroCodigo;
    std::string filtroNombre;
    int orden = 1;  // 1 by code, 2 by name
    int rango = 0;
};

// What the third-party selector is asked to show. The account filter applies
// to the account column of the range chosen (none with "Todos").
struct SelTerceroPeticion {
    std::string filtroCodigo;
    std::string filtroNombre;
    std::string filtroCuenta;
    int rango = 0;
};

// The two selector dialogs. Each lookup resets the selector, reloads its list
// and shows it modally.
class Selectores {
public:
    virtual ~Selectores() = default;
    // The account chosen (code, name); nothing when cancelled.
    virtual std::optional<std::pair<std::string, std::string>> SelCuenta(TContaServicios& srv,
                                                                          const SelCuentaPeticion& p) = 0;
    // The row of the third party chosen (every column); empty when cancelled.
    virtual Record SelTercero(TContaServicios& srv, const SelTerceroPeticion& p) = 0;
};

// The installed selectors (null: every selector answers "cancelled");
// answers the previous ones.
Selectores* setSelectores(Selectores* s);
Selectores* selectores();

// BUSCACUENTA: a code whose leading number is above 0 answers the one account
// it begins (unless `forzar`); another non-empty text answers the one account
// whose name begins with it (also when forced); otherwise the selector opens,
// filtered on the code (sorted by code) or the name (sorted by name). Found or
// chosen: `codigo` and `nombre` get the account's, `saldo` its debit minus
// credit of the open year, and the answer is true. Cancelled: both texts
// empty, balance 0, false. Without data services: false, nothing changed.
bool BUSCACUENTA(std::string& codigo, std::string& nombre, double& saldo, bool forzar = false, int rango = 0);
bool buscaCuenta(TContaServicios& srv, std::string& codigo, std::string& nombre, double& saldo, bool forzar = false,
                 int rango = 0);

// A dialog's account field left with `codigo` typed (upper-cased): read as
// every account field reads it (cuentaTecleada) and looked up (BUSCACUENTA,
// whose selector opens when no account answers to it); found or chosen, code
// and name are the account's, else the code stays as read and the name is
// emptied. A code of fewer than 4 characters is looked up (by code or name)
// only with `buscaCortos`, else it stays as typed with the name as it was; an
// empty field changes nothing.
void saleCampoCuenta(TContaServicios& srv, std::string& codigo, std::string& nombre, bool buscaCortos);
// A dialog's "..." button beside an account field: the selector forced from
// the typed code; the chosen account's code and name, a cancel changes nothing
// (and answers false).
bool eligeCampoCuenta(TContaServicios& srv, std::string& codigo, std::string& nombre);

// CHECKDOT: a text beginning with "." names an account by its last digits
// (padded with zeros to 7): range 2 looks up the customer accounts 430 and
// 440 + digits, range 3 the supplier accounts 400 and 410 + digits. The text
// becomes the account found, else "430"/"400" + digits (ranges 2, 3) or the
// digits. Answers the third party's row, or an empty record (also when the
// text does not begin with "."; it is then left as it is).
Record CHECKDOT(std::string& texto, int rango);
Record checkDot(TContaServicios& srv, std::string& texto, int rango);

// BUSCATERCERO: a code, account or name as number or text. ".25" goes
// through CHECKDOT; a numeric text is looked up as code or as the range's
// account (unless `forzar`); otherwise the selector opens, filtered on the
// code, the account or the name. Answers the third party's row, or an empty
// record when nothing was found or chosen.
Record BUSCATERCERO(const Value& valor, bool forzar = false, int rango = 0);
Record buscaTercero(TContaServicios& srv, const Value& valor, bool forzar = false, int rango = 0);
// The same lookup without the selector (a field left towards its own "..."
// button): CHECKDOT, then a numeric text by code or account; an empty record
// when neither answers.
Record buscaTerceroSinSelector(TContaServicios& srv, const Value& valor, int rango = 0);

}  // namespace tallyra
