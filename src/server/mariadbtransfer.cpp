// Sending and receiving companies on the server variant. A company travels
// in the same archive as a company file (see transfer.cpp): its ".dbe" is a
// plain copy of the template holding the company's rows.
//
// Rows travel as values bound to prepared statements, many rows to a
// statement, never as literal SQL; only the tables and columns that both
// sides have are copied, their names quoted.
#include <filesystem>
#include <set>
#include <system_error>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/installation.h"
#include "framework/textmatch.h"
#include "server/mariadbcontaservicios.h"
#include "services/ficheros.h"
#include "services/sqlconditions.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// The line break used inside messages shown to the user.
const std::string kCrLf = "\r\n";

// Tables that do not travel: the server's shared catalogues, the balances
// (the receiving side computes them) and the users.
const std::set<std::string> kNoViajan = {"ConceptosBancarios", "EstadoEfectos",     "FacturasClaveOperacion",
                                         "Integridad",         "IvaClavesHacienda", "ActivosFamilia",
                                         "Saldos",             "Usuarios",          "TipoEfectos",
                                         "TipoRemesas"};

// The template's tables of defaults, emptied in the copy before the
// company's own rows go in.
const char* const kDefectos[] = {"ActivosTipo", "BalanceNormal", "BalanceAbreviado", "BalancePyme", "PygNormal",
                                 "PygAbreviado", "PygPyme",      "Conceptos",        "CtasAgrup",   "Cuentas",
                                 "Diarios",      "FormasDePago", "Modelos",          "ModelosCampos", "TiposIva"};

// A case-blind linear check; the set's ordering plays no part.
bool viaja(const std::string& tabla) {
    for (const std::string& t : kNoViajan)
        if (equalsNoCase(t, tabla)) return false;
    return true;
}

// The name in `lista` that is `nombre` without regard to case, or "".
std::string buscaNombre(const std::vector<std::string>& lista, std::string_view nombre) {
    // The first match in list order wins.
    for (const std::string& n : lista)
        if (equalsNoCase(n, nombre)) return n;
    return {};
}

// The columns of a table of a company file: name and declared type.
std::vector<std::pair<std::string, std::string>> columnasFichero(TMyDataSource& f, const std::string& tabla) {
    std::vector<std::pair<std::string, std::string>> out;
    // The table name is bound, not spliced; the type is upper-cased so the later "DATE" prefix
    // test ignores case.
    for (const Row& r : f.QueryArray("SELECT name, type FROM pragma_table_info(?)", {Value::text(tabla)}))
        out.emplace_back(r[0].asText(), upperAscii(r[1].asText()));
    return out;
}

// Rows into a table of a company file, many to a statement.
void insertaEnFichero(TMyDataSource& f, const std::string& tabla, const std::vector<std::string>& columnas,
                      const Rows& filas) {
    if (columnas.empty()) return;
    // Rows per statement, capped at 200 and at 32000 placeholders: 10 columns give 200 rows, 400
    // columns give 80, and more than 32000 columns give 1.
    const std::size_t porLote = std::max<std::size_t>(1, std::min<std::size_t>(200, 32000 / columnas.size()));
    for (std::size_t i = 0; i < filas.size(); i += porLote) {
        const std::size_t n = std::min(porLote, filas.size() - i);
        Params valores;
        // Values are flattened row after row to match insercionVarias' placeholder order, so each
        // row must hold exactly one value per column.
        for (std::size_t k = 0; k < n; ++k) valores.insert(valores.end(), filas[i + k].begin(), filas[i + k].end());
        f.Execute(mariadb::insercionVarias(tabla, columnas, n), valores);
    }
}

// A failing statement as the receiving report names it.
std::string sentenciaFallida(const TMyDataSource& ds) {
    // With no recorded error the name is empty.
    if (ds.aErrors().empty()) return {};
    std::string op = ds.aErrors().back().operation;
    // A leading "MARIADB:" is stripped; a statement over 1024 characters is cut there and " ..."
    // appended.
    if (op.rfind("MARIADB:", 0) == 0) op.erase(0, 8);
    if (op.size() > 1024) op = op.substr(0, 1024) + " ...";
    return op;
}

// A function-local static exists on first use, whatever order statics are set up in, and is shared
// by every instance.
TMariaDbContaServicios::FabricaVentana& fabricaVentana() {
    static TMariaDbContaServicios::FabricaVentana fabrica;
    return fabrica;
}

}  // namespace

// Replaces the factory; an empty one turns progress windows off.
void TMariaDbContaServicios::SetVentanaProgreso(FabricaVentana fabrica) { fabricaVentana() = std::move(fabrica); }

// Null when no factory is set, which is why callers test barra before each use.
std::unique_ptr<VentanaProgreso> TMariaDbContaServicios::ventana(const std::string& texto) {
    return fabricaVentana() ? fabricaVentana()(texto) : nullptr;
}

// "Mi Empresa, S.A." gives "Mi Empresa SA"; a name left with nothing, such as "***" with code 7,
// gives "7".
std::string TMariaDbContaServicios::NombreEnvio(const std::string& nombre, int codigo) {
    std::string out;
    for (char c : nombre) {
        const auto u = static_cast<unsigned char>(c);
        // Letters of Windows-1252 (accented and the eñe among them), digits, blank, "-" and "_".
        const bool letra = std::isalnum(u) != 0 && u < 0x80;
        const bool acentuada = (u >= 0xC0 && u != 0xD7 && u != 0xF7) || u == 0x8A || u == 0x8C || u == 0x8E ||
                               u == 0x9A || u == 0x9C || u == 0x9E || u == 0x9F;
        if (letra || acentuada || c == ' ' || c == '-' || c == '_') out += c;
    }
    out = sqlcond::allTrim(out);
    return out.empty() ? std::to_string(codigo) : out;
}

// Sending -----------------------------------------------------------------------------------

std::string TMariaDbContaServicios::EnvioEmpresa() {
    // Keeps the text in cErrorMsg, shows it only with lShowErrors, and returns "" so failures read
    // "return aviso(...)".
    auto aviso = [&](const std::string& texto) {
        cErrorMsg = texto;
        if (lShowErrors) interaction().stop(texto, "Tallyra");
        return std::string();
    };
    // With no active company the result is empty and nothing is shown.
    if (!HayEmpresaActiva()) return {};
    if (lUserNoExport()) return aviso(ansi(u8"No tiene suficientes derechos para realizar esta acción"));
    WaitCursor ocupado;
    // Always a file of the data folder, whatever the company is called.
    const fs::path dbe = ansiToPath(cDataDir()) / ansiToPath(NombreEnvio(Empresa(), nEmpCodigo) + ".dbe");
    std::error_code ec;
    bool copiado = false;
    {
        auto general = NuevaConexion(cDataDir() + "General.db");
        general->lReadToCache = false;
        std::string error;
        try {
            // Each step runs only if the previous one succeeded; the exists check keeps a missing
            // General.db from being connected to.
            copiado = fs::exists(ansiToPath(general->cConnect()), ec) && general->Connect() &&
                      copiaBaseDatos(*general, dbe, true, "", error);
        } catch (const RuntimeError&) {
            copiado = false;
        }
        general->lAbortOnErrors = false;
        general->Disconnect();
    }
    // Any failure removes a partial copy; ec keeps filesystem errors from throwing.
    if (!copiado || !fs::exists(dbe, ec)) {
        fs::remove(dbe, ec);
        return aviso("No se pudo copiar el fichero de datos de la empresa, proceso abortado.");
    }
    std::string error;
    // The second phase fills the copy; on failure the file and what borraAnexos removes for it are
    // deleted.
    if (!copiaEnvio(pathToAnsi(dbe), error)) {
        fs::remove(dbe, ec);
        borraAnexos(dbe);
        return aviso("Error al transferir datos en " + pathToAnsi(dbe) + (error.empty() ? "" : kCrLf + kCrLf + error));
    }
    return pathToAnsi(dbe);
}

// There are two phases: the template cleanup committed on its own, then one transaction that
// copies every travelling server table the file also has.
bool TMariaDbContaServicios::copiaEnvio(const std::string& dbe, std::string& error) {
    TMariaDbDataSource& servidor = *Servidor();
    auto f = NewDataSource(kDBVersion, "", dbe);
    f->lReadToCache = false;
    auto barra = ventana("Exportando ...");
    try {
        if (!f->Connect()) {
            error = f->cLastError();
            return false;
        }
        // The template without what only the general database keeps, and
        // without its defaults, whose places the company's rows take.
        f->BeginTrans();
        f->Execute("DROP TABLE IF EXISTS Actualizaciones");
        f->Execute("DROP TABLE IF EXISTS Integridad");
        const std::vector<std::string> locales = f->GetTables();
        for (const char* t : kDefectos)
            if (!buscaNombre(locales, t).empty()) f->Execute("DELETE FROM " + quoteIdentifier(t));
        f->CommitTrans();
        // SQLite does not run VACUUM inside a transaction, so it comes after the commit.
        f->Execute("VACUUM");

        const std::vector<std::string> tablas = servidor.TablasEmpresa();
        if (barra) barra->setMaximum(static_cast<int>(tablas.size()));
        f->BeginTrans();
        int hechas = 0;
        for (const std::string& t : tablas) {
            if (barra) barra->setValue(++hechas);
            interaction().processEvents();
            // The file's tables are matched to the server's without regard to case; a table the
            // file lacks is skipped.
            const std::string local = buscaNombre(f->GetTables(), t);
            if (!viaja(t) || local.empty()) continue;
            // The columns both sides have, in the file's order.
            std::vector<std::string> delServidor;
            for (const ColumnInfo& c : servidor.Columnas(t)) delServidor.push_back(c.name);
            std::vector<std::string> columnas;
            std::vector<bool> esFecha;
            // Columns keep the file's order but the server's spelling; esFecha runs parallel to
            // columnas.
            for (const auto& [nombre, tipo] : columnasFichero(*f, local))
                if (std::string n = buscaNombre(delServidor, nombre); !n.empty()) {
                    columnas.push_back(n);
                    esFecha.push_back(tipo.rfind("DATE", 0) == 0);
                }
            if (columnas.empty()) continue;
            std::string lista;
            for (const std::string& c : columnas) lista += (lista.empty() ? "" : ", ") + quoteIdentifier(c);
            // Rows in the order they were written (the VAT book lists invoices so).
            const std::string orden = equalsNoCase(t, "Facturas")              ? " ORDER BY \"RowId\""
                                      : !buscaNombre(delServidor, "ID").empty() ? " ORDER BY \"ID\""
                                                                                : "";
            Rows filas = servidor.QueryArray("SELECT " + lista + " FROM " + quoteIdentifier(t) + orden);
            for (Row& r : filas)
                for (std::size_t c = 0; c < r.size(); ++c)
                    if (esFecha[c] && r[c].isTimestamp()) r[c] = Value::date(r[c].asDay());
            // Rows go in under the file's spelling of the table name.
            insertaEnFichero(*f, local, columnas, filas);
        }
        f->CommitTrans();
    } catch (const RuntimeError& e) {
        // The server's error is preferred, then the file's, then the exception's description; the
        // server's errors are cleared afterwards.
        error = !servidor.aErrors().empty() ? connectionErrorText(&servidor) : connectionErrorText(f.get());
        if (error.empty()) error = e.info().description;
        servidor.ClearErrors();
        f->lAbortOnErrors = false;
        f->Disconnect();
        return false;
    }
    f->Disconnect();
    return true;
}

std::string TMariaDbContaServicios::EnviaEmpresa(const std::string& carpeta) {
    std::string dbe = EnvioEmpresa();
    if (dbe.empty()) return {};
    const std::string destino = archivoEnvio(carpeta, dbe);
    WaitCursor ocupado;
    // On failure the message goes to cErrorMsg, is shown as a warning with lShowErrors, and the
    // result is empty.
    if (!archivaDbe(ansiToPath(dbe), ansiToPath(destino))) {
        cErrorMsg = ansi(u8"Error en generación de archivo ZIP ") + destino + ", proceso abortado";
        if (lShowErrors) interaction().warning(cErrorMsg, "Tallyra");
        return {};
    }
    return destino;
}

// Receiving -----------------------------------------------------------------------------------

bool TMariaDbContaServicios::RecepcionEmpresa(const std::string& archivo) {
    // The same reporter as in sending, returning false here.
    auto aviso = [&](const std::string& texto) {
        cErrorMsg = texto;
        if (lShowErrors) interaction().stop(texto, "Tallyra");
        return false;
    };
    TMariaDbDataSource* servidor = Servidor();
    if (!servidor) return false;
    if (!lUserSuper()) return aviso(ansi(u8"Debe ser super usuario para poder utilizar esta opción"));
    if (!installation::databasePassword()) {
        return aviso(ansi(u8"No se encuentra la clave de base de datos de la instalación (ClaveBD de 13 caracteres "
                          u8"en ") +
                     installation::kSettingsFileName + ").");
    }
    WaitCursor ocupado;
    const fs::path datos = ansiToPath(cDataDir());
    // extraeDbe takes the .dbe out of the archive into this folder under the data folder, giving
    // its path in dbe or a reason in motivo.
    CarpetaPrivada carpeta(datos);
    fs::path dbe;
    std::string motivo;
    if (!extraeDbe(archivo, datos, carpeta, dbe, motivo)) return aviso(motivo);
    const std::string nombreFichero = pathToAnsi(dbe.filename());

    auto f = NewDataSource(kDBVersion, "", pathToAnsi(dbe));
    f->lReadToCache = false;
    // This guard disconnects the file on every return below, early messages and exceptions
    // included.
    struct Cierra {
        TMyDataSource& f;
        ~Cierra() {
            f.lAbortOnErrors = false;
            f.Disconnect();
        }
    } cierra{*f};
    const std::string noAbre = "Error al abrir el fichero " + nombreFichero + ". Imposible continuar.";
    Row version;
    try {
        // The file must open and claveDelFichero must report it as Plano before Config is read.
        if (!f->Connect() || claveDelFichero(dbe, "") != ClaveFichero::Plano) return aviso(noAbre);
        version = f->QueryRow("SELECT Version FROM Config LIMIT 1");
    } catch (const RuntimeError&) {
        return aviso(noAbre);
    }
    // A missing Config row or another version stops before the server is touched.
    if (version.empty() || version.front().asInteger() != kDBVersion) {
        return aviso(ansi(u8"Versión de la base de datos incompatible. Debería ser versión: ") +
                     std::to_string(kDBVersion) + kCrLf + kCrLf + "Imposible continuar. Proceso aboratado.");
    }

    // The rows go in as company -1 in one transaction; the balances are
    // computed from the lines at the end.
    auto barra = ventana("Importando ...");
    std::string nombre, error;
    // copiaRecepcion also fills nombre from the file's Config; the progress window lives only
    // during it.
    bool copiado = copiaRecepcion(*f, nombre, error);
    barra.reset();
    if (!copiado) {
        // The temporary company is dropped so no partial rows remain.
        quitaTemporal();
        return aviso(error);
    }

    // The received company takes a new code, or that of the company of its
    // name when the user wants it replaced.
    int destino = 0;
    Row mismo;
    try {
        // The lowest positive code with that name is taken; a failing query counts as no match.
        mismo = servidor->QueryRow("SELECT Empresa FROM emp_Config WHERE Nombre = ? AND Empresa > 0 ORDER BY Empresa",
                                   {Value::text(nombre)});
    } catch (const RuntimeError&) {
        servidor->ClearErrors();
    }
    // destino stays 0 unless the user agrees to replace; then it is that company's code.
    if (!mismo.empty() && interaction().yesNo("Ya existe una Empresa con ese nombre: " + nombre + kCrLf + kCrLf +
                                                  ansi(u8"¿Desea reemplazarla?"),
                                              "Tallyra"))
        destino = static_cast<int>(mismo.front().asInteger());
    const int abierta = nEmpCodigo;
    // The company being replaced is closed first if it is the open one; abierta remembers it for
    // reopening.
    if (destino != 0 && abierta == destino) CerrarEmpresa();
    // rutina receives destino (0 when no company is being replaced) and writes a code back into
    // destino.
    const bool ok = rutina(ansi(u8"Recepción de empresa"), "RenombrarEmpresa(" + std::to_string(kEmpresaTemporal) +
                                                              ", @tallyra_codigo)",
                           destino, &destino);
    if (!ok) quitaTemporal();
    refrescaEmpresas();
    // Whatever the outcome, the company open before is reopened if closing left none open.
    if (abierta > 0 && nEmpCodigo == 0) AbrirEmpresa(abierta);
    if (!ok) return false;
    if (lShowInfo)
        interaction().info(ansi(u8"Recepción de empresa realizada con éxito.") + kCrLf + kCrLf +
                               ansi(u8"Nota importante: La información de 'Usuarios' no ha sido traspasada."),
                           "Tallyra");
    return true;
}

// Errors are swallowed and cleared, so this can follow any failure.
void TMariaDbContaServicios::quitaTemporal() {
    TMariaDbDataSource* servidor = Servidor();
    if (!servidor) return;
    try {
        servidor->Execute("CALL DestruirEmpresa(" + std::to_string(kEmpresaTemporal) + ")");
    } catch (const RuntimeError&) {
    }
    servidor->ClearErrors();
}

// Everything runs in one server transaction; the temporary company is destroyed first so rows from
// an earlier aborted receive cannot mix in.
bool TMariaDbContaServicios::copiaRecepcion(TMyDataSource& f, std::string& nombre, std::string& error) {
    TMariaDbDataSource& servidor = *Servidor();
    const std::string temporal = std::to_string(kEmpresaTemporal);
    // The balance triggers rest while the lines go in; whatever happens they wake again.
    struct Saldos {
        TMariaDbDataSource& s;
        ~Saldos() {
            try {
                s.Execute("SET @tallyra_sin_saldos = NULL");
            } catch (const RuntimeError&) {
            }
            s.ClearErrors();
        }
    } saldos{servidor};
    try {
        servidor.BeginTrans();
        servidor.Execute("CALL DestruirEmpresa(" + temporal + ")");
        servidor.Execute("SET @tallyra_sin_saldos = 1");
        const std::vector<std::string> delServidor = servidor.TablasEmpresa();
        for (const std::string& local : f.GetTables()) {
            interaction().processEvents();
            const std::string t = buscaNombre(delServidor, local);
            // A table the server does not have is left out, as is what does not travel.
            if (t.empty() || !viaja(t)) continue;
            std::vector<std::string> base;
            // These are the server's emp_ columns without Empresa, which is added below for every
            // row.
            for (const ColumnInfo& c : servidor.Columnas("emp_" + t))
                if (!equalsNoCase(c.name, "Empresa")) base.push_back(c.name);
            std::vector<std::string> columnas, propias;
            // propias keeps the file's spelling for the SELECT and columnas the server's for the
            // insert, in the same order.
            for (const std::string& c : sqlcond::columnNames(f, local))
                if (std::string n = buscaNombre(base, c); !n.empty()) {
                    columnas.push_back(n);
                    propias.push_back(c);
                }
            if (columnas.empty()) continue;
            std::string lista;
            for (const std::string& c : propias) lista += (lista.empty() ? "" : ", ") + quoteIdentifier(c);
            // Ordering by rowid keeps the file's insertion order.
            Rows filas = f.QueryArray("SELECT " + lista + " FROM " + quoteIdentifier(local) + " ORDER BY rowid");
            // The name comes from the Nombre column of the first Config row, trimmed.
            if (equalsNoCase(t, "Config") && !filas.empty()) {
                std::size_t pos = 0;
                for (; pos < columnas.size() && !equalsNoCase(columnas[pos], "Nombre"); ++pos) {
                }
                if (pos < columnas.size()) nombre = sqlcond::allTrim(filas.front()[pos].asText());
            }
            // Empresa is prepended to each row and to the column list at once, keeping them
            // aligned; this follows the Nombre lookup, whose pos counts the unshifted columns.
            for (Row& r : filas) r.insert(r.begin(), Value::integer(kEmpresaTemporal));
            columnas.insert(columnas.begin(), "Empresa");
            servidor.InsertaFilas("emp_" + t, columnas, filas);
        }
        // With no name everything is rolled back; the Saldos guard still resets the variable.
        if (nombre.empty()) {
            servidor.RollBackTrans();
            error = ansi(u8"No se encontro el nombre de la empresa en el archivo de importación, Imposible continuar");
            return false;
        }
        // The variable is cleared before RegeneraSaldos, so the balances are rebuilt inside the
        // same transaction before commit.
        servidor.Execute("SET @tallyra_sin_saldos = NULL");
        servidor.Execute("CALL RegeneraSaldos(" + temporal + ")");
        servidor.CommitTrans();
    } catch (const RuntimeError& e) {
        // The server's words and the statement it refused (or what the file said).
        if (!servidor.aErrors().empty())
            error = servidor.aErrors().back().message + kCrLf + kCrLf + sentenciaFallida(servidor);
        else if (!f.aErrors().empty())
            error = connectionErrorText(&f);
        else
            error = e.info().description;
        // The rollback runs only if a transaction is still open, and its failure is swallowed so
        // the error text already set is what comes back.
        try {
            if (servidor.EnTransaccion()) servidor.RollBackTrans();
        } catch (const RuntimeError&) {
        }
        return false;
    }
    return true;
}

}  // namespace tallyra
