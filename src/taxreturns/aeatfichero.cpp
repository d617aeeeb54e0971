/*
 * Holds what every AEAT file shares: the declarant head at positions 1 to 135 and its filling, the
 * country, id and province normalizers, the user messages, and AeatFichero. AeatFichero writes
 * built records into a hidden temporary file beside the target, gathering them in 64 KiB blocks.
 * Cierra flushes, syncs and renames that file over the target. The call order is Crea, then Graba
 * for each record, then Cierra. Abandona, which the destructor also calls, drops the temporary
 * file, so a file that is never closed leaves no partial output.
 */
#include "taxreturns/aeatfichero.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "taxreturns/taeatrecord.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// Records are gathered and written in blocks: a year's 347 has thousands.
constexpr std::size_t kBlock = 64 * 1024;

// Trims spaces only: tabs and other whitespace stay.
std::string sinBlancos(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Tipo 1 and the model number are fixed, and Soporte starts as "T" until llenaDeclaranteAeat sets
// it.
void miembrosDeclaranteAeat(TAeatRecord& r, int modelo) {
    r.AddMember("Tipo", "N", 1, 1, Value::integer(1));
    r.AddMember("Modelo", "N", 2, 4, Value::integer(modelo));
    r.AddMember("Ejercicio", "N", 5, 8);
    r.AddMember("Nif", "C", 9, 17);
    r.AddMember("Nombre", "C", 18, 57);
    r.AddMember("Soporte", "C", 58, 58, Value::text("T"));
    r.AddMember("Telefono", "C", 59, 67);
    r.AddMember("Contacto", "C", 68, 107);
    r.AddMember("Identificador", "N", 108, 120);
    r.AddMember("Complementaria", "C", 121, 121);
    r.AddMember("Sustitutiva", "C", 122, 122);
    r.AddMember("IndentificadorAnterior", "N", 123, 135);
}

// Complementaria, Sustitutiva and IndentificadorAnterior are left as they are.
void llenaDeclaranteAeat(TAeatRecord& r, int anio, const DeclaranteAeat& d, std::int64_t identificador) {
    r.SetValue("Ejercicio", anio);
    r.SetValue("Nif", d.nif);
    r.SetValue("Nombre", d.nombre);
    r.SetValue("Soporte", d.dvd ? "C" : "T");
    r.SetValue("Telefono", d.telefono);
    r.SetValue("Contacto", d.contacto);
    r.SetValue("Identificador", identificador);
}

// Reads at most two leading digits and stops at the first non-digit: "28001" gives 28, "7A" gives
// 7, and "" or " 28" gives 0.
int codigoProvinciaAeat(std::string_view codPostal) {
    int n = 0;
    for (char c : codPostal.substr(0, 2)) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Drops every space and uppercases: " es " becomes "ES".
std::string paisAeat(std::string_view pais) {
    std::string out;
    for (char c : pais)
        if (c != ' ') out += c;
    return upperAscii(out);
}

// An empty country counts as Spain.
bool paisEspanaAeat(std::string_view pais) {
    std::string p = paisAeat(pais);
    return p.empty() || p == "ES";
}

// The country prefix is removed only when the uppercased id starts with the two-letter country.
// With "FR" and "fr123", the result is "123". A country that is not two letters, or an id of two
// characters or fewer, is answered unchanged apart from trimming and uppercasing.
std::string nifSinPaisAeat(std::string_view cif, std::string_view pais) {
    std::string nif = upperAscii(sinBlancos(cif));
    std::string p = paisAeat(pais);
    if (p.empty()) p = "ES";
    if (p.size() != 2 || nif.size() <= 2 || nif.compare(0, 2, p) != 0) return nif;
    // A Spanish id is nine characters: "ES" is a prefix only before nine more.
    if (p == "ES" && nif.size() != 11) return nif;
    return sinBlancos(nif.substr(2));
}

int provinciaAeat(std::string_view pais, std::string_view codPostal) {
    return paisEspanaAeat(pais) ? codigoProvinciaAeat(codPostal) : 99;
}

std::string msgAeatNoCreado() { return ansi(u8"No se pudo crear el fichero de exportación. Proceso abortado"); }
std::string msgAeatErrorCreacion() { return ansi(u8"Error en creación de fichero de exportación"); }
std::string msgAeatErrorGrabacion() { return ansi(u8"Error en grabación del fichero de exportación"); }
std::string msgAeatGrabado() {
    return ansi(u8"Proceso de grabación de fichero de exportación realizado con éxito");
}
std::string msgAeatNoGrabado() { return ansi(u8"No se ha grabado el fichero de exportación."); }

AeatFichero::~AeatFichero() { Abandona(); }

// Abandona first, so a second Crea drops any earlier temporary file. The template ".<name>.XXXXXX"
// sits in the target's own folder, so the final rename stays within one file system. An empty file
// name leaves fd_ at -1 and ends in the failure message.
bool AeatFichero::Crea(const std::string& path, const std::string& failure) {
    Abandona();
    final_ = ansiToPath(path);
    fs::path folder = final_.parent_path().empty() ? fs::path(".") : final_.parent_path();
    std::string tmpl = (folder / ("." + final_.filename().string() + ".XXXXXX")).string();
    if (!final_.filename().empty()) fd_ = ::mkstemp(tmpl.data());
    if (fd_ < 0) {
        interaction().stop(failure, "");
        return false;
    }
    // The file is for the user and the agency's program, not private.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    temp_ = tmpl;
    failed_ = false;
    records_ = 0;
    buffer_.clear();
    return true;
}

// Loops over partial writes and retries on EINTR. Any other error answers false.
bool AeatFichero::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A record that fails Build abandons the whole file, so later Graba and Cierra calls answer false.
// `layout` picks the titled consistency message.
bool AeatFichero::Graba(const TAeatRecord& record) {
    if (fd_ < 0) return false;
    std::string text, error;
    bool layout = false;
    if (!record.Build(text, error, layout)) {
        Abandona();
        if (layout)
            interaction().stop(error + msgAeatNoGrabado(), "Errores de consistencia en registro AEAT");
        else
            interaction().stop(error + "\r\n" + msgAeatNoGrabado(), "");
        return false;
    }
    buffer_ += text;
    ++records_;
    if (buffer_.size() >= kBlock) {
        // A block write error is only remembered and the block still cleared. It surfaces at
        // Cierra, so Graba keeps answering true.
        if (!failed_ && !write(buffer_)) failed_ = true;
        buffer_.clear();
    }
    return true;
}

// Flush, fsync, close and rename run in that order, and the rename only runs when all earlier
// steps succeeded. On any failure the temporary file is removed and an existing file at the target
// is left as it was. Both outcomes are shown to the user here.
bool AeatFichero::Cierra() {
    if (fd_ < 0) return false;
    bool ok = !failed_ && write(buffer_);
    buffer_.clear();
    ok = ::fsync(fd_) == 0 && ok;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    std::error_code ec;
    if (ok) {
        fs::rename(temp_, final_, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp_, ec);
        temp_.clear();
        interaction().stop(msgAeatErrorGrabacion(), "");
        return false;
    }
    temp_.clear();
    interaction().info(msgAeatGrabado(), "");
    return true;
}

// Can run repeatedly: a second call finds fd_ at -1 and temp_ empty and does nothing more.
void AeatFichero::Abandona() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
}

}  // namespace tallyra
