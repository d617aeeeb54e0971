/*
 * Backs up the open company file and restores it, to and from a local folder or an FTP folder, and
 * holds the dialog's settings and progress state. Each save or restore first closes and locks the
 * company (cierraEmpresa), copies or transfers it in blocks while driving the progress bar and
 * watching lStop, and always reopens it at the end (reabre). A save writes beside the copy a
 * SHA-256 digest file in the sha256sum text form. A restore receives the copy under the ".res"
 * name, has instala check its cipher, schema, version and digest, keeps the replaced company under
 * a dated name and renames the copy into place.
 */
#include "maintenance/copias.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/ftp.h"
#include "framework/installation.h"
#include "maintenance/entrega.h"
#include "masterdata/ftpempresa.h"
#include "services/contaservicios.h"
#include "services/ficheros.h"
#include "shell/derechos.h"
#include "storage/datasource.h"
#include "storage/digest.h"
#include "storage/fileio.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// The title of every error and information box shown here.
const char* const kTitulo = "Copias de seguridad";
const std::string kCrLf = "\r\n";

// The last part of a path, e.g. "/datos/Emp.db" gives "Emp.db".
std::string nombreDe(std::string_view ruta) { return pathToAnsi(ansiToPath(ruta).filename()); }

// Only a regular file counts; a missing or unreadable path gives false, with the error code
// swallowed instead of thrown.
bool existe(const std::string& ruta) {
    std::error_code ec;
    return fs::is_regular_file(ansiToPath(ruta), ec);
}

// Removal errors are ignored: callers use this on temporaries that may not exist.
void borra(const std::string& ruta) {
    std::error_code ec;
    fs::remove(ansiToPath(ruta), ec);
}

// Only spaces are trimmed, not tabs: "  ab " gives "ab", and all spaces give "".
std::string recorta(std::string_view s) {
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// A new file beside `destino` that nobody else has opened, for its owner
// only (a backup, or a company file being restored); -1 when none can be made.
int abreTemporal(const std::string& destino, std::string& temporal) {
    // Shared by every call, and atomic, so two attempts never build one name; the pid keeps
    // processes apart. E.g. "/c/Emp.db" gives "/c/.Emp.db.part-4321-0".
    static std::atomic<unsigned> cuenta{0};
    fs::path d = ansiToPath(destino);
    for (int intento = 0; intento < 100; ++intento) {
        fs::path t = d.parent_path() / ("." + d.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(cuenta++));
        // O_EXCL fails when the name exists and O_NOFOLLOW refuses a link there, so the file is
        // new; 0600 limits it to its owner.
        int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            temporal = pathToAnsi(t);
            return fd;
        }
        // Only a name clash tries the next name, up to 100 times; any other error gives up at
        // once.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Every failure message here goes through this blocking box.
void error(const std::string& texto) { interaction().stop(texto, kTitulo); }

// The digest of a file read through a descriptor: "" when it cannot be read.
std::string resumenDe(int fd) {
    // pread reads at an explicit offset, so the descriptor's own position is left as it was; 64
    // KiB blocks, and EINTR retries the same offset.
    Sha256 r;
    std::vector<char> bloque(1 << 16);
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, bloque.data(), bloque.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        r.update(bloque.data(), static_cast<std::size_t>(n));
        at += n;
    }
    return r.hex();
}

// A small text file (a digest file) read whole; nullopt when it cannot be
// read or is too long to be one.
std::optional<std::string> leePequeno(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    if (!in) return std::nullopt;
    // At most 4096 bytes are read; a file that fills the whole buffer is taken as too long, so a
    // digest file must be shorter than that.
    std::string texto(4096, '\0');
    in.read(texto.data(), static_cast<std::streamsize>(texto.size()));
    if (in.bad() || in.gcount() == static_cast<std::streamsize>(texto.size())) return std::nullopt;
    texto.resize(static_cast<std::size_t>(in.gcount()));
    return texto;
}

std::string msgCopiaEsLaEmpresa() {
    return ansi(u8"La copia de seguridad no puede hacerse en la carpeta de la empresa: sería el propio fichero de la "
                u8"empresa. Elija otra carpeta.");
}

}  // namespace

// Path rules ---------------------------------------------------------------------

std::string rutaCopiaLocal(std::string_view carpeta, std::string_view ficheroEmpresa) {
    // Trailing slashes are dropped but a lone "/" stays: "/copias//" and "/d/Emp.db" give
    // "/copias/Emp.db", "/" gives "/Emp.db".
    std::string c(carpeta);
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    return (c == "/" ? c : c + "/") + nombreDe(ficheroEmpresa);
}

std::string rutaCopiaFTP(std::string_view carpeta, std::string_view ficheroEmpresa) {
    // An empty folder after carpetaFTP means the server's root.
    std::string c = carpetaFTP(recorta(carpeta));
    if (c.empty()) c = "/";
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    return (c == "/" ? c : c + "/") + nombreDe(ficheroEmpresa);
}

std::string rutaRestauracion(std::string_view ficheroEmpresa) {
    // The received copy sits beside the company under its name with ".res": "/d/Emp.db" gives
    // "/d/Emp.res".
    return pathToAnsi(ansiToPath(ficheroEmpresa).replace_extension("res"));
}

// The digest of "/c/Emp.db" is kept in "/c/Emp.db.sha256".
std::string rutaHuella(std::string_view copia) { return std::string(copia) + ".sha256"; }

// Hex digest, two spaces, name, newline: one line of sha256sum's text form.
std::string textoHuella(std::string_view huella, std::string_view nombreCopia) {
    // The name as the file system has it, so that sha256sum -c checks the file.
    return std::string(huella) + "  " + ansiToPath(nombreCopia).string() + "\n";
}

// Takes the first word of the text and accepts it only as exactly 64 hex digits, lowercased;
// anything else gives "", which instala treats as a digest that cannot be used.
std::string huellaDeTexto(std::string_view texto) {
    std::size_t a = texto.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    std::size_t b = texto.find_first_of(" \t\r\n", a);
    std::string_view h = texto.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a);
    if (h.size() != 64) return {};
    std::string out;
    for (char c : h) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The dialog's logic ------------------------------------------------------------------

CopiasSeguridad::CopiasSeguridad(TContaServicios& srv) : srv_(srv) {}

// The FTP connection is closed and any kept company descriptor released.
CopiasSeguridad::~CopiasSeguridad() {
    if (ftp_) ftp_->Close();
    sueltaOrigen();
}

// At most one descriptor is kept: an earlier one is closed first.
void CopiasSeguridad::guardaOrigen(int fd) {
    sueltaOrigen();
    origen_ = fd;
}

// origen_ is -1 whenever no descriptor is kept, so a second call does nothing.
void CopiasSeguridad::sueltaOrigen() {
    if (origen_ >= 0) ::close(origen_);
    origen_ = -1;
}

// Nothing changes when Config is not open; a password leeClaveFTP cannot read becomes "".
void CopiasSeguridad::Carga() {
    const DataSet& cfg = srv_.oRSConfig();
    if (!cfg.IsOpen()) return;
    auto texto = [&](const char* campo) { return recorta(cfg.FieldGet(campo).deref().asText()); };
    cServidor = texto("FTPServer");
    cUsuario = texto("FTPUser");
    cClave = leeClaveFTP(cfg.FieldGet("FTPPassword").deref().asText()).value_or("");
    cCarpeta = texto("FTPFolder");
    cCarpetaLocal = texto("SegFolder");
}

// The callback fills field and value pairs; the fields join one UPDATE in that order and the
// values go in as parameters, e.g. two pairs give "UPDATE Config SET FTPServer = ?, FTPUser = ?".
bool CopiasSeguridad::guardaConfig(
    const std::function<void(std::vector<std::pair<std::string, std::string>>&)>& campos) {
    std::vector<std::pair<std::string, std::string>> valores;
    campos(valores);
    std::string sql;
    Params params;
    for (const auto& [campo, valor] : valores) {
        sql += (sql.empty() ? "" : ", ") + campo + " = ?";
        params.push_back(Value::text(valor));
    }
    bool ok = srv_.Escribe(kTitulo, true, [&](TMyDataSource& ds) { return ds.Execute("UPDATE Config SET " + sql, params); });
    // The cached configuration is reread only after a successful write.
    if (ok) srv_.oRSConfig().Refresh();
    return ok;
}

// Trims the folder, refuses an empty name or one that is not a directory, then saves it;
// guardaConfig's result does not change the answer.
std::optional<CopiasSeguridad::Rechazo> CopiasSeguridad::ValidLocal() {
    using C = Rechazo::Campo;
    cCarpetaLocal = recorta(cCarpetaLocal);
    if (cCarpetaLocal.empty()) return Rechazo{"Debe de indicar el nombre de la carpeta local", C::CarpetaLocal};
    std::error_code ec;
    if (!fs::is_directory(ansiToPath(cCarpetaLocal), ec))
        return Rechazo{ansi(u8"Nombre de carpeta local inválida"), C::CarpetaLocal};
    // In the company's own folder the backup would be the company file itself.
    if (const std::string fichero = srv_.Fichero();
        !fichero.empty() && mismoFichero(ansiToPath(rutaCopiaLocal(cCarpetaLocal, fichero)), ansiToPath(fichero)))
        return Rechazo{msgCopiaEsLaEmpresa(), C::CarpetaLocal};
    guardaConfig([&](auto& v) { v.push_back({"SegFolder", cCarpetaLocal}); });
    return std::nullopt;
}

std::optional<CopiasSeguridad::Rechazo> CopiasSeguridad::ValidFTP() {
    using C = Rechazo::Campo;
    DatosFTP datos{recorta(cServidor), recorta(cUsuario), cClave, recorta(cCarpeta)};
    // The field of compruebaFTP's refusal indexes campos, so both lists keep the order server,
    // user, password, folder.
    if (std::optional<RechazoFTP> no = compruebaFTP(datos)) {
        const C campos[] = {C::Servidor, C::Usuario, C::Clave, C::Carpeta};
        return Rechazo{no->mensaje, campos[static_cast<int>(no->campo)]};
    }
    cServidor = datos.servidor;
    cUsuario = datos.usuario;
    cCarpeta = datos.carpeta;
    // nullopt when the password cannot be protected with the installation's key.
    std::optional<std::string> guardada = protegeClaveFTP(cClave);
    guardaConfig([&](auto& v) {
        v.push_back({"FTPServer", cServidor});
        v.push_back({"FTPUser", cUsuario});
        // Without the installation's key the stored password is left as it was.
        if (guardada) v.push_back({"FTPPassword", *guardada});
        v.push_back({"FTPFolder", cCarpeta});
    });
    // The fields are saved before connecting, so they stay saved even when the connection fails;
    // ftp_ is then left empty and conectadoYCerrada refuses later work.
    WaitCursor espera;
    if (ftp_) ftp_->Close();
    ftp_ = std::make_unique<TFTP>(cServidor, cUsuario, cClave, true);
    if (!ftp_->Connect()) {
        ftp_.reset();
        return Rechazo{msgConexionFTPFallida(), C::Ninguno};
    }
    return std::nullopt;
}

// Closing and reopening ------------------------------------------------------------------

bool CopiasSeguridad::cierraEmpresa(std::string& fichero) {
    // Order matters: the company's pages may decline first, then the company is closed, made to
    // stand alone and locked; false with the company still open when none is open or the pages
    // decline.
    fichero = srv_.Fichero();
    if (fichero.empty()) return false;
    if (CierraPaginas && !CierraPaginas()) return false;
    srv_.CerrarEmpresa();
    // A file handed on stands alone: what a log held is in it.
    std::string porque;
    dejaFicheroSolo(srv_, fichero, porque);
    // Nobody else may work on it until it is opened again: another program
    // would keep its log beside a file the restore replaces, or change it
    // while it is copied.
    bloqueo_ = std::make_unique<BloqueoEmpresa>(ansiToPath(fichero), installation::databasePassword().value_or(""));
    // When the lock finds the file in use the company is reopened and nothing else happens.
    if (bloqueo_->enUso()) {
        bloqueo_.reset();
        error(msgEmpresaOcupada());
        srv_.AbrirEmpresa(fichero);
        return false;
    }
    return true;
}

// The connection is checked before the company is closed, so a missing one leaves it open.
bool CopiasSeguridad::conectadoYCerrada(std::string& fichero) {
    if (!ftp_) {
        error(ansi(u8"Conexión FTP no preparada"));
        return false;
    }
    return cierraEmpresa(fichero);
}

// The kept descriptor and the lock go before the company is opened again, so this object no longer
// holds the file when it reopens.
void CopiasSeguridad::reabre(const std::string& fichero) {
    sueltaOrigen();
    bloqueo_.reset();
    srv_.AbrirEmpresa(fichero);
}

// Checks run before anything is replaced: cipher, then company revision, then digest; only then is
// the company kept under a dated name and the copy renamed over it. copiaAnterior gets the dated
// path only on success.
bool CopiasSeguridad::instala(const std::string& recibido, const std::string& fichero, const std::string& origen,
                              const Esperada& esperada, const std::string& huella, std::string& copiaAnterior) {
    copiaAnterior.clear();
    const std::string noRestaurado = ansi(u8" No se ha restaurado: la empresa sigue como estaba.");
    auto rechaza = [&](const std::string& porque, const std::string& detalle = {}) {
        error("El fichero " + origen + " " + porque + noRestaurado + (detalle.empty() ? "" : kCrLf + kCrLf + detalle));
        return false;
    };

    // Only a whole company of this version, as enciphered as the company
    // file is (under this installation's password), takes its place.
    const std::string clave = installation::databasePassword().value_or("");
    const fs::path copia = ansiToPath(recibido);
    // A plain file passes only when the installation has no database password.
    switch (claveDelFichero(copia, clave)) {
        case ClaveFichero::Coincide: break;
        case ClaveFichero::Plano:
            if (clave.empty()) break;
            return rechaza(ansi(u8"no está cifrado con la clave de base de datos de esta instalación."));
        default:
            return rechaza(ansi(u8"no se puede abrir con la clave de base de datos de esta instalación o no es una "
                                u8"base de datos de Tallyra."));
    }
    RevisionEmpresa revision;
    {
        // The copy is opened on its own connection without caching; a failure to connect is
        // reported as a damaged file with the connection's error text.
        auto ds = srv_.NuevaConexion(recibido);
        ds->lReadToCache = false;
        try {
            if (!ds->Connect()) throw RuntimeError(ErrorInfo{});
            revision = revisaEmpresaRecibida(*ds, ansiToPath(srv_.cDataDir()) / "General.db", clave);
        } catch (const RuntimeError&) {
            revision = {RevisionEmpresa::Fallo::Danada, connectionErrorText(ds.get())};
        }
        ds->lAbortOnErrors = false;
        ds->Disconnect();
    }
    // What opening it left beside the copy belongs to the copy alone.
    borraAnexos(copia);
    using Fallo = RevisionEmpresa::Fallo;
    switch (revision.fallo) {
        case Fallo::Ninguno: break;
        case Fallo::Danada:
            return rechaza(ansi(u8"está dañado: no supera la comprobación de integridad."), revision.motivo);
        case Fallo::Version:
            return rechaza(ansi(u8"no es una copia de una empresa de esta versión de Tallyra."), revision.motivo);
        case Fallo::NoEmpresa:
        case Fallo::Esquema:
            return rechaza(ansi(u8"no es una copia de una empresa de Tallyra."), revision.motivo);
    }
    // And it is the copy that was saved, byte for byte: a change inside a
    // record's data passes every check above.
    if (esperada.hay && esperada.huella.empty())
        return rechaza(ansi(u8"no se puede verificar: su resumen SHA-256 (") + esperada.fichero +
                       ansi(u8") no es válido."));
    // A digest file that exists but cannot be read or parsed gives hay with an empty huella and is
    // refused above; with no digest file at all (hay false) the copy is accepted and restaurada
    // warns.
    if (esperada.hay && esperada.huella != huella)
        return rechaza(ansi(u8"no coincide con su resumen SHA-256 (") + esperada.fichero +
                       ansi(u8"): está dañado o se ha modificado después de guardarse."));
    // The company as it was is kept under a dated name; then the copy takes
    // its name in one step.
    fs::path destino = ansiToPath(fichero);
    // An empty path means the dated copy could not be made, and the company is left untouched.
    fs::path anterior = guardaCopiaFechada(destino);
    if (anterior.empty()) {
        error(ansi(u8"No se pudo guardar una copia de la empresa actual. No se ha restaurado: la empresa sigue como "
                   u8"estaba."));
        return false;
    }
    borraAnexos(destino);
    std::error_code ec;
    // The rename replaces the company in one step; when it fails the dated copy is removed and the
    // received file is left for the caller to delete.
    fs::rename(copia, destino, ec);
    if (ec) {
        fs::remove(anterior, ec);
        error("Error en copia local de fichero temporal restaurado");
        return false;
    }
    // Syncing the directory makes the rename itself reach the disk.
    syncDirectoryOf(destino);
    // Reported to the user by restaurada.
    copiaAnterior = pathToAnsi(anterior);
    return true;
}

// Adds a warning to the success message when the copy had no digest file to check.
void CopiasSeguridad::restaurada(const std::string& anterior, const Esperada& esperada) {
    interaction().info(ansi(u8"Restauración de copia de seguridad realizada correctamente") + kCrLf + kCrLf +
                           ansi(u8"La empresa reemplazada se ha guardado en ") + anterior +
                           (esperada.hay ? std::string()
                                         : kCrLf + kCrLf +
                                               ansi(u8"La copia no se ha podido verificar: no tiene resumen SHA-256 (") +
                                               esperada.fichero +
                                               ansi(u8"), las copias hechas por versiones anteriores no lo llevan.")),
                       kTitulo);
}

// symlink_status counts even a dangling link as a digest file, so hay is set and an unreadable one
// leaves huella empty, which instala refuses.
CopiasSeguridad::Esperada CopiasSeguridad::huellaLocal(const std::string& copia) {
    Esperada e;
    e.fichero = rutaHuella(copia);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(ansiToPath(e.fichero), ec))) return e;
    e.hay = true;
    if (std::optional<std::string> texto = leePequeno(ansiToPath(e.fichero))) e.huella = huellaDeTexto(*texto);
    return e;
}

// A digest file the server reports a size for sets hay; it is downloaded into a private folder
// beside the company, and any failure leaves huella empty so instala refuses the copy.
CopiasSeguridad::Esperada CopiasSeguridad::huellaFTP(const std::string& remoto, const std::string& fichero) {
    Esperada e;
    e.fichero = rutaHuella(remoto);
    if (!ftp_->Size(e.fichero)) return e;
    e.hay = true;
    CarpetaPrivada carpeta(ansiToPath(fichero).parent_path());
    if (!carpeta.ok()) return e;
    const fs::path local = carpeta.path() / "huella";
    if (!ftp_->Download(e.fichero, local)) return e;
    if (std::optional<std::string> texto = leePequeno(local)) e.huella = huellaDeTexto(*texto);
    return e;
}

// The digest text is written into a private folder beside the company and uploaded over any
// earlier one.
bool CopiasSeguridad::enviaHuella(const std::string& remoto, const std::string& fichero, const std::string& huella) {
    CarpetaPrivada carpeta(ansiToPath(fichero).parent_path());
    const fs::path local = carpeta.path() / "huella";
    bool ok = carpeta.ok() && !huella.empty();
    if (ok) {
        std::ofstream out(local, std::ios::binary);
        out << textoHuella(huella, nombreDe(remoto));
        ok = static_cast<bool>(out.flush());
    }
    ok = ok && ftp_->UploadReplacing(local, rutaHuella(remoto));
    // A digest of the backup that was replaced would refuse the new one.
    if (!ok) ftp_->Delete(rutaHuella(remoto));
    return ok;
}

// Progress ---------------------------------------------------------------------------------

void CopiasSeguridad::empieza(std::uint64_t bytes, std::size_t bloque) {
    // The maximum is the count of whole blocks, capped to an int: 10 blocks and a bit give 10. A
    // size error yields the largest value, which the cap also bounds.
    maximo_ = static_cast<int>(std::min<std::uint64_t>(bytes / bloque, 0x7fffffff));
    valor_ = 0;
    if (barra) {
        barra->setMaximum(maximo_);
        barra->setValue(0);
    }
    lWorking = true;
    if (OnTrabajando) OnTrabajando(true);
}

// The request is consumed, so a cancel is reported once and the next run starts clear.
bool CopiasSeguridad::parar() {
    if (!lStop) return false;
    lStop = false;
    error("Proceso cancelado por el usuario");
    return true;
}

// A short last block can push the value past the maximum, hence the cap; processEvents lets the
// dialog set lStop between blocks.
void CopiasSeguridad::avanza() {
    ++valor_;
    if (barra) barra->setValue(std::min(valor_, maximo_));
    interaction().processEvents();
}

bool CopiasSeguridad::bloqueFTP(std::uint64_t hechos, std::uint64_t total) {
    // Called before each block and once when all have gone.
    if (hechos > 0) avanza();
    // True continues: once all bytes have gone the answer is always true, otherwise false only
    // when a stop was asked for.
    return hechos >= total || !parar();
}

// The bar is reset only on failure; a pending stop request is cleared either way.
void CopiasSeguridad::termina(bool ok) {
    if (!ok && barra) barra->setValue(0);
    lWorking = false;
    lStop = false;
    if (OnTrabajando) OnTrabajando(false);
}

// Copies into a new temporary beside destino and gives it the name only when whole; with huella,
// it receives the copy's digest on success and stays empty otherwise.
bool CopiasSeguridad::CopiaLocal(const std::string& origen, const std::string& destino, Sentido sentido,
                                 std::string* huella) {
    if (huella) huella->clear();
    // Copying a file onto itself would truncate it, so it is refused first.
    if (mismoFichero(ansiToPath(origen), ansiToPath(destino))) {
        error(msgCopiaEsLaEmpresa());
        return false;
    }
    int in = ::open(ansiToPath(origen).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error("Error de apertura de fichero origen: " + origen);
        return false;
    }
    std::string temporal;
    int out = abreTemporal(destino, temporal);
    if (out < 0) {
        ::close(in);
        error("Error de apertura de fichero destino: " + destino);
        return false;
    }
    std::error_code ec;
    empieza(fs::file_size(ansiToPath(origen), ec), kBloqueLocal);
    const std::string fallo = sentido == Sentido::Salvar
                                  ? "Error de escritura. Fichero no grabado correctamente."
                                  : "Error de escritura en fichero local. Fichero no recuperado correctamente.";
    std::vector<char> bloque(kBloqueLocal);
    Sha256 resumen;
    bool ok = true;
    // Block after block while the last one was full.
    for (ssize_t leidos = static_cast<ssize_t>(kBloqueLocal); ok && leidos == static_cast<ssize_t>(kBloqueLocal);) {
        if (parar()) {
            ok = false;
            break;
        }
        do leidos = ::read(in, bloque.data(), bloque.size());
        while (leidos < 0 && errno == EINTR);
        if (leidos < 0) {
            error("Error de lectura en fichero origen: " + origen);
            ok = false;
        } else if (leidos > 0 && !writeAll(out, bloque.data(), static_cast<std::size_t>(leidos))) {
            error(fallo);
            ok = false;
        } else {
            resumen.update(bloque.data(), static_cast<std::size_t>(std::max<ssize_t>(leidos, 0)));
            avanza();
        }
    }
    // The data must be on disk before the temporary can take the copy's name.
    if (ok && ::fsync(out) != 0) {
        error(fallo);
        ok = false;
    }
    // The company read for a save stays locked until it is opened again.
    if (sentido == Sentido::Salvar)
        guardaOrigen(in);
    else
        ::close(in);
    if (::close(out) != 0 && ok) {
        error(fallo);
        ok = false;
    }
    // A failed run has no digest, and an empty digest counts as failure.
    const std::string hex = ok ? resumen.hex() : std::string();
    ok = ok && !hex.empty();
    // A save's digest is written beside it before the copy takes its name.
    std::string temporalHuella;
    // Only a save writes a digest, into its own temporary that names the final copy.
    if (ok && sentido == Sentido::Salvar) {
        int fd = abreTemporal(rutaHuella(destino), temporalHuella);
        const std::string texto = textoHuella(hex, nombreDe(destino));
        ok = fd >= 0 && writeAll(fd, texto.data(), texto.size()) && ::fsync(fd) == 0;
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (!ok) error(fallo);
    }
    // The copy takes its name only when whole: an earlier one stays until then.
    if (ok) {
        // The copy is renamed before its digest, so each copy on disk is either the earlier one
        // with its own digest or the new one.
        fs::rename(ansiToPath(temporal), ansiToPath(destino), ec);
        if (ec) {
            error(fallo);
            ok = false;
        } else {
            if (!temporalHuella.empty()) {
                fs::rename(ansiToPath(temporalHuella), ansiToPath(rutaHuella(destino)), ec);
                if (ec) {
                    // The digest of the copy just replaced would refuse this one.
                    borra(rutaHuella(destino));
                    error(fallo);
                    ok = false;
                }
            }
            syncDirectoryOf(ansiToPath(destino));
        }
    }
    // The copy's temporary goes only on failure; the digest's temporary no longer exists after its
    // rename, so removing it then does nothing.
    if (!ok) borra(temporal);
    if (!temporalHuella.empty()) borra(temporalHuella);
    if (ok && huella) *huella = hex;
    termina(ok);
    return ok;
}

// Local ------------------------------------------------------------------------------------

bool CopiasSeguridad::SalvarLocal() {
    // Rights are checked before the company is closed.
    if (srv_.lUserNoExport()) {
        interaction().stop(msgDerecho(Derecho::Exportacion), "");
        return false;
    }
    std::string fichero;
    if (!cierraEmpresa(fichero)) return false;
    bool ok = CopiaLocal(fichero, rutaCopiaLocal(cCarpetaLocal, fichero), Sentido::Salvar);
    if (ok) interaction().info("Copia de seguridad realizada correctamente", kTitulo);
    // The company is reopened whether or not the copy succeeded.
    reabre(fichero);
    return ok;
}

bool CopiasSeguridad::RestaurarLocal() {
    if (srv_.lUserReadOnly()) {
        interaction().stop(msgDerecho(Derecho::Escritura), "");
        return false;
    }
    std::string fichero;
    if (!cierraEmpresa(fichero)) return false;
    const std::string copia = rutaCopiaLocal(cCarpetaLocal, fichero);
    const std::string recibido = rutaRestauracion(fichero);
    bool ok = false;
    if (!existe(copia)) {
        error(ansi(u8"No se encontró el fichero a restaurar: ") + copia);
    } else {
        // A ".res" file left by an earlier run would otherwise be in the way.
        borra(recibido);
        std::string anterior, huella;
        // The expected digest is read before copying and compared in instala with the one
        // CopiaLocal computes on the same bytes.
        const Esperada esperada = huellaLocal(copia);
        ok = CopiaLocal(copia, recibido, Sentido::Recibir, &huella) &&
             instala(recibido, fichero, copia, esperada, huella, anterior);
        if (ok) restaurada(anterior, esperada);
    }
    // After a successful restore the received file has already been renamed away, so this only
    // clears a failed one.
    borra(recibido);
    reabre(fichero);
    return ok;
}

// Over FTP ---------------------------------------------------------------------------------

bool CopiasSeguridad::SalvarFTP() {
    if (srv_.lUserNoExport()) {
        interaction().stop(msgDerecho(Derecho::Exportacion), "");
        return false;
    }
    std::string fichero;
    if (!conectadoYCerrada(fichero)) return false;
    const std::string remoto = rutaCopiaFTP(cCarpeta, fichero);
    std::error_code ec;
    // Every read of the file ends before any descriptor of it is closed: a
    // close ends the lock that keeps other programs off it.
    const int fd = ::open(ansiToPath(fichero).c_str(), O_RDONLY | O_CLOEXEC);
    // The digest comes from the same descriptor before the upload; an empty one means the file
    // could not be opened or read, and nothing is sent.
    const std::string huella = fd >= 0 ? resumenDe(fd) : std::string();
    empieza(fs::file_size(ansiToPath(fichero), ec), TFTP::kBlockSize);
    bool ok = !huella.empty() &&
              ftp_->UploadReplacing(ansiToPath(fichero), remoto, [&](std::uint64_t enviados, std::uint64_t total) {
                  return bloqueFTP(enviados, total);
              });
    // The descriptor is kept, not closed, after the upload, so the lock lasts until reabre.
    if (fd >= 0) guardaOrigen(fd);
    // A cancel was already reported by parar; otherwise no digest means the file could not be
    // read, a started transfer a communication failure, and an unstarted one a remote file that
    // could not be opened.
    if (!ok && !ftp_->Cancelled())
        error(huella.empty()        ? "Error de apertura de fichero origen: " + fichero
              : ftp_->Started() ? "Error de comunicaciones. Fichero no grabado correctamente."
                                : "Error de apertura de fichero remoto: " + remoto);
    // The digest goes only after the whole copy is up; failing to send it fails the save.
    if (ok && !enviaHuella(remoto, fichero, huella)) {
        error("Error de comunicaciones. Fichero no grabado correctamente.");
        ok = false;
    }
    termina(ok);
    if (ok) interaction().info("Copia de seguridad realizada correctamente", kTitulo);
    reabre(fichero);
    return ok;
}

bool CopiasSeguridad::RestaurarFTP() {
    if (srv_.lUserReadOnly()) {
        interaction().stop(msgDerecho(Derecho::Escritura), "");
        return false;
    }
    std::string fichero;
    if (!conectadoYCerrada(fichero)) return false;
    const std::string remoto = rutaCopiaFTP(cCarpeta, fichero);
    const std::string recibido = rutaRestauracion(fichero);
    borra(recibido);
    bool ok = false;
    // No size means the remote copy cannot be found.
    std::optional<std::uint64_t> tamano = ftp_->Size(remoto);
    if (!tamano) {
        error("Error de apertura de fichero remoto: " + remoto);
    } else {
        empieza(*tamano, TFTP::kBlockSize);
        ok = ftp_->Download(remoto, ansiToPath(recibido),
                            [&](std::uint64_t recibidos, std::uint64_t total) { return bloqueFTP(recibidos, total); });
        if (!ok && !ftp_->Cancelled())
            error(ftp_->LocalFailed() ? "Error de escritura en fichero local. Fichero no recuperado correctamente."
                                      : "Error de comunicaciones. Fichero no recuperado correctamente.");
        termina(ok);
        std::string anterior;
        if (ok) {
            // Both digests are taken only after the download ended and its progress was closed.
            const Esperada esperada = huellaFTP(remoto, fichero);
            const int fd = ::open(ansiToPath(recibido).c_str(), O_RDONLY | O_CLOEXEC);
            const std::string huella = fd >= 0 ? resumenDe(fd) : std::string();
            if (fd >= 0) ::close(fd);
            ok = instala(recibido, fichero, remoto, esperada, huella, anterior);
            if (ok) restaurada(anterior, esperada);
        }
    }
    borra(recibido);
    reabre(fichero);
    return ok;
}

}  // namespace tallyra
