/*
 * Looks up accounts and third parties of the open company by code, by a dotted short form or by
 * the start of a name. When a direct lookup finds nothing or is forced, it falls back to a
 * selector window. The selector is whatever Selectores object was installed through setSelectores;
 * with none installed, that fallback finds nothing. The uppercase wrappers use the global OSRV and
 * answer nothing when no company is connected.
 */
#include "masterdata/busquedas.h"

#include <cmath>
#include <cstdio>

#include "core/text.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/idcheck.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Not owned here: setSelectores only swaps the pointer and returns the previous one so that the
// caller can restore it.
Selectores* instalados = nullptr;

// xBase Val of a code above 0: leading blanks, then digits not all zero.
bool valorPositivo(std::string_view s) {
    // For example, "  0430" is positive and "000", "A1" and "" are not. Scanning stops at the
    // first non-digit, so "0x5" is not positive.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (s[i] != '0') return true;
    return false;
}

// The lookups need the open company; without one they find and show nothing.
bool hayEmpresa(TContaServicios* srv) { return srv && srv->EstaConectado(); }

bool rangoValido(int rango) { return rango >= 1 && rango <= 5; }

std::string textoDe(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isText()) return v.asText();
    // Values that are neither text nor numbers give empty text.
    if (!v.isNumber()) return {};
    double n = v.asNumber();
    // A whole number below 9e15 prints without decimals (4300001.0 gives "4300001"); that bound
    // keeps it exact in both the double and the long long. Any other number prints with two
    // decimals, so 1.5 gives "1.50".
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 9e15) return std::to_string(static_cast<long long>(n));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", n);
    return buf;
}

}  // namespace

Selectores* setSelectores(Selectores* s) {
    Selectores* previo = instalados;
    instalados = s;
    return previo;
}

Selectores* selectores() { return instalados; }

// Accounts ------------------------------------------------------------------------------------

bool buscaCuenta(TContaServicios& srv, std::string& codigo, std::string& nombre, double& saldo, bool forzar,
                 int rango) {
    if (!srv.EstaConectado()) return false;
    // "430.1" is the code 4300000001 for the lookup and the selector too.
    const std::string texto = cuentaConPunto(allTrim(codigo));
    // Decides between a lookup by code (digits not all zero after blanks) and a lookup by the
    // start of a name.
    const bool numerico = valorPositivo(texto);
    double debe = 0, haber = 0;
    if (numerico) {
        nombre.clear();
        // `forzar` skips the direct lookup only for codes: a name is still tried directly.
        if (!forzar) {
            std::string c = texto, n;
            if (srv.GetCuentaInfo(c, n, debe, haber)) {
                codigo = c;
                nombre = n;
                saldo = TContaServicios::Sumas{debe, haber}.saldo();
                return true;
            }
        }
    } else if (!texto.empty()) {
        // Taken as the beginning of a name, forced or not.
        std::string c, n = texto;
        if (srv.GetCuentaInfo(c, n, debe, haber)) {
            codigo = c;
            nombre = n;
            saldo = TContaServicios::Sumas{debe, haber}.saldo();
            return true;
        }
    }

    // The selector starts filtered by code prefix in order 1, or by name prefix in order 2. Empty
    // text opens it with no filter.
    SelCuentaPeticion p;
    if (numerico) {
        p.filtroCodigo = texto + "%";
        p.orden = 1;
    } else if (!texto.empty()) {
        p.filtroNombre = texto + "%";
        p.orden = 2;
    }
    // A range outside 1 to 5 is sent as 0.
    p.rango = rangoValido(rango) ? rango : 0;
    std::optional<std::pair<std::string, std::string>> elegida;
    if (Selectores* s = selectores()) elegida = s->SelCuenta(srv, p);
    // A cancelled or missing selector clears all three outputs.
    if (!elegida) {
        codigo.clear();
        nombre.clear();
        saldo = 0;
        return false;
    }
    codigo = elegida->first;
    nombre = elegida->second;
    // An empty code from the selector gets a balance of 0 without a query.
    saldo = codigo.empty() ? 0 : srv.GetSaldoCuenta(codigo).saldo();
    return true;
}

void saleCampoCuenta(TContaServicios& srv, std::string& codigo, std::string& nombre, bool buscaCortos) {
    std::string c = upperAscii(codigo);
    const std::string tecleada = cuentaTecleada(c);
    // Typed text shorter than 4 characters is kept uppercased without a lookup, unless
    // `buscaCortos`.
    if (tecleada.empty() || (tecleada.size() < 4 && !buscaCortos)) {
        codigo = c;
        return;
    }
    c = tecleada;
    std::string encontrada = c, n;
    double saldo = 0;
    // The lookup can open the selector. When nothing is chosen, the expanded code stays in the
    // field and the name is cleared.
    if (buscaCuenta(srv, encontrada, n, saldo)) {
        codigo = encontrada;
        nombre = n;
    } else {
        codigo = c;
        nombre.clear();
    }
}

bool eligeCampoCuenta(TContaServicios& srv, std::string& codigo, std::string& nombre) {
    std::string c = allTrim(upperAscii(codigo)), n;
    double saldo = 0;
    // Forced, so a code always goes to the selector. On failure the caller's code and name are
    // left untouched.
    if (!buscaCuenta(srv, c, n, saldo, /*forzar=*/true)) return false;
    codigo = c;
    nombre = n;
    return true;
}

bool BUSCACUENTA(std::string& codigo, std::string& nombre, double& saldo, bool forzar, int rango) {
    return hayEmpresa(OSRV) && buscaCuenta(*OSRV, codigo, nombre, saldo, forzar, rango);
}

// Third parties -------------------------------------------------------------------------------

Record checkDot(TContaServicios& srv, std::string& texto, int rango) {
    if (texto.empty() || texto.front() != '.') return {};
    std::string digitos = allTrim(std::string_view(texto).substr(1));
    // The digits after the dot are padded on the left with zeros to 7, or cut to their first 7:
    // ".12" gives "0000012".
    digitos = digitos.size() < 7 ? std::string(7 - digitos.size(), '0') + digitos : digitos.substr(0, 7);
    struct Serie {
        int rango;
        const char* primera;
        const char* segunda;
    };
    static constexpr Serie kSeries[] = {{2, "430", "440"}, {3, "400", "410"}};
    // Ranges 2 and 3 try their two prefixes in turn. With range 2, ".12" tries "4300000012" and
    // then "4400000012"; when neither exists, the text is left with the first. Any other range
    // leaves the bare seven digits.
    for (const Serie& s : kSeries) {
        if (s.rango != rango) continue;
        for (const char* prefijo : {s.primera, s.segunda}) {
            std::string cuenta = prefijo + digitos;
            if (Record r = srv.GetTerceroInfo(Value::text(cuenta), rango)) {
                texto = cuenta;
                return r;
            }
        }
        texto = s.primera + digitos;
        return {};
    }
    texto = digitos;
    return {};
}

Record CHECKDOT(std::string& texto, int rango) {
    if (!hayEmpresa(OSRV)) return {};
    return checkDot(*OSRV, texto, rango);
}

namespace {

// The lookups before the selector: CHECKDOT, then a numeric text by code or
// by the range's account. `texto` is left as the selector would filter on it.
Record terceroSinSelector(TContaServicios& srv, std::string& texto, bool forzar, int rango) {
    // A dot hit is returned unless `forzar`. Even when forced, checkDot has already rewritten
    // `texto` for the selector.
    if (Record r = checkDot(srv, texto, rango); r && !forzar) return r;
    texto = allTrim(texto);
    if (!forzar && !texto.empty() && ISSTRNUM(texto))
        if (Record r = srv.GetTerceroInfo(Value::text(texto), rango)) return r;
    return {};
}

}  // namespace

Record buscaTerceroSinSelector(TContaServicios& srv, const Value& valor, int rango) {
    if (!srv.EstaConectado()) return {};
    std::string texto = textoDe(valor);
    return terceroSinSelector(srv, texto, false, rango);
}

Record buscaTercero(TContaServicios& srv, const Value& valor, bool forzar, int rango) {
    if (!srv.EstaConectado()) return {};
    std::string texto = textoDe(valor);
    if (Record r = terceroSinSelector(srv, texto, forzar, rango)) return r;
    const bool numerico = ISSTRNUM(texto);

    bool esCuenta = false;
    if (numerico) {
        // Only a numeric text with one of these prefixes (551 only in range 5) counts as an
        // account code and is formatted with FORMATCUENTA.
        for (const char* prefijo : {"430", "440", "400", "410", "465"}) esCuenta |= texto.rfind(prefijo, 0) == 0;
        esCuenta |= rango == 5 && texto.rfind("551", 0) == 0;
        if (esCuenta) texto = FORMATCUENTA(texto);
    }
    SelTerceroPeticion p;
    // A numeric text that starts with '0' sets no filter, so the selector opens unfiltered.
    if (numerico && !texto.empty() && texto.front() != '0') {
        (esCuenta ? p.filtroCuenta : p.filtroCodigo) = texto;
    } else if (!numerico && !texto.empty()) {
        p.filtroNombre = texto;
    }
    p.rango = rangoValido(rango) ? rango : 0;
    Selectores* s = selectores();
    // With no selector installed, the answer is an empty Record.
    return s ? s->SelTercero(srv, p) : Record();
}

Record BUSCATERCERO(const Value& valor, bool forzar, int rango) {
    if (!hayEmpresa(OSRV)) return {};
    return buscaTercero(*OSRV, valor, forzar, rango);
}

}  // namespace tallyra
