// What the reliability tests share: the run's sizes (short in the normal
// test run, long with TALLYRA_RELIABILITY_LONG=1, or set by a variable), and
// a data root whose company is prepared for the operations.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "reliability/operaciones.h"
#include "services/company_fixture.h"

namespace tallyra::fiabilidad {

inline bool ejecucionLarga() {
    const char* v = std::getenv("TALLYRA_RELIABILITY_LONG");
    return v && *v && *v != '0';
}

// The number `variable` sets, else `corta` or, in the long run, `larga`.
inline long cantidad(const char* variable, long corta, long larga) {
    if (const char* n = std::getenv(variable)) return std::max(1L, std::atol(n));
    return ejecucionLarga() ? larga : corta;
}

class ReliabilityTest : public test::CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        if (HasFatalFailure()) return;
        registraAsientoContable();
        registraFacturaContable();
    }

    // A new company with the accounts, parties, bank and year the operations use.
    std::filesystem::path empresaPreparada(const std::string& nombre = "Empresa.db") {
        auto f = nuevaEmpresa(nombre);
        auto ds = conecta(pathToAnsi(f));
        preparaEmpresa(*ds);
        ds->Disconnect();
        return f;
    }
};

}  // namespace tallyra::fiabilidad
