// Reconciled lines kept across a re-save (see punteos.h).
#include "services/punteos.h"

#include "core/date.h"
#include "core/round.h"

namespace tallyra {

namespace {

std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

std::int32_t dia(const Value& v) {
    const Value& d = v.deref();
    return d.isDate() || d.isTimestamp() ? d.asDay() : kEmptyDay;
}

}  // namespace

std::vector<PunteoLinea> leePunteos(TMyDataSource& db, std::int64_t asiento) {
    std::vector<PunteoLinea> out;
    for (const Row& r : db.QueryArray("SELECT Cuenta, Tipo, Importe, FecVencim, FecPago, PunteoAsiento FROM Apuntes "
                                      "WHERE Asiento = ? AND Punteo <> 0 ORDER BY ID",
                                      {Value::integer(asiento)}))
        out.push_back({texto(r[0]), texto(r[1]), toCents(r[2].deref().asNumber()), r[3].deref(), r[4].deref(),
                       r[5].deref()});
    return out;
}

std::vector<PunteoLinea> reponePunteos(TMyDataSource& db, std::int64_t asiento, const std::vector<PunteoLinea>& punteos,
                                       bool soloOrigen) {
    std::vector<PunteoLinea> perdidos;
    if (punteos.empty()) return perdidos;
    struct Nueva {
        std::int64_t id;
        std::string cuenta, tipo;
        std::int64_t centimos;
        std::int32_t vencim;
        bool punteada;
        bool libre;
    };
    std::vector<Nueva> nuevas;
    for (const Row& r : db.QueryArray("SELECT ID, Cuenta, Tipo, Importe, FecVencim, Punteo FROM Apuntes WHERE Asiento = ? "
                                      "ORDER BY ID",
                                      {Value::integer(asiento)}))
        nuevas.push_back({r[0].deref().asInteger(), texto(r[1]), texto(r[2]), toCents(r[3].deref().asNumber()),
                          dia(r[4]), r[5].deref().asLogical(),
                          !soloOrigen || r[5].deref().asLogical()});
    std::vector<const PunteoLinea*> pendientes;
    for (const PunteoLinea& p : punteos)
        if (!soloOrigen || !p.punteoAsiento.isNil()) pendientes.push_back(&p);
    std::vector<std::pair<const PunteoLinea*, const Nueva*>> asignados;
    // The same due date first, then any line of the same amount.
    for (bool mismoVencimiento : {true, false}) {
        std::vector<const PunteoLinea*> quedan;
        for (const PunteoLinea* p : pendientes) {
            Nueva* hallada = nullptr;
            for (Nueva& n : nuevas)
                if (n.libre && n.cuenta == p->cuenta && n.tipo == p->tipo && n.centimos == p->centimos &&
                    (!mismoVencimiento || n.vencim == dia(p->fecVencim))) {
                    hallada = &n;
                    break;
                }
            if (hallada) {
                hallada->libre = false;
                asignados.emplace_back(p, hallada);
            } else {
                quedan.push_back(p);
            }
        }
        pendientes = std::move(quedan);
    }
    for (const auto& [p, n] : asignados) {
        const Value id = Value::integer(n->id);
        // A line its writer reconciled itself keeps its own date.
        if (n->punteada) {
            if (!p->punteoAsiento.isNil())
                db.Execute("UPDATE Apuntes SET PunteoAsiento = ? WHERE ID = ?", {p->punteoAsiento, id});
        } else {
            db.Execute("UPDATE Apuntes SET Punteo = 1, FecPago = ?, PunteoAsiento = ? WHERE ID = ?",
                       {p->fecPago, p->punteoAsiento, id});
        }
    }
    for (const PunteoLinea* p : pendientes) perdidos.push_back(*p);
    return perdidos;
}

}  // namespace tallyra
