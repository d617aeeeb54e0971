// The application object of the shell's window tests, a data root made from
// the built template, a data-services object that can open a company file
// there (no login) with full rights, for the main window to run on, the
// program's main window started on a company file, and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/form.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"
#include "shell/contashellservices.h"
#include "shell/errorforms.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "test_support/offscreen.h"
#include "test_support/tempdir.h"

namespace tallyra::test {

inline QApplication& app() {
    static QApplication* a = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        static int argc = 1;
        static char name[] = "test_shell_ui";
        static char* argv[] = {name, nullptr};
        useOffscreenScreen();
        auto* created = new GuardedApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallyra"));
        // The program's font; the test's own ask/tell interface stays.
        Interaction* testsOwn = setInteraction(nullptr);
        applyProgramDefaults();
        setInteraction(testsOwn);
        return static_cast<QApplication*>(created);
    }();
    return *a;
}

// The SQLite data services with the company opening the next issue brings,
// as far as the window tests need it: connect the file, check its version,
// open its Config; the user works with full rights unless told otherwise.
class TestServicios : public TSqliteContaServicios {
public:
    bool readOnly = false;
    bool noExport = false;
    bool admin = true;
    bool Conectar() override {
        setUserSuper(true);
        return true;
    }
    bool AbrirEmpresa(const std::string& fichero, bool) override {
        auto ds = NuevaConexion(fichero);
        if (!ds->Connect() || !CompruebaVersion(*ds)) return false;
        setEmpresa(std::move(ds));
        setUserAdmin(admin);
        setUserReadOnly(readOnly);
        setUserNoExport(noExport);
        return abreConfig();
    }
    bool CerrarEmpresa(bool) override {
        setEmpresa(nullptr);
        return true;
    }
};

// A data root of the test's own with the template database and the installation settings.
class DataRoot {
public:
    DataRoot() {
        namespace fs = std::filesystem;
        const fs::path built = TALLYRA_BUILD_DATA_ROOT;
        fs::create_directories(dir.path() / "Data");
        fs::copy_file(built / installation::kSettingsFileName, dir.path() / installation::kSettingsFileName);
        fs::copy_file(built / "Data" / "General.db", dir.path() / "Data" / "General.db");
        setDataRoot(dir.path());
    }
    ~DataRoot() { setDataRoot(resolveDataRoot().dir, resolveDataRoot().useAppData); }

    // A company file made from the template, with its one Config row.
    std::filesystem::path company(const std::string& name = "Empresa.db", int year = 2024) {
        namespace fs = std::filesystem;
        fs::path file = dir.path() / "Data" / name;
        fs::copy_file(dir.path() / "Data" / "General.db", file, fs::copy_options::overwrite_existing);
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(pathToAnsi(file));
        EXPECT_TRUE(ds->Connect());
        ds->Execute("INSERT INTO Config (Version, Periodo, TipPyG, TipBalSit) VALUES (" +
                    std::to_string(TContaServicios::kDBVersion) + ", " + std::to_string(year) + ", 3, 3)");
        ds->Disconnect();
        return file;
    }

    TempDir dir;
};

// The program as it starts on a company file: its main window with the
// program's own data services, the about box dismissed.
inline std::unique_ptr<TFrmMain> startProgram(const std::string& file) {
    UserSettings().setEmpresaFilename(file);
    auto window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
    window->show();
    window->FormInitialize({});
    if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
    return window;
}

// A picture of a window into the test output folder.
inline void screenshot(QWidget* w, const char* name) {
    if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
        w->grab().save(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace tallyra::test
