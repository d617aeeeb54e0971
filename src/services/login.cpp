// The login of a user against the open company's user table, the password
// digest, and the login dialog's attempt rule (see login.h).
#include "services/login.h"

#include <openssl/evp.h>

#include <optional>

#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra {

std::string msgSinDerechoEscritura() { return ansi(u8"No tiene derechos suficientes para realizar esa acción"); }

namespace {

// A stored logical that says yes or no plainly; nothing for anything else.
std::optional<bool> logicoClaro(const Value& v) {
    const Value& d = v.deref();
    if (d.isLogical()) return d.asLogical();
    if (d.isNumber()) return d.asNumber() != 0;
    if (!d.isText()) return std::nullopt;
    std::string t = upperAscii(d.asText());
    const std::size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    for (const char* si : {"1", "T", "S", "SI", "Y", "YES", "TRUE", ".T."})
        if (t == si) return true;
    for (const char* no : {"0", "F", "N", "NO", "FALSE", ".F."})
        if (t == no) return false;
    return std::nullopt;
}

}  // namespace

bool derechoUsuario(std::string_view columna, const Value& v) {
    const std::optional<bool> claro = logicoClaro(v);
    // EsAdmin grants; the other two take away.
    if (upperAscii(columna) == "ESADMIN") return claro.value_or(false);
    return claro.value_or(true);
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
    // Silently first: the password of the last login accepted in this run,
    // with the system's user name and with the name it was accepted with (a
    // person who logs in under another name is not asked again for each file).
    const std::string ultimo = cLoginName_;
    setLoginName(userName());
    if (lLoginSilencioso_) {
        if (CheckLogin(cLoginName(), cLoginPassword())) return true;
        if (!ultimo.empty() && ultimo != userName() && CheckLogin(ultimo, cLoginPassword())) return true;
    }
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
    setUserAdmin(derechoUsuario("EsAdmin", fila[0]));
    setUserReadOnly(derechoUsuario("SoloLectura", fila[1]));
    setUserNoExport(derechoUsuario("Exportacion", fila[2]));
    return true;
}

}  // namespace tallyra
