// The journal entry object on a real company file: validation messages,
// numbering, the rows a save writes (lines, labels, reconciliation marks,
// withholding and cash-basis records), a failed save leaving everything as
// it was, loading, the reconciliation search, copies and the lines' data set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/conciliacion.h"
#include "entries/tasientocontable.h"
#include "framework/platform.h"
#include "services/services_fixture.h"
#include "test_support/files.h"

using namespace tallyra;

namespace {

// Default date for the entries built below: 1 March 2024, which falls inside the company year 2024
// that SetUp writes into Config, so date validation accepts it.
const std::int32_t k1Marzo = dayNumber(2024, 3, 1);
// Every error that GrabaAsiento shows to the user starts with this title and a blank line, so the
// expected texts below are this prefix plus the specific messages.
const std::string kTitulo = "Error en Tallyra: Grabar asiento contable\r\n\r\n";

using Linea = TAsientoContable::Linea;

// Each test gets a fresh company file. The file is seeded over a direct connection, then opened
// through `srv`, which hands out entries and the company data source. Meanwhile `ui` records every
// message that the entry code shows.
class AsientoTest : public test::DataRootTest {
protected:
    // The seed sets Config to period 2024 with AsientoID 41, so the first saved entry takes 42. It
    // also sets the received and issued withholding accounts, adds supplier 7 with a 15% IRPF on
    // 4000000001 and customer 8, and adds VAT types 90 and 91, the labels, and cash-basis invoices
    // on entries 10 and 11.
    void SetUp() override {
        DataRootTest::SetUp();
        auto file = nuevaEmpresa();
        {
            auto ds = srv.NuevaConexion(pathToAnsi(file));
            ASSERT_TRUE(ds->Connect());
            // ExecuteScript runs every statement in the string in one call; if any of them fails,
            // the ASSERT stops SetUp before the company is opened.
            ASSERT_TRUE(ds->ExecuteScript(
                "UPDATE Config SET Periodo = 2024, AsientoID = 41, CtaRetenRec = '4751000000', "
                "CtaRetenEmi = '4730000000';"
                "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
                "('4000000001', 'Asesores SL', 'H'), ('4300000001', 'Cliente Uno', 'D'), "
                "('4300000002', 'Cliente Dos', 'D');"
                "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor, Irpf, PorcentIrpf) "
                "VALUES (7, 'Asesores SL', 1, '4000000001', 1, 15);"
                "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente Uno', 1, "
                "'4300000001');"
                "INSERT OR REPLACE INTO TiposIva (Codigo, Tipo, Nombre, Iva) VALUES (90, 2, 'General 21', 21), "
                "(91, 1, 'Soportado 21', 21);"
                // The labels the entries carry.
                "INSERT INTO Etiquetas (Nombre) VALUES ('URGENTE'), ('BANCO'), ('A'), ('B'), ('IRPF'), ('OTRA');"
                // A cash-basis issued invoice (entry 10) and a received one (entry 11).
                "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto, CtaSujeto, CodIva1, Base1, Iva1, FPagoID, "
                "CriterioCaja) VALUES (10, 'R', '2024-02-01', 8, '4300000001', 90, 100, 21, 1, 1), "
                "(11, 'S', '2024-02-01', 7, '4000000001', 91, 100, 21, 1, 1);"
                "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) VALUES "
                "(10, '1', '2024-02-01', '4300000001', 'Factura 12', 'D', 121, 1), "
                "(10, '1', '2024-02-01', '7000000000', 'Factura 12', 'H', 100, 1), "
                "(10, '1', '2024-02-01', '4770000000', 'Factura 12', 'H', 21, 1);"));
            // The seeding connection is closed before srv.abre opens the same file for the
            // services.
            ds->Disconnect();
        }
        ASSERT_TRUE(srv.abre(file));
    }

    // The data source of the opened company. All the checks below read the rows a save wrote
    // through it.
    TMyDataSource& db() { return srv.empresa(); }

    // Builds an unsaved entry with the given date and appends the lines in order through AddLinea.
    // The journal is left as NuevoAsiento set it, which the saved rows below show as "1".
    std::shared_ptr<TAsientoContable> entrada(const std::vector<Linea>& lineas, std::int32_t fecha = k1Marzo) {
        auto a = srv.NuevoAsiento();
        a->dFecha = fecha;
        for (const Linea& l : lineas) a->AddLinea(l);
        return a;
    }

    // A balanced two-line collection: the bank debited and the customer credited with the same
    // amount. Example: cobro(10) gives 5720000000 D 10 and 4300000001 H 10.
    std::shared_ptr<TAsientoContable> cobro(double importe, std::string_view cliente = "4300000001") {
        return entrada({{"5720000000", "Cobro", "D", importe}, {std::string(cliente), "Cobro", "H", importe}});
    }

    // Returns the single value of a query as an integer. It is used both for COUNT(*) checks and
    // for fetching a line's ID.
    std::int64_t cuenta(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }

    // Every row of a query as one text, to compare a table before and after.
    std::string volcado(const std::string& sql) {
        std::string out;
        for (const Row& r : db().QueryArray(sql)) {
            for (const Value& v : r) {
                const Value& d = v.deref();
                if (d.isText())
                    out += d.asText();
                else if (d.isDate())
                    out += toIso(d.asDay());
                else if (d.isLogical())
                    out += d.asLogical() ? "T" : "F";
                else if (d.isInteger())
                    out += std::to_string(d.asInteger());
                else if (d.isNumber())
                    out += std::to_string(d.asNumber());
                else
                    out += "NULL";
                out += "|";
            }
            out += "\n";
        }
        return out;
    }

    // Service fixture over the data root. Besides the company and entries, it exposes cErrorMsg
    // (printed when a save fails) and lShowInfo (which the withholding test turns off).
    test::Servicios srv;
    // Records what the entry code shows; last() is the latest text, and messages keeps each one's
    // kind and text.
    ScopedRecordingInteraction ui;
};

// Validation --------------------------------------------------------------------------------

TEST_F(AsientoTest, ValidationMessages) {
    // One validation case. The expected text is every message joined in order; an empty text means
    // the entry is valid.
    struct Caso {
        const char* nombre;
        std::vector<Linea> lineas;
        std::int32_t fecha;
        std::string diario;
        std::string esperado;
    };
    // Reported for a date before the company year. The empty-date case below gets it too, after
    // its own message.
    const std::string fechaInvalida =
        ansi(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa\r\n");
    // Amounts count at the cent. 100.004 rounds to 100.00 and balances; 1.005 rounds to 1.01 and
    // matches 1.01; 0.004 rounds to zero and is reported as a zero amount, while the other two
    // lines still balance. A blank account gives two messages, the second naming an empty code.
    // With no lines at all the entry passes.
    const std::vector<Caso> casos = {
        {"descripcion", {{"5720000000", "", "D", 10}, {"7000000000", "Venta", "H", 10}}, k1Marzo, "1",
         ansi(u8"Descripción en blanco en línea 1\r\n")},
        {"sumas", {{"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 9.99}}, k1Marzo, "1",
         "No coinciden las sumas de Debe y Haber\r\n"},
        {"tercer decimal", {{"5720000000", "Cobro", "D", 100.004}, {"7000000000", "Venta", "H", 100}}, k1Marzo, "1",
         ""},
        // Each line counts as it will be stored, at the cent: a third of 100
        // three times is 99.99.
        {"tercios",
         {{"5720000000", "Cobro", "D", 100.0 / 3}, {"5720000000", "Cobro", "D", 100.0 / 3},
          {"5720000000", "Cobro", "D", 100.0 / 3}, {"7000000000", "Venta", "H", 100}},
         k1Marzo, "1", "No coinciden las sumas de Debe y Haber\r\n"},
        {"medio centimo", {{"5720000000", "Cobro", "D", 1.005}, {"7000000000", "Venta", "H", 1.01}}, k1Marzo, "1",
         ""},
        {"bajo el centimo",
         {{"5720000000", "Cobro", "D", 0.004}, {"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}},
         k1Marzo, "1", ansi(u8"Importe cero en línea 1\r\n")},
        {"inexistente", {{"5720000000", "Cobro", "D", 10}, {"7999999999", "Venta", "H", 10}}, k1Marzo, "1",
         "Cuenta inexistente: 7999999999 en registro 2\r\n"},
        {"en blanco", {{"", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}}, k1Marzo, "1",
         ansi(u8"Cuenta en blanco en línea 1\r\nCuenta inexistente:  en registro 1\r\n")},
        {"tipo e importe",
         {{"5720000000", "Cobro", "", 0}, {"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}},
         k1Marzo, "1", ansi(u8"Tipo (D/H) en blanco en línea 1\r\nImporte cero en línea 1\r\n")},
        {"fecha vacia", {{"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}}, kEmptyDay, "1",
         "Fecha no asignada\r\n" + fechaInvalida},
        {"ejercicio anterior", {{"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}},
         dayNumber(2023, 12, 31), "1", fechaInvalida},
        {"diario", {{"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}}, k1Marzo, "",
         "Diario no asignado\r\n"},
        {"sin lineas", {}, k1Marzo, "1", ""},
        // A bill whose payment method is gone would drop out of the portfolio.
        {"forma de pago",
         {{"4300000001", "Recibo", "D", 10, 99, dayNumber(2024, 4, 1)}, {"7000000000", "Venta", "H", 10, 6}},
         k1Marzo, "1", "Forma de pago inexistente: 99 en registro 1\r\n"},
        {"forma de pago existente",
         {{"4300000001", "Recibo", "D", 10, 6, dayNumber(2024, 4, 1)}, {"7000000000", "Venta", "H", 10}}, k1Marzo,
         "1", ""},
    };
    // For each case, the return value is true exactly when no message is produced. The same text
    // lands in the out parameter, in cError, and (as a flag) in lError.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto a = entrada(c.lineas, c.fecha);
        a->cDiario = c.diario;
        // Starts as "previo" so the check shows that ValidaAsiento replaces the caller's text
        // rather than appending to it.
        std::string mensajes = "previo";
        EXPECT_EQ(a->ValidaAsiento(mensajes), c.esperado.empty());
        EXPECT_EQ(mensajes, c.esperado);
        EXPECT_EQ(a->cError, c.esperado);
        EXPECT_EQ(a->lError, !c.esperado.empty());
    }

    // Journals and labels the catalogues lack: the lines would count in the
    // balances where no page shows them.
    const std::vector<Linea> pago = {{"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 10}};
    // A journal code and label list checked against the catalogues; the expected messages come in
    // that order.
    struct CasoCatalogo {
        const char* diario;
        std::vector<std::string> etiquetas;
        std::string esperado;
    };
    // Lowercase "x", "Z", "XY" and a lone quote are all refused as unknown journals, while "A" is
    // accepted. Labels match case by case: "obra1" is refused although "OBRA1" exists. Only the
    // missing labels are listed, each on its own line, after any journal message.
    const CasoCatalogo catalogos[] = {
        {"x", {}, "Diario inexistente: x\r\n"},
        {"Z", {}, "Diario inexistente: Z\r\n"},
        {"XY", {}, "Diario inexistente: XY\r\n"},
        {"'", {}, "Diario inexistente: '\r\n"},
        {"A", {"OBRA1"}, ""},
        {"1", {"obra1", "OBRA1", "NADA"}, "Etiqueta inexistente: obra1\r\nEtiqueta inexistente: NADA\r\n"},
        {"Q", {"NADA"}, "Diario inexistente: Q\r\nEtiqueta inexistente: NADA\r\n"},
    };
    // OBRA1 is added only now, after the first loop, so only the catalogue cases see it.
    srv.GetDSEmpresa()->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('OBRA1')");
    for (const CasoCatalogo& c : catalogos) {
        SCOPED_TRACE(c.diario);
        auto a = entrada(pago);
        a->cDiario = c.diario;
        // aEtiquet holds label names; ValidaAsiento checks each one against Etiquetas.
        a->aEtiquet = c.etiquetas;
        std::string mensajes;
        EXPECT_EQ(a->ValidaAsiento(mensajes), c.esperado.empty());
        EXPECT_EQ(mensajes, c.esperado);
    }

    // A third party that is gone: the bill would lose its debtor.
    for (const auto& [tercero, esperado] : std::vector<std::pair<std::int64_t, std::string>>{
             {999, "Tercero inexistente: 999 en registro 1\r\n"}, {8, ""}, {0, ""}}) {
        // Third party 999 does not exist and is reported on record 1. Customer 8 exists. 0 passes
        // as well, so zero is taken as no third party.
        SCOPED_TRACE(tercero);
        auto a = entrada({{"4300000001", "Recibo", "D", 10, 6, dayNumber(2024, 4, 1)}, {"7000000000", "Venta", "H", 10}});
        // The Linea initializer used here leaves the third party unset, so it is written straight
        // into the first line's array at the TERCEROID slot.
        a->aApuntes.items().front().items()[linea::TERCEROID] = Value::integer(tercero);
        std::string mensajes;
        EXPECT_EQ(a->ValidaAsiento(mensajes), esperado.empty());
        EXPECT_EQ(mensajes, esperado);
    }
}

// GrabaAsiento validates before writing anything. On failure it shows the title plus the messages,
// takes no number (nAsiento stays 0, the counter stays 41), and inserts no line beyond the seeded
// entry 10.
TEST_F(AsientoTest, AnInvalidEntryIsReportedAndNothingIsWritten) {
    auto a = entrada({{"5720000000", "Cobro", "D", 10}, {"7000000000", "Venta", "H", 9.99}});
    EXPECT_FALSE(a->GrabaAsiento());
    EXPECT_EQ(ui.last(), kTitulo + "No coinciden las sumas de Debe y Haber\r\n");
    EXPECT_EQ(a->nAsiento, 0);
    EXPECT_EQ(cuenta("SELECT AsientoID FROM Config"), 41);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento <> 10"), 0);
}

// Saving and loading ---------------------------------------------------------------------------

TEST_F(AsientoTest, ANewEntryTakesTheNextNumberAndWritesItsLines) {
    // 50 into the bank and an invoice of 121 to the customer, which the new
    // entry collects.
    auto previo = entrada({{"5720000000", "Cobro", "D", 50},
                           {"4300000001", "Factura 12", "D", 121},
                           {"7000000000", "Venta", "H", 171}});
    // The first save takes 42, the Config counter 41 plus one.
    ASSERT_TRUE(previo->GrabaAsiento());
    ASSERT_EQ(previo->nAsiento, 42);
    // ID of entry 42's customer debit of 121: the line that the next entry settles through
    // aPunteos.
    std::int64_t idPrevio = cuenta("SELECT ID FROM Apuntes WHERE Asiento = 42 AND Cuenta = '4300000001'");

    // The values after the amount are the payment method (2) and the due date, as FPagoID and
    // FecVencim in the dump below show.
    auto a = entrada({{"5720000000", "Cobro factura 12", "D", 121},
                      {"4300000001", "Cobro factura 12", "H", 121, 2, dayNumber(2024, 4, 1)}});
    a->aEtiquet = {"URGENTE", "BANCO"};
    // aPunteos lists the IDs of earlier lines this entry reconciles; the save marks them Punteo
    // and sets their FecPago.
    a->aPunteos = {idPrevio};
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    // Takes 43 because 42 is already used, and Config moves to 43 with it.
    EXPECT_EQ(a->nAsiento, 43);
    EXPECT_FALSE(a->lError);
    EXPECT_EQ(cuenta("SELECT AsientoID FROM Config"), 43);

    // The Username column holds the current user's name upper-cased, so the expected rows are
    // built from the same value.
    const std::string usuario = upperAscii(userName());
    // The Etiquetas column holds the label count (2) on every line. Iva, Retencion, Punteo and
    // Nota are false, and Color is NULL. Only the customer line carries a payment method and a due
    // date.
    EXPECT_EQ(volcado("SELECT Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, "
                      "Etiquetas, Username, FPagoID, FecVencim, FecPago, CriterioCaja, Color, Nota "
                      "FROM Apuntes WHERE Asiento = 43 ORDER BY ID"),
              "43|1|2024-03-01|5720000000|Cobro factura 12|D|121.000000|F|F|F|2|" + usuario +
                  "|NULL|||F|NULL|F|\n"
                  "43|1|2024-03-01|4300000001|Cobro factura 12|H|121.000000|F|F|F|2|" + usuario +
                  "|2|2024-04-01||F|NULL|F|\n");
    // Empty dates are stored as NULL.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 43 AND FecPago IS NULL"), 2);
    // Only the bank line, which had no due date, stores NULL there.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 43 AND FecVencim IS NULL"), 1);
    // One ApuntesEtiquetas row per label, keyed by the entry number.
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 43 ORDER BY Etiqueta"),
              "BANCO|\nURGENTE|\n");
    // The earlier line it settles is reconciled on the entry's date.
    EXPECT_EQ(volcado("SELECT Punteo, FecPago FROM Apuntes WHERE ID = " + std::to_string(idPrevio)),
              "T|2024-03-01|\n");

    // Reloads the saved entry: header fields, label count and names, flags, and lines with
    // computed fields such as the account name and balance.
    auto b = srv.CargaAsiento(43);
    ASSERT_FALSE(b->lError) << b->cError;
    EXPECT_EQ(b->cDiario, "1");
    EXPECT_EQ(b->dFecha, k1Marzo);
    EXPECT_EQ(b->nEtiquet, 2);
    EXPECT_EQ(b->aEtiquet.size(), 2u);
    EXPECT_FALSE(b->lRetencion);
    EXPECT_FALSE(b->lReadOnly);
    ASSERT_EQ(b->NumLineas(), 2);
    // Campo takes a 1-based line number and a field index from the linea namespace.
    EXPECT_EQ(b->Campo(1, linea::CUENTA).asText(), "5720000000");
    EXPECT_EQ(b->Campo(2, linea::DESCRIP).asText(), "Cobro factura 12");
    EXPECT_EQ(b->Campo(2, linea::TIPO).asText(), "H");
    EXPECT_EQ(b->Campo(2, linea::IMPORTE).asNumber(), 121);
    EXPECT_GT(b->Campo(1, linea::ID).asInteger(), 0);
    // NOMBRE is not stored on the line; it is filled in on load from the account, here Cuentas'
    // 'Cliente Uno'.
    EXPECT_EQ(b->Campo(2, linea::NOMBRE).asText(), "Cliente Uno");
    EXPECT_EQ(b->Campo(1, linea::SALDO).asNumber(), 171);  // 50 + 121 in the bank
    EXPECT_EQ(b->Campo(2, linea::FPAGOID).asInteger(), 2);
    EXPECT_EQ(b->Campo(2, linea::FECVENCIM).asDay(), dayNumber(2024, 4, 1));
    EXPECT_TRUE(b->Campo(1, linea::FECPAGO).isEmptyDate());
}

// Each line is rounded to the cent: 1.005 → 1.01, 0.21, 1.215 → 1.22 and 2.675 → 2.68 twice. Debit
// is 1.01 + 0.21 + 2.68 = 3.90 and credit is 1.22 + 2.68 = 3.90, so the rounded lines still
// balance.
TEST_F(AsientoTest, AmountsAreStoredToTheCentAndTheBalancesAgree) {
    auto a = entrada({{"5720000000", "Cobro", "D", 1.005},
                      {"5720000000", "Cobro", "D", 0.21},
                      {"7000000000", "Venta", "H", 1.005 + 0.21},
                      {"7000000000", "Venta", "H", 2.675},
                      {"4300000002", "Venta", "D", 2.675}});
    // lCheckReten is cleared here and in the long entry below; the withholding tests further down
    // save with it left as NuevoAsiento sets it.
    a->lCheckReten = false;
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_EQ(volcado("SELECT Importe FROM Apuntes WHERE Asiento = 42 ORDER BY ID"),
              "1.010000|\n0.210000|\n1.220000|\n2.680000|\n2.680000|\n");
    // Stored exactly as the cents they are, so Saldos sums them without residue.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND Importe <> round(Importe, 2)"), 0);
    // Saldos keeps debit and credit per account, period and month. The bank's 1.22 is 1.01 + 0.21,
    // and sales' 3.90 is 1.22 + 2.68.
    EXPECT_EQ(volcado("SELECT Cuenta, Debe, Haber FROM Saldos WHERE Periodo = 2024 AND Mes = 3 ORDER BY Cuenta"),
              "4300000002|2.680000|0.000000|\n5720000000|1.220000|0.000000|\n7000000000|0.000000|3.900000|\n");

    // Three thirds of 100 against 100 would leave Saldos a cent apart: refused.
    auto b = entrada({{"5720000000", "Cobro", "D", 100.0 / 3},
                      {"5720000000", "Cobro", "D", 100.0 / 3},
                      {"5720000000", "Cobro", "D", 100.0 / 3},
                      {"7000000000", "Venta", "H", 100}});
    // Each third rounds to 33.33, so the debit is 99.99 against a credit of 100: refused before
    // any write.
    EXPECT_FALSE(b->GrabaAsiento());
    EXPECT_EQ(ui.last(), kTitulo + "No coinciden las sumas de Debe y Haber\r\n");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento > 42"), 0);
}

// A repeated label is dropped: the first occurrences are kept in their order, and aEtiquet itself
// is rewritten.
TEST_F(AsientoTest, ALabelGivenTwiceIsKeptOnce) {
    auto a = cobro(10);
    a->aEtiquet = {"URGENTE", "BANCO", "URGENTE"};
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_EQ(a->aEtiquet, (std::vector<std::string>{"URGENTE", "BANCO"}));
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 42 ORDER BY Etiqueta"),
              "BANCO|\nURGENTE|\n");
    // The count on the lines is 2, the labels after removing the repeat, not the 3 given.
    EXPECT_EQ(volcado("SELECT DISTINCT Etiquetas FROM Apuntes WHERE Asiento = 42"), "2|\n");

    // GrabaEtiquetas rewrites only the labels of an already saved entry, replacing the earlier set
    // and the per-line count.
    a->aEtiquet = {"A", "A"};
    ASSERT_TRUE(a->GrabaEtiquetas()) << srv.cErrorMsg;
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 42"), "A|\n");
    EXPECT_EQ(volcado("SELECT DISTINCT Etiquetas FROM Apuntes WHERE Asiento = 42"), "1|\n");
}

TEST_F(AsientoTest, ALongEntryKeepsItsLinesInOrder) {
    auto a = srv.NuevoAsiento();
    a->dFecha = k1Marzo;
    a->lCheckReten = false;
    for (int i = 1; i <= 450; ++i)
        a->AddLinea({i % 2 ? "5720000000" : "7000000000", "L" + std::to_string(i), i % 2 ? "D" : "H", 1.0 * ((i + 1) / 2)});
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    // ORDER BY ID returns the lines in the order they were inserted, which must be the order in
    // which they were added.
    Rows r = db().QueryArray("SELECT Concepto FROM Apuntes WHERE Asiento = 42 ORDER BY ID");
    ASSERT_EQ(r.size(), 450u);
    for (int i = 0; i < 450; ++i) EXPECT_EQ(r[i][0].asText(), "L" + std::to_string(i + 1));
}

// Color and Nota are set outside the entry object, to check that saving again keeps them.
TEST_F(AsientoTest, ReSavingKeepsNumberColourAndNote) {
    auto a = cobro(121);
    a->aEtiquet = {"URGENTE"};
    ASSERT_TRUE(a->GrabaAsiento());
    db().Execute("UPDATE Apuntes SET Color = 3 WHERE Asiento = 42");
    db().Execute("INSERT INTO Notas (AsientoID, Nota) VALUES (42, 'Llamar al cliente')");
    db().Execute("UPDATE Apuntes SET Nota = 1 WHERE Asiento = 42");

    // The same object saved again: its labels must not collide with the rows it wrote.
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    // Reloaded and saved again with new descriptions: the entry keeps 42, and the counter does not
    // move.
    auto b = srv.CargaAsiento(42);
    ASSERT_FALSE(b->lError);
    b->aApuntes.items()[0].items()[linea::DESCRIP] = Value::text("Cobro revisado");
    b->aApuntes.items()[1].items()[linea::DESCRIP] = Value::text("Cobro revisado");
    ASSERT_TRUE(b->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_EQ(b->nAsiento, 42);
    EXPECT_EQ(cuenta("SELECT AsientoID FROM Config"), 42);
    // Color 3 survives both saves. Nota is T because a Notas row exists, and Etiquetas still
    // counts the single label.
    EXPECT_EQ(volcado("SELECT Concepto, Color, Nota, Etiquetas FROM Apuntes WHERE Asiento = 42 ORDER BY ID"),
              "Cobro revisado|3|T|1|\nCobro revisado|3|T|1|\n");
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 42"), "URGENTE|\n");
    // The balances follow the lines, not their copies.
    EXPECT_EQ(volcado("SELECT Debe, Haber FROM Saldos WHERE Cuenta = '5720000000' AND Periodo = 2024 AND Mes = 3"),
              "121.000000|0.000000|\n");

    // Without the note the flag goes back to false.
    db().Execute("DELETE FROM Notas WHERE AsientoID = 42");
    // Saving again after the Notas row is deleted recomputes the flag from Notas.
    ASSERT_TRUE(b->GrabaAsiento());
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND Nota = 1"), 0);
}

// The second call replaces {A, B} with {B}: one row, and the line count becomes 1.
TEST_F(AsientoTest, LabelsAloneAreRewritten) {
    auto a = cobro(10);
    ASSERT_TRUE(a->GrabaAsiento());
    a->aEtiquet = {"A", "B"};
    ASSERT_TRUE(a->GrabaEtiquetas());
    a->aEtiquet = {"B"};
    ASSERT_TRUE(a->GrabaEtiquetas());
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 42"), "B|\n");
    EXPECT_EQ(volcado("SELECT DISTINCT Etiquetas FROM Apuntes WHERE Asiento = 42"), "1|\n");
}

// Entry 10 has an invoice: loading sets lIva and an error and loads no lines.
TEST_F(AsientoTest, LoadingAnInvoiceEntryOrAMissingNumberFails) {
    auto a = srv.CargaAsiento(10);
    EXPECT_TRUE(a->lError);
    EXPECT_TRUE(a->lIva);
    EXPECT_EQ(a->cError, "Apunte contable con factura asociada, imposible editarlo directamente");
    EXPECT_EQ(a->NumLineas(), 0);

    // The same object is reused for an entry number that does not exist: the error changes, and
    // the line array stays empty.
    a->CargaAsiento(999);
    EXPECT_TRUE(a->lError);
    EXPECT_EQ(a->cError, "No se econtro el asiento");
    EXPECT_EQ(a->NumLineas(), 0);
    EXPECT_TRUE(ui.messages.empty());  // the caller shows cError
}

// A row in Efectos for the entry makes the loaded entry read-only, and GrabaAsiento refuses it
// with the read-only message.
TEST_F(AsientoTest, AnEntryWithPortfolioEffectsIsReadOnly) {
    auto a = cobro(10);
    ASSERT_TRUE(a->GrabaAsiento());
    db().Execute("INSERT INTO Efectos (ApunteID, Asiento, Tipo, NewEstadoID) VALUES (1, 42, 1, 1)");
    auto b = srv.CargaAsiento(42);
    ASSERT_FALSE(b->lError);
    EXPECT_TRUE(b->lReadOnly);
    EXPECT_FALSE(b->GrabaAsiento());
    EXPECT_EQ(ui.last(), kTitulo + ansi(u8"Asiento de sólo lectura por tener efectos en cartera asociados\r\n"));
}

// Numbers are never given to two entries ------------------------------------------------------

TEST_F(AsientoTest, AFailedSaveGivesUpItsNumber) {
    // A temporary trigger that aborts only the insert of an amount of 13, so the save fails after
    // validation has passed.
    db().Execute("CREATE TEMP TRIGGER falla BEFORE INSERT ON Apuntes WHEN NEW.Importe = 13 "
                 "BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    auto a = cobro(13);
    // The failed save leaves no number on the object and no line written. The number it had
    // reserved is not handed out again: the next saves get 43 and 44.
    EXPECT_FALSE(a->GrabaAsiento());
    EXPECT_TRUE(a->lError);
    EXPECT_EQ(a->nAsiento, 0);
    // The person reads Spanish; the trigger's own text is in the error log.
    EXPECT_EQ(ui.last().rfind(kTitulo + ansi(u8"La base de datos no pudo realizar la operación"), 0), 0u) << ui.last();
    // The message shown to the user is a fixed text, while Error.log under the data root receives
    // the database's own text.
    EXPECT_NE(slurp(root.path() / "Error.log").find("fallo provocado"), std::string::npos);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42"), 0);

    // The amounts are changed directly on the object's line arrays, so that the trigger no longer
    // fires.
    a->aApuntes.items()[0].items()[linea::IMPORTE] = Value::number(14);
    a->aApuntes.items()[1].items()[linea::IMPORTE] = Value::number(14);
    ASSERT_TRUE(a->GrabaAsiento());
    EXPECT_EQ(a->nAsiento, 43);
    auto otro = cobro(15);
    ASSERT_TRUE(otro->GrabaAsiento());
    EXPECT_EQ(otro->nAsiento, 44);
}

// GrabaAsiento(false) saves inside the transaction the caller opened. When the caller rolls back,
// the object's nAsiento returns to 0 and its lines are gone.
TEST_F(AsientoTest, ACallersRollbackTakesTheNumberBack) {
    auto a = cobro(10);
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(a->GrabaAsiento(false));
    EXPECT_EQ(a->nAsiento, 42);
    ASSERT_TRUE(db().RollBackTrans());
    EXPECT_EQ(a->nAsiento, 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42"), 0);

    // Saved again it takes a number no other entry has had.
    ASSERT_TRUE(a->GrabaAsiento());
    EXPECT_EQ(a->nAsiento, 43);

    // A caller that commits keeps it; a later rollback of another transaction does not touch it.
    auto b = cobro(20);
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(b->GrabaAsiento(false));
    ASSERT_TRUE(db().CommitTrans());
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(db().RollBackTrans());
    EXPECT_EQ(b->nAsiento, 44);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 44"), 2);

    // The object may be gone before its caller rolls back.
    ASSERT_TRUE(db().BeginTrans());
    {
        // c is destroyed while the caller's transaction is still open. The rollback afterwards
        // must still succeed with the object gone.
        auto c = cobro(30);
        ASSERT_TRUE(c->GrabaAsiento(false));
    }
    ASSERT_TRUE(db().RollBackTrans());
}

TEST_F(AsientoTest, ACounterFailureStopsTheSave) {
    // Aborts every update of Config, the row that holds the entry counter, so no number can be
    // set.
    db().Execute("CREATE TEMP TRIGGER sin_numero BEFORE UPDATE ON Config "
                 "BEGIN SELECT RAISE(ABORT, 'contador bloqueado'); END");
    auto a = cobro(10);
    // The save stops at the counter step: the message names "Establecer siguiente asiento
    // contable", no number is kept, and no line is written.
    EXPECT_FALSE(a->GrabaAsiento());
    EXPECT_TRUE(a->lError);
    EXPECT_EQ(a->nAsiento, 0);
    EXPECT_NE(ui.last().find("Establecer siguiente asiento contable"), std::string::npos) << ui.last();
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento <> 10"), 0);
}

// Withholdings ------------------------------------------------------------------------------------

std::vector<Linea> factura(double base, double retencion) {
    // Supplier invoice with a withholding: base debited to 6230000000, withholding credited to
    // 4751000000 (the CtaRetenRec in Config), and the rest to supplier 7's account. Example:
    // factura(100, 15) gives 100 D, 15 H and 85 H.
    return {{"6230000000", "Servicios profesionales", "D", base},
            {"4751000000", "Servicios profesionales", "H", retencion},
            {"4000000001", "Servicios profesionales", "H", base - retencion}};
}

// Three lines with supplier 7 and the withholding account produce one Retenciones row: type 1,
// supplier 7, base 100, 15%, quota 15. All three lines are flagged Retencion.
TEST_F(AsientoTest, AThreeLineEntryWithASupplierRecordsItsWithholding) {
    auto a = entrada(factura(100, 15));
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_TRUE(a->lRetencion);
    EXPECT_EQ(volcado("SELECT Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf FROM Retenciones"),
              "42|1|2024-03-01|7|100.000000|15.000000|15.000000|\n");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND Retencion = 1"), 3);
    // No warning; the summary in an information box after the commit.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "info");
    // The summary uses comma decimals (100,00) and names the third party by code and name.
    EXPECT_EQ(ui.messages[0].text,
              ansi(u8"Se ha realizado de forma automática el siguiente apunte de retenciones:\r\n\r\n"
                   u8"(7) Asesores SL\r\nBase retención: 100,00\r\nPorcentaje %: 15,00\r\nCuota retención: 15,00"));

    // Without lShowInfo nothing is shown.
    srv.lShowInfo = false;
    ui.messages.clear();
    ASSERT_TRUE(a->GrabaAsiento());
    EXPECT_TRUE(ui.messages.empty());
}

// The supplier now says 19%, while 15 on a base of 100 is 15%. The save goes through with one
// warning, and the record keeps the real 15%.
TEST_F(AsientoTest, AWithholdingThatDoesNotMatchTheSupplierIsWarnedAboutAndSaved) {
    db().Execute("UPDATE Terceros SET PorcentIrpf = 19 WHERE Codigo = 7");
    auto a = entrada(factura(100, 15));
    ASSERT_TRUE(a->GrabaAsiento());
    // Once, as a warning: not again as information after the commit.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    const std::string& t = ui.messages[0].text;
    EXPECT_NE(t.find("No obstante, se ha encontrado la siguiente incongruencia que " + ansi(u8"debería revisar:") +
                     "\r\n\r\n" + ansi(u8"Posible error en base y/o porcentaje de IRPF ya que el porcentaje no ") +
                     "coincide con el del tercero. (Real: 15.00, Tercero: 19.00)"),
              std::string::npos)
        << t;
    EXPECT_EQ(volcado("SELECT PorIrpf FROM Retenciones WHERE Asiento = 42"), "15.000000|\n");

    // No base line: the base comes from the supplier's percentage.
    ui.messages.clear();
    // No base line here: the base is derived from the quota and the supplier's percentage, 19 /
    // 19% = 100, and stored with 19%.
    auto b = entrada({{"2170000000", "Equipo", "D", 100}, {"4751000000", "Equipo", "H", 19},
                      {"4000000001", "Equipo", "H", 81}});
    ASSERT_TRUE(b->GrabaAsiento()) << srv.cErrorMsg;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.last().find(ansi(u8"No se encontró la base de la retención en el apunte.")), std::string::npos);
    EXPECT_EQ(volcado("SELECT BaseIrpf, PorIrpf FROM Retenciones WHERE Asiento = 43"), "100.000000|19.000000|\n");
}

TEST_F(AsientoTest, WithholdingRecordFollowsTheLines) {
    // Two lines (or six): the record is left as it was, and the lines still say it exists.
    auto a = entrada(factura(100, 15));
    ASSERT_TRUE(a->GrabaAsiento());
    a->aApuntes.items().erase(a->aApuntes.items().begin() + 2);
    a->aApuntes.items()[1].items()[linea::IMPORTE] = Value::number(100);
    ASSERT_TRUE(a->GrabaAsiento());
    // With two lines the Retenciones row and lRetencion are kept, and both remaining lines stay
    // flagged.
    EXPECT_TRUE(a->lRetencion);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Retenciones WHERE Asiento = 42"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND Retencion = 1"), 2);

    // Three lines without the withholding line: the record goes.
    auto tres = srv.CargaAsiento(42);
    ASSERT_TRUE(tres->lRetencion);
    // Empties the line array before the three replacement lines are added.
    tres->aApuntes = Value::array();
    for (const Linea& l : std::vector<Linea>{{"6230000000", "Servicios", "D", 100},
                                              {"4000000001", "Servicios", "H", 60},
                                              {"5720000000", "Servicios", "H", 40}})
        tres->AddLinea(l);
    ui.messages.clear();
    // Three lines but no withholding account: the Retenciones row is deleted, the flags are
    // cleared, and no message is shown.
    ASSERT_TRUE(tres->GrabaAsiento());
    EXPECT_FALSE(tres->lRetencion);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Retenciones WHERE Asiento = 42"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND Retencion = 1"), 0);
    EXPECT_TRUE(ui.messages.empty());

    // The withholding account on the wrong side, and a payroll entry whose
    // only account of group 4 is no third party's: the warning once, no record.
    struct Caso {
        const char* nombre;
        std::vector<Linea> lineas;
    };
    const std::vector<Caso> casos = {
        {"lado contrario",
         {{"6230000000", "Servicios", "D", 100}, {"4751000000", "Servicios", "D", 15},
          {"4000000001", "Servicios", "H", 115}}},
        {"nomina",
         {{"6400000000", "Nomina marzo", "D", 1000}, {"4751000000", "Nomina marzo", "H", 150},
          {"4760000000", "Nomina marzo", "H", 63.5}, {"4650000000", "Nomina marzo", "H", 786.5}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui.messages.clear();
        auto mal = entrada(c.lineas);
        ASSERT_TRUE(mal->GrabaAsiento()) << srv.cErrorMsg;
        ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
        EXPECT_EQ(ui.messages.front().kind, "warning");
        EXPECT_EQ(ui.messages.front().text,
                  "No se pudo hacer el asiento de retenciones por no encontrase el tercero en el apunte");
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Retenciones"), 0);
        // nAsiento is read from the object because each case takes the next number (43, then 44).
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = " + std::to_string(mal->nAsiento) +
                         " AND Retencion = 0"),
                  static_cast<std::int64_t>(c.lineas.size()));
    }
}

// Cash-basis payments ------------------------------------------------------------------------------

TEST_F(AsientoTest, ACollectionOfACashBasisInvoiceIsRecorded) {
    // The value 10 names entry 10, the seeded cash-basis issued invoice; the text after it is
    // stored as CuentaBancaria. Paying 60.5 of 121 is half, so base 100 → 50 and VAT 21 → 10.5,
    // with the invoice's VAT code 90.
    auto a = entrada({{"5720000000", "Cobro factura 12", "D", 60.5},
                      {"4300000001", "Cobro factura 12", "H", 60.5, 0, kEmptyDay, kEmptyDay, 10,
                       "ES7600491500051234567892"}});
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    const std::string registro = "10|42|2024-03-01|50.000000|10.500000|90|ES7600491500051234567892|\n";
    const std::string consulta =
        "SELECT AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, CuentaBancaria FROM CriterioCaja";
    EXPECT_EQ(volcado(consulta), registro);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND CriterioCaja = 1"), 2);

    // Loaded lines carry no invoice: the line on the invoice's account finds it again.
    auto b = srv.CargaAsiento(42);
    b->aApuntes.items()[0].items()[linea::DESCRIP] = Value::text("Cobro fra. 12");
    ASSERT_TRUE(b->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_EQ(volcado(consulta), registro);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND CriterioCaja = 1"), 2);

    // A line naming no cash-basis invoice records nothing, and that is no error.
    auto c = entrada({{"5720000000", "Cobro", "D", 10}, {"4300000001", "Cobro", "H", 10, 0, kEmptyDay, kEmptyDay, 99}});
    ASSERT_TRUE(c->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 43 AND CriterioCaja = 0"), 2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM CriterioCaja"), 1);
}

TEST_F(AsientoTest, ACashBasisErrorRollsTheWholeSaveBack) {
    // Aborts every insert into CriterioCaja, a step that comes after the lines are written.
    db().Execute("CREATE TEMP TRIGGER caja_falla BEFORE INSERT ON CriterioCaja "
                 "BEGIN SELECT RAISE(ABORT, 'caja bloqueada'); END");
    auto a = entrada({{"5720000000", "Cobro", "D", 60.5},
                      {"4300000001", "Cobro", "H", 60.5, 0, kEmptyDay, kEmptyDay, 10}});
    // The whole save is undone: no number, no line, and no CriterioCaja row. The user sees the
    // generic database text, and the trigger's text goes to Error.log.
    EXPECT_FALSE(a->GrabaAsiento());
    EXPECT_EQ(a->nAsiento, 0);
    EXPECT_EQ(ui.last().rfind(kTitulo, 0), 0u) << ui.last();
    EXPECT_NE(ui.last().find(ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta o que no corresponde)")), std::string::npos) << ui.last();
    EXPECT_NE(slurp(root.path() / "Error.log").find("caja bloqueada"), std::string::npos);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento <> 10"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM CriterioCaja"), 0);
}

// A payment of the received cash-basis invoice 11 that also carries a withholding, so a single
// save writes lines, a Retenciones row, a CriterioCaja row and a label.
TEST_F(AsientoTest, AFailedReSaveLeavesLinesWithholdingAndCashBasisAsTheyWere) {
    // A payment of a received cash-basis invoice with a withholding.
    auto a = entrada({{"6230000000", "Honorarios", "D", 100},
                      {"4751000000", "Honorarios", "H", 15},
                      {"4000000001", "Honorarios", "H", 85, 0, kEmptyDay, kEmptyDay, 11}});
    a->aEtiquet = {"IRPF"};
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    ASSERT_EQ(cuenta("SELECT COUNT(*) FROM Retenciones"), 1);
    ASSERT_EQ(cuenta("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoPag = 42"), 1);
    // Snapshots of every table the save touches, including Saldos and the Config counter, to
    // compare after the failed re-save.
    const char* tablas[] = {"SELECT * FROM Apuntes ORDER BY ID", "SELECT * FROM Retenciones",
                            "SELECT * FROM CriterioCaja ORDER BY CriterioCajaID", "SELECT * FROM ApuntesEtiquetas",
                            "SELECT * FROM Saldos ORDER BY Cuenta, Periodo, Mes, Diario", "SELECT * FROM Config"};
    std::vector<std::string> antes;
    for (const char* t : tablas) antes.push_back(volcado(t));

    // Fires only on the new supplier amount, 102, after validation has passed.
    db().Execute("CREATE TEMP TRIGGER falla BEFORE INSERT ON Apuntes WHEN NEW.Importe = 102 "
                 "BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    auto b = srv.CargaAsiento(42);
    ASSERT_FALSE(b->lError);
    // The new amounts balance (120 = 18 + 102), so the failure comes from the database, not from
    // validation.
    b->aApuntes.items()[0].items()[linea::IMPORTE] = Value::number(120);
    b->aApuntes.items()[1].items()[linea::IMPORTE] = Value::number(18);
    b->aApuntes.items()[2].items()[linea::IMPORTE] = Value::number(102);
    b->aApuntes.items()[2].items()[linea::CONCILID] = Value::integer(11);
    b->aEtiquet = {"OTRA"};
    EXPECT_FALSE(b->GrabaAsiento());
    EXPECT_TRUE(b->lError);
    // The save failed on the third line insert. Each snapshot must match exactly, so the earlier
    // lines, the withholding, the cash-basis record, the labels and the balances are all as they
    // were.
    EXPECT_EQ(b->nAsiento, 42);  // an existing entry keeps its number
    EXPECT_TRUE(b->lRetencion);
    EXPECT_NE(ui.last().find(ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta o que no corresponde)")), std::string::npos) << ui.last();
    EXPECT_NE(slurp(root.path() / "Error.log").find("fallo provocado"), std::string::npos);
    for (std::size_t i = 0; i < std::size(tablas); ++i) {
        SCOPED_TRACE(tablas[i]);
        EXPECT_EQ(volcado(tablas[i]), antes[i]);
    }
}

// Reconciliation search -------------------------------------------------------------------------

class AsistenteFalso : public AsistenteConciliacion {
public:
    // When false, Run refuses, just as a user who closes the assistant without choosing.
    bool acepta = true;
    // Number of candidate lines the last call received.
    std::size_t vistos = 0;
    // Picks the last candidate: column 0 as the line ID and column 1 as its account.
    bool Run(const Rows& candidatos, const Value&, std::string& cCuenta, std::int64_t& nId) override {
        vistos = candidatos.size();
        if (!acepta) return false;
        nId = candidatos.back()[0].asInteger();
        cCuenta = candidatos.back()[1].asText();
        return true;
    }
};

TEST_F(AsientoTest, PunteaFindsTheOneLineAPaymentSettles) {
    // Three sales debits on 4300000001, saved as entries 42 (50), 43 (50) and 44 (70).
    for (double importe : {50.0, 50.0, 70.0}) {
        auto v = entrada({{"4300000001", "Venta", "D", importe}, {"7000000000", "Venta", "H", importe}});
        ASSERT_TRUE(v->GrabaAsiento());
    }
    auto a = srv.NuevoAsiento();
    std::string error = "sin tocar";

    std::string cuentaBuscada = "430";
    // No line of 99 under prefix 430: returns false and leaves the caller's error text untouched.
    EXPECT_FALSE(a->Puntea(cuentaBuscada, 99, "D", k1Marzo, Value(), false, &error));
    EXPECT_EQ(error, "sin tocar");

    // A single match: the prefix is replaced by the full account, and the line's ID is appended to
    // aPunteos.
    EXPECT_TRUE(a->Puntea(cuentaBuscada, 70, "D", k1Marzo, Value(), false, &error));
    EXPECT_EQ(cuentaBuscada, "4300000001");
    ASSERT_EQ(a->aPunteos.size(), 1u);
    EXPECT_EQ(a->aPunteos[0], cuenta("SELECT ID FROM Apuntes WHERE Asiento = 44 AND Tipo = 'D'"));

    cuentaBuscada = "430";
    // Two lines of 50 match, and without assistance that is an error: nothing is added.
    EXPECT_FALSE(a->Puntea(cuentaBuscada, 50, "D", k1Marzo, Value(), false, &error));
    EXPECT_EQ(error, ansi(u8"ERROR: Más de un registro disponible. Realice la conciliación de forma asistida."));
    EXPECT_EQ(a->aPunteos.size(), 1u);

    // Assisted: the movement's error text is cleared and the user chooses.
    AsistenteFalso asistente;
    // Returns the assistant that was installed before, so it can be restored at the end.
    AsistenteConciliacion* previo = setAsistenteConciliacion(&asistente);
    // A movement row of 21 values whose slot 20 holds an earlier error; the assisted search clears
    // it.
    std::vector<Value> fila(21, Value::text(""));
    fila[20] = Value::text("error anterior");
    Value movimiento = Value::array(fila);
    asistente.acepta = false;
    // The assistant saw both candidates and refused, so Puntea fails with the ambiguity error.
    EXPECT_FALSE(a->Puntea(cuentaBuscada, 50, "D", k1Marzo, movimiento, true, &error));
    EXPECT_EQ(error, ansi(u8"ERROR: No se resolvió la ambigüedad de la operación."));
    EXPECT_EQ(asistente.vistos, 2u);
    EXPECT_EQ(movimiento.items()[20].asText(), "");
    asistente.acepta = true;
    // Accepted: the last candidate's account and ID are taken, and the reconciliation list grows
    // to 2.
    EXPECT_TRUE(a->Puntea(cuentaBuscada, 50, "D", k1Marzo, movimiento, true, &error));
    EXPECT_EQ(cuentaBuscada, "4300000001");
    EXPECT_EQ(a->aPunteos.size(), 2u);
    // Assisted without a movement the user is asked all the same.
    EXPECT_TRUE(a->Puntea(cuentaBuscada, 50, "D", k1Marzo, Value(), true, &error));
    EXPECT_EQ(a->aPunteos.size(), 3u);
    // Puts the earlier assistant back.
    setAsistenteConciliacion(previo);
}

// Copies and the lines' data set -------------------------------------------------------------------

TEST_F(AsientoTest, TheDataSetIsTheLinesArray) {
    // GetDataset builds the entry's own data set of 14 fields over the lines. Append, FieldPut and
    // Update add a line just as AddLinea does.
    auto a = srv.NuevoAsiento();
    DataSet& ds = a->GetDataset();
    EXPECT_TRUE(a->lOwnDataset);
    EXPECT_EQ(ds.FCount(), 14);
    ASSERT_TRUE(ds.Append());
    ds.FieldPut("CUENTA", Value::text("5720000000"));
    ds.FieldPut("DESCRIP", Value::text("Cobro"));
    ds.FieldPut("TIPO", Value::text("D"));
    ds.FieldPut("IMPORTE", Value::number(10));
    ASSERT_TRUE(ds.Update());
    a->AddLinea({"7000000000", "Venta", "H", 10});
    ASSERT_EQ(a->NumLineas(), 2);
    EXPECT_EQ(ds.RecCount(), 2);
    // One storage: the data set's rows are the elements of aApuntes.
    EXPECT_EQ(ds.Rows().arrayData(), a->aApuntes.arrayData());
    EXPECT_EQ(a->Campo(1, linea::CUENTA).asText(), "5720000000");

    // Validation ends a data set the object made itself.
    EXPECT_TRUE(a->ValidaAsiento());
    EXPECT_EQ(a->oDataset(), nullptr);

    // A page's data set: the object opens it over its lines and leaves it open.
    DataSet pagina("Pagina");
    // SetDataset opens the page's data set over the same lines, and the object no longer owns it.
    a->SetDataset(&pagina);
    EXPECT_FALSE(a->lOwnDataset);
    EXPECT_EQ(pagina.RecCount(), 2);
    EXPECT_EQ(pagina.Rows().arrayData(), a->aApuntes.arrayData());
    pagina.GoTop();
    ASSERT_TRUE(pagina.FieldPut("IMPORTE", Value::number(12)));  // still being edited
    // Validation reads the pending edit: 12 debit against 10 credit.
    EXPECT_FALSE(a->ValidaAsiento());
    EXPECT_EQ(a->cError, "No coinciden las sumas de Debe y Haber\r\n");
    // A data set the object does not own stays set and open after validation.
    EXPECT_EQ(a->oDataset(), &pagina);
    EXPECT_TRUE(pagina.IsOpen());

    // Fills each line's NOMBRE from the chart of accounts.
    a->ActualizaCuentas();
    EXPECT_EQ(a->Campo(1, linea::NOMBRE).asText(), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
}

TEST_F(AsientoTest, CloneCopiesEverything) {
    auto a = cobro(10);
    a->aEtiquet = {"X"};
    a->aPunteos = {5};
    a->nAsiento = 77;
    a->lRetencion = true;
    a->lCheckReten = false;
    a->cDiario = "3";
    // Clone copies the header fields, labels and reconciliations, and gives the copy its own line
    // storage and its own data set.
    auto c = a->Clone();
    EXPECT_EQ(c->nAsiento, 77);
    EXPECT_EQ(c->cDiario, "3");
    EXPECT_EQ(c->dFecha, a->dFecha);
    EXPECT_TRUE(c->lRetencion);
    EXPECT_FALSE(c->lCheckReten);
    EXPECT_EQ(c->aEtiquet, a->aEtiquet);
    EXPECT_EQ(c->aPunteos, a->aPunteos);
    ASSERT_EQ(c->NumLineas(), 2);
    EXPECT_TRUE(c->lOwnDataset);
    // Deep: changing the copy's lines leaves the original's alone.
    c->aApuntes.items()[0].items()[linea::IMPORTE] = Value::number(99);
    EXPECT_EQ(a->Campo(1, linea::IMPORTE).asNumber(), 10);
    EXPECT_NE(c->aApuntes.arrayData(), a->aApuntes.arrayData());
}

}  // namespace
