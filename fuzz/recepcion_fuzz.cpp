// Receiving a company archive (the file a user was sent): the archive taken
// apart, its database checked and, when it passes, put in place of the
// company. Whatever the archive, the program goes on and the company stays
// whole: the old one or the one received. Two targets: `recepcion` takes the
// archive as it comes; `recepciondb` takes the database inside it, archived
// as the program archives it (so that the checks of the database itself are
// what the input reaches, past the archive's checksums and cipher).
//
// With TALLYRA_FUZZ_SEEDS set, the first run writes there the archive of a
// company as the program sends it (recepcion) or the plain database it holds
// (recepciondb), for the seeds.
#include <cstdlib>

#include "framework/installation.h"
#include "framework/zipfile.h"
#include "fuzz_support.h"
#include "services/ficheros.h"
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

std::filesystem::path nuevaEmpresa(bool plana) {
    {
        auto file = fuzz::newCompany();
        if (const char* semillas = fuzz::seedDir()) {
            auto& s = servicios();
            if (!s.AbrirEmpresa(pathToAnsi(file), false)) std::abort();
            if (plana) {
                std::string dbe = s.EnvioEmpresa(), error;
                if (dbe.empty() || !copiaFichero(ansiToPath(dbe), std::filesystem::path(semillas) / "Empresa.dbe", true,
                                                 0600, error))
                    std::abort();
            } else if (s.EnviaEmpresa(semillas).empty()) {
                std::abort();
            }
            s.CerrarEmpresa(false);
        }
        return file;
    }
}

// A company of each target's own: both targets may run in one program (the
// regression tests), and each writes its own seed.
const std::filesystem::path& empresa(bool plana) {
    if (plana) {
        static const std::filesystem::path f = nuevaEmpresa(true);
        return f;
    }
    static const std::filesystem::path f = nuevaEmpresa(false);
    return f;
}

int recibe(const std::filesystem::path& file, const std::filesystem::path& archivo) {
    auto& srv = servicios();
    fuzz::quietInteraction().messages.clear();
    srv.RecepcionEmpresa(pathToAnsi(archivo));
    // The company there is whole.
    TSqliteContaServicios otro;
    auto ds = otro.NuevaConexion(pathToAnsi(file));
    if (!ds->Connect()) std::abort();
    if (ds->QueryValue("PRAGMA integrity_check").deref().asText() != "ok") std::abort();
    ds->Disconnect();
    return 0;
}

}  // namespace

int fuzz::recepcion(const std::uint8_t* data, std::size_t size) {
    const auto& file = empresa(false);
    return recibe(file, fuzz::inputFile(fuzz::bytes(data, size), "Empresa.dbz"));
}

int fuzz::recepciondb(const std::uint8_t* data, std::size_t size) {
    const auto& file = empresa(true);
    const auto dbe = fuzz::inputFile(fuzz::bytes(data, size), "Empresa.dbe");
    const auto archivo = fuzz::workDir() / "EmpresaDb.dbz";
    ZipWriter zip;
    if (!zip.Open(archivo) || !zip.AddFile(dbe, "Empresa.dbe", installation::databasePassword().value_or(""), 1) ||
        !zip.Close())
        std::abort();
    return recibe(file, archivo);
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef TALLYRA_FUZZ_DB
    return fuzz::recepciondb(data, size);
#else
    return fuzz::recepcion(data, size);
#endif
}
#endif
