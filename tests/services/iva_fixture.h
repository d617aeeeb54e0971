// A small company for the VAT queries: fiscal year 2024, third parties at
// home, in France and in the Canary Islands, issued and received invoices at
// several VAT rates, with surcharge, IGIC, reverse charge, withholdings and
// cash-basis invoices, inserted as rows (as the invoice object writes them).
#pragma once

#include <string>
#include <vector>

#include "core/date.h"
#include "core/round.h"
#include "services_fixture.h"

namespace tallyra::test {

struct Linea {
    Linea(int c = 0, double b = 0, double i = 0, double r = 0) : codIva(c), base(b), iva(i), rec(r) {}
    int codIva;
    double base, iva, rec;
};

inline std::int32_t dia(const char* iso) { return parseIso(iso).value_or(kEmptyDay); }

inline void terceroIva(TMyDataSource& db, int codigo, const char* nombre, const char* cif, const char* pais = "ES",
                       const char* cp = "28001", const char* clave = "", const char* subClave = "") {
    db.Execute(
        "INSERT INTO Terceros (Codigo, Nombre, Cif, CifPais, Provincia, CodPostal, ClaveIrpf, SubClaveIrpf) "
        "VALUES (?, ?, ?, ?, 'Madrid', ?, ?, ?)",
        Params{Value::integer(codigo), Value::text(nombre), Value::text(cif), Value::text(pais), Value::text(cp),
               Value::text(clave), Value::text(subClave)});
}

// An invoice of up to three VAT lines (its entry number, "R" issued or "S" received, ISO date).
inline void facturaIva(TMyDataSource& db, std::int64_t asiento, const char* tipo, const char* fecha, int sujeto,
                       const char* numDoc, std::vector<Linea> lineas, bool criterioCaja = false, int fPago = 2) {
    lineas.resize(3);
    Params p{Value::integer(asiento), Value::text(tipo), Value::text(fecha), Value::text(fecha), Value::text(numDoc),
             Value::integer(sujeto), Value::text(std::string("Factura ") + numDoc)};
    for (const Linea& l : lineas) {
        p.push_back(Value::integer(l.codIva));
        p.push_back(Value::number(l.base));
        p.push_back(Value::number(l.iva));
        p.push_back(Value::number(l.rec));
    }
    p.push_back(Value::logical(criterioCaja));
    p.push_back(Value::integer(fPago));
    db.Execute(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, FechaOP, NumDoc, Sujeto, Concepto, "
        "CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2, CodIva3, Base3, Iva3, Rec3, CriterioCaja, FPagoID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        p);
}

inline void retencionIva(TMyDataSource& db, std::int64_t asiento, int tipo, const char* fecha, int sujeto,
                         double base, double por) {
    db.Execute(
        "INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        Params{Value::integer(asiento), Value::integer(tipo), Value::text(fecha), Value::integer(sujeto),
               Value::number(base), Value::number(por), Value::number(Round(base * por / 100, 2))});
}

// A year with invoices of every kind the quarterly VAT return declares:
// issued credit notes (with surcharge, and one paid back under the cash
// basis), of an exempt intra-community delivery, of intra-community and
// reverse-charge acquisitions, of ordinary input VAT and of an agricultural
// compensation; sales at 0, 2 and 5 % (types 70 and 71, added here with the
// compensation's type 60), an intra-community acquisition of capital goods,
// a sale taxed in the customer's state, non-deductible input VAT and the
// Canary Islands' tax. The cash-basis invoices E-4 and A-3 (906, 907) are
// left for the test to collect.
inline void anioDeCadaCasilla(TMyDataSource& db) {
    db.Execute(
        "INSERT INTO TiposIva (Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, CuentaRec, "
        "Deducible, AutoRep, CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine) VALUES "
        "(60, 1, 0, 7, 'Compensacion REAGP 12%', 12, '4720000012', 0, '4720000012', 1, 0, '', 1, 1, 0, 0, ''), "
        "(70, 2, 0, 0, 'IVA repercutido 2%', 2, '4770000002', 0, '4770000002', 1, 0, '', 1, 1, 0, 0, ''), "
        "(71, 2, 0, 0, 'IVA repercutido 5%', 5, '4770000005', 0, '4770000005', 1, 0, '', 1, 1, 0, 0, '')");
    terceroIva(db, 1, "Cliente Uno SL", "B11111111");
    terceroIva(db, 2, "Client Deux SARL", "FR12345678901", "FR", "75001");
    terceroIva(db, 4, "Proveedor Cuatro", "B44444444");
    terceroIva(db, 5, "Cliente Canarias", "B35000000", "ES", "35001");
    terceroIva(db, 6, "Lieferant Sechs GmbH", "DE123456789", "DE", "10115");
    terceroIva(db, 9, "Granja Nueve", "87654321X");
    auto factura = [&](std::int64_t asiento, const char* tipo, const char* fecha, int sujeto, const char* numDoc,
                       std::vector<Linea> lineas, bool criterioCaja = false) {
        facturaIva(db, asiento, tipo, fecha, sujeto, numDoc, std::move(lineas), criterioCaja);
    };
    // Issued.
    factura(901, "R", "2024-01-15", 1, "E-1", {{1, 1000, 210}, {11, 200, 42, 10.40}});
    factura(902, "R", "2024-05-20", 1, "E-2", {{2, 300, 30}});
    factura(903, "R", "2024-06-10", 1, "A-1", {{1, -100, -21}, {11, -50, -10.50, -2.60}});
    factura(904, "R", "2024-07-01", 2, "E-3", {{20, 2000, 0}});
    factura(905, "R", "2024-08-01", 2, "A-2", {{20, -500, 0}});
    factura(906, "R", "2024-10-02", 1, "E-4", {{1, 1000, 210}}, true);
    factura(907, "R", "2024-10-20", 1, "A-3", {{1, -200, -42}}, true);
    factura(908, "R", "2024-11-05", 2, "E-5", {{24, 1000, 200}});  // at the French rate
    factura(909, "R", "2024-02-05", 5, "E-6", {{42, 800, 56}});    // IGIC
    factura(910, "R", "2024-03-15", 1, "E-7", {{4, 400, 0}, {70, 250, 5}, {71, 120.10, 6.01}});
    factura(921, "R", "2024-09-09", 1, "E-8", {{70, 1000, 20}, {71, 80, 4}});
    factura(922, "R", "2024-12-12", 1, "A-8", {{70, -100, -2}});
    // Received.
    factura(911, "S", "2024-02-10", 6, "R-1", {{30, 1234.56, 0}, {6, 100, 21}});
    factura(912, "S", "2024-03-05", 4, "R-2", {{34, 100.07, 0}});
    factura(913, "S", "2024-04-11", 4, "R-3", {{6, 400, 84}, {17, 1000, 210}, {19, 100, 21}});
    factura(914, "S", "2024-05-11", 4, "A-4", {{6, -40, -8.40}});
    factura(915, "S", "2024-08-20", 6, "A-5", {{30, -234.56, 0}});
    factura(916, "S", "2024-09-20", 4, "A-6", {{34, -50, 0}});
    factura(917, "S", "2024-05-02", 9, "R-4", {{60, 1000, 120}});
    factura(918, "S", "2024-11-02", 9, "A-7", {{60, -100, -12}});
    factura(919, "S", "2024-12-01", 6, "R-5", {{33, 1000.07, 0}});
    factura(920, "S", "2024-03-21", 4, "R-6", {{52, 500, 35}});  // IGIC
    for (auto [asiento, abona] : std::vector<std::pair<int, const char*>>{
             {903, "E-1"}, {905, "E-3"}, {907, "E-4"}, {914, "R-3"}, {915, "R-1"}, {916, "R-2"}, {918, "R-4"},
             {922, "E-8"}})
        db.Execute("UPDATE Facturas SET AbonaDoc = ? WHERE Asiento = ?", {Value::text(abona), Value::integer(asiento)});
}

// The company of the VAT tests (amounts in the comments are the invoice totals).
inline void empresaIvaDePrueba(TContaServicios& srv, TMyDataSource& db) {
    auto tercero = [&](auto... a) { terceroIva(db, a...); };
    auto factura = [&](std::int64_t asiento, const char* tipo, const char* fecha, int sujeto, const char* numDoc,
                       std::vector<Linea> lineas, bool criterioCaja = false, int fPago = 2) {
        facturaIva(db, asiento, tipo, fecha, sujeto, numDoc, std::move(lineas), criterioCaja, fPago);
    };
    auto retencion = [&](auto... a) { retencionIva(db, a...); };
    tercero(1, "Cliente Uno SL", "B11111111");
    tercero(2, "Client Deux SARL", "FR12345678901", "FR", "75001");
    tercero(3, "Proveedor Tres", "12345678Z", "ES", "08001", "G", "01");
    tercero(4, "Proveedor Cuatro", "B44444444");
    tercero(5, "Cliente Canarias", "B35000000", "ES", "35001");
    tercero(6, "Lieferant Sechs GmbH", "DE123456789", "DE", "10115");
    tercero(7, "Proveedor Canarias", "B38000000", "ES", "38001");
    tercero(8, "Cliente Menor", "B88888888");
    tercero(9, "Profesional Nueve", "87654321X", "ES", "28002", "A");

    // Issued.
    factura(1, "R", "2024-01-15", 1, "E-1", {{1, 1000, 210}, {2, 500, 50}});  // 1760.00
    factura(2, "R", "2024-02-20", 1, "E-2", {{11, 2000, 420, 104}});          // 2524.00, surcharge
    factura(3, "R", "2024-03-10", 2, "E-3", {{1, 2483.52, 521.54}});          // 3005.06, at the threshold
    factura(4, "R", "2024-01-25", 5, "E-4", {{42, 2808.48, 196.59}});         // 3005.07, IGIC 7 %
    factura(5, "R", "2024-05-10", 1, "E-5", {{1, 100, 21}});                  // 121.00, 15 % withheld
    factura(6, "R", "2024-03-05", 1, "E-6", {{11, 100, 21, 5.20}}, true);  // 126.20, cash basis
    factura(7, "R", "2024-02-29", 8, "E-7", {{1, 10, 2.10}, {1, 10, 2.10}});      // 24.20, two equal lines
    // Received.
    factura(10, "S", "2024-01-20", 3, "R-1", {{6, 3000, 630}, {7, 200, 20}});  // 3850.00, 15 % withheld
    factura(11, "S", "2024-02-25", 3, "R-2", {{17, 100, 21}, {19, 50, 10.50}});  // capital goods, not deductible
    factura(12, "S", "2024-03-01", 6, "R-3", {{34, 1000, 0}});                   // reverse charge
    factura(13, "S", "2024-02-10", 4, "R-4", {{6, 1000, 210}, {7, 500, 50}}, true, 3);  // 1760.00, cash basis
    factura(14, "S", "2024-03-20", 7, "R-5", {{52, 400, 28}});                   // IGIC 7 %

    retencion(5, 2, "2024-05-10", 1, 100, 15);
    retencion(10, 1, "2024-01-20", 3, 3000, 15);
    retencion(-1, 1, "2024-06-30", 9, 1000, 15);
    retencion(-2, 2, "2024-07-15", 99, 50, 15);  // no such third party

    // The remittance whose bank paid the cash-basis invoice R-4.
    db.Execute(
        "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
        "VALUES (1, 'Banco', 'ES91', '2100', '0418', '45', '0200051332', '5720000001')");
    db.Execute("INSERT INTO Remesas (RemesaID, Operacion, Fecha, BancoID) VALUES (1, 3, '2024-03-15', 1)");
    db.Execute(
        "INSERT INTO Apuntes (Asiento, Fecha, Cuenta, Tipo, Importe, RemesaID) VALUES "
        "(20, '2024-03-15', '4000000004', 'D', 880, 1), (20, '2024-03-15', '5720000001', 'H', 880, NULL)");
    // Half of R-4 paid through the remittance; E-6 paid in full (surcharge included).
    ASSERT_EQ(srv.NuevoCriterioCaja(13, dia("2024-03-15"), 880, 20), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(6, dia("2024-03-20"), 126.20, 21, "ES7620770024003102575766"),
              TContaServicios::ResultadoCaja::Grabado);
}

// The 347 of 2024 of that company: E-3 (3005.06) is left out, E-4 (3005.07)
// kept; small totals too. Amounts in cents.
struct Fila347Esperada {
    const char* tipo;
    int sujeto;
    const char* nombre;
    std::int64_t total, t1, t2, t3, t4, caja;
};
inline std::vector<Fila347Esperada> esperado347() {
    return {
        {"R", 5, "Cliente Canarias", 300507, 300507, 0, 0, 0, 0},
        {"R", 1, "Cliente Uno SL", 453120, 441020, 12100, 0, 0, 12620},
        {"S", 3, "Proveedor Tres", 403150, 403150, 0, 0, 0, 0},
    };
}

class EmpresaIvaTest : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2024);
        ASSERT_EQ(srv.Periodo(), 2024);
    }

    void tercero(int codigo, const char* nombre, const char* cif, const char* pais = "ES", const char* cp = "28001",
                 const char* clave = "", const char* subClave = "") {
        terceroIva(db(), codigo, nombre, cif, pais, cp, clave, subClave);
    }
    void factura(std::int64_t asiento, const char* tipo, const char* fecha, int sujeto, const char* numDoc,
                 std::vector<Linea> lineas, bool criterioCaja = false, int fPago = 2) {
        facturaIva(db(), asiento, tipo, fecha, sujeto, numDoc, std::move(lineas), criterioCaja, fPago);
    }
    void retencion(std::int64_t asiento, int tipo, const char* fecha, int sujeto, double base, double por) {
        retencionIva(db(), asiento, tipo, fecha, sujeto, base, por);
    }
    void empresaDePrueba() { empresaIvaDePrueba(srv, db()); }
};

}  // namespace tallyra::test
