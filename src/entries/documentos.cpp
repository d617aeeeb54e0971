/*
 * Builds the remote names and web links of an entry's documents from the company settings in
 * Config, checks them, and uploads or deletes the files over FTP, asking the person before
 * anything on the server is replaced or deleted. UploadFile opens two FTP sessions. The first only
 * enters the folder and reads which name the upload would overwrite. Then, after the questions, a
 * second session sends the file with a progress callback. Both sessions go through entra. Each
 * upload that succeeds is recorded in subidas_ with whether its name was already there; borra
 * drops the record when it deletes that file, and DescartaSubidas walks the list on cancel. While
 * subiendo_ is set, UploadFile and DelFile start nothing.
 */
#include "entries/documentos.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/valores.h"
#include "framework/dataset.h"
#include "framework/ftp.h"
#include "masterdata/ftpempresa.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace fs = std::filesystem;
using valores::recorta;

namespace {

// The cast to unsigned char keeps std::isalnum defined for bytes above 0x7F, which a plain char
// would pass as negative.
bool letraODigito(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Control bytes are 0x00 to 0x1F and DEL; any of them in the tax id refuses it as a folder name.
bool control(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A segment that could leave the folder it names.
bool segmentoPeligroso(std::string_view s) { return s == "." || s == ".."; }

// Every failure in this file is told here, and the operation then returns nothing, so callers only
// see an empty result.
void avisa(const std::string& texto) { interaction().stop(texto, ""); }

// The blank line between each question and its explanation.
const std::string kDosLineas = "\r\n\r\n";

}  // namespace

std::string msgCanceladoPorUsuario() { return "Proceso cancelado por el usuario"; }

// The path shown is the one the server listed, so it may differ in letter case from the name being
// uploaded.
std::string msgReemplazarFichero(const std::string& remoto) {
    return ansi(u8"¿Reemplazar el fichero ") + remoto + ansi(u8", que ya está en el servidor FTP?") + kDosLineas +
           ansi(u8"El que hay ahora se perderá aunque después cancele, también para cualquier otra empresa que lo "
                u8"enlace: las empresas con el mismo CIF comparten esta carpeta.");
}

// Asked when the listing could not be read, so the question is conditional.
std::string msgReemplazarSinComprobar(const std::string& remoto) {
    return ansi(u8"No se pudo comprobar si el fichero ") + remoto + ansi(u8" ya está en el servidor FTP.") +
           kDosLineas +
           ansi(u8"¿Reemplazar el fichero si está? Lo que hubiera se perdería, también para cualquier otra empresa "
                u8"que lo enlace.");
}

// Asked only when no file has the new name but the slot already links another address.
std::string msgReemplazarEnlace(const std::string& enlace, const std::string& nombre) {
    return ansi(u8"¿Reemplazar el enlace ") + enlace + " por el del fichero " + nombre + "?" + kDosLineas +
           ansi(u8"El documento que enlaza ahora no se borra del servidor.");
}

std::string msgBorrarFichero(const std::string& remoto) {
    return ansi(u8"¿Borrar del servidor FTP el fichero ") + remoto + "?" + kDosLineas +
           ansi(u8"No se podrá recuperar, ni cancelando, y dejará de verse desde cualquier otra empresa que lo "
                u8"enlace: las empresas con el mismo CIF comparten esta carpeta.");
}

// Offered on cancel only for a file whose name was new on the server.
std::string msgBorrarSubida(const std::string& remoto) {
    return "El fichero " + remoto + ansi(u8" se subió al servidor FTP y, al cancelar, no queda enlazado en el asiento.") +
           kDosLineas + ansi(u8"¿Desea borrarlo del servidor?");
}

// Told rather than asked, since the file it overwrote cannot be restored.
std::string msgSubidaQueda(const std::string& remoto) {
    return "El fichero " + remoto +
           ansi(u8" subido queda en el servidor FTP: sustituyó al que ya había con ese nombre, que no se puede "
                u8"recuperar.");
}

DocumentosAsiento::DocumentosAsiento(TContaServicios& srv) : srv_(srv) {}

// Name rules ---------------------------------------------------------------------------------------

std::string DocumentosAsiento::NombreRemoto(std::int64_t asiento, int hueco, std::string_view extension) {
    const std::string nombre = std::to_string(asiento) + "-" + std::to_string(hueco);
    // The extension keeps its letter case as given, and the dot is added only when there is one.
    return extension.empty() ? nombre : nombre + "." + std::string(extension);
}

std::string DocumentosAsiento::Extension(std::string_view ruta) {
    // Query and fragment are cut first, so "x/1234-2.pdf?v=3" gives "pdf". Both slash kinds count,
    // so a Windows path works too.
    ruta = ruta.substr(0, ruta.find_first_of("?#"));
    std::size_t barra = ruta.find_last_of("/\\");
    std::string_view nombre = barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
    std::size_t punto = nombre.rfind('.');
    return punto == std::string_view::npos ? std::string() : std::string(nombre.substr(punto + 1));
}

std::string DocumentosAsiento::ExtensionLocal(const fs::path& fichero) {
    // Only the name's own dot counts: a name like ".perfil" has no extension.
    const std::string e = pathToAnsi(fichero.filename().extension());
    // path::extension includes its dot, dropped here; "a.tar.gz" gives "gz".
    return e.empty() ? e : e.substr(1);
}

bool DocumentosAsiento::ExtensionValida(std::string_view e) {
    // "pdf" passes. "p df" and "tar.gz" fail on the space and the dot, and an 11-character
    // extension fails on length.
    return !e.empty() && e.size() <= 10 && std::all_of(e.begin(), e.end(), letraODigito);
}

std::string DocumentosAsiento::ConBarra(std::string_view s) {
    // An empty text gives "/", so an empty FTPFolder makes the company folder "/" + tax id.
    return !s.empty() && s.back() == '/' ? std::string(s) : std::string(s) + "/";
}

bool DocumentosAsiento::EnlaceAbrible(std::string_view url) {
    const std::string u = lowerAscii(recorta(url));
    for (std::string_view esquema : {"http://", "https://", "ftp://"})
        if (u.size() > esquema.size() && u.compare(0, esquema.size(), esquema) == 0) return true;
    return false;
}

ServidorDocumentos DocumentosAsiento::Servidor() const {
    ServidorDocumentos s;
    const DataSet& cfg = srv_.oRSConfig();
    // A closed Config gives all-empty settings, which CompruebaNombres refuses for the empty tax
    // id.
    if (!cfg.IsOpen()) return s;
    // Every field but the password is trimmed; the password goes to leeClaveFTP as stored.
    auto campo = [&](const char* nombre) { return recorta(valores::texto(cfg.FieldGet(nombre))); };
    s.servidor = campo("FTPServer");
    s.usuario = campo("FTPUser");
    // An unreadable stored password logs in as none: the server refuses it.
    s.clave = leeClaveFTP(valores::texto(cfg.FieldGet("FTPPassword"))).value_or("");
    s.carpeta = campo("FTPFolder");
    s.webRoot = campo("WEBRoot");
    s.nif = campo("Nif");
    return s;
}

std::string DocumentosAsiento::CarpetaEmpresa(const ServidorDocumentos& s) { return ConBarra(s.carpeta) + s.nif; }

std::string DocumentosAsiento::RutaRemota(const ServidorDocumentos& s, std::int64_t asiento, int hueco,
                                          std::string_view extension) {
    // With FTPFolder "docs" and tax id "B123", slot 2 of entry 1234 with "pdf" is
    // carpetaFTP("docs/B123") + "/1234-2.pdf".
    return carpetaFTP(CarpetaEmpresa(s)) + "/" + NombreRemoto(asiento, hueco, extension);
}

std::string DocumentosAsiento::Enlace(const ServidorDocumentos& s, std::int64_t asiento, int hueco,
                                      std::string_view extension) {
    // Only the tax id and the name are encoded; the web root is used as stored. The link and the
    // remote path share NombreRemoto, so both name the same file.
    return ConBarra(s.webRoot) + TFTP::EncodePath(s.nif) + "/" + TFTP::EncodePath(NombreRemoto(asiento, hueco, extension));
}

std::optional<std::string> DocumentosAsiento::CompruebaNombres(const ServidorDocumentos& s, std::string_view extension) {
    const std::string& nif = s.nif;
    // The tax id must be one path segment: empty, "." or "..", any slash or backslash, or a
    // control byte refuses it.
    if (nif.empty() || segmentoPeligroso(nif) || nif.find_first_of("/\\") != std::string::npos ||
        std::any_of(nif.begin(), nif.end(), control))
        return ansi(u8"El CIF de la empresa ('") + nif +
               ansi(u8"') no sirve como nombre de carpeta en el servidor FTP, proceso abortado");
    // The index a runs up to the size inclusive, so the last segment is checked too, and b is
    // clamped when no "/" is left. "docs/../x" is refused at its second segment, while an empty
    // segment as in "a//b" passes.
    for (std::size_t a = 0; a <= s.carpeta.size();) {
        std::size_t b = std::min(s.carpeta.find('/', a), s.carpeta.size());
        if (segmentoPeligroso(std::string_view(s.carpeta).substr(a, b - a)))
            return ansi(u8"La carpeta del servidor FTP ('") + s.carpeta + ansi(u8"') no es válida, proceso abortado");
        a = b + 1;
    }
    // An empty extension is allowed: the file is then named "1234-2".
    if (!extension.empty() && !ExtensionValida(extension))
        return ansi(u8"La extensión del fichero ('") + std::string(extension) +
               ansi(u8"') no es válida: han de ser de 1 a 10 letras o números, proceso abortado");
    // Required for deletions too, since the deleted file's link is built from it.
    if (s.webRoot.empty())
        return ansi(u8"No está indicada la raíz WEB de la empresa (ficha de la empresa, pestaña \"Nube\"): "
                    u8"sin ella el documento no se podría enlazar, proceso abortado");
    return std::nullopt;
}

// Operations --------------------------------------------------------------------------------------

std::optional<std::string> DocumentosAsiento::entra(TFTP& ftp, const ServidorDocumentos& s) {
    const std::string empresa = carpetaFTP(CarpetaEmpresa(s));
    // The configured folder is entered first, so a wrong FTPFolder is reported as such. The
    // company folder is made only when entering it fails, and is then entered again.
    if (!ftp.Connect()) return msgConexionFTPFallida();
    if (!ftp.ChangeDir(carpetaFTP(s.carpeta)))
        return "No se pudo establecer el directorio por defecto: '" + s.carpeta + "', proceso abortado";
    if (!ftp.ChangeDir(empresa) && !(ftp.MakeDir(empresa) && ftp.ChangeDir(empresa)))
        return "No se pudo establecer el directorio de empresa: '" + empresa + "', proceso abortado";
    return std::nullopt;
}

std::optional<std::string> DocumentosAsiento::UploadFile(const fs::path& local, int hueco,
                                                         std::string_view enlaceActual) {
    // The progress callback processes events, so a second call can arrive mid-upload; it returns
    // nothing, without a message.
    if (subiendo_) return std::nullopt;
    std::error_code ec;
    // The error_code keeps the check from throwing. A missing file and a folder are both told as
    // not found.
    if (local.empty() || !fs::is_regular_file(local, ec)) {
        avisa(ansi(u8"No se encontró el fichero ") + pathToAnsi(local));
        return std::nullopt;
    }
    const ServidorDocumentos s = Servidor();
    const std::string extension = ExtensionLocal(local);
    if (std::optional<std::string> no = CompruebaNombres(s, extension)) {
        avisa(*no);
        return std::nullopt;
    }
    const std::string remoto = RutaRemota(s, nAsiento, hueco, extension);
    const std::string enlace = Enlace(s, nAsiento, hueco, extension);

    // What the upload would replace is asked before anything is sent; the
    // session ends meanwhile, so that a slow answer finds no stale one.
    std::optional<std::string> error;
    // The name on the server that the upload would write over ("" none; a
    // name in other letter case counts); nothing when the server did not tell.
    std::optional<std::string> listado;
    {
        WaitCursor ocupado;
        TFTP ftp(s.servidor, s.usuario, s.clave, true);
        ftp.nTimeOut = nTimeOut;
        error = entra(ftp, s);
        if (!error) listado = ftp.ListedName(remoto);
        ftp.Close();
    }
    if (error) {
        avisa(*error);
        return std::nullopt;
    }
    const std::string actual = recorta(enlaceActual);
    // Three cases, in this order: the server could not tell; the name is taken; or the name is
    // free but the slot links another address. A free name with an empty slot, or with this very
    // link, asks nothing.
    if (!listado) {
        if (!interaction().noYes(msgReemplazarSinComprobar(remoto), "")) return std::nullopt;
    } else if (!listado->empty()) {
        // The listed name is joined to the company folder, so the question shows the server's own
        // spelling.
        const std::string presente = carpetaFTP(CarpetaEmpresa(s)) + "/" + *listado;
        if (!interaction().noYes(msgReemplazarFichero(presente), "")) return std::nullopt;
    } else if (!actual.empty() && actual != enlace) {
        if (!interaction().noYes(msgReemplazarEnlace(actual, NombreRemoto(nAsiento, hueco, extension)), ""))
            return std::nullopt;
    }

    const std::uint64_t bytes = fs::file_size(local, ec);
    // The count of whole blocks, clamped to int: a file of two and a half blocks gives 2.
    const int maximo = static_cast<int>(std::min<std::uint64_t>(bytes / TFTP::kBlockSize, 0x7fffffff));
    {
        WaitCursor ocupado;
        // subiendo_ is set before OnSubiendo, so the dialog and any re-entrant call see it. lStop
        // is cleared, so a stop left from an earlier upload does not cancel this one.
        subiendo_ = true;
        lStop = false;
        if (barra) {
            barra->setMaximum(maximo);
            barra->setValue(0);
        }
        if (OnSubiendo) OnSubiendo(true);
        TFTP ftp(s.servidor, s.usuario, s.clave, true);
        ftp.nTimeOut = nTimeOut;
        error = entra(ftp, s);
        if (!error) {
            // Processing events lets the dialog set lStop; returning !lStop stops the transfer at
            // the next block. The bar value is clamped to maximo, since the last partial block
            // would pass it.
            auto bloque = [&](std::uint64_t enviados, std::uint64_t) {
                if (enviados > 0 && barra)
                    barra->setValue(static_cast<int>(std::min<std::uint64_t>(enviados / TFTP::kBlockSize, maximo)));
                interaction().processEvents();
                return !lStop;
            };
            // A cancelled transfer is told as cancelled. One that had started is a communications
            // error. Otherwise, the remote file could not be opened.
            if (!ftp.UploadReplacing(local, remoto, bloque))
                error = ftp.Cancelled() ? msgCanceladoPorUsuario()
                        : ftp.Started() ? std::string("Error de comunicaciones. Fichero no grabado correctamente.")
                                        : "Error de apertura de fichero remoto: " + remoto;
        }
        // Close and EndUpload run on success and failure alike, so the dialog always gets
        // OnSubiendo(false).
        ftp.Close();
        EndUpload();
    }
    if (error) {
        avisa(*error);
        return std::nullopt;
    }
    // A name uploaded twice keeps what the first upload found.
    if (std::none_of(subidas_.begin(), subidas_.end(), [&](const Subida& x) { return x.remoto == remoto; }))
        subidas_.push_back({remoto, !listado || !listado->empty()});
    return enlace;
}

void DocumentosAsiento::EndUpload() {
    if (barra) barra->setValue(0);
    subiendo_ = false;
    lStop = false;
    if (OnSubiendo) OnSubiendo(false);
}

// Connects without entering any folder, since remoto is the full path from RutaRemota. When the
// deletion succeeds, the record is dropped, so DescartaSubidas no longer offers that file.
bool DocumentosAsiento::borra(const ServidorDocumentos& s, const std::string& remoto) {
    std::optional<std::string> error;
    {
        WaitCursor ocupado;
        TFTP ftp(s.servidor, s.usuario, s.clave, true);
        ftp.nTimeOut = nTimeOut;
        if (!ftp.Connect())
            error = msgConexionFTPFallida();
        else if (!ftp.Delete(remoto))
            error = "Error al intentar borrar el fichero: " + remoto;
        ftp.Close();
    }
    if (error) {
        avisa(*error);
        return false;
    }
    std::erase_if(subidas_, [&](const Subida& x) { return x.remoto == remoto; });
    return true;
}

std::optional<std::string> DocumentosAsiento::DelFile(int hueco, const std::string& enlace) {
    // An empty link has nothing to delete and is left silently, as is any call during an upload.
    if (subiendo_ || recorta(enlace).empty()) return std::nullopt;
    const ServidorDocumentos s = Servidor();
    // Only the link's extension is used. The name is rebuilt from the entry and the slot: slot 2
    // of entry 1234 with ".../1234-2.pdf" deletes "1234-2.pdf".
    const std::string extension = Extension(recorta(enlace));
    if (std::optional<std::string> no = CompruebaNombres(s, extension)) {
        avisa(*no);
        return std::nullopt;
    }
    const std::string remoto = RutaRemota(s, nAsiento, hueco, extension);
    if (!interaction().noYes(msgBorrarFichero(remoto), "")) return std::nullopt;
    if (!borra(s, remoto)) return std::nullopt;
    interaction().info("Fichero borrado correctamente", "");
    return Enlace(s, nAsiento, hueco, extension);
}

void DocumentosAsiento::DescartaSubidas() {
    // The list is moved out and the member cleared, since a moved-from vector is unspecified.
    // borra then erases from an empty member, and a re-entrant call finds nothing.
    const std::vector<Subida> subidas = std::move(subidas_);
    subidas_.clear();
    // Config is not read when nothing was uploaded.
    if (subidas.empty()) return;
    const ServidorDocumentos s = Servidor();
    for (const Subida& x : subidas) {
        if (x.existia)
            interaction().info(msgSubidaQueda(x.remoto), "");
        else if (interaction().yesNo(msgBorrarSubida(x.remoto), "") && borra(s, x.remoto))
            interaction().info("Fichero borrado correctamente", "");
    }
}

}  // namespace tallyra
