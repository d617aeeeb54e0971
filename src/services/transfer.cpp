// Sending and receiving whole companies. A company travels as a ".dbz" ZIP
// archive holding one entry, the ".dbe" file: the company database made
// plain, deflated at level 9 and enciphered with the traditional PKWARE
// cipher under the installation's database password.
//
// Plain copies exist only inside a private work folder of the data folder
// and go with it on every way out. A received archive is taken apart there
// and its database checked (one bare ".dbe" entry, opens, integrity, schema
// version) and enciphered before the company file it replaces is set aside.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/zipfile.h"
#include "services/ficheros.h"
#include "services/sqlitecontaservicios.h"
#include "storage/fileio.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

const std::string kCrLf = "\r\n";

// A received entry must be one bare ".dbe" file name that cannot name the
// general or the template database, nor anything outside the work folder.
bool entradaValida(const ZipEntry& e) {
    const std::string& n = e.name;
    if (e.directory || n.size() <= 4 || n.front() == '.' || n.find_first_of("/\\:") != std::string::npos) return false;
    for (char c : n)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (lowerAscii(n.substr(n.size() - 4)) != ".dbe") return false;
    std::string raiz = upperAscii(n.substr(0, n.size() - 4));
    return raiz.rfind("GENERAL", 0) != 0 && raiz != "DEFECTO";
}

void desconecta(TMyDataSource& ds) {
    ds.lAbortOnErrors = false;
    ds.Disconnect();
}

bool hayAnexos(const fs::path& db) {
    std::error_code ec;
    for (const fs::path& p : ficherosAnexos(db))
        if (fs::exists(fs::symlink_status(p, ec))) return true;
    return false;
}

// The files a run that ended abruptly left beside a company belong to its
// old content: opening it once puts them back into it (a journal rolled back,
// a log copied in, an interrupted re-key undone), so that the file stands
// alone before it is given a second name. False while they stay (another
// run has the company open).
bool asientaAnexos(const fs::path& db, const std::string& clave) {
    if (!hayAnexos(db)) return true;
    auto ds = NewDataSource(TContaServicios::kDBVersion, clave, pathToAnsi(db));
    ds->lReadToCache = false;
    try {
        if (ds->Connect()) {
            ds->QueryValue("SELECT count(*) FROM sqlite_master");
            ds->LeaveWriteAheadLog();
        }
    } catch (const RuntimeError&) {
    }
    desconecta(*ds);
    return !hayAnexos(db);
}

}  // namespace

// Archives ------------------------------------------------------------------------------

bool archivaDbe(const fs::path& dbe, const fs::path& dbz) {
    std::string clave = installation::databasePassword().value_or("");
    ZipWriter zip;
    // The archive holds the books: made for its owner only (the archive's
    // rewrite on closing keeps the mode of the file it replaces).
    std::error_code ec;
    bool creado = false;
    if (!clave.empty()) {
        int fd = ::open(dbz.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            creado = true;
            ::close(fd);
        } else {
            fs::permissions(dbz, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        }
    }
    bool ok = !clave.empty() && zip.Open(dbz) && zip.AddFile(dbe, pathToAnsi(dbe.filename()), clave, 9) && zip.Close();
    if (ok)
        fs::permissions(dbz, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    else if (creado && fs::file_size(dbz, ec) == 0)
        fs::remove(dbz, ec);
    // The plain copy goes whatever happened.
    fs::remove(dbe, ec);
    borraAnexos(dbe);
    return ok;
}

std::string archivoEnvio(const std::string& carpeta, const std::string& dbe) {
    std::string destino = carpeta;
    if (!destino.empty() && destino.back() != '/') destino += '/';
    return destino + pathToAnsi(ansiToPath(dbe).stem()) + ".dbz";
}

bool extraeDbe(const std::string& archivo, const fs::path& datos, const CarpetaPrivada& carpeta, fs::path& dbe,
               std::string& motivo) {
    std::error_code ec;
    // Plain copies left in the data folder by earlier versions or failures.
    for (fs::directory_iterator it(datos, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_regular_file(ec2) && lowerAscii(it->path().extension().string()) == ".dbe")
            fs::remove(it->path(), ec2);
    }
    const std::string noDescomprime = "No ha sido posible descomprimir el fichero " + archivo + ". Proceso abortado.";
    const std::string incorrecto =
        "No ha sido posible descomprimir correctamente el fichero " + archivo + ". Proceso abortado.";
    auto clave = installation::databasePassword();
    ZipReader zip;
    if (!clave || !carpeta.ok() || !zip.Open(ansiToPath(archivo))) {
        motivo = noDescomprime;
        return false;
    }
    if (zip.Entries().size() != 1 || !entradaValida(zip.Entries().front())) {
        motivo = incorrecto;
        return false;
    }
    if (std::string r = revisaArchivoRecibido(ansiToPath(archivo), zip.Entries().front(), datos); !r.empty()) {
        motivo = r;
        return false;
    }
    dbe = carpeta.path() / ansiToPath(zip.Entries().front().name);
    if (!zip.Extract(0, *clave, dbe)) {
        motivo = noDescomprime;
        return false;
    }
    return true;
}

std::string empresaDeArchivo(const std::string& archivo) {
    ZipReader zip;
    if (!zip.Open(ansiToPath(archivo)) || zip.Entries().size() != 1 || !entradaValida(zip.Entries().front()))
        return {};
    const std::string& n = zip.Entries().front().name;
    return n.substr(0, n.size() - 4) + ".db";
}

std::string revisaArchivoRecibido(const fs::path& archivo, const ZipEntry& entrada, const fs::path& datos) {
    if (!entrada.encrypted)
        return ansi(u8"El archivo ") + pathToAnsi(archivo) + ansi(u8" no está protegido con la clave de la instalación. "
                                                                  u8"Proceso abortado.");
    std::error_code ec;
    const std::uintmax_t comprimido = fs::file_size(archivo, ec);
    if (ec) return "No ha sido posible leer el fichero " + pathToAnsi(archivo) + ". Proceso abortado.";
    const fs::space_info sitio = fs::space(datos, ec);
    const std::uintmax_t libre = ec ? 0 : sitio.available;
    // Twenty times the archive is far beyond what a company compresses to,
    // but a small new company is mostly empty pages: below 32 MB only the
    // free space counts.
    constexpr std::uintmax_t kSiempre = std::uintmax_t{32} * 1024 * 1024;
    if ((entrada.size > kSiempre && entrada.size / 20 > comprimido) || entrada.size > libre / 2)
        return ansi(u8"El archivo ") + pathToAnsi(archivo) + ansi(u8" descomprimido ocuparía ") +
               std::to_string(entrada.size / (1024 * 1024)) + ansi(u8" MB, más de lo que admite la recepción (") +
               std::to_string(std::min<std::uintmax_t>(std::max(comprimido * 20, kSiempre), libre / 2) / (1024 * 1024)) +
               " MB). Proceso abortado.";
    return {};
}

namespace {

// The SQL text of a schema object without differences of blanks or letter case.
std::string sqlNormal(const Value& v) {
    std::string out;
    if (!v.isText()) return out;
    bool blanco = false;
    for (char c : v.asText()) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blanco = true;
            continue;
        }
        if (blanco && !out.empty()) out += ' ';
        blanco = false;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// type|NAME -> normalised SQL of every object of a database's schema.
std::map<std::string, std::string> objetosEsquema(TMyDataSource& ds) {
    std::map<std::string, std::string> out;
    for (const Row& r : ds.QueryArray("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))
        out[r[0].deref().asText() + "|" + upperAscii(r[1].deref().asText())] = sqlNormal(r[2].deref());
    return out;
}

std::set<std::string> columnas(TMyDataSource& ds, const std::string& tabla) {
    std::set<std::string> out;
    for (const Row& r : ds.QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(tabla)}))
        out.insert(upperAscii(r[0].deref().asText()));
    return out;
}

}  // namespace

std::string revisaEsquemaRecibido(TMyDataSource& recibida, const fs::path& plantilla, const std::string& clave) {
    const std::string noEmpresa = ansi(u8"No es una base de datos de empresa de esta versión del programa.");
    auto modelo = NewDataSource(TContaServicios::kDBVersion, clave, pathToAnsi(plantilla));
    modelo->lReadToCache = false;
    std::map<std::string, std::string> suyos, nuestros;
    std::map<std::string, std::set<std::string>> columnasModelo;
    try {
        if (!modelo->Connect()) {
            desconecta(*modelo);
            return ansi(u8"No se pudo abrir la base de datos modelo para comprobar la recibida.");
        }
        nuestros = objetosEsquema(*modelo);
        for (const auto& [clave2, sql] : nuestros)
            if (clave2.rfind("table|", 0) == 0) columnasModelo[clave2.substr(6)] = columnas(*modelo, clave2.substr(6));
    } catch (const RuntimeError&) {
        desconecta(*modelo);
        return ansi(u8"No se pudo abrir la base de datos modelo para comprobar la recibida.");
    }
    desconecta(*modelo);
    suyos = objetosEsquema(recibida);
    // Every table and column a company of this version has.
    for (const auto& [tabla, cols] : columnasModelo) {
        if (esTablaSoloGeneral(tabla)) continue;
        if (!suyos.count("table|" + tabla)) return noEmpresa + "\r\nFalta la tabla " + tabla + ".";
        std::set<std::string> tiene = columnas(recibida, tabla);
        for (const std::string& c : cols)
            if (!tiene.count(c)) return noEmpresa + "\r\nFalta la columna " + c + " de la tabla " + tabla + ".";
    }
    // Nothing that runs or answers by itself that the program does not create.
    for (const auto& [objeto, sql] : suyos) {
        if (objeto.rfind("table|", 0) == 0) continue;
        auto it = nuestros.find(objeto);
        if (it == nuestros.end() || it->second != sql)
            return noEmpresa + "\r\nContiene un objeto que el programa no crea: " + objeto.substr(objeto.find('|') + 1) +
                   " (" + objeto.substr(0, objeto.find('|')) + ").";
    }
    return {};
}

RevisionEmpresa revisaEmpresaRecibida(TMyDataSource& ds, const fs::path& plantilla, const std::string& clave) {
    using Fallo = RevisionEmpresa::Fallo;
    try {
        Value chequeo = ds.QueryValue("PRAGMA integrity_check");
        if (chequeo.deref().asText() != "ok")
            return {Fallo::Danada, ansi(u8"La base de datos está dañada: ") + chequeo.deref().asText()};
        Row version = ds.QueryRow("SELECT Version FROM Config LIMIT 1");
        // A file of the right version holding no company would replace one.
        bool empresa = !version.empty();
        for (const char* tabla : {"Apuntes", "Cuentas", "Facturas", "Saldos", "Terceros"}) {
            if (!empresa) break;
            empresa = !ds.QueryRow("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                   {Value::text(tabla)})
                           .empty();
        }
        if (!empresa) return {Fallo::NoEmpresa, ansi(u8"No es una base de datos de empresa.")};
        const std::int64_t suya = version.front().deref().asInteger();
        if (suya != TContaServicios::kDBVersion)
            return {Fallo::Version, ansi(u8"Es una base de datos de la versión ") + std::to_string(suya) +
                                        ansi(u8"; esta versión del programa usa la ") +
                                        std::to_string(TContaServicios::kDBVersion) + "."};
        if (std::string r = revisaEsquemaRecibido(ds, plantilla, clave); !r.empty()) return {Fallo::Esquema, r};
        return {};
    } catch (const RuntimeError&) {
        // What cannot be read through is damaged ("database disk image is malformed").
        std::string detalle = connectionErrorText(&ds);
        ds.ClearErrors();
        return {Fallo::Danada, ansi(u8"La base de datos está dañada: ") + detalle};
    }
}

// Sending ------------------------------------------------------------------------------

std::string TSqliteContaServicios::EnvioEmpresa() {
    if (!EstaConectado()) return {};
    auto aviso = [&](const std::string& texto) {
        cErrorMsg = texto;
        if (lShowErrors) interaction().stop(texto, "Tallyra");
        return std::string();
    };
    if (lUserNoExport()) return aviso(ansi(u8"No tiene suficientes derechos para realizar esta acción"));
    envio_.reset();

    fs::path empresa = ansiToPath(Fichero());
    auto carpeta = std::make_unique<CarpetaPrivada>(ansiToPath(cDataDir()));
    fs::path dbe = carpeta->path() / (empresa.stem().string() + ".dbe");
    // The company stays open: its pages are copied from one read of the
    // file and its write-ahead log, straight into a plain file in
    // rollback-journal mode (owner-only folder).
    WaitCursor ocupado;
    bool copiado = false;
    if (carpeta->ok()) {
        std::string error;
        copiado = copiaBaseDatos(*oDSEmpresa_, dbe, false, "", error);
    }
    std::error_code ec;
    if (!copiado || !fs::exists(dbe, ec))
        return aviso("No se pudo copiar el fichero de datos de la empresa, proceso abortado.");
    envio_ = std::move(carpeta);
    return pathToAnsi(dbe);
}

bool TSqliteContaServicios::ArchivaEmpresa(const std::string& dbe, const std::string& dbz) {
    fs::path plano = ansiToPath(dbe), archivo = ansiToPath(dbz);
    WaitCursor ocupado;
    bool ok = archivaDbe(plano, archivo);
    if (envio_ && mismoFichero(envio_->path(), plano.parent_path())) envio_.reset();
    if (!ok) {
        cErrorMsg = ansi(u8"Error en generación de archivo ZIP ") + dbz + ", proceso abortado";
        if (lShowErrors) interaction().warning(cErrorMsg, "Tallyra");
    }
    return ok;
}

std::string TSqliteContaServicios::EnviaEmpresa(const std::string& carpeta) {
    // The running operation's progress: the plain copy, then the archive.
    std::string dbe;
    {
        OperationProgress copia(0, 0.5);
        dbe = EnvioEmpresa();
    }
    if (dbe.empty()) return {};
    const std::string destino = archivoEnvio(carpeta, dbe);
    OperationProgress archivo(0.5, 1);
    return ArchivaEmpresa(dbe, destino) ? destino : std::string();
}

// Receiving ------------------------------------------------------------------------------

bool TSqliteContaServicios::RecepcionEmpresa(const std::string& archivo) { return RecibeEmpresa(archivo, {}); }

bool TSqliteContaServicios::RecibeEmpresa(const std::string& archivo, const std::string& fichero) {
    cCopiaRecibida_.clear();
    auto aviso = [&](const std::string& texto) {
        cErrorMsg = texto;
        if (lShowErrors) interaction().stop(texto, "Tallyra");
        return false;
    };
    if (!lUserSuper()) return aviso(ansi(u8"Debe ser super usuario para poder utilizar esta opción"));
    auto claveInst = installation::databasePassword();
    if (!claveInst) {
        return aviso(ansi(u8"No se encuentra la clave de base de datos de la instalación (ClaveBD de 13 caracteres en ") +
                     installation::kSettingsFileName + ").");
    }
    WaitCursor ocupado;
    fs::path datos = ansiToPath(cDataDir());
    std::error_code ec;
    CarpetaPrivada carpeta(datos);
    fs::path dbe;
    std::string motivoZip;
    if (!extraeDbe(archivo, datos, carpeta, dbe, motivoZip)) return aviso(motivoZip);
    const std::string nombre = pathToAnsi(dbe.filename());

    // The received database must open plain, be whole and be of this
    // program's schema version; then it is enciphered, still in the work folder.
    {
        auto ds = NewDataSource(kDBVersion, "", pathToAnsi(dbe));
        ds->lReadToCache = false;
        std::string motivo;
        try {
            if (!ds->Connect() || claveDelFichero(dbe, "") != ClaveFichero::Plano) {
                motivo = ansi(u8"No es una base de datos sin cifrar.");
            } else if (RevisionEmpresa r = revisaEmpresaRecibida(*ds, datos / "General.db", *claveInst);
                       r.fallo == RevisionEmpresa::Fallo::Version) {
                desconecta(*ds);
                return aviso(VersionIncompatible());
            } else if (!r.ok()) {
                motivo = r.motivo;
            } else {
                // A database kept in another journal mode would leave files beside it.
                ds->Execute("PRAGMA journal_mode=DELETE");
                if (!ds->Encrypt(*claveInst)) motivo = ansi(u8"No se pudo cifrar la base de datos.");
            }
        } catch (const RuntimeError&) {
            motivo = connectionErrorText(ds.get());
        }
        desconecta(*ds);
        if (!motivo.empty()) return aviso("Error al conectar con " + nombre + kCrLf + kCrLf + motivo);
    }

    // Only now is the company of that name set aside (as its dated copy).
    std::string raiz = nombre.substr(0, nombre.size() - 4);
    if (!fichero.empty()) {
        // Another name the user chose: a bare company file name of the data folder.
        if (fichero.find_first_of("/\\") != std::string::npos || !esFicheroEmpresa(fichero) || fichero.front() == '.') {
            fs::remove(dbe, ec);
            return aviso(ansi(u8"Nombre de fichero de empresa no válido: ") + fichero);
        }
        raiz = fichero.substr(0, fichero.size() - 3);
    }
    fs::path destino = datos / ansiToPath(raiz + ".db"), copiaSeg;
    std::string abierta;
    if (EstaConectado() && mismoFichero(ansiToPath(Fichero()), destino)) {
        abierta = Fichero();
        CerrarEmpresa();
    }
    auto reabre = [&] {
        if (!abierta.empty()) AbrirEmpresa(abierta);
    };
    // The company keeps its name all along: a crash at any moment leaves it
    // there, old or received, never missing.
    bool habia = fs::exists(fs::symlink_status(destino, ec));
    // A company that another program has open is not replaced under it.
    std::optional<BloqueoEmpresa> bloqueo;
    if (habia) {
        if (asientaAnexos(destino, *claveInst)) bloqueo.emplace(destino, *claveInst);
        if (!bloqueo || bloqueo->enUso()) {
            bloqueo.reset();
            reabre();
            return aviso(msgEmpresaOcupada());
        }
        if ((copiaSeg = guardaCopiaFechada(destino)).empty()) {
            bloqueo.reset();
            reabre();
            return aviso("No se pudo realizar copia de seguridad del fichero de empresa. Proceso abortado.");
        }
    }
    if (!habia) borraAnexos(destino);
    if (::rename(dbe.c_str(), destino.c_str()) != 0) {
        if (habia) fs::remove(copiaSeg, ec);
        bloqueo.reset();
        reabre();
        return aviso(ansi(u8"Error al renombrar fichero en restauración. Proceso abortado."));
    }
    syncDirectoryOf(destino);
    bloqueo.reset();
    reabre();
    if (habia) cCopiaRecibida_ = pathToAnsi(copiaSeg);
    if (lShowInfo)
        interaction().info(ansi(u8"Recepción de empresa realizada con éxito.") +
                               (habia ? kCrLf + kCrLf + ansi(u8"La empresa reemplazada se ha guardado en ") +
                                            cCopiaRecibida_
                                      : std::string()),
                           "Tallyra");
    return true;
}

}  // namespace tallyra
