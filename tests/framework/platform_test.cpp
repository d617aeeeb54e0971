/*
 * Checks that the data root is taken from TALLYRA_HOME, or else from a Tallyra folder under
 * XDG_DATA_HOME, and that setDataRoot overrides both, with rootDir adding a trailing slash. It
 * also checks basic machine and build facts. The environment is changed in place, so the steps run
 * in order.
 */
#include "framework/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tallyra;

TEST(Platform, TheDataRootComesFromTheEnvironmentOrTheUsersDataFolder) {
    ::setenv("TALLYRA_HOME", "/srv/tallyra", 1);
    DataRoot r = resolveDataRoot();
    EXPECT_EQ(r.dir, "/srv/tallyra");
    EXPECT_FALSE(r.useAppData);

    // The test program's folder holds no Data/General.db.
    ::unsetenv("TALLYRA_HOME");
    ::setenv("XDG_DATA_HOME", "/home/ana/.datos", 1);
    r = resolveDataRoot();
    EXPECT_EQ(r.dir, "/home/ana/.datos/Tallyra");
    EXPECT_TRUE(r.useAppData);

    setDataRoot("/tmp/raiz");
    EXPECT_EQ(rootDir(), "/tmp/raiz/");
    EXPECT_EQ(dataRoot().dir, "/tmp/raiz");
}

TEST(Platform, FactsAboutTheMachineAndTheBuild) {
    EXPECT_FALSE(userName().empty());
    EXPECT_FALSE(computerName().empty());
    EXPECT_EQ(programFile().filename(), "test_framework");
    EXPECT_FALSE(programVersion().empty());
    EXPECT_FALSE(hasDebugInfo());
    EXPECT_NE(platformName().find("Linux"), std::string::npos);
    EXPECT_GT(freeMemoryKb(), 0);
}
