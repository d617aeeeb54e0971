// The withholdings register's decisions without widgets: the page's list of
// one type and range written back by the dialog, the dialog's checks in
// their order, the quota and the negative number a hand-typed row takes
// once, the book's rows by key and subkey (both key bounds trimmed, a row
// whose third party is gone kept), its groups and payee counts, the
// quarters, and the payee keys of the general database.
#include <gtest/gtest.h>

#include <algorithm>

#include "invoices/cobros_fixture.h"
#include "invoices/retenciones.h"
#include "services/contaservicios.h"

using namespace tallyra;

namespace {

// Every text the report laid out, one item a line.
std::string textoInforme(TReport& rep) {
    std::string all;
    for (const ReportPage& pg : rep.layout().pages)
        for (const ReportItem& it : pg.items) all += it.text + "\n";
    return all;
}

class RetencionesTest : public test::CobrosTest {
protected:
    void SetUp() override {
        CobrosTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Terceros SET ClaveIrpf = 'A', SubClaveIrpf = '01' WHERE Codigo IN (7, 9);"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Proveedor, CuentaProveedor, ClaveIrpf, SubClaveIrpf) VALUES "
            "(12, 'Abogados SL', 'B44444444', 1, '4000000012', 'G', '01'), "
            "(13, 'Casero', '12345678Z', 1, '4000000013', 'Z', ''), "
            "(14, 'Sin clave', '', 1, '4000000014', '', '');"
            "INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) VALUES "
            "(41, 1, '2024-01-10', 7, 1000, 15, 150), (42, 1, '2024-02-10', 7, 2000, 15, 300), "
            "(43, 1, '2024-02-15', 9, 500, 19, 95), (44, 1, '2024-03-01', 12, 800, 15, 120), "
            "(45, 1, '2024-03-02', 13, 600, 19, 114), (46, 2, '2024-03-03', 8, 400, 15, 60), "
            "(47, 1, '2024-08-01', 12, 100, 15, 15), (-1, 1, '2024-03-05', 99, 300, 15, 45), "
            "(48, 1, '2024-03-06', 14, 50, 15, 7.5);"
            "UPDATE Config SET AsientoIDNeg = -1;"));
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
};

// The page's list -----------------------------------------------------------------------------------------

TEST_F(RetencionesTest, TheListShowsOneTypeInTheRangeByDate) {
    ListaRetenciones lista(srv);
    EXPECT_EQ(lista.dDesde, dayNumber(2024, 1, 1));
    EXPECT_EQ(lista.dHasta, dayNumber(2024, 12, 31));
    ASSERT_TRUE(lista.Carga());
    // A row whose third party is gone (99) stays in the list.
    EXPECT_EQ(lista.oRSMain.RecCount(), 8);
    lista.oRSMain.GoTop();
    EXPECT_EQ(lista.oRSMain.FieldGet("Nombre").deref().asText().substr(0, 13), "Proveedor Uno");
    EXPECT_EQ(lista.oRSMain.FieldGet("Clave").deref().asText(), "A");
    lista.nTipo = 2;
    lista.dDesde = dayNumber(2024, 3, 3);  // bounds included
    lista.dHasta = dayNumber(2024, 3, 3);
    ASSERT_TRUE(lista.Carga());
    EXPECT_EQ(lista.oRSMain.RecCount(), 1);

    // Back to the payees', on the third row; deleting asks, then goes.
    lista.nTipo = 1;
    lista.dDesde = dayNumber(2024, 1, 1);
    lista.dHasta = dayNumber(2024, 12, 31);
    lista.Carga();
    lista.oRSMain.GoTo(3);
    EXPECT_FALSE(lista.Suprime());
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la retención seleccionada?"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Retenciones"), 9);
    ui.answers = {true};
    EXPECT_TRUE(lista.Suprime());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Retenciones WHERE Asiento = 43"), 0);
    EXPECT_EQ(lista.oRSMain.RecNo(), 3);

    // A row edited through the list is written back by its number.
    ASSERT_TRUE(lista.oRSMain.Edit());
    lista.oRSMain.FieldPut("CuotaIrpf", Value::number(121));
    ASSERT_TRUE(lista.oRSMain.Update()) << lista.oRSMain.LastError();
    EXPECT_EQ(entero("SELECT CuotaIrpf FROM Retenciones WHERE Asiento = 44"), 121);
}

// The dialog's rules --------------------------------------------------------------------------------------

TEST_F(RetencionesTest, TheDialogChecksInOrderAndANewRowTakesOneNegativeNumber) {
    EXPECT_DOUBLE_EQ(CuotaRetencion(1000, 15), 150.00);
    EXPECT_DOUBLE_EQ(CuotaRetencion(333.33, 19), 63.33);
    EXPECT_DOUBLE_EQ(CuotaRetencion(1.05, 50), 0.53);  // half away from zero

    ListaRetenciones lista(srv);
    ASSERT_TRUE(lista.Carga());
    DataSet& ds = lista.oRSMain;
    ASSERT_TRUE(ds.Append());
    PreAppendRetencion(ds);
    EXPECT_EQ(ds.FieldGet("Tipo").deref().asInteger(), 1);
    EXPECT_EQ(ds.FieldGet("Asiento").deref().asInteger(), 0);
    ds.FieldPut("Fecha", Value::emptyDate());

    // The number is taken on the first "Aceptar", whatever the checks say.
    ASSERT_TRUE(NumeroRetencion(srv, ds));
    EXPECT_EQ(ds.FieldGet("Asiento").deref().asInteger(), -2);
    struct Caso {
        const char* campo;
        Value valor;
        std::u8string_view mensaje;
        CampoRetencion foco;
    };
    const Caso casos[] = {
        {"Fecha", Value::date(dayNumber(2024, 5, 2)), u8"Fecha inválida", CampoRetencion::Fecha},
        {"Sujeto", Value::integer(99), u8"Sujeto inválido", CampoRetencion::Sujeto},
        {"Sujeto", Value::integer(12), u8"Sujeto inválido", CampoRetencion::Sujeto},
        {"BaseIrpf", Value::number(1000), u8"Importe inválido", CampoRetencion::Base},
        {"PorIrpf", Value::number(15), u8"Porcentaje inválido", CampoRetencion::Porcentaje},
        {"CuotaIrpf", Value::number(CuotaRetencion(1000, 15)), u8"Cuota inválida", CampoRetencion::Cuota},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        std::optional<FalloRetencion> f = CompruebaRetencion(srv, ds);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->mensaje, ansi(c.mensaje));
        EXPECT_EQ(f->campo, c.foco);
        ds.FieldPut(c.campo, c.valor);
    }
    EXPECT_FALSE(CompruebaRetencion(srv, ds));
    // A second "Aceptar" keeps the number.
    ASSERT_TRUE(NumeroRetencion(srv, ds));
    EXPECT_EQ(ds.FieldGet("Asiento").deref().asInteger(), -2);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(false), -3);
    ASSERT_TRUE(ds.Update()) << ds.LastError();
    EXPECT_EQ(volcado("SELECT Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf FROM Retenciones WHERE Asiento = -2"),
              "1|2024-05-02|12|1000.00|15.00|150.00|\n");
}

// The book ----------------------------------------------------------------------------------------------------

TEST_F(RetencionesTest, TheBookGroupsByKeyAndCountsThePayees) {
    EXPECT_EQ(ClavesRetencion().front(), "A ");
    EXPECT_EQ(ClavesRetencion().size(), 25u);
    EXPECT_EQ(std::count(ClavesRetencion().begin(), ClavesRetencion().end(), "V"), 0);
    auto [desde, hasta] = TrimestreRetenciones(2024, 3);
    EXPECT_EQ(formatDate(desde) + " " + formatDate(hasta), "01-07-2024 30-09-2024");
    EXPECT_EQ(formatDate(TrimestreRetenciones(2024, 1).second), "31-03-2024");
    EXPECT_EQ(formatDate(TrimestreRetenciones(2024, 4).first), "01-10-2024");

    CriteriosLibroRetenciones c;
    c.dDesde = dayNumber(2024, 1, 1);
    c.dHasta = dayNumber(2024, 3, 31);
    std::vector<FilaLibroRetenciones> filas = FilasLibroRetenciones(srv, c);
    std::string orden;
    for (const FilaLibroRetenciones& f : filas) orden += std::to_string(f.asiento) + " ";
    // The row of the gone third party first (no key), then A (7, 7, 9), then
    // G; Z lies past "Y", the payee without key before "A", type 2 elsewhere.
    EXPECT_EQ(orden, "-1 41 42 43 44 ");

    auto rep = InformeRetenciones(filas, c, ReportCompany{"Empresa de prueba", "B00000000", 2024}, false);
    const std::string texto = textoInforme(*rep);
    EXPECT_EQ(rep->jobName, "Tallyra: Libro de Retenciones");
    for (const std::string& t :
         {std::string("*** LIBRO DE RETENCIONES A PAGAR ***"),
          ansi(u8"( Fechas: 01-01-2024 --  31-03-2024  #  Claves: A -- Y  #  Sujetos: Primero -- Último )"),
          std::string("Clave: A (Perceptores: 2)"), std::string("Clave-SubClave: A-01"),
          std::string("Clave: G (Perceptores: 1)"), std::string("Clave-SubClave: G-01"),
          std::string("7: Proveedor Uno (B33333333)"), std::string("12: Abogados SL (B44444444)"),
          std::string("Clave:  (Perceptores: 1)"), std::string("a Pagar")})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;

    // Key bounds (each trimmed), third parties, the other type.
    c.cClaveIni = "G";
    c.cClaveFin = "Z";
    c.cTerIni = "10";
    filas = FilasLibroRetenciones(srv, c);
    orden.clear();
    for (const FilaLibroRetenciones& f : filas) orden += std::to_string(f.asiento) + " ";
    EXPECT_EQ(orden, "-1 44 45 ");
    c.cTerFin = "12";
    EXPECT_EQ(FilasLibroRetenciones(srv, c).size(), 1u);
    rep = InformeRetenciones(FilasLibroRetenciones(srv, c), c, std::nullopt, false);
    EXPECT_NE(textoInforme(*rep).find("Claves: G -- Z  #  Sujetos: 10 -- 12)"), std::string::npos);
    c = CriteriosLibroRetenciones{};
    c.nTipo = 2;
    c.dDesde = dayNumber(2024, 1, 1);
    c.dHasta = dayNumber(2024, 12, 31);
    c.cClaveIni = "A ";
    c.cClaveFin = "Z";
    db().Execute("UPDATE Terceros SET ClaveIrpf = 'A' WHERE Codigo = 8");
    filas = FilasLibroRetenciones(srv, c);
    ASSERT_EQ(filas.size(), 1u);
    rep = InformeRetenciones(filas, c, std::nullopt, false);
    const std::string cobrar = textoInforme(*rep);
    EXPECT_NE(cobrar.find("*** LIBRO DE RETENCIONES A COBRAR ***"), std::string::npos);
    EXPECT_NE(cobrar.find("a Cobrar"), std::string::npos);
}

TEST_F(RetencionesTest, ThePayeeKeysComeFromTheGeneralDatabase) {
    std::vector<PerceptorClave> claves = LeePerceptores(srv);
    ASSERT_FALSE(claves.empty());
    EXPECT_EQ(claves.front().clave, "A");
    EXPECT_EQ(claves.front().subclave, "");
    EXPECT_EQ(claves.front().nombre, "Rendimientos del trabajo: empleados por cuenta ajena en general (sin subclave)");
    // Each key before its subkeys.
    auto g = std::find_if(claves.begin(), claves.end(), [](const PerceptorClave& p) { return p.clave == "G"; });
    ASSERT_NE(g, claves.end());
    EXPECT_EQ(g->subclave, "");
    EXPECT_EQ(std::next(g)->subclave, "01");
}

}  // namespace
