/*
 * Stores, reads and checks the company's FTP password and settings. protegeClaveFTP enciphers with
 * AES-256-GCM under the installation key and authenticates kUso as associated data. It writes the
 * prefix followed by base64 of nonce, cipher text and tag, and leeClaveFTP undoes exactly that
 * layout. Each clear password either function handles is passed to registerSecret. The remaining
 * functions check the server and folder, put "/" in front of the folder, and run a connection test
 * that reports its outcome through interaction().
 */
#include "masterdata/ftpempresa.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/ftp.h"
#include "framework/installation.h"

namespace tallyra {

namespace {

// The GCM nonce and tag lengths in bytes. Both are fixed parts of the stored layout, and the nonce
// length is set on the cipher context explicitly.
constexpr int kNonce = 12;
constexpr int kTag = 16;
// Binds the cipher text to its use: a value moved to another column does not read.
constexpr std::string_view kUso = "Tallyra Config.FTPPassword";

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string base64(std::string_view raw) {
    // Room for 4 characters per 3 bytes, rounded up, plus the terminator EVP_EncodeBlock writes.
    // For example, 13 bytes give 4*5+1 = 21, and the returned count of 20 trims the buffer.
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(raw), static_cast<int>(raw.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> unbase64(std::string_view text) {
    // Only whole groups of 4 characters decode, and empty text is refused.
    if (text.empty() || text.size() % 4) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(text), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts a padded group as 3 full bytes, so bytes standing for '=' are
    // dropped. For example, 8 characters ending in "==" decode to 6 bytes, of which 4 are kept.
    std::size_t pad = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace

// substr clamps its length, so a value shorter than the prefix simply does not match.
bool esClaveFTPProtegida(std::string_view guardada) { return guardada.substr(0, kPrefijoClaveFTP.size()) == kPrefijoClaveFTP; }

std::optional<std::string> protegeClaveFTP(std::string_view clave) {
    // An empty password stays empty and needs no key.
    if (clave.empty()) return std::string();
    registerSecret(clave);
    // The argument is true here and false when reading: a key may be made when saving, not when
    // reading.
    std::optional<std::string> key = installation::ftpPasswordKey(true);
    if (!key) return std::nullopt;
    std::string nonce(kNonce, '\0');
    // Each save uses a fresh random nonce. If the random source fails, the result is nullopt.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonce) != 1) return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // GCM output is as long as its input, so the buffers are the password's length plus a 16-byte
    // tag.
    std::string cifrado(clave.size(), '\0'), tag(kTag, '\0');
    int len = 0, fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(cifrado.data());
    // The update with a null output buffer feeds kUso as associated data: it is authenticated but
    // never stored.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(kUso), static_cast<int>(kUso.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out, &len, bytes(clave), static_cast<int>(clave.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), out + len, &fin) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, tag.data()) == 1;
    if (!ok) return std::nullopt;
    // A 40-character password gives 12+40+16 = 68 bytes, which is 92 base64 characters, or 97 with
    // the prefix.
    return std::string(kPrefijoClaveFTP) + base64(nonce + cifrado + tag);
}

std::optional<std::string> leeClaveFTP(std::string_view guardada) {
    // A value without the prefix is a clear password. It is registered and returned as it stands.
    if (!esClaveFTPProtegida(guardada)) {
        registerSecret(guardada);
        return std::string(guardada);
    }
    std::optional<std::string> raw = unbase64(guardada.substr(kPrefijoClaveFTP.size()));
    // A value shorter than nonce plus tag cannot be a stored one.
    if (!raw || raw->size() < static_cast<std::size_t>(kNonce + kTag)) return std::nullopt;
    std::optional<std::string> key = installation::ftpPasswordKey(false);
    if (!key) return std::nullopt;
    std::string_view nonce = std::string_view(*raw).substr(0, kNonce);
    std::string_view cifrado = std::string_view(*raw).substr(kNonce, raw->size() - kNonce - kTag);
    std::string tag = raw->substr(raw->size() - kTag);
    std::string clave(cifrado.size(), '\0');
    int len = 0, fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(clave.data());
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The expected tag is set before Final, which fails unless key, nonce, kUso, cipher text and
    // tag all match. So another installation's key or a damaged value gives nullopt.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(kUso), static_cast<int>(kUso.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), out, &len, bytes(cifrado), static_cast<int>(cifrado.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), out + len, &fin) == 1;
    if (!ok) return std::nullopt;
    // The password is registered only after it authenticates.
    registerSecret(clave);
    return clave;
}

std::string carpetaFTP(std::string_view carpeta) {
    // "backups" becomes "/backups"; an empty folder or one already starting with "/" is kept.
    if (carpeta.empty() || carpeta.front() == '/') return std::string(carpeta);
    return "/" + std::string(carpeta);
}

std::string msgServidorFTPNoValido() {
    return ansi(u8"El servidor FTP no es válido: indique solo su nombre o su dirección, y si hace falta "
                u8"':' y el puerto (sin 'ftp://', sin usuario y sin carpeta)");
}
std::string msgConexionFTPCorrecta() { return ansi(u8"Conexión con el servidor FTP realizada correctamente"); }
std::string msgConexionFTPFallida() { return "No se pudo conectar con el servidor FTP, proceso abortado"; }

std::optional<RechazoFTP> compruebaServidorFTP(std::string_view servidor) {
    // An empty server passes here; compruebaFTP refuses an empty server before this check.
    if (servidor.empty() || TFTP::ValidServer(servidor)) return std::nullopt;
    return RechazoFTP{msgServidorFTPNoValido(), RechazoFTP::Campo::Servidor};
}

// Checks run in the order server, user, password, folder, so the first empty field is the one
// reported. The folder in the caller's data is changed only when every check passes.
std::optional<RechazoFTP> compruebaFTP(DatosFTP& d) {
    using Campo = RechazoFTP::Campo;
    if (d.servidor.empty()) return RechazoFTP{"Debe de introducir el nombre del servidor", Campo::Servidor};
    if (d.usuario.empty()) return RechazoFTP{"Debe de introducir el nombre del usuario", Campo::Usuario};
    if (d.clave.empty()) return RechazoFTP{"Debe de introducir la clave del usuario", Campo::Clave};
    if (d.carpeta.empty()) return RechazoFTP{"Debe de introducir el nombre de la carpeta en el servidor", Campo::Carpeta};
    if (auto no = compruebaServidorFTP(d.servidor)) return no;
    d.carpeta = carpetaFTP(d.carpeta);
    return std::nullopt;
}

bool pruebaConexionFTP(const DatosFTP& d, long timeOut) {
    bool ok = false;
    std::string motivo;
    {
        // The busy cursor and the connection live only in this block, so the connection is closed
        // before the outcome is shown.
        WaitCursor busy;
        TFTP ftp(d.servidor, d.usuario, d.clave, true);
        ftp.nTimeOut = timeOut;
        ok = ftp.Connect();
        // The error text is read before Close, then added after a blank line to the failure
        // message when it is not empty.
        motivo = ftp.LastError();
        ftp.Close();
    }
    if (ok)
        interaction().info(msgConexionFTPCorrecta(), "");
    else
        interaction().info(msgConexionFTPFallida() + (motivo.empty() ? "" : "\r\n\r\n" + motivo), "");
    return ok;
}

}  // namespace tallyra
