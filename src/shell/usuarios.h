// The rules of the company's user table that the users page and its dialog
// apply, kept apart from the widgets: the code a new user gets, the count of
// full administrators (administrators without read-only access) that a
// change or a deletion must leave, the checks before a user row is saved or
// deleted, and the form of a name as it is stored. A password is stored as
// the digest the login compares (passwordDigest, services/login.h). No Qt here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class DataConnection;
class Value;

// One user row as the rules see it.
struct UsuarioFila {
    std::string codigo;
    std::string nombre;
    bool esAdmin = false;
    bool soloLectura = false;
};

// The users of the company in code order; empty when the table cannot be read.
std::vector<UsuarioFila> leeUsuarios(DataConnection& conn);

// The code of a new user: one above the highest number in use ("1" for the
// first user). Codes are stored as text, so they are compared as numbers.
std::string siguienteCodigoUsuario(const std::vector<UsuarioFila>& usuarios);

// Users that are administrators without read-only access, taking the user
// `codigo` with the given values (a user not in the list is counted as new).
int adminsCompletos(const std::vector<UsuarioFila>& usuarios, const UsuarioFila& cambiado);
// The same without the user `codigo` (as when it is deleted).
int adminsCompletosSin(const std::vector<UsuarioFila>& usuarios, std::string_view codigo);

// The messages of the rules.
std::string msgSinAdminCompleto();   // "Debe existir al menos un usuario con derechos de administrador completos"
std::string msgClaveVacia();         // "Debe de introducir al menos un carácter en la contraseña"
std::string msgPrimerUsuario();      // "No se puede suprimir el primer usuario de la empresa"
std::string msgNombreVacio();        // a user needs a name
std::string msgNombreRepetido();     // another user has that name

// What saving a user must refuse, with the message and the field to focus:
// none when the row may be written.
struct UsuarioRechazo {
    enum class Campo { Nombre, Clave, Opciones };
    std::string mensaje;
    Campo campo = Campo::Opciones;
};
// `alta`: a new user; `fila` holds the dialog's values (its code is the
// edited user's, empty for a new one); `clave` the password typed.
std::optional<UsuarioRechazo> compruebaUsuario(const std::vector<UsuarioFila>& usuarios, bool alta,
                                               const UsuarioFila& fila, std::string_view clave);

// What deleting the user `codigo` must refuse: the first user while others
// exist, and the last full administrator while others exist.
std::optional<std::string> compruebaBorrado(const std::vector<UsuarioFila>& usuarios, std::string_view codigo);

// A name as it is stored and compared: without leading or trailing blanks.
std::string nombreUsuario(std::string_view nombre);

// A code or name column of the user table as text: the text, or a code read
// as a number written as its digits; "" for anything else.
std::string textoUsuario(const Value& v);

}  // namespace tallyra
