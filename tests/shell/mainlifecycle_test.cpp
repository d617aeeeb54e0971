// The main window's start-up and shutdown without a window: the order of the
// steps, the settings read at start and written at exit (a file that cannot
// be read left as it is, and the exit saying so), the company reopened,
// a failing upgrade check that does not stop the start, the shortcut entries
// and the "/INTERNAL" argument; and the small rules of the page functions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/platform.h"
#include "framework/report.h"
#include "services/companyui.h"
#include "framework/reportprint.h"
#include "shell/mainlifecycle.h"
#include "shell/settingsvalues.h"
#include "shell/pagefuncs.h"
#include "test_support/files.h"
#include "test_support/ilegible.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

// Records the name of each fake call in order. at gives the index of a step's first occurrence, or
// -1 when absent, for the order checks below.
struct Log {
    std::vector<std::string> steps;
    void add(std::string s) { steps.push_back(std::move(s)); }
    bool has(const std::string& s) const { return std::find(steps.begin(), steps.end(), s) != steps.end(); }
    long at(const std::string& s) const {
        auto it = std::find(steps.begin(), steps.end(), s);
        return it == steps.end() ? -1 : it - steps.begin();
    }
};

// The window's side of the company operations; only handed over here.
class NoCompanyUi : public CompanyUi {
public:
    void setTitle(const std::string&) override {}
    bool closePages() override { return true; }
    // Every login is declined and every choice returns -1.
    bool login(TContaServicios&, const std::string&, const std::string&) override { return false; }
    long choose(const std::string&, int, const std::vector<Column>&, const std::vector<std::vector<std::string>>&) override {
        return -1;
    }
};

// Stands in for the main window, turning each call the lifecycle makes into a logged step.
// installed is what printers() reports, and currentPrinter is always "Tinta".
class FakeWindow : public MainWindowPort {
public:
    explicit FakeWindow(Log& log) : log(log) {}
    Log& log;
    NoCompanyUi companyUi_;
    CompanyUi* companyUi() override { return &companyUi_; }
    std::vector<std::string> installed = {"Laser", "Tinta"};
    std::vector<std::string> procCaptions, procFiles;
    std::vector<bool> procRunAtOnce;
    bool internal = false;
    void restoreWindowState(const std::string& s) override { log.add("restore:" + s); }
    // Starts at 230 and is returned by splitterPosition, so the exit writes 230 when no saved
    // position was applied.
    int splitter = 230;
    void setSplitterPosition(int left) override {
        log.add("splitter:" + std::to_string(left));
        splitter = left;
    }
    void placeDefault() override { log.add("placeDefault"); }
    std::vector<std::string> printers() override { return installed; }
    std::string currentPrinter() override { return "Tinta"; }
    void applyScaling(bool automatic, double percent) override {
        log.add("scale:" + std::string(automatic ? "auto" : std::to_string(static_cast<int>(percent))));
    }
    void hideControls() override { log.add("hideControls"); }
    void installHelpAndKeys() override { log.add("keys"); }
    void showSplash() override { log.add("splash"); }
    // Flattens the shortcut files into parallel vectors that the tests compare directly.
    void setUserProcs(const std::vector<std::string>& c, const std::vector<ProcFile>& f) override {
        procCaptions = c;
        for (const ProcFile& p : f) {
            procFiles.push_back(p.file);
            procRunAtOnce.push_back(p.runAtOnce);
        }
        log.add("userProcs");
    }
    void showInternalButton(bool visible) override { internal = visible; }
    void updateTitle() override { log.add("title"); }
    void closeAllPages() override { log.add("closePages"); }
    // A fixed state string that the exit is expected to store as the window coordinates.
    std::string windowState() override { return "ESTADO"; }
    int splitterPosition() override { return splitter; }
    void saveNotesWindow() override { log.add("notes"); }
};

// Stands in for the services layer. open holds the current company file, and HayEmpresaActiva and
// FicheroEmpresa answer from it. DBVersion 13 is what appears as "errorlog:13" in the start order.
class FakeServices : public ShellServices {
public:
    explicit FakeServices(Log& log) : log(log) {}
    Log& log;
    bool upgradeFails = false;
    std::string open;
    bool Conectar() override {
        log.add("conectar");
        return true;
    }
    // When upgradeFails is set, the check fails with the error text "sin permiso".
    bool CheckActualizacion(std::string& error) override {
        log.add("upgrade");
        if (upgradeFails) error = "sin permiso";
        return !upgradeFails;
    }
    bool AbrirEmpresa(const std::string& f) override {
        log.add("abrir:" + f);
        open = f;
        return true;
    }
    bool CerrarEmpresa() override {
        open.clear();
        return true;
    }
    bool SeleccionarEmpresa() override { return false; }
    void Terminar() override { log.add("terminar"); }
    // Logs whether the lifecycle handed over a UI pointer or a null one.
    void SetCompanyUi(CompanyUi* ui) override { log.add(ui ? "companyUi" : "noCompanyUi"); }
    bool HayEmpresaActiva() override { return !open.empty(); }
    std::string FicheroEmpresa() override { return open; }
    int Periodo() override { return 2024; }
    DataConnection* oDSEmp() override { return nullptr; }
    bool EstablecerDefecto(const DataSet&) override { return false; }
    int DBVersion() override { return 13; }
    bool lUserReadOnly() override { return false; }
    bool lUserAdmin() override { return true; }
    bool lUserSuper() override { return true; }
    bool lUserNoExport() override { return false; }
    std::int32_t FecRangoIni() override { return kEmptyDay; }
    std::int32_t FecRangoFin() override { return kEmptyDay; }
    bool GrabaRangoTrabajo(std::int32_t, std::int32_t) override { return true; }
    bool ExisteAsiento(std::int64_t) override { return false; }
    bool ExisteFacturaEnAsiento(std::int64_t) override { return false; }
};

class Lifecycle : public ::testing::Test {
protected:
    // Points the data root at this test's temporary folder.
    void SetUp() override { setDataRoot(dir.path()); }
    // The services factory runs only when the lifecycle calls it. It stores the new object in
    // services so a test can change the open company after start, and it copies upgradeFails at
    // that moment, so the flag must be set before start.
    std::unique_ptr<MainLifecycle> make() {
        auto lc = std::make_unique<MainLifecycle>(window, [this] {
            auto s = std::make_unique<FakeServices>(log);
            services = s.get();
            s->upgradeFails = upgradeFails;
            return s;
        });
        // The data root hook only logs and returns rootReady, so a test can make the start stop at
        // its first step.
        lc->prepareDataRoot = [this] {
            log.add("prepare");
            return rootReady;
        };
        lc->sendErrorLog = [this](int v) { log.add("errorlog:" + std::to_string(v)); };
        return lc;
    }
    // Returns a new UserSettings object. Tests call it after shutdown to see what the exit wrote.
    UserSettings settings() { return UserSettings(); }
    TempDir dir;
    Log log;
    FakeWindow window{log};
    FakeServices* services = nullptr;
    bool upgradeFails = false;
    bool rootReady = true;
    // Captures messages instead of showing them, so tests can count and inspect them.
    ScopedRecordingInteraction ui;
};

TEST_F(Lifecycle, FirstStartWithoutSettingsThenExitWritesTheDefaults) {
    auto lc = make();
    lc->start({});
    // The order of the start-up.
    std::vector<std::string> order = {"prepare", "companyUi", "errorlog:13", "placeDefault", "scale:100",
                                      "hideControls", "keys", "conectar", "upgrade", "title", "splash"};
    // Each listed step must appear strictly later than the one before it.
    long last = -1;
    for (const std::string& step : order) {
        SCOPED_TRACE(step);
        long at = log.at(step);
        EXPECT_GT(at, last);
        last = at;
    }
    // With no saved company, nothing is opened.
    EXPECT_FALSE(std::any_of(log.steps.begin(), log.steps.end(),
                             [](const std::string& s) { return s.rfind("abrir:", 0) == 0; }));
    // With no saved printer, the system's current printer is used.
    EXPECT_EQ(lc->settings.cPrinter, "Tinta");  // the system's current printer
    EXPECT_FALSE(window.internal);
    EXPECT_TRUE(ui.messages.empty());

    // Shutdown closes the pages, then saves notes, then ends the services, which are released
    // afterwards.
    lc->shutdown();
    EXPECT_LT(log.at("closePages"), log.at("notes"));
    EXPECT_LT(log.at("notes"), log.at("terminar"));
    EXPECT_EQ(lc->services(), nullptr);
    UserSettings s = settings();
    ASSERT_TRUE(s.exists());
    EXPECT_EQ(s.frmCoors(), "ESTADO");
    EXPECT_EQ(s.splCoors(), 230);
    EXPECT_EQ(s.escalado(), 100);
    EXPECT_FALSE(s.autoEscalado());
    EXPECT_EQ(s.printerName(""), "Tinta");
    EXPECT_FALSE(s.pijama());
    EXPECT_FALSE(s.autoRefresh());
    EXPECT_EQ(s.empresaFilename(), "");
}

TEST_F(Lifecycle, SettingsRestoreTheWindowAndReopenTheLastCompany) {
    UserSettings s = settings();
    s.setFrmCoors("GEOM");
    s.setSplCoors(180);
    s.setEmpresaFilename("/datos/Empresa1.db");
    s.setEscalado(120);
    s.setAutoEscalado(false);
    s.setPrinterName("Retirada");  // no longer installed: the first printer is chosen
    s.setPijama(true);
    s.setAutoRefresh(true);
    s.ini().writeText("Atajos Script", "1", "Cierre#|#/p/cierre.prg#|#.T.");
    s.ini().writeText("Atajos Script", "2", "Listado#|#/p/listado.hrb");
    // An entry without the separator is dropped, which leaves two shortcuts.
    s.ini().writeText("Atajos Script", "3", "Roto");

    auto lc = make();
    // The arguments are kept upper-cased, and "/internal" makes the internal button visible.
    lc->start({"--x", "/internal"});
    EXPECT_TRUE(log.has("restore:GEOM"));
    EXPECT_TRUE(log.has("splitter:180"));
    EXPECT_FALSE(log.has("placeDefault"));
    EXPECT_TRUE(log.has("scale:120"));
    // The saved company is reopened only after the upgrade check.
    EXPECT_LT(log.at("upgrade"), log.at("abrir:/datos/Empresa1.db"));
    // The login dialog is at hand before the company opens.
    EXPECT_LT(log.at("companyUi"), log.at("conectar"));
    EXPECT_LT(log.at("abrir:/datos/Empresa1.db"), log.at("splash"));
    EXPECT_EQ(lc->settings.cPrinter, "Laser");
    EXPECT_TRUE(lc->settings.lReportPijama);
    EXPECT_TRUE(lc->settings.lAutoRefresh);
    EXPECT_EQ(window.procCaptions, (std::vector<std::string>{"Cierre", "Listado"}));
    EXPECT_EQ(window.procFiles, (std::vector<std::string>{"/p/cierre.prg", "/p/listado.hrb"}));
    EXPECT_EQ(window.procRunAtOnce, (std::vector<bool>{true, false}));
    ASSERT_EQ(lc->userProcs.size(), 2u);
    EXPECT_TRUE(lc->userProcs[0].runAtOnce);
    EXPECT_FALSE(lc->userProcs[1].runAtOnce);
    EXPECT_TRUE(window.internal);
    EXPECT_EQ(lc->arguments(), (std::vector<std::string>{"--X", "/INTERNAL"}));

    // Exit with the company open writes its file; then with none it stays as it was.
    services->open = "/datos/Empresa2.db";
    // A scale changed during the run is what the exit writes.
    lc->settings.nAutoScale = 90;
    lc->shutdown();
    EXPECT_EQ(settings().empresaFilename(), "/datos/Empresa2.db");
    EXPECT_EQ(settings().escalado(), 90);

    // make rebinds services to the new object, so clearing open here means no company is active at
    // this exit.
    auto again = make();
    again->start({});
    services->open.clear();
    again->shutdown();
    EXPECT_EQ(settings().empresaFilename(), "/datos/Empresa2.db");
}

TEST_F(Lifecycle, AFailingUpgradeCheckIsToldAndStartUpGoesOn) {
    // The company is saved before make, so the start tries to reopen it even though the upgrade
    // check fails.
    settings().setEmpresaFilename("/datos/E.db");
    upgradeFails = true;
    auto lc = make();
    lc->start({});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "stop");
    EXPECT_EQ(ui.messages[0].text, "Error de instalaci\xF3n/actualizaci\xF3n: \r\n\r\nsin permiso");
    EXPECT_TRUE(log.has("abrir:/datos/E.db"));
    EXPECT_TRUE(log.has("splash"));
}

// Scale values are held between 75 and 150 and rounded: "400" becomes 150 with factor 1.5, "50"
// becomes 75, and "110.4" becomes 110 with factor 1.1. "212.6" gives a splitter of 213, while 0,
// negatives, 4001 and 99999 are not applied.
TEST_F(Lifecycle, ScaleAndSplitterOutOfTheirRangeAreNeitherUsedNorWrittenBack) {
    struct Case {
        const char* escalado;
        const char* splCoors;
        double factor;     // the application's at start-up
        double escalado2;  // used for the run and written back
        int splitter;      // applied (0: not)
    };
    const std::vector<Case> cases = {
        {"120", "180", 1.2, 120, 180},
        {"90", "200", 1.0, 90, 200},  // below 100 % the program shows at 100 % (a factor below 1 paints nothing)
        {"75", "0", 1.0, 75, 0},
        {"abc", "-5", 1.0, 100, 0},   // no number: the default
        {" ", "nada", 1.0, 100, 0},
        {"400", "99999", 1.5, 150, 0},
        {"50", "4001", 1.0, 75, 0},
        {"110.4", "212.6", 1.1, 110, 213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.escalado) + " / " + c.splCoors);
        // The settings file is removed each round so the previous round's exit cannot feed this
        // one.
        std::filesystem::remove(userSettingsFile());
        ASSERT_TRUE(settings().ini().writeText("Coors", "Escalado", c.escalado));
        ASSERT_TRUE(settings().ini().writeText("Coors", "SplCoors", c.splCoors));
        EXPECT_DOUBLE_EQ(startupScaleFactor(settings()), c.factor);
        log.steps.clear();
        // The window's splitter is reset so that, when none is applied, the exit can be seen
        // writing the window's own 230.
        window.splitter = 230;
        auto lc = make();
        lc->start({});
        EXPECT_EQ(lc->settings.nAutoScale, c.escalado2);
        EXPECT_EQ(log.has("splitter:" + std::to_string(c.splitter)), c.splitter != 0);
        lc->shutdown();
        EXPECT_EQ(settings().escalado(), c.escalado2);
        EXPECT_EQ(settings().splCoors(), c.splitter != 0 ? c.splitter : 230);  // the window's own then
    }
}

TEST_F(Lifecycle, SettingsFilesThatAreNoRegularFilesGiveTheDefaults) {
    // A FIFO would block the first read for ever; it reads as a missing file.
    ASSERT_EQ(::mkfifo(userSettingsFile().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(programSettingsFile().c_str(), 0600), 0);
    // The program settings also fall back to their defaults.
    EXPECT_EQ(ProgramSettings().aeatDirectorio(), ProgramSettings::defaultAeatDirectorio());
    EXPECT_EQ(startupScaleFactor(settings()), 1.0);
    auto lc = make();
    ASSERT_TRUE(lc->start({}));
    EXPECT_TRUE(log.has("placeDefault"));
    EXPECT_TRUE(log.has("scale:100"));
    // Without shortcuts the window is never given a process list.
    EXPECT_FALSE(log.has("userProcs"));
    EXPECT_TRUE(ui.messages.empty());
    // The exit writes a settings file in its place.
    lc->shutdown();
    EXPECT_TRUE(settings().exists());
    EXPECT_EQ(settings().frmCoors(), "ESTADO");
}

// Written, it would hold only what the exit writes: scale, window, last
// company and shortcuts would be lost. The exit leaves it and says why.
TEST_F(Lifecycle, ASettingsFileThatCannotBeReadIsLeftAsItIsAndTheExitSaysSo) {
    // Scale, company and a shortcut are saved so there is content that a rewrite would lose.
    ASSERT_TRUE(settings().setEscalado(120));
    ASSERT_TRUE(settings().setEmpresaFilename("/datos/Empresa1.db"));
    ASSERT_TRUE(settings().ini().writeText("Atajos Script", "1", "Cierre#|#/p/cierre.prg#|#.T."));
    const std::string antes = slurp(userSettingsFile());
    auto lc = make();
    ASSERT_TRUE(lc->start({}));
    // Messages from the start are cleared, so only what the exit says is counted.
    ui.messages.clear();
    std::string dicho;
    {
        // The file is made unreadable only for this scope, and ilegible() confirms it took effect
        // before shutdown runs.
        test::FicheroIlegible cerrado(userSettingsFile());
        ASSERT_TRUE(cerrado.ilegible());
        lc->shutdown();
        // Builds the text expected for an EACCES failure, which the last shown message must equal.
        dicho = msgAjustesNoGuardados(settings().ini(), EACCES);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), dicho);
    EXPECT_EQ(dicho.rfind("No se puede leer el fichero " + pathToAnsi(userSettingsFile()), 0), 0u) << dicho;
    // The file's bytes are the same as before the exit.
    EXPECT_EQ(slurp(userSettingsFile()), antes);
}

TEST_F(Lifecycle, ADataRootThatCannotBeSetUpStopsTheStartBeforeAnythingRuns) {
    rootReady = false;
    auto lc = make();
    EXPECT_FALSE(lc->start({}));
    // Only the data root step ran: no services, window set-up or settings reads happened.
    EXPECT_EQ(log.steps, (std::vector<std::string>{"prepare"}));
    EXPECT_EQ(lc->services(), nullptr);
    EXPECT_FALSE(lc->started());
    // Nothing to write at exit: the settings file is not created.
    lc->shutdown();
    EXPECT_FALSE(settings().exists());
}

TEST(LifecycleRules, ShortcutEntriesArgumentsPrintersAndScale) {
    // Empty entries and entries without a separator are dropped. A third field of ".T." marks
    // run-at-once, while ".F." or no third field leaves it off, and extra fields are ignored.
    std::vector<UserProc> p = parseAtajosScript({"", "Uno", "A#|#a.prg", "B#|#b.prg#|#.T.", "C#|#c.prg#|#.F.#|#x"});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].caption, "A");
    EXPECT_FALSE(p[0].runAtOnce);
    EXPECT_TRUE(p[1].runAtOnce);
    EXPECT_FALSE(p[2].runAtOnce);

    // Shortcuts in the order of their keys, whatever the file's order.
    {
        TempDir d;
        TIni ini(d.path() / "u.ini");
        // Keys written as 10, 2, x, 1 come back as 1, 2, 10, x: numeric keys in numeric order, the
        // others after them.
        for (const char* k : {"10", "2", "x", "1"}) ini.writeText("Atajos Script", k, k);
        EXPECT_EQ(atajosScriptEnOrden(ini), (std::vector<std::string>{"1", "2", "10", "x"}));
    }

    // The argument matches when it contains "/INTERNAL" in any case; "INTERNAL" without the slash,
    // or "/INTERNO", does not match.
    EXPECT_TRUE(hasInternalArgument({"/Internal"}));
    EXPECT_TRUE(hasInternalArgument({"x/INTERNALy"}));
    EXPECT_FALSE(hasInternalArgument({"/INTERNO", "INTERNAL"}));

    // A saved printer that is installed is kept. One that is not installed gives the first
    // installed printer, and with none installed the PDF printer is used.
    EXPECT_EQ(choosePrinter("B", {"A", "B"}), "B");
    EXPECT_EQ(choosePrinter("Z", {"A", "B"}), "A");
    EXPECT_EQ(choosePrinter("Z", {}), kPdfPrinter);  // no printer at all: none that is not there
    EXPECT_EQ(choosePrinter("", {}), kPdfPrinter);
    EXPECT_EQ(choosePrinter(kPdfPrinter, {"A", "B"}), kPdfPrinter);  // the PDF file, kept over a printer

    TempDir dir;
    UserSettings s(dir.path() / "u.ini");
    // automatic starts true to show that startupScaleFactor overwrites it. With no file it becomes
    // false and the factor is 1.0.
    bool automatic = true;
    EXPECT_EQ(startupScaleFactor(s, &automatic), 1.0);  // no file
    EXPECT_FALSE(automatic);
    s.setEscalado(120);
    s.setAutoEscalado(false);
    EXPECT_DOUBLE_EQ(startupScaleFactor(s, &automatic), 1.2);
    // Automatic scaling gives a factor of 1.0 whatever scale is saved.
    s.setAutoEscalado(true);
    EXPECT_EQ(startupScaleFactor(s, &automatic), 1.0);
    EXPECT_TRUE(automatic);
    s.setAutoEscalado(false);
    s.setEscalado(400);
    EXPECT_DOUBLE_EQ(startupScaleFactor(s), 1.5);

    // The third flag adds "Local". An active company shows its file name without the folder,
    // followed by the period in parentheses.
    EXPECT_EQ(mainWindowTitle(false, "", 0, false), "Tallyra - Ninguna empresa activa");
    EXPECT_EQ(mainWindowTitle(true, "/d/Data/Acme.db", 2024, true), "Tallyra Local - Acme.db (2024)");
    EXPECT_EQ(mainWindowTitle(false, "", 0, true), "Tallyra Local - Ninguna empresa activa");
}

TEST(PageRules, ControlLettersValueBoundsAndEmptyReportRows) {
    // Letters match in either case, while unknown letters and digits give an empty command.
    EXPECT_EQ(controlLetterCommand('d'), "Apuntes");
    EXPECT_EQ(controlLetterCommand('U'), "Cuentas");
    EXPECT_EQ(controlLetterCommand('i'), "-");
    EXPECT_EQ(controlLetterCommand('Z'), "");
    EXPECT_EQ(controlLetterCommand('1'), "");

    ScopedRecordingInteraction ui;
    // With no bounds any number passes, and no message is shown.
    EXPECT_TRUE(MSGEDITVALID(Value::number(5)));
    EXPECT_TRUE(MSGEDITVALID(Value::number(5), Value::number(1), Value::number(10)));
    EXPECT_FALSE(MSGEDITVALID(Value::number(0.5), Value::number(1), Value::number(10)));
    EXPECT_EQ(ui.last(), "El l\xEDmite inferior es 1");
    EXPECT_EQ(ui.messages.back().title, "Valor incorrecto");
    // An empty lower bound is skipped, and a date bound is written day-month-year.
    EXPECT_FALSE(MSGEDITVALID(Value::date(dayNumber(2025, 1, 1)), {}, Value::date(dayNumber(2024, 12, 31))));
    EXPECT_EQ(ui.last(), "El l\xEDmite superior es 31-12-2024");
    EXPECT_EQ(ui.messages.size(), 2u);

    // The columns read a and b by reference, so changing them changes the row each check sees.
    XReport r;
    double a = 0, b = 0;
    r.addColumn({"A"}, ReportValue([&] { return Value::number(a); }));
    r.addColumn({"B"}, ReportValue([&] { return Value::number(b); }));
    // Column numbers start at 1. The row passes only when a listed column rounds to non-zero at
    // two decimals: -0.005 rounds to -0.01, so column 2 counts, while column 1 alone stays 0 and
    // the row fails.
    EXPECT_FALSE(REPFILTERFILAVACIA(r, {1, 2}));
    b = 0.004;  // rounds to 0
    EXPECT_FALSE(REPFILTERFILAVACIA(r, {1, 2}));
    b = -0.005;
    EXPECT_TRUE(REPFILTERFILAVACIA(r, {1, 2}));
    EXPECT_FALSE(REPFILTERFILAVACIA(r, {1}));
}

}  // namespace
}  // namespace tallyra
