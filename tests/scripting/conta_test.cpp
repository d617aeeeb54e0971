// oConta as scripts see it: every public member of the data services is
// bound (the header is read to find them) and documented; a script calls
// every bound method once with valid arguments on a sample company and
// reads every property, and nothing fails; guarded members answer neutral
// values and the connections nothing; a read-only user's script cannot
// write; the routine help topic lists every member.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "conta_fixture.h"
#include "services/company_fixture.h"
#include "services/login.h"
#include "test_support/files.h"
#include "core/text.h"
#include "scripting/rutinas.h"
#include "shell/derechos.h"

namespace tallyra::scripting::test {
namespace {

// The public members the header of the data services declares (names only),
// outside nested structs.
std::set<std::string> publicMembersOfHeader() {
    std::ifstream in(std::string(TALLYRA_SOURCE_DIR) + "/src/services/contaservicios.h");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string src = ss.str();
    // Reads the header straight from the source tree, so the test follows the class as declared.
    // The body it parses runs from the class line to the first line after it that begins with
    // "};".
    std::size_t start = src.find("class TContaServicios {");
    std::size_t end = src.find("\n};", start);
    std::istringstream body(src.substr(start, end - start));
    std::set<std::string> names;
    bool isPublic = false;
    int depth = 0, paren = 0;  // braces; parentheses open across lines
    std::string line;
    // Captures the name just before the first "(" that follows a return type, as ExisteCuenta in
    // "bool ExisteCuenta(const std::string& c);". The lazy type part must end in a space, "*" or
    // "&", so a line needs some type before the name to match.
    const std::regex method(R"(^(?:static\s+|virtual\s+)*[\w:<>,\s\*&]+?[\s\*&](\w+)\s*\()");
    // Captures a data member declared on one line, with an optional initializer, as cUserName in
    // "std::string cUserName;". The type may hold no spaces or commas, so a type like a map with
    // two parameters adds no name here.
    const std::regex member(R"(^(?:static\s+constexpr\s+)?[\w:<>]+\s+(\w+)\s*(=[^;]*)?;)");
    while (std::getline(body, line)) {
        // Drops leading blanks and a trailing // comment. A line such as "public:" followed by a
        // comment then equals "public:", and a name inside a comment is not read as code.
        std::string s = std::regex_replace(line, std::regex(R"(^\s+|\s*//.*$)"), "");
        if (s == "public:") isPublic = true;
        else if (s == "private:" || s == "protected:") isPublic = false;
        else if (depth == 1 && paren == 0 && isPublic && !s.empty() && s.rfind("using", 0) != 0) {
            std::smatch m;
            // The method pattern is tried first and a line that fits neither adds nothing. Because
            // names go into a set, overloads count once.
            if (std::regex_search(s, m, method) || std::regex_search(s, m, member)) names.insert(m[1]);
        }
        // Braces and parentheses are counted after the line is checked. The first line of a nested
        // struct, or of a parameter list spread over lines, is still read at depth 1 with paren 0,
        // while the lines inside it (depth 2, or paren above 0) are skipped. An inline body such
        // as "{ return x; }" opens and closes on its line and leaves the depth unchanged.
        for (char c : s) {
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            paren += c == '(' ? 1 : c == ')' ? -1 : 0;
        }
        // The class line is the first line of the body; setting depth to exactly 1 here makes the
        // class's own members the ones read.
        if (line.find("class TContaServicios {") != std::string::npos) depth = 1;
    }
    return names;
}

// Bound names are stored as upper-case keys, so header names are raised the same way before the
// two sets are compared.
std::set<std::string> upperSet(const std::set<std::string>& s) {
    std::set<std::string> out;
    for (const std::string& x : s) out.insert(upperAscii(x));
    return out;
}

// What the header has that scripts are not given: C++ wiring, the rights
// setters, a connection or a data-set view on any file and the C++ write pattern.
const std::set<std::string> kNotForScripts = {
    "TContaServicios", "operator", "NuevaConexion", "VistaDeDatos", "SetCompanyUi", "GetCompanyUi",
    "SetFabricaAsiento", "SetFabricaFactura", "SetFabricaEfectoOper", "SetFabricaEfecto", "SetFabricaRemesa",
    "setLoginName", "setLoginPassword", "setUserAdmin", "setUserReadOnly", "setUserSuper", "setUserNoExport",
    "Escribe", "kDBVersion"};

// Checks both directions. Every public header member outside kNotForScripts must be bound, and
// every bound name must be a header member. Adding a member to the class without binding it, or
// binding a name the class no longer has, fails here.
TEST(ContaBindings, EveryPublicMemberOfTheDataServicesIsBoundAndDocumented) {
    const HostClass& c = contaClass();
    std::set<std::string> bound;
    for (const auto& [k, m] : c.methods()) bound.insert(k);
    for (const auto& [k, p] : c.properties()) bound.insert(k);
    std::set<std::string> header = publicMembersOfHeader();
    // A floor on the count. A parse that finds little or nothing fails here instead of letting the
    // loop below pass with nothing to check.
    ASSERT_GT(header.size(), 180u);
    for (const std::string& n : header) {
        if (kNotForScripts.count(n)) continue;
        EXPECT_TRUE(bound.count(upperAscii(n))) << n << " is not bound";
    }
    // Nothing bound that the class does not have (but the connection's member name).
    std::set<std::string> known = upperSet(header);
    known.insert("ODSEMPRESA");
    for (const std::string& n : bound) EXPECT_TRUE(known.count(n)) << n << " is no member of the data services";
    // Every bound method and property needs a non-empty description; the failure names the key
    // that lacks one.
    for (const auto& [k, m] : c.methods()) EXPECT_FALSE(m.doc.description.empty()) << k;
    for (const auto& [k, p] : c.properties()) EXPECT_FALSE(p.doc.description.empty()) << k;
}

TEST(ContaBindings, TheRoutineHelpTopicListsEveryMember) {
    // rutinasDe turns the bound class into method and member lists, and temaAyuda renders them as
    // one help topic text. Each row is looked up as "<td>name</td>".
    RutinasClase r = rutinasDe(contaClass());
    std::string topic = temaAyuda(r);
    EXPECT_NE(topic.find("<topic id=\"Clase_TContaServicios\" helpcontext=\"6010\">"), std::string::npos);
    EXPECT_NE(topic.find("<keyword>Clase TContaServicios</keyword>"), std::string::npos);
    EXPECT_NE(topic.find(ansi(u8"Dicho objeto expone los siguientes métodos:")), std::string::npos);
    for (const Rutina& m : r.metodos) EXPECT_NE(topic.find("<td>" + m.nombre + "</td>"), std::string::npos) << m.nombre;
    for (const Rutina& m : r.miembros) EXPECT_NE(topic.find("<td>" + m.nombre + "</td>"), std::string::npos) << m.nombre;
    // Sorted by name; a method without parameters says "Ninguno", one with
    // parameters lists each as name + ": " + description.
    EXPECT_TRUE(std::is_sorted(r.metodos.begin(), r.metodos.end(),
                               [](const Rutina& a, const Rutina& b) { return upperAscii(a.nombre) < upperAscii(b.nombre); }));
    auto at = [&](const std::string& name) { return topic.find("<td>" + name + "</td>"); };
    std::size_t f = at("FechaMin");
    ASSERT_NE(f, std::string::npos);
    // FechaMin takes no arguments in kCalls, so "Ninguno" must occur after its row and before the
    // next "</table>". If it is missing, find returns npos, the largest value, and the comparison
    // fails.
    EXPECT_LT(topic.find("Ninguno", f), topic.find("</table>", f));
    std::size_t g = at("GetSaldoCuenta");
    ASSERT_NE(g, std::string::npos);
    // GetSaldoCuenta is called with @n1, @n2 in kCalls; its nDebe parameter must appear as a list
    // item in the same table as its row.
    EXPECT_LT(topic.find("<li>nDebe: Suma del debe (por referencia)</li>", g), topic.find("</table>", g));
    EXPECT_EQ(topic.find("&<"), std::string::npos);
}

// One call of a method: statements before it, then the arguments.
struct Call {
    // Method name as bound; case need not match, since names are compared in upper case.
    const char* name;
    // Argument text pasted between the parentheses, with {EF}, {AS} and {TMP} replaced before use.
    const char* args;
    // Statements emitted on a line of their own before the TRY, giving by-reference or object
    // arguments a value first.
    const char* before = "";
};

// Every method, in an order that keeps the company open until the company
// operations at the end. {EF} is an effect line of the fixture, {AS} its entry.
const std::vector<Call> kCalls = {
    {"GetDSEmpresa", ""},
    {"Conectar", ""},
    {"CheckConexion", ""},
    {"HayEmpresaActiva", ""},
    {"GetSiguienteUsuario", ""},
    {"CheckAssets", ""},
    {"Login", ""},
    {"CheckLogin", "\"ADMIN\", \"x\""},
    {"GetSiguienteAsiento", ".T."},
    {"GetSiguienteAsientoNeg", ".T."},
    {"GetUltimoAsiento", ""},
    {"GetSiguienteTercero", ""},
    {"GetSiguienteCliente", ""},
    {"GetSiguienteProveedor", ""},
    {"GetSiguienteDeudor", ""},
    {"GetSiguienteAcreedor", ""},
    {"GetSiguienteTrabajador", ""},
    {"GetSiguienteSocio", ""},
    {"ExisteCuenta", "\"4300000001\""},
    {"ExisteCuentaAgrupacion", "\"430\""},
    {"ExisteActivoTipo", "1"},
    {"ExisteAsiento", "{AS}"},
    {"ExisteTercero", "8"},
    {"ExisteFacturaEnAsiento", "{AS}"},
    {"ExisteFacturaConMismoNumero", "8, \"F-1\""},
    {"ExisteTipoIva", "1"},
    {"ExisteUsuario", "\"1\""},
    {"HayMovimientosEnCuenta", "\"4300000001\""},
    {"HayFacturasConFPago", "6"},
    {"HayFacturasConTipoIva", "1"},
    {"HayActivosConTipo", "1"},
    {"HayEfectosEnAsiento", "{AS}"},
    {"TerceroUtilizado", "8"},
    {"EtiquetaUsada", "\"Revisar\""},
    {"GetIvaInfo", "1"},
    {"GetFormaDePagoInfo", "6"},
    {"GetBancoInfo", "1"},
    {"GetBancoInfoPorCuenta", "\"5720000001\""},
    {"GetTerceroInfoPorCIF", "\"B12345678\""},
    {"GetTerceroInfoPorNombre", "\"Cliente Uno\""},
    {"GetTerceroInfoPorCuenta", "\"4300000001\""},
    {"GetTerceroInfo", "\"4300001\", 2"},
    {"GetCuentaTipo", "\"4300000001\""},
    {"GetDiarioTipo", "\"1\""},
    {"GetCuentasConNombre", "\"Cliente Uno\""},
    {"GetEtiquetas", ""},
    {"GetIvaCuentas", "1, @c1, @c2, @l1, @c3"},
    {"GetCuentaInfo", "@c1, @c2, @n1, @n2", "c1 := \"4300000001\"; c2 := \"\""},
    {"GetSaldoCuenta", "\"4300000001\", 0, 12, @n1, @n2"},
    {"GetMovCuenta", "\"43\", 0, 12, NIL, .T."},
    {"GetSaldoAnteriorCuenta", "\"4300000001\", 0d20240601"},
    {"GetSaldosCuenta", "\"43\""},
    {"BuscaCuentaConSaldo", "\"4300000000\""},
    {"BuscaCuentaParaPunteo", "\"43\", 100, \"D\""},
    {"ArrayConceptos", ""},
    {"ArrayConceptosBancarios", ""},
    {"ArrayIvaClavesHacienda", "\"R\""},
    {"ClavesHaciendaEmpresa", ".T."},
    {"ArrayFormasDePago", ""},
    {"ArrayCuentasAgrupacion", ""},
    {"ArrayAeatModelos", "1"},
    {"ArrayActivosFamilias", ""},
    {"ArrayTipoEfectos", ".T."},
    {"ArrayEstadoEfectos", ".F."},
    {"ArrayTipoRemesas", ".T."},
    {"ArrayBancos", ".T., @a1"},
    {"ArrayTiposIva", "\"S\""},
    {"ArrayTiposIvaSop", ""},
    {"ArrayTiposIvaRep", ""},
    {"ArrayConsultasAnaliticas", ""},
    {"NuevaCuenta", "\"4300000099\", \"Cliente noventa y nueve\""},
    {"NuevoTercero", "@o1", "o1 := hb_Hash(\"Nombre\", \"Tercero de prueba\", \"Cif\", \"B99999999\")"},
    {"SetTerceroIvaDefecto", "8, 1"},
    {"SetTerceroFPago", "8, 6"},
    {"SetTerceroCuentaDirecto", "8, \"5720000001\""},
    {"SetTerceroCuentaContra", "8, \"7000000000\""},
    {"CambiaEstadoConc", "{EF}, .T., 0d20240501"},
    {"CambiaEstadoRetenido", "{EF}, .F."},
    {"CambiaEstadoColor", "{AS}, 2"},
    {"CambiaEtiqueta", "\"Revisar\", \"Revisado\""},
    {"BorraCuenta", "\"4300000099\""},
    {"BorraAsiento", "999999"},
    {"BorraDiario", "\"9\", 0d20240101"},
    {"RecuperaNota", "{AS}"},
    {"GuardaNota", "{AS}, \"Nota de prueba\""},
    {"ApuntesConNotas", ""},
    {"ResumenIva", "0d20240101, 0d20241231, 1"},
    {"ResumenIvaAeat", "0d20240101, 0d20241231"},
    {"ResumenRetenAeat", "0d20240101, 0d20241231"},
    {"ListadoIva", "1, 0d20240101, 0d20241231, NIL, NIL, 1"},
    {"ListadoCriterioCaja", "2, 0d20240101, 0d20241231, NIL, NIL"},
    {"InformeIva", "1, 0d20240101, 0d20241231"},
    {"GetExCuotaIva", "1, \"FR\", @n1"},
    {"Aeat347", "2024"},
    {"Aeat190Total", "0d20240101, 0d20241231"},
    {"Aeat190Detalle", "0d20240101, 0d20241231"},
    {"Aeat340", "2024, 2"},
    {"NuevoCriterioCaja", "{AS}, 0d20240501, 10"},
    {"BorraCriterioCaja", "{AS}"},
    {"DatasetCriterioCaja", "@o1, {AS}"},
    {"VencidasCriterioCaja", "2024"},
    {"ExisteCriterioCajaEnFactura", "{AS}"},
    {"ExisteCriterioCajaEnFecha", "0d20240101, 0d20241231"},
    {"CriterioCajaEnFactura", "{AS}"},
    {"CriterioCajaSumasEntreFechas", "0d20240101, 0d20241231, \"R\", @n1, @n2"},
    {"CriterioCajaFacturasEntreFechas", "0d20240101, 0d20241231, \"S\""},
    {"GetCriterioCajaInfo", "1"},
    {"DatasetDiario", "@o1, @d1, \"1\", 0", "d1 := 0d20240301"},
    {"DatasetSesion", "@o1"},
    {"DatasetPorListaIds", "@o1, {{EF}}"},
    {"DatasetExtracto", "@o1, \"4300000001\", 0d20240101, 0d20241231"},
    {"DatasetExtractoPorPartes", "@o1, \"4300000001\", 0d20240101, 0d20241231, 1"},
    {"TotalesExtracto", "\"4300000001\", 0d20240101, 0d20241231"},
    {"ListadoExtracto", "\"4300000000\", \"4399999999\", 0d20240101, 0d20241231"},
    {"DatasetConcCuenta", "@o1, \"4300000001\", \"D\""},
    {"DatasetConcImporte", "@o1, 100, \"D\""},
    {"DatasetFacturas", "@o1, \"R\", 0d20240101, 0d20241231"},
    {"DatasetCuentas", ""},
    {"DatasetTerceros", "@o1"},
    {"ListadoFormasDePago", ""},
    {"ListadoActivos", ""},
    {"DatasetAnalitica", "@o1, \"4\", \"5\", 0d20240101, 0d20241231, 0, 0, 0, 0, {}, \"\", 1"},
    {"ListadoDiario", "0d20240101, 0d20241231"},
    {"BalComprobacion", "2024"},
    {"BalSumas", "2024"},
    {"BalMovPeriodo", "2024"},
    {"DatasetBalSituacion", "@o1, @c1", "c1 := \"\""},
    {"DatasetPyG", "@o1, @c1", "c1 := \"\""},
    {"SetBalSitConfig", "1, \"\", \"\""},
    {"SetPyGConfig", "1, \"\", \"\""},
    {"ListadoCartera", "1, 1"},
    {"DatasetModeloAeat", "@o1, 303, 0, @c1, @n1, @c2, @c3, @l1"},
    {"UpdCamposModeloAeat", "NIL, 9999, 0"},
    {"DatasetModelosHistorico", "@o1, 303, 2024, \"1T\""},
    {"HayDatosEnModelo", "303, 2024, \"1T\""},
    {"GuardaDatosModelo", "o1, 303, 2024, \"1T\"",
     "o1:Append(); o1:Casilla := 1; o1:Tipo := 2; o1:Valor := \"10\""},
    {"NuevoAsiento", ""},
    {"NuevoApunte", ""},
    {"CargaAsiento", "{AS}"},
    {"NuevaFactura", ""},
    {"CargaFactura", "{AS}, .T."},
    {"NuevoEfectoOper", ""},
    {"CargaEfecto", "{EF}"},
    {"Regulariza", "0d20241231, \"1290000000\", \"Regularizacion\""},
    {"AnulaRegul", ""},
    {"EjercicioRegularizado", ""},
    {"TextoSinRegularizar", ""},
    {"Cierra", "\"Cierre\", \"Apertura\""},
    {"AnulaCierre", ""},
    {"ActivoGeneraDotEj", "0d20241231"},
    {"ActivoAnulaDotEj", ""},
    {"ActivoUtilizado", "1"},
    {"BorraActivo", "999"},
    {"BorraActivoApunte", "999"},
    {"DatasetActivosDetalle", "@o1, 999"},
    {"ActualizaActivosDetalle", "o1, 999"},
    {"DatasetActivosTipo", ""},
    {"NuevaRemesa", "1, 0d20240601"},
    {"CargaRemesa", "1"},
    {"DatasetRemesa", "@o1, 1"},
    {"DatasetCartera", "@o1, 1"},
    {"DatasetCarteraFusion", "@o1, \"4300000001\""},
    {"CarteraFusion", "8, {{EF}}, 0d20240601, 0, 100, 6, {}, {}"},
    {"ValidaCartera", "@c1"},
    {"ReasignaCuenta", "\"4300000098\", \"4300000001\", 0d20240101, 0d20241231, .F., .F."},
    {"CuentaGtosCobPag", "\"6260000000\""},
    {"BancosAutoPrioridad", "10"},
    {"BancosAutoInfo", "\"AUTO1\""},
    {"BancosAutoSetPrioridad", "\"AUTO1\", 5"},
    {"ShowError", "\"Prueba\", \"Texto de prueba\""},
    {"ShowWarning", "\"Aviso de prueba\""},
    {"ReportHeader", "3"},
    {"ReportFooter", ""},
    {"FechaMin", ""},
    {"FechaMax", ""},
    {"FechaEnRango", "0d20240601"},
    {"BorraMovimientos", ""},
    {"BorraTodo", ""},
    {"EstablecerDefecto", "o1, \"Conceptos\"", "o1 := oConta:DatasetCuentas()"},
    {"RestaurarDefecto", "\"Conceptos\""},
    {"EnvioEmpresa", ""},
    {"RecepcionEmpresa", "\"{TMP}/ninguno.dbz\""},
    {"CopiarEmpresa", "\"Empresa.db\", \"{TMP}/Copia.db\""},
    {"LoadEmpresas", "@o1"},
    {"SeleccionarEmpresa", ""},
    {"AbrirEmpresa", "\"Empresa.db\", .F."},
    {"CrearEmpresa", "@c1", "c1 := \"\""},
    {"DestruirEmpresa", "\"\""},
    {"CerrarEmpresa", ".F."},
    {"DesConectar", ""},
};

// Counts messages, not occurrences: a message holding part twice adds 1. For messages "x", "a x x"
// and "b" with part "x", the result is 2.
int shownIn(const RecordingInteraction& rec, const std::string& part) {
    int n = 0;
    for (const auto& m : rec.messages) n += m.text.find(part) != std::string::npos;
    return n;
}

// Adds nothing to ContaTest; it only gives the table test a suite name of its own.
class ContaTable : public ContaTest {};

TEST_F(ContaTable, AScriptCallsEveryBoundMethodOnceAndReadsEveryProperty) {
    // Creates an effect line of 100 on the customer account. Its ID fills {EF}, and the number of
    // the entry that line belongs to fills {AS}.
    const std::int64_t ef = efecto("4300000001", 100);
    const std::int64_t as = entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(ef)});
    TempDir tmp;
    // Replaces every occurrence of each placeholder, searching again from the start after each
    // replacement. With ef = 17, "{{EF}}" becomes "{17}", an array of one ID, and "{EF}, .F."
    // becomes "17, .F.".
    auto fill = [&](std::string s) {
        for (auto [k, v] : {std::pair<std::string, std::string>{"{EF}", std::to_string(ef)}, {"{AS}", std::to_string(as)},
                            {"{TMP}", pathToAnsi(tmp.path())}})
            for (std::size_t at; (at = s.find(k)) != std::string::npos;) s.replace(at, k.size(), v);
        return s;
    };

    const HostClass& c = contaClass();
    std::set<std::string> inTable;
    for (const Call& call : kCalls) inTable.insert(upperAscii(call.name));
    // Each bound method must appear in the table; a missing one is named in the failure.
    for (const auto& [k, m] : c.methods()) EXPECT_TRUE(inTable.count(k)) << m.name << " is not called";
    // The set folds names that differ only in case. A set smaller than the vector therefore means
    // some method is listed twice.
    EXPECT_EQ(inTable.size(), kCalls.size()) << "a method is called twice";

    std::string s = "FUNCTION Todo()\r\n"
                    "LOCAL aHechos := {}, aFallos := {}, x, oErr, c1, c2, c3, n1 := 0, n2 := 0, l1, a1, o1, d1\r\n";
    // Wraps each call in TRY/CATCH. Success appends the name to aHechos; an error appends "name:
    // message" to aFallos. One failing call therefore does not stop the rest, and all failures are
    // reported together.
    auto call = [&](const std::string& name, const std::string& expr, const std::string& before) {
        if (!before.empty()) s += fill(before) + "\r\n";
        s += "TRY\r\n   x := " + fill(expr) + "\r\n   AAdd(aHechos, \"" + name + "\")\r\n";
        s += "CATCH oErr\r\n   AAdd(aFallos, \"" + name + ": \" + Scr_GetError(oErr))\r\nEND\r\n";
    };
    // Properties are read first, before any method can close the company; the methods then run in
    // table order.
    for (const auto& [k, p] : c.properties()) call(p.name, "oConta:" + p.name, "");
    for (const Call& k : kCalls) call(k.name, std::string("oConta:") + k.name + "(" + k.args + ")", k.before);
    s += "RETURN {aHechos, aFallos}\r\n";

    // The run must end normally. An error outside the TRY blocks ends it early, and the script's
    // error text is printed with the failure.
    auto r = run(s);
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    ASSERT_TRUE(r.valor.isArray());
    const auto& hechos = r.valor.items()[0].items();
    const auto& fallos = r.valor.items()[1].items();
    std::string errores;
    for (const Value& f : fallos) errores += f.asText() + "\n";
    EXPECT_TRUE(fallos.empty()) << errores;
    // Every call and every property read must have succeeded once. With, say, 200 calls and 40
    // properties, that is 240 names.
    EXPECT_EQ(hechos.size(), kCalls.size() + c.properties().size());
}

// The fixture grants full rights, yet the script must see the reverse: admin .F., read-only .T.,
// super .F., no-export .T.
TEST_F(ContaTest, GuardedMembersAnswerNeutralValuesAndTheConnectionsNothing) {
    srv.setLoginName("ADMIN");
    srv.setLoginPassword("secreto");
    // Line one reads the login just set, the database password and its version. Line three asks
    // the type of the three connection accessors, each "U". The last line reads the fiscal year
    // three ways, so member names answer in any case.
    auto r = run("? oConta:cLoginName, oConta:cLoginPassword, oConta:DBPassword, oConta:DBVersion\r\n"
                 "? oConta:lUserAdmin, oConta:lUserReadOnly, oConta:lUserSuper, oConta:lUserNoExport\r\n"
                 "? ValType(oConta:GetDSEmpresa()), ValType(oConta:oDSEmpresa), ValType(oConta:oDSGeneral)\r\n"
                 "? oConta:oRSConfig:Periodo, oConta:periodo, OCONTA:PERIODO()\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    // The login name and password set above never reach the script; only the neutral constants and
    // a DBVersion of 0 are printed.
    EXPECT_EQ(scripts.console.text, std::string(neutral::kLogin) + " " + neutral::kPassword + " " +
                                        neutral::kDBPassword + " 0\r\n.F. .T. .F. .T.\r\nU U U\r\n2024 2024 2024\r\n");
    // Scripts cannot give themselves rights or another user's name.
    r = run("oConta:lUserReadOnly := .F.\r\n");
    // Assigning a rights flag ends the whole run with an execution error.
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::ErrorEjecucion);
    r = run("oConta:cUserName := 'OTRO'\r\n");
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::ErrorEjecucion);
    // The refused assignment leaves the user name held by the services unchanged.
    EXPECT_FALSE(srv.cUserName == "OTRO");
}

// With srv read-only, writes are refused while reads go on: ExisteCuenta still answers .T. on the
// same line as the refusals.
TEST_F(ContaTest, AReadOnlyUsersScriptCannotWrite) {
    srv.setUserReadOnly(true);
    const std::string refusal = msgDerecho(Derecho::Escritura);
    // Line one: a new account, the next entry number asked with .T., and the next number asked
    // without it. The entry then gets one debit and one credit of 10 dated 1 March 2024 before
    // GrabaAsiento.
    auto r = run("? oConta:NuevaCuenta('4300000077', 'No'), oConta:GetSiguienteAsiento(.T.), "
                 "oConta:GetSiguienteAsiento()\r\n"
                 "oAsi := oConta:NuevoAsiento()\r\n"
                 "AAdd(oAsi:aApuntes, {'4300000001', 'Uno', 'D', 10, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
                 "AAdd(oAsi:aApuntes, {'7000000000', 'Uno', 'H', 10, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
                 "oAsi:dFecha := 0d20240301\r\n"
                 "? oAsi:GrabaAsiento(), oConta:NuevaRemesa(1), oConta:cErrorMsg == '" +
                 refusal + "', oConta:ExisteCuenta('4300000001')\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    // Config's counter stays at 100 (checked below). So the plain call reads 101, while the .T.
    // form answers 0 and NuevaRemesa answers -1.
    EXPECT_EQ(scripts.console.text, ".F. 0 101\r\n.F. -1 .T. .T.\r\n");
    // The four refused calls (NuevaCuenta, GetSiguienteAsiento(.T.), GrabaAsiento and NuevaRemesa)
    // match the four refusal messages.
    EXPECT_EQ(shownIn(ui, refusal), 4);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cuentas WHERE Codigo = '4300000077'"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Concepto = 'Uno'"), 0);
    EXPECT_EQ(entero("SELECT AsientoID FROM Config"), 100);
}

TEST_F(ContaTest, AScriptEntryWithAPaymentMethodOrThirdPartyThatIsGoneIsNotSaved) {
    // Method 9 is removed first, so a line naming it points at a row that no longer exists.
    db().Execute("DELETE FROM FormasDePago WHERE FPagoID = 9");
    // A bill of 565.39 on the customer with the method and the party given.
    auto recibo = [](const char* fpago, const char* tercero) {
        return std::string("oAsi := oConta:NuevoAsiento()\r\n"
                           "oAsi:dFecha := 0d20240301\r\n"
                           "AAdd(oAsi:aApuntes, {'4300000001', 'Recibo', 'D', 565.39, 0, '', 0, .F., ") +
               fpago + ", 0d20240401, CToD(''), " + tercero +
               ", 0, ''})\r\n"
               "AAdd(oAsi:aApuntes, {'7000000000', 'Recibo', 'H', 565.39, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, "
               "0, ''})\r\n"
               "? oAsi:GrabaAsiento()\r\n";
    };
    const std::int64_t antes = entero("SELECT COUNT(*) FROM Apuntes");
    // Three entries in one run: method 9 with party 8, method 6 with party 999, then method 6 with
    // party 8. The first two GrabaAsiento calls print .F.; only the last saves.
    auto r = run(recibo("9", "8") + recibo("6", "999") + recibo("6", "8"));
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(scripts.console.text, ".F.\r\n.F.\r\n.T.\r\n");
    // The message names the missing value and "registro 1", the debit line that carries it.
    EXPECT_EQ(shownIn(ui, "Forma de pago inexistente: 9 en registro 1"), 1);
    EXPECT_EQ(shownIn(ui, "Tercero inexistente: 999 en registro 1"), 1);
    // Only the last one is in the books, and in the portfolio.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), antes + 2);
    // The join keeps only lines whose method and party both exist. The saved entry's credit line
    // has 0 for both, so only its debit counts, giving 1.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes a JOIN FormasDePago f ON f.FPagoID = a.FPagoID JOIN Terceros t "
                     "ON t.Codigo = a.TerceroID WHERE a.Concepto = 'Recibo'"),
              1);
}

TEST_F(ContaTest, AScriptEntryInAJournalOrWithALabelTheCataloguesLackIsNotSaved) {
    // OBRA1 is the only label added. Journals x, Z, XY and a lone quote are reported as missing,
    // and lower-case obra1 is refused although OBRA1 exists, so labels are matched with their
    // case.
    db().Execute("INSERT INTO Etiquetas (Nombre) VALUES ('OBRA1')");
    auto asiento = [](const std::string& diario, const std::string& etiqueta) {
        return "oAsi := oConta:NuevoAsiento()\r\n"
               "oAsi:dFecha := 0d20240301\r\n"
               "oAsi:cDiario := \"" + diario + "\"\r\n"
               "oAsi:aEtiquet := {'" + etiqueta + "'}\r\n"
               "AAdd(oAsi:aApuntes, {'4300000001', 'Proceso', 'D', 10, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
               "AAdd(oAsi:aApuntes, {'7000000000', 'Proceso', 'H', 10, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
               "? oAsi:GrabaAsiento()\r\n";
    };
    // Only the sixth entry, journal 1 with OBRA1, is saved. GrabaEtiquetas then rewrites that
    // entry's labels alone with FANTASMA and must fail.
    auto r = run(asiento("x", "OBRA1") + asiento("Z", "OBRA1") + asiento("XY", "OBRA1") + asiento("'", "OBRA1") +
                 asiento("1", "obra1") + asiento("1", "OBRA1") +
                 // The labels of the entry just saved, alone.
                 "oAsi:aEtiquet := {'FANTASMA'}\r\n? oAsi:GrabaEtiquetas()\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    // Seven lines: the five refused entries, the saved one, and the refused label write.
    EXPECT_EQ(scripts.console.text, ".F.\r\n.F.\r\n.F.\r\n.F.\r\n.F.\r\n.T.\r\n.F.\r\n");
    for (const char* d : {"x", "Z", "XY", "'"}) EXPECT_EQ(shownIn(ui, std::string("Diario inexistente: ") + d), 1) << d;
    EXPECT_EQ(shownIn(ui, "Etiqueta inexistente: obra1"), 1);
    EXPECT_EQ(shownIn(ui, "Etiqueta inexistente: FANTASMA"), 1);
    // Only the entry of journal 1 with its label is in the books.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Concepto = 'Proceso'"), 2);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes a JOIN Diarios d ON d.Codigo = a.Diario WHERE a.Concepto = "
                     "'Proceso'"),
              2);
    // The whole link table holds just OBRA1. The refused entries linked nothing, and the refused
    // FANTASMA write left the saved link in place.
    EXPECT_EQ(db().QueryValue("SELECT group_concat(Etiqueta) FROM ApuntesEtiquetas").asText(), "OBRA1");
}

TEST_F(ContaTest, AScriptSendsARemittanceAndFormatsBankFields) {
    const std::int64_t uno = efecto("4300000001", 100, 6, 1);
    const std::int64_t dos = efecto("4300000001", 200, 6, 1);
    // Two effects of 100 and 200 go into remittance 1; the 2 it answers is the item count the
    // script then reads with RecCount.
    ASSERT_EQ(srv.NuevaRemesa(1, tallyra::test::k1Abril, 1), 2);
    // The flag a script puts on the live items is the one the step reads.
    auto r = run("oRem := oConta:CargaRemesa(1)\r\n"
                 "? oRem:nEstado, oRem:Estado(), oRem:Operacion(), oRem:oEfectos:RecCount()\r\n"
                 "oRem:oEfectos:GoBottom()\r\n"
                 "oRem:oEfectos:ESTADO := 2\r\n"
                 "? oRem:Enviar(0d20240502), oRem:Estado(2, .F.), oRem:oEfectos:RecCount()\r\n"
                 "? oRem:CobrarGestionCobro(0d20240603, 0, ''), oRem:Historia() == 'Creada (01-04-2024)' + "
                 "Chr(13) + Chr(10) + 'Enviada (02-05-2024)' + Chr(13) + Chr(10) + 'Cobrada (03-06-2024)'\r\n"
                 "? oConta:CargaRemesa(9):cError\r\n"
                 "? NTOB(1234.5, 11, 2), NTOB(7, 10), '[' + NTOB(123456, 3) + ']', DTOB(0d20240209), "
                 "CTOB('" + ansi(u8"Peña") + "'), '[' + CTOB(123) + ']'\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError() << scripts.console.text;
    // State 1 reads "Creada" with its date. After the last item is flagged 2, Enviar leaves one
    // item. NTOB(1234.5, 11, 2) writes 1234.50 without its point, zero-filled to 11 digits; 123456
    // does not fit in 3 digits and gives an empty field. CTOB drops the accent of Peña and gives
    // empty text for a number.
    EXPECT_EQ(scripts.console.text, ansi(u8"1 Creada (01-04-2024) Gestión de cobro 2\r\n"
                                         u8".T. Enviada 1\r\n"
                                         u8".T. .T.\r\n"
                                         u8"Remesa: 9 no encontrada\r\n"
                                         u8"00000123450 0000000007 [] 20240209 Pena []\r\n"));
    // uno, the item left in the remittance, ends in state 4 after collection. dos, flagged 2 by
    // the script, is back in state 1 with no remittance.
    EXPECT_EQ(estado(uno), 4);
    EXPECT_EQ(estado(dos), 1);
    EXPECT_EQ(entero("SELECT IFNULL(RemesaID, 0) FROM Apuntes WHERE ID = ?", {Value::integer(dos)}), 0);

    // A read-only user's script changes nothing.
    srv.setUserReadOnly(true);
    // The read-only script's printed result is not checked; only that uno's state is still 4.
    r = run("? oConta:CargaRemesa(1):VencerGestionCobro(0d20240701)\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(estado(uno), 4);
}

// A process run by a user of the open company, beside other companies of the data folder.
class ProcesoYEmpresas : public ContaTest {
protected:
    // W gets two users, an owner and a read-only one, plus a label, so that a deletion of W or a
    // copy over it shows in contenido. V is left without users.
    void SetUp() override {
        ContaTest::SetUp();
        if (HasFatalFailure()) return;
        // Company dialogs go through login; each case sets its typed pairs and resets its dialog
        // count.
        srv.SetCompanyUi(&login);
        v = nuevaEmpresa("V.db");
        w = nuevaEmpresa("W.db");
        // W has users; the session's login (same name and password) would open it silently.
        auto ds = srv.NuevaConexion(pathToAnsi(w));
        ASSERT_TRUE(ds->Connect());
        ds->Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) VALUES "
                    "('1', 'DUENO', ?, 1, 0, 0), ('2', 'LECTOR', ?, 0, 1, 0)",
                    {Value::text(passwordDigest("DUENO", "x")), Value::text(passwordDigest("LECTOR", "y"))});
        ds->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('DE W')");
        ds->Disconnect();
        // The session login equals W's owner, so the cases can check that a dialog still shows
        // although this login alone would open W.
        srv.setLoginName("DUENO");
        srv.setLoginPassword("x");
    }
    // What W holds that a copy over it would change: its users and its labels.
    std::string contenido(const std::filesystem::path& f) {
        // Opens a fresh connection on each call. The text is the users' names, a bar, then the
        // labels' names, compared whole before and after each case.
        auto ds = srv.NuevaConexion(pathToAnsi(f));
        EXPECT_TRUE(ds->Connect());
        return ds->QueryValue("SELECT (SELECT group_concat(Nombre) FROM Usuarios) || '|' || "
                              "(SELECT group_concat(Nombre) FROM Etiquetas)")
            .asText();
    }
    // Counts .bak files in V's folder: the cases expect one after W is copied over and none
    // otherwise.
    int baks() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(v.parent_path())) n += e.path().extension() == ".bak";
        return n;
    }

    tallyra::test::ScriptedUi login;
    std::filesystem::path v, w;
};

// The cases run in order and share W. The only case that changes W comes last, since each earlier
// case compares W with the text read before the loop.
TEST_F(ProcesoYEmpresas, AProcessDeletesOrReplacesAnotherCompanyOnlyWithThatCompanysLogin) {
    const std::string wAntes = contenido(w);
    struct Case {
        const char* what;
        // typed holds the name and password pairs the login dialog receives, and answers the
        // yes/no replies to questions. An empty typed queue behaves as a cancelled dialog.
        std::string script;
        std::deque<std::pair<std::string, std::string>> typed;
        std::deque<bool> answers;
        const char* answer;  // what the call gave
        bool wIntact;
        int dialogs;
    } cases[] = {
        // The dialog always shows, though the session's login opens W.
        {"delete, dialog cancelled", "? oConta:DestruirEmpresa('W.db')", {}, {true}, ".F.", true, 1},
        {"delete, W's reader", "? oConta:DestruirEmpresa('W.db')", {{"LECTOR", "y"}}, {true}, ".F.", true, 1},
        {"delete, question answered no", "? oConta:DestruirEmpresa('W.db')", {{"DUENO", "x"}}, {false}, ".F.", true, 1},
        {"copy over, cancelled", "? oConta:CopiarEmpresa('Empresa.db', '" + pathToAnsi(w) + "')", {}, {true}, ".F.",
         true, 1},
        {"copy over, confirmed", "? oConta:CopiarEmpresa('Empresa.db', '" + pathToAnsi(w) + "')", {{"DUENO", "x"}},
         {true}, ".T.", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripts.console.text.clear();
        login.dialogs = 0;
        // Queues are replaced, not appended to, so replies left over from one case do not carry
        // into the next.
        login.typed = c.typed;
        ui.answers = c.answers;
        auto r = run(c.script);
        ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
        EXPECT_EQ(scripts.console.text, std::string(c.answer) + "\r\n");
        EXPECT_EQ(login.dialogs, c.dialogs);
        EXPECT_EQ(contenido(w) == wAntes, c.wIntact);
        EXPECT_EQ(baks(), c.wIntact ? 0 : 1);
        // The process goes on as its own user, on its own company.
        EXPECT_EQ(srv.Fichero(), pathToAnsi(root.path() / "Data" / "Empresa.db"));
        EXPECT_EQ(srv.cLoginName(), "DUENO");
    }
    // V has no users: the person's answer alone decides.
    ui.answers = {false};
    // The printed result is not checked here; only whether V.db still exists.
    auto r = run("? oConta:DestruirEmpresa('V.db')");
    EXPECT_TRUE(std::filesystem::exists(v));
    ui.answers = {true};
    scripts.console.text.clear();
    r = run("? oConta:DestruirEmpresa('V.db')");
    EXPECT_EQ(scripts.console.text, ".T.\r\n");
    EXPECT_FALSE(std::filesystem::exists(v));
    // Without a person to answer, nothing is deleted.
    login.typed = {{"DUENO", "x"}};
    // No reply is queued, so the question goes unanswered and W stays, even with the owner's login
    // typed.
    ui.answers = {};
    r = run("? oConta:DestruirEmpresa('W.db')");
    EXPECT_TRUE(std::filesystem::exists(w));
}

// Read-only: both copies, over W and to a new file, answer .F. without any login dialog, with one
// refusal message each.
TEST_F(ProcesoYEmpresas, AReadOnlyUsersProcessCopiesNothingAndNoProcessSetsTheUsersDefaults) {
    const std::string wAntes = contenido(w);
    srv.setUserReadOnly(true);
    login.typed = {{"DUENO", "x"}};
    ui.answers = {true};
    auto r = run("? oConta:CopiarEmpresa('Empresa.db', '" + pathToAnsi(w) + "'), oConta:CopiarEmpresa('Empresa.db', '" +
                 pathToAnsi(root.path() / "Nueva.db") + "')");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(scripts.console.text, ".F. .F.\r\n");
    EXPECT_EQ(login.dialogs, 0);
    EXPECT_EQ(contenido(w), wAntes);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "Nueva.db"));
    EXPECT_EQ(shownIn(ui, msgDerecho(Derecho::Escritura)), 2);

    // A writer's process: the general database's users (every new company's
    // login) are no defaults, nor are they put back into the company; nor
    // are the tables the general database alone holds (the import's rules).
    srv.setUserReadOnly(false);
    // Usuarios and Integridad are each tried. EstablecerDefecto must refuse with its message,
    // RestaurarDefecto must also refuse when given the upper-case name, and General.db must keep
    // its row count.
    for (const std::string tabla : {"Usuarios", "Integridad"}) {
        SCOPED_TRACE(tabla);
        scripts.console.text.clear();
        // Counts the table's rows in General.db through a new connection, once before and once
        // after the script.
        auto general = [&] {
            auto ds = srv.NuevaConexion(pathToAnsi(root.path() / "Data" / "General.db"));
            EXPECT_TRUE(ds->Connect());
            return ds->QueryValue("SELECT COUNT(*) FROM " + tabla).asInteger();
        };
        const auto antes = general();
        r = run("o1 := oConta:DatasetCuentas()\r\n? oConta:EstablecerDefecto(o1, '" + tabla +
                "'), oConta:cErrorMsg, oConta:RestaurarDefecto('" + upperAscii(tabla) + "')");
        ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
        EXPECT_EQ(scripts.console.text, ".F. No es una tabla de valores por defecto .F.\r\n");
        EXPECT_EQ(general(), antes);
    }
}

// The first run keeps the entry object it receives in a public variable. A later run of Dos reads
// it and must fail with "Objeto finalizado", since handed-out objects end with the run that
// received them.
TEST_F(ContaTest, ObjectsHandedOutEndWithTheRun) {
    auto r = run("PUBLIC oGuardado\r\nFUNCTION Uno()\r\n   oGuardado := oConta:NuevoAsiento()\r\nRETURN NIL\r\n"
                 "FUNCTION Dos()\r\nRETURN oGuardado:cDiario\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    // Runs the same process text again, this time naming Dos.
    r = run(r.texto, "Dos");
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::ErrorEjecucion);
    EXPECT_NE(proceso.oScript().cError.find("Objeto finalizado"), std::string::npos) << proceso.oScript().cError;
    // Outside a run there is no oConta.
    EXPECT_EQ(scripts.engine.variable("OCONTA"), nullptr);
}

}  // namespace
}  // namespace tallyra::scripting::test
