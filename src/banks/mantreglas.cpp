/*
 * Checks a rule typed in the rule window, duplicates rules and swaps their priorities in the
 * company's BancosAuto table, and copies chosen rules into another company file in the data
 * folder. It also supplies the header of a new rule's script and the sample texts. Writes to the
 * open company go through srv.Escribe under a title. A copy opens its own connection to the other
 * file, inserts every rule in one transaction, and reports the outcome through interaction
 * messages.
 */
#include "banks/mantreglas.h"

#include <filesystem>

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "services/contaservicios.h"
#include "services/ficheros.h"
#include "services/mydatasource.h"
#include "services/sqlitecontaservicios.h"
#include "scripting/vigilancia.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// A failed review carries the message and the field it concerns.
RevisionRegla rechazo(std::string mensaje, RevisionRegla::Campo campo) { return {false, std::move(mensaje), campo}; }

// The columns of BancosAuto as the table spells them, in its order.
std::vector<std::string> columnasReglas(TMyDataSource& db) {
    std::vector<std::string> nombres;
    // WHERE 0 returns no rows, so only the column names come back, in table order and spelled as
    // the database spells them.
    db.QueryArray("SELECT * FROM BancosAuto WHERE 0", {}, &nombres);
    return nombres;
}

// The pending errors are dropped and abort-on-error is switched off before disconnecting.
void cierra(TMyDataSource& db) {
    db.ClearErrors();
    db.lAbortOnErrors = false;
    db.Disconnect();
}

}  // namespace

// Checks run in a fixed order and the first failure is returned. The alias is tested for a
// duplicate only for a new rule (alta) and only when existeAlias is given.
RevisionRegla revisaRegla(const ReglaTecleada& r, bool alta, const std::function<bool(std::string_view)>& existeAlias) {
    using C = RevisionRegla::Campo;
    const std::string alias = allTrim(r.alias);
    if (alias.empty()) return rechazo("Alias en blanco", C::Alias);
    if (alta && existeAlias && existeAlias(alias)) return rechazo("Alias existente, seleccione otro", C::Alias);
    if (allTrim(r.nombre).empty()) return rechazo("Nombre en blanco", C::Nombre);
    // Uses the same script bound that is applied when the script runs.
    if (r.script.size() > scripting::kMaxTextoScript)
        return rechazo(scripting::msgScriptExcesivo("del automatismo '" + alias + "'"), C::Script);
    if (r.prioridad <= 0) return rechazo(ansi(u8"prioridad no válida"), C::Prioridad);
    if (allTrim(r.cptoComun).empty()) return rechazo(ansi(u8"Concepto común en blanco"), C::CptoComun);
    // Any operator other than 1 needs a value: importeOp 2 with importe 0 is refused, while
    // importeOp 1 accepts any importe.
    if (r.importeOp != 1 && r.importe == 0) return rechazo(ansi(u8"Importe inválido"), C::Importe);
    if (r.documentoOp != 1 && r.documento == 0) return rechazo(ansi(u8"Documento en blanco inválido"), C::Documento);
    if (r.referencia1Op != 1 && r.referencia1 == 0) return rechazo(ansi(u8"Referencia 1 inválida"), C::Referencia1);
    if (r.comentario1Op != 1 && allTrim(r.comentario1).empty())
        return rechazo(ansi(u8"Comentario 1 inválido"), C::Comentario1);
    if (r.comentario2Op != 1 && allTrim(r.comentario2).empty())
        return rechazo(ansi(u8"Comentario 2 inválido"), C::Comentario2);
    // For tipo 1 (direct), operacion 1 needs both sides' account and description, operacion 3
    // needs the debit side and operacion 2 the credit side.
    if (r.tipo == 1) {
        const std::string sinCuenta = "Debe asignar la cuenta contable cuando el tipo es directo";
        const std::string sinDescripcion = ansi(u8"Debe asignar la descripción del apunte cuando es directo");
        if (r.operacion == 1 || r.operacion == 3) {
            if (allTrim(r.contraDebe).empty()) return rechazo(sinCuenta, C::ContraDebe);
            if (allTrim(r.descripDebe).empty()) return rechazo(sinDescripcion, C::DescripDebe);
        }
        if (r.operacion == 1 || r.operacion == 2) {
            if (allTrim(r.contraHaber).empty()) return rechazo(sinCuenta, C::ContraHaber);
            if (allTrim(r.descripHaber).empty()) return rechazo(sinDescripcion, C::DescripHaber);
        }
        // The bank's own line takes the other side's description: money in
        // is posted to the bank's debit, money out to its credit. Without it
        // the entry is refused every time the rule applies.
        if (r.operacion == 2 && allTrim(r.descripDebe).empty())
            return rechazo(ansi(u8"Debe asignar la descripción del Debe, la del apunte del banco en las entradas"),
                           C::DescripDebe);
        if (r.operacion == 3 && allTrim(r.descripHaber).empty())
            return rechazo(ansi(u8"Debe asignar la descripción del Haber, la del apunte del banco en las salidas"),
                           C::DescripHaber);
    }
    // On acceptance the message is empty and the field is ignored.
    return {true, {}, C::Alias};
}

// The script of a new rule starts with this comment, with CR LF line ends.
std::string scriptNuevaRegla() {
    return ansi(u8"/*\r\n"
                u8"El objeto oRegistro incluye información completa sobre el actual registro bancario.\r\n"
                u8"Deberá retornar un objeto Apunte o un objeto Factura, si retorna un valor nulo \r\n"
                u8"indicará que no ha conseguido procesar el registro.\r\n"
                u8"*/\r\n\r\n");
}

// Duplicates and priorities ----------------------------------------------------------------------

std::string aliasDuplicado(std::string_view respuesta) { return allTrim(respuesta.substr(0, 10)); }

// Used for a duplicate's new alias; the trimmed alias is checked, and nullopt means the alias is
// accepted.
std::optional<std::string> revisaAliasNuevo(std::string_view alias,
                                            const std::function<bool(std::string_view)>& existeAlias) {
    if (allTrim(alias).empty()) return std::string("Alias en blanco");
    if (existeAlias && existeAlias(allTrim(alias))) return std::string("Alias existente, seleccione otro");
    return std::nullopt;
}

bool existeRegla(TContaServicios& srv, std::string_view alias) { return !srv.BancosAutoInfo(alias).empty(); }

// The row is copied inside the same table. Each column is selected under its own name except
// Alias, which becomes the first parameter. For example, the columns Alias and Nombre give INSERT
// INTO BancosAuto (Alias, Nombre) SELECT ?, Nombre FROM BancosAuto WHERE Alias = ?, with the
// identifiers quoted. The copy counts as done only when exactly one row is inserted, so an origin
// alias that is not found fails.
bool duplicaRegla(TContaServicios& srv, std::string_view origen, std::string_view nuevo) {
    return srv.Escribe("Duplicado de registro", true, [&](TMyDataSource& db) {
        std::string destino, fuente;
        for (const std::string& c : columnasReglas(db)) {
            destino += (destino.empty() ? "" : ", ") + quoteIdentifier(c);
            fuente += fuente.empty() ? "" : ", ";
            fuente += upperAscii(c) == "ALIAS" ? "?" : quoteIdentifier(c);
        }
        return db.Execute("INSERT INTO BancosAuto (" + destino + ") SELECT " + fuente +
                              " FROM BancosAuto WHERE Alias = ?",
                          {Value::text(nuevo), Value::text(origen)}) &&
               db.nAffectedRows() == 1;
    });
}

// Both priorities are written inside one Escribe. When the first write fails, the second is not
// attempted.
bool intercambiaPrioridades(TContaServicios& srv, const std::string& aliasA, std::int64_t prioridadA,
                            const std::string& aliasB, std::int64_t prioridadB) {
    return srv.Escribe("Cambio de prioridad en automatismos bancarios", true, [&](TMyDataSource&) {
        return srv.BancosAutoSetPrioridad(aliasA, static_cast<int>(prioridadB), false) &&
               srv.BancosAutoSetPrioridad(aliasB, static_cast<int>(prioridadA), false);
    });
}

// Copy to another company ---------------------------------------------------------------------------

std::vector<std::string> empresasDestino(TContaServicios& srv) {
    DataSet empresas;
    srv.LoadEmpresas(empresas);
    // The open company's file name, or empty when no company is open; it is left out of the list.
    const std::string abierta =
        srv.Fichero().empty() ? std::string() : pathToAnsi(ansiToPath(srv.Fichero()).filename());
    std::vector<std::string> out;
    for (long i = 0; i < empresas.viewSize(); ++i) {
        // Only the first column of each company row is read.
        const Value& n = empresas.viewRow(i)[0];
        // The list of companies may hold one under a name the program keeps for
        // its own files (to be opened or deleted); rules are never copied there.
        if (n.isText() && n.asText() != abierta && esFicheroEmpresa(n.asText())) out.push_back(n.asText());
    }
    return out;
}

bool copiaReglas(TContaServicios& srv, const std::string& fichero, const std::vector<std::string>& aliases) {
    const std::string titulo = tituloExportacion();
    if (allTrim(fichero).empty()) {
        interaction().warning(msgSinEmpresa(), titulo);
        return false;
    }
    // A name of the data folder, never a path that leads elsewhere.
    const std::string ruta = srv.cDataDir() + pathToAnsi(ansiToPath(fichero).filename());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ansiToPath(ruta), ec)) {
        interaction().warning(ansi(u8"No se encontró el fichero de empresa: ") + ruta, titulo);
        return false;
    }
    std::unique_ptr<TMyDataSource> destino;
    // This is a lambda because the connection is opened again after the login below.
    auto abre = [&] {
        destino = srv.NuevaConexion(ruta);
        bool abierta = false;
        try {
            // The count query proves the file holds a BancosAuto table; a thrown error counts as a
            // failure to open.
            abierta = destino->Connect() && destino->QueryValue("SELECT count(*) FROM BancosAuto").isNumber();
        } catch (const RuntimeError&) {
            abierta = false;
        }
        if (!abierta) {
            cierra(*destino);
            interaction().warning("No se pudo abrir el fichero de empresa, proceso abortado", titulo);
        }
        return abierta;
    };
    if (!abre()) return false;
    // Writing into another company takes that company's login, as replacing it does.
    if (auto* local = dynamic_cast<TSqliteContaServicios*>(&srv)) {
        cierra(*destino);
        if (!local->AutorizaSustitucion(ruta, {}, true) || !abre()) return false;
    }
    bool copiado = false;
    std::string error;
    bool empezada = false;
    try {
        // The rows as the open company holds them, column by column of the other company's table.
        std::vector<std::string> columnas = columnasReglas(*destino);
        empezada = destino->BeginTrans();
        // A failed BeginTrans is thrown so that it shares the error path below.
        if (!empezada) throw RuntimeError(ErrorInfo{});
        for (const std::string& alias : aliases) {
            Record regla = srv.BancosAutoInfo(alias);
            // An alias the open company no longer has is skipped without a message.
            if (!regla) continue;
            std::string nombres, marcas;
            Params valores;
            for (const std::string& c : columnas) {
                if (regla.FieldPos(c) == 0) continue;
                nombres += (nombres.empty() ? "" : ", ") + quoteIdentifier(c);
                marcas += marcas.empty() ? "?" : ", ?";
                valores.push_back(regla.FieldGet(c));
            }
            destino->Execute("INSERT INTO BancosAuto (" + nombres + ") VALUES (" + marcas + ")", valores);
        }
        destino->CommitTrans();
        // Cleared after the commit so that no rollback follows.
        empezada = false;
        copiado = true;
    } catch (const RuntimeError&) {
        // The message is taken from the destination connection's errors.
        error = connectionErrorText(destino.get());
    }
    destino->lAbortOnErrors = false;
    // Rolls back only when a transaction was started and never committed.
    if (empezada) destino->RollBackTrans();
    cierra(*destino);
    if (copiado)
        interaction().info("Proceso realizado correctamente", titulo);
    else
        interaction().warning(error, titulo);
    return copiado;
}

// Sample scripts ---------------------------------------------------------------------------------------

std::string textoPrototipo(std::string_view fuente) {
    // Converts from UTF-8 and turns every line end into CR LF: "a\r\nb\nc" gives "a\r\nb\r\nc".
    // The reserve leaves room for the added CRs.
    std::string t = fromUtf8(fuente), out;
    out.reserve(t.size() + t.size() / 20);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') continue;
        if (t[i] == '\n') out += '\r';
        out += t[i];
    }
    return out;
}

std::string tituloExportacion() { return ansi(u8"Exportación de automatismos bancarios"); }
std::string msgSinEmpresa() { return "No ha seleccionado ninguna empresa"; }
std::string msgRecursoPerdido() {
    return ansi(u8"Error grave en búsqueda de recurso, consulte con Pellam Software");
}

}  // namespace tallyra
