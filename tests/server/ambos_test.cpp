// The data services' queries and processes on both back ends alike: the same
// tests, with the same data and the same expected answers, on a company file
// (SQLite) and on a company of the server (MariaDB), where the server's views
// show the inherited statements the open company's rows only. Saving entries
// through the entry object with the balances the database keeps, the
// balances under random changes of journal lines, a trial balance, the 347
// return's data, cash-basis records, a blank third party, LIKE and the date
// functions; a year of books through the year end compared step by step;
// two clients saving at once on the server; and the company's rows stay its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "core/date.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "mariadb_fixture.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "portfolio/tremesa.h"
#include "reliability/operaciones.h"
#include "services/cierres.h"
#include "services/comprobacion.h"
#include "services/informes_fixture.h"
#include "services/iva_fixture.h"
#include "storage/sqlfunctions.h"
#include "test_support/files.h"

namespace tallyra {
namespace {

enum class Motor { SQLite, MariaDB };

// A server without companies with a neighbour company holding rows of its
// own, which no query may see, and a new company open beside it.
std::unique_ptr<TMariaDbContaServicios> servidorConVecina(TMariaDbDataSource& admin) {
    admin.lAbortOnErrors = true;
    EXPECT_TRUE(admin.Connect(test::ServidorPruebas::datos()));
    admin.Execute("SET @tallyra_sin_saldos = 1");
    for (const std::string& t : admin.TablasEmpresa())
        admin.Execute("DELETE FROM \"emp_" + t + "\" WHERE Empresa <> 0");
    admin.Execute("SET @tallyra_sin_saldos = NULL");
    auto s = std::make_unique<TMariaDbContaServicios>();
    auto d = test::ServidorPruebas::datos();
    int vecina = 0, codigo = 0;
    if (!s->Conectar(d.host, d.database, d.port, d.user, d.password) || !s->CrearEmpresa(vecina) ||
        !s->AbrirEmpresa(vecina))
        return nullptr;
    test::libroDePrueba(*s->GetDSEmpresa());
    test::terceroIva(*s->GetDSEmpresa(), 1, "Vecina", "B00000000");
    test::facturaIva(*s->GetDSEmpresa(), 1, "R", "2024-01-15", 1, "V-1", {{1, 90000, 18900}});
    if (!s->CrearEmpresa(codigo) || !s->AbrirEmpresa(codigo)) return nullptr;
    return s;
}

// Where Saldos differs from the monthly sums of the journal lines, in cents:
// every combination with lines has one row with exactly its sums, any other
// row is zero. Empty when they agree.
std::vector<std::string> diferenciasSaldos(TMyDataSource& db) {
    using Clave = std::tuple<std::string, std::int64_t, std::int64_t, std::string>;
    std::map<Clave, std::pair<std::int64_t, std::int64_t>> lineas, saldos;
    std::vector<std::string> out;
    auto nombre = [](const Clave& k) {
        return std::get<0>(k) + " " + std::to_string(std::get<1>(k)) + "/" + std::to_string(std::get<2>(k)) + " " +
               std::get<3>(k);
    };
    for (const Row& r : db.QueryArray("SELECT Cuenta, Fecha, Diario, Tipo, Importe FROM Apuntes")) {
        Ymd f = fromDayNumber(r[1].asDay());
        auto& s = lineas[{r[0].asText(), f.year, f.month, r[2].asText()}];
        (r[3].asText() == "D" ? s.first : s.second) += std::llround(r[4].asNumber() * 100);
    }
    for (const Row& r : db.QueryArray("SELECT Cuenta, Periodo, Mes, Diario, Debe, Haber FROM Saldos")) {
        Clave k{r[0].asText(), r[1].asInteger(), r[2].asInteger(), r[3].asText()};
        if (saldos.count(k)) out.push_back("twice " + nombre(k));
        saldos[k] = {std::llround(r[4].asNumber() * 100), std::llround(r[5].asNumber() * 100)};
    }
    for (const auto& [k, s] : lineas)
        if (saldos[k] != s) out.push_back("differs " + nombre(k));
    for (const auto& [k, s] : saldos)
        if (!lineas.count(k) && s != std::make_pair(std::int64_t{0}, std::int64_t{0}))
            out.push_back("left " + nombre(k));
    return out;
}

class AmbosMotores : public test::DataRootTest, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        registraAsientoContable();
        if (GetParam() == Motor::SQLite) {
            local_ = std::make_unique<test::Servicios>();
            ASSERT_TRUE(local_->abre(nuevaEmpresa()));
            srv_ = local_.get();
        } else {
            if (std::string m = test::ServidorPruebas::motivo(); !m.empty()) GTEST_SKIP() << m;
            servidor_ = servidorConVecina(admin_);
            ASSERT_TRUE(servidor_);
            srv_ = servidor_.get();
        }
        db().Execute("UPDATE Config SET Periodo = 2024, AsientoID = 41");
        db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000002', 'Cliente Dos', 'D')");
        ASSERT_TRUE(srv().oRSConfig().Refresh());
        ASSERT_EQ(srv().Periodo(), 2024);
    }
    void TearDown() override {
        servidor_.reset();
        local_.reset();
        DataRootTest::TearDown();
    }

    TContaServicios& srv() { return *srv_; }
    TMyDataSource& db() { return *srv_->GetDSEmpresa(); }
    std::int64_t valor(const std::string& sql, const Params& p = {}) { return db().QueryValue(sql, p).asInteger(); }

    void compruebaSaldos() { EXPECT_EQ(diferenciasSaldos(db()), std::vector<std::string>{}); }

    ScopedRecordingInteraction ui;

private:
    std::unique_ptr<test::Servicios> local_;
    std::unique_ptr<TMariaDbContaServicios> servidor_;
    TMariaDbDataSource admin_;
    TContaServicios* srv_ = nullptr;
};

std::string nombreMotor(const ::testing::TestParamInfo<Motor>& i) {
    return i.param == Motor::SQLite ? "SQLite" : "MariaDB";
}

INSTANTIATE_TEST_SUITE_P(, AmbosMotores, ::testing::Values(Motor::SQLite, Motor::MariaDB), nombreMotor);

using Linea = TAsientoContable::Linea;

TEST_P(AmbosMotores, EntriesAreNumberedAndSavedToTheCentWithTheirBalances) {
    auto entrada = [&](const std::vector<Linea>& lineas, std::int32_t fecha) {
        auto a = srv().NuevoAsiento();
        a->dFecha = fecha;
        a->lCheckReten = false;
        for (const Linea& l : lineas) a->AddLinea(l);
        return a;
    };
    auto a = entrada({{"5720000000", "Cobro", "D", 1.005},
                      {"5720000000", "Cobro", "D", 0.21},
                      {"7000000000", "Venta", "H", 1.005 + 0.21},
                      {"7000000000", "Venta", "H", 2.675},
                      {"4300000002", "Venta", "D", 2.675}},
                     dayNumber(2024, 3, 1));
    db().Execute("INSERT INTO Etiquetas (Nombre) VALUES ('URGENTE')");
    a->aEtiquet = {"URGENTE"};
    ASSERT_TRUE(a->GrabaAsiento()) << srv().cErrorMsg;
    EXPECT_EQ(a->nAsiento, 42);
    EXPECT_EQ(valor("SELECT AsientoID FROM Config"), 42);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42"), 5);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ApuntesEtiquetas WHERE Asiento = 42"), 1);
    // Stored as the cents they are: 1.005 is 1.01, 1.005 + 0.21 is 1.22.
    std::vector<double> importes;
    for (const Row& r : db().QueryArray("SELECT Importe FROM Apuntes WHERE Asiento = 42 ORDER BY ID"))
        importes.push_back(r[0].asNumber());
    EXPECT_EQ(importes, (std::vector<double>{1.01, 0.21, 1.22, 2.68, 2.68}));
    TContaServicios::Sumas banco = srv().GetSaldoCuenta("5720000000", 2024, 3);
    EXPECT_EQ(std::llround(banco.debe * 100), 122);
    EXPECT_EQ(std::llround(srv().GetSaldoCuenta("7000000000").saldo() * 100), -390);
    compruebaSaldos();

    // A second entry in another month, then the first one changed and saved again.
    auto b = entrada({{"6290000000", "Gasto", "D", 10}, {"5720000000", "Pago", "H", 10}}, dayNumber(2024, 4, 2));
    ASSERT_TRUE(b->GrabaAsiento()) << srv().cErrorMsg;
    EXPECT_EQ(b->nAsiento, 43);
    auto c = srv().CargaAsiento(42);
    ASSERT_FALSE(c->lError) << c->cError;
    ASSERT_EQ(c->NumLineas(), 5);
    c->dFecha = dayNumber(2024, 5, 31);
    ASSERT_TRUE(c->GrabaAsiento()) << srv().cErrorMsg;
    EXPECT_EQ(c->nAsiento, 42);
    EXPECT_EQ(std::llround(srv().GetSaldoCuenta("5720000000", 2024, 4).saldo() * 100), -1000);
    EXPECT_EQ(std::llround(srv().GetSaldoCuenta("5720000000", 2024, 5).saldo() * 100), -878);
    compruebaSaldos();

    // An entry that does not balance is refused and writes nothing.
    auto d = entrada({{"5720000000", "Cobro", "D", 100.0 / 3},
                      {"5720000000", "Cobro", "D", 100.0 / 3},
                      {"5720000000", "Cobro", "D", 100.0 / 3},
                      {"7000000000", "Venta", "H", 100}},
                     dayNumber(2024, 6, 1));
    EXPECT_FALSE(d->GrabaAsiento());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Asiento > 43"), 0);

    // Deleting an entry takes its amounts out of the balances.
    ASSERT_TRUE(srv().BorraAsiento(42));
    EXPECT_EQ(std::llround(srv().GetSaldoCuenta("5720000000").saldo() * 100), -1000);
    EXPECT_EQ(srv().GetUltimoAsiento(), 43);
    compruebaSaldos();
}

TEST_P(AmbosMotores, BalancesFollowRandomChangesOfJournalLines) {
    const char* cuentas[] = {"5720000000", "4300000000", "6000000000"};
    const char* fechas[] = {"2023-12-31", "2024-01-01", "2024-02-29", "2025-01-15"};
    const char* diarios[] = {"1", "R", "A"};
    const char* campos[] = {"Cuenta", "Fecha", "Diario", "Tipo", "Importe"};
    std::mt19937 rnd(7);
    auto pick = [&](auto& arr) { return Value::text(arr[rnd() % std::size(arr)]); };
    auto importe = [&] { return Value::number(static_cast<double>(static_cast<int>(rnd() % 200000) - 50000) / 100); };
    std::vector<std::int64_t> ids;
    db().BeginTrans();
    for (int op = 0; op < 400; ++op) {
        unsigned kind = rnd() % 10;
        if (kind < 4 || ids.empty()) {
            db().Execute(
                "INSERT INTO Apuntes (Asiento, Cuenta, Fecha, Diario, Tipo, Importe) VALUES (1, ?, ?, ?, ?, ?)",
                {pick(cuentas), pick(fechas), pick(diarios), Value::text(rnd() % 2 ? "D" : "H"), importe()});
            ids.push_back(db().LastInsertRowId());
        } else if (kind < 8) {
            std::size_t c = rnd() % 5;
            Value v = c == 0 ? pick(cuentas) : c == 1 ? pick(fechas) : c == 2 ? pick(diarios)
                      : c == 3 ? Value::text(rnd() % 2 ? "D" : "H") : importe();
            db().Execute(std::string("UPDATE Apuntes SET ") + campos[c] + " = ? WHERE ID = ?",
                         {v, Value::integer(ids[rnd() % ids.size()])});
        } else {
            std::size_t i = rnd() % ids.size();
            db().Execute("DELETE FROM Apuntes WHERE ID = ?", {Value::integer(ids[i])});
            ids.erase(ids.begin() + static_cast<long>(i));
        }
    }
    db().CommitTrans();
    compruebaSaldos();

    // A statement's totals, whole months from the balances and the rest from
    // the lines, are the sums of its lines.
    const std::pair<std::int32_t, std::int32_t> rangos[] = {
        {kEmptyDay, kEmptyDay},
        {dayNumber(2024, 1, 1), dayNumber(2024, 1, 31)},
        {dayNumber(2024, 1, 2), dayNumber(2024, 2, 28)},
        {dayNumber(2023, 12, 31), dayNumber(2024, 2, 29)},
        {dayNumber(2024, 2, 29), dayNumber(2025, 1, 15)},
        {dayNumber(2023, 1, 1), dayNumber(2025, 12, 31)},
    };
    for (const char* cuenta : cuentas) {
        for (const auto& [desde, hasta] : rangos) {
            SCOPED_TRACE(std::string(cuenta) + " " + toIso(desde) + " " + toIso(hasta));
            const Row r = db().QueryRow(
                "SELECT sum(CASE WHEN Tipo = 'D' THEN round(Importe * 100) ELSE 0 END), "
                "sum(CASE WHEN Tipo = 'H' THEN round(Importe * 100) ELSE 0 END) "
                "FROM Apuntes WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?",
                {Value::text(cuenta), Value::date(desde == kEmptyDay ? dayNumber(2024, 1, 1) : desde),
                 Value::date(hasta == kEmptyDay ? dayNumber(2024, 12, 31) : hasta)});
            EXPECT_EQ(srv().TotalesExtracto(cuenta, desde, hasta),
                      (std::pair<std::int64_t, std::int64_t>(std::llround(r[0].asNumber()),
                                                             std::llround(r[1].asNumber()))));
        }
    }
}

TEST_P(AmbosMotores, TrialBalance) {
    test::libroDePrueba(db());
    db().Execute("DELETE FROM Apuntes WHERE ID = ?",
                 {Value::integer(test::lineaDiario(db(), 20, "1", "2024-02-02", "4100000000", "D", 75, "Borrada"))});
    for (const test::CasoBalance& c : test::casosBalComprobacion()) {
        SCOPED_TRACE(c.what);
        auto ds = srv().BalComprobacion(2024, c.mes, c.anterior, c.sinCierre, c.primera, c.ultima);
        EXPECT_EQ(test::filasBalance(*ds), c.want);
    }
    auto ds = srv().BalComprobacion(2024);
    ASSERT_TRUE(ds->GoTop());
    EXPECT_EQ(ds->FieldGet("NOMBRE").asText(), "Capital social");
    EXPECT_EQ(srv().BalComprobacion(2022)->RecCount(), 0);
}

TEST_P(AmbosMotores, ACollectionDeletedOpensItsItemsAndAnUndoneCloseKeepsAnEntryTypedByHand) {
    auto entrada = [&](const std::vector<Linea>& lineas, std::int32_t fecha, const char* diario = "1") {
        auto a = srv().NuevoAsiento();
        a->cDiario = diario;
        a->dFecha = fecha;
        a->lCheckReten = false;
        for (const Linea& l : lineas) a->AddLinea(l);
        return a;
    };
    auto venta = entrada({{"4300000002", "Venta", "D", 100}, {"7000000000", "Venta", "H", 100}}, dayNumber(2024, 3, 1));
    ASSERT_TRUE(venta->GrabaAsiento()) << srv().cErrorMsg;
    const Value item = Value::integer(
        valor("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000002'", {Value::integer(venta->nAsiento)}));
    auto cobro = entrada({{"5720000000", "Cobro", "D", 100}, {"4300000002", "Cobro", "H", 100}}, dayNumber(2024, 4, 1));
    cobro->aPunteos = {item.asInteger()};
    ASSERT_TRUE(cobro->GrabaAsiento()) << srv().cErrorMsg;
    // The sale saved again keeps what collected it.
    auto otra = srv().CargaAsiento(venta->nAsiento);
    ASSERT_TRUE(otra->GrabaAsiento()) << srv().cErrorMsg;
    const std::string punteo = "SELECT Punteo + 0 FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000002'";
    EXPECT_EQ(valor(punteo, {Value::integer(venta->nAsiento)}), 1);
    ASSERT_TRUE(srv().BorraDiario("1", dayNumber(2024, 4, 1))) << srv().cErrorMsg;
    EXPECT_EQ(valor(punteo, {Value::integer(venta->nAsiento)}), 0);

    // Nothing to undo; a close only once regularized; its undo keeps an opening typed by hand.
    EXPECT_FALSE(srv().AnulaRegul());
    EXPECT_FALSE(srv().Cierra("Cierre", "Apertura"));
    EXPECT_EQ(srv().Periodo(), 2024);
    ASSERT_TRUE(srv().Regulariza(dayNumber(2024, 12, 31), "1290000000", "Regularizacion")) << srv().cErrorMsg;
    ASSERT_TRUE(srv().Cierra("Cierre", "Apertura")) << srv().cErrorMsg;
    ASSERT_EQ(srv().Periodo(), 2025);
    auto mano = entrada({{"5720000000", "Aportacion", "D", 5}, {"1000000000", "Aportacion", "H", 5}},
                        dayNumber(2025, 1, 1), "A");
    ASSERT_TRUE(mano->GrabaAsiento()) << srv().cErrorMsg;
    ASSERT_TRUE(srv().AnulaCierre()) << srv().cErrorMsg;
    EXPECT_EQ(srv().Periodo(), 2024);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'C'"), 0);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'A'"), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(mano->nAsiento)}), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Cierres"), 0);
    compruebaSaldos();
}

// The rules of bills and settlements are the database's own on both
// engines: a line an entry settled is neither settled again nor un-ticked,
// the entry a bill's operation made goes only with its undo, and an entry
// whose line another settled waits for that one; each refusal is the rule's
// sentence.
TEST_P(AmbosMotores, TheRulesOfBillsAndSettlementsHoldOnBothEngines) {
    auto entrada = [&](const std::vector<Linea>& lineas, std::vector<std::int64_t> punteos = {}) {
        auto a = srv().NuevoAsiento();
        a->cDiario = "1";
        a->dFecha = dayNumber(2024, 4, 1);
        a->lCheckReten = false;
        for (const Linea& l : lineas) a->AddLinea(l);
        a->aPunteos = std::move(punteos);
        return a;
    };
    auto venta = entrada({{"4300000002", "Venta", "D", 100, 6, dayNumber(2024, 5, 1)}, {"7000000000", "Venta", "H", 100}});
    ASSERT_TRUE(venta->GrabaAsiento()) << srv().cErrorMsg;
    auto otra = entrada({{"4300000002", "Venta", "D", 50, 6, dayNumber(2024, 5, 1)}, {"7000000000", "Venta", "H", 50}});
    ASSERT_TRUE(otra->GrabaAsiento()) << srv().cErrorMsg;
    const std::int64_t item =
        valor("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000002'", {Value::integer(venta->nAsiento)});
    const std::int64_t efecto =
        valor("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000002'", {Value::integer(otra->nAsiento)});
    auto cobro = entrada({{"5720000000", "Cobro", "D", 100}, {"4300000002", "Cobro", "H", 100}}, {item});
    ASSERT_TRUE(cobro->GrabaAsiento()) << srv().cErrorMsg;
    const std::string saldado = "El apunte de la cuenta 4300000002 del asiento " + std::to_string(venta->nAsiento) +
                                ansi(u8" ya está saldado por el asiento ") + std::to_string(cobro->nAsiento);
    auto dice = [&](const std::string& que) {
        ASSERT_FALSE(ui.messages.empty()) << que;
        EXPECT_NE(ui.last().find(que), std::string::npos) << ui.last();
        ui.messages.clear();
    };
    ui.messages.clear();
    auto segundo = entrada({{"5720000000", "Cobro", "D", 100}, {"4300000002", "Cobro", "H", 100}}, {item});
    EXPECT_FALSE(segundo->GrabaAsiento());
    dice(saldado + ": no se puede saldar otra vez.");
    EXPECT_FALSE(srv().CambiaEstadoConc(item, false));
    dice(saldado + ": no se puede desmarcar mientras ese asiento exista.");
    EXPECT_FALSE(srv().BorraAsiento(venta->nAsiento));
    dice("No se puede suprimir el asiento " + std::to_string(venta->nAsiento) + ": su apunte de la cuenta 4300000002" +
         ansi(u8" está saldado por el asiento ") + std::to_string(cobro->nAsiento));

    // A bill taken into the portfolio: its intake's entry goes with the undo only.
    auto e = srv().CargaEfecto(efecto);
    ASSERT_TRUE(e->NuevoEstado(1, 0, dayNumber(2024, 4, 2))) << e->cError;
    const std::int64_t ingreso = valor("SELECT AsientoGen FROM Efectos WHERE ApunteID = ?", {Value::integer(efecto)});
    EXPECT_FALSE(srv().BorraAsiento(ingreso));
    dice("No se puede suprimir el asiento " + std::to_string(ingreso) + ansi(u8": lo generó el paso al estado 'Por gestionar'"));
    EXPECT_FALSE(srv().BorraAsiento(otra->nAsiento));
    dice("No se puede suprimir el asiento " + std::to_string(otra->nAsiento) +
         ansi(u8": su efecto de la cuenta 4300000002 pasó después al estado 'Por gestionar' con el asiento ") +
         std::to_string(ingreso));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(ingreso)}), 2);
    ASSERT_TRUE(e->BorraUltimoEstado()) << e->cError;
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(ingreso)}), 0);
    ASSERT_TRUE(srv().BorraAsiento(cobro->nAsiento)) << srv().cErrorMsg;
    EXPECT_EQ(valor("SELECT Punteo + 0 FROM Apuntes WHERE ID = ?", {Value::integer(item)}), 0);
    compruebaSaldos();
}

// The reassignment runs the books' checker before and after its moves on
// both engines: a bill's line is not taken off its customer's debit, a
// portfolio sub-account moves only within its group, and what keeps the
// books whole goes through. The searches keep a bill in the portfolio out.
TEST_P(AmbosMotores, TheReassignmentKeepsThePortfoliosLinesOnBothEngines) {
    db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('7000000001', 'Ventas Dos', 'H')");
    auto venta = srv().NuevoAsiento();
    venta->cDiario = "1";
    venta->dFecha = dayNumber(2024, 4, 1);
    venta->lCheckReten = false;
    venta->AddLinea({"4300000002", "Venta", "D", 100, 6, dayNumber(2024, 5, 1)});
    venta->AddLinea({"7000000000", "Venta", "H", 100});
    ASSERT_TRUE(venta->GrabaAsiento()) << srv().cErrorMsg;
    const std::int64_t efecto =
        valor("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000002'", {Value::integer(venta->nAsiento)});
    EXPECT_EQ(srv().BuscaCuentaParaPunteo("43", 100, "D", kEmptyDay).size(), 1u);
    auto e = srv().CargaEfecto(efecto);
    ASSERT_TRUE(e->NuevoEstado(1, 0, dayNumber(2024, 4, 2))) << e->cError;
    EXPECT_EQ(srv().BuscaCuentaParaPunteo("43", 100, "D", kEmptyDay).size(), 0u);
    const std::string subcuenta = db().QueryValue("SELECT Cuenta FROM Apuntes WHERE Cuenta LIKE '4310%'").asText();

    ui.messages.clear();
    EXPECT_FALSE(srv().ReasignaCuenta("4300000002", "5720000000", kEmptyDay, kEmptyDay, false, false, 2));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.last().find(ansi(u8"es un efecto a cobrar y su apunte no está en el Debe de una cuenta 43 o 44.")),
              std::string::npos)
        << ui.last();
    ui.messages.clear();
    EXPECT_FALSE(srv().ReasignaCuenta(subcuenta, "5720000000", kEmptyDay, kEmptyDay, false, false));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.last().find("La cuenta " + subcuenta + ansi(u8" es una subcuenta de cartera")), std::string::npos)
        << ui.last();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '5720000000'"), 0);

    ASSERT_TRUE(srv().ReasignaCuenta("7000000000", "7000000001", kEmptyDay, kEmptyDay, false, false))
        << (ui.messages.empty() ? std::string() : ui.last());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '7000000001'"), 1);
    compruebaSaldos();
}

// The rules of a closed year and of a posted amortization row, kept by the
// database on both engines; the close's fingerprint names a change to its year.
TEST_P(AmbosMotores, AClosedYearAndAPostedAmortizationRowAreKeptByTheDatabase) {
    auto entrada = [&](std::int32_t fecha, double importe) {
        auto a = srv().NuevoAsiento();
        a->dFecha = fecha;
        a->AddLinea({"4300000002", "Venta", "D", importe});
        a->AddLinea({"7000000000", "Venta", "H", importe});
        EXPECT_TRUE(a->GrabaAsiento()) << srv().cErrorMsg;
        return a->nAsiento;
    };
    const std::int64_t venta = entrada(dayNumber(2024, 3, 1), 100);
    db().Execute("INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) "
                 "VALUES (1, 'Torno', '2024-01-01', 2000, 5, 1, 2)");
    db().Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (1, 2024, 1000, 366)");
    ASSERT_TRUE(srv().ActivoGeneraDotEj(dayNumber(2024, 12, 31))) << srv().cErrorMsg;
    const std::int64_t fila = valor("SELECT Id FROM ActivosApuntes WHERE Periodo = 2024");
    const std::int64_t dotacion = valor("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2024");
    // Open, the posted row goes only after its entry.
    EXPECT_FALSE(srv().BorraActivoApunte(fila));
    EXPECT_NE(srv().cErrorMsg.find("asiento " + std::to_string(dotacion)), std::string::npos) << srv().cErrorMsg;
    EXPECT_TRUE(srv().ActivoUtilizado(1));
    ASSERT_TRUE(srv().Regulariza(dayNumber(2024, 12, 31), "1290000000", "Regularizacion")) << srv().cErrorMsg;
    ASSERT_TRUE(srv().Cierra("Cierre", "Apertura")) << srv().cErrorMsg;
    EXPECT_FALSE(db().QueryValue("SELECT Huella FROM Cierres WHERE Periodo = 2024").asText().empty());
    EXPECT_EQ(diferenciasEjerciciosCerrados(db()), std::vector<std::string>{});

    const std::int64_t lineas = valor("SELECT COUNT(*) FROM Apuntes");
    EXPECT_FALSE(srv().BorraAsiento(venta));
    EXPECT_NE(srv().cErrorMsg.find("El ejercicio 2024 est\xE1 cerrado"), std::string::npos) << srv().cErrorMsg;
    auto redatada = srv().CargaAsiento(venta);
    redatada->dFecha = dayNumber(2025, 1, 10);
    EXPECT_FALSE(redatada->GrabaAsiento());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes"), lineas);
    EXPECT_THROW(db().Execute("UPDATE Apuntes SET Importe = 90 WHERE Asiento = ?", {Value::integer(venta)}),
                 RuntimeError);
    db().ClearErrors();
    EXPECT_EQ(diferenciasEjerciciosCerrados(db()), std::vector<std::string>{});

    // Undone, the year is open again and its entries can change.
    ASSERT_TRUE(srv().AnulaCierre()) << srv().cErrorMsg;
    ASSERT_TRUE(srv().BorraAsiento(venta)) << srv().cErrorMsg;
    compruebaSaldos();
}

TEST_P(AmbosMotores, Aeat347) {
    test::empresaIvaDePrueba(srv(), db());
    if (HasFatalFailure()) return;
    auto ds = srv().Aeat347(2024);
    const auto esperado = test::esperado347();
    ASSERT_EQ(ds->RecCount(), static_cast<long>(esperado.size()));
    std::size_t i = 0;
    for (ds->GoTop(); !ds->Eof(); ds->Skip(), ++i) {
        SCOPED_TRACE(i);
        const test::Fila347Esperada& e = esperado[i];
        EXPECT_EQ(ds->FieldGet("Tipo").asText(), e.tipo);
        EXPECT_EQ(ds->FieldGet("Sujeto").asInteger(), e.sujeto);
        EXPECT_EQ(ds->FieldGet("Nombre").asText(), e.nombre);
        auto cents = [&](const char* campo) { return std::llround(ds->FieldGet(campo).asNumber() * 100); };
        EXPECT_EQ(cents("Total347"), e.total);
        EXPECT_EQ(cents("Total347_1"), e.t1);
        EXPECT_EQ(cents("Total347_2"), e.t2);
        EXPECT_EQ(cents("Total347_3"), e.t3);
        EXPECT_EQ(cents("Total347_4"), e.t4);
        EXPECT_EQ(cents("TotalCritCaja"), e.caja);
    }
    EXPECT_EQ(srv().Aeat347(2023)->RecCount(), 0);
}

// Cash-basis records on either engine: the surcharge paid with a sale, a
// credit note paid back, and records saved by hand whose surcharge follows
// their base.
TEST_P(AmbosMotores, CashBasisRecordsCarryTheSurcharge) {
    test::empresaIvaDePrueba(srv(), db());
    if (HasFatalFailure()) return;
    auto sumas = [&](std::int64_t asiento) {
        Row r = db().QueryRow("SELECT SUM(BasePago), SUM(IvaPago), SUM(RecPago) FROM CriterioCaja WHERE AsientoFac = ?",
                              {Value::integer(asiento)});
        return std::vector<std::int64_t>{std::llround(r[0].asNumber() * 100), std::llround(r[1].asNumber() * 100),
                                         std::llround(r[2].asNumber() * 100)};
    };
    EXPECT_EQ(sumas(6), (std::vector<std::int64_t>{10000, 2100, 520}));  // E-6 paid in full
    test::facturaIva(db(), 30, "R", "2024-03-25", 1, "A-6", {{11, -100, -21, -5.20}}, true);
    ASSERT_EQ(srv().NuevoCriterioCaja(30, test::dia("2024-03-25"), -126.20),
              TContaServicios::ResultadoCaja::Grabado);
    EXPECT_EQ(sumas(30), (std::vector<std::int64_t>{-10000, -2100, -520}));

    DataSet ds;
    ASSERT_TRUE(srv().DatasetCriterioCaja(ds, 6));
    ds.FieldPut("BasePago", Value::number(50));
    ds.FieldPut("IvaPago", Value::number(10.50));
    ASSERT_TRUE(ds.Update());
    ASSERT_TRUE(srv().DatasetCriterioCaja(ds, 6, true));
    EXPECT_EQ(sumas(6), (std::vector<std::int64_t>{5000, 1050, 260}));
}

// The other queries of the information returns, alike on both: the
// reverse-charge mark of the 347, a 340 row for each payment date of an
// invoice paid twice in a month, the 190's totals from its records, the
// payees of the 111.
TEST_P(AmbosMotores, InformationReturns) {
    test::empresaIvaDePrueba(srv(), db());
    if (HasFatalFailure()) return;
    test::terceroIva(db(), 20, "Obras Norte SL", "B20000000");
    test::facturaIva(db(), 30, "S", "2024-05-02", 20, "R-30", {{34, 4000, 0}});
    test::facturaIva(db(), 40, "R", "2024-04-02", 1, "E-40", {{1, 1000, 210}}, true);
    ASSERT_EQ(srv().NuevoCriterioCaja(40, test::dia("2024-04-10"), 500), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv().NuevoCriterioCaja(40, test::dia("2024-04-25"), 300), TContaServicios::ResultadoCaja::Grabado);
    test::retencionIva(db(), -10, 1, "2024-08-01", 77, 2000, 15);

    auto d347 = srv().Aeat347(2024);
    ASSERT_TRUE(d347->Locate("Sujeto", Value::integer(20)));
    const Value marca = d347->FieldGet("InvSujPasivo").deref();
    EXPECT_TRUE(marca.isLogical() ? marca.asLogical() : marca.asInteger() != 0);

    auto abr = srv().Aeat340(2024, 4);
    ASSERT_EQ(abr->RecCount(), 2);
    for (auto [fila, importe, dia] : {std::tuple(1, 50000, "2024-04-10"), std::tuple(2, 30000, "2024-04-25")}) {
        abr->GoTo(fila);
        EXPECT_EQ(std::llround(abr->FieldGet("CCImporte").asNumber() * 100), importe);
        EXPECT_EQ(abr->FieldGet("FecPago").asDay(), test::dia(dia));
        EXPECT_EQ(abr->FieldGet("NumReg").asInteger(), fila);
    }

    auto total = srv().Aeat190Total(test::dia("2024-01-01"), test::dia("2024-12-31"));
    EXPECT_EQ(total->FieldGet("Personas").asInteger(), 2);
    EXPECT_EQ(std::llround(total->FieldGet("Base").asNumber() * 100), 400000);

    auto reten = srv().ResumenRetenAeat(test::dia("2024-01-01"), test::dia("2024-12-31"));
    std::vector<std::string> perceptores;
    for (reten->GoTop(); !reten->Eof(); reten->Skip()) perceptores.push_back(reten->FieldGet("Perceptor").asText());
    EXPECT_EQ(perceptores, (std::vector<std::string>{"87654321X", "12345678Z", "B11111111"}));
}

// A blank third party is the table's defaults with code 0 and leaves no row
// behind, on its own and inside a writer's transaction, whose rows stay.
TEST_P(AmbosMotores, ABlankThirdPartyIsTheDefaultsAndLeavesNoRow) {
    for (bool enTransaccion : {false, true}) {
        SCOPED_TRACE(enTransaccion);
        db().Execute("DELETE FROM Terceros");
        if (enTransaccion) {
            ASSERT_TRUE(db().BeginTrans());
            db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (7, 'Antes')");
        }
        Record t;
        ASSERT_TRUE(srv().NuevoTercero(t, false)) << (db().aErrors().empty() ? "" : db().aErrors().back().message);
        EXPECT_EQ(t.integer("Codigo"), 0);
        EXPECT_EQ(t.text("Nombre"), "");
        EXPECT_EQ(t.integer("CifTipo"), 1);
        EXPECT_EQ(t.text("CifPais"), "ES");
        EXPECT_TRUE(t.logical("Iva"));
        EXPECT_FALSE(t.logical("Cliente"));
        if (enTransaccion) { ASSERT_TRUE(db().CommitTrans()); }
        EXPECT_EQ(valor("SELECT COUNT(*) FROM Terceros"), enTransaccion ? 1 : 0);
        // The connection is not left inside a transaction of its own.
        ASSERT_TRUE(db().BeginTrans());
        ASSERT_TRUE(db().RollBackTrans());
    }
}

// A failed write is told in Spanish: the company another program (or another
// user of the server) holds in one sentence, any other failure with its
// reason and the statement; the database's own words go to Error.log.
TEST_P(AmbosMotores, AFailedWriteIsToldInSpanishAndItsDetailLogged) {
    const bool servidor = GetParam() == Motor::MariaDB;
    const std::string titulo = ansi(u8"Error en Tallyra: Alta de etiquetas") + "\r\n\r\n";
    const std::string alta = "INSERT INTO Etiquetas (Nombre) VALUES (?)";
    auto log = [&] { return fromUtf8(slurp(root.path() / "Error.log")); };

    EXPECT_FALSE(srv().Escribe("Alta de etiquetas", true, [&](TMyDataSource& d) {
        d.Execute(alta, {Value::text("UNO")});
        return d.Execute(alta, {Value::text("UNO")});
    }));
    EXPECT_EQ(ui.last(), titulo +
                             ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta o "
                                  u8"que no corresponde): ") +
                             alta);
    EXPECT_NE(log().find(servidor ? "Duplicate entry" : "UNIQUE constraint failed"), std::string::npos) << log();
    EXPECT_NE(log().find(ansi(u8"Código de error: ") + (servidor ? "1062" : "19")), std::string::npos) << log();

    // Another connection holds the company for writing.
    std::unique_ptr<TMyDataSource> otra;
    TMariaDbDataSource otroCliente;
    if (servidor) {
        otroCliente.lAbortOnErrors = true;
        ASSERT_TRUE(otroCliente.Connect(test::ServidorPruebas::datos()));
        otroCliente.Execute("START TRANSACTION");
        otroCliente.Execute("SELECT * FROM emp_Config FOR UPDATE");
        db().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    } else {
        otra = srv().NuevaConexion(db().cConnect());
        ASSERT_TRUE(otra->Connect());
        ASSERT_TRUE(otra->Execute("BEGIN EXCLUSIVE"));
    }
    EXPECT_FALSE(srv().Escribe("Alta de etiquetas", true, [&](TMyDataSource& d) {
        return d.Execute("UPDATE Config SET AsientoID = 50");
    }));
    if (servidor)
        otroCliente.Execute("ROLLBACK");
    else
        otra->Execute("ROLLBACK");
    EXPECT_EQ(ui.last(), titulo + msgEmpresaOcupada());
    EXPECT_NE(log().find(ansi(u8"Código de error: ") + (servidor ? "1205" : "5")), std::string::npos) << log();
    EXPECT_EQ(valor("SELECT AsientoID FROM Config"), 41);
}

// What the books use is kept by the database on either engine: a used VAT
// type, label, payment method and account, written to directly as a second
// program would, through CambiaEtiqueta, BorraCuenta and the defaults; each
// refusal names the item, and what is free still goes.
TEST_P(AmbosMotores, WhatTheBooksUseIsKeptByTheDatabase) {
    db().Execute("INSERT INTO TiposIva (Codigo, Tipo, ClaveHacienda, Nombre, Iva, CuentaIva, CuentaRec) "
                 "VALUES (61, 2, 0, 'Propio 7%', 7, '4770000007', '4770000007')");
    db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000009', 'Banco directo', 'D')");
    db().Execute("INSERT INTO Etiquetas (Nombre) VALUES ('ETQ1'), ('LIBRE')");
    db().Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('B', 'Bancos')");
    test::terceroIva(db(), 1, "Uno", "B11111111");
    test::facturaIva(db(), 90, "R", "2024-02-01", 1, "F-1", {{61, 100, 7}}, true, 2);
    db().Execute("UPDATE Facturas SET CtaDirect = '5720000009' WHERE Asiento = 90");
    db().Execute("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID) "
                 "VALUES (90, 0, '2024-03-01', 10, 0.4, 3, 2)");
    db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                 "(91, 'B', '2024-03-02', '5720000000', 'Traspaso', 'D', 5), "
                 "(91, 'B', '2024-03-02', '5700000000', 'Traspaso', 'H', 5)");
    db().Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (91, 'ETQ1')");

    struct Caso {
        const char* sql;
        const char* rechazo;  // how the refusal begins; "" when the write goes
    };
    const Caso casos[] = {
        {"DELETE FROM TiposIva WHERE Codigo = 61", "No se puede suprimir el tipo de IVA 61 (Propio 7%): lo usan facturas (1)"},
        {"DELETE FROM TiposIva WHERE Codigo = 3", "No se puede suprimir el tipo de IVA 3"},
        {"UPDATE TiposIva SET ClaveHacienda = 3 WHERE Codigo = 61",
         "Existen facturas (1) o pagos por criterio de caja (0) utilizando el tipo de IVA 61"},
        {"UPDATE TiposIva SET Iva = 10 WHERE Codigo = 3", "Existen facturas (0) o pagos por criterio de caja (1)"},
        {"UPDATE TiposIva SET Codigo = 62 WHERE Codigo = 61", "Existen facturas (1)"},
        {"UPDATE TiposIva SET Nombre = 'Propio siete', CuentaIva = '4770000000', StandBy = 1 WHERE Codigo = 61", ""},
        {"UPDATE TiposIva SET Iva = 5 WHERE Codigo = 2", ""},
        {"DELETE FROM Etiquetas WHERE Nombre = 'ETQ1'", "La etiqueta ETQ1 ya ha sido usada en 1 asiento,"},
        {"UPDATE ApuntesEtiquetas SET Etiqueta = 'GHOST'", "Etiqueta inexistente: GHOST (asiento 91)"},
        {"INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (90, 'GHOST')", "Etiqueta inexistente: GHOST (asiento 90)"},
        {"DELETE FROM Etiquetas WHERE Nombre = 'LIBRE'", ""},
        {"DELETE FROM FormasDePago WHERE FPagoID = 2", "No se puede suprimir la forma de pago 2"},
        {"UPDATE FormasDePago SET FPagoID = 99 WHERE FPagoID = 2", "No se puede cambiar el c\xF3" "digo de la forma de pago 2"},
        {"DELETE FROM FormasDePago WHERE FPagoID = 15", ""},
        {"DELETE FROM Cuentas WHERE Codigo = '5720000009'", "Cuenta 5720000009 utilizada por facturas (1). No se puede borrar."},
        {"DELETE FROM Cuentas WHERE Codigo = '5700000000'", "Cuenta 5700000000 con movimientos. No se puede borrar."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        bool ok = false;
        try {
            ok = db().Execute(c.sql);
        } catch (const RuntimeError&) {
        }
        ASSERT_EQ(ok, *c.rechazo == '\0');
        if (ok) continue;
        ASSERT_FALSE(db().aErrors().empty());
        EXPECT_TRUE(esRechazoDeRegla(db().aErrors().back()));
        EXPECT_EQ(db().aErrors().back().message.rfind(c.rechazo, 0), 0u) << db().aErrors().back().message;
        db().ClearErrors();
    }
    EXPECT_EQ(valor("SELECT Iva FROM TiposIva WHERE Codigo = 61"), 7);
    EXPECT_EQ(valor("SELECT count(*) FROM Etiquetas"), 1);

    // A label renamed in the catalogue is renamed in the entries; one the
    // catalogue lacks is refused to CambiaEtiqueta, and one it has is taken.
    ASSERT_TRUE(db().Execute("UPDATE Etiquetas SET Nombre = 'ETQ9' WHERE Nombre = 'ETQ1'"));
    EXPECT_EQ(valor("SELECT count(*) FROM ApuntesEtiquetas WHERE Etiqueta = 'ETQ9'"), 1);
    EXPECT_FALSE(srv().CambiaEtiqueta("ETQ9", "GHOST"));
    EXPECT_NE(ui.last().find("Etiqueta inexistente: GHOST (asiento 91)"), std::string::npos) << ui.last();
    db().Execute("INSERT INTO Etiquetas (Nombre) VALUES ('OTRA')");
    EXPECT_TRUE(srv().CambiaEtiqueta("ETQ9", "OTRA"));
    EXPECT_EQ(valor("SELECT count(*) FROM ApuntesEtiquetas WHERE Etiqueta = 'OTRA'"), 1);

    // An account an invoice names is kept by BorraCuenta too, quietly.
    ui.messages.clear();
    EXPECT_FALSE(srv().BorraCuenta("5720000009"));
    EXPECT_EQ(srv().cErrorMsg, "Cuenta 5720000009 utilizada por facturas (1). No se puede borrar.");
    EXPECT_TRUE(ui.messages.empty());

    // The defaults: only catalogues, and a restore that would drop what the
    // books use is refused whole, naming it; one that changes nothing used goes.
    DataSet estados("EstadoEfectos");
    estados.AddField("EstadoEfectoID", 'N', 10);
    estados.Open();
    srv().cErrorMsg.clear();
    EXPECT_FALSE(srv().EstablecerDefecto(estados));
    EXPECT_EQ(srv().cErrorMsg, "No es una tabla de valores por defecto");
    EXPECT_FALSE(srv().RestaurarDefecto("Activos"));
    const std::pair<const char*, const char*> restaurar[] = {
        {"TiposIva", "No se puede suprimir el tipo de IVA 61"},
        {"Etiquetas", "La etiqueta OTRA ya ha sido usada en 1 asiento,"},
        {"Diarios", "El diario B (Bancos) lo usa 1 asiento:"},
        {"Cuentas", "Cuenta 5720000009 utilizada por facturas (1)."},
    };
    const std::int64_t tipos = valor("SELECT count(*) FROM TiposIva");
    for (const auto& [tabla, motivo] : restaurar) {
        SCOPED_TRACE(tabla);
        srv().cErrorMsg.clear();
        EXPECT_FALSE(srv().RestaurarDefecto(tabla));
        EXPECT_NE(srv().cErrorMsg.find(motivo), std::string::npos) << srv().cErrorMsg;
        db().ClearErrors();
    }
    EXPECT_EQ(valor("SELECT count(*) FROM TiposIva"), tipos);
    EXPECT_EQ(valor("SELECT count(*) FROM Etiquetas WHERE Nombre = 'OTRA'"), 1);
    EXPECT_EQ(valor("SELECT count(*) FROM Diarios WHERE Codigo = 'B'"), 1);
    // What the books use no longer stands in the way: the defaults come back.
    db().Execute("DELETE FROM Apuntes WHERE Asiento = 91");
    db().Execute("DELETE FROM ApuntesEtiquetas WHERE Asiento = 91");
    ASSERT_TRUE(srv().RestaurarDefecto("Diarios")) << srv().cErrorMsg;
    EXPECT_EQ(valor("SELECT count(*) FROM Diarios WHERE Codigo = 'B'"), 0);
    ASSERT_TRUE(srv().RestaurarDefecto("Etiquetas")) << srv().cErrorMsg;
    EXPECT_EQ(valor("SELECT count(*) FROM Etiquetas"), 0);
}

// LIKE, upper and lower on either engine as on a company file: LIKE takes
// ASCII letters without case and any letter from 0xC0 up for any other,
// upper and lower change ASCII letters only; and dtoc and ctod under the
// program's date format, ctod giving the day number.
TEST_P(AmbosMotores, TextsMatchAndDatesConvertAsOnACompanyFile) {
    const std::pair<int, const char8_t*> terceros[] = {{1, u8"Álvarez"}, {2, u8"álvarez"}, {3, u8"alvarez"},
                                                       {4, u8"ÁLVAREZ"}, {5, u8"Muñoz"},   {6, u8"MUÑOZ"},
                                                       {7, u8"Peña 50%"}};
    for (auto [codigo, nombre] : terceros)
        db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (?, ?)",
                     {Value::integer(codigo), Value::text(ansi(nombre))});
    auto codigos = [&](const std::string& sql, const char8_t* valor) {
        std::vector<std::int64_t> out;
        for (const Row& r : db().QueryArray(sql, {Value::text(ansi(valor))})) out.push_back(r[0].asInteger());
        return out;
    };
    const std::string like = "SELECT Codigo FROM Terceros WHERE Nombre LIKE ? ESCAPE '\\' ORDER BY Codigo";
    const std::tuple<std::string, const char8_t*, std::vector<std::int64_t>> casos[] = {
        {like, u8"alv%", {3}},
        {like, u8"ALV%", {3}},
        {like, u8"Á%", {1, 2, 4}},
        {like, u8"á%", {1, 2, 4}},
        {like, u8"%ñoz", {5, 6}},
        {like, u8"%Ñ%", {1, 2, 4, 5, 6, 7}},
        {like, u8"mu_oz", {5, 6}},
        {like, u8"%50\\%", {7}},
        {like, u8"%0\\_", {}},
        {"SELECT Codigo FROM Terceros WHERE Nombre NOT LIKE upper(?) || '%' ORDER BY Codigo", u8"m", {1, 2, 3, 4, 7}},
        {"SELECT Codigo FROM Terceros WHERE upper(Nombre) = ? ORDER BY Codigo", u8"MUñOZ", {5}},
        {"SELECT Codigo FROM Terceros WHERE upper(Nombre) = ? ORDER BY Codigo", u8"MUÑOZ", {6}},
        {"SELECT Codigo FROM Terceros WHERE lower(Nombre) = ? ORDER BY Codigo", u8"Álvarez", {1, 4}},
    };
    for (const auto& [sql, valor, esperado] : casos)
        EXPECT_EQ(codigos(sql, valor), esperado) << sql << " " << ansi(valor);

    test::lineaDiario(db(), 1, "1", "2024-02-29", "5720000000", "D", 10, "Bisiesto");
    EXPECT_EQ(db().QueryValue("SELECT dtoc(Fecha) FROM Apuntes").asText(), "29-02-2024");
    const DateFormat formato = sqlDateFormat();
    const std::tuple<DateFormat, const char*, const char*> fechas[] = {
        {{"dd-mm-yyyy", 1960}, "31-12-18", "31-12-1918"},
        {{"dd-mm-yyyy", 1960}, "31-12-2018", "31-12-2018"},
        {{"dd-mm-yyyy", 1960}, "2018/12/31", "31-12-2018"},
        {{"dd-mm-yyyy", 1960}, "2018-12-31", "31-12-2018"},
        {{"dd-mm-yyyy", 1960}, "31.12.2018", "  -  -    "},
        {{"dd-mm-yyyy", 1960}, "29-02-2023", "  -  -    "},
        {{"dd-mm-yyyy", 1960}, "2018-12-3", "  -  -    "},
        {{"mm/dd/yy", 2000}, "12/31/18", "12/31/18"},
        {{"mm/dd/yy", 2000}, "31/12/18", "  /  /  "},
        {{"yyyy.mm.dd", 1960}, "2024-02-29", "2024.02.29"},
    };
    for (const auto& [f, texto, esperado] : fechas) {
        setSqlDateFormat(f);
        EXPECT_EQ(db().QueryValue("SELECT dtoc(ctod(?))", {Value::text(texto)}).asText(), esperado)
            << f.format << " " << texto;
    }
    setSqlDateFormat({"dd/mm/yyyy", 1960});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE dtoc(Fecha) = dtoc(ctod('29/02/2024'))"), 1);
    EXPECT_EQ(valor("SELECT ctod('31/03/2018')"), 43190);
    EXPECT_EQ(valor("SELECT ctod('31/02/2018')"), -2415019);
    EXPECT_EQ(db().QueryValue("SELECT dtoc(43190)").asText(), "31/03/2018");
    EXPECT_EQ(db().QueryValue("SELECT dtoc('2018/03/31')").asText(), "  /  /    ");
    setSqlDateFormat(formato);
}

// A year of books on both engines, step by step ------------------------------------------------

// Every row of a data set as text: amounts in cents, dates as ISO text.
std::vector<std::string> volcado(DataSet& ds) {
    std::vector<std::string> out;
    for (long i = 0; i < ds.RecCount(); ++i) {
        std::string fila;
        for (const Value& v : ds.viewRow(i)) {
            const Value& d = v.deref();
            fila += d.isNil() ? "" : d.isDate() ? (d.isEmptyDate() ? "" : toIso(d.asDay()))
                    : d.isLogical() ? (d.asLogical() ? "T" : "F")
                    : d.isInteger() || d.isNumber() ? std::to_string(std::llround(d.asNumber() * 100))
                    : d.asText();
            fila += "|";
        }
        out.push_back(std::move(fila));
    }
    return out;
}

// The figures after a step: the trial balances of both years (closing
// entries in), the VAT summary and the 347 of the year, the last entry.
std::vector<std::string> cifras(TContaServicios& srv) {
    std::vector<std::string> out{"entry " + std::to_string(srv.GetUltimoAsiento())};
    auto anade = [&](const std::string& titulo, std::unique_ptr<DataSet> ds) {
        out.push_back(titulo);
        if (!ds) return;
        for (std::string& f : volcado(*ds)) out.push_back(std::move(f));
    };
    for (int anio : {2024, 2025})
        anade("balance " + std::to_string(anio), srv.BalComprobacion(anio, 12, false, false));
    anade("vat", srv.ResumenIva(dayNumber(2024, 1, 1), dayNumber(2024, 12, 31), 1));
    anade("347", srv.Aeat347(2024));
    return out;
}

// The same year on a company file and on a server company: entries,
// invoices, an asset's yearly entry, a bank statement posted, a remittance
// sent and collected with two bills returned and merged, the
// regularization, the close and both undoings;
// after each step the figures
// of both engines are the same to the cent and Saldos holds the sums of the lines.
class UnAnioEnAmbos : public test::DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        registraAsientoContable();
        registraFacturaContable();
        registraCartera();
        registraRemesas();
    }

    using Pasos = std::vector<std::pair<std::string, std::vector<std::string>>>;

    Pasos recorre(TContaServicios& srv) {
        Pasos pasos;
        TMyDataSource& db = *srv.GetDSEmpresa();
        auto paso = [&](const std::string& nombre) {
            SCOPED_TRACE(nombre);
            EXPECT_EQ(diferenciasSaldos(db), std::vector<std::string>{});
            // The books' checker runs on either engine and finds the same.
            std::vector<std::string> c = cifras(srv);
            try {
                for (const FaltaLibros& f : compruebaReglas(db)) c.push_back(f.texto);
            } catch (const RuntimeError& e) {
                c.push_back(e.info().description + " " + db.cLastError());
            }
            pasos.emplace_back(nombre, c);
        };
        fiabilidad::preparaEmpresa(db);
        db.ExecuteScript("UPDATE Terceros SET Cif = 'B12345678' WHERE Codigo = 7;"
                         "UPDATE Terceros SET Cif = '12345678Z' WHERE Codigo = 8;");
        EXPECT_TRUE(srv.oRSConfig().Refresh());

        for (std::int64_t i = 1; i <= 90; ++i) {
            EXPECT_GT(fiabilidad::grabaAsiento(srv, i), 0) << i << " " << srv.cErrorMsg;
            if (i % 3 == 0) { EXPECT_GT(fiabilidad::grabaGasto(srv, i), 0) << i << " " << srv.cErrorMsg; }
        }
        for (std::int64_t i = 1; i <= 40; ++i)
            EXPECT_GT(fiabilidad::grabaFactura(srv, i), 0) << i << " " << srv.cErrorMsg;
        // A cash-basis sale, half of it paid in the year.
        test::facturaIva(db, 900, "R", "2024-05-10", 8, "CC-1", {{1, 1000, 210}}, true);
        EXPECT_EQ(srv.NuevoCriterioCaja(900, dayNumber(2024, 6, 10), 605), TContaServicios::ResultadoCaja::Grabado);
        paso("year");

        db.ExecuteScript(
            "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo, Metodo, Anios, HorasDia) "
            "VALUES (1, 'Torno', '2024-01-01', 5000, 0, 5, 1, 10, 8);"
            "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias, Asiento) VALUES (1, 2024, 500, 366, 0), "
            "(1, 2025, 500, 365, 0)");
        EXPECT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31))) << srv.cErrorMsg;
        paso("assets");

        const std::filesystem::path extracto = root.path() / "extracto.n43";
        std::ofstream(extracto, std::ios::binary) << fiabilidad::extractoN43(6);
        EXPECT_EQ(fiabilidad::importaN43(srv, pathToAnsi(extracto)), 6) << srv.cErrorMsg;
        paso("bank");

        std::vector<std::int64_t> efectos;
        for (double importe : {100.0, 250.5, 1234.56}) {
            const Value n = Value::integer(srv.GetSiguienteAsiento(true)), f = Value::date(dayNumber(2024, 3, 1));
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, FPagoID, "
                       "FecVencim, EstadoID, TerceroID) "
                       "VALUES (?, '1', ?, '4300000001', 'Efecto', 'D', ?, 6, '2024-04-01', 1, 8)",
                       {n, f, Value::number(importe)});
            efectos.push_back(db.LastInsertRowId());
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) "
                       "VALUES (?, '1', ?, '7000000000', 'Efecto', 'H', ?)",
                       {n, f, Value::number(importe)});
        }
        EXPECT_EQ(srv.NuevaRemesa(1, dayNumber(2024, 4, 1), 1, dayNumber(2024, 3, 1), dayNumber(2024, 3, 1)), 3);
        auto r = srv.CargaRemesa(db.QueryValue("SELECT MAX(RemesaID) FROM Remesas").asInteger());
        EXPECT_TRUE(r->Enviar(dayNumber(2024, 5, 2))) << r->cError;
        EXPECT_TRUE(r->CobrarGestionCobro(dayNumber(2024, 6, 3), 0, "")) << r->cError;
        // The first is collected, the other two come back returned.
        if (DataSet* items = r->oEfectos(); items) {
            for (long fila : {2, 3}) {
                EXPECT_TRUE(items->GoTo(fila));
                EXPECT_TRUE(items->FieldPut("ESTADO", Value::integer(2)));
            }
        }
        EXPECT_TRUE(r->VencerGestionCobro(dayNumber(2024, 7, 1))) << r->cError;
        EXPECT_EQ(r->nEstado(), 4);
        paso("remittance");

        // The two returned ones merged into two new instalments with 10.00 of charges.
        DataSet devueltos;
        EXPECT_TRUE(srv.DatasetCarteraFusion(devueltos, "4300000001"));
        EXPECT_EQ(devueltos.RecCount(), 2);
        EXPECT_TRUE(srv.CarteraFusion(8, {efectos[1], efectos[2]}, dayNumber(2024, 7, 15), 10, 0, 6,
                                      {dayNumber(2024, 9, 1), dayNumber(2024, 10, 1)}, {747.53, 747.53}))
            << srv.cErrorMsg;
        paso("merge");

        EXPECT_TRUE(srv.Regulariza(dayNumber(2024, 12, 31), "1290000000", ansi(u8"Regularización"))) << srv.cErrorMsg;
        paso("regularization");
        EXPECT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
        EXPECT_EQ(srv.Periodo(), 2025);
        paso("close");
        EXPECT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
        EXPECT_EQ(srv.Periodo(), 2024);
        paso("close undone");
        EXPECT_TRUE(srv.AnulaRegul()) << srv.cErrorMsg;
        paso("regularization undone");
        return pasos;
    }

    ScopedRecordingInteraction ui;
};

TEST_F(UnAnioEnAmbos, TheSameFiguresAfterEachStep) {
    if (std::string m = test::ServidorPruebas::motivo(); !m.empty()) GTEST_SKIP() << m;
    Pasos fichero, servidor;
    {
        test::Servicios local;
        ASSERT_TRUE(local.abre(nuevaEmpresa()));
        SCOPED_TRACE("SQLite");
        fichero = recorre(local);
    }
    {
        TMariaDbDataSource admin;
        auto s = servidorConVecina(admin);
        ASSERT_TRUE(s);
        SCOPED_TRACE("MariaDB");
        servidor = recorre(*s);
    }
    ASSERT_EQ(fichero.size(), servidor.size());
    for (std::size_t i = 0; i < fichero.size(); ++i) {
        SCOPED_TRACE(fichero[i].first);
        EXPECT_EQ(fichero[i].second, servidor[i].second);
    }
    // The figures are there to compare: the 347 has its declared third
    // parties, the close moved the balances and its undoing put them back.
    ASSERT_EQ(fichero.size(), 9u);
    const auto& anio = fichero[0].second;
    const auto m347 = std::find(anio.begin(), anio.end(), "347");
    ASSERT_NE(m347, anio.end());
    EXPECT_NE(m347 + 1, anio.end());
    EXPECT_NE(fichero[5].second, fichero[6].second);
    EXPECT_EQ(fichero[5].second, fichero[7].second);
}

// Two clients on one server company ----------------------------------------------------------------

// Two clients save entries and invoices at once for a few seconds
// (TALLYRA_DOS_CLIENTES_SEGUNDOS, 3 unless set): every save answers yes, no
// entry number is given twice, each entry and invoice is in the books as it
// was saved, and Saldos holds the sums of the lines.
class DosClientes : public test::MariaDbTest {
protected:
    struct Grabado {
        bool factura;
        std::int64_t i;
        std::int64_t asiento;
    };
};

TEST_F(DosClientes, SaveAtOnceWithoutLosingOrRepeatingANumber) {
    registraAsientoContable();
    registraFacturaContable();
    const int codigo = empresaAbierta(*srv);
    fiabilidad::preparaEmpresa(*srv->GetDSEmpresa());
    ASSERT_TRUE(srv->oRSConfig().Refresh());
    auto otro = nuevo();
    ASSERT_TRUE(conecta(*otro));
    ASSERT_TRUE(otro->AbrirEmpresa(codigo));

    long segundos = 3;
    if (const char* v = std::getenv("TALLYRA_DOS_CLIENTES_SEGUNDOS")) segundos = std::max(1L, std::atol(v));
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    // The clients run on threads of their own: nothing is shown or recorded meanwhile.
    Interaction* antes = setInteraction(nullptr);
    std::vector<Grabado> grabados[2];
    std::vector<std::string> fallos[2];
    auto cliente = [&](TMariaDbContaServicios& s, int c) {
        for (std::int64_t k = 0; std::chrono::steady_clock::now() < fin; ++k) {
            // Each client its own numbers for the generated data: documents never collide.
            const std::int64_t i = 2 * k + c + 1;
            const bool factura = k % 2 == 1;
            const std::int64_t n = factura ? fiabilidad::grabaFactura(s, i) : fiabilidad::grabaAsiento(s, i);
            if (n > 0)
                grabados[c].push_back({factura, i, n});
            else
                fallos[c].push_back(std::to_string(i) + ": " + s.cErrorMsg);
        }
    };
    std::thread a(cliente, std::ref(*srv), 0);
    std::thread b(cliente, std::ref(*otro), 1);
    a.join();
    b.join();
    setInteraction(antes);

    EXPECT_EQ(fallos[0], std::vector<std::string>{});
    EXPECT_EQ(fallos[1], std::vector<std::string>{});
    ASSERT_FALSE(grabados[0].empty());
    ASSERT_FALSE(grabados[1].empty());
    TMyDataSource& db = *srv->GetDSEmpresa();
    std::set<std::int64_t> numeros;
    std::int64_t mayor = 0;
    for (const auto& lista : grabados) {
        for (const Grabado& g : lista) {
            SCOPED_TRACE(std::to_string(g.i) + (g.factura ? " invoice " : " entry ") + std::to_string(g.asiento));
            EXPECT_TRUE(numeros.insert(g.asiento).second);
            mayor = std::max(mayor, g.asiento);
            // The entry's lines as saved, to the cent.
            std::vector<std::string> lineas, esperadas;
            for (const Row& r : db.QueryArray("SELECT Cuenta, Tipo, Importe FROM Apuntes WHERE Asiento = ? "
                                              "ORDER BY Cuenta, Tipo, Importe",
                                              {Value::integer(g.asiento)}))
                lineas.push_back(r[0].asText() + " " + r[1].asText() + " " +
                                 std::to_string(std::llround(r[2].asNumber() * 100)));
            if (g.factura) {
                EXPECT_EQ(db.QueryValue("SELECT NumDoc FROM Facturas WHERE Asiento = ?", {Value::integer(g.asiento)})
                              .asText(),
                          fiabilidad::docFactura(g.i));
                for (const LineaFactura& l : fiabilidad::lineasEsperadas(*srv, g.i))
                    esperadas.push_back(l.cuenta + " " + l.tipo + " " + std::to_string(std::llround(l.importe * 100)));
            } else {
                for (const auto& l : fiabilidad::lineasAsiento(g.i))
                    esperadas.push_back(l.cuenta + " " + l.tipo + " " + std::to_string(std::llround(l.importe * 100)));
            }
            std::sort(esperadas.begin(), esperadas.end());
            std::sort(lineas.begin(), lineas.end());
            EXPECT_EQ(lineas, esperadas);
        }
    }
    // Nothing else was written, and the counter stands at the last number given.
    EXPECT_EQ(db.QueryValue("SELECT COUNT(DISTINCT Asiento) FROM Apuntes").asInteger(),
              static_cast<std::int64_t>(numeros.size()));
    EXPECT_EQ(db.QueryValue("SELECT AsientoID FROM Config").asInteger(), mayor);
    EXPECT_EQ(diferenciasSaldos(db), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallyra
