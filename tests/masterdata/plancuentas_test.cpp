// The chart's rules: a typed code widened and checked as the account dialogs
// do when the code field is left, the new-account dialog's proposals, and
// the checks of a grouping account.
#include <gtest/gtest.h>

#include "core/text.h"
#include "masterdata/plancuentas.h"
#include "masterdata_fixture.h"

namespace tallyra::test {
namespace {

using Cuentas = MaestrosTest;

// Each typed code is checked by revisaCodigoCuenta against the fixture's chart. A short code is
// padded to ten digits with zeros on the right (4300 → 4300000000). A five-digit one keeps its
// first four digits and puts its last at the end (43012 → 4301000002). Ten digits stay as typed,
// and "0" is returned unwidened.
TEST_F(Cuentas, ATypedCodeIsWidenedAndMustBeNewUnderAGroupingAccount) {
    struct Caso {
        const char* tecleado;
        const char* codigo;
        std::string error;
    };
    // The error column holds the converted message, with "" where the code is accepted.
    const Caso casos[] = {
        {"4300", "4300000000", ansi(u8"Ya existe una cuenta con dicho código")},
        {"4301", "4301000000", ""},
        {" 43012 ", "4301000002", ""},
        {"4309999999", "4309999999", ""},
        {"999", "9990000000", ansi(u8"No se encontró la cuenta de agrupación 999")},
        {"0", "0", ansi(u8"No se encontró la cuenta de agrupación 0")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        CodigoCuentaRevisado r = revisaCodigoCuenta(srv, c.tecleado);
        EXPECT_EQ(r.codigo, c.codigo);
        // value_or("") lets an accepted code, which has no error, compare equal to "".
        EXPECT_EQ(r.error.value_or(""), c.error);
    }
}

TEST_F(Cuentas, TheNewAccountDialogProposesTheNextCodeOfEachKind) {
    // An empty chart: the series followed by zeros, with their natures.
    sinCuentas();
    // The order must follow the ClaseCuenta values 0 to 5, since the loop casts the index to the
    // kind. Each entry is that kind's series followed by zeros and its nature, D or H.
    const std::pair<const char*, const char*> vacio[] = {{"4300000000", "D"}, {"4000000000", "H"},
                                                         {"4400000000", "D"}, {"4100000000", "H"},
                                                         {"4650000000", "H"}, {"5510000000", "D"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kClasesCuenta[i]);
        PropuestaCuenta p = propuestaCuenta(srv, static_cast<ClaseCuenta>(i));
        EXPECT_EQ(p.codigo, vacio[i].first);
        EXPECT_EQ(p.tipo, vacio[i].second);
    }
    // With one account already in a series, the proposal is the code after it: 4300000017 gives
    // 4300000018. The nature stays that of the kind (D for customers, H for workers).
    cuenta("4300000017", "Cliente diecisiete");
    cuenta("4650000003", "Trabajador tres", "H");
    EXPECT_EQ(propuestaCuenta(srv, ClaseCuenta::Cliente).codigo, "4300000018");
    EXPECT_EQ(propuestaCuenta(srv, ClaseCuenta::Cliente).tipo, "D");
    EXPECT_EQ(propuestaCuenta(srv, ClaseCuenta::Trabajador).codigo, "4650000004");
    EXPECT_EQ(propuestaCuenta(srv, ClaseCuenta::Trabajador).tipo, "H");
}

TEST_F(Cuentas, AGroupingAccountNeedsANewCodeAndAName) {
    using Campo = RechazoAgrupacion::Campo;
    struct Caso {
        bool alta;
        const char* codigo;
        const char* nombre;
        std::string mensaje;  // "" accepted
        Campo campo;
    };
    // Campo is only compared when the check rejects. The accepted rows carry Campo::Codigo just to
    // fill the field.
    const Caso casos[] = {
        {true, "", "Nueva", ansi(u8"No puede dejar el campo 'Código' en blanco"), Campo::Codigo},
        {true, "430", "Clientes", ansi(u8"Ya existe una cuenta con dicho código"), Campo::Codigo},
        {true, "4399", "  ", "No puede dejar el campo 'Nombre' en blanco", Campo::Nombre},
        {true, "4399", "Clientes varios", "", Campo::Codigo},
        // Editing: the code is the row's own.
        {false, "430", "Clientes", "", Campo::Codigo},
        {false, "430", "", "No puede dejar el campo 'Nombre' en blanco", Campo::Nombre},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.nombre);
        auto r = revisaCuentaAgrupacion(srv, c.alta, c.codigo, c.nombre);
        // An empty result means accepted, so it compares as "".
        EXPECT_EQ(r ? r->mensaje : "", c.mensaje);
        if (r) {
            EXPECT_EQ(r->campo, c.campo);
        }
    }
    // Only "D" maps to Debe. Anything else, even an empty nature, maps to Haber.
    EXPECT_EQ(nombreTipo("D"), "Debe");
    EXPECT_EQ(nombreTipo("H"), "Haber");
    EXPECT_EQ(nombreTipo(""), "Haber");
}

}  // namespace
}  // namespace tallyra::test
