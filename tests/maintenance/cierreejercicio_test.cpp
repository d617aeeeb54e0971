// What the year-end dialogs decide, on a real company file: the
// regularization dialog's proposals, its date and account fields, the runs
// of both dialogs with what they tell and the title they set, and the undo
// commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "maintenance/cierreejercicio.h"
#include "masterdata/busquedas.h"
#include "services/companyui.h"
#include "yearend_fixture.h"

using namespace tallyra;

namespace {

// The account selector as a user answers it: the filter it was opened on
// (code or name) is kept; a name "NADA..." is cancelled, anything else
// chooses 1290000000.
class Selector : public Selectores {
public:
    std::vector<std::string> filtros;
    std::optional<std::pair<std::string, std::string>> SelCuenta(TContaServicios&, const SelCuentaPeticion& p) override {
        filtros.push_back(p.filtroCodigo.empty() ? p.filtroNombre : p.filtroCodigo);
        if (p.filtroNombre.rfind("NADA", 0) == 0) return std::nullopt;
        return std::make_pair(std::string("1290000000"), std::string("Resultado del ejercicio"));
    }
    Record SelTercero(TContaServicios&, const SelTerceroPeticion&) override { return {}; }
};

// The main window's title as the processes set it.
class Titulo : public CompanyUi {
public:
    std::string title;
    void setTitle(const std::string& t) override { title = t; }
    bool closePages() override { return true; }
    bool login(TContaServicios&, const std::string&, const std::string&) override { return false; }
    long choose(const std::string&, int, const std::vector<Column>&,
                const std::vector<std::vector<std::string>>&) override {
        return -1;
    }
};

class CierreEjercicioTest : public test::YearEndTest {
protected:
    void SetUp() override {
        YearEndTest::SetUp();
        if (HasFatalFailure()) return;
        srv.SetCompanyUi(&titulo);
        asiento(dayNumber(2023, 3, 1), {{"6000000000", "D", 500}, {"4000000000", "H", 500}});
        asiento(dayNumber(2023, 6, 1), {{"5720000000", "D", 900}, {"7000000000", "H", 900}});
        recorder.messages.clear();
    }
    void TearDown() override {
        srv.SetCompanyUi(nullptr);
        YearEndTest::TearDown();
    }
    Regularizacion dialogo() { return Regularizacion(srv); }
    int vecesDicho(const std::string& texto) {
        int n = 0;
        for (const auto& m : recorder.messages) n += m.text == texto;
        return n;
    }

    Titulo titulo;
};

TEST_F(CierreEjercicioTest, RegularizationProposals) {
    Regularizacion r = dialogo();
    EXPECT_EQ(r.anio, 2023);
    EXPECT_EQ(r.fecha, dayNumber(2023, 12, 31));
    EXPECT_EQ(r.cuenta, "1290000000");
    EXPECT_EQ(r.nombre, "Resultado del ejercicio");
    EXPECT_EQ(r.descripcion, ansi(u8"Regularización del ejercicio"));

    // A company without the account opens with the account fields empty.
    db().Execute("DELETE FROM Cuentas WHERE Codigo = '1290000000'");
    Regularizacion sin = dialogo();
    EXPECT_EQ(sin.cuenta, "");
    EXPECT_EQ(sin.nombre, "");
}

TEST_F(CierreEjercicioTest, DateAndAccountFields) {
    Regularizacion r = dialogo();
    struct Fecha {
        std::int32_t fecha;
        bool valida;
    };
    for (const Fecha& f : std::vector<Fecha>{{dayNumber(2023, 1, 1), true},
                                             {dayNumber(2023, 12, 31), true},
                                             {dayNumber(2024, 12, 31), false},
                                             {dayNumber(2022, 12, 31), false},
                                             {kEmptyDay, false}}) {
        recorder.messages.clear();
        EXPECT_EQ(r.ValidaFecha(f.fecha), f.valida) << f.fecha;
        EXPECT_EQ(recorder.messages.size(), f.valida ? 0u : 1u);
        if (!f.valida) {
            EXPECT_EQ(recorder.last(), "Fecha fuera de rango");
        }
    }

    // Leaving the account field: (typed, code then shown, name then shown).
    struct Cuenta {
        std::string tecleado, cuenta, nombre;
    };
    r.nombre = "Antes";
    for (const Cuenta& c : std::vector<Cuenta>{
             {"129", "129", "Antes"},                                   // too short: left as typed
             {"1290", "1290000000", "Resultado del ejercicio"},         // widened and found
             {"572", "572", "Resultado del ejercicio"},                 // short again: the name stays
             {"1299", "1299000000", ""},                                // widened, not found: name cleared
             {"5720000000", "5720000000", ansi(u8"Bancos e instituciones de crédito c/c vista, euros")}}) {
        r.SaleCuenta(c.tecleado);
        EXPECT_EQ(r.cuenta, c.cuenta) << c.tecleado;
        EXPECT_EQ(r.nombre, c.nombre) << c.tecleado;
    }

    // The "..." button opens the selector on the code typed, even one that
    // names an account; a cancel changes nothing. An unknown code left in the
    // field opens it too, and what is chosen there is taken.
    Selector selector;
    Selectores* antes = setSelectores(&selector);
    r.SeleccionaCuenta(" 57");
    r.SeleccionaCuenta("nada");
    EXPECT_EQ(r.cuenta, "1290000000");
    EXPECT_EQ(r.nombre, "Resultado del ejercicio");
    r.SaleCuenta("1299");
    EXPECT_EQ(r.cuenta, "1290000000");
    setSelectores(antes);
    EXPECT_EQ(selector.filtros, (std::vector<std::string>{"57%", "NADA%", "1299000000%"}));
}

TEST_F(CierreEjercicioTest, RunsTellWhatHappenedAndTheTitleFollowsTheYear) {
    const std::string exito = ansi(u8"Proceso realizado con éxito");
    Regularizacion r = dialogo();
    bool ok = r.Ejecuta();
    r.Informa(ok);
    ASSERT_TRUE(ok) << srv.cErrorMsg;
    EXPECT_EQ(vecesDicho(exito), 1);
    EXPECT_EQ(recorder.messages.back().kind, "info");
    // A second one is refused by the data services, which say why: no success.
    ok = r.Ejecuta();
    r.Informa(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(vecesDicho(exito), 1);

    // A close that fails: its reason, told once (no second, empty box).
    CierreEjercicio c(srv);
    EXPECT_EQ(c.descCierre, "Cierre del ejercicio");
    EXPECT_EQ(c.descApertura, "Apertura del ejercicio");
    c.descApertura.clear();
    recorder.messages.clear();
    ok = c.Ejecuta();
    c.Informa(ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find("Cierre contable"), std::string::npos);
    EXPECT_NE(recorder.messages[0].text.find(ansi(u8"Grabación de asiento de apertura")), std::string::npos);
    EXPECT_EQ(titulo.title, "");

    c.descApertura = "Apertura del ejercicio";
    ok = c.Ejecuta();
    c.Informa(ok);
    ASSERT_TRUE(ok) << srv.cErrorMsg;
    EXPECT_EQ(titulo.title, "Tallyra Local - Empresa.db (2024)");
    EXPECT_EQ(recorder.last(), exito);

    // The undo of the close puts the title back a year; the regularization's
    // undo tells its success.
    // Each asks first; "No" leaves everything.
    recorder.messages.clear();
    EXPECT_FALSE(ProcAnulaCierre(srv));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, "yesno");
    EXPECT_EQ(recorder.messages[0].text, preguntaAnulaCierre());
    EXPECT_EQ(srv.Periodo(), 2024);
    recorder.answers = {true};
    ASSERT_TRUE(ProcAnulaCierre(srv));
    EXPECT_EQ(titulo.title, "Tallyra Local - Empresa.db (2023)");
    EXPECT_EQ(recorder.last(), exito);
    recorder.messages.clear();
    EXPECT_FALSE(ProcAnulRegul(srv));
    EXPECT_EQ(recorder.last(), preguntaAnulaRegul());
    EXPECT_FALSE(lineas("R").empty());
    recorder.answers = {true};
    ASSERT_TRUE(ProcAnulRegul(srv));
    EXPECT_EQ(recorder.last(), exito);
    EXPECT_TRUE(lineas("R").empty());

    // Nothing to undo any more: refused, said once, nothing told as success.
    recorder.messages.clear();
    recorder.answers = {true};
    EXPECT_FALSE(ProcAnulaCierre(srv));
    EXPECT_EQ(vecesDicho(exito), 0);
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_EQ(recorder.messages.size(), 2u);
    recorder.messages.clear();
    recorder.answers = {true};
    EXPECT_FALSE(ProcAnulRegul(srv));
    EXPECT_EQ(vecesDicho(exito), 0);
    EXPECT_EQ(recorder.messages.size(), 2u);
    EXPECT_NE(recorder.last().find(ansi(u8"No hay ninguna regularización del ejercicio 2023 que anular.")),
              std::string::npos)
        << recorder.last();
}

TEST_F(CierreEjercicioTest, UndoQuestions) {
    EXPECT_EQ(preguntaAnulaRegul(), ansi(u8"¿Desea anular la regularización del ejercicio activo?"));
    EXPECT_EQ(preguntaAnulaCierre(),
              ansi(u8"¡Atención! Este proceso implica el borrado del diario de apertura\r\n"
                   u8"del ejercicio en curso, del diario de cierre del ejercicio anterior\r\n"
                   u8"y cambiar el ejercicio activo a un año antes. Es muy recomendable\r\n"
                   u8"que realice una copia de seguridad antes de lanzar este proceso.\r\n\r\n"
                   u8"¿Desea continuar?"));
}

}  // namespace
