// A year of books, end to end: from an empty data root a company is made as
// the companies page makes it, then a user process (anio.prg, through
// oConta) keeps its whole year: third parties, some 2,000 invoices at 21, 10
// and 4 % with surcharge, withholdings and cash basis, collections and
// payments (some partial), two remittances (the transfers with their
// Norma 34-14 file), an asset's amortization, the bank's Norma 43 statement
// (imported here with the bank rules, as the bank-movements page does it),
// the regularization and the closing. What the books must say is worked out
// here on its own from the same formulas the process follows (the Modelo
// below), never read back from the program, and compared with the trial
// balance, the VAT books, the withholdings, the 347 and 190 data and files,
// the balance sheet and P&L, the closing and opening entries, and the
// official books printed to PDF.
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "banks/bancos.h"
#include "banks/importacion.h"
#include "masterdata/empresas.h"
#include "reports/balancecalc.h"
#include "reports/balancereport.h"
#include "reports/balancessumas.h"
#include "reports/extracto.h"
#include "reports/librodiario.h"
#include "reports/libroiva.h"
#include "framework/reportprint.h"
#include "test_support/readback.h"
#include "scripting/procesousuario.h"
#include "scripting/scrconta.h"
#include "services/company_fixture.h"
#include "shell/datefuncs.h"
#include "shell/idcheck.h"
#include "taxreturns/aeat190.h"
#include "taxreturns/aeat347.h"
#include "taxreturns/aeatdatos.h"
#include "taxreturns/taeatmodelo.h"
#include "test_support/tempdir.h"
#include "../scripting/scripting_fixture.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;
using Cents = std::int64_t;

const std::int32_t kInicio = dayNumber(2025, 1, 1);
const std::int32_t kFin = dayNumber(2025, 12, 31);
constexpr int kEmitidas = 1200, kRecibidas = 780;
const char* const kBanco = "5720000001";

// Half away from zero of num / den (both positive or num negative), in whole units.
Cents redondea(Cents num, Cents den) { return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den)); }

std::string cuentaCliente(int c) { return "430000000" + std::to_string(c); }
std::string cuentaProveedor(int p) { return "400000000" + std::to_string(p); }

// What the year must leave in the books, from the process's own formulas.
struct Modelo {
    struct Sumas {
        Cents debe = 0, haber = 0;
        Cents saldo() const { return debe - haber; }
    };
    std::map<std::string, Sumas> cuentas;
    // VAT book per VAT type code: base, quota, surcharge.
    struct Iva {
        Cents base = 0, cuota = 0, recargo = 0;
        int facturas = 0;
    };
    std::map<int, Iva> emitidas, recibidas;
    // 347: yearly total per tax id (issued "R" or received "S") and per quarter.
    std::map<std::pair<std::string, std::string>, std::array<Cents, 5>> m347;
    std::map<std::pair<std::string, std::string>, Cents> m347Caja;  // collected under the cash basis
    // Withholdings per payee key (rents "Z") and, for the 190, per recipient.
    std::map<std::string, std::pair<Cents, Cents>> retPorClave, retPorNif;  // base, quota
    // The quarterly VAT returns (303): boxes per quarter.
    std::map<int, std::map<int, Cents>> m303;
    Cents cajaCobrado = 0;                                      // cash-basis collections recorded
    Cents transferencias = 0;
    int numTransferencias = 0;
    Cents bancoAntesExtracto = 0;

    void apunte(const std::string& c, char lado, Cents importe) {
        if (importe == 0) return;
        (lado == 'D' ? cuentas[c].debe : cuentas[c].haber) += importe;
    }
    void asiento(const std::string& debe, const std::string& haber, Cents importe) {
        apunte(debe, 'D', importe);
        apunte(haber, 'H', importe);
    }
    static std::int32_t fecha(int n, int total) { return kInicio + (n - 1) * 365 / total; }
    static int trimestre(std::int32_t f) { return (fromDayNumber(f).month - 1) / 3 + 1; }
};

struct TipoIva {
    int codigo, tenthsIva, tenthsRec;
    const char* cuentaIva;
    const char* cuentaRec;
};
const TipoIva kTipos[] = {
    {1, 210, 0, "4770000021", ""},       {2, 100, 0, "4770000010", ""},     {3, 40, 0, "4770000004", ""},
    {11, 210, 52, "4770000021", "4770500052"}, {12, 100, 14, "4770000010", "4770500014"},
    {13, 40, 5, "4770000004", "4770500005"},   {20, 0, 0, "4770000000", ""},
    {6, 210, 0, "4720000021", ""},       {7, 100, 0, "4720000010", ""},     {8, 40, 0, "4720000004", ""},
    {17, 210, 0, "4720000021", ""}};
const TipoIva& tipo(int codigo) {
    for (const TipoIva& t : kTipos)
        if (t.codigo == codigo) return t;
    throw std::logic_error("tipo");
}

const char* const kNifCliente[] = {"", "B11111119", "A22222228", "B33333337", "E44444446", "DE123456789"};
const char* const kNifProveedor[] = {"", "A55555553", "B66666662", "B77777771"};

// One invoice as the invoice object makes its entry: base, third party
// (with the payment at once through the bank when paid so), VAT,
// surcharge, withholding. Answers what the third party owes.
// The 303's boxes of an amount accrued in a quarter: issued bases and quotas
// per rate (01/03 4 %, 04/06 10 %, 07/09 21 %), surcharges (19/21 1.4 %,
// 22/24 5.2 %), EU deliveries (59); received current (28/29) and capital
// goods (30/31).
void devenga(Modelo& m, int trimestre, bool emitida, int codigo, Cents base, Cents iva, Cents rec) {
    auto& q = m.m303[trimestre];
    const TipoIva& t = tipo(codigo);
    if (emitida) {
        if (codigo == 20) {
            q[59] += base;
            return;
        }
        const int caja = t.tenthsIva == 40 ? 1 : t.tenthsIva == 100 ? 4 : 7;
        q[caja] += base;
        q[caja + 2] += iva;
        if (t.tenthsRec == 14 || t.tenthsRec == 52) {
            const int r = t.tenthsRec == 14 ? 19 : 22;
            q[r] += base;
            q[r + 2] += rec;
        }
        q[27] += iva + rec;  // the total accrued
    } else {
        const int caja = codigo == 17 ? 30 : 28;
        q[caja] += base;
        q[caja + 1] += iva;
        q[45] += iva;
    }
}

Cents factura(Modelo& m, bool emitida, int codigo, Cents base, const std::string& sujeto, const std::string& contra,
              const std::string& nif, std::int32_t f, bool alContado, int retTenths = 0, const std::string& clave = "",
              bool criterioCaja = false) {
    const TipoIva& t = tipo(codigo);
    const Cents iva = redondea(base * t.tenthsIva, 1000), rec = redondea(base * t.tenthsRec, 1000);
    const Cents ret = redondea(base * retTenths, 1000);
    const Cents total = base + iva + rec - ret;
    const char lado = emitida ? 'H' : 'D', otro = emitida ? 'D' : 'H';
    m.apunte(contra, lado, base);
    m.apunte(sujeto, otro, total);
    if (alContado) {
        m.apunte(kBanco, otro, total);
        m.apunte(sujeto, lado, total);
    }
    m.apunte(t.cuentaIva, lado, iva);
    m.apunte(t.cuentaRec, lado, rec);
    if (ret != 0) {
        m.apunte("4751000000", 'H', ret);
        m.retPorClave[clave].first += base;
        m.retPorClave[clave].second += ret;
        if (clave != "Z") {
            m.retPorNif[nif].first += base;
            m.retPorNif[nif].second += ret;
        }
    }
    if (!criterioCaja) {
        devenga(m, Modelo::trimestre(f), emitida, codigo, base, iva, rec);
    } else {
        // Its quarter tells it apart ([62]/[63], [74]/[75]); it accrues as collected.
        auto& q = m.m303[Modelo::trimestre(f)];
        q[emitida ? 62 : 74] += base;
        q[emitida ? 63 : 75] += iva;
    }
    Modelo::Iva& libro = (emitida ? m.emitidas : m.recibidas)[codigo];
    libro.base += base;
    libro.cuota += iva;
    libro.recargo += rec;
    ++libro.facturas;
    // The 347 takes the invoice's total before withholding, but for exempt EU deliveries.
    if (codigo != 20) {
        auto& a = m.m347[{emitida ? "R" : "S", nif}];
        a[0] += base + iva + rec;
        a[static_cast<std::size_t>(Modelo::trimestre(f))] += base + iva + rec;
    }
    return total;
}

Modelo modelo() {
    Modelo m;
    m.asiento(kBanco, "1000000000", 6000000);
    for (int i = 1; i <= kEmitidas; ++i) {
        const int c = i % 5 + 1, r = i / 5 % 3;
        const int codigo = c == 5 ? 20 : c == 4 ? 11 + r : 1 + r;
        const Cents base = 4000 + static_cast<Cents>(i) * 7919 % 120000;
        const std::int32_t f = Modelo::fecha(i, kEmitidas);
        const int pago = i % 4 == 0 ? 6 : i % 4 == 3 ? 0 : 1;
        const bool caja = pago == 0 && c == 3;
        const Cents total =
            factura(m, true, codigo, base, cuentaCliente(c), "7000000000", kNifCliente[c], f, pago == 1, 0, "", caja);
        if (pago == 0 && f + 20 <= kFin) {
            const Cents n = i % 8 == 3 ? total : redondea(total * 6, 10);
            m.asiento(kBanco, cuentaCliente(c), n);
            if (caja) {
                // A cash-basis invoice accrues as it is collected: the part's base at its rate.
                m.cajaCobrado += n;
                m.m347Caja[{"R", kNifCliente[c]}] += n;
                const Cents b = redondea(n * 1000, 1000 + tipo(codigo).tenthsIva);
                devenga(m, Modelo::trimestre(f + 20), true, codigo, b, n - b, 0);
            }
        }
        // The receipts go into the portfolio; those due by 30 June are
        // remitted for collection and collected.
        if (pago == 6) {
            m.asiento("4310000000", cuentaCliente(c), total);
            if (f + 30 <= dayNumber(2025, 6, 30)) {
                m.asiento("4312000000", "4310000000", total);
                m.asiento(kBanco, "4312000000", total);
            }
        }
    }
    for (int j = 1; j <= kRecibidas; ++j) {
        const int p = j % 3 + 1, codigo = 6 + j / 3 % 3, pago = j / 9 % 3 + 1;
        const Cents base = 3000 + static_cast<Cents>(j) * 4099 % 90000;
        const std::int32_t f = Modelo::fecha(j, kRecibidas);
        const Cents total = factura(m, false, codigo, base, cuentaProveedor(p), "6000000000", kNifProveedor[p], f, pago == 1);
        if (pago == 3 && f + 20 <= kFin) m.asiento(cuentaProveedor(p), kBanco, j % 2 == 0 ? total : redondea(total, 2));
        if (pago == 2 && f + 30 <= dayNumber(2025, 6, 30)) {
            m.asiento(cuentaProveedor(p), "4012000000", total);
            m.asiento("4012000000", kBanco, total);
            m.transferencias += total;
            ++m.numTransferencias;
        }
    }
    for (int mes = 1; mes <= 12; ++mes)
        factura(m, false, 6, 120000, "4100000001", "6210000000", "12345678Z", dayNumber(2025, mes, 1), true, 190, "Z");
    for (int t = 1; t <= 4; ++t)
        factura(m, false, 6, 60000, "4100000002", "6230000000", "87654321X", dayNumber(2025, t * 3, 15), true, 150, "G");
    factura(m, false, 17, 600000, cuentaProveedor(1), "2170000000", kNifProveedor[1], dayNumber(2025, 3, 1), true);
    m.asiento("6810000000", "2817000000", 125000);
    m.asiento("6260000000", kBanco, 1850);  // the collection remittance's charges
    m.asiento("6260000000", kBanco, 675);   // the transfers'
    m.bancoAntesExtracto = m.cuentas[kBanco].saldo();
    // The statement: interest, charges and a customer's transfer.
    m.asiento(kBanco, "7690000000", 340);
    m.asiento("6260000000", kBanco, 1200);
    m.asiento(kBanco, cuentaCliente(2), 50000);
    return m;
}

// The bank's December statement in Norma 43, opening at `saldo`.
std::string extracto(Cents saldo) {
    auto num = [](Cents v, int n) {
        std::string s = std::to_string(v < 0 ? -v : v);
        return std::string(static_cast<std::size_t>(n) - s.size(), '0') + s;
    };
    auto pad = [](std::string s, std::size_t n) { return s.append(n - s.size(), ' '); };
    struct Mov {
        const char* comun;
        bool debe;
        Cents importe;
        const char* concepto;
    } movs[] = {{"02", false, 340, "INTERESES A SU FAVOR"},
                {"17", true, 1200, "COMISION MANTENIMIENTO"},
                {"04", false, 50000, "TRANSFERENCIA ALMACENES SUR"}};
    std::string out;
    out += pad("11" "2100" "0418" "0123456789" "251201" "251231" + std::string(saldo < 0 ? "1" : "2") + num(saldo, 14) +
                   "978" "3" "COMERCIAL TALLYRA PRUEBA",
               80) + "\r\n";
    Cents debe = 0, haber = 0, final = saldo;
    for (const Mov& mv : movs) {
        out += pad(std::string("22") + "    " + "0418" + "251231" + "251231" + mv.comun + "000" + (mv.debe ? "1" : "2") +
                       num(mv.importe, 14) + "0000000000" + "000000000000" + "",
                   80) + "\r\n";
        out += pad(std::string("2301") + pad(mv.concepto, 38) + "", 80) + "\r\n";
        (mv.debe ? debe : haber) += mv.importe;
        final += mv.debe ? -mv.importe : mv.importe;
    }
    out += pad("33" "2100" "0418" "0123456789" + num(1, 5) + num(debe, 14) + num(2, 5) + num(haber, 14) +
                   (final < 0 ? "1" : "2") + num(final, 14) + "978",
               80) + "\r\n";
    out += pad("88" + std::string(18, '9') + num(9, 6), 80) + "\r\n";
    return out;
}

std::string leeFichero(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A file's fixed-length records, cut at `fin` (or every `largo` characters when it is empty).
std::vector<std::string> registros(const std::string& texto, const std::string& fin, std::size_t largo) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < texto.size();) {
        out.push_back(texto.substr(at, largo));
        EXPECT_EQ(out.back().size(), largo) << out.size();
        at += largo;
        if (!fin.empty()) {
            EXPECT_EQ(texto.substr(at, fin.size()), fin) << out.size();
            at += fin.size();
        }
    }
    return out;
}

// Positions `desde` to `hasta` (from 1) of a record.
std::string pos(const std::string& r, std::size_t desde, std::size_t hasta) { return r.substr(desde - 1, hasta - desde + 1); }

// The amounts ("1.234,56") of a line of text, in cents.
std::vector<Cents> importes(const std::string& linea) {
    std::vector<Cents> out;
    static const std::regex importe(R"((-?)([0-9]{1,3}(?:\.[0-9]{3})*),([0-9]{2})\b)");
    for (std::sregex_iterator it(linea.begin(), linea.end(), importe), fin; it != fin; ++it) {
        std::string entero = (*it)[2];
        std::erase(entero, '.');
        Cents v = std::stoll(entero) * 100 + std::stoll((*it)[3]);
        out.push_back((*it)[1].length() ? -v : v);
    }
    return out;
}

// The lines of a PDF's text that hold `rotulo`.
std::vector<std::string> lineas(const fs::path& pdf, const std::string& rotulo) {
    std::istringstream in(run("pdftotext -layout " + quote(pdf) + " -"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (l.find(rotulo) != std::string::npos) out.push_back(l);
    EXPECT_FALSE(out.empty()) << rotulo << " not in " << pdf;
    return out;
}

// The amounts on the last line of a PDF that holds `rotulo`.
std::vector<Cents> totales(const fs::path& pdf, const std::string& rotulo) {
    auto l = lineas(pdf, rotulo);
    return l.empty() ? std::vector<Cents>{} : importes(l.back());
}

// A report printed to a PDF of the test output folder.
fs::path imprime(XReport& rep, const std::string& nombre) {
    const fs::path f = outputDir() / ("endtoend_" + nombre + ".pdf");
    EXPECT_TRUE(reportToPdf(rep, pathToAnsi(f))) << nombre;
    return f;
}

const ReportCompany kEmpresaInforme{"Comercial Tallyra Prueba, S.L.", "B12345674", 2025};

// The books' options for the whole year of the company.
template <class O>
O delAnio() {
    O o;
    o.desde = kInicio;
    o.hasta = kFin;
    o.empresa = kEmpresaInforme;
    return o;
}

const Value& campo(const DataSet& ds, long fila, const std::string& nombre) {
    const int pos = ds.FieldPos(nombre);
    if (pos <= 0) throw std::logic_error("no field " + nombre);
    return ds.viewRow(fila)[static_cast<std::size_t>(pos) - 1];
}

class AnioContable : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (HasFatalFailure()) return;
        // The company, as the companies page creates it.
        EdicionEmpresa e(*srv);
        ASSERT_TRUE(e.Alta());
        for (const auto& [campo, v] : std::vector<std::pair<const char*, Value>>{
                 {"Nombre", Value::text("Comercial Tallyra Prueba, S.L.")},
                 {"Nif", Value::text("B12345674")},
                 {"Domicilio", Value::text("Calle Mayor 1")},
                 {"Poblacion", Value::text("Madrid")},
                 {"Provincia", Value::text("Madrid")},
                 {"CPostal", Value::text("28001")},
                 {"TfFijo", Value::text("910000000")},
                 {"Contacto", Value::text("Luisa Contable")},
                 {"Periodo", Value::integer(2025)}})
            e.oTable().FieldPut(campo, v);
        auto no = e.Guarda("", todayDay());
        ASSERT_FALSE(no.has_value()) << no->mensaje;
        fichero = e.Termina();
        ASSERT_FALSE(fichero.empty());
        ASSERT_TRUE(srv->AbrirEmpresa(fichero, false)) << srv->cErrorMsg;
        srv->setUserReadOnly(false);
        srv->setUserSuper(true);
        srv->setUserAdmin(true);
        // The bank and the asset's record: the banks page and the asset
        // dialog enter them; no member of oConta does.
        const std::string dc = CALCULADC("2100", "0418", "0123456789");
        db().Execute("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta, SufRem) "
                     "VALUES (1, 'Banco Central', ?, '2100', '0418', ?, '0123456789', ?, '000')",
                     {Value::text("ES" + IBANDIG("2100", "0418", "0123456789")), Value::text(dc), Value::text(kBanco)});
        db().Execute("INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) "
                     "VALUES (1, ?, '2025-03-01', 6000, 9, 1, 4)",
                     {Value::text(ansi(u8"Equipos informáticos"))});
        scripting::registerContaBindings();
    }

    TMyDataSource& db() { return *srv->GetDSEmpresa(); }
    Cents centimos(const std::string& sql, const Params& p = {}) {
        return toCents(db().QueryValue(sql, p, Value::number(0)).asNumber());
    }

    // Runs a function of the fixture script, {DIR} filled in.
    scripting::ProcesoUsuario::Resultado ejecuta(const std::string& funcion) {
        // Kept in UTF-8 here; the program's scripts are in its code page.
        std::string texto = fromUtf8(leeFichero(fs::path(TALLYRA_SOURCE_DIR) / "tests/endtoend/anio.prg"));
        for (auto [k, v] : {std::pair<std::string, std::string>{"{DIR}", pathToAnsi(salida.path())}})
            for (std::size_t at; (at = texto.find(k)) != std::string::npos;) texto.replace(at, k.size(), v);
        return proceso.ejecuta(texto, srv.get(), &scripts.console, {}, funcion);
    }

    std::string fichero;
    TempDir salida;
    scripting::test::TestScripts scripts;
    scripting::ProcesoUsuario proceso{scripts.runtime, "."};
};

TEST_F(AnioContable, AYearKeptByAUserProcessAgreesWithItsOwnFiguresToTheCent) {
    const Modelo m = modelo();
    {
        std::ofstream n43(salida.path() / "extracto.n43", std::ios::binary);
        n43 << extracto(m.bancoAntesExtracto);
    }
    auto r = ejecuta("Anio");
    ASSERT_EQ(r.fin, scripting::ProcesoUsuario::Fin::Terminado)
        << proceso.oScript().GetError() << "\n" << scripts.console.text;

    // The bank's December statement, imported as the bank-movements page does
    // it: three rules (entered on the rules page; no oConta member writes
    // one) take its movements, each posted in turn.
    for (const auto& [alias, comun, debe, haber] :
         {std::tuple{"INTERESES", "02", "", "7690000000"}, std::tuple{"COMISION", "17", "6260000000", ""},
          std::tuple{"TRANSFER", "04", "", "4300000002"}})
        db().Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, ContraDebe, ContraHaber, "
                     "DescripDebe, DescripHaber) VALUES (?, ?, 1, 10, ?, ?, ?, '<CONCEPTO1[1]>', '<CONCEPTO1[1]>')",
                     {Value::text(alias), Value::text(alias), Value::text(comun), Value::text(debe), Value::text(haber)});
    {
        ImportacionBancaria imp(*srv);
        CargaBancaria carga;
        ASSERT_TRUE(cargaMovimientos(*srv, 1, pathToAnsi(salida.path() / "extracto.n43"), "1", imp.oRsMain, carga))
            << srv->cErrorMsg;
        ASSERT_EQ(imp.oRsMain.RecCount(), 3);
        imp.Cargado(carga);
        for (long i = 1; i <= 3; ++i) {
            imp.oRsMain.GoTo(i);
            EXPECT_EQ(imp.Estado(), EstadoMov::Correcto) << textoMov(imp.Actual(), mov::MSGERROR);
        }
        imp.oRsMain.GoTop();
        while (imp.Importa()) {
        }
        EXPECT_EQ(imp.oRsMain.RecCount(), 0);
        EXPECT_EQ(toCents(imp.nSaldo), m.cuentas.at(kBanco).saldo());
    }
    r = ejecuta("Regularizacion");
    ASSERT_EQ(r.fin, scripting::ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError() << scripts.console.text;

    // The trial balance (before regularization): every account and the totals.
    Cents totalDebe = 0, totalHaber = 0;
    for (const auto& [c, sm] : m.cuentas) {
        totalDebe += sm.debe;
        totalHaber += sm.haber;
    }
    EXPECT_EQ(totalDebe, totalHaber);
    {
        auto bal = srv->BalComprobacion(2025);
        std::map<std::string, Modelo::Sumas> libros;
        Cents debe = 0, haber = 0;
        for (long i = 0; i < bal->RecCount(); ++i) {
            Modelo::Sumas x{toCents(campo(*bal, i, "DEBE").asNumber()), toCents(campo(*bal, i, "HABER").asNumber())};
            libros[campo(*bal, i, "CUENTA").asText()] = x;
            debe += x.debe;
            haber += x.haber;
        }
        for (const auto& [c, sm] : m.cuentas) {
            EXPECT_EQ(libros[c].debe, sm.debe) << c;
            EXPECT_EQ(libros[c].haber, sm.haber) << c;
        }
        for (const auto& [c, sm] : libros) EXPECT_TRUE(m.cuentas.count(c)) << "account not in the year: " << c;
        EXPECT_EQ(debe, totalDebe);
        EXPECT_EQ(haber, totalHaber);
    }

    // The VAT books per type: base, quota, surcharge and invoices.
    for (int lado : {1, 2}) {
        auto libro = srv->ListadoIva(lado, kInicio, kFin, Value(), Value(), 1, true);
        std::map<int, Modelo::Iva> leido;
        for (long i = 0; i < libro->RecCount(); ++i) {
            Modelo::Iva& x = leido[static_cast<int>(campo(*libro, i, "CODIVA1").asInteger())];
            x.base += toCents(campo(*libro, i, "BASE1").asNumber());
            x.cuota += toCents(campo(*libro, i, "IVA1").asNumber());
            x.recargo += toCents(campo(*libro, i, "REC1").asNumber());
            ++x.facturas;
        }
        const auto& esperado = lado == 1 ? m.recibidas : m.emitidas;
        EXPECT_EQ(leido.size(), esperado.size());
        for (const auto& [codigo, x] : esperado) {
            EXPECT_EQ(leido[codigo].base, x.base) << lado << "/" << codigo;
            EXPECT_EQ(leido[codigo].cuota, x.cuota) << lado << "/" << codigo;
            EXPECT_EQ(leido[codigo].recargo, x.recargo) << lado << "/" << codigo;
            EXPECT_EQ(leido[codigo].facturas, x.facturas) << lado << "/" << codigo;
        }
    }
    EXPECT_EQ(centimos("SELECT SUM(BasePago + IvaPago) FROM CriterioCaja"), m.cajaCobrado);

    // Withholdings: the rents apart (key "Z", for the 115 and 180), the 190's totals and recipients.
    {
        auto res = srv->ResumenRetenAeat(kInicio, kFin);
        std::map<std::string, std::pair<Cents, Cents>> leido;
        for (long i = 0; i < res->RecCount(); ++i)
            leido[campo(*res, i, "Clave").asText()] = {toCents(campo(*res, i, "Base").asNumber()),
                                                      toCents(campo(*res, i, "Cuota").asNumber())};
        EXPECT_EQ(leido, m.retPorClave);
        auto t = srv->Aeat190Total(kInicio, kFin);
        ASSERT_EQ(t->RecCount(), 1);
        EXPECT_EQ(campo(*t, 0, "Personas").asInteger(), 1);
        EXPECT_EQ(toCents(campo(*t, 0, "Base").asNumber()), m.retPorClave.at("G").first);
        EXPECT_EQ(toCents(campo(*t, 0, "Cuota").asNumber()), m.retPorClave.at("G").second);
        auto d = srv->Aeat190Detalle(kInicio, kFin);
        ASSERT_EQ(d->RecCount(), 1);
        const auto& e = m.retPorNif.at(campo(*d, 0, "Cif").asText());
        EXPECT_EQ(toCents(campo(*d, 0, "Base").asNumber()), e.first);
        EXPECT_EQ(toCents(campo(*d, 0, "Cuota").asNumber()), e.second);
        EXPECT_EQ(campo(*d, 0, "Clave").asText(), "G");
    }

    // The 347: every third party above 3,005.06 with its year and quarters.
    {
        auto d = srv->Aeat347(2025);
        std::map<std::pair<std::string, std::string>, std::array<Cents, 5>> leido;
        for (long i = 0; i < d->RecCount(); ++i) {
            auto& a = leido[{campo(*d, i, "Tipo").asText(), campo(*d, i, "Cif").asText()}];
            a[0] = toCents(campo(*d, i, "Total347").asNumber());
            for (int q = 1; q <= 4; ++q) a[q] = toCents(campo(*d, i, "Total347_" + std::to_string(q)).asNumber());
            const auto k = std::make_pair(campo(*d, i, "Tipo").asText(), campo(*d, i, "Cif").asText());
            EXPECT_EQ(toCents(campo(*d, i, "TotalCritCaja").asNumber()), m.m347Caja.count(k) ? m.m347Caja.at(k) : 0)
                << k.second;
        }
        std::size_t declarados = 0;
        for (const auto& [k, a] : m.m347) {
            if (a[0] <= 300506) continue;
            ++declarados;
            EXPECT_EQ(leido[k], a) << k.first << " " << k.second;
        }
        EXPECT_EQ(leido.size(), declarados);
    }

    // The files, laid out as the public layouts say. Norma 34-14: the transfers due by 30 June.
    {
        const std::vector<std::string> r34 = registros(leeFichero(salida.path() / "transferencias.txt"), "\r\n", 600);
        const std::size_t n = static_cast<std::size_t>(m.numTransferencias);
        ASSERT_EQ(r34.size(), n + 8);
        std::vector<std::string> tipos = {"01ORD", "02SCT"};
        tipos.insert(tipos.end(), n, "03SCT");
        for (const char* t : {"04SCT", "02OTR", "04OTR", "02CHQ", "04CHQ", "99ORD"}) tipos.push_back(t);
        for (std::size_t i = 0; i < r34.size(); ++i) EXPECT_EQ(r34[i].substr(0, 5), tipos[i]) << i;
        const std::string dc = CALCULADC("2100", "0418", "0123456789");
        EXPECT_EQ(pos(r34[0], 6, 25), "34145001B12345674000");
        EXPECT_EQ(pos(r34[0], 34, 41), "20250620");
        EXPECT_EQ(pos(r34[0], 42, 76), "AES" + IBANDIG("2100", "0418", "0123456789") + "21000418" + dc + "0123456789" +
                                           std::string(10, ' '));
        EXPECT_EQ(pos(r34[0], 78, 147), "Comercial Tallyra Prueba, S.L." + std::string(40, ' '));
        Cents suma = 0;
        for (std::size_t i = 2; i < 2 + n; ++i) {
            suma += std::stoll(pos(r34[i], 84, 94));
            EXPECT_EQ(pos(r34[i], 49, 59).substr(0, 3), "AES");
            EXPECT_EQ(pos(r34[i], 54, 61), "00491500");
        }
        EXPECT_EQ(suma, m.transferencias);
        auto num = [](Cents v, int w) {
            std::string t = std::to_string(v);
            return std::string(static_cast<std::size_t>(w) - t.size(), '0') + t;
        };
        EXPECT_EQ(pos(r34[n + 2], 6, 40), num(m.transferencias, 17) + num(m.numTransferencias, 8) + num(m.numTransferencias + 2, 10));
        EXPECT_EQ(pos(r34[n + 7], 6, 40), num(m.transferencias, 17) + num(m.numTransferencias, 8) + num(m.numTransferencias + 8, 10));

        // 347 and 190 as their dialogs write them (no script writes these files).
        ScopedRecordingInteraction ui2;
        const DeclaranteAeat d = declaranteAeat(*srv, false);
        auto d347 = srv->Aeat347(2025);
        ASSERT_TRUE(GrabaAeat347(pathToAnsi(salida.path() / "347.txt"), 2025, d, filasAeat347(*d347)));
        const std::vector<std::string> r347 = registros(leeFichero(salida.path() / "347.txt"), "", 500);
        Cents total347 = 0;
        std::size_t declarados = 0;
        for (const auto& [k, a] : m.m347)
            if (a[0] > 300506) {
                total347 += a[0];
                ++declarados;
            }
        ASSERT_EQ(r347.size(), declarados + 1);
        EXPECT_EQ(pos(r347[0], 1, 17), "13472025B12345674");
        EXPECT_EQ(pos(r347[0], 136, 160), num(static_cast<Cents>(declarados), 9) + " " + num(total347, 15));
        for (std::size_t i = 1; i < r347.size(); ++i) {
            const std::string nif = pos(r347[i], 18, 26), clave = pos(r347[i], 82, 82);
            auto it = std::find_if(m.m347.begin(), m.m347.end(), [&](const auto& e) {
                return e.first.second == nif && e.first.first == (clave == "B" ? "R" : "S");
            });
            ASSERT_NE(it, m.m347.end()) << nif << " " << clave;
            EXPECT_EQ(pos(r347[i], 1, 17), "23472025B12345674");
            EXPECT_EQ(pos(r347[i], 83, 98), " " + num(it->second[0], 15)) << nif;
            for (int q = 0; q < 4; ++q)
                EXPECT_EQ(pos(r347[i], 136 + 32 * q, 151 + 32 * q), " " + num(it->second[static_cast<std::size_t>(q) + 1], 15))
                    << nif << " Q" << q + 1;
            const auto k = std::make_pair(std::string(clave == "B" ? "R" : "S"), nif);
            EXPECT_EQ(pos(r347[i], 284, 299), " " + num(m.m347Caja.count(k) ? m.m347Caja.at(k) : 0, 15)) << nif;
        }

        Total190 t = totalAeat190(*srv->Aeat190Total(kInicio, kFin));
        ASSERT_TRUE(GrabaAeat190(pathToAnsi(salida.path() / "190.txt"), 2025, d, t,
                                 filasAeat190(*srv->Aeat190Detalle(kInicio, kFin))));
        const std::vector<std::string> r190 = registros(leeFichero(salida.path() / "190.txt"), "", 500);
        ASSERT_EQ(r190.size(), 2u);
        EXPECT_EQ(pos(r190[0], 1, 17), "11902025B12345674");
        const auto& g = m.retPorClave.at("G");
        EXPECT_EQ(pos(r190[0], 136, 175), num(1, 9) + " " + num(g.first, 15) + num(g.second, 15));
        EXPECT_EQ(pos(r190[1], 18, 26), "87654321X");
        EXPECT_EQ(pos(r190[1], 78, 107), "G01 " + num(g.first, 13) + num(g.second, 13));
    }

    // The quarterly VAT returns as their agency files: the boxes of each quarter.
    fs::create_directories(ansiToPath(srv->cScriptDir()));
    for (int q = 1; q <= 4; ++q) {
        SCOPED_TRACE("303 " + std::to_string(q) + "T");
        ScopedRecordingInteraction ui3;
        auto mod = TAeatModelo::New(*srv, 303, 2025);
        ASSERT_TRUE(mod);
        ASSERT_TRUE(mod->LoadData(2025, std::to_string(q) + "T"));
        ASSERT_TRUE(mod->Calculate());
        EXPECT_EQ(mod->Check(), "");
        std::map<int, Cents> esperado = m.m303.at(q);
        esperado[46] = esperado[27] - esperado[45];
        for (const auto& [casilla, v] : esperado)
            EXPECT_EQ(toCents(mod->Casilla(casilla).asNumber()), v) << "[" << casilla << "]";
        const fs::path f = salida.path() / ("303-" + std::to_string(q) + "T.txt");
        ASSERT_TRUE(mod->Export(pathToAnsi(f)));
        const std::string texto = leeFichero(f);
        const std::string sobre = "<T30302025" + std::to_string(q) + "T0000>";
        EXPECT_EQ(texto.substr(0, sobre.size()), sobre);
        EXPECT_NE(texto.find("</T30302025" + std::to_string(q) + "T0000>"), std::string::npos);
        EXPECT_NE(texto.find("B12345674"), std::string::npos);
        for (const auto& msg : ui3.messages) ADD_FAILURE() << msg.text;
        mod->End();
    }

    // The regularization: groups 6 and 7 at zero, their difference in 129.
    Cents resultado = 0;
    for (const auto& [c, sm] : m.cuentas)
        if (c[0] == '6' || c[0] == '7') resultado += sm.saldo();
    EXPECT_EQ(centimos("SELECT SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END) FROM Apuntes "
                       "WHERE substr(Cuenta, 1, 1) IN ('6', '7')"), 0);
    EXPECT_EQ(centimos("SELECT SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END) FROM Apuntes WHERE Cuenta = '1290000000'"),
              resultado);

    // The balance sheet: total assets = equity and liabilities, and the P&L's result = 129.
    {
        DataSet bal, pyg;
        std::string tBal, tPyg;
        ASSERT_TRUE(srv->DatasetBalSituacion(bal, tBal));
        ASSERT_TRUE(srv->DatasetPyG(pyg, tPyg));
        TCalculoBalance cBal(bal, true), cPyg(pyg, false);
        ASSERT_TRUE(cBal.Calcular(*srv, 2025, 12));
        ASSERT_TRUE(cPyg.Calcular(*srv, 2025, 12));
        std::vector<FilaInforme> fb = filasInforme(bal), fp = filasInforme(pyg);
        auto fila = [](const std::vector<FilaInforme>& f, const std::string& id) {
            auto it = std::find_if(f.begin(), f.end(), [&](const FilaInforme& x) { return x.id == id; });
            return it == f.end() ? FilaInforme{} : *it;
        };
        // Before the close the year's result stands in its own line: no difference left.
        const FilaInforme activo = fila(fb, "A"), pasivo = fila(fb, "P");
        EXPECT_EQ(activo.descrip.rfind("TOTAL ACTIVO", 0), 0u);
        EXPECT_EQ(pasivo.descrip.rfind("TOTAL PATRIMONIO NETO Y PASIVO", 0), 0u);
        const DiferenciaBalance d = diferenciaBalance(fb);
        EXPECT_EQ(toCents(d.d1), 0) << resultado;
        Cents activoModelo = 0;
        for (const auto& [c, sm] : m.cuentas)
            if (c[0] >= '1' && c[0] <= '5' && sm.saldo() > 0 && c.rfind("281", 0) != 0) activoModelo += sm.saldo();
        activoModelo -= -m.cuentas.at("2817000000").saldo();  // the amortization reduces the asset
        EXPECT_EQ(toCents(importeBalance("A", activo.rtdoEjer, activo.act, d.d1, true)), activoModelo);
        EXPECT_EQ(toCents(importeBalance("P", pasivo.rtdoEjer, pasivo.act, d.d1, true)), activoModelo);
        // The P&L's result is what the regularization left in 129.
        EXPECT_EQ(fila(fp, "D").descrip.rfind("RESULTADO DEL EJERCICIO", 0), 0u);
        EXPECT_EQ(-toCents(fila(fp, "D").act), resultado);

        OpcionesInforme oi;
        oi.cMes = "Diciembre";
        oi.nPer = 2025;
        oi.empresa = kEmpresaInforme;
        const fs::path f = imprime(*informeBalance(bal, oi), "balance");
        EXPECT_EQ(totales(f, "TOTAL ACTIVO").at(0), activoModelo);
        EXPECT_EQ(totales(f, "TOTAL PATRIMONIO NETO Y PASIVO").at(0), activoModelo);
        const fs::path g = imprime(*informePyG(pyg, oi), "pyg");
        EXPECT_EQ(totales(g, "RESULTADO DEL EJERCICIO").at(0), -resultado);
    }

    // The official books printed to PDF, each one's totals against the same figures.
    {
        // The journal book, one report per journal: their grand totals add up to
        // the year's entries and the regularization.
        Cents debeR = 0;
        for (const auto& [c, sm] : m.cuentas)
            if (c[0] == '6' || c[0] == '7') debeR += sm.saldo() < 0 ? -sm.saldo() : 0;
        debeR += resultado > 0 ? resultado : 0;
        auto od = delAnio<OpcionesDiario>();
        od.todos = true;
        int n = 0;
        Cents debe = 0, haber = 0;
        imprimeLibroDiario(*srv, od, [&](TReport& rep) {
            auto t = totales(imprime(rep, "diario_" + std::to_string(++n)), "Total general...");
            debe += t.at(0);
            haber += t.at(1);
            return true;
        }, false);
        EXPECT_GE(n, 2);
        EXPECT_EQ(debe, totalDebe + debeR);
        EXPECT_EQ(haber, totalHaber + debeR);

        // The ledger: every account's statement; its accounts' totals add up to the same.
        auto ox = delAnio<OpcionesExtracto>();
        ox.salto = false;
        const fs::path fm = imprime(*informeExtracto(*srv, ox), "mayor");
        Cents mDebe = 0, mHaber = 0;
        for (const std::string& l : lineas(fm, "TOTAL GENERAL ...")) {
            auto t = importes(l);
            ASSERT_EQ(t.size(), 2u) << l;
            mDebe += t[0];
            mHaber += t[1];
        }
        EXPECT_EQ(mDebe, totalDebe + debeR);
        EXPECT_EQ(mHaber, totalHaber + debeR);

        // The VAT books: bases, quotas and surcharges of each side.
        for (int lado : {1, 2}) {
            auto oi = delAnio<OpcionesLibroIva>();
            oi.lado = lado;
            const fs::path f = imprime(*informeLibroIva(*srv, oi), lado == 1 ? "iva_soportado" : "iva_repercutido");
            Cents base = 0, cuota = 0, rec = 0;
            for (const auto& [codigo, x] : lado == 1 ? m.recibidas : m.emitidas) {
                base += x.base;
                cuota += x.cuota;
                rec += x.recargo;
            }
            // Base, quota, surcharge (blank when none) and total.
            auto t = totales(f, "Total general...");
            ASSERT_GE(t.size(), 3u);
            EXPECT_EQ(t[0], base) << lado;
            EXPECT_EQ(t[1], cuota) << lado;
            EXPECT_EQ(t.size() == 4 ? t[2] : 0, rec) << lado;
            EXPECT_EQ(t.back(), base + cuota + rec) << lado;
        }

        // The trial balance of sums and balances (before regularization).
        OpcionesBalanceSumas ob;
        ob.tipo = TipoBalanceSumas::Comprobacion;
        ob.anio = 2025;
        ob.empresa = kEmpresaInforme;
        const fs::path f = imprime(*informeBalanceSumas(filasBalanceSumas(*srv, ob), ob), "comprobacion");
        // Sums, then debit balances and credit balances (both positive).
        Cents deudor = 0, acreedor = 0;
        for (const auto& [c, sm] : m.cuentas) (sm.saldo() > 0 ? deudor : acreedor) += sm.saldo();
        auto t = totales(f, "Total general...");
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0], totalDebe);
        EXPECT_EQ(t[1], totalHaber);
        EXPECT_EQ(t[2], deudor);
        EXPECT_EQ(t[3], -acreedor);
    }

    // The closing: every account of 2025 at zero; the opening of 2026 is the closing reversed.
    r = ejecuta("Cierre");
    ASSERT_EQ(r.fin, scripting::ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(r.valor.asInteger(), 2026);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM (SELECT Cuenta FROM Apuntes WHERE Fecha <= '2025-12-31' GROUP BY Cuenta "
                              "HAVING round(SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END), 2) <> 0)")
                  .asInteger(),
              0);
    std::map<std::string, Cents> cierre, apertura;
    for (const Row& f : db().QueryArray("SELECT Diario, Cuenta, SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END) "
                                        "FROM Apuntes WHERE Diario IN ('C', 'A') GROUP BY Diario, Cuenta"))
        (f[0].asText() == "C" ? cierre : apertura)[f[1].asText()] = toCents(f[2].asNumber());
    ASSERT_FALSE(cierre.empty());
    for (const auto& [c, v] : cierre) EXPECT_EQ(apertura[c], -v) << c;
    EXPECT_EQ(apertura.size(), cierre.size());
    for (const auto& [c, sm] : m.cuentas)
        if (c[0] >= '1' && c[0] <= '5' && sm.saldo() != 0) { EXPECT_EQ(apertura[c], sm.saldo()) << c; }
    EXPECT_EQ(apertura["1290000000"], resultado);
}

}  // namespace
}  // namespace tallyra::test
