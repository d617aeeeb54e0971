// What the rules' maintenance decides, without its widgets: the checks of
// the rule form in their order, a new rule's defaults, the priorities of
// two rules swapped, a rule duplicated under a new alias, the rules copied
// into another company's file, and the sample scripts as the form inserts
// them. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class TContaServicios;

// What the rule form holds when "Aceptar" is pressed.
struct ReglaTecleada {
    std::string alias, nombre;
    int tipo = 1;  // 1 "Directo", 2 "Con script"
    std::int64_t prioridad = 1;
    std::string cptoComun;  // the common concept's code
    int operacion = 1;  // 1 "Cualquiera", 2 "Entradas", 3 "Salidas"
    int importeOp = 1;
    double importe = 0;
    int documentoOp = 1;
    double documento = 0;
    int referencia1Op = 1;
    double referencia1 = 0;
    int comentario1Op = 1;
    std::string comentario1;
    int comentario2Op = 1;
    std::string comentario2;
    std::string contraDebe, descripDebe, contraHaber, descripHaber;
    std::string script;
};

// The answer to "Aceptar": accepted, or refused with the message and the field to focus.
struct RevisionRegla {
    enum class Campo {
        Alias, Nombre, Prioridad, CptoComun, Importe, Documento, Referencia1, Comentario1, Comentario2,
        ContraDebe, DescripDebe, ContraHaber, DescripHaber, Script
    };
    bool aceptada = false;
    std::string mensaje;
    Campo campo = Campo::Alias;
};

// The checks in the form's order, each stopping at its message: the alias
// (empty; a new rule's already in use by `existeAlias`), the name, the
// priority, the common concept (required: an empty one would take only
// movements without one), each operator other than "--" without its value, and for a
// direct rule the accounts and descriptions of the sides its operation
// posts (debit for "Cualquiera" and "Salidas", credit for "Cualquiera" and
// "Entradas").
RevisionRegla revisaRegla(const ReglaTecleada& r, bool alta, const std::function<bool(std::string_view)>& existeAlias);

// A new rule's script: a comment on what it receives and must answer.
std::string scriptNuevaRegla();

// The alias a duplicate takes from what the user typed: its first ten
// characters, trimmed.
std::string aliasDuplicado(std::string_view respuesta);
// An alias for a new rule: "Alias en blanco" when empty, "Alias existente,
// seleccione otro" when a rule has it; nothing when it may be used.
std::optional<std::string> revisaAliasNuevo(std::string_view alias, const std::function<bool(std::string_view)>& existeAlias);
// Whether a rule has that alias in the open company.
bool existeRegla(TContaServicios& srv, std::string_view alias);
// Adds a copy of the rule `origen` under the alias `nuevo` (its own transaction).
bool duplicaRegla(TContaServicios& srv, std::string_view origen, std::string_view nuevo);

// Swaps the priorities of two rules in one transaction.
bool intercambiaPrioridades(TContaServicios& srv, const std::string& aliasA, std::int64_t prioridadA,
                            const std::string& aliasB, std::int64_t prioridadB);

// The company files a copy may go to: the data folder's company files but
// the open company's, in name order.
std::vector<std::string> empresasDestino(TContaServicios& srv);
// Copies the rules of the open company named by `aliases` into the company
// file `fichero` (a name of the data folder), inside one transaction of a
// connection of its own, once the person has that company's login as a user
// who may write (as replacing it asks); a rule whose alias the other company
// has stops the copy and nothing is copied. Tells the outcome under "Exportación de
// automatismos bancarios" and answers whether it copied.
bool copiaReglas(TContaServicios& srv, const std::string& fichero, const std::vector<std::string>& aliases);

// A sample script as the form inserts it: the program's source text (UTF-8)
// in the code page, with CR LF line ends.
std::string textoPrototipo(std::string_view fuente);

std::string tituloExportacion();       // "Exportación de automatismos bancarios"
std::string msgSinEmpresa();           // "No ha seleccionado ninguna empresa"
std::string msgRecursoPerdido();       // "Error grave en búsqueda de recurso, consulte con Pellam Software"

}  // namespace tallyra
