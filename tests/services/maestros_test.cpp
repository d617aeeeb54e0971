// The writes of the data services on a company file: new accounts and third
// parties, field setters, journal-line state changes, the deletions (refused
// where they must be, and leaving no cash-basis records of deleted entries),
// entry notes, and every write rolled back and reported under its title when
// the database fails half-way.
#include <gtest/gtest.h>

#include <functional>

#include "core/text.h"
#include "maestros_fixture.h"
#include "services/sqlconditions.h"

using namespace tallyra;
using test::EmpresaTest;
using test::kCrLf;

namespace {

// Adds to the company-file fixture one shared set of invoices, payments and cash-basis records, a
// row counter and a helper that makes a chosen table fail.
class MaestrosTest : public EmpresaTest {
protected:
    // Invoice 10 (received, with withholding, label, effect, cash-basis
    // records and a note), its payment entry 11, which also pays invoice 20,
    // and a year-end deemed payment of invoice 20.
    void datos() {
        // OR IGNORE, like OR IGNORE on Etiquetas and OR REPLACE on Notas below, lets datos() run a
        // second time after BorraMovimientos, which keeps Terceros, Etiquetas and Notas.
        exec("INSERT OR IGNORE INTO Terceros (Codigo, Nombre, Cif) VALUES (5, 'Acme', 'B12345678')");
        // Both invoices are received ('S') and on the cash basis, with CriterioCaja = 1, so the
        // CriterioCaja rows below belong to them.
        exec("INSERT INTO Facturas (Asiento, Tipo, Fecha, NumDoc, Sujeto, CriterioCaja) VALUES "
             "(10, 'S', '2024-03-01', 'F-1', 5, 1), (20, 'S', '2024-02-01', 'F-2', 5, 1)");
        // Entry 10 is invoice F-1 (100), entry 11 pays it from 5720000000, and entry 20 is invoice
        // F-2 (50). Account 6000000000 therefore carries 150 on the debit side until entry 10
        // goes.
        linea(10, "2024-03-01", "6000000000", "D", 100);
        linea(10, "2024-03-01", "4000000000", "H", 100);
        linea(11, "2024-03-20", "4000000000", "D", 100);
        linea(11, "2024-03-20", "5720000000", "H", 100);
        linea(20, "2024-02-01", "6000000000", "D", 50);
        linea(20, "2024-02-01", "4000000000", "H", 50);
        exec("INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto) VALUES (10, 1, '2024-03-01', 5)");
        exec("INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('URGENTE')");
        exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (10, 'URGENTE'), (20, 'URGENTE')");
        // ApunteID 2 is the second line inserted above, entry 10's 4000000000 credit, when Apuntes
        // starts empty.
        exec("INSERT INTO Efectos (ApunteID, Asiento) VALUES (2, 10)");
        // Payment entry 11 paid 60 of invoice 10 and 30 of invoice 20. Entry 0 marks the 40 of
        // invoice 10 still unpaid, and -1 marks the year-end deemed payment of 20. Deleting entry
        // 11 therefore leaves two of these four rows.
        exec("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, BasePago) VALUES "
             "(10, 11, 60), (10, 0, 40), (20, 11, 30), (20, -1, 20)");
        exec("INSERT OR REPLACE INTO Notas (AsientoID, Nota) VALUES (10, 'Revisar')");
    }
    // The condition is pasted into the SQL as it stands. The default "1 = 1" counts every row.
    std::int64_t filas(const std::string& tabla, const std::string& donde = "1 = 1") {
        return entero("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde);
    }
    // Every trigger gets the same name, so only one can exist at a time. Each case must drop it
    // before the next one calls this.
    void falla(const std::string& momento, const std::string& tabla) {
        exec("CREATE TRIGGER falla " + momento + " ON " + tabla + " BEGIN SELECT RAISE(ABORT, 'prueba'); END");
    }
};

}  // namespace

// The four bad codes show the order of the checks. First comes length (nine digits), then digits
// only, then a grouping account for the first three digits (999), then a duplicate code.
TEST_F(MaestrosTest, NewAccountsAreCheckedInOrderAndTakeTheirNatureFromTheCode) {
    const std::string cabecera = ansi(u8"Error en Tallyra: Creación de nueva cuenta contable") + kCrLf + kCrLf;
    struct Caso {
        const char* codigo;
        std::u8string mensaje;
    } casos[] = {
        {"430000001", u8"La cuenta ha de tener 10 dígitos: 430000001"},
        {"43000000A1", u8"La cuenta ha de tener 10 dígitos: 43000000A1"},
        {"9990000001", u8"No se encontró la cuenta de agrupación 999"},
        {"5700000000", u8"Ya existe una cuenta con el código 5700000000"},
    };
    // Each refused code shows one message, made of the title, two CRLFs and the reason. The same
    // text is left in cErrorMsg.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_FALSE(srv.NuevaCuenta(c.codigo, "Nueva"));
        EXPECT_EQ(ui.last(), cabecera + ansi(c.mensaje));
        EXPECT_EQ(srv.cErrorMsg, ui.last());
    }
    // The message count proves that successful creations show nothing.
    std::size_t mensajes = ui.messages.size();
    EXPECT_TRUE(srv.NuevaCuenta("4300000099", "Cliente"));
    EXPECT_TRUE(srv.NuevaCuenta("4000000099", "Proveedor"));
    EXPECT_TRUE(srv.NuevaCuenta("4300000098", "Al revés", "H"));
    EXPECT_EQ(ui.messages.size(), mensajes);
    // With no nature given, 430 accounts come out as debit and 400 accounts as credit. An explicit
    // "H" overrides the code.
    EXPECT_EQ(srv.GetCuentaTipo("4300000099"), "D");
    EXPECT_EQ(srv.GetCuentaTipo("4000000099"), "H");
    EXPECT_EQ(srv.GetCuentaTipo("4300000098"), "H");

    // Inside the caller's transaction it goes with it.
    db().BeginTrans();
    // The fourth argument false makes the call join the open transaction, so the caller's rollback
    // also removes the account.
    EXPECT_TRUE(srv.NuevaCuenta("4300000097", "Temporal", "", false));
    db().RollBackTrans();
    EXPECT_FALSE(srv.ExisteCuenta("4300000097"));
}

TEST_F(MaestrosTest, ThirdPartiesFromABlankRecordWrittenAndRewritten) {
    Record t;
    // A blank record only comes back filled with the table's 42 fields and their defaults, such as
    // CifPais "ES" and CifTipo 1.
    ASSERT_TRUE(srv.NuevoTercero(t));
    EXPECT_EQ(filas("Terceros"), 0);  // a blank record writes nothing
    EXPECT_EQ(t.FCount(), 42);
    EXPECT_EQ(t.integer("Codigo"), 0);
    EXPECT_EQ(t.text("CifPais"), "ES");
    EXPECT_TRUE(t.logical("Iva"));
    EXPECT_EQ(t.integer("CifTipo"), 1);
    EXPECT_EQ(t.text("Nombre"), "");
    EXPECT_TRUE(t.FieldGet("PorcentIrpf").isNumber());

    // Code 0: the next one is given; fields named in another case are found;
    // fields that are no columns never reach the statement.
    t.FieldPut("nombre", Value::text("Acme"));
    t.FieldPut("Cif", Value::text("B12345678"));
    // Both added fields are dropped, including the one shaped like SQL. Field names that are not
    // columns never enter the statement text.
    t.AddField("NoExiste", Value::text("x"));
    t.AddField("Nombre = 'x'; DROP TABLE Cuentas; --", Value::text("y"));
    ASSERT_TRUE(srv.NuevoTercero(t));
    // The table is empty, so the code given for code 0 is 1.
    EXPECT_EQ(t.integer("Codigo"), 1);
    EXPECT_EQ(t.FCount(), 42);  // the saved row came back
    EXPECT_EQ(srv.GetTerceroInfo(Value::integer(1)).text("Nombre"), "Acme");
    EXPECT_TRUE(srv.ExisteCuenta("5700000000"));

    // The record now has code 1, so this save rewrites that row. The count stays at one, and the
    // row reads back by its CIF.
    t.FieldPut("Nombre", Value::text("Acme S.L."));
    t.FieldPut("Irpf", Value::logical(true));
    ASSERT_TRUE(srv.NuevoTercero(t));
    EXPECT_EQ(filas("Terceros"), 1);
    Record leido = srv.GetTerceroInfoPorCIF("B12345678");
    EXPECT_EQ(leido.text("Nombre"), "Acme S.L.");
    EXPECT_TRUE(leido.logical("Irpf"));

    // An explicit code is kept. The record is reloaded from the stored row, so CifPais gets its
    // default.
    Record otro({"Codigo", "Nombre"}, {Value::integer(77), Value::text("Otro")});
    ASSERT_TRUE(srv.NuevoTercero(otro));
    EXPECT_EQ(otro.integer("Codigo"), 77);
    EXPECT_EQ(otro.text("CifPais"), "ES");  // the row as stored, defaults included

    // A database error answers false quietly and writes nothing.
    falla("BEFORE INSERT", "Terceros");
    Record malo({"Codigo", "Nombre"}, {Value::integer(78), Value::text("Malo")});
    std::string antes = srv.cErrorMsg;
    // The failure shows no message and leaves cErrorMsg and the record as they were. The
    // database's error list holds the reason.
    EXPECT_FALSE(srv.NuevoTercero(malo));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(srv.cErrorMsg, antes);
    EXPECT_EQ(malo.text("Nombre"), "Malo");
    EXPECT_EQ(filas("Terceros"), 2);
    EXPECT_FALSE(db().aErrors().empty());  // left for the caller's report
}

TEST_F(MaestrosTest, FieldSettersOfThirdParties) {
    exec("INSERT INTO Terceros (Codigo, Nombre) VALUES (5, 'Acme')");
    // Each setter writes one column of third party 5. The read-back checks all four.
    EXPECT_TRUE(srv.SetTerceroIvaDefecto(5, 7));
    EXPECT_TRUE(srv.SetTerceroFPago(5, 3));
    EXPECT_TRUE(srv.SetTerceroCuentaDirecto(5, "5720000000"));
    EXPECT_TRUE(srv.SetTerceroCuentaContra(5, "6000000000"));
    Record t = srv.GetTerceroInfo(Value::integer(5));
    EXPECT_EQ(t.integer("IvaDefecto"), 7);
    EXPECT_EQ(t.integer("FPagoID"), 3);
    EXPECT_EQ(t.text("CuentaDirecto"), "5720000000");
    EXPECT_EQ(t.text("CuentaContra"), "6000000000");
    // No such third party: no row changed.
    EXPECT_FALSE(srv.SetTerceroIvaDefecto(6, 7));
    EXPECT_FALSE(srv.SetTerceroCuentaContra(6, "6000000000"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MaestrosTest, JournalLineStateChanges) {
    std::int64_t id = linea(10, "2024-03-01", "4300000000", "D", 100);
    linea(10, "2024-03-01", "7000000000", "H", 100);
    // FecPago and Punteo are read straight from the line. The "+ 0" forces a number out of the
    // logical column.
    auto fecPago = [&] { return db().QueryValue("SELECT FecPago FROM Apuntes WHERE ID = ?", {Value::integer(id)}); };
    auto punteo = [&] { return entero("SELECT Punteo + 0 FROM Apuntes WHERE ID = ?", {Value::integer(id)}); };

    // true marks the line and stores the given date. false clears both the mark and the date.
    EXPECT_TRUE(srv.CambiaEstadoConc(id, true, dayNumber(2024, 4, 2)));
    EXPECT_EQ(punteo(), 1);
    EXPECT_EQ(fecPago().asDay(), dayNumber(2024, 4, 2));
    EXPECT_TRUE(srv.CambiaEstadoConc(id, false, dayNumber(2024, 4, 2)));
    EXPECT_EQ(punteo(), 0);
    EXPECT_TRUE(fecPago().isEmptyDate());
    // With no arguments, the line is marked with today's date.
    EXPECT_TRUE(srv.CambiaEstadoConc(id));
    EXPECT_EQ(fecPago().asDay(), sqlcond::today());
    // Marking with kEmptyDay sets Punteo but leaves FecPago empty.
    EXPECT_TRUE(srv.CambiaEstadoConc(id, true, kEmptyDay));
    EXPECT_EQ(punteo(), 1);
    EXPECT_TRUE(fecPago().isEmptyDate());

    EXPECT_TRUE(srv.CambiaEstadoRetenido(id, true));
    EXPECT_EQ(entero("SELECT Retenido + 0 FROM Apuntes WHERE ID = ?", {Value::integer(id)}), 1);

    // The color goes by entry number, so both lines of entry 10 change. Color 0 is stored as NULL.
    EXPECT_TRUE(srv.CambiaEstadoColor(10, 3));
    EXPECT_EQ(filas("Apuntes", "Color = 3"), 2);
    EXPECT_TRUE(srv.CambiaEstadoColor(10, 0));
    EXPECT_EQ(filas("Apuntes", "Color IS NULL"), 2);

    exec("INSERT INTO Etiquetas (Nombre) VALUES ('VIEJA'), ('OTRA'), ('NUEVA')");
    // Entry 11 holds VIEJA next to OTRA. The rename turns both VIEJA rows into NUEVA and leaves
    // OTRA alone.
    exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (10, 'VIEJA'), (11, 'VIEJA'), (11, 'OTRA')");
    EXPECT_TRUE(srv.CambiaEtiqueta("VIEJA", "NUEVA"));
    EXPECT_EQ(filas("ApuntesEtiquetas", "Etiqueta = 'NUEVA'"), 2);
    EXPECT_EQ(filas("ApuntesEtiquetas", "Etiqueta = 'VIEJA'"), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MaestrosTest, AnAccountWithLinesIsNotDeleted) {
    linea(1, "2024-03-01", "5700000000", "D", 1);
    // The refusal goes only to cErrorMsg. No message is shown.
    EXPECT_FALSE(srv.BorraCuenta("5700000000"));
    EXPECT_EQ(srv.cErrorMsg, "Cuenta 5700000000 con movimientos. No se puede borrar.");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(srv.ExisteCuenta("5700000000"));
    // Nothing else names it: it goes, and the earlier failure is not left behind.
    exec("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000009', 'Libre', 'D')");
    // A successful delete empties cErrorMsg of the earlier failure.
    EXPECT_TRUE(srv.BorraCuenta("5720000009"));
    EXPECT_EQ(srv.cErrorMsg, "");
    EXPECT_FALSE(srv.ExisteCuenta("5720000009"));
    // The company's default collection account stays.
    EXPECT_FALSE(srv.BorraCuenta("5720000000"));
    // The message has accented text, so it is compared in its ansi form.
    EXPECT_EQ(srv.cErrorMsg, ansi(u8"Cuenta 5720000000 utilizada por la configuración de la empresa. No se puede borrar."));
    EXPECT_TRUE(srv.ExisteCuenta("5720000000"));
}

TEST_F(MaestrosTest, DeletingAnEntryTakesWhatHangsOnItAndItsCashBasisRecords) {
    datos();
    // The payment entry: its lines and the records of the payments it made.
    ASSERT_TRUE(srv.BorraAsiento(11));
    EXPECT_EQ(filas("Apuntes", "Asiento = 11"), 0);
    EXPECT_EQ(filas("CriterioCaja", "AsientoPag = 11"), 0);
    EXPECT_EQ(filas("CriterioCaja"), 2);  // (10, 0) and (20, -1) stay
    EXPECT_EQ(filas("Apuntes", "Asiento = 10"), 2);

    // The invoice entry: everything of it, its cash-basis records included.
    ASSERT_TRUE(srv.BorraAsiento(10));
    // Lines, invoice, withholding, labels and effect of entry 10 all go.
    for (const char* tabla : {"Apuntes", "Facturas", "Retenciones", "ApuntesEtiquetas", "Efectos"}) {
        SCOPED_TRACE(tabla);
        EXPECT_EQ(filas(tabla, "Asiento = 10"), 0);
    }
    EXPECT_EQ(filas("CriterioCaja", "AsientoFac = 10"), 0);
    // Of invoice 20's two records, (20, 11) went with entry 11 and (20, -1) remains.
    EXPECT_EQ(filas("CriterioCaja", "AsientoFac = 20"), 1);
    EXPECT_EQ(filas("Notas", "AsientoID = 10"), 1);  // the note stays
    EXPECT_EQ(filas("Apuntes", "Asiento = 20"), 2);
    EXPECT_EQ(filas("ApuntesEtiquetas", "Asiento = 20"), 1);
    // The balances followed the lines.
    EXPECT_DOUBLE_EQ(srv.GetSaldoCuenta("6000000000").debe, 50);

    // A hand-entered withholding under a negative number is no payment: the
    // year-end record (payment entry -1) is not its.
    exec("INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto) VALUES (-1, 1, '2024-05-01', 5)");
    // Deleting entry -1 removes the withholding. The CriterioCaja row with AsientoPag -1 stays,
    // because it belongs to invoice 20.
    ASSERT_TRUE(srv.BorraAsiento(-1));
    EXPECT_EQ(filas("Retenciones", "Asiento = -1"), 0);
    EXPECT_EQ(filas("CriterioCaja", "AsientoPag = -1"), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MaestrosTest, DeletingAJournalDayDeletesItsEntriesAsOneByOne) {
    datos();
    linea(12, "2024-03-20", "6000000000", "D", 7, "2");  // same day, another journal
    linea(13, "2024-03-21", "6000000000", "D", 8);       // same journal, another day
    // Only journal "1" lines dated 2024-03-01 go, which is entry 10. Its cash-basis records go
    // with it, leaving (20, 11) and (20, -1).
    ASSERT_TRUE(srv.BorraDiario("1", dayNumber(2024, 3, 1)));
    EXPECT_EQ(filas("Apuntes", "Asiento = 10"), 0);
    EXPECT_EQ(filas("Facturas", "Asiento = 10"), 0);
    EXPECT_EQ(filas("CriterioCaja", "AsientoFac = 10"), 0);
    EXPECT_EQ(filas("CriterioCaja"), 2);

    // Entry 11 goes on 2024-03-20. Entry 12 shares the day in journal 2 and entry 13 is a day
    // later, so together with entry 20 four lines remain.
    ASSERT_TRUE(srv.BorraDiario("1", dayNumber(2024, 3, 20)));
    EXPECT_EQ(filas("Apuntes", "Asiento = 11"), 0);
    EXPECT_EQ(filas("CriterioCaja", "AsientoPag = 11"), 0);  // no record of a deleted payment stays
    EXPECT_EQ(filas("CriterioCaja"), 1);                     // (20, -1)
    EXPECT_EQ(filas("Apuntes", "Asiento IN (12, 13, 20)"), 4);
    EXPECT_EQ(filas("Facturas", "Asiento = 20"), 1);
}

TEST_F(MaestrosTest, MassDeletionsEmptyTheirTablesAndLeaveNoCashBasisRecords) {
    datos();
    exec("INSERT INTO Bancos (Codigo, Nombre) VALUES (1, 'B')");
    exec("INSERT INTO Remesas (Operacion) VALUES (1)");
    exec("INSERT INTO Activos (Nombre) VALUES ('Torno')");
    exec("INSERT INTO ActivosApuntes (Activo, Periodo) VALUES (1, 2024)");
    exec("INSERT INTO ModelosHistorico (Modelo, Ejercicio, Periodo, Casilla) VALUES (303, 2024, '1T', 1)");
    const std::int64_t cuentas = filas("Cuentas");

    // Movements and everything hanging on them are emptied. Masters such as Cuentas, Terceros,
    // Bancos, Activos, and also Notas and Config, are kept.
    ASSERT_TRUE(srv.BorraMovimientos());
    for (const char* tabla : {"Apuntes", "ApuntesEtiquetas", "Facturas", "Retenciones", "Efectos", "Saldos",
                              "ActivosApuntes", "ModelosHistorico", "Remesas", "CriterioCaja"}) {
        SCOPED_TRACE(tabla);
        EXPECT_EQ(filas(tabla), 0);
    }
    EXPECT_EQ(filas("Cuentas"), cuentas);
    EXPECT_EQ(filas("Terceros"), 1);
    EXPECT_EQ(filas("Bancos"), 1);
    EXPECT_EQ(filas("Activos"), 1);
    EXPECT_EQ(filas("Notas"), 1);
    EXPECT_EQ(filas("Config"), 1);

    // Running datos() again works thanks to its OR IGNORE and OR REPLACE.
    datos();
    exec("INSERT INTO BancosAuto (Alias) VALUES ('R1')");
    // This also empties the masters. Grouping accounts, VAT types, notes and Config stay.
    ASSERT_TRUE(srv.BorraTodo());
    for (const char* tabla : {"Activos", "ActivosApuntes", "Apuntes", "ApuntesEtiquetas", "Bancos", "BancosAuto",
                              "Cuentas", "Efectos", "Facturas", "ModelosHistorico", "Remesas", "Retenciones", "Saldos",
                              "Terceros", "CriterioCaja"}) {
        SCOPED_TRACE(tabla);
        EXPECT_EQ(filas(tabla), 0);
    }
    EXPECT_GT(filas("CtasAgrup"), 0);
    EXPECT_GT(filas("TiposIva"), 0);
    EXPECT_EQ(filas("Notas"), 1);
    EXPECT_EQ(filas("Config"), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MaestrosTest, EntryNotes) {
    linea(10, "2024-03-01", "6000000000", "D", 100);
    linea(10, "2024-03-01", "4000000000", "H", 100);
    linea(11, "2024-04-01", "6000000000", "D", 1, "2");

    // A missing note still comes back as a five-field record, with its entry number set and empty
    // texts.
    Record vacia = srv.RecuperaNota(10);
    EXPECT_EQ(vacia.names(), (std::vector<std::string>{"AsientoID", "Nota", "Url1", "Url2", "Url3"}));
    EXPECT_EQ(vacia.integer("AsientoID"), 10);
    EXPECT_EQ(vacia.text("Nota"), "");
    EXPECT_TRUE(vacia.FieldGet("Url3").isText());

    // Saving sets the Nota flag on every line of the entry.
    ASSERT_TRUE(srv.GuardaNota(10, "Revisar", "ftp://docs/f1.pdf"));
    Record n = srv.RecuperaNota(10);
    EXPECT_EQ(n.text("Nota"), "Revisar");
    EXPECT_EQ(n.text("Url1"), "ftp://docs/f1.pdf");
    EXPECT_EQ(n.text("Url2"), "");
    EXPECT_EQ(filas("Apuntes", "Asiento = 10 AND Nota = 1"), 2);

    // Saving replaces the whole row, so the earlier Url1 is cleared.
    ASSERT_TRUE(srv.GuardaNota(10, "Otra"));  // replaced
    EXPECT_EQ(filas("Notas"), 1);
    EXPECT_EQ(srv.RecuperaNota(10).text("Url1"), "");
    // A note holding only a link counts as not blank and is stored.
    ASSERT_TRUE(srv.GuardaNota(11, "", "", "", "http://x"));  // only a link: kept
    EXPECT_EQ(filas("Notas", "AsientoID = 11"), 1);
    EXPECT_EQ(filas("Apuntes", "Asiento = 11 AND Nota = 1"), 1);

    auto ds = srv.ApuntesConNotas();
    ASSERT_TRUE(ds->IsOpen());
    // The first row is entry 11's (journal 2, 2024-04-01) and the second is entry 10's with note
    // "Otra".
    ASSERT_EQ(ds->RecCount(), 2);  // one row per journal, date and note
    EXPECT_EQ(ds->FieldGet("Diario").asText(), "2");
    EXPECT_EQ(ds->FieldGet("Fecha").asDay(), dayNumber(2024, 4, 1));
    ds->Skip();
    EXPECT_EQ(ds->FieldGet("Nota").asText(), "Otra");

    // When every text is blank or spaces, the note row is deleted and the lines' flag goes back to
    // 0.
    ASSERT_TRUE(srv.GuardaNota(10, "   ", " ", "", ""));  // all blank: deleted
    EXPECT_EQ(filas("Notas", "AsientoID = 10"), 0);
    EXPECT_EQ(filas("Apuntes", "Asiento = 10 AND Nota = 0"), 2);
    EXPECT_TRUE(ui.messages.empty());

    // A read error is reported under its title; the empty note comes back.
    exec("DROP TABLE Notas");
    // With the table gone, the read fails. The empty record still carries the entry number, and
    // the message starts with the title and the database's reason.
    Record r = srv.RecuperaNota(11);
    EXPECT_EQ(r.integer("AsientoID"), 11);
    EXPECT_TRUE(test::empiezaPor(ui.last(), ansi(u8"Error en Tallyra: Recuperación de nota del apunte") + kCrLf + kCrLf +
                                                ansi(u8"La base de datos no pudo realizar la operación: ")));
}

TEST_F(MaestrosTest, EveryWriteRollsBackAndReportsUnderItsTitleWhenTheDatabaseFails) {
    datos();
    // This is the first line of entry 10, used by the line-state cases.
    const std::int64_t id = entero("SELECT MIN(ID) FROM Apuntes WHERE Asiento = 10");
    struct Caso {
        std::u8string titulo;
        const char* momento;
        const char* tabla;
        std::function<bool()> escribe;
    } casos[] = {
        {u8"Creación de nueva cuenta contable", "BEFORE INSERT", "Cuentas",
         [&] { return srv.NuevaCuenta("4300000099", "Nueva"); }},
        {u8"Establecer tipo de iva en tercero", "BEFORE UPDATE", "Terceros", [&] { return srv.SetTerceroIvaDefecto(5, 7); }},
        {u8"Establecer forma de pago en tercero", "BEFORE UPDATE", "Terceros", [&] { return srv.SetTerceroFPago(5, 3); }},
        {u8"Establecer cuenta de cobro/pago directo en tercero", "BEFORE UPDATE", "Terceros",
         [&] { return srv.SetTerceroCuentaDirecto(5, "5720000000"); }},
        {u8"Establecer cuenta de contrapartida en tercero", "BEFORE UPDATE", "Terceros",
         [&] { return srv.SetTerceroCuentaContra(5, "6000000000"); }},
        {u8"Cambio de estado de conciliación", "BEFORE UPDATE", "Apuntes", [&] { return srv.CambiaEstadoConc(id); }},
        {u8"Cambio de estado retenido", "BEFORE UPDATE", "Apuntes", [&] { return srv.CambiaEstadoRetenido(id, true); }},
        {u8"Cambio de estado de color", "BEFORE UPDATE", "Apuntes", [&] { return srv.CambiaEstadoColor(10, 2); }},
        {u8"Cambio de etiqueta másivo", "BEFORE UPDATE", "ApuntesEtiquetas",
         [&] { return srv.CambiaEtiqueta("URGENTE", "NUEVA"); }},
        {u8"Borrado de cuenta 5700000000", "BEFORE DELETE", "Cuentas", [&] { return srv.BorraCuenta("5700000000"); }},
        // The line deletes come last: everything deleted before them comes back.
        {u8"Borrado del asiento", "BEFORE DELETE", "Apuntes", [&] { return srv.BorraAsiento(10); }},
        {u8"Borrado del asiento", "BEFORE DELETE", "Apuntes",
         [&] { return srv.BorraDiario("1", dayNumber(2024, 3, 20)); }},
        {u8"Borrado de movimientos", "BEFORE DELETE", "CriterioCaja", [&] { return srv.BorraMovimientos(); }},
        {u8"Borrado de toda la información contable", "BEFORE DELETE", "CriterioCaja", [&] { return srv.BorraTodo(); }},
        {u8"Establecimiento de nota en apunte", "BEFORE UPDATE", "Apuntes", [&] { return srv.GuardaNota(10, "Nueva"); }},
    };
    // The snapshot covers the twelve tables any write here touches. An equal snapshot after a
    // failure proves the rollback.
    auto todo = [&] {
        return volcado({"Apuntes", "ApuntesEtiquetas", "Facturas", "Retenciones", "Efectos", "CriterioCaja", "Saldos",
                        "Notas", "Cuentas", "Terceros", "Bancos", "Activos"});
    };
    for (const Caso& c : casos) {
        // The titles are char8_t text, so they are cast for SCOPED_TRACE.
        SCOPED_TRACE(reinterpret_cast<const char*>(c.titulo.c_str()));
        // The trigger sits on the table the write reaches. For the deletions that is the last
        // table, so earlier deletions must come back.
        falla(c.momento, c.tabla);
        const std::string antes = todo();
        const std::size_t mensajes = ui.messages.size();
        EXPECT_FALSE(c.escribe());
        EXPECT_EQ(todo(), antes);
        // Exactly one message is shown. It holds the title and the database's constraint-style
        // reason, and matches cErrorMsg.
        ASSERT_EQ(ui.messages.size(), mensajes + 1);
        EXPECT_TRUE(test::empiezaPor(ui.last(), "Error en Tallyra: " + ansi(c.titulo) + kCrLf + kCrLf +
                                                    ansi(u8"La base de datos no pudo realizar la operación (un dato "
                                                         u8"repetido, que falta o que no corresponde): ")))
            << ui.last();
        EXPECT_EQ(srv.cErrorMsg, ui.last());
        // The trigger is dropped so the next case can create one with the same name.
        exec("DROP TRIGGER falla");
    }

    // Joining the caller's transaction, the rollback is the caller's.
    falla("BEFORE DELETE", "Apuntes");
    db().BeginTrans();
    exec("INSERT INTO Etiquetas (Nombre) VALUES ('DEL LLAMANTE')");
    // With false the call joins the caller's transaction and undoes nothing itself. The invoice
    // row it deleted before failing on Apuntes stays deleted, and the caller's insert survives.
    EXPECT_FALSE(srv.BorraAsiento(10, false));
    EXPECT_EQ(filas("Etiquetas", "Nombre = 'DEL LLAMANTE'"), 1);
    EXPECT_EQ(filas("Facturas", "Asiento = 10"), 0);  // not undone by the callee
    // Only the caller's rollback brings invoice 10 back.
    db().RollBackTrans();
    EXPECT_EQ(filas("Facturas", "Asiento = 10"), 1);
}
