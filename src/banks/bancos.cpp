/*
 * Holds the bank rules without widgets. revisaBanco runs the form's checks in a fixed order and
 * stops at the first failure, naming the field to focus. The import helpers read the company's
 * database through TContaServicios: the bank list, the journals and a ledger balance.
 * cargaMovimientos chains the bank lookup, the balance and the Norma 43 reader, and warns through
 * interaction() before each false answer.
 */
#include "banks/bancos.h"

#include <cstdio>

#include "banks/norma43.h"
#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/idcheck.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Every refusal message is a UTF-8 literal converted by ansi before it is shown.
RevisionBanco rechazo(std::u8string_view mensaje, RevisionBanco::Campo campo) {
    return {false, ansi(mensaje), campo};
}

// The part of the account that CHKIBAN's bank-account check refuses: its
// lengths and digits in the check's order, else the control digits.
RevisionBanco::Campo campoCuentaBancaria(const BancoTecleado& b) {
    using C = RevisionBanco::Campo;
    // Lengths are checked for all four parts before any digits. Entity "21A0" passes its length
    // check and then fails ISSTRNUM, which gives Entidad. When every length and digit check
    // passes, only the control digits are left to blame, so DC is the answer.
    if (b.codBanco.size() != 4) return C::Entidad;
    if (b.codSuc.size() != 4) return C::Oficina;
    if (b.codDC.size() != 2) return C::DC;
    if (b.codCuenta.size() != 10) return C::Cuenta;
    if (!ISSTRNUM(b.codBanco)) return C::Entidad;
    if (!ISSTRNUM(b.codSuc)) return C::Oficina;
    if (!ISSTRNUM(b.codCuenta)) return C::Cuenta;
    return C::DC;
}

}  // namespace

RevisionBanco revisaBanco(const BancoTecleado& b, bool alta, const std::function<bool(std::int64_t)>& existeBanco,
                          const std::function<bool(std::string_view)>& existeCuenta) {
    using C = RevisionBanco::Campo;
    // A zero code is refused first. A duplicate is looked for only when adding and only when
    // `existeBanco` is given.
    if (b.codigo == 0) return rechazo(u8"Código inválido", C::Codigo);
    if (alta && existeBanco && existeBanco(b.codigo)) return rechazo(u8"Código existente, seleccione otro", C::Codigo);
    // Each blank check trims first, and the order picks the focused field: with both name and
    // entity empty, Nombre is reported.
    if (allTrim(b.nombre).empty()) return rechazo(u8"Nombre inválido", C::Nombre);
    if (allTrim(b.codIban).empty()) return rechazo(u8"Código de pais inválido", C::Iban);
    if (allTrim(b.codBanco).empty()) return rechazo(u8"Código de entidad inválido", C::Entidad);
    if (allTrim(b.codSuc).empty()) return rechazo(u8"Código de oficina inválido", C::Oficina);
    if (allTrim(b.codDC).empty()) return rechazo(u8"Dígito de control inválido", C::DC);
    if (allTrim(b.codCuenta).empty()) return rechazo(u8"Número de cuenta inválido", C::Cuenta);
    std::string mensaje;
    // The message comes from CHKBCOCUENTA, but the field is worked out separately by
    // campoCuentaBancaria.
    if (!CHKBCOCUENTA(b.codBanco, b.codSuc, b.codDC, b.codCuenta, &mensaje, false))
        return {false, mensaje, campoCuentaBancaria(b)};
    // The IBAN is checked only after the national account passes, so a bad account number is never
    // reported as an IBAN error.
    if (!CHKIBAN(b.codIban, b.codBanco, b.codSuc, b.codDC, b.codCuenta, &mensaje, false))
        return {false, mensaje, C::Iban};
    const std::string cuenta = allTrim(b.ctaConta);
    // A missing `existeCuenta` refuses the ledger account, unlike a missing `existeBanco`, which
    // lets a duplicate code pass.
    if (cuenta.empty() || !existeCuenta || !existeCuenta(cuenta)) return rechazo(u8"Cuenta contable inválida", C::CtaConta);
    // On acceptance the message is empty and the field is meaningless.
    return {true, {}, C::Codigo};
}

std::string sufijoRemesa(std::string_view tecleado) {
    std::string s = allTrim(tecleado);
    // Pads on the left to three: "7" becomes "007" and "12" becomes "012". Longer input such as
    // "1234" is kept whole.
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

// The import dialog ---------------------------------------------------------------------------

int sigloEmpresa() {
    // The fiscal period is used only while connected; otherwise the century of today's year is
    // used.
    if (OSRV && OSRV->EstaConectado()) return sigloDe(OSRV->Periodo());
    return sigloDe(fromDayNumber(sqlcond::today()).year);
}

std::vector<std::string> listaBancos(TContaServicios& srv) {
    std::vector<std::string> out;
    TMyDataSource* ds = srv.GetDSEmpresa();
    // With no company data source the list is empty, and the import dialog then has no bank to
    // offer.
    if (!ds) return out;
    std::vector<std::string> columnas;
    Rows rows = ds->QueryArray("SELECT * FROM Bancos ORDER BY Codigo", {}, &columnas);
    std::size_t codigo = 0, nombre = 1;
    // Columns are matched by upper-cased name, so the letter case the database returns does not
    // matter. Unmatched names fall back to positions 0 and 1.
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        std::string c = upperAscii(columnas[i]);
        if (c == "CODIGO") codigo = i;
        if (c == "NOMBRE") nombre = i;
    }
    for (const Row& r : rows) {
        char num[24];
        // %03lld pads short codes: 5 gives "005: ", while 1234 stays "1234: ". A name that is not
        // text leaves only the prefix.
        std::snprintf(num, sizeof num, "%03lld", static_cast<long long>(r.at(codigo).asInteger()));
        const Value& n = r.at(nombre);
        out.push_back(std::string(num) + ": " + (n.isText() ? n.asText() : std::string()));
    }
    return out;
}

std::optional<std::string> impideBorrarBanco(TContaServicios& srv, std::int64_t codigo) {
    TMyDataSource* ds = srv.GetDSEmpresa();
    // With no open connection nothing is counted, and deletion is not blocked.
    if (!ds || !ds->lConnected()) return std::nullopt;
    const Row r = ds->QueryRow("SELECT count(*) FROM Remesas WHERE BancoID = ?", {Value::integer(codigo)});
    // An empty result row counts as zero remittances.
    const std::int64_t remesas = r.empty() ? 0 : r.front().deref().asInteger();
    if (remesas == 0) return std::nullopt;
    return "Ya existen remesas asignadas a dicho banco (" + std::to_string(remesas) + "), imposible borrar";
}

std::string msgSinBancos() {
    return ansi(u8"No hay ningún banco definido: antes de importar un extracto dé de alta su banco en "
                u8"'Fichero->Tablas principales->Bancos'.");
}

std::int64_t codigoBancoDe(std::string_view texto) { return sqlcond::leadingNumber(texto); }

std::vector<std::string> listaDiarios(TContaServicios& srv) {
    std::vector<std::string> d = diariosCatalogo(srv, /*delUsuario=*/true);
    // A catalogue without user journals still offers journal "1".
    if (d.empty()) d.push_back("1");
    return d;
}

std::optional<double> saldoCuentaBanco(TContaServicios& srv, std::string_view cuenta) {
    // The ledger account must be the one the bank names, not merely begin with it.
    const std::string codigo = allTrim(cuenta);
    std::string c = codigo, nombre;
    double debe = 0, haber = 0;
    // The lookup may hand back a code other than the one asked for; any difference from the
    // trimmed code is refused. An empty code is refused before any lookup.
    if (codigo.empty() || !srv.GetCuentaInfo(c, nombre, debe, haber) || c != codigo) return std::nullopt;
    return TContaServicios::Sumas{debe, haber}.saldo();
}

bool cargaMovimientos(TContaServicios& srv, std::int64_t codigo, const std::string& fichero, const std::string& diario,
                      DataSet& movimientos, CargaBancaria& out) {
    // An empty file name or a zero code fails silently, without a warning.
    if (fichero.empty() || codigo == 0) return false;
    Record banco = srv.GetBancoInfo(codigo);
    if (!banco) {
        interaction().warning(msgBancoNoEncontrado(), "");
        return false;
    }
    const std::string ctaConta = allTrim(banco.text("CtaConta"));
    // The bank's CtaConta is trimmed before its balance is looked up.
    std::optional<double> saldoBanco = saldoCuentaBanco(srv, ctaConta);
    if (!saldoBanco) {
        interaction().warning(msgCuentaNoEncontrada(), "");
        return false;
    }
    const double saldo = *saldoBanco;
    std::string codCuenta = banco.text("CodCuenta");
    // The reader gets the file, the bank's CodCuenta, the fiscal-year balance, the journal, the
    // ledger account and the century of the company's period.
    PeticionN43 p{fichero, codCuenta, saldo, diario, ctaConta, sigloDe(srv.Periodo())};
    std::string error;
    if (!LOADFILE(p, movimientos, error)) {
        interaction().warning(error, tituloErrorImportacion());
        return false;
    }
    // `out` is written only after every step has succeeded; on any failure it is left as it was.
    out.banco = banco.text("Nombre");
    out.saldo = saldo;
    out.diario = diario;
    out.cuenta = ctaConta;
    return true;
}

std::string msgBancoNoEncontrado() { return ansi(u8"Error en búsqueda de cuenta bancaria"); }
std::string msgCuentaNoEncontrada() { return ansi(u8"No se encontró la cuenta contable bancaria"); }
std::string tituloErrorImportacion() { return ansi(u8"Error en importación de apuntes bancarios"); }

}  // namespace tallyra
