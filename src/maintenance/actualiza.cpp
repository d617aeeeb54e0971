/*
 * Upgrades the company databases and the general database of the data folder to the program's
 * database version, taking the steps from the delivered template Defecto.db. PROCESA upgrades one
 * company: it backs the file up in the day's BAK_ folder, attaches the template as DEF, and in one
 * transaction replaces the listed tables, runs the step SQL, renews the Regla_ triggers and writes
 * the new version. The Actualizacion wizard needs ControlEmpresas first, to fill aEmpresas.
 * ActualizaEmpresas then reads the steps, runs PROCESA on each company and, only when all succeed,
 * backs up General.db and renames the template over it. CHECKACTUALIZA and MICROSOFTSTOREINIT
 * decide at start-up whether a first install, a plain start or the wizard applies.
 */
#include "maintenance/actualiza.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "maintenance/entrega.h"
#include "services/contaservicios.h"
#include "services/ficheros.h"
#include "services/sqlconditions.h"
#include "services/sqlitecontaservicios.h"
#include "shell/firststart.h"
#include "storage/datasource.h"
#include "storage/fileio.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// Separates the lines of every message and warning this file builds.
const std::string kCrLf = "\r\n";
// File names inside the data folder, which cDataDir is expected to end with a separator for, since
// paths are built by plain concatenation.
const char* const kGeneral = "General.db";
const char* const kDefecto = "Defecto.db";

// False for a folder, for a missing file and on any error from the file system, since the error
// code is swallowed.
bool existe(const std::string& ruta) {
    std::error_code ec;
    return fs::is_regular_file(ansiToPath(ruta), ec);
}

// Only the last path component, so a company's backup keeps its own file name inside the day's
// folder.
std::string nombreDe(const std::string& ruta) { return pathToAnsi(ansiToPath(ruta).filename()); }

// Modification time in local time as "YYYY-MM-DD HH:MM:SS", shown in the wizard's list; "" when
// stat fails.
std::string fechaFichero(const std::string& ruta) {
    struct stat st {};
    if (::stat(ansiToPath(ruta).c_str(), &st) != 0) return {};
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// True for an empty view as well, since all_of holds over no characters.
bool soloBlancos(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Each CR LF pair becomes one space so a statement fits on one message line; a lone LF stays, and
// the search resumes at the inserted space.
std::string sinSaltos(std::string s) {
    for (std::size_t at = s.find(kCrLf); at != std::string::npos; at = s.find(kCrLf, at)) s.replace(at, 2, " ");
    return s;
}

// Trims spaces, tabs, CR and LF at both ends; an all-blank input gives "".
std::string recorta(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Quotes a name as an SQL identifier, doubling inner quotes: a"b becomes "a""b".
std::string entreComillas(const std::string& nombre) {
    std::string out = "\"";
    for (char c : nombre) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Every path that opened a connection ends here, the error paths included; lAbortOnErrors is
// cleared before the disconnect.
void desconecta(TMyDataSource& ds) {
    ds.lAbortOnErrors = false;
    ds.Disconnect();
}

// A statement whose failure ends nothing (a rollback or detach after an error).
void intenta(TMyDataSource& ds, const char* sql) {
    // Swallows the error and clears the connection's errors so the error path that called it can
    // go on to the next clean-up step.
    try {
        ds.Execute(sql);
    } catch (const RuntimeError&) {
    }
    ds.ClearErrors();
}

// An error of the program's own in the form of the connection's.
ErrorInfo errorPropio(std::string descripcion, std::string operacion) {
    // subSystem "SQLITE" with subCode 1, SQLite's generic error code, so the same catch blocks and
    // SQLITEMYERRORMESSAGE handle it like a connection error.
    ErrorInfo e;
    e.subSystem = "SQLITE";
    e.subCode = 1;
    e.description = std::move(descripcion);
    e.operation = std::move(operacion);
    return e;
}

// A statement of a step whose table the company lacks would reach the
// attached template instead: it must never change it.
void plantillaIntacta(TMyDataSource& ds, const std::string& sentencia) {
    // With the deferred transaction, reading DEF only gives a read state; a write state means the
    // statement changed the template, and the read-only error thrown here makes PROCESA roll the
    // whole company back.
    if (sqlite3_txn_state(ds.Handle(), "DEF") != SQLITE_TXN_WRITE) return;
    ErrorInfo e = errorPropio("attempt to write a readonly database", "SQLITE:" + sentencia);
    e.subCode = SQLITE_READONLY;
    throw RuntimeError(std::move(e));
}

// Rebuilds one table of the company from the attached template: its
// definition, its indexes and triggers, and its rows.
void sustituyeTabla(TMyDataSource& ds, const std::string& nombre) {
    // Matches the name case-insensitively; the template's own spelling from def[0] is used from
    // here on.
    Row def = ds.QueryRow(
        "SELECT tbl_name, sql FROM DEF.sqlite_master WHERE type = 'table' AND upper(tbl_name) = upper(?)",
        {Value::text(nombre)});
    // A missing table, or one without a CREATE statement, ends the step with a "no such table"
    // error of the connection's form.
    if (def.size() < 2 || def[1].asText().empty())
        throw RuntimeError(errorPropio("no such table: DEF." + nombre, "SQLITE:" + nombre));
    const std::string tabla = def[0].asText();
    // The company's own rows of the table are lost: the table is rebuilt with only the template's
    // rows.
    ds.Execute("DROP TABLE IF EXISTS MAIN." + entreComillas(tabla));
    // The stored CREATE statement names no schema, so the table is created in the company file.
    ds.Execute(def[1].asText());
    // The rows before the triggers: a trigger of the template must not fire
    // on the rows it comes with.
    if (ds.QueryValue("SELECT COUNT(*) FROM DEF." + entreComillas(tabla)).asInteger() > 0)
        ds.Execute("INSERT INTO MAIN." + entreComillas(tabla) + " SELECT * FROM DEF." + entreComillas(tabla));
    // Indexes before triggers, each in the template's creation order; the NULL filter leaves out
    // SQLite's automatic indexes, which have no statement.
    for (const char* tipo : {"index", "trigger"}) {
        Rows partes = ds.QueryArray(
            "SELECT sql FROM DEF.sqlite_master WHERE type = ? AND tbl_name = ? AND sql IS NOT NULL ORDER BY rowid",
            {Value::text(tipo), Value::text(tabla)});
        for (const Row& p : partes) ds.Execute(p[0].asText());
    }
}

// The rules of the books that the file's triggers keep (named "Regla_...")
// are the template's, whatever the steps did: the file's go and the
// template's come in, once every step has brought the columns they read.
void renuevaReglas(TMyDataSource& ds) {
    // The underscore is escaped so only names beginning with "Regla_" match; LIKE in SQLite
    // ignores ASCII case, so "regla_x" matches too.
    const char* const kReglas = "type = 'trigger' AND name LIKE 'Regla\\_%' ESCAPE '\\'";
    for (const Row& t : ds.QueryArray(std::string("SELECT name FROM MAIN.sqlite_master WHERE ") + kReglas))
        ds.Execute("DROP TRIGGER MAIN." + entreComillas(t[0].asText()));
    // Recreated in the template's order after every file trigger of that prefix is gone, so a
    // trigger whose name is used by both is not duplicated.
    for (const Row& t : ds.QueryArray(std::string("SELECT sql FROM DEF.sqlite_master WHERE ") + kReglas +
                                      " AND sql IS NOT NULL ORDER BY rowid"))
        ds.Execute(t[0].asText());
}

// Splits on LF, trims each piece (which drops a CR) and skips blank ones:
// "Asientos\r\n\r\nApuntes" gives {"Asientos", "Apuntes"}; "" gives none.
std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= texto.size()) {
        std::size_t at = texto.find('\n', from);
        std::string l = recorta(texto.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (!l.empty()) out.push_back(l);
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// A copy of the delivered template under the data root's password.
bool copiaPlantilla(const fs::path& plantilla, const fs::path& destino, const fs::path& raiz) {
    // The template's password is optional; the data root's is required.
    std::optional<std::string> deLaPlantilla =
        installation::databasePasswordIn(plantilla.parent_path() / installation::kSettingsFileName);
    std::optional<std::string> deLaRaiz = installation::databasePassword(raiz);
    // Without the root's password nothing is copied.
    if (!deLaRaiz) return false;
    std::string error;
    if (!copiaFichero(plantilla, destino, true, 0666, error)) return false;
    // Files left beside the destination belong to an earlier file, not to this copy.
    borraAnexos(destino);
    // Rekeys only when the template has a password different from the root's; a failed rekey
    // removes the copy and its side files so no half-converted file remains.
    if (deLaPlantilla && *deLaPlantilla != *deLaRaiz && !rekeyDatabase(destino, *deLaPlantilla, *deLaRaiz)) {
        std::error_code ec;
        fs::remove(destino, ec);
        borraAnexos(destino);
        return false;
    }
    return true;
}

}  // namespace

std::string SQLITEMYERRORMESSAGE(const ErrorInfo& e) { return errorSummary(e); }

// Depth first, each level sorted by path, each folder listed before its subfolders; carpeta itself
// is not listed, dot-named entries and links are skipped, and an error ends the listing of that
// folder silently.
std::vector<std::string> GETDIRS(const std::string& carpeta) {
    std::vector<std::string> out;
    std::function<void(const fs::path&)> baja = [&](const fs::path& dir) {
        std::vector<fs::path> hijas;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string nombre = it->path().filename().string();
            if (nombre.empty() || nombre.front() == '.') continue;
            std::error_code ec2;
            // A link to a folder is not a plain folder.
            if (it->is_symlink(ec2) || !it->is_directory(ec2)) continue;
            hijas.push_back(it->path());
        }
        std::sort(hijas.begin(), hijas.end());
        for (const fs::path& h : hijas) {
            out.push_back(pathToAnsi(h));
            baja(h);
        }
    };
    baja(ansiToPath(carpeta));
    return out;
}

// One folder per day, named BAK_ followed by the year in four digits and the zero-padded month and
// day, so every run on the same day writes to the same folder.
std::string carpetaRespaldo(const std::string& cDataDir, std::int32_t dia) {
    Ymd f = fromDayNumber(dia);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", f.year, f.month, f.day);
    return cDataDir + "BAK_" + buf + "/";
}

// Cuts at a semicolon only when sqlite3_complete says the text so far is a whole statement, so
// semicolons inside quotes or a trigger's BEGIN ... END stay: "CREATE TRIGGER t ... BEGIN UPDATE
// x; END; ALTER ..." yields the whole trigger, then the ALTER.
std::vector<std::string> sentenciasSql(std::string_view texto) {
    std::vector<std::string> out;
    auto anade = [&](std::string_view s) {
        std::string t = recorta(s);
        while (!t.empty() && t.back() == ';') t = recorta(t.substr(0, t.size() - 1));
        if (!t.empty()) out.push_back(t);
    };
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != ';') continue;
        std::string candidata(texto.substr(inicio, i + 1 - inicio));
        if (sqlite3_complete(candidata.c_str())) {
            anade(candidata);
            inicio = i + 1;
        }
    }
    // Trailing text without a semicolon still counts as the last statement unless it is blank.
    if (inicio < texto.size() && !soloBlancos(texto.substr(inicio))) anade(texto.substr(inicio));
    return out;
}

// Only the data folder itself, not subfolders; any name ending in .db in any case, except those
// beginning with General or Defecto (so General_old.db is left out too), sorted by byte order.
std::vector<std::string> ficherosActualizables(const std::string& cDataDir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(ansiToPath(cDataDir), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        std::string nombre = pathToAnsi(it->path().filename());
        std::string mayus = upperAscii(nombre);
        if (mayus.size() < 3 || mayus.compare(mayus.size() - 3, 3, ".DB") != 0) continue;
        if (mayus.rfind("GENERAL", 0) == 0 || mayus.rfind("DEFECTO", 0) == 0) continue;
        out.push_back(nombre);
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// From version 16 sub-key B03 of the 190 means the civil servants' mutual
// societies; before it meant any other pension of key B.
constexpr std::int64_t kVersionB03 = 16;

// One message line per third party with key B, sub-key 03 (key compared ignoring case, both
// trimmed), ordered by code; a name that is not text shows as empty.
std::string tercerosB03(TMyDataSource& ds, const std::string& empresa) {
    std::string out;
    for (const Row& r : ds.QueryArray("SELECT Codigo, Nombre FROM Terceros WHERE upper(trim(ClaveIrpf)) = 'B' "
                                      "AND trim(SubClaveIrpf) = '03' ORDER BY Codigo"))
        out += empresa + ": " + ansi(u8"el tercero ") + std::to_string(r[0].asInteger()) + " (" +
               (r[1].isText() ? r[1].asText() : std::string()) +
               ansi(u8") tiene la clave de percepción B03, que desde 2025 significa \"prestaciones de mutualidades "
                    u8"generales obligatorias de funcionarios\": revise su clave.") +
               kCrLf;
    return out;
}

}  // namespace

bool PROCESA(TContaServicios& srv, const std::vector<PasoActualizacion>& pasos, const EmpresaActualizable& empresa,
             std::string& motivo, std::int32_t dia, std::string* avisos) {
    const std::string& fichero = empresa.fichero;
    // 1. The copy in the day's backup folder, of the file standing alone.
    {
        // The copy comes first: a failure to create the folder, to free the file or to copy it
        // returns before the company is opened, so a file is never changed without a backup.
        std::string carpeta = carpetaRespaldo(srv.cDataDir(), dia), error;
        std::error_code ec;
        bool enUso = false;
        fs::create_directories(ansiToPath(carpeta), ec);
        if (ec || !dejaFicheroSolo(srv, fichero, error, &enUso) ||
            !copiaFichero(ansiToPath(fichero), ansiToPath(carpeta + nombreDe(fichero)), true, 0600, error)) {
            motivo = "Error al hacer copia de seguridad de " + fichero;
            // Not a failure of the copy: another program works on the company.
            if (enUso) motivo += ": " + msgEmpresaOcupada();
            return false;
        }
    }
    // 2. The company file.
    auto ds = srv.NuevaConexion(fichero);
    try {
        // A false Connect is turned into an error so it takes the same failure path as a thrown
        // one.
        if (!ds->Connect()) throw RuntimeError(errorPropio(ds->cLastError(), "Connect"));
        // A real read, so a file that opens but cannot be read fails here rather than in a step.
        ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
    } catch (const RuntimeError&) {
        desconecta(*ds);
        motivo = "Error al conectar con " + fichero;
        return false;
    }
    // Names the company in every message of the upgrade.
    const std::string conexion = ds->cConnect();
    // Tell the error path whether a rollback and a detach are owed.
    bool adjunta = false, enTransaccion = false;
    std::string alerta;
    try {
        // 3. The version it has; the steps above it run, in table order.
        const std::int64_t actual = ds->QueryValue("SELECT Version FROM Config").asInteger();
        std::int64_t final = actual;
        // 4. The template through this connection's cipher, its path bound.
        ds->Execute("ATTACH DATABASE ? AS DEF", {Value::text(srv.cDataDir() + kDefecto)});
        adjunta = true;
        // Deferred: an immediate transaction would hold the attached
        // template for writing too, which plantillaIntacta takes for a change.
        enTransaccion = ds->Execute("BEGIN");
        // Steps run in the order LeePasos read them; those at or below the file's version are
        // skipped. Version 14 with steps 13 to 16 runs 15 and 16 and ends with final 16; when none
        // run, final stays at the file's version.
        for (const PasoActualizacion& paso : pasos) {
            if (paso.version <= actual) continue;
            final = paso.version;
            // The step's tables are replaced before its statements run, so the statements see the
            // template's definitions.
            for (const std::string& tabla : lineas(paso.sustituir)) {
                try {
                    sustituyeTabla(*ds, tabla);
                    plantillaIntacta(*ds, tabla);
                } catch (const RuntimeError& e) {
                    alerta = "Error al intentar sustituir la tabla " + tabla + " en empresa " + conexion + kCrLf + "(" +
                             SQLITEMYERRORMESSAGE(e.info()) + ")";
                    throw;
                }
            }
            for (const std::string& sentencia : sentenciasSql(paso.sql)) {
                try {
                    ds->Execute(sentencia);
                    plantillaIntacta(*ds, sentencia);
                } catch (const RuntimeError& e) {
                    // The column is there already.
                    if (e.info().description.find("duplicate column name") != std::string::npos) {
                        ds->ClearErrors();
                        continue;
                    }
                    // Set before the rethrow so the outer handler keeps this message instead of
                    // the generic one.
                    alerta = "Error al intentar ejecutar la sentencia " + sinSaltos(sentencia) + " en empresa " +
                             conexion + kCrLf + "(" + SQLITEMYERRORMESSAGE(e.info()) + ")";
                    throw;
                }
            }
        }
        try {
            // Once, after every step, and inside the same transaction, so a failure here also
            // leaves the file untouched.
            renuevaReglas(*ds);
            plantillaIntacta(*ds, "Regla_");
        } catch (const RuntimeError& e) {
            alerta = "Error al renovar las reglas de la contabilidad en empresa " + conexion + kCrLf + "(" +
                     SQLITEMYERRORMESSAGE(e.info()) + ")";
            throw;
        }
        // What the user should review once the steps are in.
        std::string revisar;
        // Only when the upgrade crosses version 16: 15 to 17 checks, 16 to 17 does not.
        if (actual < kVersionB03 && final >= kVersionB03) revisar += tercerosB03(*ds, empresa.nombre);
        // 6. The version, and everything at once.
        ds->Execute("UPDATE Config SET Version = ?", {Value::integer(final)});
        ds->CommitTrans();
        enTransaccion = false;
        ds->Execute("DETACH DATABASE DEF");
        adjunta = false;
        // Warnings are added only after the commit, so a failed company adds none.
        if (avisos) *avisos += revisar;
    } catch (const RuntimeError& e) {
        // The generic message only when no step set a more precise one.
        if (alerta.empty())
            alerta = "Error al actualizar la empresa " + conexion + kCrLf + "(" + SQLITEMYERRORMESSAGE(e.info()) + ")";
        interaction().warning(alerta, ansi(u8"Actualización de Tallyra"));
        // After the warning, rollback and detach are tried in that order and their own failures
        // ignored, so the connection is still closed.
        if (enTransaccion) intenta(*ds, "ROLLBACK");
        if (adjunta) intenta(*ds, "DETACH DATABASE DEF");
        desconecta(*ds);
        motivo = alerta;
        return false;
    }
    desconecta(*ds);
    return true;
}

// The wizard's logic ------------------------------------------------------------------------

Actualizacion::Actualizacion(TContaServicios& srv) : dia(sqlcond::today()), srv_(srv) {}

// Every status change goes through here so OnEstado, when set, sees each one.
void Actualizacion::estado(std::string texto) {
    cEstado = std::move(texto);
    if (OnEstado) OnEstado(cEstado);
}

std::string msgGeneralEnUso() {
    return ansi(u8"El fichero General.db está siendo utilizado por otra copia de Tallyra (en este equipo o en otro "
                u8"que use esta carpeta de datos): ciérrela antes de actualizar");
}

// The local SQLite service answers with its own check; any other service asks ficheroMarcado about
// General.db's path.
bool Actualizacion::generalEnUso() {
    if (auto* local = dynamic_cast<TSqliteContaServicios*>(&srv_)) return local->GeneralEnUsoPorOtro();
    return ficheroMarcado(ansiToPath(srv_.cDataDir() + kGeneral));
}

// On false, cError and the status carry the in-use message.
bool Actualizacion::generalLibre() {
    if (!generalEnUso()) return true;
    cError = msgGeneralEnUso();
    estado(cError + ". Imposible continuar.");
    return false;
}

// Rebuilds aEmpresas from scratch; the first file that cannot be opened, or whose Config cannot be
// read, stops the scan, leaving the list partial and the result false.
bool Actualizacion::ControlEmpresas() {
    estado("Procesando, espere por favor ...");
    aEmpresas.clear();
    // What that copy wrote after the replacement would be lost.
    if (!generalLibre()) return false;
    bool ok = true;
    for (const std::string& nombre : ficherosActualizables(srv_.cDataDir())) {
        std::string ruta = srv_.cDataDir() + nombre;
        auto ds = srv_.NuevaConexion(ruta);
        Row config;
        try {
            if (!ds->Connect()) throw RuntimeError(errorPropio(ds->cLastError(), "Connect"));
            ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
        } catch (const RuntimeError&) {
            cError = "Error al conectar con " + ruta;
            ok = false;
        }
        if (ok) {
            try {
                config = ds->QueryRow("SELECT Version, Nombre FROM Config");
            } catch (const RuntimeError&) {
                cError = ansi(u8"Error al abrir tabla de configuración en ") + ruta;
                ok = false;
            }
        }
        desconecta(*ds);
        if (!ok) break;
        // A file without its configuration row holds no company yet.
        if (config.size() == 2 && config[0].asInteger() < srv_.DBVersion())
            aEmpresas.push_back({ruta, config[1].asText(), fechaFichero(ruta), 1});
        // Lets the interface repaint between files.
        interaction().processEvents();
    }
    if (!ok)
        estado(cError + ". Imposible continuar.");
    else if (aEmpresas.empty())
        estado("No es necesario actualizar ninguna empresa. Puede continuar.");
    else
        estado("Empresas actualizables. Puede continuar.");
    return ok;
}

// The steps live in Defecto.db's Actualizaciones table in rowid order; a missing file is a failure
// without trying to connect.
bool Actualizacion::LeePasos(std::vector<PasoActualizacion>& pasos) {
    pasos.clear();
    std::string ruta = srv_.cDataDir() + kDefecto;
    auto ds = srv_.NuevaConexion(ruta);
    Rows filas;
    bool abierta = existe(ruta);
    try {
        abierta = abierta && ds->Connect();
        if (abierta) filas = ds->QueryArray("SELECT Version, Sustituir, SQL FROM Actualizaciones ORDER BY rowid");
    } catch (const RuntimeError&) {
        abierta = false;
    }
    desconecta(*ds);
    if (!abierta) {
        cError = "Error al conectar con Defecto.cb";
        return false;
    }
    for (const Row& f : filas)
        pasos.push_back({static_cast<int>(f[0].asInteger()), f[1].asText(), f[2].asText()});
    // The template must end at the program's version: with DBVersion 16, a last row of 15 stops
    // the upgrade, and so does an empty table.
    if (pasos.empty() || pasos.back().version != srv_.DBVersion()) {
        cError = ansi(u8"No coinciden la versión de BD de Tallyra con la de su actualizador. Imposible continuar.");
        interaction().stop(cError, ansi(u8"Actualización de Tallyra"));
        return false;
    }
    return true;
}

bool Actualizacion::reemplazaGeneral() {
    const std::string data = srv_.cDataDir();
    const fs::path general = ansiToPath(data + kGeneral), defecto = ansiToPath(data + kDefecto);
    const std::string titulo = ansi(u8"Actualización de Tallyra");
    // Every step that fails ends the upgrade and says so.
    auto falla = [&](const std::string& motivo) {
        interaction().warning(motivo, titulo);
        cError += motivo + kCrLf;
        return false;
    };
    if (generalEnUso()) return falla(msgGeneralEnUso() + ".");
    std::string carpeta = carpetaRespaldo(data, dia), error;
    std::error_code ec;
    fs::create_directories(ansiToPath(carpeta), ec);
    // The general database goes only once its copy is safe.
    dejaFicheroSolo(srv_, pathToAnsi(general), error);
    if (ec || !copiaFichero(general, ansiToPath(carpeta + kGeneral), true, 0600, error))
        return falla("No se pudo realizar copia de respaldo del fichero General.db");
    dejaFicheroSolo(srv_, pathToAnsi(defecto), error);
    // What is left beside the old file belongs to it, not to the template.
    borraAnexos(general);
    bool hecho = false;
    // Up to five rename tries, the first at once and then 100 ms apart, about 400 ms of waiting at
    // most; the rename replaces General.db with the template.
    for (int intento = 0; intento < 5 && !hecho; ++intento) {
        if (intento > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fs::rename(defecto, general, ec);
        hecho = !ec;
    }
    if (!hecho) return falla(ansi(u8"No se pudo renombar el fichero Default.db como General.db. Hágalo manualmente."));
    // Flushes the folder so the rename is kept on disk.
    syncDirectoryOf(general);
    return true;
}

// States in aEmpresas: 1 pending, 2 done, 3 failed. A failed company does not stop the others, but
// General.db is replaced only when every company succeeded.
bool Actualizacion::ActualizaEmpresas() {
    estado("Procesando ...");
    for (EmpresaActualizable& e : aEmpresas) e.estado = 1;
    cError.clear();
    cAvisos.clear();
    lWorking = true;
    std::vector<PasoActualizacion> pasos;
    if (!generalLibre()) {
        lWorking = false;
        return false;
    }
    if (!LeePasos(pasos)) {
        lWorking = false;
        estado(ansi(u8"Proceso terminado con errores."));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < aEmpresas.size(); ++i) {
        EmpresaActualizable& e = aEmpresas[i];
        estado("Procesando " + e.nombre + " ...");
        interaction().processEvents();
        std::string motivo;
        // Warnings of each company gather in cAvisos; reasons of failures gather in cError.
        if (PROCESA(srv_, pasos, e, motivo, dia, &cAvisos)) {
            e.estado = 2;
            ++nEmpresas;
        } else {
            e.estado = 3;
            cError += motivo + kCrLf;
            ok = false;
        }
        if (OnEmpresa) OnEmpresa(i);
        interaction().processEvents();
    }
    if (ok) {
        // The services are disconnected around the replacement and reconnected whatever its
        // result.
        srv_.DesConectar();
        ok = reemplazaGeneral();
        srv_.Conectar();
    }
    // The log is written whether or not the run succeeded, as long as some company left warnings.
    if (!cAvisos.empty()) escribeLog();
    lWorking = false;
    estado(std::string("Proceso terminado") + (ok ? ansi(u8" con éxito.") : std::string(" con errores.")));
    return ok;
}

// Appends to the log in the day's backup folder; when the file cannot be written, the warnings are
// shown in a dialog instead.
void Actualizacion::escribeLog() {
    const std::string carpeta = carpetaRespaldo(srv_.cDataDir(), dia);
    std::error_code ec;
    fs::create_directories(ansiToPath(carpeta), ec);
    std::ofstream log(ansiToPath(carpeta + kLogActualizacion), std::ios::binary | std::ios::app);
    // A file for people to read: UTF-8, as the program's other logs.
    log << toUtf8(cAvisos);
    log.close();
    const std::string titulo = ansi(u8"Actualización de Tallyra");
    if (!log)
        interaction().warning(cAvisos, titulo);
    else
        interaction().info(ansi(u8"Hay datos que revisar tras la actualización; se han anotado en ") + carpeta +
                               kLogActualizacion,
                           titulo);
}

// Replaces General.db without touching the companies; cError is cleared only after the checks, so
// it then holds only the replacement's messages.
bool Actualizacion::ActualizaGeneral() {
    lWorking = true;
    // A template that does not open, or of another version, never replaces General.db.
    std::vector<PasoActualizacion> pasos;
    if (!generalLibre()) {
        lWorking = false;
        return false;
    }
    if (!LeePasos(pasos)) {
        lWorking = false;
        estado(cError);
        return false;
    }
    cError.clear();
    srv_.DesConectar();
    const bool ok = reemplazaGeneral();
    srv_.Conectar();
    lWorking = false;
    if (!ok) estado(ansi(u8"Proceso terminado con errores."));
    return ok;
}

// Start-up ---------------------------------------------------------------------------------

bool CHECKACTUALIZA(TContaServicios& srv, std::string& mensaje, const AsistenteActualizacion& actualiza) {
    // Stays as the answer when the wizard returns false without setting its own message.
    mensaje = "Proceso interrumpido por el usuario";
    if (srv.lUseAppData && !MICROSOFTSTOREINIT(srv, mensaje)) return false;
    const std::string defecto = srv.cDataDir() + kDefecto, general = srv.cDataDir() + kGeneral;
    const bool hayDefecto = existe(defecto), hayGeneral = existe(general);
    // First start: the template becomes General.db (the false flag given to copiaFichero here,
    // unlike the true of the backups) and is then deleted with its side files.
    if (hayDefecto && !hayGeneral) {
        srv.DesConectar();
        std::string error;
        dejaFicheroSolo(srv, defecto, error);
        bool ok = copiaFichero(ansiToPath(defecto), ansiToPath(general), false, 0666, error);
        if (ok) {
            std::error_code ec;
            fs::remove(ansiToPath(defecto), ec);
            borraAnexos(ansiToPath(defecto));
        } else {
            mensaje = "No se pudo copiar Defecto.db sobre General.db";
        }
        srv.Conectar();
        return ok;
    }
    // Both files present means a pending upgrade: the wizard callback decides, and without one the
    // answer is false.
    if (hayDefecto) return actualiza ? actualiza(mensaje) : false;
    if (!hayGeneral) {
        mensaje = ansi(u8"No se encontró \\Data\\General.db. Imposible continuar.");
        return false;
    }
    // Only General.db present: nothing to do.
    return true;
}

// Makes the current General.db the template when there is none, so CHECKACTUALIZA finds both files
// and runs the wizard.
bool ForzarActualizacion(TContaServicios& srv, std::string& mensaje, const AsistenteActualizacion& actualiza) {
    srv.DesConectar();
    const std::string defecto = srv.cDataDir() + kDefecto, general = srv.cDataDir() + kGeneral;
    if (!existe(defecto) && existe(general)) {
        std::string error;
        dejaFicheroSolo(srv, general, error);
        copiaFichero(ansiToPath(general), ansiToPath(defecto), false, 0666, error);
    }
    bool ok = CHECKACTUALIZA(srv, mensaje, actualiza);
    srv.Conectar();
    return ok;
}

// Only runs when lUseAppData is set. A missing General.db gets its folders and a data root
// prepared from the delivered templates; a present one is compared by modification time with the
// delivered General.db.
bool MICROSOFTSTOREINIT(TContaServicios& srv, std::string& mensaje) {
    const fs::path raiz = ansiToPath(srv.cRootDir());
    const fs::path datos = ansiToPath(srv.cDataDir());
    const fs::path general = datos / kGeneral;
    const fs::path plantillas = installation::templateDir();
    const fs::path plantilla = plantillas / kGeneral;
    std::error_code ec;
    const bool falta = !fs::exists(general, ec);
    if (falta) {
        for (const fs::path& d : {raiz, datos, ansiToPath(srv.cScriptDir())}) {
            fs::create_directories(d, ec);
            if (ec) {
                mensaje = "No se pudo crear directorio de datos: " + pathToAnsi(d);
                return false;
            }
        }
    }
    bool nueva = false;
    if (!falta && fs::exists(plantilla, ec)) {
        auto suya = fs::last_write_time(plantilla, ec);
        auto nuestra = fs::last_write_time(general, ec);
        // Any error reading either time leaves nueva false, so the template is not copied.
        nueva = !ec && suya > nuestra;
    }
    if (!falta && !nueva) return true;
    const std::string noCopiado = ansi(u8"No se pudo copiar el achivo General.db en el directorio de datos");
    if (falta) {
        std::string error;
        if (!prepareDataRoot(raiz, plantillas, error)) {
            mensaje = noCopiado;
            return false;
        }
    } else if (!copiaPlantilla(plantilla, datos / kDefecto, raiz)) {
        // The companies are upgraded by the wizard before the template takes
        // General.db's place.
        mensaje = noCopiado;
        return false;
    }
    // The sample company and the delivered user processes, never over the user's own files.
    std::string error;
    const fs::path prueba = plantillas / "Empresa de Prueba.db";
    // The sample company is copied only when the data folder lacks a file of that name.
    if (fs::exists(prueba, ec) && !fs::exists(datos / prueba.filename(), ec))
        copiaFichero(prueba, datos / prueba.filename(), false, 0600, error);
    fs::path fallida;
    if (!copyDeliveredProcesses(ansiToPath(srv.cScriptDir()), &fallida)) {
        mensaje = "No se pudo crear directorio: " + pathToAnsi(fallida);
        return false;
    }
    return true;
}

}  // namespace tallyra
