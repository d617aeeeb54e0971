/*
 * Checks the per-user and per-installation settings files kept in the data root. It covers where
 * they lie, the default each key returns before anything is stored, and that each setter writes
 * the key its getter reads, down to the exact CRLF text of the file. It also covers how the main
 * window's start-up load and exit save use these files. Each test gets a fresh temporary data
 * root, so no file exists until a setter or a save writes one.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/secrets.h"
#include "framework/platform.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The TempDir member is built before SetUp runs, so the data root points at an empty folder
    // for each test and every settings path below resolves inside it.
    void SetUp() override { setDataRoot(dir.path()); }
    TempDir dir;
};

TEST_F(SettingsTest, FilesLieInTheDataRoot) {
    // The user file is named after userName() plus .ini, while the program file has a fixed name;
    // both lie directly in the data root.
    EXPECT_EQ(userSettingsFile(), dir.path() / (userName() + ".ini"));
    EXPECT_EQ(programSettingsFile(), dir.path() / "Tallyra.ini");
    EXPECT_FALSE(userName().empty());
}

TEST_F(SettingsTest, EveryKeyHasItsDefault) {
    UserSettings u;
    EXPECT_FALSE(u.exists());
    EXPECT_EQ(u.frmCoors(), "");
    EXPECT_EQ(u.splCoors(), 0);
    EXPECT_FALSE(u.autoEscalado());
    EXPECT_EQ(u.escalado(), 100);
    EXPECT_EQ(u.observCoors(), "");
    EXPECT_EQ(u.scannerCoors(), "");
    EXPECT_EQ(u.brwCoors("Plan de cuentas"), "");
    EXPECT_EQ(u.empresaFilename(), "");
    // With no name stored, printerName returns its argument, so the caller supplies the fallback
    // printer.
    EXPECT_EQ(u.printerName("PDF"), "PDF");
    EXPECT_FALSE(u.pijama());
    EXPECT_FALSE(u.autoRefresh());
    EXPECT_TRUE(u.atajosScript().empty());

    ProgramSettings p;
    EXPECT_EQ(p.aeatDirectorio(), ProgramSettings::defaultAeatDirectorio());
    EXPECT_NE(p.aeatDirectorio().find("Aeat"), std::string::npos);
    EXPECT_EQ(p.logServer(), "");
    EXPECT_EQ(p.logDatabase(), "Tallyra");
    EXPECT_EQ(p.webServiceKey(), "");
    // Reading never creates a file.
    EXPECT_FALSE(fs::exists(userSettingsFile()));
    EXPECT_FALSE(fs::exists(programSettingsFile()));
}

TEST_F(SettingsTest, EveryKeyIsWrittenWhereItIsReadFrom) {
    UserSettings u;
    ASSERT_TRUE(u.setFrmCoors("10 20 800 600 0"));
    ASSERT_TRUE(u.setSplCoors(212));
    ASSERT_TRUE(u.setAutoEscalado(true));
    ASSERT_TRUE(u.setEscalado(125));
    ASSERT_TRUE(u.setObservCoors("1,2,3,4"));
    ASSERT_TRUE(u.setScannerCoors("5,6,7,8"));
    ASSERT_TRUE(u.setBrwCoors("Plan de cuentas", "c1:80,c2:200"));
    ASSERT_TRUE(u.setEmpresaFilename("/datos/Data/EMP0001.db"));
    ASSERT_TRUE(u.setPrinterName("Oficina"));
    ASSERT_TRUE(u.setPijama(true));
    ASSERT_TRUE(u.setAutoRefresh(true));
    // Shortcuts have no setter here: they go through the raw ini under numbered keys, and
    // atajosScript returns the values of keys 1 and 2 in that order.
    ASSERT_TRUE(u.ini().writeText("Atajos Script", "1", "Uno#|#uno.prg#|#.T."));
    ASSERT_TRUE(u.ini().writeText("Atajos Script", "2", "Dos#|#dos.prg"));

    UserSettings again;
    EXPECT_TRUE(again.exists());
    EXPECT_EQ(again.frmCoors(), "10 20 800 600 0");
    EXPECT_EQ(again.splCoors(), 212);
    EXPECT_TRUE(again.autoEscalado());
    EXPECT_EQ(again.escalado(), 125);
    EXPECT_EQ(again.observCoors(), "1,2,3,4");
    EXPECT_EQ(again.scannerCoors(), "5,6,7,8");
    EXPECT_EQ(again.brwCoors("Plan de cuentas"), "c1:80,c2:200");
    EXPECT_EQ(again.empresaFilename(), "/datos/Data/EMP0001.db");
    EXPECT_EQ(again.printerName("PDF"), "Oficina");
    EXPECT_TRUE(again.pijama());
    EXPECT_TRUE(again.autoRefresh());
    EXPECT_EQ(again.atajosScript(), (std::vector<std::string>{"Uno#|#uno.prg#|#.T.", "Dos#|#dos.prg"}));

    // The expected text has CRLF line ends, a blank line between sections, logicals stored as .T.
    // or .F., and the browse name with its spaces removed in Brw_Plandecuentas.
    EXPECT_EQ(slurp(userSettingsFile()),
              "[Coors]\r\nFrmCoors=10 20 800 600 0\r\nSplCoors=212\r\nAutoEscalado=.T.\r\nEscalado=125\r\n"
              "ObservCoors=1,2,3,4\r\nScannerCoors=5,6,7,8\r\nBrw_Plandecuentas=c1:80,c2:200\r\n\r\n"
              "[Empresa]\r\nFilename=/datos/Data/EMP0001.db\r\n\r\n[Printer]\r\nName=Oficina\r\nPijama=.T.\r\n\r\n"
              "[Data]\r\nAutoRefresh=.T.\r\n\r\n[Atajos Script]\r\n1=Uno#|#uno.prg#|#.T.\r\n2=Dos#|#dos.prg\r\n");

    ProgramSettings p;
    ASSERT_TRUE(p.setAeatDirectorio("/home/ana/Aeat 2024"));
    ASSERT_TRUE(p.setLogServer("https://soporte.example/"));
    ASSERT_TRUE(p.setLogDatabase("Soporte"));
    ASSERT_TRUE(p.setWebServiceKey("K3y-0f-13chr!"));
    ProgramSettings p2;
    EXPECT_EQ(p2.aeatDirectorio(), "/home/ana/Aeat 2024");
    EXPECT_EQ(p2.logServer(), "https://soporte.example/");
    EXPECT_EQ(p2.logDatabase(), "Soporte");
    EXPECT_EQ(p2.webServiceKey(), "K3y-0f-13chr!");
    // Once stored, the web-service key is masked by redactSecrets; forgetSecret drops it again so
    // it is not masked in later tests.
    EXPECT_EQ(redactSecrets("key K3y-0f-13chr! here"), "key ***** here");
    forgetSecret("K3y-0f-13chr!");
}

TEST_F(SettingsTest, StartUpReadsTheStoredScaleAndPrinter) {
    UserSettings u;
    // With no user file yet, the start-up gets no value at all rather than a set of defaults.
    EXPECT_FALSE(loadMainWindowSettings(u, "PDF").has_value());

    // The hand-written file holds only two keys, so every other field falls back to its default
    // and the printer falls back to the PDF argument.
    std::ofstream(userSettingsFile(), std::ios::binary) << "[Coors]\r\nEscalado=120\r\nAutoEscalado=.F.\r\n";
    auto m = loadMainWindowSettings(u, "PDF");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->nAutoScale, 120);
    EXPECT_FALSE(m->lAutoScale);
    EXPECT_EQ(m->cPrinter, "PDF");
    EXPECT_EQ(m->frmCoors, "");
    EXPECT_EQ(m->splCoors, 0);
    EXPECT_EQ(m->empresaFile, "");
    EXPECT_FALSE(m->lReportPijama);
    EXPECT_FALSE(m->lAutoRefresh);

    ASSERT_TRUE(u.setAutoEscalado(true));
    m = loadMainWindowSettings(u, "PDF");
    EXPECT_TRUE(m->lAutoScale);
    EXPECT_EQ(m->nAutoScale, 120);  // kept; the start-up ignores it while automatic
}

TEST_F(SettingsTest, ExitWritesTheDefaultsAndKeepsTheLastCompanyWhenNoneIsOpen) {
    UserSettings u;
    MainWindowSettings m;
    m.cPrinter = "PDF";
    // The third argument tells whether a company is open; with none open and an empty file name,
    // no [Empresa] section is written, and the printer key is stored as lowercase name.
    ASSERT_TRUE(saveMainWindowSettings(u, m, false));
    EXPECT_EQ(slurp(userSettingsFile()),
              "[Coors]\r\nFrmCoors=\r\nSplCoors=0\r\nAutoEscalado=.F.\r\nEscalado=100\r\n\r\n"
              "[Printer]\r\nname=PDF\r\nPijama=.F.\r\n\r\n[Data]\r\nAutoRefresh=.F.\r\n");

    m.empresaFile = "/datos/Data/EMP0001.db";
    ASSERT_TRUE(saveMainWindowSettings(u, m, true));
    EXPECT_EQ(u.empresaFilename(), "/datos/Data/EMP0001.db");

    m.empresaFile = "";
    m.cPrinter = "Oficina";
    // Saving with no company open leaves the stored filename untouched while the printer is still
    // updated, and printerName finds it under the lowercase key.
    ASSERT_TRUE(saveMainWindowSettings(u, m, false));
    EXPECT_EQ(u.empresaFilename(), "/datos/Data/EMP0001.db");
    EXPECT_EQ(u.printerName("PDF"), "Oficina");

    // Two users of one installation keep separate files.
    UserSettings other(dir.path() / "otro.ini");
    MainWindowSettings o;
    o.empresaFile = "/datos/Data/EMP0002.db";
    // Saving to the second path touches only that file, so u still reads EMP0001.
    ASSERT_TRUE(saveMainWindowSettings(other, o, true));
    EXPECT_EQ(u.empresaFilename(), "/datos/Data/EMP0001.db");
    EXPECT_EQ(other.empresaFilename(), "/datos/Data/EMP0002.db");
}

}  // namespace
