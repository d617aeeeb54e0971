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

bool letraODigito(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool control(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A segment that could leave the folder it names.
bool segmentoPeligroso(std::string_view s) { return s == "." || s == ".."; }

void avisa(const std::string& texto) { interaction().stop(texto, ""); }

}  // namespace

std::string msgCanceladoPorUsuario() { return "Proceso cancelado por el usuario"; }

DocumentosAsiento::DocumentosAsiento(TContaServicios& srv) : srv_(srv) {}

// Name rules ---------------------------------------------------------------------------------------

std::string DocumentosAsiento::NombreRemoto(std::int64_t asiento, int hueco, std::string_view extension) {
    return std::to_string(asiento) + "-" + std::to_string(hueco) + "." + std::string(extension);
}

std::string DocumentosAsiento::Extension(std::string_view ruta) {
    ruta = ruta.substr(0, ruta.find_first_of("?#"));
    std::size_t barra = ruta.find_last_of("/\\");
    std::string_view nombre = barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
    std::size_t punto = nombre.rfind('.');
    return punto == std::string_view::npos ? std::string() : std::string(nombre.substr(punto + 1));
}

bool DocumentosAsiento::ExtensionValida(std::string_view e) {
    return !e.empty() && e.size() <= 10 && std::all_of(e.begin(), e.end(), letraODigito);
}

std::string DocumentosAsiento::ConBarra(std::string_view s) {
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
    if (!cfg.IsOpen()) return s;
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
    return carpetaFTP(CarpetaEmpresa(s)) + "/" + NombreRemoto(asiento, hueco, extension);
}

std::string DocumentosAsiento::Enlace(const ServidorDocumentos& s, std::int64_t asiento, int hueco,
                                      std::string_view extension) {
    return ConBarra(s.webRoot) + TFTP::EncodePath(s.nif) + "/" + TFTP::EncodePath(NombreRemoto(asiento, hueco, extension));
}

std::optional<std::string> DocumentosAsiento::CompruebaNombres(const ServidorDocumentos& s, std::string_view extension) {
    const std::string& nif = s.nif;
    if (nif.empty() || segmentoPeligroso(nif) || nif.find_first_of("/\\") != std::string::npos ||
        std::any_of(nif.begin(), nif.end(), control))
        return ansi(u8"El CIF de la empresa ('") + nif +
               ansi(u8"') no sirve como nombre de carpeta en el servidor FTP, proceso abortado");
    for (std::size_t a = 0; a <= s.carpeta.size();) {
        std::size_t b = std::min(s.carpeta.find('/', a), s.carpeta.size());
        if (segmentoPeligroso(std::string_view(s.carpeta).substr(a, b - a)))
            return ansi(u8"La carpeta del servidor FTP ('") + s.carpeta + ansi(u8"') no es válida, proceso abortado");
        a = b + 1;
    }
    if (!ExtensionValida(extension))
        return ansi(u8"La extensión del fichero ('") + std::string(extension) +
               ansi(u8"') no es válida: han de ser de 1 a 10 letras o números, proceso abortado");
    if (s.webRoot.empty())
        return ansi(u8"No está indicada la raíz WEB de la empresa (ficha de la empresa, pestaña \"Nube\"): "
                    u8"sin ella el documento no se podría enlazar, proceso abortado");
    return std::nullopt;
}

// Operations --------------------------------------------------------------------------------------

std::optional<std::string> DocumentosAsiento::UploadFile(const std::string& fichero, int hueco) {
    if (subiendo_) return std::nullopt;
    const fs::path local = ansiToPath(fichero);
    std::error_code ec;
    if (fichero.empty() || !fs::is_regular_file(local, ec)) {
        avisa(ansi(u8"No se encontró el fichero ") + fichero);
        return std::nullopt;
    }
    const ServidorDocumentos s = Servidor();
    const std::string extension = Extension(pathToAnsi(local.filename()));
    if (std::optional<std::string> no = CompruebaNombres(s, extension)) {
        avisa(*no);
        return std::nullopt;
    }
    const std::uint64_t bytes = fs::file_size(local, ec);
    const int maximo = static_cast<int>(std::min<std::uint64_t>(bytes / TFTP::kBlockSize, 0x7fffffff));
    std::optional<std::string> error;
    {
        WaitCursor ocupado;
        subiendo_ = true;
        lStop = false;
        if (barra) {
            barra->setMaximum(maximo);
            barra->setValue(0);
        }
        if (OnSubiendo) OnSubiendo(true);
        TFTP ftp(s.servidor, s.usuario, s.clave, true);
        ftp.nTimeOut = nTimeOut;
        const std::string carpeta = carpetaFTP(s.carpeta);
        const std::string empresa = carpetaFTP(CarpetaEmpresa(s));
        const std::string remoto = empresa + "/" + NombreRemoto(nAsiento, hueco, extension);
        if (!ftp.Connect()) {
            error = msgConexionFTPFallida();
        } else if (!ftp.ChangeDir(carpeta)) {
            error = "No se pudo establecer el directorio por defecto: '" + s.carpeta + "', proceso abortado";
        } else if (!ftp.ChangeDir(empresa) && !(ftp.MakeDir(empresa) && ftp.ChangeDir(empresa))) {
            error = "No se pudo establecer el directorio de empresa: '" + empresa + "', proceso abortado";
        } else {
            auto bloque = [&](std::uint64_t enviados, std::uint64_t) {
                if (enviados > 0 && barra)
                    barra->setValue(static_cast<int>(std::min<std::uint64_t>(enviados / TFTP::kBlockSize, maximo)));
                interaction().processEvents();
                return !lStop;
            };
            if (!ftp.UploadReplacing(local, remoto, bloque))
                error = ftp.Cancelled() ? msgCanceladoPorUsuario()
                        : ftp.Started() ? std::string("Error de comunicaciones. Fichero no grabado correctamente.")
                                        : "Error de apertura de fichero remoto: " + remoto;
        }
        ftp.Close();
        EndUpload();
    }
    if (error) {
        avisa(*error);
        return std::nullopt;
    }
    return Enlace(s, nAsiento, hueco, extension);
}

void DocumentosAsiento::EndUpload() {
    if (barra) barra->setValue(0);
    subiendo_ = false;
    lStop = false;
    if (OnSubiendo) OnSubiendo(false);
}

bool DocumentosAsiento::DelFile(int hueco, const std::string& enlace) {
    if (subiendo_ || recorta(enlace).empty()) return false;
    const ServidorDocumentos s = Servidor();
    const std::string extension = Extension(recorta(enlace));
    if (std::optional<std::string> no = CompruebaNombres(s, extension)) {
        avisa(*no);
        return false;
    }
    const std::string remoto = RutaRemota(s, nAsiento, hueco, extension);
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
    interaction().info("Fichero borrado correctamente", "");
    return true;
}

}  // namespace tallyra
