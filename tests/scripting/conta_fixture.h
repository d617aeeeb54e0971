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

    // The line of the console that starts with `inicio` ("" when none).
    std::string linea(const std::string& inicio) const {
        const std::string& t = scripts.console.text;
        std::size_t p = t.find("\r\n" + inicio);
        if (p == std::string::npos) return {};
        p += 2;
        return t.substr(p, t.find("\r\n", p) - p);
    }

    TestScripts scripts;
    ProcesoUsuario proceso{scripts.runtime, "."};
};

}  // namespace tallyra::scripting::test
