// A data root set up from the template the build places beside the program:
// a new root gets a General.db that opens with its installation's password
// (re-keyed when the root brought settings of its own), a root that has its
// database is left alone, and a root that cannot be written or a missing
// template is explained, never started empty.
#include "shell/firststart.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/text.h"
#include "framework/ini.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;

const fs::path kTemplate = fs::path(TALLYRA_BUILD_DATA_ROOT) / "template";

// The schema version the general database of a root reports, opened with a password.
int generalVersion(const fs::path& root, const std::string& password) {
    auto ds = NewDataSource(TContaServicios::kDBVersion, password, pathToAnsi(root / "Data" / "General.db"));
    int version = -1;
    try {
        if (ds->Connect())
            version = static_cast<int>(
                ds->QueryValue("SELECT Version FROM Actualizaciones ORDER BY rowid DESC LIMIT 1").asInteger());
    } catch (const RuntimeError&) {
        version = -1;
    }
    ds->Disconnect();
    return version;
}

TEST(FirstStart, ANewDataRootGetsTheTemplateKeyedWithItsPassword) {
    TempDir dir;
    fs::path root = dir.path() / "nueva" / "Tallyra";
    std::string error;
    ASSERT_TRUE(prepareDataRoot(root, kTemplate, error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(fs::exists(root / "Data" / "General.db"));
    EXPECT_TRUE(fs::is_directory(root / "Procesos"));
    // The settings are the root's own, readable by their owner only.
    fs::path settings = root / installation::kSettingsFileName;
    ASSERT_TRUE(fs::exists(settings));
    struct stat st {};
    ASSERT_EQ(::stat(settings.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    std::optional<std::string> password = installation::databasePassword(root);
    ASSERT_TRUE(password);
    EXPECT_EQ(generalVersion(root, *password), TContaServicios::kDBVersion);

    // A second start leaves what the root has.
    writeFileAtomic(root / "Data" / "Marca.txt", "x");
    auto before = fs::last_write_time(root / "Data" / "General.db");
    ASSERT_TRUE(prepareDataRoot(root, kTemplate, error));
    EXPECT_EQ(fs::last_write_time(root / "Data" / "General.db"), before);
    EXPECT_TRUE(fs::exists(root / "Data" / "Marca.txt"));
}

TEST(FirstStart, ARootWithSettingsOfItsOwnKeepsItsPassword) {
    TempDir dir;
    fs::path root = dir.path();
    const std::string own = "Ot7aClave9Xyz";
    ASSERT_TRUE(writeFileAtomic(root / installation::kSettingsFileName, "[Instalacion]\r\nClaveBD=" + own + "\r\n"));
    std::string error;
    ASSERT_TRUE(prepareDataRoot(root, kTemplate, error)) << error;
    EXPECT_EQ(installation::databasePassword(root), own);
    EXPECT_EQ(generalVersion(root, own), TContaServicios::kDBVersion);
    std::optional<std::string> delivered = installation::databasePasswordIn(kTemplate / installation::kSettingsFileName);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(generalVersion(root, *delivered), -1);
}

TEST(FirstStart, ANewRootGetsTheDeliveredProcesses) {
    TempDir delivered, dir;
    fs::create_directories(delivered.path() / "Procesos" / "Informes");
    fs::create_directories(delivered.path() / "Procesos" / ".oculta");
    ASSERT_TRUE(writeFileAtomic(delivered.path() / "Procesos" / "Informes" / "Memoria.prg", "RETURN 1"));
    ASSERT_TRUE(writeFileAtomic(delivered.path() / "Procesos" / ".oculta" / "x.prg", "RETURN 2"));
    setDeliveredDir(delivered.path());
    fs::path root = dir.path() / "Tallyra";
    std::string error;
    const bool ok = prepareDataRoot(root, kTemplate, error);
    setDeliveredDir({});
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(slurp(root / "Procesos" / "Informes" / "Memoria.prg"), "RETURN 1");
    EXPECT_FALSE(fs::exists(root / "Procesos" / ".oculta"));

    // Later copies never go over the user's own files.
    ASSERT_TRUE(writeFileAtomic(root / "Procesos" / "Informes" / "Memoria.prg", "* mia"));
    setDeliveredDir(delivered.path());
    EXPECT_TRUE(copyDeliveredProcesses(root / "Procesos"));
    setDeliveredDir({});
    EXPECT_EQ(slurp(root / "Procesos" / "Informes" / "Memoria.prg"), "* mia");
}

TEST(FirstStart, ARootThatCannotBeWrittenOrAMissingTemplateIsExplained) {
    TempDir dir;
    // A root below a file cannot be created, whoever runs the test.
    ASSERT_TRUE(writeFileAtomic(dir.path() / "fichero", "no es una carpeta"));
    fs::path blocked = dir.path() / "fichero" / "Tallyra";
    std::string error;
    EXPECT_FALSE(prepareDataRoot(blocked, kTemplate, error));
    EXPECT_EQ(error.rfind(ansi(u8"No se puede preparar la carpeta de datos de Tallyra:\r\n\r\n") + pathToAnsi(blocked),
                          0),
              0u)
        << error;
    EXPECT_NE(error.find("TALLYRA_HOME"), std::string::npos);
    EXPECT_FALSE(fs::exists(blocked));

    fs::path root = dir.path() / "datos";
    EXPECT_FALSE(prepareDataRoot(root, dir.path() / "sin-plantilla", error));
    EXPECT_EQ(error.rfind(ansi(u8"No se encuentra la plantilla de datos que acompaña al programa:"), 0), 0u) << error;
    EXPECT_NE(error.find("Vuelva a instalar Tallyra."), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "Data" / "General.db"));
}

}  // namespace
}  // namespace tallyra
