/*
 * Implements the catalogue rules as free functions that pages and dialogs call before they write.
 * These cover code checks against the page's rows or the data services, the VAT type dialog's
 * control state, and the reasons an item may not be deleted or changed. Deletions and figure
 * changes are decided by reglaDeLosLibros, which tries the statement against the company file's
 * rules and answers the refusing sentence. Each caller then puts its own message in place of that
 * sentence when the data services show what uses the item. renombraEtiqueta is the one function
 * that asks the user a question.
 */
#include "masterdata/catalogos.h"

#include <cctype>
#include <cstdlib>

#include "core/interaction.h"
#include "core/text.h"
#include "core/round.h"
#include "core/value.h"
#include "framework/dataset.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "services/usos.h"

namespace tallyra {

namespace {

std::string codigoInvalido() { return ansi(u8"Código inválido"); }
std::string codigoExistente() { return ansi(u8"Código existente, seleccione otro"); }

// True only for a non-empty text made wholly of decimal digits; the cast keeps chars above 127
// from reaching isdigit as negative values, which it does not accept.
bool soloDigitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The sentence of the rule of the company file that refuses `sql` (tried
// and undone), "" when it lets it through or there is no company to ask.
std::string reglaDeLosLibros(TContaServicios& srv, std::string_view sql, const Params& p) {
    TMyDataSource* ds = srv.GetDSEmpresa();
    // No company data source, or one not connected, means there is nothing to ask, so every check
    // built on this lets the action through.
    if (!ds || !ds->lConnected()) return {};
    try {
        return reglaQueRechaza(*ds, sql, p);
    } catch (const RuntimeError&) {
        // Another failure (another program writing): the write itself reports it.
        ds->ClearErrors();
        return {};
    }
}

}  // namespace

// Text, nil or any other kind reads as false; a number is true for any value but 0, so 2 and -1
// are both true.
bool esVerdad(const Value& v) { return v.isLogical() ? v.asLogical() : v.isNumber() && v.asNumber() != 0; }

bool hayFilaCon(const DataSet& filas, std::string_view campo, const Value& valor) {
    // FieldPos counts from 1 and answers 0 for an unknown column, which reads as no match.
    const int pos = filas.FieldPos(campo);
    if (pos == 0) return false;
    // Every stored row, whatever the grid's filter shows.
    const Value todas = filas.Rows();
    for (const Value& fila : todas.items()) {
        const auto& celdas = fila.items();
        // Rows shorter than the column's position are skipped instead of indexed; the cell at pos
        // - 1 is compared as a Value.
        if (static_cast<int>(celdas.size()) >= pos && celdas[pos - 1] == valor) return true;
    }
    return false;
}

// VAT and IGIC types -----------------------------------------------------------------------

std::optional<std::string> revisaCodigoTipoIva(TContaServicios& srv, double codigo) {
    // Codes of 0 or below are refused before the data services are asked; a positive code is
    // truncated for the lookup, so 3.7 is checked as 3.
    if (codigo <= 0) return std::string("El ") + ansi(u8"código") + " ha se ser un " + ansi(u8"número") + " mayor de 0";
    if (srv.ExisteTipoIva(static_cast<std::int64_t>(codigo))) return std::string("Ya existe un tipo de IVA con ese ") + ansi(u8"código");
    return std::nullopt;
}

std::optional<RechazoTipoIva> revisaCuentasTipoIva(TContaServicios& srv, const CuentasTipoIva& c) {
    // Non-deductible types pass whatever their accounts hold.
    if (!c.deducible) return std::nullopt;
    using Campo = RechazoTipoIva::Campo;
    // An account is bad when it is blank after trimming or the data services do not know it.
    auto mala = [&srv](const std::string& cuenta) {
        const std::string t = sqlcond::allTrim(cuenta);
        return t.empty() || !srv.ExisteCuenta(t);
    };
    const std::string mensaje = ansi(u8"Cuenta contable inválida");
    // Checked in the order VAT, surcharge, self-charged, and only the first bad one is reported;
    // the self-charged account is checked only with autoRep set.
    if (mala(c.cuentaIva)) return RechazoTipoIva{mensaje, Campo::CuentaIva};
    if (mala(c.cuentaRec)) return RechazoTipoIva{mensaje, Campo::CuentaRec};
    if (c.autoRep && mala(c.cuentaIvaAuto)) return RechazoTipoIva{mensaje, Campo::CuentaIvaAuto};
    return std::nullopt;
}

// Only tipo 1 is input, and any other value is treated as output. For input with deducible false
// and autoRep true, autoRep comes back false, so the dialog clears the flag.
EstadoTipoIva estadoTipoIva(int tipo, bool deducible, bool autoRep, int claveHacienda) {
    EstadoTipoIva e;
    if (tipo == 1) {
        e.autoRepActivo = deducible;
        e.autoRep = deducible && autoRep;
        e.cuentaAutoActiva = e.autoRep;
        return e;
    }
    // Output leaves the three self-charged flags false and asks for the account to be emptied;
    // online rates are active only for key kClaveHaciendaOnLine.
    e.vaciaCuentaAuto = true;
    e.onLineActivo = claveHacienda == kClaveHaciendaOnLine;
    return e;
}

std::vector<std::string> clavesHacienda(TContaServicios& srv, int tipo) {
    // Any tipo other than 1 asks for the output keys.
    return srv.ArrayIvaClavesHacienda(tipo == 1 ? "S" : "R");
}

std::vector<std::string> primerosCaracteres(const std::vector<std::string>& claves) {
    std::vector<std::string> out;
    out.reserve(claves.size());
    // An empty key gives an empty entry, so positions stay aligned with the input list.
    for (const std::string& c : claves) out.push_back(c.substr(0, 1));
    return out;
}

std::string tituloClavesHacienda(int tipo) {
    return std::string("Claves de Hacienda para tipo de IVA ") + (tipo == 1 ? "soportado" : "repercutido");
}

std::string textoClavesHacienda(const std::vector<std::string>& claves) {
    std::string out;
    for (const std::string& c : claves) {
        // The separator goes only between keys: {a, b} gives a, CRLF, b, with no trailing line
        // break.
        if (!out.empty()) out += "\r\n";
        out += c;
    }
    return out;
}

std::optional<std::string> impideBorrarTipoIva(TContaServicios& srv, std::int64_t codigo) {
    // The delete is only tried against the company file's rules; an empty answer means nothing
    // keeps the type.
    const std::string regla = reglaDeLosLibros(srv, "DELETE FROM TiposIva WHERE Codigo = ?", {Value::integer(codigo)});
    if (regla.empty()) return std::nullopt;
    // Said as the page always said it when invoices use it; a type that only
    // cash-basis payments use, in the rule's own words.
    if (srv.HayFacturasConTipoIva(codigo)) return std::string("Existen facturas utilizando ese tipo de iva, imposible borrarlo.");
    // Reached when the rule refuses but no invoice uses the type, so the rule's own sentence
    // explains it.
    return regla;
}

std::optional<std::string> impideCambiarTipoIva(TContaServicios& srv, std::int64_t codigo, const CifrasTipoIva& nuevas) {
    const Record r = srv.GetIvaInfo(codigo);
    // An unknown code has no stored figures, so nothing is refused; without a new tax-agency key
    // the stored one is sent back unchanged.
    if (r.empty()) return std::nullopt;
    // The figures as the dialog would write them, tried against the rule of
    // the company file that every other writer meets too.
    const std::string regla = reglaDeLosLibros(
        srv,
        "UPDATE TiposIva SET Tipo = ?, Iva = ?, Recargo = ?, Deducible = ?, AutoRep = ?, EsIgic = ?, ClaveHacienda = ? "
        "WHERE Codigo = ?",
        {Value::integer(nuevas.tipo), Value::number(nuevas.iva), Value::number(nuevas.recargo),
         Value::logical(nuevas.deducible), Value::logical(nuevas.autoRep), Value::logical(nuevas.esIgic),
         Value::integer(nuevas.claveHacienda.value_or(static_cast<int>(r.integer("ClaveHacienda")))),
         Value::integer(codigo)});
    // An empty sentence means the rule accepts these figures.
    if (regla.empty()) return std::nullopt;
    return regla;
}

std::string avisoPropuestas(const std::vector<std::string>& usos) {
    // No uses give no warning, and the caller asks its plain delete question.
    if (usos.empty()) return {};
    std::string lista;
    // Uses are joined with "; " and closed with a full stop, so {A, B} lists them as A; B.
    for (const std::string& u : usos) lista += (lista.empty() ? "" : "; ") + u;
    return ansi(u8"Atención, lo tienen como valor por defecto: ") + lista + "." + "\r\n" +
           ansi(u8"Si lo suprime, dejará de proponerse en las altas nuevas.");
}

// Journals and standard descriptions --------------------------------------------------------

std::optional<std::string> revisaCodigoDiario(const std::string& codigo, bool alta, const DataSet& filas) {
    // The code is trimmed first, so a code of only blanks is invalid and the duplicate check
    // compares the trimmed text.
    const std::string c = sqlcond::allTrim(codigo);
    if (c.empty()) return codigoInvalido();
    // Editing skips the duplicate check, since the row's own code would match itself.
    if (alta && hayFilaCon(filas, "Codigo", Value::text(c))) return codigoExistente();
    return std::nullopt;
}

std::optional<std::string> impideEditarDiario(bool sistema) {
    if (sistema) return std::string("Registro no editable, proceso abortado");
    return std::nullopt;
}

std::optional<std::string> impideBorrarDiario(bool sistema) {
    if (sistema) return std::string("Registro no borrable, proceso abortado");
    return std::nullopt;
}

std::string avisoDiarioUsado(std::string_view codigo, std::int64_t asientos) {
    // A zero or negative count gives no warning.
    if (asientos <= 0) return {};
    // One entry takes the singular wording; 3 takes the plural with the count 3.
    const bool uno = asientos == 1;
    return ansi(u8"Atención, el diario ") + std::string(codigo) + (uno ? " lo usa " : " lo usan ") +
           std::to_string(asientos) +
           ansi(uno ? u8" asiento: no podrá volver a grabarse hasta que el diario exista de nuevo."
                    : u8" asientos: no podrán volver a grabarse hasta que el diario exista de nuevo.");
}

std::string codigoConcepto(std::string_view tecleado) {
    const std::string c = sqlcond::allTrim(tecleado);
    // Non-numeric codes and codes longer than two characters come back trimmed but otherwise
    // untouched: "123" stays "123" and "ab" stays "ab".
    if (!soloDigitos(c) || c.size() > 2) return c;
    // One digit is zero-filled, so " 7 " becomes "07"; two digits such as "12" stay as they are.
    return c.size() == 1 ? "0" + c : c;
}

std::optional<std::string> revisaCodigoConcepto(const std::string& codigo, bool alta, const DataSet& filas) {
    const std::string c = codigoConcepto(codigo);
    // "0" and "00" both become "00", which atoi reads as 0, so they are refused; any text with a
    // non-digit is refused too.
    if (!soloDigitos(c) || std::atoi(c.c_str()) == 0) return codigoInvalido();
    // The zero-filled code is what gets compared, so typing "7" while "07" exists counts as a
    // duplicate.
    if (alta && hayFilaCon(filas, "Codigo", Value::text(c))) return codigoExistente();
    return std::nullopt;
}

// Entry labels -------------------------------------------------------------------------------

std::optional<std::string> impideBorrarEtiqueta(TContaServicios& srv, std::string_view nombre) {
    // Any refusal by the rule is reported with the fixed sentence about entries, not in the rule's
    // own words.
    if (reglaDeLosLibros(srv, "DELETE FROM Etiquetas WHERE Nombre = ?", {Value::text(nombre)}).empty())
        return std::nullopt;
    return ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte, imposible de borrar.");
}

std::optional<std::string> revisaNombreEtiqueta(TContaServicios& srv, std::string_view nombre, std::string_view propio) {
    // The label's own unchanged name passes, and so does a name that etiquetasInexistentes lists
    // as not existing.
    if (nombre == propio || !etiquetasInexistentes(srv, {std::string(nombre)}).empty()) return std::nullopt;
    return std::string("Ya existe una etiqueta con ese nombre");
}

bool renombraEtiqueta(TContaServicios& srv, std::string_view anterior, std::string_view nueva, bool usada) {
    // An unused label or an unchanged name needs no rename, and the save goes on.
    if (!usada || anterior == nueva) return true;
    if (!interaction().yesNo(ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte. ¿Desea continuar?"), ""))
        return false;
    // A false answer from the rename reaches the caller, which rolls the whole save back.
    return srv.CambiaEtiqueta(anterior, nueva, false);
}

// Payment methods ------------------------------------------------------------------------------

std::optional<std::string> revisaCodigoFormaDePago(TContaServicios& srv, std::int64_t fpago) {
    // An empty record means no method has that code, so the code is free.
    if (srv.GetFormaDePagoInfo(fpago).empty()) return std::nullopt;
    return ansi(u8"Ya existe una forma de pago con ese código");
}

std::optional<std::string> impideBorrarFormaDePago(TContaServicios& srv, std::int64_t fpago) {
    // As with VAT types, the delete is tried first, and the uses are counted only after a refusal.
    const std::string regla = reglaDeLosLibros(srv, "DELETE FROM FormasDePago WHERE FPagoID = ?", {Value::integer(fpago)});
    if (regla.empty()) return std::nullopt;
    const UsoFormaDePago uso = usosFormaDePago(srv, fpago);
    // Uses are checked invoices first, then journal lines, then cash-basis payments; the first
    // with a count above 0 gives the message.
    if (uso.facturas > 0) return std::string("Existen facturas utilizando esa forma de pago, imposible borrarla.");
    // Bills and cash-basis payments are read through their method: without
    // it they drop out of the portfolio and the VAT books.
    if (uso.apuntes > 0)
        return "Existen apuntes o efectos de cartera utilizando esa forma de pago (" + std::to_string(uso.apuntes) +
               "), imposible borrarla.";
    if (uso.cobrosCaja > 0)
        return "Existen cobros o pagos por criterio de caja utilizando esa forma de pago (" +
               std::to_string(uso.cobrosCaja) + "), imposible borrarla.";
    // The rule refused for something none of the three counts shows, so its own sentence is shown.
    return regla;
}

}  // namespace tallyra
