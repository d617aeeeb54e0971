// Random work on the books (azar.h): a few fixed seeds of bounded length in
// every run, the shortest failing lists the long runs found kept as cases of
// their own, and, by hand, any seeds and length (docs/reliability.md):
//
//   TALLYRA_AZAR_SEMILLAS=1-200 TALLYRA_AZAR_PASOS=400 test_libros --gtest_filter=Azar.SemillasDadas
//
// TALLYRA_AZAR_SIN leaves kinds of step out ("Segunda,ImpExp"),
// TALLYRA_AZAR_REGISTRO tells what each step of each seed did, and
// TALLYRA_AZAR_LISTA replays one list ("FacturaNueva/123 EfectoEstado/9")
// telling what each step did.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "libros/azar.h"
#include "libros/libros_fixture.h"

using namespace tallyra;
using namespace tallyra::libros;

namespace {

// Fixture that prepares one company file per test and builds a Conductor on its path. The
// Conductor runs lists of steps on that file and gives back a finding when one breaks the books.
// The three tests differ only in where their lists come from: fixed seeds, kept texts or the
// environment.
class Azar : public test::DataRootTest {
protected:
    // The step kinds are registered first. Then the base company is made and its books are
    // prepared through a connection of its own, which is closed before the Conductor is given the
    // file's path.
    void SetUp() override {
        DataRootTest::SetUp();
        registraAsientoContable();
        registraFacturaContable();
        registraCartera();
        registraRemesas();
        base = nuevaEmpresa("Base.db");
        test::Servicios srv;
        auto ds = srv.NuevaConexion(pathToAnsi(base));
        // If the connection fails, this ASSERT ends SetUp and gtest skips the test body, so
        // conductor stays empty and TearDown's reset has nothing to destroy.
        ASSERT_TRUE(ds->Connect());
        // preparaLibros runs on the base file once per test, before any step of any list, through
        // a connection separate from the Conductor.
        preparaLibros(*ds);
        ds->Disconnect();
        conductor = std::make_unique<Conductor>(base, general());
    }
    void TearDown() override {
        // The Conductor is destroyed first, while the data root holding its file still exists;
        // DataRootTest's own teardown runs after it.
        conductor.reset();
        DataRootTest::TearDown();
    }

    // Runs the list; on a finding, cuts it down and tells the seed, the
    // shortest list, what each of its steps did and what broke.
    void sinHallazgos(const std::vector<Paso>& pasos, const std::string& origen) {
        // ejecuta gives back nothing when every step kept the books. Otherwise it gives a finding
        // with the zero-based step that broke, the rule and a text, which is why the report below
        // adds one to the step.
        auto h = conductor->ejecuta(pasos);
        if (!h) return;
        // reduce is given the full list and its finding and returns a shorter list. That shorter
        // list, not the full one, is what the report prints as text.
        const std::vector<Paso> corta = conductor->reduce(pasos, *h);
        std::vector<std::string> registro;
        // The shortest list is run once more only to gather its per-step log. If that replay finds
        // nothing, the report falls back on the first finding's text.
        auto final = conductor->ejecuta(corta, &registro);
        std::ostringstream t;
        // The report leads with the origin (a seed or a case description) and the breaking step of
        // the full run, then the shortest list and its length.
        t << origen << ": step " << h->paso + 1 << " broke " << h->regla << "\n"
          << "shortest list (" << corta.size() << " steps): " << textoPasos(corta) << "\n";
        // Each logged step of the shortest list's replay is indented under it.
        for (const std::string& l : registro) t << "  " << l << "\n";
        t << (final ? final->texto : h->texto);
        // ADD_FAILURE is non-fatal, so a loop over seeds or cases goes on to the next one after a
        // finding.
        ADD_FAILURE() << t.str();
    }

    // The company file SetUp prepares; the Conductor is built from this path.
    std::filesystem::path base;
    // Built fresh in each test's SetUp and reset in TearDown.
    std::unique_ptr<Conductor> conductor;
};

// Reads TALLYRA_AZAR_SIN as comma-separated kind names; "Segunda,ImpExp" gives two names, each
// turned into a TipoPaso by pasoDeNombre. A name it does not recognise adds nothing, and an unset
// variable gives an empty set.
std::set<TipoPaso> sinTipos() {
    std::set<TipoPaso> sin;
    if (const char* v = std::getenv("TALLYRA_AZAR_SIN")) {
        std::stringstream in(v);
        std::string w;
        while (std::getline(in, w, ','))
            if (auto t = pasoDeNombre(w)) sin.insert(*t);
    }
    return sin;
}

// A few seeds of bounded length, every run: the books hold whatever roads
// they take.
TEST_F(Azar, FixedSeedsKeepTheBooks) {
    // Three fixed seeds of 200 steps each. The left-out kinds from TALLYRA_AZAR_SIN are not passed
    // here, only in SemillasDadas.
    for (std::uint32_t semilla : {11u, 23u, 37u}) {
        // SCOPED_TRACE tags any failure inside the loop body with the seed, besides the origin
        // sinHallazgos's report already leads with.
        SCOPED_TRACE("seed " + std::to_string(semilla));
        sinHallazgos(pasosDeSemilla(semilla, 200), "seed " + std::to_string(semilla));
    }
}

// The shortest failing lists the long runs found, each kept once its fault
// was mended: they must keep the books now.
TEST_F(Azar, KeptListsKeepTheBooks) {
    // Each case pairs a description of what its list exercises with the list's text. The text is
    // space-separated tokens, each a kind name, a slash and a number, turned into steps by
    // pasosDeTexto.
    const struct {
        const char* caso;
        const char* lista;
    } casos[] = {
        {"a receivable of a sent remittance collected alone in the portfolio",
         "FacturaNueva/4257358743 EfectoEstado/2178848291 FacturaNueva/3203593247 FacturaNueva/1450298607 "
         "RemesaNueva/2304845175 AsientoNuevo/1317443128 FacturaNueva/3171802159 RemesaPaso/2127163930 "
         "FacturaNueva/4165103266 EfectoEstado/150284597"},
        {"a payable of a sent payment remittance paid alone in the portfolio",
         "AsientoNuevo/1739619185 FacturaNueva/2874844047 FacturaNueva/2365619873 FacturaNueva/3740834380 "
         "FacturaNueva/4234675939 FacturaNueva/1316363983 FacturaNueva/794018303 RemesaNueva/2839552156 "
         "Cierra/279982213 FacturaNueva/3243520394 RemesaPaso/2092770221 EfectoEstado/3351731749"},
        {"a payment that settled its item saved again with another amount",
         "FacturaNueva/3889298178 Cobro/3681048725 EfectoEstado/1100713985 AsientoCambia/1060765464"},
        {"the entry of a posted amortization row saved with another account", "Amortiza/1334733438 AsientoCambia/3119337156"},
        {"the entry of a posted amortization row saved with another amount", "Amortiza/718303334 AsientoCambia/859984799"},
        {"a user process's collection settling an item for less than the line it carries",
         "FacturaNueva/1325818484 Proceso/3456302900"},
        {"the opening entry of a close that stands saved with another account",
         "AsientoNuevo/83645520 EfectoEstado/833720247 EfectoEstado/969428760 Cierra/2093245104 AsientoCambia/4245914950"},
        {"the journal day of the opening entry of a close that stands deleted",
         "FacturaNueva/3083150174 AsientoNuevo/2723719310 EfectoEstado/1248598166 EfectoEstado/4104871381 "
         "Cierra/3772804924 DiarioBorra/339540733"},
        {"the journal day of the opening entry of a close that stands deleted by a user process",
         "AsientoNuevo/2486180391 EfectoEstado/1236668993 AsientoNuevo/2723719310 EfectoEstado/4104871381 "
         "Cierra/3772804924 Proceso/1791122084"},
        {"the entry of a posted amortization row moved to another year by a user process",
         "Cierra/2734634175 Amortiza/2327593666 AnulaCierre/3573128169 Proceso/4254085285"},
        {"a user process's payment settling a received credit note's line with a line of another amount",
         "FacturaNueva/3450577829 Proceso/305104938"},
        {"the opening entry of a close that stands saved in another journal",
         "Amortiza/718303334 Cierra/2093245104 AsientoCambia/17"},
        {"a line of the opening entry of a close that stands un-ticked, then settled by a bank statement's rule",
         "AsientoNuevo/1466234469 Amortiza/2235629638 EfectoEstado/286430122 EfectoEstado/2132696627 "
         "AsientoNuevo/2579004575 Cobro/1860866713 AsientoBorra/1319230129 FacturaNueva/183355624 "
         "EfectoDeshaz/469243924 AsientoNuevo/4033636169 EfectoEstado/1455588178 EfectoEstado/4229720247 "
         "FacturaNueva/1060071181 Segunda/2884313949 Cierra/191727138 FacturaNueva/590572176 "
         "EfectoEstado/3531140918 FacturaNueva/458664085 Cobro/3100133057 Segunda/2678276176 "
         "AsientoNuevo/3855404404 FacturaNueva/2771428829 FacturaNueva/3174382127 Conciliado/3055397087 "
         "EfectoEstado/2694441632 FacturaCambia/927599596 Cobro/3162389775 AsientoNuevo/2640298355 "
         "Banco/2907654804 FacturaNueva/3252960673 Cobro/2907212325 Conciliado/2723271777 "
         "AsientoNuevo/2574620976 Banco/1051125957"},
        {"a user process's entry settling a portfolio merge's line on the renegotiated bills' sub-account",
         "AsientoNuevo/4000161881 FacturaNueva/2660728081 EfectoEstado/897860082 AsientoNuevo/2268796960 "
         "AsientoNuevo/887842347 FacturaNueva/1489164631 FacturaNueva/4255636631 Segunda/908658380 "
         "Cierra/172389834 Cierra/2387854048 AsientoNuevo/2046610224 FacturaNueva/3510611713 "
         "Segunda/1424608202 FacturaNueva/1815458875 Segunda/2402069081 FacturaNueva/2721332987 "
         "EfectoEstado/3443451382 EfectoEstado/2438945172 FacturaNueva/1950580119 Fusion/3281865028 "
         "FacturaNueva/1261818201 Banco/3264879170 FacturaNueva/1326471209 EfectoEstado/540223793 "
         "AsientoNuevo/1008470566 EfectoEstado/3988894392 FacturaNueva/814862742 Cobro/1340011737 "
         "Cobro/2063591142 FacturaNueva/3260810277 Proceso/747763209"},
        {"a bank's lines reassigned into a portfolio sub-account",
         "AsientoNuevo/550290313 EfectoEstado/1484172013 FacturaNueva/729416111 Reasigna/127995867"},
        {"a portfolio sub-account's lines reassigned to a customer's account, the operations' entries with them",
         "FacturaNueva/3266659742 AsientoNuevo/2207763745 EfectoEstado/1555535004 EfectoEstado/2319796024 "
         "EfectoEstado/612459529 Reasigna/311652007"},
        {"the open year's lines of an account reassigned, the opening entry of a standing close with them",
         "Amortiza/2816324896 Cierra/3848948825 Reasigna/1062985181"},
        {"a customer's debit lines reassigned to a bank, a bill's line among them",
         "Amortiza/414133729 FacturaNueva/249304532 FacturaNueva/3811560243 FacturaNueva/2214913190 "
         "Cobro/776597410 FacturaNueva/1589316619 AsientoNuevo/3172590353 Proceso/1731026904 "
         "EfectoEstado/1175905228 FacturaNueva/98884979 EfectoEstado/1864983620 Cobro/1856387397 "
         "Reasigna/3672720867 EfectoDeshaz/3323103637"},
        {"an expense account reassigned into a portfolio sub-account over a regularized year (its lines add up to nothing)",
         "FacturaNueva/2441717999 EfectoEstado/3278857372 AsientoNuevo/3767920152 "
         "AsientoNuevo/1072314405 AsientoNuevo/3121365573 FacturaNueva/4209450221 "
         "AsientoBorra/1571354163 FacturaNueva/592705336 FacturaNueva/3844036374 Amortiza/571716824 "
         "FacturaNueva/2456355412 RemesaNueva/3701844569 Segunda/411831476 RemesaPaso/2090951794 "
         "FacturaNueva/722753628 AsientoNuevo/2528857550 FacturaCambia/320555092 EfectoEstado/950953643 "
         "EfectoEstado/1650576749 FacturaNueva/1009758456 AsientoNuevo/2179722017 EfectoEstado/172738806 "
         "AsientoNuevo/2373627637 AsientoNuevo/2497488337 FacturaNueva/1329987729 "
         "FacturaNueva/1402680060 AsientoNuevo/540990434 Cierra/2170031561 AsientoNuevo/1069300319 "
         "FacturaNueva/2126733937 Segunda/3715935526 Reasigna/100132903 DiarioBorra/3758065112"},
        {"a cash-basis payment imported naming another invoice's entry, then that invoice's journal day deleted",
         "Amortiza/780096845 FacturaNueva/1316867362 AsientoNuevo/120101496 Segunda/88381435 "
         "AsientoNuevo/718606618 DiarioBorra/3233180102 AsientoNuevo/659551980 FacturaNueva/877825404 "
         "FacturaNueva/1631321986 Regulariza/1082565380 FacturaNueva/2893340625 FacturaNueva/579340232 "
         "AsientoNuevo/4193951845 FacturaCambia/2756741767 EfectoEstado/2399230071 "
         "AsientoNuevo/1462722802 EfectoEstado/2690633675 AsientoNuevo/2559046705 EfectoDeshaz/15332344 "
         "AsientoNuevo/1472658895 FacturaNueva/890435050 AsientoNuevo/2011907433 AsientoNuevo/3723773852 "
         "AsientoNuevo/560945550 FacturaCambia/3880849366 AsientoNuevo/3441535351 "
         "FacturaNueva/2364243477 ImpExp/3822864770 EfectoEstado/3285385696 DiarioBorra/3928009412"},
        {"a cash-basis invoice's payment on the spot imported as one by hand, then the invoice saved with a lower total",
         "FacturaNueva/1368072513 FacturaNueva/471291926 FacturaNueva/4278152256 FacturaNueva/1935288292 "
         "FacturaNueva/3867524881 FacturaNueva/1305412801 FacturaNueva/3473493537 "
         "FacturaNueva/3309934075 FacturaNueva/2311885774 FacturaNueva/2674751115 "
         "FacturaNueva/2065532508 FacturaNueva/263140519 FacturaNueva/2429282523 FacturaNueva/3264750655 "
         "FacturaNueva/3643863308 FacturaNueva/3960260213 FacturaNueva/1042509564 "
         "FacturaNueva/4001292723 FacturaNueva/815718046 ImpExp/3584398594 FacturaNueva/1986443890 "
         "FacturaCambia/3994297674"},
        {"a discount remittance's debt account reassigned to sales, then the remittance expired",
         "FacturaNueva/1471255300 FacturaNueva/482184563 FacturaNueva/589807505 CuotaBorra/2787863594 "
         "AsientoNuevo/1629551731 AsientoNuevo/1492812754 FacturaNueva/2381144826 FacturaNueva/564276329 "
         "EfectoEstado/588161893 RemesaNueva/2718896329 FacturaNueva/1526086386 FacturaNueva/1936060318 "
         "FacturaNueva/1791900429 FacturaNueva/1857689546 FacturaNueva/3653989004 "
         "FacturaNueva/1019911647 RemesaNueva/879161301 AsientoNuevo/272643397 EfectoEstado/2294968103 "
         "EfectoEstado/3211998333 FacturaNueva/2869110956 FacturaNueva/2664863028 "
         "FacturaNueva/1457213683 EfectoEstado/2370553146 AsientoNuevo/3343151460 "
         "FacturaNueva/3355797883 AsientoNuevo/3277326557 RemesaNueva/2228747871 EfectoEstado/3197726629 "
         "FacturaNueva/1231878464 RemesaPaso/1753196210 FacturaNueva/225256087 RemesaNueva/3754524150 "
         "RemesaPaso/2609470140 Segunda/25358982 FacturaNueva/3243972306 Amortiza/503415144 "
         "FacturaNueva/2390147102 RemesaPaso/2562655356 FacturaNueva/2678877009 RemesaNueva/3059235140 "
         "FacturaNueva/791123447 FacturaNueva/3877869640 FacturaNueva/1151328485 EfectoEstado/3159997515 "
         "EfectoEstado/2204287413 RemesaPaso/2301133389 RemesaNueva/1937929362 Reasigna/1543822800 "
         "Cierra/3775383156 RemesaPaso/1249581221"},
        {"a portfolio merge's entry saved again with its renegotiated sub-account's line on another account",
         "FacturaNueva/2494298267 EfectoEstado/1062635838 EfectoEstado/3005130314 EfectoEstado/281592851 "
         "FacturaNueva/2756246565 Segunda/2029780551 EfectoDeshaz/3571146209 Segunda/3905755475 "
         "FacturaNueva/2040827721 FacturaNueva/22950002 FacturaNueva/2161392818 EfectoEstado/133571935 "
         "FacturaNueva/1766188290 EfectoDeshaz/221366093 EfectoEstado/29078176 FacturaNueva/3502833407 "
         "AsientoNuevo/1622008256 EfectoEstado/1424757060 EfectoDeshaz/512372578 AsientoNuevo/1492900706 "
         "Cobro/2970605385 AsientoNuevo/163198072 FacturaNueva/2947845536 EfectoEstado/4189070777 "
         "AsientoNuevo/1660537474 Cobro/2879419706 AsientoBorra/1031255404 AsientoBorra/1567704013 "
         "FacturaNueva/3635635012 FacturaNueva/1678631880 RemesaNueva/2196483079 AsientoNuevo/3841777270 "
         "AsientoNuevo/4218593807 RemesaPaso/1881641628 FacturaNueva/2047791029 AsientoNuevo/3199306517 "
         "Fusion/2589341848 EfectoDeshaz/1430203971 FacturaNueva/3072843569 FacturaNueva/2089163371 "
         "Cobro/2784473193 RemesaPaso/3998978649 EfectoEstado/3818503556 AsientoCambia/3325886769"},
        // Found by the runs before the rules of the books were kept in one
        // place each: every one is refused now, or leaves the books whole.
        {"an entry deleted after its year was closed", "AsientoNuevo/3661009027 Cierra/1461105840 AsientoBorra/3485198372"},
        {"an invoice deleted after its year was closed",
         "FacturaNueva/3404644739 Cierra/3028073242 FacturaBorra/3120624590"},
        {"a journal day of a closed year deleted", "FacturaNueva/3352920790 Cierra/3947171018 DiarioBorra/454376421"},
        {"an invoice saved into a closed year", "Cierra/3493985990 FacturaNueva/2009459738"},
        {"a second program closes the year while this one posts into it", "Segunda/2709400620"},
        {"the undo of a close while a collection of the next year settles an item",
         "FacturaNueva/521102280 Cierra/80522091 Cobro/128317356 AnulaCierre/103001404"},
        {"a collection saved again without lines by a user process",
         "AsientoNuevo/2943242223 Cobro/1859276511 Proceso/3469990638"},
        {"an invoice's entry saved again without lines by a user process", "FacturaNueva/2051412994 Proceso/1396248859"},
        {"the cash-basis flag changed on an invoice by a user process", "FacturaNueva/737335976 Proceso/2813746877"},
        {"the cash-basis flag changed on an invoice with payments",
         "FacturaNueva/1655337818 FacturaCambia/2732782393 Cobro/3519108257 FacturaCambia/2195315457"},
        {"the entry of a bill's operation deleted", "FacturaNueva/952774788 EfectoEstado/2632942486 AsientoBorra/638080873"},
        {"the entry of a bill's operation saved with another account",
         "FacturaNueva/833064328 EfectoEstado/3747792998 AsientoCambia/1978624004"},
        {"the journal day of a bill's operation deleted",
         "FacturaNueva/1956636131 EfectoEstado/748816464 DiarioBorra/2809712486"},
        {"an invoice saved here after a second program took its bill into the portfolio",
         "FacturaNueva/781717372 Segunda/357981935"},
        {"a bank statement's collection settling an item another entry settled", "FacturaNueva/1728450053 Banco/148240882"},
        {"a settled line unticked", "AsientoNuevo/1693476857 Cobro/3729159996 Conciliado/2471212320"},
        {"a label renamed to one the catalogue lacks", "AsientoNuevo/1290249776 Defectos/1994521043"},
        {"the labels' defaults put back while entries carry one", "AsientoNuevo/800769105 Defectos/2606487778"},
        {"the journals' defaults put back while entries use one", "AsientoNuevo/1685558847 Defectos/737423949"},
        {"a posted amortization row's entry changed by the table import", "ImpExp/1185208152"},
        {"a bill's history changed by the table import",
         "FacturaNueva/973481703 EfectoEstado/1251525446 ImpExp/107565041"},
        {"a bill operation's entry changed by the table import",
         "AsientoNuevo/83645520 EfectoEstado/969428760 ImpExp/398626605"},
        {"a cash-basis payment's entry changed by the table import", "FacturaNueva/2861199997 ImpExp/3437356178"},
        {"an invoice's base changed by the table import", "FacturaNueva/2950514502 ImpExp/2748222240"},
        {"a line's entry changed by the table import",
         "FacturaNueva/89128932 FacturaNueva/108111773 AsientoBorra/2943597988 ImpExp/3507278180"},
        {"a line's amount changed by the table import", "AsientoNuevo/1943311084 ImpExp/3621302100"},
        {"the rest of an item settled in part, collected later, records its cash-basis payment on its own "
         "invoice, not on another one the first collection paid",
         "FacturaNueva/111352301 FacturaNueva/638080873 AsientoNuevo/1628696982 FacturaNueva/2048026835 "
         "AsientoNuevo/3548715984 FacturaNueva/3737248154 Cobro/986012942 Cobro/1602199131"},
        {"a cash-basis invoice collected after its year-end deemed payment records nothing more",
         "FacturaNueva/2048026835 Cierra/3091034462 Cierra/638559958 Cobro/3222313229"},
        {"a doubtful bill collected by matching its line of the doubtful sub-account",
         "FacturaNueva/2943597988 FacturaNueva/735464173 FacturaNueva/171623503 EfectoEstado/1644393138 "
         "FacturaNueva/2733708654 EfectoEstado/2504039185 Cobro/2249750618"},
        {"a doubtful bill collected in part by matching: the rest reopened on the sub-account",
         "AsientoNuevo/1275489687 FacturaNueva/3320335578 EfectoEstado/3534918145 Cobro/157113910"},
        {"a renegotiation undone, then the doubtful sub-account collected in two parts",
         "AsientoNuevo/4040056176 EfectoEstado/646897764 EfectoEstado/2292901024 EfectoEstado/2357075938 "
         "EfectoDeshaz/1551502141 Cobro/937243497 Cobro/3751454827"},
    };
    // Cases run one after another in this single test. A finding in one is reported under its
    // description, and the rest still run.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The description is both the trace and the origin the report leads with.
        sinHallazgos(pasosDeTexto(c.lista), c.caso);
    }
}

// Seeds by hand (TALLYRA_AZAR_SEMILLAS "a-b" or "a,b,c"; TALLYRA_AZAR_PASOS
// steps each, 300 by default), or one list (TALLYRA_AZAR_LISTA).
TEST_F(Azar, SemillasDadas) {
    // A list in TALLYRA_AZAR_LISTA takes precedence over the seeds. It is replayed as given, with
    // no reduce, and its per-step log is printed whether or not it breaks a rule.
    if (const char* lista = std::getenv("TALLYRA_AZAR_LISTA")) {
        std::vector<std::string> registro;
        // Only one run, with the log gathered in that same run.
        auto h = conductor->ejecuta(pasosDeTexto(lista), &registro);
        for (const std::string& l : registro) std::cout << l << "\n";
        // The step is printed one-based, as in sinHallazgos's report.
        if (h) ADD_FAILURE() << "step " << h->paso + 1 << " broke " << h->regla << ":\n" << h->texto;
        return;
    }
    const char* v = std::getenv("TALLYRA_AZAR_SEMILLAS");
    // GTEST_SKIP returns from the test body, so a plain run of the suite skips this test unless
    // one of the two variables is set.
    if (!v) GTEST_SKIP() << "TALLYRA_AZAR_SEMILLAS not set";
    std::vector<std::uint32_t> semillas;
    std::string s(v);
    // A '-' marks an inclusive range: "1-3" gives seeds 1, 2 and 3, and a start above the end
    // gives none. std::stoul throws on a part that is not a number, and gtest reports that as an
    // error of this test.
    if (const std::size_t guion = s.find('-'); guion != std::string::npos) {
        for (std::uint32_t i = static_cast<std::uint32_t>(std::stoul(s.substr(0, guion)));
             i <= static_cast<std::uint32_t>(std::stoul(s.substr(guion + 1))); ++i)
            semillas.push_back(i);
    } else {
        // Without a '-' the value is a comma list, so "5,9" gives two seeds and a lone "7" gives
        // one.
        std::stringstream in(s);
        std::string w;
        while (std::getline(in, w, ',')) semillas.push_back(static_cast<std::uint32_t>(std::stoul(w)));
    }
    // Steps per seed default to 300 when the variable is unset; std::atoi turns a value that is
    // not a number into 0.
    const int pasos = std::getenv("TALLYRA_AZAR_PASOS") ? std::atoi(std::getenv("TALLYRA_AZAR_PASOS")) : 300;
    // Of the three tests, only this one reads the kinds to leave out.
    const std::set<TipoPaso> sin = sinTipos();
    for (std::uint32_t semilla : semillas) {
        // The time printed for a seed covers the optional log run as well as the checked run.
        const auto t0 = std::chrono::steady_clock::now();
        // With TALLYRA_AZAR_REGISTRO set, the seed's list is drawn and run an extra time only for
        // its log, and that run's finding is dropped. The checked run below draws the list again
        // from the same seed, length and left-out kinds.
        if (std::getenv("TALLYRA_AZAR_REGISTRO")) {
            // What each step did, for a look at how a seed goes.
            std::vector<std::string> registro;
            conductor->ejecuta(pasosDeSemilla(semilla, pasos, sin), &registro);
            for (const std::string& l : registro) std::cout << l << "\n";
        }
        // The checked run: a finding is cut down and reported, then the loop goes on to the next
        // seed.
        sinHallazgos(pasosDeSemilla(semilla, pasos, sin), "seed " + std::to_string(semilla));
        // Flushed after each seed, so progress shows while a long range is still running.
        std::cout << "seed " << semilla << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count()
                  << " ms\n"
                  << std::flush;
    }
}

}  // namespace
