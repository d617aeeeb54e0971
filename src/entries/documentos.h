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
// digits (a file without one keeps none: "1234-2"). The password is read
// from its protected form only in memory. A file travels under a temporary
// name and takes its own only when whole.
//
// Companies with the same tax id (a copy of a company) share the folder, so
// a name already on the server may be another company's document: an upload
// over it, a change of the slot's link and a deletion are asked first,
// naming the file. What one use of the dialog uploaded is remembered, so
// that cancelling it can offer to take back a file it left unlinked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class Progress;
class TContaServicios;
class TFTP;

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
    // "1234-2.PDF"; "1234-2" without extension.
    static std::string NombreRemoto(std::int64_t asiento, int hueco, std::string_view extension);
    // The text after the last "." of the last segment of an address ("" when
    // there is none).
    static std::string Extension(std::string_view ruta);
    // The extension of a local file's name, without its "." ("" when none).
    static std::string ExtensionLocal(const std::filesystem::path& fichero);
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
    // Uploads the local file to the slot, whose link is `enlaceActual`: the
    // new link, or nothing when it failed, was cancelled or the person did
    // not want to replace the file on the server (or the slot's other link).
    std::optional<std::string> UploadFile(const std::filesystem::path& fichero, int hueco,
                                          std::string_view enlaceActual = {});
    // Deletes the slot's remote file, named from the entry, the slot and the
    // link's extension, once the person said yes to the question naming it.
    // When it went ("Fichero borrado correctamente"): the deleted file's own
    // link (what Enlace names it); otherwise nothing.
    std::optional<std::string> DelFile(int hueco, const std::string& enlace);
    // The files this object uploaded and did not delete since it was made
    // (remote paths), and whether each name was already on the server before.
    struct Subida {
        std::string remoto;
        bool existia = true;  // also when the server could not tell
    };
    const std::vector<Subida>& Subidas() const { return subidas_; }
    // After the dialog was cancelled its links are not kept: a file that
    // took a new name is offered for deletion; one that replaced another
    // stays, and the person is told. Forgets the uploads.
    void DescartaSubidas();
    // After the dialog was accepted: its links are kept.
    void OlvidaSubidas() { subidas_.clear(); }

private:
    void EndUpload();
    // Connects and enters the company folder (made when missing): the
    // failure's message, or nothing.
    std::optional<std::string> entra(TFTP& ftp, const ServidorDocumentos& s);
    bool borra(const ServidorDocumentos& s, const std::string& remoto);
    TContaServicios& srv_;
    bool subiendo_ = false;
    std::vector<Subida> subidas_;
};

// Messages of the documents.
std::string msgCanceladoPorUsuario();  // "Proceso cancelado por el usuario"
// The questions before a file on the server is replaced or deleted, and on
// cancelling after an upload.
std::string msgReemplazarFichero(const std::string& remoto);
std::string msgReemplazarSinComprobar(const std::string& remoto);
std::string msgReemplazarEnlace(const std::string& enlace, const std::string& nombre);
std::string msgBorrarFichero(const std::string& remoto);
std::string msgBorrarSubida(const std::string& remoto);
std::string msgSubidaQueda(const std::string& remoto);

}  // namespace tallyra
