// The books agree to the cent: random journal entries and invoices (rates 21,
// 10, 4 and 0 %, surcharges, withholdings, self-charged VAT, credit notes,
// cash-basis payments, amounts with a third decimal such as 0.005, 1.005,
// 2.675 and 33.333) saved, saved again and deleted on a real enciphered
// company file. After every step Saldos holds the monthly sums of Apuntes,
// every entry balances, every stored amount is a whole number of cents, the
// invoice touched matches its entry, and the VAT summary matches the ledger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "services/services_fixture.h"

using namespace tallyra;

namespace {

using Linea = TAsientoContable::Linea;

// Accounts the invoices alone post to, so the ledger of each can be read
// against the VAT books.
const char* const kIngresos[] = {"7000000000", "7050000000"};
const char* const kGastos[] = {"6000000000", "6230000000"};
const char* const kCliente = "4300000001";
const char* const kProveedor = "4000000001";
const char* const kBanco = "5720000001";

struct TipoPrueba {
    int codigo;
    int tipo;  // 1 input, 2 output
    double iva, recargo;
    const char* cuentaIva;
    const char* cuentaRec;
    bool deducible;
    bool autoRep;
    const char* cuentaAuto;
};

// Each type posts to accounts of its own.
const TipoPrueba kTipos[] = {
    {901, 2, 21, 5.2, "4779000021", "4779500052", true, false, ""},
    {902, 2, 10, 1.4, "4779000010", "4779500014", true, false, ""},
    {903, 2, 4, 0.5, "4779000004", "4779500005", true, false, ""},
    {904, 2, 0, 0, "4779000000", "4779500000", true, false, ""},
    {911, 1, 21, 0, "4729000021", "4729500021", true, false, ""},
    {912, 1, 10, 0, "4729000010", "4729500010", true, false, ""},
    {913, 1, 4, 0, "4729000004", "4729500004", true, false, ""},
    {914, 1, 0, 0, "4729000000", "4729500000", true, false, ""},
    {915, 1, 21, 0, "4729100021", "4729100021", false, false, ""},  // not deductible: on the expense
    {916, 1, 21, 0, "4729200021", "4729200021", true, true, "4779200021"},  // self-charged
};

const TipoPrueba& tipoDe(std::int64_t codigo) {
    for (const TipoPrueba& t : kTipos)
        if (t.codigo == codigo) return t;
    throw std::logic_error("tipo desconocido");
}

// Amounts as people and scripts type them: a third decimal, a half cent,
// a third of a hundred.
double importe(std::mt19937_64& g) {
    static const double especiales[] = {0.005, 1.005, 2.675, 33.333, 100.0 / 3, 0.015, 10.005, 1234.565, 0.01, 0.004};
    if (g() % 10 < 3) return especiales[g() % std::size(especiales)];
    return static_cast<double>(1 + g() % 400000) / 1000;
}

// A third decimal that the cent rounding takes away, on the side of `c`.
double ruido(std::mt19937_64& g, std::int64_t c) {
    double r = static_cast<double>(g() % 5) / 1000;
    return c < 0 ? -r : r;
}

// `total` cents in `n` parts (each possibly 0 or of either sign when the total is).
std::vector<std::int64_t> reparte(std::mt19937_64& g, std::int64_t total, int n) {
    std::vector<std::int64_t> partes(static_cast<std::size_t>(n), 0);
    std::int64_t resto = total;
    for (int i = 0; i + 1 < n; ++i) {
        std::int64_t a = resto == 0 ? 0 : static_cast<std::int64_t>(g() % static_cast<std::uint64_t>(std::llabs(resto) + 1));
        partes[static_cast<std::size_t>(i)] = resto < 0 ? -a : a;
        resto -= partes[static_cast<std::size_t>(i)];
    }
    partes.back() = resto;
    return partes;
}

class CuadreTest : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        std::string sql =
            "UPDATE Config SET Periodo = 2024, DiarioFacEmi = '2', DiarioFacRec = '3', CtaRetenRec = '4751000000', "
            "CtaRetenEmi = '4730000000', CtaDirecto = '5700000000';"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('REVISAR'), ('BANCO'), ('OTRA');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
            "('4000000001', 'Proveedor', 'H'), ('4300000001', 'Cliente', 'D'), ('5720000001', 'Banco', 'D'), "
            "('5700000000', 'Caja', 'D'), ('4751000000', 'Retenciones practicadas', 'H'), "
            "('4730000000', 'Retenciones soportadas', 'D'), ('6290000000', 'Servicios', 'D'), "
            "('7590000000', 'Otros ingresos', 'H'), ('7000000000', 'Ventas', 'H'), ('7050000000', 'Servicios', 'H'), "
            "('6000000000', 'Compras', 'D'), ('6230000000', 'Profesionales', 'D');"
            "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor, Irpf, PorcentIrpf) "
            "VALUES (7, 'Proveedor', 1, '4000000001', 1, 15);"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente', 1, '4300000001');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco', 'ES76', '0049', '1500', '05', '1234567892', '5720000001');";
        for (const TipoPrueba& t : kTipos) {
            for (const char* c : {t.cuentaIva, t.cuentaRec, t.cuentaAuto})
                if (*c) sql += std::string("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('") + c +
                               "', 'IVA', 'D');";
            sql += "INSERT OR REPLACE INTO TiposIva (Codigo, Tipo, Nombre, Iva, CuentaIva, Recargo, CuentaRec, "
                   "Deducible, AutoRep, CuentaIvaAuto) VALUES (" +
                   std::to_string(t.codigo) + ", " + std::to_string(t.tipo) + ", 'Prueba', " + std::to_string(t.iva) +
                   ", '" + t.cuentaIva + "', " + std::to_string(t.recargo) + ", '" + t.cuentaRec + "', " +
                   (t.deducible ? "1" : "0") + ", " + (t.autoRep ? "1" : "0") + ", '" + t.cuentaAuto + "');";
        }
        ASSERT_TRUE(db().ExecuteScript(sql));
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }

    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }

    std::int32_t fecha(std::mt19937_64& g, int anio = 2024) {
        return dayNumber(anio, static_cast<int>(1 + g() % 12), static_cast<int>(1 + g() % 28));
    }

    // Entries -----------------------------------------------------------------------------

    // The lines of a journal entry. Most balance at the cent once each amount
    // is rounded; the raw ones balance only before rounding and may be refused.
    std::vector<Linea> lineasAsiento(std::mt19937_64& g) {
        std::vector<Linea> l;
        switch (g() % 5) {
            case 0: {  // a professional's invoice entered by hand: its withholding is recorded
                double base = importe(g);
                double cuota = Round(base * 15 / 100, 2);
                l = {{"6290000000", "Honorarios", "D", base},
                     {"4751000000", "Honorarios", "H", cuota},
                     {kProveedor, "Honorarios", "H", fromCents(toCents(base) - toCents(cuota))}};
                break;
            }
            case 1: {  // raw: the last amount makes the raw sums equal
                const char* cuentas[] = {kBanco, "5700000000", "6290000000", "7590000000"};
                int n = 2 + static_cast<int>(g() % 4);
                double debe = 0, haber = 0;
                for (int i = 0; i + 1 < n; ++i) {
                    const bool d = i == 0 || g() % 2;
                    double x = importe(g);
                    (d ? debe : haber) += x;
                    l.push_back({cuentas[g() % 4], "Apunte", d ? "D" : "H", x});
                }
                l.push_back({kBanco, "Cuadre", debe >= haber ? "H" : "D", std::abs(debe - haber)});
                break;
            }
            default: {  // balanced at the cent, with a third decimal that rounds away
                const char* cuentas[] = {kBanco, "5700000000", "6290000000", "7590000000"};
                int debes = 1 + static_cast<int>(g() % 3), haberes = 1 + static_cast<int>(g() % 3);
                std::int64_t total = 0;
                for (int i = 0; i < debes; ++i) {
                    double x = importe(g) * (g() % 8 == 0 ? -1 : 1);
                    total += toCents(x);
                    l.push_back({cuentas[g() % 4], "Apunte", "D", x});
                }
                for (std::int64_t c : reparte(g, total, haberes))
                    if (c != 0) l.push_back({cuentas[g() % 4], "Apunte", "H", fromCents(c) + ruido(g, c)});
            }
        }
        return l;
    }

    // A collection of part of a cash-basis invoice: its VAT counts as paid.
    std::vector<Linea> cobroCriterioCaja(std::mt19937_64& g, std::int64_t factura, double total) {
        double x = g() % 3 == 0 ? 0.01 * static_cast<double>(1 + g() % 3)
                                : Round(total * static_cast<double>(1 + g() % 100) / 100, 3);
        return {{kBanco, "Cobro", "D", x}, {kCliente, "Cobro", "H", x, 0, kEmptyDay, kEmptyDay, factura}};
    }

    // Invoices ----------------------------------------------------------------------------

    // Fills the amounts of an invoice. As the invoice page fills them they
    // agree at the cent (a third decimal here and there that the rounding
    // takes away); raw ones agree only before rounding and may be refused.
    // Answers whether the invoice must pass validation.
    bool importesFactura(std::mt19937_64& g, TFacturaContable& f) {
        const bool emitida = f.cTipo == "R";
        const double signo = g() % 5 == 0 ? -1 : 1;  // a credit note
        const bool crudo = g() % 6 == 0;
        std::vector<const TipoPrueba*> tipos;
        for (const TipoPrueba& t : kTipos)
            if (t.tipo == (emitida ? 2 : 1)) tipos.push_back(&t);
        const int n = 1 + static_cast<int>(g() % 3);
        std::int64_t* codigos[] = {&f.nCodIva1, &f.nCodIva2, &f.nCodIva3};
        double* bases[] = {&f.nBase1, &f.nBase2, &f.nBase3};
        double* ivas[] = {&f.nIva1, &f.nIva2, &f.nIva3};
        double* recs[] = {&f.nRec1, &f.nRec2, &f.nRec3};
        double* traspasos[] = {&f.nTrasImp1, &f.nTrasImp2, &f.nTrasImp3};
        double* pagos[] = {&f.nPago1, &f.nPago2, &f.nPago3};
        std::int32_t* vencimientos[] = {&f.dVto1, &f.dVto2, &f.dVto3};
        std::int64_t b = 0, total = 0;
        double bCrudo = 0, totalCrudo = 0;
        for (int i = 0; i < 3; ++i) {
            *codigos[i] = 0;
            *bases[i] = *ivas[i] = *recs[i] = *traspasos[i] = *pagos[i] = 0;
            *vencimientos[i] = kEmptyDay;
            if (i >= n) continue;
            const TipoPrueba& t = *tipos[g() % tipos.size()];
            double base = signo * importe(g);
            // The page works the quota out at the cent; a script may leave it raw.
            double iva = t.autoRep ? 0 : g() % 4 == 0 ? base * t.iva / 100 : Round(base * t.iva / 100, 2);
            double rec = t.recargo != 0 && g() % 2 ? Round(base * t.recargo / 100, 2) : 0;
            *codigos[i] = t.codigo;
            *bases[i] = base;
            *ivas[i] = iva;
            *recs[i] = rec;
            b += toCents(base);
            total += toCents(base) + toCents(iva) + toCents(rec);
            bCrudo += base;
            totalCrudo += base + iva + rec;
        }
        std::string* cuentas[] = {&f.cTrasCta1, &f.cTrasCta2, &f.cTrasCta3};
        for (std::string* c : cuentas) c->clear();
        f.cTrasCta1 = emitida ? kIngresos[0] : kGastos[0];
        if (crudo) {
            f.nTrasImp1 = bCrudo;
        } else {
            const int k = 1 + static_cast<int>(g() % 2);
            auto partes = reparte(g, b, k);
            for (int i = 0; i < k; ++i) {
                if (i > 0) *cuentas[i] = emitida ? kIngresos[i] : kGastos[i];
                *traspasos[i] = fromCents(partes[static_cast<std::size_t>(i)]) + ruido(g, partes[static_cast<std::size_t>(i)]);
            }
        }
        f.nRetPor = f.nRetBase = f.nRetCuota = 0;
        std::int64_t retencion = 0;
        if (g() % 4 == 0) {
            retencion = toCents(fromCents(b) * 15 / 100);
            if (retencion != 0) {
                f.nRetPor = 15;
                f.nRetBase = fromCents(b);
                f.nRetCuota = fromCents(retencion);
            }
        }
        // What is paid: at once, in up to three instalments, or both.
        f.nContado = 0;
        f.lPagoDirect = false;
        f.cPagoDirect.clear();
        if (crudo) {
            f.nContado = totalCrudo - f.nRetCuota;
        } else {
            const int plazos = static_cast<int>(g() % 4);
            auto partes = reparte(g, total - retencion, plazos + 1);
            f.nContado = fromCents(partes[0]) + ruido(g, partes[0]);
            for (int i = 0; i < plazos; ++i) {
                *pagos[i] = fromCents(partes[static_cast<std::size_t>(i) + 1]);
                if (*pagos[i] != 0) *vencimientos[i] = f.dFecha + 30 * (i + 1);
            }
        }
        if (f.nContado != 0 && g() % 3 == 0) {
            f.lPagoDirect = true;
            f.cPagoDirect = g() % 2 ? kBanco : "5700000000";
        }
        // Bases that all round to nothing make no invoice.
        return !crudo && b != 0;
    }

    std::shared_ptr<TFacturaContable> nuevaFactura(std::mt19937_64& g, int numero) {
        auto f = srv.NuevaFactura();
        const bool emitida = g() % 2;
        f->cTipo = emitida ? "R" : "S";
        f->cDocum = "F-" + std::to_string(numero);
        f->nSujeto = emitida ? 8 : 7;
        f->cCtaSujeto = emitida ? kCliente : kProveedor;
        f->cConcepto = "Factura " + std::to_string(numero);
        f->nFPagoID = 1;
        // Cash basis on sales: the return's summary takes received cash-basis
        // invoices by payment, which the self-charged check below does not follow.
        f->lCriterCaja = emitida && g() % 3 == 0;
        // Without an entry it lies in the next year, outside the books compared.
        f->lSinAsiento = g() % 12 == 0;
        f->dFecha = fecha(g, f->lSinAsiento ? 2025 : 2024);
        f->dFechaOp = f->dFecha;
        if (g() % 4 == 0) f->aEtiquet = {"REVISAR", "REVISAR"};
        return f;
    }

    // Checks ------------------------------------------------------------------------------

    // Saldos against the monthly sums of Apuntes, in cents; every entry
    // balances; every stored amount is a whole number of cents; no
    // cash-basis record of nothing.
    void compruebaLibros() {
        for (const char* sql :
             {"SELECT COUNT(*) FROM Apuntes WHERE Importe <> round(Importe, 2)",
              "SELECT COUNT(*) FROM Facturas WHERE Base1 <> round(Base1, 2) OR Base2 <> round(Base2, 2) OR "
              "Base3 <> round(Base3, 2) OR Iva1 <> round(Iva1, 2) OR Iva2 <> round(Iva2, 2) OR Iva3 <> round(Iva3, 2) "
              "OR Rec1 <> round(Rec1, 2) OR Rec2 <> round(Rec2, 2) OR Rec3 <> round(Rec3, 2) OR "
              "TrasImp1 <> round(TrasImp1, 2) OR TrasImp2 <> round(TrasImp2, 2) OR TrasImp3 <> round(TrasImp3, 2) OR "
              "Contado <> round(Contado, 2) OR Pago1 <> round(Pago1, 2) OR Pago2 <> round(Pago2, 2) OR "
              "Pago3 <> round(Pago3, 2)",
              "SELECT COUNT(*) FROM Retenciones WHERE BaseIrpf <> round(BaseIrpf, 2) OR "
              "CuotaIrpf <> round(CuotaIrpf, 2) OR PorIrpf <> round(PorIrpf, 2)",
              "SELECT COUNT(*) FROM CriterioCaja WHERE BasePago <> round(BasePago, 2) OR "
              "IvaPago <> round(IvaPago, 2) OR RecPago <> round(RecPago, 2) OR "
              "(BasePago = 0 AND IvaPago = 0 AND RecPago = 0)",
              "SELECT COUNT(*) FROM (SELECT Asiento FROM Apuntes GROUP BY Asiento HAVING "
              "SUM(CASE Tipo WHEN 'D' THEN CAST(round(Importe * 100) AS INTEGER) ELSE 0 END) <> "
              "SUM(CASE Tipo WHEN 'H' THEN CAST(round(Importe * 100) AS INTEGER) ELSE 0 END))"})
            EXPECT_EQ(entero(sql), 0) << sql;

        using Clave = std::tuple<std::string, std::int64_t, std::int64_t, std::string>;
        std::map<Clave, std::pair<std::int64_t, std::int64_t>> apuntes, saldos;
        for (const Row& r : db().QueryArray(
                 "SELECT Cuenta, CAST(substr(Fecha, 1, 4) AS INTEGER), CAST(substr(Fecha, 6, 2) AS INTEGER), Diario, "
                 "SUM(CASE Tipo WHEN 'D' THEN CAST(round(Importe * 100) AS INTEGER) ELSE 0 END), "
                 "SUM(CASE Tipo WHEN 'H' THEN CAST(round(Importe * 100) AS INTEGER) ELSE 0 END) "
                 "FROM Apuntes WHERE Fecha IS NOT NULL GROUP BY 1, 2, 3, 4"))
            apuntes[{r[0].asText(), r[1].asInteger(), r[2].asInteger(), r[3].asText()}] = {r[4].asInteger(),
                                                                                          r[5].asInteger()};
        for (const Row& r : db().QueryArray("SELECT Cuenta, Periodo, Mes, Diario, Debe, Haber FROM Saldos")) {
            std::pair<std::int64_t, std::int64_t> s{toCents(r[4].asNumber()), toCents(r[5].asNumber())};
            // Sums stored as the cents they are.
            EXPECT_EQ(fromCents(s.first), r[4].asNumber());
            EXPECT_EQ(fromCents(s.second), r[5].asNumber());
            if (s != std::pair<std::int64_t, std::int64_t>{0, 0})
                saldos[{r[0].asText(), r[1].asInteger(), r[2].asInteger(), r[3].asText()}] = s;
        }
        std::erase_if(apuntes, [](const auto& e) { return e.second == std::pair<std::int64_t, std::int64_t>{0, 0}; });
        EXPECT_EQ(saldos, apuntes);
    }

    // The ledger of the VAT accounts against the VAT summary of the year.
    void compruebaIva() {
        const std::int32_t desde = dayNumber(2024, 1, 1), hasta = dayNumber(2024, 12, 31);
        auto neto = [&](const char* cuenta, bool debe) {
            Row r = db().QueryRow("SELECT ifnull(SUM(Debe), 0), ifnull(SUM(Haber), 0) FROM Saldos "
                                  "WHERE Cuenta = ? AND Periodo = 2024",
                                  {Value::text(cuenta)});
            std::int64_t d = toCents(r[0].asNumber()), h = toCents(r[1].asNumber());
            return debe ? d - h : h - d;
        };
        std::int64_t basesEmitidas = 0, basesRecibidas = 0;
        auto resumen = srv.ResumenIva(desde, hasta, 1, false);
        for (resumen->GoTop(); !resumen->Eof(); resumen->Skip()) {
            const std::int64_t codigo = resumen->FieldGet("CODIGO").asInteger();
            if (codigo < 901 || codigo > 916) continue;
            const TipoPrueba& t = tipoDe(codigo);
            const std::int64_t base = toCents(resumen->FieldGet("BASE").asNumber());
            const std::int64_t cuota = toCents(resumen->FieldGet("CUOTAIVA").asNumber());
            const std::int64_t recargo = toCents(resumen->FieldGet("CUOTAREC").asNumber());
            SCOPED_TRACE(codigo);
            if (t.tipo == 2) {
                basesEmitidas += base;
                EXPECT_EQ(neto(t.cuentaIva, false), cuota);
                EXPECT_EQ(neto(t.cuentaRec, false), recargo);
            } else if (!t.deducible) {
                basesRecibidas += base + cuota + recargo;  // the VAT is part of the expense
                EXPECT_EQ(neto(t.cuentaIva, true), 0);
            } else if (t.autoRep) {
                basesRecibidas += base;
                EXPECT_EQ(cuota, 0);
                EXPECT_EQ(neto(t.cuentaIva, true), neto(t.cuentaAuto, false));
            } else {
                basesRecibidas += base;
                EXPECT_EQ(neto(t.cuentaIva, true), cuota);
            }
        }
        EXPECT_EQ(neto(kIngresos[0], false) + neto(kIngresos[1], false), basesEmitidas);
        EXPECT_EQ(neto(kGastos[0], true) + neto(kGastos[1], true), basesRecibidas);

        // The return's summary works the self-charged VAT out from the bases:
        // what the ledger carries for it.
        std::int64_t autoRep = 0;
        auto aeat = srv.ResumenIvaAeat(desde, hasta);
        for (aeat->GoTop(); !aeat->Eof(); aeat->Skip())
            if (aeat->FieldGet("AUTOREP").asLogical() && !aeat->FieldGet("RECARGO").asLogical())
                autoRep += toCents(aeat->FieldGet("CUOTA").asNumber());
        EXPECT_EQ(neto("4729200021", true), autoRep);
    }

    // The invoice's entry is the one its stored row generates.
    void compruebaFactura(std::int64_t asiento) {
        SCOPED_TRACE("factura " + std::to_string(asiento));
        auto f = srv.CargaFactura(asiento, true);
        ASSERT_FALSE(f->lError) << f->cError;
        using Apunte = std::tuple<std::string, std::string, std::int64_t>;
        std::vector<Apunte> esperados, escritos;
        if (!f->lSinAsiento)
            for (const LineaFactura& l : lineasFactura(*f, f->TiposIva(), f->Configuracion()))
                esperados.emplace_back(l.cuenta, l.tipo, toCents(l.importe));
        for (const Row& r : db().QueryArray("SELECT Cuenta, Tipo, Importe, Iva FROM Apuntes WHERE Asiento = ?",
                                            {Value::integer(asiento)})) {
            EXPECT_TRUE(r[3].asLogical());
            escritos.emplace_back(r[0].asText(), r[1].asText(), toCents(r[2].asNumber()));
        }
        std::sort(esperados.begin(), esperados.end());
        std::sort(escritos.begin(), escritos.end());
        EXPECT_EQ(escritos, esperados);

        // The row's VAT, line by line, is what the entry carries on the VAT accounts.
        if (f->lSinAsiento) return;
        std::map<std::string, std::int64_t> porCuenta;
        for (const auto& [cuenta, tipo, importe] : escritos)
            porCuenta[cuenta] += (tipo == (f->cTipo == "R" ? "H" : "D")) ? importe : -importe;
        std::map<std::string, std::int64_t> segunFila;
        const std::int64_t codigos[] = {f->nCodIva1, f->nCodIva2, f->nCodIva3};
        const double ivas[] = {f->nIva1, f->nIva2, f->nIva3};
        const double recs[] = {f->nRec1, f->nRec2, f->nRec3};
        for (int i = 0; i < 3; ++i) {
            if (codigos[i] == 0) continue;
            const TipoPrueba& t = tipoDe(codigos[i]);
            if (!t.deducible || t.autoRep) continue;
            segunFila[t.cuentaIva] += toCents(ivas[i]);
            segunFila[t.cuentaRec] += toCents(recs[i]);
        }
        for (const auto& [cuenta, importe] : segunFila) EXPECT_EQ(porCuenta[cuenta], importe) << cuenta;
    }

    void corre(std::uint64_t semilla, int pasos) {
        SCOPED_TRACE("semilla " + std::to_string(semilla));
        std::mt19937_64 g(semilla);
        ScopedRecordingInteraction ui;  // withholding warnings and refusals
        std::vector<std::int64_t> asientos, facturas;
        std::map<std::int64_t, double> cobrables;  // cash-basis issued invoices and their totals
        int guardados = 0, rechazados = 0;
        auto saca = [&](std::vector<std::int64_t>& v) {
            std::size_t i = g() % v.size();
            std::int64_t n = v[i];
            v.erase(v.begin() + static_cast<long>(i));
            return n;
        };
        for (int paso = 0; paso < pasos; ++paso) {
            SCOPED_TRACE("paso " + std::to_string(paso));
            const int accion = static_cast<int>(g() % 20);
            if (accion < 6 || (accion < 10 && asientos.empty())) {
                // A new journal entry (some collect a cash-basis invoice).
                auto a = srv.NuevoAsiento();
                a->dFecha = fecha(g);
                a->cDiario = g() % 2 ? "1" : "4";
                std::vector<Linea> lineas;
                if (!cobrables.empty() && g() % 2 == 0) {
                    auto it = std::next(cobrables.begin(), static_cast<long>(g() % cobrables.size()));
                    lineas = cobroCriterioCaja(g, it->first, it->second);
                } else {
                    lineas = lineasAsiento(g);
                }
                for (const Linea& l : lineas) a->AddLinea(l);
                if (g() % 5 == 0) a->aEtiquet = {"BANCO", "BANCO", "OTRA"};
                if (a->GrabaAsiento()) {
                    asientos.push_back(a->nAsiento);
                    ++guardados;
                } else {
                    ++rechazados;
                }
            } else if (accion < 9) {
                // An entry loaded, changed and saved again (its date too).
                auto a = srv.CargaAsiento(asientos[g() % asientos.size()]);
                ASSERT_FALSE(a->lError) << a->cError;
                a->aApuntes = Value::array();
                for (const Linea& l : lineasAsiento(g)) a->AddLinea(l);
                a->dFecha = fecha(g);
                a->GrabaAsiento() ? ++guardados : ++rechazados;
            } else if (accion < 10) {
                ASSERT_TRUE(srv.BorraAsiento(saca(asientos))) << srv.cErrorMsg;
            } else if (accion < 16 || facturas.empty()) {
                auto f = nuevaFactura(g, paso);
                const bool debePasar = importesFactura(g, *f);
                std::string m;
                const bool valida = f->ValidaFactura(m);
                if (debePasar) {
                    ASSERT_TRUE(valida) << m;
                }
                if (!valida) {
                    ++rechazados;
                } else {
                    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
                    ++guardados;
                    facturas.push_back(f->nAsiento);
                    if (f->lCriterCaja && f->cTipo == "R" && f->nBase1 > 0 && f->nAsiento > 0)
                        cobrables[f->nAsiento] = f->nBase1 + f->nBase2 + f->nBase3 + f->nIva1 + f->nIva2 + f->nIva3;
                    compruebaFactura(f->nAsiento);
                }
            } else if (accion < 19) {
                // An invoice loaded, given new amounts and saved again.
                const std::int64_t n = facturas[g() % facturas.size()];
                auto f = srv.CargaFactura(n, true);
                ASSERT_FALSE(f->lError) << f->cError;
                const bool debePasar = importesFactura(g, *f);
                std::string m;
                const bool valida = f->ValidaFactura(m);
                if (debePasar) {
                    ASSERT_TRUE(valida) << m;
                }
                if (valida && f->GrabarFactura()) {
                    ++guardados;
                } else {
                    // A valid invoice is refused only below the payments already recorded.
                    if (valida) {
                        ASSERT_NE(srv.cErrorMsg.find(ansi(u8"más que su total")), std::string::npos) << srv.cErrorMsg;
                    }
                    ++rechazados;
                }
                compruebaFactura(n);
            } else {
                const std::int64_t n = saca(facturas);
                cobrables.erase(n);
                ASSERT_TRUE(srv.BorraAsiento(n)) << srv.cErrorMsg;
                EXPECT_EQ(entero("SELECT COUNT(*) FROM Facturas WHERE Asiento = ?", {Value::integer(n)}), 0);
            }
            compruebaLibros();
            compruebaIva();
            if (HasFailure()) return;
        }
        for (std::int64_t n : facturas) compruebaFactura(n);
        // The run did what it is for.
        EXPECT_GT(guardados, pasos / 2);
        EXPECT_GT(rechazados, 0);
        EXPECT_GT(entero("SELECT COUNT(*) FROM Retenciones"), 0);
        EXPECT_GT(entero("SELECT COUNT(*) FROM CriterioCaja"), 0);
    }
};

TEST_F(CuadreTest, RandomEntriesAndInvoicesKeepTheBooksAgreeingToTheCent) {
    for (std::uint64_t semilla : {1u, 2u, 3u}) {
        corre(semilla, 110);
        if (HasFailure()) return;
    }
}

}  // namespace
