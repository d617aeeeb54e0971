// User passwords and the login dialog's attempt rule. A user's password is
// kept as the MD5 digest of the name, ";" and the password, taken over the
// Windows-1252 bytes (so that files written on other systems compare equal)
// and written as 32 lower-case hexadecimal digits. The users page stores it,
// the login compares it.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

class TContaServicios;
class Value;

// What a read-only user is told when refused: "No tiene derechos suficientes
// para realizar esa acción".
std::string msgSinDerechoEscritura();

// MD5 of name + ";" + password, 32 lower-case hexadecimal digits.
std::string passwordDigest(std::string_view nombre, std::string_view clave);

// A column of the user table (EsAdmin, SoloLectura, Exportacion) as the
// login enforces it, whatever a hand edit left there: EsAdmin, which grants,
// only when plainly yes (true, a number other than 0, "1", "T", "S", "SI",
// "Y", "YES", "TRUE", ".T.", any case); SoloLectura and Exportacion, which
// take a right away, unless plainly no (false, 0, "0", "F", "N", "NO",
// "FALSE", ".F."). Nobody gains a right a stored value did not plainly give.
bool derechoUsuario(std::string_view columna, const Value& v);

// The login dialog's attempts: each one is checked with CheckLogin; a wrong
// one is told to try again until the fourth, which ends the dialog.
class LoginAttempts {
public:
    static constexpr int kMaxIntentos = 4;
    enum class Result { Accepted, Retry, Exhausted };

    explicit LoginAttempts(TContaServicios& srv) : srv_(srv) {}
    // Checks one attempt and tells the user when it failed ("Usuario y/o
    // clave incorrectos. ..."): to try again, or that no tries are left.
    Result attempt(const std::string& nombre, const std::string& clave);
    int nIntento() const { return nIntento_; }

private:
    TContaServicios& srv_;
    int nIntento_ = 0;
};

}  // namespace tallyra
