// The invoice page's decisions without widgets, on a real company file: the
// VAT and surcharge with the subject-to-VAT rule and the per-country rates,
// the withholding, the split over the posting accounts, the instalments and
// the keep-dates rule, the description, the third party's proposals, when
// "Aceptar" may be pressed, the checks of accepting in their order with the
// field they send the user to, the invoice saved and the third party's
// defaults remembered, loading an invoice as stored, and the bank proposal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "invoices/editorfactura.h"
#include "invoices/tfacturacontable.h"
#include "services/services_fixture.h"

using namespace tallyra;

namespace {

const std::int32_t k15Enero = dayNumber(2024, 1, 15);
const std::int32_t k1Marzo = dayNumber(2024, 3, 1);

class EditorFacturaTest : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET Periodo = 2024, AsientoID = 40, DiarioFacEmi = '2', DiarioFacRec = '3', "
            "TipIvaRec = 6, TipIvaEmi = 1, CtaDirecto = '5720000000', "
            "CtaRetenRec = '4751000000', CtaRetenEmi = '4730000000';"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
            "('4000000001', 'ACME SL', 'H'), ('4300000001', 'Cliente Francia', 'D'), "
            "('4300000002', 'Cliente Alemania', 'D'), ('4300000003', 'Cliente Exento', 'D'), "
            "('4300000004', 'Tienda Recargo', 'D'), ('5720000001', 'Banco Uno', 'D');"
            "INSERT INTO FormasDePago (FPagoID, ClaveHacienda, Nombre, TipoEfectoID, Vencimientos, Desplazamiento, "
            "Intervalo, Entrada) VALUES (40, 'O', 'Tres plazos', 6, 3, 30, 30, 0);"
            "INSERT INTO TiposIva (Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, CuentaRec, "
            "Deducible, AutoRep, CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine) VALUES "
            "(90, 2, 0, 5, 'Ventas a distancia', 21, '4770000021', 0, '4770000021', 1, 0, '', 1, 1, 0, 0, "
            "'IT;22;0' || char(13, 10) || 'FR;20;0');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Proveedor, CuentaProveedor, Irpf, PorcentIrpf, IvaDefecto, "
            "FPagoID, CuentaContra) VALUES (7, 'ACME SL', 'B12345674', 1, '4000000001', 0, 0, 1, 40, '6000000000');"
            "INSERT INTO Terceros (Codigo, Nombre, CifPais, Cliente, CuentaCliente) VALUES "
            "(8, 'Cliente Francia', 'FR', 1, '4300000001'), (9, 'Cliente Alemania', 'DE', 1, '4300000002');"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente, Iva) VALUES "
            "(10, 'Cliente Exento', 1, '4300000003', 0);"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente, Recargo, IvaDefecto, Irpf, PorcentIrpf) "
            "VALUES (11, 'Tienda Recargo', 1, '4300000004', 1, 11, 1, 15);"));
        ASSERT_TRUE(srv.oRSConfig().Refresh());
        ed = std::make_unique<EditorFactura>(srv);
        ed->FormInitialize();
    }

    // A third party chosen by code as leaving its field does.
    void sujeto(const std::string& codigo) {
        ed->cSujeto = codigo;
        ASSERT_TRUE(ed->BuscaSujeto(false, true)) << codigo;
    }

    // A received invoice of ACME SL, base 100 at 21 %, ready to accept.
    void recibida(const std::string& documento = "A-12") {
        ed->Alta("S", k1Marzo);
        sujeto("7");
        ed->cDocum = documento;
        ed->SetDocum();
        ed->aLineas[0].base = 100;
        ed->lModify = true;
        ed->CalculaImportes();
    }

    int mostrados(const std::string& texto) const {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == texto;
        return n;
    }
    std::string valor(const std::string& sql, const Params& p = {}) {
        Value v = db().QueryValue(sql, p).deref();
        return v.isText() ? v.asText() : v.isNil() ? "NULL" : std::to_string(v.asInteger());
    }

    std::unique_ptr<EditorFactura> ed;
    ScopedRecordingInteraction ui;
};

// Calculations -------------------------------------------------------------------------------------------

TEST_F(EditorFacturaTest, InstalmentsOfThePaymentMethodAndTheKeepDatesRule) {
    ed->Alta("S", k15Enero);
    ed->nFPagoID = 40;  // no cash, three instalments 30 days apart
    ed->aLineas[0].base = 100;
    ed->CalculaImportes();
    EXPECT_DOUBLE_EQ(ed->nTotal, 121.00);
    EXPECT_DOUBLE_EQ(ed->nContado, 0);
    const double importes[] = {40.34, 40.34, 40.32};
    const std::int32_t fechas[] = {dayNumber(2024, 2, 14), dayNumber(2024, 3, 15), dayNumber(2024, 4, 14)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(ed->aVtos[i].importe, importes[i]) << i;
        EXPECT_EQ(ed->aVtos[i].fecha, fechas[i]) << i;
    }
    EXPECT_DOUBLE_EQ(ed->nTotPagos, 121.00);

    // A due date typed by the user stays while the method does; the amounts follow the total.
    ed->aVtos[0].fecha = dayNumber(2024, 2, 20);
    ed->aLineas[0].base = 200;
    ed->CalculaImportes();
    EXPECT_EQ(ed->aVtos[0].fecha, dayNumber(2024, 2, 20));
    EXPECT_DOUBLE_EQ(ed->aVtos[0].importe, 80.67);
    EXPECT_DOUBLE_EQ(ed->aVtos[2].importe, 80.66);
    // Keep mode (an amount typed by hand) only totals.
    ed->aVtos[1].importe = 10;
    ed->CalculaVencimientos(true);
    EXPECT_DOUBLE_EQ(ed->aVtos[1].importe, 10);
    EXPECT_DOUBLE_EQ(ed->nTotPagos, 80.67 + 10 + 80.66);

    // Another method replaces the dates: all in cash with "Contado" (Entrada 100).
    ed->nFPagoID = 1;
    ed->CalculaImportes();
    EXPECT_DOUBLE_EQ(ed->nContado, 242.00);
    for (const VencimientoPagina& v : ed->aVtos) {
        EXPECT_DOUBLE_EQ(v.importe, 0);
        EXPECT_EQ(v.fecha, kEmptyDay);
    }
    // "Evitar cálculos automáticos" of the due dates leaves them be.
    ed->lEvitarVto = true;
    ed->nContado = 5;
    ed->CalculaImportes();
    EXPECT_DOUBLE_EQ(ed->nContado, 5);
    EXPECT_DOUBLE_EQ(ed->nTotPagos, 5);
}

TEST_F(EditorFacturaTest, WithholdingIsPaidOutOfTheTotal) {
    ed->Alta("R", k1Marzo);
    ed->nFPagoID = 1;
    ed->CambiaTipoIva(0, 5);  // exempt: the total is the base
    ed->aLineas[0].base = 1000;
    ed->nRetPor = 15;
    ed->CalculaImportes();
    EXPECT_DOUBLE_EQ(ed->nTotal, 1000);
    EXPECT_DOUBLE_EQ(ed->nRetBase, 1000);
    EXPECT_DOUBLE_EQ(ed->nRetCuota, 150);
    EXPECT_DOUBLE_EQ(ed->nContado, 850);
    // Keep mode: a base typed by hand stays, the quota follows it.
    ed->nRetBase = 500;
    ed->CalculaRetencion(true);
    EXPECT_DOUBLE_EQ(ed->nRetCuota, 75);
}

TEST_F(EditorFacturaTest, VatBySubjectSurchargeAndCountry) {
    struct Caso {
        const char* nombre;
        const char* tercero;
        std::int64_t tipo;
        double base;
        double iva, rec;
        std::string cabecera;
        std::string aviso;
    };
    const std::vector<Caso> casos = {
        {"francia", "8", 90, 100, 20.00, 0, "(20%) Cuota", ""},
        {"alemania", "9", 90, 100, 0, 0, "Cuota", ansi(u8"No se encontró la cuota de Iva para el pais: DE")},
        {"no sujeto", "10", 1, 100, 0, 0, "", ""},
        {"recargo", "11", 11, 1000, 210.00, 52.00, "(21%) Cuota", ""},
        {"sin recargo", "8", 11, 1000, 210.00, 0, "(21%) Cuota", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui.messages.clear();
        ed->Alta("R", k1Marzo);
        sujeto(c.tercero);
        ed->CambiaTipoIva(0, c.tipo);
        ed->aLineas[0].base = c.base;
        ed->CalculaImportes();
        EXPECT_DOUBLE_EQ(ed->aLineas[0].iva, c.iva);
        EXPECT_DOUBLE_EQ(ed->aLineas[0].rec, c.rec);
        if (!c.cabecera.empty()) {
            EXPECT_EQ(ed->cCabCuota, c.cabecera);
        }
        EXPECT_DOUBLE_EQ(ed->nTotal, c.base + c.iva + c.rec);
        if (c.aviso.empty())
            EXPECT_TRUE(ui.messages.empty()) << ui.last();
        else
            EXPECT_EQ(ui.last(), c.aviso);
    }
    // The headers tell the type's rates, the surcharge's too.
    EXPECT_EQ(ed->cCabRecargo, "(5,2%) Recargo");

    // A quota typed by hand stays when the VAT calculation is kept.
    ed->aLineas[0].iva = 210.01;
    ed->CalculaAsignacion();
    EXPECT_DOUBLE_EQ(ed->aLineas[0].iva, 210.01);
    EXPECT_DOUBLE_EQ(ed->nTotal, 1000 + 210.01);
}

TEST_F(EditorFacturaTest, PostingSplitFollowsTheBasesUnlessKept) {
    recibida();
    EXPECT_DOUBLE_EQ(ed->aTraspasos[0].importe, 100);
    ed->aTraspasos[0].importe = 60;
    ed->aTraspasos[1].importe = 40;
    ed->CalculaTraspaso(true);
    EXPECT_DOUBLE_EQ(ed->nTotTraspaso, 100);
    // A split that still adds up stays; one that does not goes back to the first account.
    ed->CalculaImportes();
    EXPECT_DOUBLE_EQ(ed->aTraspasos[1].importe, 40);
    ed->aLineas[0].base = 150;
    ed->CalculaImportes();
    EXPECT_DOUBLE_EQ(ed->aTraspasos[0].importe, 150);
    EXPECT_DOUBLE_EQ(ed->aTraspasos[1].importe, 0);
}

// Description and third party ------------------------------------------------------------------------------------

TEST_F(EditorFacturaTest, DescriptionOfTheInvoice) {
    ed->Alta("S", k1Marzo);
    ed->cDocum = " A-12 ";
    ed->cNomSujeto = "ACME SL";
    ed->SetDocum();
    EXPECT_EQ(ed->cConcepto, ansi(u8"S/ Factura Nº A-12 de ACME SL"));
    ed->cTipo = "R";
    ed->cNomSujeto.clear();
    ed->SetDocum();
    EXPECT_EQ(ed->cConcepto, ansi(u8"N/ Factura Nº A-12"));
    ed->cDocum = std::string(80, 'X');
    ed->SetDocum();
    EXPECT_EQ(ed->cConcepto.size(), 60u);
    // The type switch starts the description afresh and clears the third party.
    ed->cDocum = "7";
    ed->SetSoportado();
    EXPECT_EQ(ed->cConcepto, ansi(u8"S/ Factura Nº 7"));
    EXPECT_EQ(ed->cEtiquetaSujeto, "&Proveedor:");
    EXPECT_EQ(ed->aLineas[0].codigo, 6);
    ed->SetRepercutido();
    EXPECT_EQ(ed->cEtiquetaSujeto, "C&liente:");
    EXPECT_EQ(ed->aLineas[0].codigo, 1);
}

TEST_F(EditorFacturaTest, ThirdPartyProposals) {
    ed->Alta("S", k1Marzo);
    sujeto("7");
    EXPECT_EQ(ed->cCtaSujeto, "4000000001");
    EXPECT_EQ(ed->cNomSujeto, "ACME SL");
    EXPECT_EQ(ed->nFPagoID, 40);
    EXPECT_EQ(ed->aTraspasos[0].cuenta, "6000000000");
    EXPECT_EQ(ed->aTraspasos[0].nombre, ansi(u8"Compras de mercaderías"));
    // IvaDefecto 1 is no input type: the proposal stays on the company's
    // default, and is not taken as the prefix of type 10.
    EXPECT_EQ(ed->aLineas[0].codigo, 6);
    EXPECT_EQ(ed->cConcepto, ansi(u8"S/ Factura Nº  de ACME SL"));

    db().Execute("UPDATE Terceros SET IvaDefecto = 7 WHERE Codigo = 7");
    ed->Alta("S", k1Marzo);
    sujeto("7");
    EXPECT_EQ(ed->aLineas[0].codigo, 7);

    // The user's choices survive leaving the field again with the same code.
    ed->CambiaTipoIva(0, 8);
    ed->aTraspasos[0].cuenta = "6230000000";
    EXPECT_TRUE(ed->BuscaSujeto(false, true));
    EXPECT_EQ(ed->aLineas[0].codigo, 8);
    EXPECT_EQ(ed->aTraspasos[0].cuenta, "6230000000");

    // A withholding percentage comes with a third party that has one.
    ed->Alta("R", k1Marzo);
    sujeto("11");
    EXPECT_DOUBLE_EQ(ed->nRetPor, 15);
    EXPECT_EQ(ed->aLineas[0].codigo, 11);
    EXPECT_TRUE(ed->lSujetoaRec);

    // Not found: the fields are emptied, the withholding too.
    ed->cSujeto = "999";
    EXPECT_FALSE(ed->BuscaSujeto(false, true));
    EXPECT_EQ(ed->cSujeto, "");
    EXPECT_EQ(ed->cCtaSujeto, "");
    EXPECT_DOUBLE_EQ(ed->nRetPor, 0);
}

// A default that names a type deleted or out of use is said, not silently
// replaced: the company's once for each kind, a third party's each time it
// is chosen (keeping the type shown).
TEST_F(EditorFacturaTest, AMissingDefaultTypeIsSaid) {
    db().Execute("UPDATE TiposIva SET StandBy = 1 WHERE Codigo = 6");
    db().Execute("UPDATE Terceros SET IvaDefecto = 99 WHERE Codigo = 7");
    ed->FormInitialize();
    const std::string empresa = ansi(u8"El tipo de IVA 6 que la configuración de la empresa propone para las facturas "
                                     u8"recibidas está en desuso: se propone el 7. Revise la configuración de la "
                                     u8"empresa.");
    const std::string tercero = "El tipo de IVA 99 que propone el tercero 7 no existe: se mantiene el 7.";
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ed->Alta("S", k1Marzo);
        EXPECT_EQ(mostrados(empresa), 1);
        EXPECT_EQ(ed->aLineas[0].codigo, 7);
        sujeto("7");
        EXPECT_EQ(mostrados(tercero), vez);
        EXPECT_EQ(ed->aLineas[0].codigo, 7);
    }
    // Issued invoices have a default of their own, which is there.
    ed->Alta("R", k1Marzo);
    EXPECT_EQ(ed->aLineas[0].codigo, 1);
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(EditorFacturaTest, AcceptIsEnabledOnlyWithEverythingItNeeds) {
    recibida();
    EXPECT_TRUE(ed->lPuedeAceptar);
    const std::vector<std::pair<const char*, std::function<void(EditorFactura&)>>> faltas = {
        {"documento", [](EditorFactura& e) { e.cDocum = " "; }},
        {"tercero", [](EditorFactura& e) { e.cSujeto.clear(); }},
        {"cuenta", [](EditorFactura& e) { e.cCtaSujeto.clear(); }},
        {"total", [](EditorFactura& e) { e.aLineas[0].base = 0; e.CalculaIva(); }},
        {"tipo", [](EditorFactura& e) { e.aLineas[0].codigo = 0; }},
        {"forma de pago", [](EditorFactura& e) { e.nFPagoID = 0; }},
        {"traspaso", [](EditorFactura& e) { e.aTraspasos[0].cuenta.clear(); }},
        {"solo lectura", [](EditorFactura& e) { e.lROnly = true; }},
    };
    for (const auto& [nombre, quita] : faltas) {
        SCOPED_TRACE(nombre);
        recibida();
        quita(*ed);
        EXPECT_FALSE(ed->CheckFactura());
    }
    recibida();
    srv.setUserReadOnly(true);
    EXPECT_FALSE(ed->CheckFactura());
}

// Accepting --------------------------------------------------------------------------------------------------

TEST_F(EditorFacturaTest, ChecksOfAcceptingInTheirOrder) {
    using F = EditorFactura::Foco;
    ASSERT_TRUE(db().ExecuteScript(
        "UPDATE Config SET FecRangoIni = '2020-01-01', FecRangoFin = '2030-12-31'"));
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    struct Caso {
        const char* nombre;
        std::function<void(EditorFactura&)> cambia;
        std::string mensaje;
        F foco;
    };
    const std::vector<Caso> casos = {
        {"documento", [](EditorFactura& e) { e.cDocum = ""; }, "No puede dejar el campo documento en blanco",
         F::Documento},
        {"tercero", [](EditorFactura& e) { e.cSujeto = ""; }, "No puede dejar el campo proveedor en en blanco",
         F::Sujeto},
        {"cuenta del tercero", [](EditorFactura& e) { e.cCtaSujeto = ""; },
         ansi(u8"Proveedor inválido por no tener asignada su cuenta contable"), F::Sujeto},
        {"cuenta inexistente", [](EditorFactura& e) { e.cCtaSujeto = "4009999999"; },
         ansi(u8"Proveedor inválido por no existir su cuenta contable"), F::Sujeto},
        {"tipo de IVA", [](EditorFactura& e) { e.aLineas[0].codigo = 0; }, "Debe asignar el tipo de IVA", F::TipoIva1},
        {"primera base", [](EditorFactura& e) { e.aLineas[0].base = 0; },
         "Debe indicar al menos la primera base imponible", F::Base1},
        {"segunda base", [](EditorFactura& e) { e.aLineas[1].base = 5; },
         "Debe indicar el tipo de IVA para la segunda base imponible", F::Base2},
        {"dos años", [](EditorFactura& e) { e.dFecha = dayNumber(2026, 3, 1); },
         ansi(u8"No se permiten facturas fuera del año actual, anterior o posterior al periodo activo"), F::Fecha},
        {"vencimientos", [](EditorFactura& e) { e.aVtos[0].importe += 1; },
         ansi(u8"Error en suma de vencimientos más contado, no coincide con el total factura"), F::Vencimiento1},
        {"fecha del vencimiento", [](EditorFactura& e) { e.aVtos[1].fecha = kEmptyDay; },
         ansi(u8"Debe indicar la fecha para el vencimiento 2º"), F::FechaVto2},
        {"directo sin cuenta",
         [](EditorFactura& e) {
             e.lDirecto = true;
             e.cCtaDirecto = "";
         },
         ansi(u8"No está definida la cuenta de pagos/cobros directos"), F::CtaDirecto},
        {"directo inexistente",
         [](EditorFactura& e) {
             e.lDirecto = true;
             e.cCtaDirecto = "5729999999";
         },
         ansi(u8"No se econtró la cuenta de cobros/pagos directos: 5729999999"), F::CtaDirecto},
        {"traspaso 1", [](EditorFactura& e) { e.aTraspasos[0].cuenta = ""; },
         "No ha indicado la cuenta contable para la base imponible", F::Traspaso1},
        {"traspaso 3 sin cuenta",
         [](EditorFactura& e) {
             e.aTraspasos[0].importe = 90;
             e.aTraspasos[2].importe = 10;
         },
         "No ha indicado la cuenta contable para la base imponible", F::Traspaso3},
        {"suma de traspasos", [](EditorFactura& e) { e.aTraspasos[0].importe = 90; },
         "Error en suma de cuentas de traspaso, no coincide con la base imponible", F::ImporteTraspaso1},
        {"traspaso inexistente", [](EditorFactura& e) { e.aTraspasos[0].cuenta = "6999999999"; },
         ansi(u8"No se encontró la cuenta contable 6999999999"), F::Traspaso1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        recibida();
        ui.messages.clear();
        c.cambia(*ed);
        EditorFactura::Aceptar r = ed->BtnOkClick();
        EXPECT_EQ(r.resultado, EditorFactura::Resultado::Parado);
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_EQ(ui.last(), c.mensaje);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "0");

    // Outside the working range comes first.
    ASSERT_TRUE(db().ExecuteScript("UPDATE Config SET FecRangoIni = NULL, FecRangoFin = NULL"));
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    recibida();
    ed->dFecha = dayNumber(2026, 3, 1);
    ed->cDocum.clear();
    EXPECT_EQ(ed->BtnOkClick().foco, F::Fecha);
    EXPECT_EQ(ui.last(), ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:\r\n\r\n"
                              u8"'Fichero->Rango de trabajo'"));
}

TEST_F(EditorFacturaTest, AnEarlierYearIsRefusedAsItsEntryWouldBe) {
    ASSERT_TRUE(db().ExecuteScript("UPDATE Config SET FecRangoIni = '2023-01-01'"));
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    recibida();
    ed->dFecha = dayNumber(2023, 12, 1);
    ui.answers = {true};  // no question is asked: a "Yes" could never save
    EditorFactura::Aceptar r = ed->BtnOkClick();
    EXPECT_EQ(r.resultado, EditorFactura::Resultado::Parado);
    EXPECT_EQ(r.foco, EditorFactura::Foco::Fecha);
    EXPECT_NE(ui.messages.back().kind, "yesno");
    EXPECT_EQ(ui.last(), ansi(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "0");
}

TEST_F(EditorFacturaTest, SavingWritesTheInvoiceItsEntryAndTheThirdPartysDefaults) {
    recibida();
    ed->aTraspasos[0].cuenta = "6230000000";
    ed->SalidaTraspaso(0, false);
    ed->lDirecto = true;
    ed->cCtaDirecto = "5720000001";
    ed->aMarcadas = {};
    EditorFactura::Aceptar r = ed->BtnOkClick();
    ASSERT_EQ(r.resultado, EditorFactura::Resultado::Siguiente) << ui.last();
    EXPECT_EQ(r.foco, EditorFactura::Foco::Fecha);

    EXPECT_EQ(valor("SELECT Asiento || '|' || Tipo || '|' || NumDoc || '|' || Sujeto || '|' || CodIva1 || '|' || "
                    "Base1 || '|' || Iva1 || '|' || TrasCta1 || '|' || FPagoID || '|' || Concepto FROM Facturas"),
              ansi(u8"41|S|A-12|7|6|100.0|21.0|6230000000|40|S/ Factura Nº A-12 de ACME SL"));
    // Posting account, three instalments to the supplier, the VAT, in journal 3.
    std::string lineas;
    for (const Row& l : db().QueryArray("SELECT Diario, Cuenta, Tipo, Importe FROM Apuntes WHERE Asiento = 41 "
                                        "ORDER BY ID"))
        lineas += l[0].asText() + " " + l[1].asText() + " " + l[2].asText() + " " +
                  std::to_string(std::llround(l[3].asNumber() * 100)) + "\n";
    EXPECT_EQ(lineas,
              "3 6230000000 D 10000\n3 4000000001 H 4034\n3 4000000001 H 4034\n3 4000000001 H 4032\n"
              "3 4720000021 D 2100\n");
    EXPECT_EQ(valor("SELECT CuentaContra || '|' || CuentaDirecto || '|' || FPagoID || '|' || IvaDefecto "
                    "FROM Terceros WHERE Codigo = 7"),
              "6230000000|5720000001|40|6");

    // Ready for the next one: same date, type and payment method; a fresh number.
    EXPECT_EQ(ed->dFecha, k1Marzo);
    EXPECT_EQ(ed->cDocum, "");
    EXPECT_EQ(ed->cSujeto, "");
    EXPECT_EQ(ed->nFPagoID, 40);
    EXPECT_EQ(ed->nNumero, 42);
    EXPECT_FALSE(ed->lDirecto);

    // The same document of the same supplier in the year is refused.
    sujeto("7");
    ed->cDocum = "A-12";
    ed->aLineas[0].base = 10;
    ed->CalculaImportes();
    r = ed->BtnOkClick();
    EXPECT_EQ(r.foco, EditorFactura::Foco::Documento);
    EXPECT_EQ(ui.last(), ansi(u8"Ya existe una factura de ese mismo Proveedor con el mismo número de documento"));
}

TEST_F(EditorFacturaTest, WithoutEntryTakesANegativeNumber) {
    recibida();
    ed->CambiaSinAsiento(true);
    EXPECT_EQ(ed->nNumero, -1);
    ASSERT_EQ(ed->BtnOkClick().resultado, EditorFactura::Resultado::Siguiente) << ui.last();
    EXPECT_EQ(valor("SELECT Asiento FROM Facturas"), "-1");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes"), "0");
    EXPECT_EQ(ed->nNumero, -2);
}

TEST_F(EditorFacturaTest, AnEditedInvoiceShowsWhatWasStored) {
    // A quota typed by hand and a due date moved by the user.
    recibida();
    ed->aLineas[0].iva = 21.01;
    ed->CalculaAsignacion();
    ed->aVtos[0].importe = 40.35;  // 40.34 + 40.34 + 40.33 before
    ed->aVtos[2].importe = 40.32;
    ed->aVtos[0].fecha = dayNumber(2024, 4, 2);
    ed->CalculaVencimientos(true);
    ASSERT_EQ(ed->BtnOkClick().resultado, EditorFactura::Resultado::Siguiente) << ui.last();
    // A type since put on stand-by keeps its line.
    db().Execute("UPDATE TiposIva SET StandBy = 1 WHERE Codigo = 6");

    EditorFactura edit(srv);
    edit.FormInitialize();
    ASSERT_TRUE(edit.Edit(41));
    EXPECT_EQ(edit.cCaption, ansi(u8"Edición de factura"));
    EXPECT_FALSE(edit.lSinAsientoHabilitado);
    EXPECT_EQ(edit.aLineas[0].codigo, 6);
    EXPECT_DOUBLE_EQ(edit.aLineas[0].iva, 21.01);
    EXPECT_DOUBLE_EQ(edit.nTotal, 121.01);
    EXPECT_DOUBLE_EQ(edit.aVtos[0].importe, 40.35);
    EXPECT_EQ(edit.aVtos[0].fecha, dayNumber(2024, 4, 2));
    EXPECT_EQ(edit.cNomSujeto, "ACME SL");
    EXPECT_TRUE(edit.lPuedeAceptar);

    // Unchanged: the page just closes. Changed: saved in place.
    EXPECT_EQ(edit.BtnOkClick().resultado, EditorFactura::Resultado::Cerrar);
    edit.cAbono = "A-1";
    edit.lModify = true;
    EXPECT_EQ(edit.BtnOkClick().resultado, EditorFactura::Resultado::Cerrar) << ui.last();
    EXPECT_EQ(valor("SELECT AbonaDoc || '|' || CodIva1 || '|' || Iva1 FROM Facturas WHERE Asiento = 41"),
              "A-1|6|21.01");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "1");

    // A closed year opens read-only.
    db().Execute("UPDATE Config SET Periodo = 2025");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    EditorFactura cerrada(srv);
    cerrada.FormInitialize();
    ASSERT_TRUE(cerrada.Edit(41));
    EXPECT_TRUE(cerrada.lROnly);
    EXPECT_FALSE(cerrada.lPuedeAceptar);
    EXPECT_EQ(ui.last(), "No se pueden modificar apuntes de periodos cerrados");
}

TEST_F(EditorFacturaTest, DateFieldsAndAccounts) {
    ed->Alta("S", k1Marzo);
    EXPECT_FALSE(ed->SalidaFecha(true, dayNumber(2023, 12, 31)));
    EXPECT_EQ(ui.last(), "Fecha fuera de rango");
    EXPECT_EQ(ed->dFecha, kEmptyDay);
    EXPECT_TRUE(ed->SalidaFecha(true, dayNumber(2025, 12, 31)));
    EXPECT_EQ(ed->dFechaOp, dayNumber(2025, 12, 31));
    EXPECT_FALSE(ed->SalidaFecha(false, dayNumber(2026, 1, 1)));

    // Short codes are widened; an account that does not exist empties the field.
    ed->aTraspasos[1].cuenta = "623";
    ed->SalidaTraspaso(1, false);
    EXPECT_EQ(ed->aTraspasos[1].cuenta, "6230000000");
    ed->aTraspasos[1].cuenta = "6999999999";
    ed->SalidaTraspaso(1, false);
    EXPECT_EQ(ed->aTraspasos[1].cuenta, "");
    ed->cCtaDirecto = "5720000001";
    ed->SalidaDirecto(false);
    EXPECT_EQ(ed->cNomDirecto, "Banco Uno");

    // "Mostrar extracto": the third party's field gives its account.
    sujeto("7");
    auto cuenta = ed->CuentaExtracto("7", true);
    ASSERT_TRUE(cuenta);
    EXPECT_EQ(cuenta->first, "4000000001");
    EXPECT_FALSE(ed->CuentaExtracto("S/ Factura", false));

    // Cash basis: the operation key "Z" follows the check.
    ed->CambiaCriterioCaja(true);
    EXPECT_EQ(ed->cClaveOp, "Z");
    ed->CambiaCriterioCaja(false);
    EXPECT_EQ(ed->cClaveOp, "");
}

TEST_F(EditorFacturaTest, BankMovementProposesAnInvoice) {
    MovimientoFactura m;
    m.fechaOp = k1Marzo;
    m.documento = "  REC-77 ";
    m.importe = 121;
    m.ingreso = true;
    m.cuentaBanco = "5720000001";
    ed->DesdeBancos(m);
    EXPECT_EQ(ed->cCaption, "Factura");
    EXPECT_EQ(ed->cTipo, "R");
    EXPECT_TRUE(ed->lDirecto);
    EXPECT_FALSE(ed->lDirectoHabilitado);
    EXPECT_EQ(ed->cNomDirecto, "Banco Uno");
    EXPECT_EQ(ed->cDocum, "REC-77");
    EXPECT_EQ(ed->dFechaOp, k1Marzo);
    // From the default output type's rate (21 %), not a fixed one.
    EXPECT_DOUBLE_EQ(ed->aLineas[0].base, 100.00);
    EXPECT_DOUBLE_EQ(ed->nTotal, 121.00);

    // Accepting hands the filled object back and saves nothing.
    sujeto("8");
    ed->cDocum = "REC-77";
    ed->nFPagoID = 1;
    ed->CalculaImportes();
    ed->aTraspasos[0].cuenta = "7000000000";
    EditorFactura::Aceptar r = ed->BtnOkClick();
    EXPECT_EQ(r.resultado, EditorFactura::Resultado::Banco) << ui.last();
    ASSERT_TRUE(ed->oFactura);
    EXPECT_EQ(ed->oFactura->cDocum, "REC-77");
    EXPECT_EQ(ed->oFactura->cPagoDirect, "5720000001");
    EXPECT_TRUE(ed->oFactura->lPagoDirect);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "0");
}

}  // namespace
