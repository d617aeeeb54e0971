// A data root of its own for a test: the build tree's installation settings
// and template General.db copied into a fresh folder that becomes the data
// root, a data-services object that can open a company file there, and a
// fixture with a new company file open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"
#include "test_support/tempdir.h"

namespace tallyra::test {

// The data-services object with the hooks a test needs to open a company.
class Servicios : public TSqliteContaServicios {
public:
    // Opens a company file (no login), as opening a company does.
    bool abre(const std::filesystem::path& file) {
        auto ds = NuevaConexion(pathToAnsi(file));
        if (!ds->Connect()) return false;
        setEmpresa(std::move(ds));
        return abreConfig();
    }
    void cierra() { setEmpresa(nullptr); }
    TMyDataSource& empresa() { return *oDSEmpresa_; }
};

class DataRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path built = TALLYRA_BUILD_DATA_ROOT;
        fs::create_directories(root.path() / "Data");
        fs::copy_file(built / installation::kSettingsFileName, root.path() / installation::kSettingsFileName);
        fs::copy_file(built / "Data" / "General.db", general());
        setDataRoot(root.path());
    }
    void TearDown() override { setDataRoot(resolveDataRoot().dir, resolveDataRoot().useAppData); }

    std::filesystem::path general() const { return root.path() / "Data" / "General.db"; }
    // Installation settings holding only a database password.
    void setPassword(const std::string& value) {
        std::ofstream out(root.path() / installation::kSettingsFileName, std::ios::trunc);
        out << "[Instalacion]\nClaveBD=" << value << "\n";
    }
    std::string password() const { return installation::databasePassword(root.path()).value_or(""); }

    // A new company file made from the template as company creation makes it:
    // the general-only tables dropped, the file compacted, one Config row.
    std::filesystem::path nuevaEmpresa(const std::string& name = "Empresa.db") {
        namespace fs = std::filesystem;
        fs::path file = root.path() / "Data" / name;
        fs::copy_file(general(), file, fs::copy_options::overwrite_existing);
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(pathToAnsi(file));
        EXPECT_TRUE(ds->Connect());
        ds->BeginTrans();
        for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
            ds->Execute(std::string("DROP TABLE ") + t);
        ds->CommitTrans();
        ds->Execute("VACUUM");
        ds->Execute("INSERT INTO Config (Version, TipPyG, TipBalSit) VALUES (?, 3, 3)",
                    {Value::integer(TContaServicios::kDBVersion)});
        ds->Disconnect();
        return file;
    }

    TempDir root;
};

// A fresh company file made from the template and opened on the data
// services. Fixtures that build on it check HasFatalFailure after its SetUp.
class CompanyFileTest : public DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        ASSERT_TRUE(srv.abre(nuevaEmpresa()));
    }

    TMyDataSource& db() { return srv.empresa(); }

    // Makes `anio` the open fiscal year.
    void periodo(int anio) {
        db().Execute("UPDATE Config SET Periodo = ?", {Value::integer(anio)});
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }

    Servicios srv;
};

}  // namespace tallyra::test
