#include "banks/conciliacionasistida.h"

#include "services/contaservicios.h"

namespace tallyra {

namespace {

std::string texto(const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); }

}  // namespace

ConciliacionAsistida::ConciliacionAsistida(TContaServicios& srv) : srv_(srv) {}

std::vector<std::int64_t> ConciliacionAsistida::idsCandidatos(const Rows& candidatos) {
    std::vector<std::int64_t> ids;
    for (const Row& r : candidatos) {
        if (r.empty()) continue;
        const Value& v = r.front().deref();
        // A pair inside one value ({ID, account} as an array) gives its first element.
        const Value& id = v.isArray() && !v.items().empty() ? v.items().front().deref() : v;
        if (id.isNumber()) ids.push_back(id.asInteger());
    }
    return ids;
}

bool ConciliacionAsistida::Carga(const Rows& candidatos) {
    const std::vector<std::int64_t> ids = idsCandidatos(candidatos);
    cCuenta.clear();
    nId = 0;
    cNombre.clear();
    nSaldo = 0;
    if (ids.empty()) return false;
    srv_.DatasetPorListaIds(oRsMovim, ids);
    if (oRsMovim.RecCount() == 0) return false;
    // The first line of the list (by date) is the one proposed: the one the
    // user sees marked at the top.
    oRsMovim.GoTop();
    Selecciona();
    return true;
}

void ConciliacionAsistida::Selecciona() {
    if (oRsMovim.RecCount() == 0 || oRsMovim.Eof()) return;
    nId = oRsMovim.FieldGet("ID").deref().asInteger();
    cNombre = texto(oRsMovim.FieldGet("NomCta"));
    nSaldo = oRsMovim.FieldGet("SaldoCta").deref().asNumber();
    const std::string cuenta = texto(oRsMovim.FieldGet("Cuenta"));
    if (cuenta == cCuenta && oRsExtracto.IsOpen()) return;
    cCuenta = cuenta;
    srv_.DatasetExtracto(oRsExtracto, cCuenta);
    ++nExtractos;
}

}  // namespace tallyra
