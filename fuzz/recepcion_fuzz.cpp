// Receiving a company archive (the file a user was sent): the archive taken
// apart, its database checked and, when it passes, put in place of the
// company. Whatever the archive, the program goes on and the company stays
// whole: the old one or the one received.
//
// With TALLYRA_FUZZ_SEEDS set, the first run writes there the archives of a
// company as the program sends it, for the seeds.
#include <cstdlib>

#include "fuzz_support.h"
#include "storage/datasource.h"

using namespace tallyra;

namespace {

TSqliteContaServicios& servicios() {
    static TSqliteContaServicios* srv = [] {
        fuzz::quietInteraction();
        fuzz::dataRoot();
        auto* s = new TSqliteContaServicios;
        s->lShowErrors = s->lShowWarnings = s->lShowInfo = false;
        if (!s->Conectar()) std::abort();
        return s;
    }();
    return *srv;
}

const std::filesystem::path& empresa() {
    static const std::filesystem::path f = [] {
        auto file = fuzz::newCompany();
        if (const char* semillas = fuzz::seedDir()) {
            auto& s = servicios();
            if (!s.AbrirEmpresa(pathToAnsi(file), false)) std::abort();
            std::string archivo = s.EnviaEmpresa(semillas);
            s.CerrarEmpresa(false);
            if (archivo.empty()) std::abort();
        }
        return file;
    }();
    return f;
}

}  // namespace

int fuzz::recepcion(const std::uint8_t* data, std::size_t size) {
    auto& srv = servicios();
    const auto& file = empresa();
    fuzz::quietInteraction().messages.clear();
    const auto archivo = fuzz::inputFile(fuzz::bytes(data, size), "Empresa.dbz");
    srv.RecepcionEmpresa(pathToAnsi(archivo));
    // The company there is whole.
    TSqliteContaServicios otro;
    auto ds = otro.NuevaConexion(pathToAnsi(file));
    if (!ds->Connect()) std::abort();
    if (ds->QueryValue("PRAGMA integrity_check").deref().asText() != "ok") std::abort();
    ds->Disconnect();
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::recepcion(data, size); }
#endif
