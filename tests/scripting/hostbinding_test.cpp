// Host objects seen from C++: the array a script changes is the object's own,
// End from the program makes later script access an error, every member
// served to a script runs in the script-call context; and the profiles'
// folder check.
#include <gtest/gtest.h>

#include "core/text.h"
#include "scripting/profiles.h"
#include "services/scriptcontext.h"
#include "scripting_fixture.h"
#include "test_support/tempdir.h"

namespace tallyra::scripting::test {
namespace {

TEST(HostBinding, ScriptsWorkOnTheObjectItself) {
    TestScripts t;
    auto cuenta = std::make_shared<TestCuenta>("4300001");
    // guardedMethod starts true, so the later EXPECT_FALSE proves that the Interna lambda really
    // ran and overwrote it.
    bool inScript = false, guardedRead = false, guardedMethod = true;
    int guards = 0;
    hostRegistry()
        .defineFor<TestCuenta>("TTESTCUENTA")
        .property("lEnScript",
                  [&](TestCuenta&) {
                      inScript = calledFromScript();
                      guardedRead = ScriptCall::active();
                      return Value::logical(inScript);
                  })
        .method("Interna", [&](TestCuenta&, HostArgs&) {
            guardedMethod = ScriptCall::active();
            return Value();
        });
    // The guard is called once for each member the script reaches: aApuntes, cCodigo, Interna and
    // lEnScript. That gives the count of 4 checked below. Returning nullptr means no guard object
    // is held across the call.
    hostRegistry().callGuard = [&]() -> std::shared_ptr<void> {
        ++guards;
        return nullptr;
    };
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile(
        "FUNCTION Main(o)\r\n   AAdd(o:aApuntes, 1)\r\n   o:cCodigo := 'X'\r\n   o:Interna()\r\nRETURN o:lEnScript\r\n"));
    EXPECT_TRUE(s.Run("Main", {cuenta->value()}).asLogical());
    // Cleared right after the run, so the second Run below is not counted and the registry keeps
    // no lambda that refers to this test's locals.
    hostRegistry().callGuard = nullptr;
    EXPECT_TRUE(inScript);
    // Property reads are guarded; a method's own reads are the program's.
    EXPECT_TRUE(guardedRead);
    EXPECT_FALSE(guardedMethod);
    // Once Run has returned, neither the script-call flag nor ScriptCall stays active in the
    // program.
    EXPECT_FALSE(calledFromScript());
    EXPECT_FALSE(ScriptCall::active());
    EXPECT_EQ(guards, 4);
    EXPECT_EQ(cuenta->aApuntes.items().size(), 1u);
    EXPECT_EQ(cuenta->cCodigo, "X");

    cuenta->End();
    // A second End must be harmless: the object counts only one end.
    cuenta->End();
    EXPECT_EQ(cuenta->ends, 1);
    // The result is ignored. The run must fail on the first member the script touches, and the
    // message names it (AAPUNTES).
    s.Run("Main", {cuenta->value()});
    EXPECT_EQ(s.cError, ansi(u8"Error BASE/1004  Objeto finalizado: AAPUNTES"));
}

TEST(ScriptProfiles, RestrictedScriptsReadOnlyInsideTheirFolders) {
    TempDir dir;
    std::string root = pathToAnsi(dir.path());
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {root + "/a.prg", true},
        {root + "/sub/b.prg", true},
        {root, true},
        {root + "/../x.prg", false},
        {root + "x/a.prg", false},
        {"/etc/passwd", false},
        {"", false},
    };
    // The allowed folder is given with a trailing "/". So root itself still counts as inside,
    // while root + "x" counts as outside even though it shares the same leading text. A ".." that
    // climbs out of the folder and an empty path also count as outside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pathInside(c.path, {root + "/"}), c.inside);
    }
    // A user process loses only running commands. The other three profiles lose the full set of
    // eight flags.
    EXPECT_EQ(deniedFlags(ScriptProfile::UserProcess), unsigned(xbase::kRunsCommands));
    for (ScriptProfile p : {ScriptProfile::BankRule, ScriptProfile::TaxModel, ScriptProfile::Integrity})
        EXPECT_EQ(deniedFlags(p), unsigned(xbase::kRunsCommands | xbase::kWritesFiles | xbase::kReadsEnvironment |
                                           xbase::kSendsMail | xbase::kManagesCompanies | xbase::kDeletesBooks |
                                           xbase::kWritesBooks | xbase::kPrints));

    xbase::Engine e;
    {
        // The scope applies the TaxModel profile to the engine until the closing brace. GETENV and
        // MEMOWRIT are taken away and MEMOREAD stays. For a file inside root, the check refuses
        // the call with true as its second argument and allows the call with false.
        ProfileScope scope(e, ScriptProfile::TaxModel, {root});
        EXPECT_EQ(e.function("GETENV"), nullptr);
        EXPECT_EQ(e.function("MEMOWRIT"), nullptr);
        EXPECT_NE(e.function("MEMOREAD"), nullptr);
        EXPECT_FALSE(e.fileAccessCheck(root + "/a.txt", true));
        EXPECT_TRUE(e.fileAccessCheck(root + "/a.txt", false));
    }
    // Leaving the scope gives back the functions and leaves fileAccessCheck empty, which converts
    // to false.
    EXPECT_NE(e.function("GETENV"), nullptr);
    EXPECT_FALSE(e.fileAccessCheck);
}

}  // namespace
}  // namespace tallyra::scripting::test
