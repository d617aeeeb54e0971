// The rules of a closed year, of an entry saved without lines and of a
// posted amortization row, tried on every road that reaches them beside the
// pages: a user process (oConta), the entry and invoice objects, the
// cash-basis records and the table import. The company closed 2024 and works
// in 2025; a refused road says why, naming the year, entry or asset, and
// leaves the books exactly as they were.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "maintenance/impexp.h"
#include "maintenance/yearend_fixture.h"
#include "services/cierres.h"
#include "scripting/conta_fixture.h"
#include "test_support/libros.h"
#include "test_support/tempdir.h"

namespace tallyra::scripting::test {
namespace {

namespace fs = std::filesystem;
using tallyra::test::Foto;
using tallyra::test::fotoDe;

std::int32_t dia(int y, int m, int d) { return dayNumber(y, m, d); }

// Every table a closed year's books live in.
const std::vector<std::string> kLibros = {"Apuntes",     "Saldos",  "Facturas",       "CriterioCaja",
                                          "Retenciones", "Efectos", "ActivosApuntes", "Cierres",
                                          "Config"};

// 2024 is closed: a sale and an expense, a cash-basis invoice paid in part,
// a machine amortized for the year; 2025 has a sale, an invoice and the
// machine's amortization of the year.
class EjercicioCerrado : public ContaTest {
protected:
    void SetUp() override {
        ContaTest::SetUp();
        if (HasFatalFailure()) return;
        if (const char* antes = std::getenv("TEMP")) tempAntes = antes;
        setenv("TEMP", pathToAnsi(temp.path()).c_str(), 1);
        fichero = fs::path(pathToAnsi(srv.Fichero()));
        ASSERT_FALSE(fichero.empty());

        venta = asiento(dia(2024, 3, 1), "4300000001", "7000000000", 1000);
        gasto = asiento(dia(2024, 6, 1), "6000000000", "5720000001", 500);
        factura1 = factura("F-1", dia(2024, 4, 10), 300, true);
        ASSERT_EQ(srv.NuevoCriterioCaja(factura1, dia(2024, 5, 10), 121), TContaServicios::ResultadoCaja::Grabado);
        ASSERT_TRUE(db().ExecuteScript(
            "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) "
            "VALUES (1, 'Torno', '2024-01-01', 10000, 5, 1, 10);"
            "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (1, 2024, 1000, 365), "
            "(1, 2025, 1000, 365), (1, 2026, 8000, 365);"));
        ASSERT_TRUE(srv.ActivoGeneraDotEj(dia(2024, 12, 31))) << ui.last();
        ASSERT_TRUE(srv.Regulariza(dia(2024, 12, 31), "1290000000", "Regularizacion")) << ui.last();
        ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << ui.last();
        ASSERT_EQ(srv.Periodo(), 2025);

        venta25 = asiento(dia(2025, 2, 1), "4300000001", "7000000000", 200);
        factura2 = factura("F-2", dia(2025, 2, 10), 100, false);
        ASSERT_TRUE(srv.ActivoGeneraDotEj(dia(2025, 12, 31))) << ui.last();
        fila2025 = entero("SELECT Id FROM ActivosApuntes WHERE Periodo = 2025");
        dotacion2025 = entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2025");
        ASSERT_GT(dotacion2025, 0);

        // The books as they stand, to start every road from them.
        srv.cierra();
        fs::copy_file(fichero, temp.path() / "base.db");
        ASSERT_TRUE(srv.abre(fichero));
        ui.messages.clear();
    }
    void TearDown() override {
        if (tempAntes)
            setenv("TEMP", tempAntes->c_str(), 1);
        else
            unsetenv("TEMP");
        ContaTest::TearDown();
    }

    std::int64_t asiento(std::int32_t fecha, const char* debe, const char* haber, double importe) {
        auto a = srv.NuevoAsiento();
        a->dFecha = fecha;
        a->AddLinea({debe, "Apunte", "D", importe});
        a->AddLinea({haber, "Apunte", "H", importe});
        EXPECT_TRUE(a->GrabaAsiento()) << a->cError;
        return a->nAsiento;
    }

    // An issued invoice at 21 % to the customer, due in a month.
    std::int64_t factura(const char* numero, std::int32_t fecha, double base, bool criterioCaja) {
        auto f = srv.NuevaFactura();
        f->cTipo = "R";
        f->cDocum = numero;
        f->nSujeto = 8;
        f->cCtaSujeto = "4300000001";
        f->cConcepto = std::string("N/ Factura ") + numero;
        f->dFecha = f->dFechaOp = fecha;
        f->cTrasCta1 = "7000000000";
        f->nTrasImp1 = base;
        f->nCodIva1 = 1;
        f->nBase1 = base;
        f->nIva1 = Round(base * 0.21, 2);
        f->nFPagoID = 1;
        f->nPago1 = Round(base * 1.21, 2);
        f->dVto1 = fecha + 30;
        f->lCriterCaja = criterioCaja;
        EXPECT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
        return f->nAsiento;
    }

    // The books as the fixture left them.
    void restaura() {
        srv.cierra();
        fs::copy_file(temp.path() / "base.db", fichero, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(srv.abre(fichero));
        ui.messages.clear();
        scripts.console.text.clear();
    }

    // A file of the tables given, exported from a copy of the books changed
    // by `cambia` (run with the copy's 2024 open again, as a company that was
    // never closed would let it).
    std::string ficheroImportacion(const std::vector<std::string>& tablas,
                                   const std::function<void(TMyDataSource&)>& cambia) {
        const fs::path copia = temp.path() / "copia.db";
        fs::copy_file(temp.path() / "base.db", copia, fs::copy_options::overwrite_existing);
        tallyra::test::Servicios otra;
        EXPECT_TRUE(otra.abre(copia));
        otra.empresa().Execute("UPDATE Config SET Periodo = 2024");
        otra.oRSConfig().Refresh();
        cambia(otra.empresa());
        const std::string xml = pathToAnsi(temp.path() / "importacion.xml");
        ImpExp ie(otra);
        EXPECT_EQ(ie.Exporta(tablas, FormatoImpExp::Xml, true, xml), std::nullopt);
        otra.cierra();
        return xml;
    }

    // Imports the file over the company with "Actualizar registros
    // existentes": whether it reported success, and its log.
    std::pair<bool, std::string> importa(const std::vector<std::string>& tablas, const std::string& xml) {
        ImpExp ie(srv);
        EXPECT_EQ(ie.Importa(tablas, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml), std::nullopt);
        return {ie.lExito && ie.cLog.find(ansi(u8"Proceso terminado con éxito")) != std::string::npos, ie.cLog};
    }

    // A user process: what its one "?" printed, trimmed.
    std::string ejecuta(const std::string& texto) {
        scripts.console.text.clear();
        auto r = run(texto);
        EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
        std::string s = scripts.console.text;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
        while (!s.empty() && s.front() == '\r') s.erase(0, 2);
        return s;
    }

    TempDir temp;
    std::optional<std::string> tempAntes;
    fs::path fichero;
    std::int64_t venta = 0, gasto = 0, factura1 = 0, venta25 = 0, factura2 = 0, fila2025 = 0, dotacion2025 = 0;
};

// What a road answered: whether it took the write, and where it said why not.
struct Respuesta {
    bool aceptada = false;
    std::string dicho;
};

struct Camino {
    const char* regla;
    const char* camino;
    bool aceptada;         // the sound answer
    std::string nombra;    // what the refusal names (in what the road said)
    std::function<Respuesta()> anda;
};

TEST_F(EjercicioCerrado, EveryRoadMeetsTheRulesOfClosedYearsEmptyEntriesAndAmortizationRows) {
    const std::string n = std::to_string(venta), n25 = std::to_string(venta25);
    auto dicho = [this] { return ui.last(); };
    const std::vector<Camino> caminos = {
        // Closed year: deletions.
        {"closed year", "oConta:BorraAsiento", false, "2024",
         [&] { return Respuesta{ejecuta("? oConta:BorraAsiento(" + n + ")") == ".T.", dicho()}; }},
        {"closed year", "oConta:BorraDiario", false, "2024",
         [&] { return Respuesta{ejecuta("? oConta:BorraDiario('1', 0d20240301)") == ".T.", dicho()}; }},
        {"closed year", "data services BorraAsiento of the closing entry", false, "2024", [&] {
             const std::int64_t c = entero("SELECT AsientoCierre FROM Cierres WHERE Periodo = 2024");
             return Respuesta{srv.BorraAsiento(c), dicho()};
         }},
        // Closed year: an entry loaded and saved with a date of the open year.
        {"closed year, re-dating", "oConta entry object", false, "2024", [&] {
             return Respuesta{ejecuta("o := oConta:CargaAsiento(" + n + ")\r\no:dFecha := 0d20250115\r\n"
                                      "? o:GrabaAsiento()") == ".T.",
                              dicho()};
         }},
        {"closed year, re-dating", "entry object", false, "2024", [&] {
             auto a = srv.CargaAsiento(gasto);
             a->dFecha = dia(2025, 1, 20);
             return Respuesta{a->GrabaAsiento(), dicho()};
         }},
        // Closed year: the invoice object. Its save validates a date it is
        // given (before the open year is told as the company's date); the
        // date it had is the rule's.
        {"closed year, re-dating", "invoice object, out of 2024", false, "2024", [&] {
             auto f = srv.CargaFactura(factura1);
             f->dFecha = f->dFechaOp = dia(2025, 3, 1);
             return Respuesta{f->GrabarFactura(), dicho()};
         }},
        {"closed year, re-dating", "invoice object, into 2024", false, "La fecha ha de ser igual o mayor", [&] {
             auto f = srv.CargaFactura(factura2);
             f->dFecha = f->dFechaOp = dia(2024, 12, 15);
             return Respuesta{f->GrabarFactura(), dicho()};
         }},
        {"closed year", "invoice object, a new invoice", false, "La fecha ha de ser igual o mayor", [&] {
             auto f = srv.NuevaFactura();
             f->cTipo = "S";
             f->cDocum = "G-1";
             f->nSujeto = 8;
             f->cCtaSujeto = "4000000001";
             f->cConcepto = "S/ Factura G-1";
             f->dFecha = f->dFechaOp = dia(2024, 12, 20);
             f->cTrasCta1 = "6000000000";
             f->nTrasImp1 = f->nBase1 = 100;
             f->nCodIva1 = 6;
             f->nIva1 = 21;
             f->nFPagoID = 1;
             f->nContado = 121;
             return Respuesta{f->GrabarFactura(), dicho()};
         }},
        // Closed year: a cash-basis payment of 2024 changed from the list.
        {"closed year", "cash-basis payments list", false, "2024", [&] {
             DataSet pagos;
             EXPECT_TRUE(srv.DatasetCriterioCaja(pagos, factura1));
             pagos.GoTop();
             pagos.FieldPut("BasePago", Value::number(150));
             pagos.Update();
             const bool ok = srv.DatasetCriterioCaja(pagos, factura1, true);
             TMyDataSource& ds = db();
             return Respuesta{ok, ds.aErrors().empty() ? srv.cErrorMsg : ds.aErrors().back().message};
         }},
        // Closed year: the table import with "Actualizar registros existentes".
        {"closed year", "table import, a line of 2024 changed", false, "2024", [&] {
             const std::string xml = ficheroImportacion({"Apuntes"}, [&](TMyDataSource& c) {
                 c.Execute("UPDATE Apuntes SET Importe = 1151.47 WHERE Asiento = ? AND Tipo = 'D'",
                           {Value::integer(venta)});
             });
             auto [ok, log] = importa({"Apuntes"}, xml);
             return Respuesta{ok, log};
         }},
        {"closed year", "table import, an invoice of 2024 changed", false, "2024", [&] {
             const std::string xml = ficheroImportacion({"Facturas"}, [&](TMyDataSource& c) {
                 c.Execute("UPDATE Facturas SET Base1 = 9999.99 WHERE Asiento = ?", {Value::integer(factura1)});
             });
             auto [ok, log] = importa({"Facturas"}, xml);
             return Respuesta{ok, log};
         }},
        {"closed year", "table import, a withholding dated 2024", false, "2024", [&] {
             const std::string xml = ficheroImportacion({"Retenciones"}, [&](TMyDataSource& c) {
                 c.Execute("INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) "
                           "VALUES (?, 2, '2024-04-10', 8, 300, 15, 45)",
                           {Value::integer(factura1)});
             });
             auto [ok, log] = importa({"Retenciones"}, xml);
             return Respuesta{ok, log};
         }},
        {"closed year", "table import, a bill state of 2024", false, "2024", [&] {
             const std::string xml = ficheroImportacion({"Efectos"}, [&](TMyDataSource& c) {
                 c.Execute("INSERT INTO Efectos (ApunteID, Asiento, Tipo, NewEstadoID, OldEstadoID, FechaOp) "
                           "SELECT MIN(ID), ?, 1, 7, 0, '2024-11-30' FROM Apuntes WHERE Asiento = ? AND Tipo = 'D'",
                           {Value::integer(factura1), Value::integer(factura1)});
             });
             auto [ok, log] = importa({"Efectos"}, xml);
             return Respuesta{ok, log};
         }},
        {"closed year", "table import, a cash-basis payment of 2024", false, "2024", [&] {
             const std::string xml = ficheroImportacion({"CriterioCaja"}, [&](TMyDataSource& c) {
                 c.Execute("UPDATE CriterioCaja SET BasePago = BasePago + 50 WHERE AsientoFac = ?",
                           {Value::integer(factura1)});
             });
             auto [ok, log] = importa({"CriterioCaja"}, xml);
             return Respuesta{ok, log};
         }},
        // The open year through the table import: what the rows alone do not
        // refuse, the books' checks on the merged result do.
        {"books' checks", "table import, a line of 2025 changed", false, "asiento " + n25 + " del 01-02-2025",
         [&] {
             const std::string xml = ficheroImportacion({"Apuntes"}, [&](TMyDataSource& c) {
                 c.Execute("UPDATE Apuntes SET Importe = 191.56 WHERE Asiento = ? AND Tipo = 'D'",
                           {Value::integer(venta25)});
             });
             auto [ok, log] = importa({"Apuntes"}, xml);
             return Respuesta{ok, log};
         }},
        {"books' checks", "table import, an invoice of 2025 changed", false, "F-2 (asiento " + std::to_string(factura2),
         [&] {
             const std::string xml = ficheroImportacion({"Facturas"}, [&](TMyDataSource& c) {
                 c.Execute("UPDATE Facturas SET Base1 = 9999.99 WHERE Asiento = ?", {Value::integer(factura2)});
             });
             auto [ok, log] = importa({"Facturas"}, xml);
             return Respuesta{ok, log};
         }},
        // An entry saved without lines: deleted without what a deletion does.
        {"empty save", "oConta entry object", false, n25, [&] {
             return Respuesta{ejecuta("o := oConta:CargaAsiento(" + n25 + ")\r\no:aApuntes := {}\r\n"
                                      "? o:GrabaAsiento()") == ".T.",
                              dicho()};
         }},
        {"empty save", "entry object, the amortization entry", false, std::to_string(dotacion2025), [&] {
             auto a = srv.CargaAsiento(dotacion2025);
             a->aApuntes = Value::array();
             return Respuesta{a->GrabaAsiento(), dicho()};
         }},
        // A posted amortization row goes only with its entry.
        {"posted amortization row", "oConta:BorraActivoApunte", false, std::to_string(dotacion2025), [&] {
             return Respuesta{ejecuta("? oConta:BorraActivoApunte(" + std::to_string(fila2025) + ")") == ".T.",
                              dicho()};
         }},
        {"posted amortization row", "table import, its amount changed", false, std::to_string(dotacion2025),
         [&] {
             const std::string xml = ficheroImportacion({"ActivosApuntes"}, [&](TMyDataSource& c) {
                 // Unposted, changed and posted again: the file the other copy exports.
                 c.Execute("UPDATE ActivosApuntes SET Asiento = 0 WHERE Periodo = 2025");
                 c.Execute("UPDATE ActivosApuntes SET Importe = 1500 WHERE Periodo = 2025");
                 c.Execute("UPDATE ActivosApuntes SET Asiento = ? WHERE Periodo = 2025",
                           {Value::integer(dotacion2025)});
             });
             auto [ok, log] = importa({"ActivosApuntes"}, xml);
             return Respuesta{ok, log};
         }},
        // What the rules leave alone: the open year's entries, and an
        // amortization entry deleted whole (its row is unposted).
        {"open year", "oConta:BorraAsiento", true, "", [&] {
             return Respuesta{ejecuta("? oConta:BorraAsiento(" + n25 + ")") == ".T.", dicho()};
         }},
        {"posted amortization row", "oConta:BorraAsiento of its entry", true, "", [&] {
             return Respuesta{ejecuta("? oConta:BorraAsiento(" + std::to_string(dotacion2025) + ")") == ".T.",
                              dicho()};
         }},
    };
    std::vector<std::string> fallan;
    for (const Camino& c : caminos) {
        SCOPED_TRACE(std::string(c.regla) + " / " + c.camino);
        restaura();
        if (HasFatalFailure()) return;
        const Foto antes = fotoDe(db(), kLibros);
        const Respuesta r = c.anda();
        const bool igual = fotoDe(db(), kLibros) == antes;
        const bool bien =
            r.aceptada == c.aceptada && (c.aceptada || (igual && r.dicho.find(c.nombra) != std::string::npos));
        EXPECT_EQ(r.aceptada, c.aceptada);
        if (!c.aceptada) {
            EXPECT_TRUE(igual) << "the books changed";
            EXPECT_NE(r.dicho.find(c.nombra), std::string::npos) << r.dicho;
        }
        tallyra::test::compruebaLibros(db());
        if (!bien) fallan.push_back(std::string(c.regla) + " / " + c.camino);
    }
    std::string lista;
    for (const std::string& f : fallan) lista += "\n  " + f;
    EXPECT_TRUE(fallan.empty()) << "rows that failed:" << lista;
    // The amortization entry deleted whole leaves its row unposted.
    EXPECT_EQ(entero("SELECT IFNULL(Asiento, 0) FROM ActivosApuntes WHERE Id = " + std::to_string(fila2025)), 0);
}

// Carried whole to another company by the table export and import, the
// books keep their closed year: it is written before what closes it, and
// closed there afterwards.
TEST_F(EjercicioCerrado, ACompanyCarriedWholeToAnotherKeepsItsClosedYear) {
    const std::string xml = pathToAnsi(temp.path() / "empresa.xml");
    ImpExp ie(srv);
    ASSERT_EQ(ie.Exporta(TablasImpExp(db()), FormatoImpExp::Xml, true, xml), std::nullopt);
    tallyra::test::Servicios otra;
    ASSERT_TRUE(otra.abre(nuevaEmpresa("Otra.db")));
    otra.setUserReadOnly(false);
    ImpExp imp(otra);
    ASSERT_EQ(imp.Importa(TablasImpExp(otra.empresa()), FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml),
              std::nullopt);
    EXPECT_TRUE(imp.lExito) << imp.cLog;
    const std::vector<std::string> libros = {"Apuntes", "Facturas", "CriterioCaja", "Efectos", "ActivosApuntes",
                                             "Cierres"};
    EXPECT_EQ(fotoDe(otra.empresa(), libros), fotoDe(db(), libros));
    EXPECT_EQ(diferenciasEjerciciosCerrados(otra.empresa()), std::vector<std::string>{});
    tallyra::test::compruebaLibros(otra.empresa());
    EXPECT_FALSE(otra.BorraAsiento(venta));
    EXPECT_NE(otra.cErrorMsg.find("El ejercicio 2024 est\xE1 cerrado"), std::string::npos) << otra.cErrorMsg;
    otra.cierra();
}

}  // namespace
}  // namespace tallyra::scripting::test
