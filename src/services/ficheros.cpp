// The file work behind the company operations (see ficheros.h).
#include "services/ficheros.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "core/interaction.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "storage/cipher.h"
#include "storage/fileio.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// Work folders are named after the run that made them, so that a later run
// can tell the leftovers of ended runs from the folders of a live one.
const std::string kPrefijoCarpeta = ".tallyra-";

// A new file beside `to` that nobody else has opened.
int abreTemporal(const fs::path& to, int mode, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        tmp = to.parent_path() /
              ("." + to.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// True when the run of that process number (as a file name gives it) has
// ended: never this run, nor one still alive.
bool runTerminada(const std::string& numero) {
    pid_t pid = 0;
    try {
        std::size_t usados = 0;
        pid = static_cast<pid_t>(std::stol(numero, &usados));
        if (usados != numero.size()) return false;
    } catch (...) {
        return false;
    }
    if (pid <= 0 || pid == ::getpid()) return false;
    if (::kill(pid, 0) == 0) return false;  // that run is still alive
    return errno != EPERM;
}

const std::string kPrefijoTemporal = "_temp_";

}  // namespace

bool mismoFichero(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    bool ea = fs::exists(a, ec1), eb = fs::exists(b, ec2);
    if (ea && eb) {
        std::error_code ec;
        bool same = fs::equivalent(a, b, ec);
        return !ec && same;
    }
    if (ea || eb) return false;
    std::error_code ec;
    fs::path na = fs::weakly_canonical(fs::absolute(a, ec), ec);
    fs::path nb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return na.lexically_normal() == nb.lexically_normal();
}

// Work folders --------------------------------------------------------------------

CarpetaPrivada::CarpetaPrivada(const fs::path& parent) {
    std::string tmpl = (parent / (kPrefijoCarpeta + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp makes the folder owner-only (0700).
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
}

CarpetaPrivada::~CarpetaPrivada() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void limpiaCarpetasPrivadas(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(kPrefijoCarpeta, 0) != 0) continue;
        std::error_code ec2;
        if (!it->is_directory(ec2) || it->is_symlink(ec2)) continue;
        std::string rest = name.substr(kPrefijoCarpeta.size());
        std::size_t dash = rest.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        if (!runTerminada(rest.substr(0, dash))) continue;
        fs::remove_all(it->path(), ec2);
    }
}

// Copies and renames --------------------------------------------------------------

bool copiaFichero(const fs::path& from, const fs::path& to, bool reemplaza, int mode, std::string& error) {
    error.clear();
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    fs::path tmp;
    int out = abreTemporal(to, mode, tmp);
    if (out < 0) {
        error = std::strerror(errno);
        ::close(in);
        return false;
    }
    std::array<char, 1 << 16> buf{};
    bool ok = true;
    struct stat st {};
    const std::uint64_t total = ::fstat(in, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    std::uint64_t copied = 0;
    for (;;) {
        ssize_t got = ::read(in, buf.data(), buf.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!writeAll(out, buf.data(), static_cast<std::size_t>(got))) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
        copied += static_cast<std::uint64_t>(got);
        reportProgress(copied, total);
    }
    if (ok && !syncFile(out)) {
        error = std::strerror(errno);
        ok = false;
    }
    ::close(in);
    ::close(out);
    if (ok) {
        if (reemplaza) {
            if (::rename(tmp.c_str(), to.c_str()) != 0) {
                error = std::strerror(errno);
                ok = false;
            }
        } else if (!renombraSinPisar(tmp, to)) {
            error = std::strerror(errno);
            ok = false;
        }
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(tmp, ec);
    }
    return ok;
}

bool copiaBaseDatos(XSQLiteDataSource& origen, const fs::path& to, bool reemplaza, std::string_view clave,
                    std::string& error) {
    error.clear();
    // A free name beside the target, left to SQLite to create.
    fs::path tmp;
    int fd = abreTemporal(to, 0600, tmp);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(tmp.c_str());
    if (!origen.CopyTo(pathToAnsi(tmp), clave)) {
        error = origen.cLastError();
        return false;
    }
    // SQLite made the file readable by all: the books are their owner's alone.
    ::chmod(tmp.c_str(), 0600);
    bool ok = reemplaza ? ::rename(tmp.c_str(), to.c_str()) == 0 : renombraSinPisar(tmp, to);
    if (!ok) {
        error = std::strerror(errno);
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    syncDirectoryOf(to);
    return true;
}

bool renombraSinPisar(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: a hard link fails when the
    // name exists, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Dated copies of replaced companies -----------------------------------------------

fs::path guardaCopiaFechada(const fs::path& db) {
    const std::time_t ahora = std::time(nullptr);
    std::tm tm{};
    localtime_r(&ahora, &tm);
    char fecha[32];
    std::strftime(fecha, sizeof fecha, "%Y-%m-%d %H.%M.%S", &tm);
    const std::string base = pathToAnsi(db.stem()) + " " + fecha;
    const fs::path carpeta = db.parent_path();
    std::error_code ec;
    fs::path copia = carpeta / ansiToPath(base + ".bak");
    for (int n = 1; fs::exists(fs::symlink_status(copia, ec)); ++n)
        copia = carpeta / ansiToPath(base + " (" + std::to_string(n) + ").bak");
    if (::link(db.c_str(), copia.c_str()) == 0) {
        syncDirectoryOf(copia);
        return copia;
    }
    std::string error;
    if (copiaFichero(db, copia, false, 0600, error)) return copia;
    fs::remove(copia, ec);
    return {};
}

std::string preguntaReemplazo(const fs::path& actual, const std::string& por) {
    // The last change of the company's data: the file's, or its write-ahead
    // log's when newer (an open company's changes wait there).
    std::string cambio;
    struct stat st {};
    if (::stat(actual.c_str(), &st) == 0) {
        std::time_t t = st.st_mtime;
        if (::stat((actual.string() + "-wal").c_str(), &st) == 0 && st.st_mtime > t) t = st.st_mtime;
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%d-%m-%Y %H:%M", &tm);
        cambio = buf;
    }
    return ansi(u8"Ya existe la empresa ") + pathToAnsi(actual.filename()) + ansi(u8" (último cambio: ") + cambio +
           ")." + "\r\n\r\n" + ansi(u8"¿Desea reemplazarla ") + por +
           ansi(u8"? Se guardará una copia fechada de la actual.");
}

// Keeping others off a company file --------------------------------------------------

BloqueoEmpresa::BloqueoEmpresa(const fs::path& db, const std::string& clave) {
    if (claveDelFichero(db, clave) != ClaveFichero::Coincide) return;
    ds_ = NewDataSource(TContaServicios::kDBVersion, clave, pathToAnsi(db));
    ds_->lReadToCache = false;
    bool tomado = false;
    try {
        // Neither step waits long: a connection of another program keeps the
        // file in the log's mode for as long as it has it open.
        tomado = ds_->Connect() && ds_->LeaveWriteAheadLog() && ds_->Execute("BEGIN EXCLUSIVE");
    } catch (const RuntimeError&) {
        tomado = false;
    }
    enUso_ = !tomado;
}

BloqueoEmpresa::~BloqueoEmpresa() {
    if (!ds_) return;
    ds_->lAbortOnErrors = false;
    ds_->Disconnect();
}

// The mark of a file in use ------------------------------------------------------------

namespace {

// Below the bytes SQLite locks (from 1 GiB on): the mark never meets them.
constexpr off_t kByteMarca = 0x3FFFFE00;

// The byte as `fl` describes it, of type `tipo`.
struct flock byteMarca(short tipo) {
    struct flock fl {};
    fl.l_type = tipo;
    fl.l_whence = SEEK_SET;
    fl.l_start = kByteMarca;
    fl.l_len = 1;
    return fl;
}

// Whether a mark of another open file description is on the byte: the
// locks are the open file description's (not the process's, which SQLite's
// own opening and closing of the file would undo), so this one's own mark
// never counts.
bool marcadoPorOtro(int fd) {
    struct flock fl = byteMarca(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

MarcaUso::MarcaUso(const fs::path& db) : db_(db) {
    fd_ = ::open(db.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct flock fl = byteMarca(F_RDLCK);
    if (fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

MarcaUso::~MarcaUso() {
    if (fd_ >= 0) ::close(fd_);
}

bool MarcaUso::otroLaUsa() const { return fd_ >= 0 ? marcadoPorOtro(fd_) : ficheroMarcado(db_); }

bool ficheroMarcado(const fs::path& db) {
    const int fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const bool marcado = marcadoPorOtro(fd);
    ::close(fd);
    return marcado;
}

// Files of companies being made ------------------------------------------------------

fs::path temporalEmpresa(const fs::path& carpeta) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (;;) {
        fs::path p = carpeta / (kPrefijoTemporal + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".dat");
        if (!fs::exists(fs::symlink_status(p, ec))) return p;
    }
}

void limpiaTemporales(const fs::path& carpeta) {
    std::error_code ec;
    for (fs::directory_iterator it(carpeta, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefijoTemporal, 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".dat") continue;
        std::string rest = name.substr(kPrefijoTemporal.size(), name.size() - kPrefijoTemporal.size() - 4);
        std::size_t dash = rest.find('-');
        if (dash == std::string::npos || !runTerminada(rest.substr(0, dash))) continue;
        std::error_code ec2;
        if (!it->is_regular_file(ec2) || it->is_symlink(ec2)) continue;
        fs::remove(it->path(), ec2);
        borraAnexos(it->path());
    }
}

// Companion files ------------------------------------------------------------------

std::vector<fs::path> ficherosAnexos(const fs::path& db) {
    return {fs::path(db.string() + "-journal"), fs::path(db.string() + "-wal"), fs::path(db.string() + "-shm"),
            fs::path(rekeyCopyName(db.string()))};
}

void borraAnexos(const fs::path& db) {
    std::error_code ec;
    for (const fs::path& p : ficherosAnexos(db)) fs::remove(p, ec);
}

bool mueveAnexos(const fs::path& from, const fs::path& to) {
    auto a = ficherosAnexos(from), b = ficherosAnexos(to);
    bool ok = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::error_code ec;
        if (fs::exists(a[i], ec)) {
            fs::rename(a[i], b[i], ec);
            ok = ok && !ec;
        } else {
            fs::remove(b[i], ec);
        }
    }
    return ok;
}

// Company file names ----------------------------------------------------------------

std::string nombreFicheroEmpresa(std::string_view nombre) {
    // Windows-1252: the forbidden set of the company form, plus what could
    // make a path of the name (separators) or an unprintable one.
    static const std::string quitar = std::string("\xBA\xAA!\xB7|@#$%&()=?\xBF'\xA1*][\xC7{}<>,;.:") + "/\\";
    static const std::string acentos = "\xE1\xE9\xED\xF3\xFA\xF1\xC1\xC9\xCD\xD3\xDA\xD1";
    static const std::string llanas = "aeiounAEIOUN";
    std::string_view s = nombre;
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    std::string out;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || quitar.find(c) != std::string::npos) continue;
        std::size_t k = acentos.find(c);
        out += k == std::string::npos ? c : llanas[k];
    }
    bool blank = out.find_first_not_of(' ') == std::string::npos;
    if (blank) return {};
    // The company may be called so; its file may not take a name the program
    // keeps for its own.
    return esNombreReservado(out) ? "Empresa " + out : out;
}

std::string VALIDDBNAME(std::string_view nombre, std::string_view carpetaDatos) {
    std::string base = nombreFicheroEmpresa(nombre);
    return base.empty() ? std::string() : std::string(carpetaDatos) + base + ".db";
}

bool esNombreReservado(std::string_view nombreFichero) {
    std::string mayus = upperAscii(nombreFichero);
    return mayus.rfind("GENERAL", 0) == 0 || mayus.rfind("DEFECTO", 0) == 0;
}

bool esFicheroEmpresa(std::string_view nombre) {
    if (nombre.size() < 3) return false;
    if (lowerAscii(nombre.substr(nombre.size() - 3)) != ".db") return false;
    return upperAscii(nombre).rfind("GENERAL", 0) != 0;
}

// Keys --------------------------------------------------------------------------------

ClaveFichero claveDelFichero(const fs::path& file, std::string_view password) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ClaveFichero::Ilegible;
    std::array<std::uint8_t, 16> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    std::streamsize got = in.gcount();
    if (got == 0) return ClaveFichero::Vacio;
    if (got < 16) return ClaveFichero::NoCoincide;
    static const char kHeader[16] = "SQLite format 3";  // and its zero byte
    auto isHeader = [&](const std::array<std::uint8_t, 16>& b) {
        return lowerAscii(std::string_view(reinterpret_cast<const char*>(b.data()), 16)) ==
               lowerAscii(std::string_view(kHeader, 16));
    };
    if (isHeader(head)) return ClaveFichero::Plano;
    if (password.empty()) return ClaveFichero::NoCoincide;
    auto table = deriveKeyTable(password);
    if (!table) return ClaveFichero::NoCoincide;
    applyKeystream(*table, 0, head.data(), head.size());
    return isHeader(head) ? ClaveFichero::Coincide : ClaveFichero::NoCoincide;
}

}  // namespace tallyra
