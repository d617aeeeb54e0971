// A company file open in 2023 for the year-end tests: entries saved through
// the entry object, invoices and cash-basis records as rows, the journal
// lines of one journal as they were posted, and a picture of every table
// the year-end processes may touch, to tell "untouched" from "changed".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "entries/tasientocontable.h"
#include "services/services_fixture.h"

namespace tallyra::test {

// A journal line: account, side, amount in cents, reconciled.
using Apunte = std::tuple<std::string, std::string, std::int64_t, bool>;
using Apuntes = std::vector<Apunte>;

struct LineaSimple {
    std::string cuenta, tipo;
    double importe;
};

// Every row of each table as text, sorted (row ids left out: a row taken
// away and written again is the same row). The entry counter of Config is
// left out too: a number once issued is never issued again, so it only moves on.
using Foto = std::map<std::string, std::vector<std::string>>;

inline Foto fotoDe(TMyDataSource& db, const std::vector<std::string>& tablas) {
    Foto out;
    for (const std::string& t : tablas) {
        std::string expr;
        for (const Row& c : db.QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(t)})) {
            const std::string columna = c.front().asText();
            if (t == "Config" && columna == "AsientoID") continue;
            expr += (expr.empty() ? "" : " || '|' || ") + std::string("quote(\"") + columna + "\")";
        }
        auto& filas = out[t];
        for (const Row& r : db.QueryArray("SELECT " + expr + " FROM \"" + t + "\"")) filas.push_back(r.front().asText());
        std::sort(filas.begin(), filas.end());
    }
    return out;
}

class YearEndTest : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        // The whole year as working range, as a close leaves it (its undo
        // sets it so).
        db().Execute("UPDATE Config SET FecRangoIni = '2023-01-01', FecRangoFin = '2023-12-31'");
        periodo(2023);
    }

    // Saves an entry (in `anio` as the open year when it is before the
    // current one); answers its number.
    std::int64_t asiento(std::int32_t fecha, const std::vector<LineaSimple>& lineas, const char* diario = "1",
                         int anio = 0) {
        const int actual = srv.Periodo();
        if (anio != 0) periodo(anio);
        auto a = srv.NuevoAsiento();
        a->cDiario = diario;
        a->dFecha = fecha;
        for (const LineaSimple& l : lineas) a->AddLinea({l.cuenta, "Apunte", l.tipo, l.importe});
        EXPECT_TRUE(a->GrabaAsiento()) << a->cError;
        if (anio != 0) periodo(actual);
        return a->nAsiento;
    }

    // An issued invoice of one line at 21 % as the invoice object stores it.
    void factura(std::int64_t numero, const char* fecha, double base, double iva, bool criterioCaja) {
        db().Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, FechaOP, NumDoc, Sujeto, CodIva1, Base1, Iva1, "
                     "CriterioCaja, FPagoID) VALUES (?, 'R', ?, ?, ?, 1, 1, ?, ?, ?, 1)",
                     {Value::integer(numero), Value::text(fecha), Value::text(fecha),
                      Value::text("F-" + std::to_string(numero)), Value::number(base), Value::number(iva),
                      Value::logical(criterioCaja)});
    }
    void pago(std::int64_t factura, std::int64_t asientoPag, const char* fecha, double base, double iva) {
        db().Execute("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID) "
                     "VALUES (?, ?, ?, ?, ?, 1, 1)",
                     {Value::integer(factura), Value::integer(asientoPag), Value::text(fecha), Value::number(base),
                      Value::number(iva)});
    }

    // The lines of a journal, by entry and line.
    Apuntes lineas(const char* diario) {
        Apuntes out;
        for (const Row& r : db().QueryArray("SELECT Cuenta, Tipo, Importe, Punteo FROM Apuntes WHERE Diario = ? "
                                            "ORDER BY Asiento, ID",
                                            {Value::text(diario)}))
            out.emplace_back(r[0].asText(), r[1].asText(), toCents(r[2].asNumber()), r[3].asLogical());
        return out;
    }

    Foto foto() {
        return fotoDe(db(), {"Apuntes", "Saldos", "CriterioCaja", "Config", "Facturas", "Retenciones",
                             "ApuntesEtiquetas", "Efectos", "Cierres"});
    }

    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }
    std::string texto(const std::string& sql) {
        const Value v = db().QueryValue(sql);
        return v.deref().isText() ? v.deref().asText() : std::string();
    }

    ScopedRecordingInteraction recorder;
};

}  // namespace tallyra::test
