// The login of a user against the open company's user table, the password
// digest, and the login dialog's attempt rule (see login.h).
#include "services/login.h"

#include <openssl/evp.h>

#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra {

bool derechoUsuario(const Value& v) {
    const Value& d = v.deref();
    if (d.isLogical()) return d.asLogical();
    if (d.isNumber()) return d.asNumber() != 0;
    if (d.isText()) return d.asText() == "1" || upperAscii(d.asText()) == "T";
    return false;
}

std::string passwordDigest(std::string_view nombre, std::string_view clave) {
    std::string datos = std::string(nombre) + ";" + std::string(clave);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(datos.data(), datos.size(), md, &len, EVP_md5(), nullptr) != 1) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 0x0F];
    }
    return out;
}

LoginAttempts::Result LoginAttempts::attempt(const std::string& nombre, const std::string& clave) {
    if (nIntento_ >= kMaxIntentos) return Result::Exhausted;
    ++nIntento_;
    if (srv_.CheckLogin(nombre, clave)) return Result::Accepted;
    const std::string titulo = "Acceso a Tallyra";
    if (nIntento_ < kMaxIntentos) {
        interaction().info(ansi(u8"Usuario y/o clave incorrectos. Inténtelo de nuevo."), titulo);
        return Result::Retry;
    }
    interaction().stop(ansi(u8"Usuario y/o clave incorrectos. Ha excedido el máximo número de intentos."), titulo);
    return Result::Exhausted;
}

bool TSqliteContaServicios::Login() {
    TMyDataSource* ds = oDSEmpresa_.get();
    if (!ds || !ds->lConnected()) return false;
    std::int64_t usuarios = 0;
    try {
        usuarios = ds->QueryValue("SELECT COUNT(*) FROM Usuarios").asInteger();
    } catch (const RuntimeError&) {
        ShowError(kTituloApertura);
        return false;
    }
    return entraEnEmpresa(usuarios);
}

bool TContaServicios::entraEnEmpresa(std::int64_t usuarios) {
    if (usuarios == 0) {
        // Without users everybody works with full rights.
        setUserAdmin(true);
        setUserReadOnly(false);
        setUserNoExport(false);
        return true;
    }
    // Silently first: the system's user name with the password of the last
    // login accepted in this run.
    setLoginName(userName());
    if (CheckLogin(cLoginName(), cLoginPassword())) return true;
    if (!companyUi_) return false;
    return companyUi_->login(*this, Empresa(), cLoginName());
}

bool TSqliteContaServicios::CheckLogin(const std::string& usuario, const std::string& clave) {
    TMyDataSource* ds = oDSEmpresa_.get();
    if (!ds || !ds->lConnected()) return false;
    Row fila;
    try {
        fila = ds->QueryRow("SELECT EsAdmin, SoloLectura, Exportacion FROM Usuarios WHERE Nombre = ? AND Clave = ?",
                            {Value::text(usuario), Value::text(passwordDigest(usuario, clave))});
    } catch (const RuntimeError&) {
        ds->ClearErrors();
        return false;
    }
    if (fila.size() < 3) return false;
    registerSecret(clave);
    setLoginName(usuario);
    setLoginPassword(clave);
    setUserAdmin(derechoUsuario(fila[0]));
    setUserReadOnly(derechoUsuario(fila[1]));
    setUserNoExport(derechoUsuario(fila[2]));
    return true;
}

}  // namespace tallyra
