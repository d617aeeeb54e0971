// Random work on the books: a seed draws a list of steps, each done through
// one of the program's own roads (the entry, invoice, portfolio and
// remittance objects, the collections page's logic, a bank statement
// posted through a rule's script, the data services'
// deletions and year-end, a user process through oConta, amortization, the
// defaults and labels, the table import, a second program on the same
// file). A step the program refuses must change nothing; a step it accepts
// must leave the books' checker silent. The first step that breaks either
// is a finding; the list is then cut down to the shortest one that still
// breaks the same rule.
//
// Each step draws its choices from its own seed, from what the books hold
// when it runs: a list replays the same way, and a step taken out of it
// leaves the others choosing among what is there then.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra::libros {

enum class TipoPaso : int {
    AsientoNuevo,
    AsientoCambia,
    AsientoBorra,
    DiarioBorra,
    FacturaNueva,
    FacturaCambia,
    FacturaBorra,
    EfectoEstado,
    EfectoDeshaz,
    Fusion,
    RemesaNueva,
    RemesaPaso,
    RemesaBorra,
    Cobro,
    Banco,
    Conciliado,
    Proceso,
    Amortiza,
    AnulaAmortiza,
    CuotaBorra,
    Regulariza,
    AnulaRegul,
    Cierra,
    AnulaCierre,
    Defectos,
    ImpExp,
    Segunda,
    Reasigna,
    kNum
};

struct Paso {
    TipoPaso tipo;
    std::uint32_t semilla;
    bool operator==(const Paso&) const = default;
};

const char* nombrePaso(TipoPaso t);
std::optional<TipoPaso> pasoDeNombre(std::string_view nombre);

// n steps drawn from the seed, by the weight of each kind; the kinds in
// `sin` are never drawn.
std::vector<Paso> pasosDeSemilla(std::uint32_t semilla, int n, const std::set<TipoPaso>& sin = {});

// A list as text ("FacturaNueva/123 EfectoEstado/456 ..."), and back.
std::string textoPasos(const std::vector<Paso>& pasos);
std::vector<Paso> pasosDeTexto(std::string_view texto);

// What a run found: the step that broke a rule (its index in the list), the
// rule (a checker rule's name, "rechazo-con-cambios" for a refused step that
// changed the books, "error" for an error that escaped a road) and what
// broke, in UTF-8.
struct Hallazgo {
    std::size_t paso = 0;
    std::string regla;
    std::string texto;
};

// Runs lists of steps, each on a fresh copy of a prepared company (and of
// the general database) in the data root the caller set up.
class Conductor {
public:
    // `base` is the prepared company; the runs use `trabajo` beside it.
    Conductor(std::filesystem::path base, std::filesystem::path general);
    ~Conductor();

    // The first finding of the list, or nothing. `registro`, when given,
    // receives one line per step run: what it did and whether it was accepted.
    std::optional<Hallazgo> ejecuta(const std::vector<Paso>& pasos, std::vector<std::string>* registro = nullptr);

    // The shortest list found that still breaks the same rule as `h` did
    // (the steps after the failing one left out first).
    std::vector<Paso> reduce(std::vector<Paso> pasos, const Hallazgo& h);

private:
    std::filesystem::path base_, general_, trabajo_, generalCopia_;
};

}  // namespace tallyra::libros
