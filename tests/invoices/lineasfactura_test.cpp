// The lines an invoice generates, on a table of invoices: accounts, sides,
// amounts, payment methods, third parties, due and payment dates, and the
// balance check that refuses an entry that would not add up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date.h"
#include "services/lineasfactura.h"

using namespace tallyra;

namespace {

const std::int32_t kFecha = dayNumber(2024, 3, 1);
const std::int32_t kVto = dayNumber(2024, 4, 1);

// The types of the template the cases use.
TiposIvaFactura tipos() {
    TiposIvaFactura t;
    t[1] = {2, 21, "4770000021", "4770500052", "", true, false};           // output 21 %
    t[11] = {2, 21, "4770000021", "4770500052", "", true, false};          // output 21 % + surcharge 5.2 %
    t[6] = {1, 21, "4720000021", "4720000021", "", true, false};           // input 21 %, deductible
    t[19] = {1, 21, "4720000021", "4720000021", "", false, false};         // input 21 %, not deductible
    t[14] = {1, 21, "4720000021", "4720000021", "", false, false};         // the same with surcharge
    t[30] = {1, 21, "4720100021", "4720100021", "4770100021", true, true};  // self-charged
    return t;
}

const ConfigFactura kConfig{"5720000000", "4751000000", "4730000000"};

DatosFactura recibida() {
    DatosFactura f;
    f.cTipo = "S";
    f.cConcepto = "S/ Factura 7";
    f.cCtaSujeto = "4000000001";
    f.nSujeto = 7;
    f.nFPagoID = 1;
    f.dFecha = kFecha;
    f.cTrasCta1 = "6000000000";
    f.nTrasImp1 = 100;
    f.nCodIva1 = 6;
    f.nBase1 = 100;
    f.nIva1 = 21;
    f.nContado = 121;
    return f;
}

DatosFactura emitida() {
    DatosFactura f = recibida();
    f.cTipo = "R";
    f.cConcepto = "N/ Factura 12";
    f.cCtaSujeto = "4300000001";
    f.nSujeto = 8;
    f.cTrasCta1 = "7000000000";
    f.nCodIva1 = 1;
    return f;
}

using L = LineaFactura;
const std::string kS = "S/ Factura 7";
const std::string kN = "N/ Factura 12";

TEST(LineasFactura, TableOfInvoices) {
    struct Caso {
        const char* nombre;
        DatosFactura factura;
        std::vector<LineaFactura> lineas;
    };
    std::vector<Caso> casos;

    {  // Issued: two bases, VAT 21 % with surcharge 5.2 %, withholding 15 %, cash and two instalments.
        DatosFactura f = emitida();
        f.cTrasCta1 = "7000000000";
        f.nTrasImp1 = 800;
        f.cTrasCta2 = "7050000000";
        f.nTrasImp2 = 200;
        f.nCodIva1 = 11;
        f.nBase1 = 1000;
        f.nIva1 = 210;
        f.nRec1 = 52;
        f.nRetPor = 15;
        f.nRetBase = 1000;
        f.nRetCuota = 150;
        f.nFPagoID = 2;
        f.nContado = 112;
        f.nPago1 = 500;
        f.dVto1 = kVto;
        f.nPago2 = 500;
        f.dVto2 = dayNumber(2024, 5, 1);
        casos.push_back({"emitida con recargo y retencion", f,
                         {L{"7000000000", kN, "H", 800},
                          L{"7050000000", kN, "H", 200},
                          L{"4300000001", kN, "D", 112, 2, kFecha, kEmptyDay, false, 8},
                          L{"4300000001", kN, "D", 500, 2, kVto, kEmptyDay, false, 8},
                          L{"4300000001", kN, "D", 500, 2, dayNumber(2024, 5, 1), kEmptyDay, false, 8},
                          L{"4770000021", kN, "H", 210},
                          L{"4770500052", kN, "H", 52},
                          L{"4730000000", kN, "D", 150}}});
    }
    {  // Received with deductible VAT and a professional's withholding (IRPF), one instalment.
        DatosFactura f = recibida();
        f.cTrasCta1 = "6230000000";
        f.nRetPor = 15;
        f.nRetBase = 100;
        f.nRetCuota = 15;
        f.nContado = 0;
        f.nPago1 = 106;
        f.dVto1 = kVto;
        casos.push_back({"recibida con IRPF", f,
                         {L{"6230000000", kS, "D", 100},
                          L{"4000000001", kS, "H", 106, 1, kVto, kEmptyDay, false, 7},
                          L{"4720000021", kS, "D", 21},
                          L{"4751000000", kS, "H", 15}}});
    }
    {  // Paid on the spot through a bank account: the payment is settled in the same entry.
        DatosFactura f = recibida();
        f.lPagoDirect = true;
        f.cPagoDirect = "5720000001";
        casos.push_back({"pago directo", f,
                         {L{"6000000000", kS, "D", 100},
                          L{"4000000001", kS, "H", 121, 1, kFecha, kFecha, true, 7},
                          L{"5720000001", kS, "H", 121},
                          L{"4000000001", kS, "D", 121},
                          L{"4720000021", kS, "D", 21}}});
        f.cPagoDirect = "";
        f.cTipo = "R";
        f.cTrasCta1 = "7000000000";
        f.cCtaSujeto = "4300000001";
        f.nCodIva1 = 1;
        casos.push_back({"cobro directo a la cuenta de la empresa", f,
                         {L{"7000000000", kS, "H", 100},
                          L{"4300000001", kS, "D", 121, 1, kFecha, kFecha, true, 7},
                          L{"5720000000", kS, "D", 121},
                          L{"4300000001", kS, "H", 121},
                          L{"4770000021", kS, "H", 21}}});
    }
    {  // Direct payment asked for but nothing paid at once: no payment lines.
        DatosFactura f = recibida();
        f.lPagoDirect = true;
        f.cPagoDirect = "5720000000";
        f.nContado = 0;
        f.nPago1 = 121;
        f.dVto1 = kVto;
        casos.push_back({"pago directo sin contado", f,
                         {L{"6000000000", kS, "D", 100},
                          L{"4000000001", kS, "H", 121, 1, kVto, kEmptyDay, false, 7},
                          L{"4720000021", kS, "D", 21}}});
    }
    {  // Non-deductible VAT (and its surcharge) is part of the expense.
        DatosFactura f = recibida();
        f.nCodIva1 = 14;
        f.nRec1 = 5.2;
        f.nContado = 126.2;
        casos.push_back({"no deducible", f,
                         {L{"6000000000", kS, "D", 100},
                          L{"4000000001", kS, "H", 126.2, 1, kFecha, kEmptyDay, false, 7},
                          L{"6000000000", kS, "D", 21},
                          L{"6000000000", kS, "D", 5.2}}});
    }
    {  // Self-charged: the quota the page keeps at 0 is posted both ways.
        DatosFactura f = recibida();
        f.nCodIva1 = 30;
        f.nIva1 = 0;
        f.nContado = 100;
        casos.push_back({"autorrepercutido", f,
                         {L{"6000000000", kS, "D", 100},
                          L{"4000000001", kS, "H", 100, 1, kFecha, kEmptyDay, false, 7},
                          L{"4770100021", kS, "H", 21},
                          L{"4720100021", kS, "D", 21}}});
    }
    {  // Three VAT lines, one of them naming a type that does not exist: no line for it.
        DatosFactura f = emitida();
        f.nCodIva2 = 1;
        f.nBase2 = 10;
        f.nIva2 = 2.1;
        f.nCodIva3 = 99;
        f.nBase3 = 5;
        f.nTrasImp1 = 115;
        f.nContado = 135.1;
        casos.push_back({"tipo inexistente", f,
                         {L{"7000000000", kN, "H", 115},
                          L{"4300000001", kN, "D", 135.1, 1, kFecha, kEmptyDay, false, 8},
                          L{"4770000021", kN, "H", 21},
                          L{"4770000021", kN, "H", 2.1}}});
    }
    {  // A posting account without an amount, or an amount without an account, adds nothing.
        DatosFactura f = emitida();
        f.cTrasCta2 = "7050000000";
        f.nTrasImp3 = 0.5;
        casos.push_back({"traspasos incompletos", f,
                         {L{"7000000000", kN, "H", 100},
                          L{"4300000001", kN, "D", 121, 1, kFecha, kEmptyDay, false, 8},
                          L{"4770000021", kN, "H", 21}}});
    }

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<LineaFactura> lineas = lineasFactura(c.factura, tipos(), kConfig);
        ASSERT_EQ(lineas.size(), c.lineas.size());
        for (std::size_t i = 0; i < lineas.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const L& a = lineas[i];
            const L& e = c.lineas[i];
            EXPECT_EQ(a.cuenta, e.cuenta);
            EXPECT_EQ(a.descrip, e.descrip);
            EXPECT_EQ(a.tipo, e.tipo);
            EXPECT_DOUBLE_EQ(a.importe, e.importe);
            EXPECT_EQ(a.fpago, e.fpago);
            EXPECT_EQ(a.vencim, e.vencim);
            EXPECT_EQ(a.pago, e.pago);
            EXPECT_EQ(a.punteo, e.punteo);
            EXPECT_EQ(a.tercero, e.tercero);
        }
        // Balanced (only the invoice with a type that does not exist is not).
        SumasFactura s = sumasLineas(lineas);
        EXPECT_EQ(s.cuadran(), std::string(c.nombre) != "tipo inexistente") << s.debe << " " << s.haber;
    }
}

TEST(LineasFactura, AnEntryThatWouldNotBalanceIsNamed) {
    // A self-charged type with its quota typed in: the payments include a
    // quota that no VAT line carries.
    DatosFactura f = recibida();
    f.nCodIva1 = 30;
    f.nIva1 = 21;
    f.nContado = 121;
    SumasFactura s = sumasLineas(lineasFactura(f, tipos(), kConfig));
    EXPECT_FALSE(s.cuadran());
    EXPECT_EQ(mensajeDescuadre(s), "No coinciden las sumas de Debe y Haber del asiento de la factura "
                                   "(Debe: 121.00, Haber: 142.00)");

    // Sums are compared at cents: a third decimal does not unbalance.
    f = recibida();
    f.nBase1 = f.nTrasImp1 = 100.004;
    EXPECT_EQ(mensajeDescuadre(sumasLineas(lineasFactura(f, tipos(), kConfig))), "");
}

TEST(LineasFactura, TheLinesDataSetRowsRoundTrip) {
    const L l{"4000000001", kS, "H", 121, 1, kFecha, kFecha, true, 7};
    EXPECT_EQ(estructuraLineasFactura().size(), 9u);
    EXPECT_EQ(lineaDeFila(filaLineaFactura(l)), l);
}

}  // namespace
