// Assets on a real enciphered company file: a table computed and saved with
// the asset in one transaction, the year's amortization posted once and
// undone, the rules of saving (balance, recalculation question, a removal
// dropping the unposted rows), of deleting rows (posted rows of a past year
// kept, of the open year unposted with their entry deleted at once) and
// assets, an amortization entry deleted from the daily journal, the type
// check of a financial lease, the asset-type checks and the posting date.
#include <gtest/gtest.h>

#include "assets/activos.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/listaapuntes.h"
#include "entries/tasientocontable.h"
#include "services/services_fixture.h"

namespace tallyra::test {
namespace {

// Fixture for every test below: a company file with the open period set to 2019, the asset types
// loaded once, and a FichaActivo built from them. Tests reach the file through db() and srv and
// script the user's answers through ui.
class Activos : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        // Stops after a fatal failure in the base setup, so nothing below runs on a company file
        // that did not load.
        if (HasFatalFailure()) return;
        registraAsientoContable();
        // 2019 is the open year. The tests post on 2019-12-31 and treat 2018 as a past year, so
        // they depend on this.
        periodo(2019);
        tipos = srv.DatasetActivosTipo();
        // tipos stays a member because the last test reads the types from it again with
        // leeTiposActivo.
        ficha = std::make_unique<FichaActivo>(srv, leeTiposActivo(*tipos));
    }

    // An asset row as the dialog writes it; answers its id.
    std::int64_t activo(const std::string& nombre, const DatosActivo& d) {
        // Binds the values in the order of the column list. No removal date is written, so every
        // asset starts without one.
        db().Execute("INSERT INTO Activos (Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo, Metodo, Anios, "
                     "HorasDia) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {Value::text(nombre), Value::date(d.fechaCompra), Value::number(d.valorCompra),
                      Value::number(d.valorResidual), Value::integer(d.tipo), Value::integer(d.metodo),
                      Value::integer(d.anios), Value::integer(d.horasDia)});
        // Read right after the insert, so it answers that insert's row id.
        return db().LastInsertRowId();
    }
    // Computes the table and saves it as the dialog's save does: asset and rows in one transaction.
    void guarda(std::int64_t id, const DatosActivo& d) {
        // Carga must come before Calcula, which fills oTabla; GuardaTabla then writes that table
        // inside the transaction. An ASSERT failing here leaves only this helper, and the calling
        // test goes on.
        ficha->Carga(id, false);
        ASSERT_TRUE(ficha->Calcula(d).ok());
        ASSERT_TRUE(db().BeginTrans());
        ASSERT_TRUE(ficha->GuardaTabla(id));
        ASSERT_TRUE(db().CommitTrans());
    }
    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        // deref() unwraps the query's value before it is read as an integer.
        return db().QueryValue(sql, p).deref().asInteger();
    }
    std::string texto(const std::string& sql, const Params& p = {}) {
        Value v = db().QueryValue(sql, p).deref();
        // Values that are not text are formatted as integers, so callers can compare text and
        // counts alike as strings.
        return v.isText() ? v.asText() : std::to_string(v.asInteger());
    }

    // Maquinaria (type 5): CoefMax 12, PerMax 18, 6810000000 / 2813000000.
    static DatosActivo torno() {
        DatosActivo d;
        d.valorCompra = 10000;
        d.fechaCompra = dayNumber(2018, 7, 1);
        d.tipo = 5;
        d.metodo = 1;
        d.anios = 10;
        return d;
    }

    // answers are used in order, one per yes/no question. messages keeps everything shown, and
    // last() gives the latest text.
    ScopedRecordingInteraction ui;
    std::unique_ptr<DataSet> tipos;
    std::unique_ptr<FichaActivo> ficha;
};

TEST_F(Activos, TheYearsAmortizationIsPostedOnceAndUndone) {
    const std::int64_t id = activo("Torno", torno());
    guarda(id, torno());
    // The 11 rows come from the prorated first year, nine full years and the remainder year.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = ?", {Value::integer(id)}), 11);
    EXPECT_EQ(texto("SELECT printf('%.2f', SUM(Importe)) FROM ActivosApuntes"), "10000.00");

    // Posts the open year only: of the stored rows, just 2019 gets an entry, and 2018 stays
    // unposted.
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
    const std::int64_t asiento = entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2019");
    ASSERT_GT(asiento, 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE IFNULL(Asiento, 0) <> 0"), 1);
    // Ordering by Tipo puts the debit line D before the credit line H, which the index checks
    // below rely on.
    Rows lineas = db().QueryArray(
        "SELECT Diario, Fecha, Cuenta, Tipo, printf('%.2f', Importe), Concepto FROM Apuntes WHERE Asiento = ? "
        "ORDER BY Tipo",
        {Value::integer(asiento)});
    ASSERT_EQ(lineas.size(), 2u);
    const std::string concepto = ansi(u8"Amortización Torno");
    for (const Row& l : lineas) {
        EXPECT_EQ(l[0].asText(), "M");
        EXPECT_EQ(l[1].deref().asDay(), dayNumber(2019, 12, 31));
        // Both lines carry 1000.00, the full-year amount of the 2019 row.
        EXPECT_EQ(l[4].asText(), "1000.00");
        EXPECT_EQ(l[5].asText(), concepto);
    }
    // Debits the type's expense account and credits its accumulated account, the two accounts
    // named on torno().
    EXPECT_EQ(lineas[0][2].asText(), "6810000000");
    EXPECT_EQ(lineas[0][3].asText(), "D");
    EXPECT_EQ(lineas[1][2].asText(), "2813000000");
    EXPECT_EQ(lineas[1][3].asText(), "H");
    // The balances follow the lines.
    EXPECT_EQ(srv.GetSaldoCuenta("2813000000").saldo(), -1000.00);

    // A second run finds nothing left to post.
    const std::int64_t apuntes = entero("SELECT COUNT(*) FROM Apuntes");
    // The 2019 row already has an entry, so this run adds no journal lines.
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), apuntes);
    // While the 2019 row is posted, the asset counts as used that year and refuses deletion.
    EXPECT_TRUE(srv.ActivoUtilizado(id, 2019));
    EXPECT_TRUE(activoNoBorrable(srv, id).has_value());
    EXPECT_EQ(*activoNoBorrable(srv, id), "Ya existen apuntes contables asignados a dicho activo, imposible borrar");

    // Undoing removes the entry's lines, sets the row's Asiento back to 0 and restores the
    // balance, after which the asset can be deleted.
    ASSERT_TRUE(srv.ActivoAnulaDotEj());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(asiento)}), 0);
    EXPECT_EQ(entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2019"), 0);
    EXPECT_EQ(srv.GetSaldoCuenta("2813000000").saldo(), 0.0);
    EXPECT_FALSE(activoNoBorrable(srv, id).has_value());
    // Posting and undoing ask and show nothing; on failure, the last message is printed.
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
}

TEST_F(Activos, SavingAskesForABalancedTableAndARecalculation) {
    DatosActivo d = torno();
    // Id 0 loads no stored asset, so the table starts empty, as it would for a new one.
    ficha->Carga(0, false);
    ASSERT_TRUE(ficha->Calcula(d).ok());
    // Right after a calculation, no recalculation is pending.
    EXPECT_FALSE(ficha->lRecalc);
    EXPECT_FALSE(ficha->Acepta(d).has_value());

    // The cost changed after the calculation: the table no longer balances.
    d.valorCompra = 12000;
    // The table still sums to 10000 against a cost of 12000, which leaves a difference of 2000.
    auto r = ficha->Acepta(d);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mensaje, ansi(u8"No está cuadrada la tabla de amortizaciones. Imposible continuar"));
    EXPECT_EQ(ficha->Totales(d.valorCompra, d.valorResidual).diferencia, 2000.00);

    // Balanced again by hand, but a field changed since: the question, No refuses, Yes saves.
    ficha->oTabla.GoBottom();
    // The last row goes from 495.89 to 495.89 + 2000 = 2495.89, so the table sums to 12000 again.
    ficha->oTabla.FieldPut("IMPORTE", Value::number(2495.89));
    ASSERT_TRUE(ficha->oTabla.Update());
    ficha->lRecalc = true;
    ui.answers = {false, true};
    r = ficha->Acepta(d);
    ASSERT_TRUE(r.has_value());
    // An empty message marks a refusal that came from the question rather than from a check.
    EXPECT_TRUE(r->mensaje.empty());
    EXPECT_EQ(ui.last(), ansi(u8"Deberia antes forzar un recálculo de las cuotas. ¿Desea continuar? "));
    EXPECT_FALSE(ficha->Acepta(d).has_value());

    // Cost, residual and their difference come first, each naming its field.
    struct {
        double compra, residual;
        const char8_t* mensaje;
        CampoActivo campo;
    } const malos[] = {{0, 0, u8"Valor de compra inválido", CampoActivo::ValorCompra},
                       {100, -0.01, u8"Valor residual inválido", CampoActivo::ValorResidual},
                       {100, 100, u8"El valor de compra menos el valor residual ha de ser mayor que cero",
                        CampoActivo::ValorCompra}};
    for (const auto& m : malos) {
        DatosActivo x = d;
        x.valorCompra = m.compra;
        x.valorResidual = m.residual;
        r = ficha->Acepta(x);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->mensaje, ansi(m.mensaje));
        EXPECT_EQ(r->campo, m.campo);
    }
}

TEST_F(Activos, ARemovalDropsTheUnpostedRowsOnly) {
    const std::int64_t id = activo("Torno", torno());
    guarda(id, torno());
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
    // Marks the 2018 row as posted with an entry number set directly, so the rows of 2018 and 2019
    // both count as posted.
    db().Execute("UPDATE ActivosApuntes SET Asiento = 9999 WHERE Periodo = 2018");

    ficha->Carga(id, false);
    EXPECT_TRUE(ficha->HayCuotasAmortizadas());
    DatosActivo d = torno();
    // 504.11 + 1000 from the two posted rows.
    EXPECT_EQ(ficha->Totales(d.valorCompra, 0).amortizado, 1504.11);
    // Posted rows: no recalculation.
    auto t = ficha->Calcula(d);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.rechazo->mensaje, "No se puede recalcular la tabla de amortizaciones por existir cuotas amortizadas");
    // The refused calculation leaves the loaded table untouched.
    EXPECT_EQ(ficha->oTabla.RecCount(), 11);

    d.fechaBaja = dayNumber(2020, 3, 1);
    // No to the removal question refuses the save and keeps all 11 rows.
    ui.answers = {false};
    auto r = ficha->Acepta(d);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(ui.last(), ansi(u8"Ha dado de baja el activo. Todas las cuotas no dotadas serán anuladas. "
                              u8"¿Desea continuar? "));
    EXPECT_EQ(ficha->oTabla.RecCount(), 11);
    ui.answers = {true};
    // No balance check for a removed asset.
    EXPECT_FALSE(ficha->Acepta(d).has_value());
    // Yes drops the nine unposted rows and keeps the posted 2018 and 2019 rows.
    EXPECT_EQ(ficha->oTabla.RecCount(), 2);
    TotalesTabla tot = ficha->Totales(d.valorCompra, 0);
    // 10000 − 1504.11 still amortized leaves 8495.89.
    EXPECT_EQ(tot.valorActual, 8495.89);
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(ficha->GuardaTabla(id));
    ASSERT_TRUE(db().CommitTrans());
    EXPECT_EQ(texto("SELECT group_concat(Periodo) FROM ActivosApuntes WHERE Activo = ?", {Value::integer(id)}),
              "2018,2019");

    // Opened again as removed: no second question.
    ficha->Carga(id, true);
    // Clears the earlier messages so the next check sees only this Acepta.
    ui.messages.clear();
    EXPECT_FALSE(ficha->Acepta(d).has_value());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Activos, PostedRowsOfThePastYearStayAndOfTheOpenYearLoseTheirEntry) {
    const std::int64_t id = activo("Torno", torno());
    guarda(id, torno());
    // 2018 is posted while it is the open year, then 2019 is opened and posted, so 2018 becomes
    // posted in a past year.
    periodo(2018);
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2018, 12, 31)));
    periodo(2019);
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
    const std::int64_t asiento2019 = entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2019");

    ficha->Carga(id, false);
    const std::string titulo = ansi(u8"Borrado de cuota de amortización");
    // Posted rows are not edited; the others are.
    ficha->oTabla.GoTop();
    EXPECT_EQ(ficha->NoEditable(), std::optional<std::string>(ansi(u8"Sólo se pueden editar las cuotas no amortizadas")));
    // The third row, 2020, is unposted and editable.
    ficha->oTabla.GoTo(3);
    EXPECT_FALSE(ficha->NoEditable().has_value());
    EXPECT_TRUE(ficha->BorraCuota());  // an unposted row just goes from the table
    EXPECT_EQ(ficha->oTabla.RecCount(), 10);
    EXPECT_TRUE(ui.messages.empty());

    ficha->oTabla.GoTop();  // 2018, posted before the open year
    // Refused with a message under the deletion title, and the table keeps 10 rows.
    EXPECT_FALSE(ficha->BorraCuota());
    EXPECT_EQ(ui.last(),
              ansi(u8"Sólo se pueden borrar las cuotas no amortizadas o las amortizadas en el periodo en curso"));
    EXPECT_EQ(ui.messages.back().title, titulo);
    EXPECT_EQ(ficha->oTabla.RecCount(), 10);

    // Deleting row 3 left 2019 at record 2.
    ficha->oTabla.GoTo(2);  // 2019
    // No leaves both lines of the 2019 entry in place.
    ui.answers = {false};
    EXPECT_FALSE(ficha->BorraCuota());
    EXPECT_EQ(ui.messages.back().kind, "yesno");
    EXPECT_EQ(ui.last(), ansi(u8"Se procederá de forma inmediata al borrado de la dotación del ejercicio actual. "
                              u8"Este proceso no es cancelable\r\n\r\n¿Desea continuar?"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(asiento2019)}), 2);
    ui.answers = {true};
    EXPECT_TRUE(ficha->BorraCuota());
    // The entry at once, whatever the dialog does next; the row stays, stored
    // and shown, unposted with its amount: the stored table still balances.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(asiento2019)}), 0);
    EXPECT_EQ(texto("SELECT Asiento || '|' || printf('%.2f', Importe) FROM ActivosApuntes WHERE Periodo = 2019"),
              "0|1000.00");
    EXPECT_EQ(texto("SELECT COUNT(*) || '|' || printf('%.2f', SUM(Importe)) FROM ActivosApuntes WHERE Activo = ?",
                    {Value::integer(id)}),
              "11|10000.00");
    EXPECT_EQ(ficha->oTabla.RecCount(), 10);
    // The cursor stays on the 2019 row, which is kept rather than removed.
    EXPECT_EQ(ficha->oTabla.RecNo(), 2);
    EXPECT_EQ(ficha->oTabla.FieldGet("ASIENTO").deref().asInteger(), 0);
    EXPECT_EQ(ficha->oTabla.FieldGet("IMPORTE").deref().asNumber(), 1000.00);
    // Only the 2018 row, 504.11, still counts as amortized.
    EXPECT_EQ(ficha->Totales(10000, 0).amortizado, 504.11);
    EXPECT_EQ(srv.GetSaldoCuenta("2813000000", 2019).saldo(), 0.0);
    // Now an unposted row: it may be edited, and the year posted again.
    EXPECT_FALSE(ficha->NoEditable().has_value());
    // A fresh posting gets a new entry number above the deleted one, and the 2019 balance returns
    // to −1000.
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
    EXPECT_GT(entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2019"), asiento2019);
    EXPECT_EQ(srv.GetSaldoCuenta("2813000000", 2019).saldo(), -1000.0);
}

TEST_F(Activos, AnAmortizationEntryDeletedFromTheDailyJournalUnpostsItsRow) {
    const std::int64_t id = activo("Torno", torno());
    guarda(id, torno());
    // Holds only the asset id; the query adds the 2019 condition.
    const Params p2019{Value::integer(id)};
    // The row, the accumulated account and "V. Amort." as the asset dialog shows it.
    auto estado = [&] {
        ficha->Carga(id, false);
        return texto("SELECT (Asiento > 0) || '|' || printf('%.2f', Importe) FROM ActivosApuntes WHERE Activo = ? "
                     "AND Periodo = 2019",
                     p2019) +
               "|" + std::to_string(toCents(srv.GetSaldoCuenta("2813000000", 2019).saldo())) + "|" +
               std::to_string(toCents(ficha->Totales(10000, 0).amortizado));
    };
    // Each path is a DiarioModelo member function that deletes the loaded entry and answers
    // whether it did.
    struct Camino {
        const char* nombre;
        bool (DiarioModelo::*borra)();
    };
    for (const Camino& c : {Camino{"Suprimir", &DiarioModelo::BorraAsiento},
                            Camino{"Borrar el diario activo", &DiarioModelo::BorraDiario}}) {
        SCOPED_TRACE(c.nombre);
        ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
        const std::int64_t asiento = entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2019");
        EXPECT_EQ(estado(), "1|1000.00|-100000|100000");

        DiarioModelo diario(srv);
        // Journal M on 2019-12-31 is where the posting put its lines, so Carga finds that entry.
        diario.cDiario = "M";
        diario.dFecha = dayNumber(2019, 12, 31);
        ASSERT_TRUE(diario.Carga());
        ASSERT_EQ(diario.Asiento(), asiento);
        // Confirms the deletion question that either path asks.
        ui.answers = {true};
        ASSERT_TRUE((diario.*c.borra)());
        EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(asiento)}), 0);
        // Unposted with its amount: nothing counted that the books do not hold.
        EXPECT_EQ(estado(), "0|1000.00|0|0");
        // With no entry left, nothing blocks deleting the asset.
        EXPECT_FALSE(activoNoBorrable(srv, id).has_value());

        // Posted again, as the first time.
        ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
        EXPECT_GT(entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2019"), asiento);
        EXPECT_EQ(estado(), "1|1000.00|-100000|100000");
        ASSERT_TRUE(srv.ActivoAnulaDotEj());
    }
}

TEST_F(Activos, AFinancialLeaseHasNoTable) {
    DatosActivo d = torno();
    ficha->Carga(0, false);
    // With false the type is only checked. Type 5 gives the texts from coefficient 12 and 18
    // years, and lRecalc stays unset.
    auto e = ficha->CompruebaTipo(d, false);
    EXPECT_TRUE(e.existe);
    EXPECT_EQ(e.textoTipo, ansi(u8"Coef. Máx: 12,00 -- Per. Máx: 18 años"));
    EXPECT_EQ(e.textoRango, "Rango posible: 9 -- 18");
    EXPECT_FALSE(ficha->lRecalc);
    ASSERT_TRUE(ficha->Calcula(d).ok());

    d.tipo = 14;  // "Arrend. financiero"
    // With true the lease is applied: the figures are set to zero, the table is emptied, and a
    // recalculation becomes pending.
    e = ficha->CompruebaTipo(d, true);
    EXPECT_TRUE(e.aplicado && e.arrendamiento && e.ponerACero);
    EXPECT_TRUE(e.textoTipo.empty() && e.textoRango.empty());
    EXPECT_TRUE(ficha->lArren && ficha->lRecalc);
    EXPECT_EQ(ficha->oTabla.RecCount(), 0);
    // Saved without a table or a balance check.
    EXPECT_FALSE(ficha->Acepta(d).has_value());

    // An unknown type clears the lease flag and blocks the calculation.
    d.tipo = 99;  // no such type
    e = ficha->CompruebaTipo(d, true);
    EXPECT_FALSE(e.existe);
    EXPECT_TRUE(e.ponerACero);
    EXPECT_FALSE(ficha->lArren);
    auto t = ficha->Calcula(d);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.rechazo->mensaje, ansi(u8"No se puede recalcular la tabla de amortizaciones por exisitir un error en "
                                       u8"el tipo de activo"));

    // A table with posted rows stays; the lease is refused.
    const std::int64_t id = activo("Torno", torno());
    guarda(id, torno());
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2019, 12, 31)));
    ficha->Carga(id, false);
    d = torno();
    d.tipo = 14;
    e = ficha->CompruebaTipo(d, true);
    EXPECT_FALSE(e.aplicado);
    EXPECT_EQ(ui.last(), "No se ha podido convertir en un arrendamiento financiero por tener cuotas ya amortizadas");
    EXPECT_EQ(ficha->oTabla.RecCount(), 11);
    EXPECT_FALSE(ficha->lArren);
}

TEST_F(Activos, TypeChecksAndThePostingDate) {
    // A valid new type. Each case below changes one field of it through con.
    const TipoActivo bueno{20, "Drones", 2, 20, 10, "6810000000", "2819000000"};
    // Copies bueno and applies the given change, so each case differs in that one field only.
    auto con = [&](auto cambia) {
        TipoActivo t = bueno;
        cambia(t);
        return t;
    };
    // A 0.001 coefficient counts as none given. The last case shows that the account check also
    // applies when editing (nuevo false).
    struct {
        TipoActivo t;
        bool nuevo;
        const char8_t* mensaje;
        CampoTipo campo;
    } const casos[] = {
        {con([](auto& t) { t.id = 0; }), true, u8"Debe indicar un número de código.", CampoTipo::Codigo},
        {con([](auto& t) { t.id = 5; }), true, u8"Ya existe un tipo de activo con este código.", CampoTipo::Codigo},
        {con([](auto& t) { t.nombre = "  "; }), true, u8"Debe indicar un nombre.", CampoTipo::Nombre},
        {con([](auto& t) { t.coefMax = 0.001; }), true, u8"Debe indicar un coeficiente máximo.", CampoTipo::CoefMax},
        {con([](auto& t) { t.perMax = 0; }), true, u8"Debe indicar un periodo máximo.", CampoTipo::PerMax},
        {con([](auto& t) { t.cuentaDot = ""; }), true, u8"Debe indicar la cuenta de dotación.", CampoTipo::CuentaDot},
        {con([](auto& t) { t.cuentaAcum = ""; }), true, u8"Debe indicar la cuenta de acumulado.", CampoTipo::CuentaAcum},
        {con([](auto& t) { t.cuentaDot = "6812000000"; }), true, u8"La cuenta de dotación 6812000000 no existe.",
         CampoTipo::CuentaDot},
        {con([](auto& t) { t.cuentaAcum = "2819999999"; }), false, u8"La cuenta de acumulado 2819999999 no existe.",
         CampoTipo::CuentaAcum},
    };
    for (const auto& c : casos) {
        auto r = revisaTipoActivo(srv, c.t, c.nuevo);
        // On failure, names the case by its expected message.
        ASSERT_TRUE(r.has_value()) << ansi(c.mensaje);
        EXPECT_EQ(r->mensaje, ansi(c.mensaje));
        EXPECT_EQ(r->campo, c.campo);
    }
    EXPECT_FALSE(revisaTipoActivo(srv, bueno, true).has_value());
    // An existing code is fine when editing it; a lease needs no figures or accounts.
    EXPECT_FALSE(revisaTipoActivo(srv, con([](auto& t) { t.id = 5; }), false).has_value());
    EXPECT_FALSE(revisaTipoActivo(srv, TipoActivo{21, "Leasing", 4, 0, 0, "", ""}, true).has_value());

    // The first posting date is the last day of the year. Only dates inside the given year are
    // valid, and an empty day never is.
    EXPECT_EQ(fechaDotacionInicial(2019), dayNumber(2019, 12, 31));
    EXPECT_TRUE(fechaDotacionValida(dayNumber(2019, 1, 1), 2019));
    EXPECT_TRUE(fechaDotacionValida(dayNumber(2019, 12, 31), 2019));
    EXPECT_FALSE(fechaDotacionValida(dayNumber(2020, 1, 1), 2019));
    EXPECT_FALSE(fechaDotacionValida(dayNumber(2018, 12, 31), 2019));
    EXPECT_FALSE(fechaDotacionValida(kEmptyDay, 2019));

    // At least 14 types: index 4 holds code 5, and index 13 is the lease type 14 used above.
    std::vector<TipoActivo> t = leeTiposActivo(*tipos);
    ASSERT_GE(t.size(), 14u);
    EXPECT_EQ(t[4].texto(), "005: Maquinaria");
    EXPECT_EQ(t[4].coefMax, 12);
    EXPECT_TRUE(t[13].arrendamiento());
    // The families come back in code order, 1 to 4.
    std::vector<FamiliaActivo> f = familiasActivo(srv.ArrayActivosFamilias());
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[3].codigo, 4);
    EXPECT_EQ(f[1].texto, "2: Inmovilizado material");
}

}  // namespace
}  // namespace tallyra::test
