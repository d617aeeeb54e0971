// Entry numbers and next codes of the data services.
//
// The entry counters live in Config (AsientoID counts up, AsientoIDNeg down).
// A number moved inside a caller's transaction goes back into the counter if
// that transaction rolls back, but the entry object that took it may still
// hold it; the connection therefore remembers the furthest number it issued
// and every issue starts past it, so one number never names two entries.
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

// The furthest number issued on this connection from the file it is open on.
std::int64_t& emitido(TMyDataSource& ds, bool negativo) {
    auto& n = ds.numerosEmitidos;
    if (n.fichero != ds.cConnect()) n = {ds.cConnect(), 0, 0};
    return negativo ? n.negativo : n.positivo;
}

// The counter's next number after `actual` given what was already issued.
std::int64_t siguienteA(std::int64_t actual, std::int64_t marca, bool negativo) {
    if (negativo) return (marca != 0 && marca < actual ? marca : actual) - 1;
    return (marca > actual ? marca : actual) + 1;
}

std::int64_t siguienteNumero(TContaServicios& srv, TMyDataSource* ds, bool negativo, bool actualiza, bool lTrans) {
    const std::string titulo = negativo ? "Establecer siguiente asiento contable negativo"
                                        : "Establecer siguiente asiento contable";
    const std::string lee = negativo ? "SELECT AsientoIDNeg FROM Config LIMIT 1" : "SELECT AsientoID FROM Config LIMIT 1";
    if (!actualiza) {
        if (!ds) return 0;
        return siguienteA(ds->QueryValue(lee).asInteger(), emitido(*ds, negativo), negativo);
    }
    std::int64_t numero = 0;
    bool ok = srv.Escribe(titulo, lTrans, [&](TMyDataSource& db) {
        std::int64_t marca = emitido(db, negativo);
        Params p{marca != 0 ? Value::integer(marca) : Value()};
        db.Execute(negativo ? "UPDATE Config SET AsientoIDNeg = MIN(AsientoIDNeg, IFNULL(?, AsientoIDNeg)) - 1"
                            : "UPDATE Config SET AsientoID = MAX(AsientoID, IFNULL(?, AsientoID)) + 1",
                   p);
        Row r = db.QueryRow(lee);
        if (r.empty() || !r.front().isNumber()) {
            // A company file without its configuration row has no counter.
            srv.ShowError(titulo);
            return false;
        }
        numero = r.front().asInteger();
        return true;
    });
    if (!ok) return 0;
    emitido(*ds, negativo) = numero;
    return numero;
}

std::string siguienteCuenta(TMyDataSource* ds, std::string_view serie) {
    if (!ds) return {};
    std::string where;
    Params p;
    sqlcond::beginsWith("Codigo", serie, where, p);
    Value v = ds->QueryValue("SELECT MAX(Codigo) FROM Cuentas WHERE " + where, p);
    if (!v.isText() || v.asText().empty()) return std::string(serie) + "000000";
    std::string out = std::to_string(sqlcond::leadingNumber(v.asText()) + 1);
    if (out.size() < 10) out.append(10 - out.size(), '0');
    return out;
}

}  // namespace

TMyDataSource* TContaServicios::empresaAbierta() const {
    return oDSEmpresa_ && oDSEmpresa_->lConnected() ? oDSEmpresa_.get() : nullptr;
}

std::int64_t TContaServicios::GetSiguienteAsiento(bool actualiza, bool lTrans) {
    return siguienteNumero(*this, empresaAbierta(), false, actualiza, lTrans);
}

std::int64_t TContaServicios::GetSiguienteAsientoNeg(bool actualiza, bool lTrans) {
    return siguienteNumero(*this, empresaAbierta(), true, actualiza, lTrans);
}

std::int64_t TContaServicios::GetUltimoAsiento() {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return 0;
    return ds->QueryValue("SELECT MAX(Asiento) FROM Apuntes WHERE Username = ?", {Value::text(cUserName)}).asInteger();
}

std::int64_t TContaServicios::GetSiguienteTercero() {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return 0;
    return ds->QueryValue("SELECT MAX(Codigo) FROM Terceros").asInteger() + 1;
}

std::string TContaServicios::GetSiguienteCliente() { return siguienteCuenta(empresaAbierta(), "4300"); }
std::string TContaServicios::GetSiguienteProveedor() { return siguienteCuenta(empresaAbierta(), "4000"); }
std::string TContaServicios::GetSiguienteDeudor() { return siguienteCuenta(empresaAbierta(), "4400"); }
std::string TContaServicios::GetSiguienteAcreedor() { return siguienteCuenta(empresaAbierta(), "4100"); }
std::string TContaServicios::GetSiguienteTrabajador() { return siguienteCuenta(empresaAbierta(), "4650"); }
std::string TContaServicios::GetSiguienteSocio() { return siguienteCuenta(empresaAbierta(), "5510"); }

}  // namespace tallyra
