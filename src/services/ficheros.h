// The file work behind the company operations: telling whether two names
// reach one file, private work folders for plain (decrypted) copies, byte
// copies and renames that never clobber a file by accident, the files SQLite
// and the cipher keep beside a database, safe company file names, and a look
// at a database file's first bytes to tell which key it is under.
//
// Paths here are std::filesystem paths; the program's text (Windows-1252)
// turns into them through ansiToPath.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/datasource.h"

namespace tallyra {

class TMyDataSource;
struct ZipEntry;

// True when both names reach the same existing file, whatever their spelling
// ("./", "..", links). Two names of which neither exists are compared as
// their absolute, normalised forms.
bool mismoFichero(const std::filesystem::path& a, const std::filesystem::path& b);

// A work folder of this run inside `parent` (so that renames out of it stay
// on one file system), readable by its owner only. It is removed with
// everything in it when the object ends, on every way out.
class CarpetaPrivada {
public:
    explicit CarpetaPrivada(const std::filesystem::path& parent);
    ~CarpetaPrivada();
    CarpetaPrivada(const CarpetaPrivada&) = delete;
    CarpetaPrivada& operator=(const CarpetaPrivada&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Removes the work folders that runs which have ended left in `parent` (a run
// that was killed cannot remove its own).
void limpiaCarpetasPrivadas(const std::filesystem::path& parent);

// Byte copy of `from` to `to`, written into a temporary file beside `to` and
// then put in place, so that a failed copy never leaves half a file. With
// `reemplaza` an existing `to` is replaced; without it an existing `to` makes
// the copy fail. `mode` is the new file's permission bits (the umask applies).
bool copiaFichero(const std::filesystem::path& from, const std::filesystem::path& to, bool reemplaza, int mode,
                  std::string& error);

// A consistent copy of an open database (what its write-ahead log holds
// included) written into a new file beside `to`, in rollback-journal mode,
// enciphered under `clave` ("" plain), for its owner only (0600), then put in
// place as copiaFichero does.
bool copiaBaseDatos(XSQLiteDataSource& origen, const std::filesystem::path& to, bool reemplaza,
                    std::string_view clave, std::string& error);

// Renames a file only when nothing exists under the new name.
bool renombraSinPisar(const std::filesystem::path& from, const std::filesystem::path& to);

// Replacing a company keeps what it held: the dated name beside the company
// file `db` for its replaced content, that no later replacement reuses
// ("Acme 2026-12-15 10.30.00.bak", then " (1)", ...), and the copy made
// under it: a second name of the file (the company keeps its own until the
// new content replaces it in one step), or, on a file system without hard
// links, a synced byte copy. The file must stand alone (no log beside it).
// The copy's path; empty when it could not be made (nothing is left then).
std::filesystem::path guardaCopiaFechada(const std::filesystem::path& db);

// The question before a company file is replaced: "Ya existe la empresa
// <file> (último cambio: dd-mm-yyyy hh:mm)." + two line breaks + "¿Desea
// reemplazarla <por>? Se guardará una copia fechada de la actual."
std::string preguntaReemplazo(const std::filesystem::path& actual, const std::string& por);

// Keeps every other connection off a company file while it lives, so that
// the file can be deleted, renamed or replaced with nobody working on it: on
// a connection of its own (under `clave`) the file is brought back from the
// write-ahead log to rollback-journal mode, which SQLite refuses while
// another connection (another copy of the program, or one of this run) has it
// open, and an exclusive lock is taken. A file that is no database under the
// key cannot be open in the program, and counts as free.
class BloqueoEmpresa {
public:
    BloqueoEmpresa(const std::filesystem::path& db, const std::string& clave);
    ~BloqueoEmpresa();
    BloqueoEmpresa(const BloqueoEmpresa&) = delete;
    BloqueoEmpresa& operator=(const BloqueoEmpresa&) = delete;

    // Another connection has the file open: leave it alone.
    bool enUso() const { return enUso_; }

private:
    std::unique_ptr<TMyDataSource> ds_;
    bool enUso_ = false;
};

// A run of the program marks the general database as held for as long as
// it has it open, so that the database upgrade, which replaces the file,
// can tell another copy of the program still uses it (the general database
// is not kept in the write-ahead log's mode, which tells so for a company).
// The mark is a shared lock of the object's own open file on one byte that
// SQLite never locks; it goes when the object does (or the run ends).
class MarcaUso {
public:
    explicit MarcaUso(const std::filesystem::path& db);
    ~MarcaUso();
    MarcaUso(const MarcaUso&) = delete;
    MarcaUso& operator=(const MarcaUso&) = delete;

    // Another holder has the file marked: another copy of the program, or
    // another mark of this run.
    bool otroLaUsa() const;

private:
    std::filesystem::path db_;
    int fd_ = -1;
};
// Whether any holder has the file marked.
bool ficheroMarcado(const std::filesystem::path& db);

// A name for a new company file being made in `carpeta` that no other run
// (nor this one) uses: "_temp_<run>-<n>.dat". Files of runs that have ended
// are removed by limpiaTemporales.
std::filesystem::path temporalEmpresa(const std::filesystem::path& carpeta);
void limpiaTemporales(const std::filesystem::path& carpeta);

// The files kept beside a database file: SQLite's rollback journal, its
// write-ahead log and the log's index, and the copy that re-keying keeps
// until it has finished. Each belongs to the file of its name: left beside
// another file of that name they would be applied to it, so they move, and
// go, with their database.
std::vector<std::filesystem::path> ficherosAnexos(const std::filesystem::path& db);
void borraAnexos(const std::filesystem::path& db);
// Moves the database's companion files to the companions of `to` (replacing
// stale ones there); the database itself is moved by the caller.
bool mueveAnexos(const std::filesystem::path& from, const std::filesystem::path& to);

// The name of a company's file, without folder and extension: trailing
// blanks trimmed, the characters of the program's forbidden set removed, the
// accented vowels and the eñe replaced by their plain letters; path
// separators, control characters and dots never survive, so the name stays
// a visible file of the data folder. Blanks inside stay. A name the program
// keeps for its own files (esNombreReservado) gets "Empresa " in front: the
// company may be called "General de Obras", its file may not. "" when
// nothing (or only blanks) is left: such a name gets no file.
std::string nombreFicheroEmpresa(std::string_view nombre);
// The data folder + that name + ".db"; "" when the name gets no file.
std::string VALIDDBNAME(std::string_view nombre, std::string_view carpetaDatos);

// Files of the data folder that are companies: "*.db" (any letter case) whose
// upper-cased name does not begin with "GENERAL".
bool esFicheroEmpresa(std::string_view nombre);
// Names the program keeps for its own files of the data folder (the general
// database and the templates): a file name beginning with "GENERAL" or
// "DEFECTO", any case. A company file is never given one (whatever the
// company's own name); a company file that already has one is listed and may
// be deleted once its content shows it is a company.
bool esNombreReservado(std::string_view nombreFichero);
// Tables only the general database holds (a new company drops them).
bool esTablaSoloGeneral(std::string_view tabla);
// The catalogues whose rows are the defaults for new companies, those the
// pages make defaults of (accounts and grouping accounts, VAT types,
// journals, descriptions, labels, payment methods, asset types, bank
// concepts, the tax-return models and the balance and P&L layouts): the
// table's name as the schema spells it, "" for any other. A list allowed,
// not one refused: a company's own records, the states and kinds the
// program reads by number, its configuration, users and balances and the
// general-only tables hold no defaults ("No es una tabla de valores por
// defecto"), neither set nor put back.
std::string tablaDeDefecto(std::string_view tabla);
std::string msgTablaSinDefecto();

// Company archives (".dbz"): one bare ".dbe" entry, deflated at level 9 and
// enciphered with the traditional PKWARE cipher under the installation's
// database password. archivaDbe packs the plain copy and removes it
// whatever happens; extraeDbe first removes the ".dbe" files left in the data
// folder, then takes the entry out into the private folder (`dbe` receives
// its path), or says why it cannot ("No ha sido posible descomprimir ...").
bool archivaDbe(const std::filesystem::path& dbe, const std::filesystem::path& dbz);
// The archive of a plain copy in a folder (the desktop): its name with ".dbz".
std::string archivoEnvio(const std::string& carpeta, const std::string& dbe);
bool extraeDbe(const std::string& archivo, const std::filesystem::path& datos, const CarpetaPrivada& carpeta,
               std::filesystem::path& dbe, std::string& motivo);
// The company file name (".db") an archive is received as by default; ""
// when the file is not such an archive.
std::string empresaDeArchivo(const std::string& archivo);
// Checks of a received archive made before anything is taken out of it: its
// entry must be enciphered, and what it holds (uncompressed) at most half the
// free space of the data folder and, above 32 MB, 20 times the archive. ""
// when it may be extracted, else the reason.
std::string revisaArchivoRecibido(const std::filesystem::path& archivo, const ZipEntry& entrada,
                                  const std::filesystem::path& datos);
// Checks of a received database, before it replaces anything: its schema must
// be the program's own as the template `plantilla` (enciphered under `clave`)
// has it: every table and column of a company there, and no index, trigger or
// view the template does not have. "" when it is, else the reason.
std::string revisaEsquemaRecibido(TMyDataSource& recibida, const std::filesystem::path& plantilla,
                                  const std::string& clave);

// The checks of a database that is to take a company's place (a received
// archive, a restored backup), on its open connection, each only when the one
// before passed: whole (PRAGMA integrity_check), a company (its configuration
// with a version and the company's tables), of this program's schema version,
// and of the template's schema (revisaEsquemaRecibido). Nothing is written.
struct RevisionEmpresa {
    enum class Fallo { Ninguno, Danada, NoEmpresa, Version, Esquema };
    Fallo fallo = Fallo::Ninguno;
    std::string motivo;  // why, for the user
    bool ok() const { return fallo == Fallo::Ninguno; }
};
RevisionEmpresa revisaEmpresaRecibida(TMyDataSource& ds, const std::filesystem::path& plantilla,
                                      const std::string& clave);

// What the first bytes of a database file say about a password.
enum class ClaveFichero {
    Vacio,       // an empty file
    Plano,       // a plain SQLite file
    Coincide,    // enciphered under the password
    NoCoincide,  // under another password, or not a database at all
    Ilegible,    // cannot be read
};
ClaveFichero claveDelFichero(const std::filesystem::path& file, std::string_view password);

}  // namespace tallyra
