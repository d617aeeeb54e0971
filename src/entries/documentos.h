// The documents of a journal entry on the company's FTP server: up to three
// files per entry, each uploaded as entry number + "-" + slot + "." + its
// extension into the company's folder (the FTP folder + "/" + the tax id)
// and linked by its address under the company's web root. No windows here:
// the entry-notes dialog shows the progress bar, disables its tabs while an
// upload runs and puts the link in the slot's field.
//
// Names are checked before anything is sent: the tax id must be a single
// path segment ("/" and "\" refused, "." and ".." too), the FTP folder holds
// no "." or ".." segment, and the extension is 1 to 10 ASCII letters or
// digits. The password is read from its protected form only in memory.
// A file travels under a temporary name and takes its own only when whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

class Progress;
class TContaServicios;

// The company's FTP and web settings of Config.
struct ServidorDocumentos {
    std::string servidor;
    std::string usuario;
    std::string clave;  // in clear, in memory only
    std::string carpeta;  // FTPFolder as stored
    std::string webRoot;
    std::string nif;
};

class DocumentosAsiento {
public:
    static constexpr int kHuecos = 3;

    explicit DocumentosAsiento(TContaServicios& srv);

    std::int64_t nAsiento = 0;
    // Set while an upload runs to stop it at the next block.
    bool lStop = false;
    // The dialog's progress bar (may be null).
    Progress* barra = nullptr;
    // Told when an upload starts and ends (the dialog shows its bar and
    // disables its tabs meanwhile).
    std::function<void(bool subiendo)> OnSubiendo;
    // A timeout of the connection, in milliseconds.
    long nTimeOut = 60000;
    bool Subiendo() const { return subiendo_; }

    // Name rules ------------------------------------------------------------------
    // "1234-2.PDF".
    static std::string NombreRemoto(std::int64_t asiento, int hueco, std::string_view extension);
    // The text after the last "." of the last segment of a path or address
    // ("" when there is none).
    static std::string Extension(std::string_view ruta);
    // 1 to 10 ASCII letters or digits.
    static bool ExtensionValida(std::string_view extension);
    // The text with "/" added unless it ends with one.
    static std::string ConBarra(std::string_view s);
    // Only http, https and ftp addresses are opened; other schemes and local
    // paths are refused.
    static bool EnlaceAbrible(std::string_view url);

    // The settings as they are now in Config.
    ServidorDocumentos Servidor() const;
    // FTPFolder [+ "/"] + tax id.
    static std::string CarpetaEmpresa(const ServidorDocumentos& s);
    static std::string RutaRemota(const ServidorDocumentos& s, std::int64_t asiento, int hueco,
                                  std::string_view extension);
    // WebRoot [+ "/"] + tax id + "/" + name, the tax id and name percent-encoded.
    static std::string Enlace(const ServidorDocumentos& s, std::int64_t asiento, int hueco,
                              std::string_view extension);
    // Why these settings and this extension cannot name a remote file (nothing when they can).
    static std::optional<std::string> CompruebaNombres(const ServidorDocumentos& s, std::string_view extension);

    // Operations (every failure told) -----------------------------------------------
    // Uploads the local file (program text path) to the slot: the link, or
    // nothing when it failed or was cancelled.
    std::optional<std::string> UploadFile(const std::string& fichero, int hueco);
    // Deletes the slot's remote file, named from the entry, the slot and the
    // link's extension: true when it went ("Fichero borrado correctamente").
    bool DelFile(int hueco, const std::string& enlace);

private:
    void EndUpload();
    TContaServicios& srv_;
    bool subiendo_ = false;
};

// Messages of the documents.
std::string msgCanceladoPorUsuario();  // "Proceso cancelado por el usuario"

}  // namespace tallyra
