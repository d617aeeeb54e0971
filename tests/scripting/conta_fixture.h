// A company of the portfolio fixture (fiscal year 2024, customers, a
// supplier, a bank, a third party) open on the data services with full
// rights, an engine of the test's own, and a user process run on them as
// the user-processes page runs one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scripting/procesousuario.h"
#include "scripting/scrconta.h"
#include "scripting_fixture.h"
#include "services/cartera_fixture.h"

namespace tallyra::scripting::test {

class ContaTest : public tallyra::test::CarteraTest {
protected:
    void SetUp() override {
        CarteraTest::SetUp();
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        srv.setUserNoExport(false);
        srv.setUserSuper(true);
        srv.setUserAdmin(true);
        registerContaBindings();
    }

    // Runs a process text on the company; the console output is in console.text.
    ProcesoUsuario::Resultado run(const std::string& text, const std::string& function = {}) {
        return proceso.ejecuta(text, &srv, &scripts.console, {}, function);
    }

    TestScripts scripts;
    ProcesoUsuario proceso{scripts.runtime, "."};
};

}  // namespace tallyra::scripting::test
