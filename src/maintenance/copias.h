// Backups of the open company: its database file copied byte for byte (as
// enciphered as it is) to a local folder or to a folder of an FTP server,
// and restored from there. The company is closed while its file is copied
// and opened again afterwards, whatever happened.
//
// A backup is written under a temporary name and renamed when it is whole
// (on the server too), so a failed or cancelled save leaves the previous
// backup as it was. A restore is received next to the company file (the
// file with the extension "res") and checked as a received company is: under
// this installation's password, whole, a company of this version with the
// template's tables and columns. Only then is the company kept under a dated
// name and the copy renamed over it; anything else leaves the company as it
// was. A backup never becomes the company file itself.
//
// Beside each backup (locally and on the server) its SHA-256 digest is kept
// in a file of the backup's name + ".sha256" (as sha256sum writes it), and a
// restore whose copy does not match it is refused: damage inside a record's
// data passes every check of the database. A backup without one (made by an
// earlier version) keeps the other checks, and the restore says it could not
// be verified.
//
// A company that another program has open is neither saved (the copy would
// miss what its log holds) nor restored (that program would go on saving
// into the replaced file): both take the lock that deleting it takes, and
// refuse while it is in use. Saving needs the export right, restoring the
// right to write.
//
// The logic of the backups dialog; no windows here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyra {

class BloqueoEmpresa;
class Progress;
class TContaServicios;
class TFTP;

// Path rules ---------------------------------------------------------------------
// The backup of a company file in a local folder: the folder (a trailing
// separator or not) + "/" + the file's name.
std::string rutaCopiaLocal(std::string_view carpeta, std::string_view ficheroEmpresa);
// The backup on the server: the folder (with "/" in front, as it is stored
// and used) + "/" + the file's name.
std::string rutaCopiaFTP(std::string_view carpeta, std::string_view ficheroEmpresa);
// Where a restore is received: the company file with the extension "res".
std::string rutaRestauracion(std::string_view ficheroEmpresa);
// The digest file of a backup (local or remote): its path + ".sha256".
std::string rutaHuella(std::string_view copia);
// What a digest file holds: the digest in lower-case hexadecimal, two blanks
// and the backup's file name; and the digest read back from such a text (""
// when it holds none).
std::string textoHuella(std::string_view huella, std::string_view nombreCopia);
std::string huellaDeTexto(std::string_view texto);

class CopiasSeguridad {
public:
    // Block sizes of the copies: local files, and the FTP client's blocks.
    static constexpr std::size_t kBloqueLocal = 8192;

    explicit CopiasSeguridad(TContaServicios& srv);
    ~CopiasSeguridad();
    CopiasSeguridad(const CopiasSeguridad&) = delete;
    CopiasSeguridad& operator=(const CopiasSeguridad&) = delete;

    // The dialog's fields, filled from the company's configuration by Carga.
    std::string cServidor, cUsuario, cClave, cCarpeta;  // FTP
    std::string cCarpetaLocal;                           // SegFolder
    void Carga();

    bool lWorking = false;  // a copy runs
    bool lStop = false;     // the user asked to stop it

    // The dialog's progress bar (may be null); told when a copy starts and
    // ends (the dialog disables and enables its groups); before the company
    // is closed, the main window's pages close (false: one would not, and
    // nothing is done).
    Progress* barra = nullptr;
    std::function<void(bool trabajando)> OnTrabajando;
    std::function<bool()> CierraPaginas;

    // The checks of each group. What they refuse, with the field to focus.
    struct Rechazo {
        enum class Campo { Ninguno, Servidor, Usuario, Clave, Carpeta, CarpetaLocal };
        std::string mensaje;
        Campo campo = Campo::Ninguno;
    };
    // A folder that exists is stored as SegFolder.
    std::optional<Rechazo> ValidLocal();
    // The four values filled (the folder gets its "/"), stored, and a new
    // connection to the server made.
    std::optional<Rechazo> ValidFTP();

    // "Salvar" and "Restaurar" after the group's check passed: true when the
    // copy was made (the dialog then closes). Every message is shown here.
    bool SalvarLocal();
    bool RestaurarLocal();
    bool SalvarFTP();
    bool RestaurarFTP();

    // The connection made by ValidFTP (null before).
    TFTP* oFTP() const { return ftp_.get(); }

    // The local copy itself: blocks of kBloqueLocal while the last one was
    // full, the bar's maximum the whole blocks of the source, the user's stop
    // looked at before each block; the target takes its name only when whole.
    // `huella` receives the SHA-256 of the bytes copied; a save writes it
    // beside the target as well (rutaHuella), put in place with the target.
    enum class Sentido { Salvar, Recibir };
    bool CopiaLocal(const std::string& origen, const std::string& destino, Sentido sentido,
                    std::string* huella = nullptr);

private:
    // The digest a restore must match: none (an older backup), or the one
    // its digest file holds ("" when that file holds none).
    struct Esperada {
        bool hay = false;
        std::string huella;
        std::string fichero;  // the digest file, for the messages
    };
    bool guardaConfig(const std::function<void(std::vector<std::pair<std::string, std::string>>&)>& campos);
    // Closes the company (pages first), leaves its file standing alone and
    // keeps every other program off it until it is reopened; refused (and
    // the company left open) while another program has it open.
    bool cierraEmpresa(std::string& fichero);
    // The same after ValidFTP made its connection ("Conexión FTP no preparada" otherwise).
    bool conectadoYCerrada(std::string& fichero);
    void reabre(const std::string& fichero);
    // Checks a received file and puts it in the company file's place, the
    // company as it was kept under a dated name (`copiaAnterior`). Nothing is
    // replaced when a check fails; the message says which.
    bool instala(const std::string& recibido, const std::string& fichero, const std::string& origen,
                 const Esperada& esperada, const std::string& huella, std::string& copiaAnterior);
    // The restore's final message, naming the dated copy (and saying when
    // the backup had no digest to be verified with).
    void restaurada(const std::string& anterior, const Esperada& esperada);
    // The digest of a local backup, and of one on the server.
    Esperada huellaLocal(const std::string& copia);
    Esperada huellaFTP(const std::string& remoto, const std::string& fichero);
    // Sends the digest of a backup just sent to the server.
    bool enviaHuella(const std::string& remoto, const std::string& fichero, const std::string& huella);
    void empieza(std::uint64_t bytes, std::size_t bloque);
    // True (and the user told) when the user asked to stop.
    bool parar();
    void avanza();
    bool bloqueFTP(std::uint64_t hechos, std::uint64_t total);
    void termina(bool ok);

    TContaServicios& srv_;
    std::unique_ptr<TFTP> ftp_;
    std::unique_ptr<BloqueoEmpresa> bloqueo_;  // while the company is closed for a copy
    // A descriptor of the company file a save read it through, kept open
    // until the company is opened again: closing any descriptor of a file
    // ends every lock this process holds on it, bloqueo_'s too.
    int origen_ = -1;
    void guardaOrigen(int fd);
    void sueltaOrigen();
    int valor_ = 0;
    int maximo_ = 0;
};

}  // namespace tallyra
