// The company's FTP connection as the settings form, the entry documents and
// the backups see it: the password kept protected in Config, the checks
// before a connection, and the connection test.
//
// The password is stored enciphered (AES-256-GCM) under the installation's
// FTP key (installation.h), as kPrefijoClaveFTP + base64 of nonce, cipher
// text and tag. A value without the prefix was written in clear before this
// rule: it is read as it stands and protected at the next save. Clear
// passwords are registered as secrets as soon as they are read or protected.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

inline constexpr std::string_view kPrefijoClaveFTP = "enc1:";
// The longest password the form takes: protected, it still fits the column's 100 characters.
inline constexpr int kMaxClaveFTP = 40;

// The stored form of a typed password ("" stays ""); nullopt when the
// installation has no key and none can be made.
std::optional<std::string> protegeClaveFTP(std::string_view clave);
// The password in clear from its stored form: a protected one deciphered, a
// clear legacy one as it stands; nullopt when a protected value cannot be
// read (another installation's key, or damaged).
std::optional<std::string> leeClaveFTP(std::string_view guardada);
bool esClaveFTPProtegida(std::string_view guardada);

struct DatosFTP {
    std::string servidor;
    std::string usuario;
    std::string clave;  // in clear
    std::string carpeta;
};

struct RechazoFTP {
    enum class Campo { Servidor, Usuario, Clave, Carpeta };
    std::string mensaje;
    Campo campo = Campo::Servidor;
};

// A folder as it is stored: with "/" in front ("" stays "").
std::string carpetaFTP(std::string_view carpeta);
// The server is a host name or address, optionally ":port"; "" passes.
std::optional<RechazoFTP> compruebaServidorFTP(std::string_view servidor);
// Before a connection test: the four values filled (the first empty one is
// refused) and the server well formed; the folder gets its "/" in front.
std::optional<RechazoFTP> compruebaFTP(DatosFTP& datos);
// The connection test, in the busy state: connects and logs in (passive
// mode, time-out in milliseconds); tells the outcome. True on success.
bool pruebaConexionFTP(const DatosFTP& datos, long timeOut = 60000);

std::string msgServidorFTPNoValido();
std::string msgConexionFTPCorrecta();
std::string msgConexionFTPFallida();  // "No se pudo conectar con el servidor FTP, proceso abortado"

}  // namespace tallyra
