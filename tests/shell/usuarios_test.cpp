// The rules of the user table without windows: names as stored, the code
// of a new user, the checks before a user is saved or deleted (nobody may be
// left without a full administrator), and the rights refusals with their
// messages.
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/text.h"
#include "shell/derechos.h"
#include "shell/shellservices.h"
#include "shell/shell_test_support.h"
#include "shell/usuarios.h"

namespace tallyra {
namespace {

TEST(Usuarios, NamesAreStoredWithoutSurroundingBlanks) {
    EXPECT_EQ(nombreUsuario("  Ana Mar\xED" "a \t"), "Ana Mar\xED" "a");
    EXPECT_EQ(nombreUsuario("   "), "");
}

TEST(Usuarios, NewUsersAreNumberedAboveTheHighestCode) {
    EXPECT_EQ(siguienteCodigoUsuario({}), "1");
    // Codes are text: "10" is above "9".
    std::vector<UsuarioFila> u = {{"1", "a"}, {"9", "b"}, {"10", "c"}, {"2", "d"}};
    EXPECT_EQ(siguienteCodigoUsuario(u), "11");
}

TEST(Usuarios, SavingNeverLeavesTheCompanyWithoutAFullAdministrator) {
    using Campo = UsuarioRechazo::Campo;
    const std::vector<UsuarioFila> usuarios = {
        {"1", "ADMIN", true, false},  // the one full administrator
        {"2", "LECTOR", true, true},  // an administrator who may only read
        {"3", "ANA", false, false},
    };
    struct Case {
        const char* what;
        bool alta;
        UsuarioFila fila;
        const char* clave;
        std::string mensaje;  // "" when accepted
        Campo campo = Campo::Opciones;
    } cases[] = {
        {"demoting the last full administrator", false, {"1", "ADMIN", false, false}, "", msgSinAdminCompleto()},
        {"making it read-only", false, {"1", "ADMIN", true, true}, "", msgSinAdminCompleto()},
        {"keeping it without a new password", false, {"1", "ADMIN", true, false}, "", ""},
        {"another user changed", false, {"3", "ANA", false, true}, "", ""},
        {"promoting another first", false, {"2", "LECTOR", true, false}, "", ""},
        {"a new user without password", true, {"", "LUIS", false, false}, "", msgClaveVacia(), Campo::Clave},
        {"a new user without name", true, {"", "", false, false}, "x", msgNombreVacio(), Campo::Nombre},
        {"a new user with a name in use", true, {"", "ANA", false, false}, "x", msgNombreRepetido(), Campo::Nombre},
        {"a new user", true, {"", "LUIS", false, true}, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = compruebaUsuario(usuarios, c.alta, c.fila, c.clave);
        if (c.mensaje.empty()) {
            EXPECT_FALSE(r.has_value());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->mensaje, c.mensaje);
            EXPECT_EQ(r->campo, c.campo);
        }
    }
    EXPECT_EQ(msgSinAdminCompleto(), "Debe existir al menos un usuario con derechos de administrador completos");
    EXPECT_EQ(msgClaveVacia(), ansi(u8"Debe de introducir al menos un carácter en la contraseña"));
    // With a second full administrator the first may step down.
    std::vector<UsuarioFila> dos = usuarios;
    dos[2].esAdmin = true;
    EXPECT_FALSE(compruebaUsuario(dos, false, {"1", "ADMIN", false, false}, "").has_value());
}

TEST(Usuarios, DeletingKeepsTheFirstUserAndAFullAdministratorWhileOthersExist) {
    std::vector<UsuarioFila> usuarios = {{"1", "ADMIN", false, false}, {"2", "JEFA", true, false}, {"3", "ANA"}};
    EXPECT_EQ(compruebaBorrado(usuarios, "1"), msgPrimerUsuario());
    EXPECT_EQ(msgPrimerUsuario(), "No se puede suprimir el primer usuario de la empresa");
    // User 2 is the only full administrator left.
    EXPECT_EQ(compruebaBorrado(usuarios, "2"), msgSinAdminCompleto());
    EXPECT_FALSE(compruebaBorrado(usuarios, "3").has_value());
    // The last user may go: the company then opens without login.
    EXPECT_FALSE(compruebaBorrado({{"1", "ADMIN", true, false}}, "1").has_value());
}

TEST(Derechos, EachRefusalShowsItsMessageInAStopBox) {
    ScopedRecordingInteraction ui;
    RightsServices none;
    none.readOnly = true;
    none.noExport = true;
    struct Case {
        Derecho derecho;
        std::u8string mensaje;
    } cases[] = {
        {Derecho::Escritura, u8"No tiene derechos suficientes para realizar esa acción"},
        {Derecho::Administrador, u8"Sólo los administradores pueden acceder a esta opción"},
        {Derecho::SuperUsuario, u8"Sólo los super usuarios pueden acceder a esta opción"},
        {Derecho::Recepcion, u8"Debe ser super usuario para poder utilizar esta opción"},
        {Derecho::Exportacion, u8"No tiene suficientes derechos para realizar esta acción"},
    };
    RightsServices all;
    all.admin = all.super = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(ansi(c.mensaje));
        ui.messages.clear();
        EXPECT_FALSE(compruebaDerecho(&none, c.derecho));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "stop");
        EXPECT_EQ(ui.messages[0].text, ansi(c.mensaje));
        // Asked silently, nothing is shown.
        EXPECT_FALSE(compruebaDerecho(&none, c.derecho, false));
        EXPECT_TRUE(compruebaDerecho(&all, c.derecho));
        EXPECT_EQ(ui.messages.size(), 1u);
        // Without data services nobody has any right.
        EXPECT_FALSE(tieneDerecho(nullptr, c.derecho));
    }
}

}  // namespace
}  // namespace tallyra
