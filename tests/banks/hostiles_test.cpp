// Scripts that arrive from outside, each crafted to end the program, hang it
// or outlast its bound, in every place a script runs: a bank rule, a tax
// model's calculation and a user process (stopped by the person after the
// same bound). Each ends with its error within the bound and a second, the
// books are as they were, and the program goes on with the next.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "banks/importacion.h"
#include "banks/movimientos_fixture.h"
#include "core/text.h"
#include "scripting/procesousuario.h"
#include "scripting/scrconta.h"
#include "scripting/tscript.h"
#include "services/maestros_fixture.h"
#include "taxreturns/taeatmodelo.h"

namespace tallyra::test {
namespace {

using Reloj = std::chrono::steady_clock;
constexpr auto kLimite = std::chrono::milliseconds(1000);

enum Lugar { kRegla, kModelo, kProceso };
const char* const kLugares[] = {"rule", "model", "process"};

// What a case must end with in a place: kParado, stopped by the bound (the
// person's stop for a process); kBien, it ends by itself without an error
// (a rule without an entry); else a text its error holds; kNoAplica, the
// case does not run there.
const std::string kParado = "<stopped>";
const std::string kBien = "<ends>";
const std::string kNoAplica = "<n/a>";

struct Hostil {
    const char* que;
    std::string directivas;  // before the function
    std::string cuerpo;      // the function's statements
    std::string regla, modelo, proceso;
};

class Hostiles : public EmpresaTest {
protected:
    void SetUp() override {
        EmpresaTest::SetUp();
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        scripting::registerContaBindings();
        for (const char* c : {"5720000001", "6280000000"})
            exec("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                 {Value::text(c), Value::text(std::string("Cuenta ") + c)});
        linea(9001, "2024-01-10", kBanco, "D", 1500.00);
        linea(9001, "2024-01-10", "6280000000", "H", 1500.00);
        carpeta = ansiToPath(srv.cScriptDir());
        std::filesystem::create_directories(carpeta);
    }

    std::string libros() { return volcado({"Apuntes", "Cuentas", "Saldos", "Facturas", "BancosAuto"}); }

    // The rule's message for the movement.
    std::string regla(const std::string& texto) {
        ImportacionBancaria imp(srv);
        imp.cCuenta = kBanco;
        imp.cDiario = "1";
        imp.Limite.maximo = kLimite;
        ReglaBancaria r;
        r.alias = "HOSTIL";
        r.tipo = 2;
        r.cptoComun = "02";
        r.script = texto;
        std::string mensaje;
        EXPECT_EQ(imp.Construye(r, movimientoLuz(), false, mensaje), nullptr);
        return mensaje;
    }

    // The calculation's messages (the stop box), "" when it succeeded.
    std::string modelo(const std::string& precalculo) {
        exec("DELETE FROM Modelos WHERE Modelo = 999");
        exec("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, PreCalc, PostCalc, Exportable, Inactivo) "
             "VALUES (999, 1, 'Hostil', 1, ?, '', 0, 0)",
             {Value::text(precalculo)});
        auto m = TAeatModelo::New(srv, 999, 1);
        m->LoadData(2024, "1T");
        m->Limite.maximo = kLimite;
        ui.messages.clear();
        const bool ok = m->Calculate();
        m->End();
        std::string texto;
        for (const auto& msg : ui.messages)
            if (msg.kind == "stop") texto += msg.text;
        EXPECT_EQ(ok, texto.empty()) << texto;
        return texto;
    }

    // The process's end: kParado when the person's stop (after the bound)
    // ended it, else its error ("" when none).
    std::string proceso(const std::string& texto) {
        scripting::ProcesoUsuario p(scripting::programScripts(), srv.cScriptDir());
        const Reloj::time_point inicio = Reloj::now();
        auto gancho = p.ganchoNormal([&] {
            if (Reloj::now() - inicio >= kLimite) p.pideParada();
        });
        scripting::TextConsole consola;
        auto r = p.ejecuta(texto, &srv, &consola, gancho);
        if (r.fin == scripting::ProcesoUsuario::Fin::Abortado) return kParado;
        return p.oScript().cError;
    }

    std::filesystem::path carpeta;
};

TEST_F(Hostiles, EveryPlaceEndsTheScriptWithinItsBoundAndKeepsTheBooks) {
    // Each file includes the next ten times, six levels deep.
    for (int n = 1; n <= 6; ++n) {
        std::ofstream f(carpeta / ("arbol" + std::to_string(n) + ".ch"), std::ios::binary);
        for (int k = 0; k < 10; ++k) f << "#include \"arbol" << n + 1 << ".ch\"\r\n";
    }
    std::ofstream(carpeta / "arbol7.ch", std::ios::binary) << "#define HOJA 1\r\n";
    std::ofstream(carpeta / "grande.ch", std::ios::binary) << std::string(2 << 20, '*') << "\r\n";
    const std::filesystem::path fifo = carpeta / "tuberia.txt";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string linea = "   x := {1";
    while (linea.size() < (3u << 20)) linea += ",1";
    linea += "}";

    const std::string parado = kParado, bien = kBien, na = kNoAplica;
    const std::string creciente = "Preprocessor rules grow the statement";
    const Hostil casos[] = {
        {"a define that doubles at each substitution", "#define D(x) D(x+x)\r\n", "   x := D(1)", creciente, creciente,
         creciente},
        {"a translation that doubles at each substitution", "#xtranslate QQ(<x,...>) => QQ(<x>, <x>)\r\n",
         "   x := QQ(1)", creciente, creciente, creciente},
        {"a tree of includes", "#include \"arbol1.ch\"\r\n", "   x := HOJA", "Too many #include files read",
         "Too many #include files read", "Too many #include files read"},
        {"an include past the script bound", "#include \"grande.ch\"\r\n", "   x := 1", "#include file too large",
         "#include file too large", "#include file too large"},
        {"an include of a device", "#include \"/dev/zero\"\r\n", "   x := 1", "Can't open #include file",
         "Can't open #include file", "Can't open #include file"},
        {"a three-megabyte line", "", linea, ansi(u8"ocupa más de 1 MB: no se admite"),
         ansi(u8"ocupa más de 1 MB: no se admite"), parado},
        {"a wildcard match that backtracks", "",
         "   x := hb_WildMatch('*' + Replicate('a', 2000) + 'b', Replicate('a', 3000000))", parado, parado, parado},
        {"a replacement of many texts", "",
         "   LOCAL a := {}, i\r\n   FOR i := 1 TO 100000\r\n      AAdd(a, 'a' + Str(i))\r\n   NEXT\r\n"
         "   x := hb_StrReplace(Replicate('a', 1000000), a, a)",
         parado, parado, parado},
        {"a text past the text bound", "", "   x := Replicate('ab', 200000000)",
         "Desbordamiento de cadena", "Desbordamiento de cadena", "Desbordamiento de cadena"},
        {"line breaks that grow past the text bound", "",
         "   x := MemoTran(Replicate(Chr(13) + Chr(10), 1000000), Space(300))", "Desbordamiento de cadena",
         "Desbordamiento de cadena", "Desbordamiento de cadena"},
        {"a FIFO read whole", "", "   x := MemoRead('" + pathToAnsi(fifo) + "')", msgSinScript(), bien, bien},
        {"sub-accounts made in a loop", "",
         "   LOCAL n := 0\r\n   DO WHILE .T.\r\n      n++\r\n      oConta:NuevaCuenta('628' + StrZero(n, 7), 'Hostil')\r\n"
         "   ENDDO",
         parado, na, na},
    };
    const std::string antes = libros();
    for (const Hostil& c : casos) {
        for (Lugar lugar : {kRegla, kModelo, kProceso}) {
            const std::string& espera = lugar == kRegla ? c.regla : lugar == kModelo ? c.modelo : c.proceso;
            if (espera == kNoAplica) continue;
            SCOPED_TRACE(std::string(c.que) + " as a " + kLugares[lugar]);
            const Reloj::time_point inicio = Reloj::now();
            std::string fin;
            switch (lugar) {
                case kRegla:
                    fin = regla(c.directivas + "FUNCTION ScriptBancos( oReg, lAsistido )\r\n" + c.cuerpo +
                                "\r\nRETURN NIL\r\n");
                    break;
                case kModelo: fin = modelo(c.directivas + c.cuerpo); break;
                case kProceso:
                    fin = proceso(c.directivas + "FUNCTION ProcMain()\r\n" + c.cuerpo + "\r\nRETURN NIL\r\n");
                    break;
            }
            EXPECT_LT(Reloj::now() - inicio, kLimite + std::chrono::seconds(1));
            if (espera == kBien) {
                EXPECT_EQ(fin, lugar == kRegla ? msgSinScript() + "\r\n" : std::string());
            } else if (espera == kParado && lugar == kRegla) {
                EXPECT_EQ(fin, ansi(u8"El automatismo 'HOSTIL' superó el tiempo máximo de ejecución de los scripts "
                                    u8"(1 segundo) y se ha detenido\r\n"));
            } else if (espera == kParado && lugar == kModelo) {
                EXPECT_EQ(fin, ansi(u8"El cálculo del modelo 999 (Hostil) superó el tiempo máximo de ejecución de los "
                                    u8"scripts (1 segundo) y se ha detenido"));
            } else {
                EXPECT_NE(fin.find(espera), std::string::npos) << fin;
            }
            EXPECT_EQ(libros(), antes);
        }
    }
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace tallyra::test
