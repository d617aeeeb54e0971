// The rules of the company's user table (see usuarios.h).
#include "shell/usuarios.h"

#include <algorithm>
#include <cstdlib>

#include "core/text.h"
#include "core/value.h"
#include "framework/dataconnection.h"
#include "services/login.h"

namespace tallyra {

namespace {

// A full administrator is an administrator without read-only access; both counts below use only
// this test.
bool esAdminCompleto(const UsuarioFila& u) { return u.esAdmin && !u.soloLectura; }

// A code as a number; codes that are not numbers count as 0.
long numero(const std::string& codigo) {
    // strtol reads the leading digits: "12" and "12a" both give 12, while "abc" or "" leave end at
    // the start and give 0.
    char* end = nullptr;
    long n = std::strtol(codigo.c_str(), &end, 10);
    return end && end != codigo.c_str() ? n : 0;
}

}  // namespace

std::vector<UsuarioFila> leeUsuarios(DataConnection& conn) {
    RowSet rs;
    std::vector<UsuarioFila> out;
    // A failed query returns an empty list, the same result as a table with no rows.
    if (!conn.query("SELECT Codigo, Nombre, EsAdmin, SoloLectura FROM Usuarios ORDER BY Codigo", {}, rs))
        return out;
    for (const Value& row : rs.rows->items) {
        const ArrayData* a = row.arrayData();
        // Rows with fewer than the four selected columns are skipped, not reported.
        if (!a || a->items.size() < 4) continue;
        out.push_back({textoUsuario(a->items[0]), textoUsuario(a->items[1]), derechoUsuario("EsAdmin", a->items[2]),
                       derechoUsuario("SoloLectura", a->items[3])});
    }
    return out;
}

std::string siguienteCodigoUsuario(const std::vector<UsuarioFila>& usuarios) {
    long mayor = 0;
    // Starts from 0, so an empty list or codes that are all non-numeric give "1". Codes "1", "2"
    // and "10" give 10 and so "11", where text order would have picked "2".
    for (const UsuarioFila& u : usuarios) mayor = std::max(mayor, numero(u.codigo));
    return std::to_string(mayor + 1);
}

int adminsCompletos(const std::vector<UsuarioFila>& usuarios, const UsuarioFila& cambiado) {
    int n = 0;
    bool visto = false;
    for (const UsuarioFila& u : usuarios) {
        // The user whose code matches stands in with the new values. An empty code never matches,
        // so a new user is added once at the end. For example, with full admins 1 and 2, making 2
        // read-only gives 1.
        if (!cambiado.codigo.empty() && u.codigo == cambiado.codigo) {
            visto = true;
            n += esAdminCompleto(cambiado);
        } else {
            n += esAdminCompleto(u);
        }
    }
    if (!visto) n += esAdminCompleto(cambiado);
    return n;
}

int adminsCompletosSin(const std::vector<UsuarioFila>& usuarios, std::string_view codigo) {
    return static_cast<int>(std::count_if(usuarios.begin(), usuarios.end(), [&](const UsuarioFila& u) {
        // For example, with full admins "1" and "3", leaving out "3" gives 1 and leaving out "5"
        // gives 2.
        return u.codigo != codigo && esAdminCompleto(u);
    }));
}

std::string msgSinAdminCompleto() { return "Debe existir al menos un usuario con derechos de administrador completos"; }
std::string msgClaveVacia() { return ansi(u8"Debe de introducir al menos un carácter en la contraseña"); }
std::string msgPrimerUsuario() { return "No se puede suprimir el primer usuario de la empresa"; }
std::string msgNombreVacio() { return "Debe introducir el nombre del usuario"; }
std::string msgNombreRepetido() { return "Ya existe un usuario con ese nombre"; }

std::optional<UsuarioRechazo> compruebaUsuario(const std::vector<UsuarioFila>& usuarios, bool alta,
                                               const UsuarioFila& fila, std::string_view clave) {
    using Campo = UsuarioRechazo::Campo;
    // Only an edit can take the last full administrator away; a new user cannot lower the count,
    // so an alta skips this. The checks stop at the first refusal, and an edit's name and password
    // are not checked here.
    if (!alta && adminsCompletos(usuarios, fila) == 0) return UsuarioRechazo{msgSinAdminCompleto(), Campo::Opciones};
    if (alta) {
        // A user logs in by name: it must have one, and no other user may share it.
        if (fila.nombre.empty()) return UsuarioRechazo{msgNombreVacio(), Campo::Nombre};
        // The comparison is exact: " Ana" and "Ana" differ unless both have been trimmed by
        // nombreUsuario.
        for (const UsuarioFila& u : usuarios)
            if (u.nombre == fila.nombre) return UsuarioRechazo{msgNombreRepetido(), Campo::Nombre};
        if (clave.empty()) return UsuarioRechazo{msgClaveVacia(), Campo::Clave};
    }
    return std::nullopt;
}

std::optional<std::string> compruebaBorrado(const std::vector<UsuarioFila>& usuarios, std::string_view codigo) {
    if (usuarios.size() <= 1) return std::nullopt;  // the last user may go: the company opens without login
    // The code is compared as text, so only "1" is protected and "01" is not.
    if (codigo == "1") return msgPrimerUsuario();
    // Nobody may be left without the means to manage users.
    if (adminsCompletosSin(usuarios, codigo) == 0) return msgSinAdminCompleto();
    return std::nullopt;
}

std::string nombreUsuario(std::string_view nombre) {
    // Only spaces and tabs are trimmed: "  Ana\t" gives "Ana", and a name made only of blanks
    // gives "".
    std::size_t a = nombre.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    std::size_t b = nombre.find_last_not_of(" \t");
    return std::string(nombre.substr(a, b - a + 1));
}

std::string textoUsuario(const Value& v) {
    const Value& d = v.deref();
    if (d.isText()) return d.asText();
    // A numeric code 7 gives "7".
    if (d.isNumber()) return std::to_string(d.asInteger());
    return {};
}

}  // namespace tallyra
