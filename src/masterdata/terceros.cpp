/*
 * Validates and prepares third-party data for its dialog. CHKCIF checks a company tax id by its
 * letter, seven digits and control. cifPorNombre builds an identifier from the name. revisaTercero
 * runs the "Aceptar" checks in order and answers with a refusal (message and field) or with the
 * identifier and the role accounts still to create. cuentasTercero turns those creation flags into
 * account codes, so it needs revisaTercero's CreaCuentas first. impideBorrarTercero reports the
 * first record that still refers to a party.
 */
#include "masterdata/terceros.h"

#include <vector>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/textmatch.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/idcheck.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

bool esDigito(char c) { return c >= '0' && c <= '9'; }
bool contiene(std::string_view letras, char c) { return letras.find(c) != std::string_view::npos; }

bool empiezaPor(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

}  // namespace

bool CHKCIF(std::string_view cif, std::string* message, bool show) {
    static constexpr std::string_view kSociedades = "ABCDEFGHJLNPQRSUVW";
    static constexpr std::string_view kSinControl = "TXLMK";
    static constexpr std::string_view kControlLetra = "PQS";
    static constexpr std::string_view kLetrasControl = "JABCDEFGHI";
    ValidationReport report(message, show);

    // The seven characters after the letter (indices 1 to 7) must all be digits. A tax id shorter
    // than eight characters gives fewer and is refused here, so cif.front() below always has a
    // character.
    std::string_view cifras = cif.size() > 1 ? cif.substr(1, 7) : std::string_view();
    bool numericas = cifras.size() == 7;
    for (char c : cifras) numericas = numericas && esDigito(c);
    if (!numericas) return report.fail(ansi(u8"CIF erroneo, las posiciones desde 2 a 7 deben ser numéricas"));

    const char letra = cif.front();
    // A letter of kSinControl is accepted on its digits alone, with no control computed.
    if (contiene(kSinControl, letra)) return true;
    if (!contiene(kSociedades, letra))
        return report.fail(std::string("CIF erroneo, letra '") + letra + ansi(u8"' de Sociedad no es válida"));

    int a = 0, b = 0;
    // Even indices are doubled, and a two-digit result loses 9; odd indices are added as they are.
    // For 1234567 the doubled parts 2, 6, 10→1, 14→5 give b = 14, the plain parts 2+4+6 give a =
    // 12, so c = 26.
    for (int i = 0; i < 7; ++i) {
        int d = cifras[i] - '0';
        if (i % 2 == 1) {
            a += d;  // positions 3, 5, 7
        } else {
            int doble = 2 * d;  // positions 2, 4, 6, 8
            b += doble >= 10 ? doble - 9 : doble;
        }
    }
    const int c = a + b;
    // With c = 26 the control is 10 - 6 = 4. A sum ending in 0 gives 0, so the control stays
    // within 0 to 9 and can index kLetrasControl.
    const int control = c % 10 == 0 ? 0 : 10 - c % 10;

    std::string_view resto = cif.size() > 8 ? cif.substr(8) : std::string_view();
    // The rest after the eighth character is read as a number when it starts with a digit. The
    // letters of kControlLetra are the exception and always need the letter form below.
    if (!resto.empty() && esDigito(resto.front()) && !contiene(kControlLetra, letra)) {
        std::size_t n = 0;
        while (n < resto.size() && esDigito(resto[n])) ++n;
        // More digits than a number holds are no control digit.
        if (n <= 18 && sqlcond::leadingNumber(resto) == control) return true;
        return report.fail(ansi(u8"CIF erroneo, la última cifra debe ser '") + std::to_string(control) + "'");
    }
    // Control 4 expects kLetrasControl[4], 'D'. The upper-cased rest must be exactly that one
    // letter, so a trailing blank or any extra character fails.
    const char esperada = kLetrasControl[control];
    if (upper1252(resto) == std::string(1, esperada)) return true;
    return report.fail(ansi(u8"CIF erroneo, la última cifra debe ser '") + esperada + "'");
}

std::string cifPorNombre(std::string_view nombre) {
    std::string letras;
    for (char c : upper1252(nombre))
        if (c != ' ' && c != '.' && c != ',') letras += c;
    // A name shorter than 19 letters is kept whole. The leading "#" lets revisaTercero recognise a
    // generated identifier and skip the tax-id check.
    return "#" + letras.substr(0, 19);
}

RevisionTercero revisaTercero(TContaServicios& srv, const TerceroTecleado& t, bool alta) {
    using Campo = RevisionTercero::Campo;
    RevisionTercero r;
    // Clears crea so that a refused answer never asks for accounts to be created.
    auto rechaza = [&](std::string mensaje, Campo campo) {
        r.aceptado = false;
        r.mensaje = std::move(mensaje);
        r.campo = campo;
        r.crea = {};
        return r;
    };
    // A zero code is refused with no message, only with the focus on the code.
    if (t.codigo == 0) return rechaza({}, Campo::Codigo);

    r.cif = allTrim(t.cif);
    // The identifier is settled before the duplicate checks, so a generated one is also looked up
    // among the existing third parties.
    if (r.cif.empty()) r.cif = cifPorNombre(t.nombre);

    if (alta) {
        if (srv.ExisteTercero(Value::integer(t.codigo)))
            return rechaza(ansi(u8"Ya existe un tercero con ese mismo número de código"), Campo::Codigo);
        if (srv.ExisteTercero(Value::text(r.cif)))
            return rechaza(ansi(u8"Ya existe un tercero con ese mismo número de CIF"), Campo::Codigo);
    }

    // Roles: an empty account is created on saving, a typed one must exist.
    struct Rol {
        bool activo;
        const std::string& cuenta;
        bool* crea;
        const char* inexistente;
        Campo campo;
    };
    // The deudor and acreedor flags choose which creation flag a blank account sets, so each
    // active role sets exactly one.
    const Rol roles[] = {
        {t.cliente, t.cuentaCliente, t.deudor ? &r.crea.lCreaDeudor : &r.crea.lCreaCliente,
         "cuenta contable de cliente inexistente", Campo::CuentaCliente},
        {t.proveedor, t.cuentaProveedor, t.acreedor ? &r.crea.lCreaAcreedor : &r.crea.lCreaProveedor,
         "cuenta contable de proveedor/acreedor inexistente", Campo::CuentaProveedor},
        {t.trabajador, t.cuentaTrabajador, &r.crea.lCreaTrabajador, "cuenta contable de trabajador inexistente",
         Campo::CuentaTrabajador},
        {t.socio, t.cuentaSocio, &r.crea.lCreaSocio, "cuenta contable de socio inexistente", Campo::CuentaSocio},
    };
    // Roles are checked in this order, and the first typed account that does not exist stops the
    // review. An inactive role is skipped whatever its account holds.
    for (const Rol& rol : roles) {
        if (!rol.activo) continue;
        std::string cuenta = allTrim(rol.cuenta);
        if (cuenta.empty())
            *rol.crea = true;
        else if (!srv.ExisteCuenta(cuenta))
            return rechaza(rol.inexistente, rol.campo);
    }

    // The bank is checked only when at least one of its five pieces is non-blank; an all-blank
    // bank is accepted.
    if (!(allTrim(t.bcoIban) + allTrim(t.bcoCod) + allTrim(t.bcoSuc) + allTrim(t.bcoDC) + allTrim(t.bcoCta)).empty()) {
        std::string mensaje;
        if (!CHKIBAN(t.bcoIban, t.bcoCod, t.bcoSuc, t.bcoDC, t.bcoCta, &mensaje, false))
            return rechaza(mensaje, Campo::Banco);
    }

    // r.cif is never empty here, because the name fallback always starts with "#", so front() is
    // defined. Only cifTipo 1 identifiers typed by the user are checked.
    if (t.cifTipo == 1 && r.cif.front() != '#') {
        std::string mensaje;
        bool valido = t.personaFisica ? CHKNIF(r.cif, &mensaje, false) : CHKCIF(r.cif, &mensaje, false);
        if (!valido && !interaction().yesNo(mensaje + "\r\n\r\n" + ansi(u8"¿Desea continuar de todas formas?"), ""))
            return rechaza({}, Campo::Cif);
    }
    r.aceptado = true;
    return r;
}

bool cuentasTercero(TContaServicios& srv, std::string_view nombre, const CreaCuentas& crea, CuentasRol& out) {
    if (!crea.alguna()) return true;
    const std::vector<std::string> nombradas = srv.GetCuentasConNombre(nombre);
    using Siguiente = std::string (TContaServicios::*)();
    auto una = [&](bool activo, std::initializer_list<std::string_view> prefijos, Siguiente siguiente,
                   const char* tipo, std::string& destino) {
        if (!activo) return true;
        for (std::string_view p : prefijos)
            for (const std::string& c : nombradas)
                if (empiezaPor(c, p)) {
                    destino = c;
                    return true;
                }
        // Only when no named account matches any prefix is the next code of the role's series
        // taken (through the member-function pointer) and created with the party's name.
        std::string codigo = (srv.*siguiente)();
        if (!srv.NuevaCuenta(codigo, nombre, tipo, false)) return false;
        destino = codigo;
        return true;
    };
    // The && chain stops at the first account that cannot be created, which leaves the later roles
    // unset for the caller's rollback. Customer and debtor both write out.cliente; supplier and
    // creditor both write out.proveedor.
    return una(crea.lCreaCliente, {"43", "44"}, &TContaServicios::GetSiguienteCliente, "D", out.cliente) &&
           una(crea.lCreaDeudor, {"43", "44"}, &TContaServicios::GetSiguienteDeudor, "D", out.cliente) &&
           una(crea.lCreaProveedor, {"40", "41"}, &TContaServicios::GetSiguienteProveedor, "H", out.proveedor) &&
           una(crea.lCreaAcreedor, {"40", "41"}, &TContaServicios::GetSiguienteAcreedor, "H", out.proveedor) &&
           una(crea.lCreaTrabajador, {"465"}, &TContaServicios::GetSiguienteTrabajador, "H", out.trabajador) &&
           una(crea.lCreaSocio, {"551"}, &TContaServicios::GetSiguienteSocio, "D", out.socio);
}

std::optional<std::string> impideBorrarTercero(TContaServicios& srv, std::int64_t codigo) {
    const UsoTercero uso = usosTercero(srv, codigo);
    // The uses are checked in this order, and only the first one found is reported.
    if (uso.facturas > 0) return std::string("Ya existen facturas asignadas a dicho tercero, imposible borrar");
    // A bill without its party loses its debtor and bank details; a
    // withholding, its recipient in the returns.
    if (uso.apuntes > 0)
        return "Ya existen apuntes o efectos de cartera asignados a dicho tercero (" + std::to_string(uso.apuntes) +
               "), imposible borrar";
    if (uso.retenciones > 0)
        return "Ya existen retenciones asignadas a dicho tercero (" + std::to_string(uso.retenciones) +
               "), imposible borrar";
    if (uso.banco > 0)
        return "El banco " + std::to_string(uso.banco) + " tiene asignado dicho tercero, imposible borrar";
    return std::nullopt;
}

}  // namespace tallyra
