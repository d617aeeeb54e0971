// What the fuzz targets share: the input written to a file for the readers
// that take a path, and a data root of their own made from the build tree's
// template (installation settings and General.db) with a company file in it,
// for the targets that read into a company.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra::fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own under the system's temporary folder.
inline const std::filesystem::path& workDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("tallyra-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::atexit([] { std::filesystem::remove_all(workDir()); });
        return d;
    }();
    return dir;
}

// Writes the input to a file of the work folder named `name`.
inline std::filesystem::path inputFile(std::string_view data, const std::string& name) {
    std::filesystem::path f = workDir() / name;
    std::ofstream(f, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
    return f;
}

// Messages are recorded (and forgotten at each input) instead of shown.
inline RecordingInteraction& quietInteraction() {
    static RecordingInteraction* i = [] {
        auto* r = new RecordingInteraction;
        setInteraction(r);
        return r;
    }();
    return *i;
}

// The data root, made once: the build tree's settings and template.
inline const std::filesystem::path& dataRoot() {
    static const std::filesystem::path root = [] {
        namespace fs = std::filesystem;
        const fs::path built = TALLYRA_BUILD_DATA_ROOT;
        fs::path r = workDir() / "root";
        fs::create_directories(r / "Data");
        fs::copy_file(built / installation::kSettingsFileName, r / installation::kSettingsFileName);
        fs::copy_file(built / "Data" / "General.db", r / "Data" / "General.db");
        setDataRoot(r);
        return r;
    }();
    return root;
}

// A company file made from the template as company creation makes it (the
// general-only tables dropped, one Config row), or replaced by a fresh one.
inline std::filesystem::path newCompany(const std::string& name = "Empresa.db") {
    namespace fs = std::filesystem;
    fs::path file = dataRoot() / "Data" / name;
    fs::copy_file(dataRoot() / "Data" / "General.db", file, fs::copy_options::overwrite_existing);
    TSqliteContaServicios srv;
    auto ds = srv.NuevaConexion(pathToAnsi(file));
    if (!ds->Connect()) std::abort();
    ds->BeginTrans();
    for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
        ds->Execute(std::string("DROP TABLE ") + t);
    ds->CommitTrans();
    // The schema version the program wants: another one would be refused (or upgraded).
    ds->Execute("INSERT INTO Config (Version, TipPyG, TipBalSit) VALUES (" +
                std::to_string(TContaServicios::kDBVersion) + ", 3, 3)");
    ds->Disconnect();
    return file;
}

// Where a target that makes its own seeds writes them (scripts/fuzz sets it).
inline const char* seedDir() { return std::getenv("TALLYRA_FUZZ_SEEDS"); }

// Data services connected to the data root, with a company of their own
// open (Trabajo.db) that the targets which import into a company share.
inline TSqliteContaServicios& companyServices() {
    static TSqliteContaServicios* srv = [] {
        quietInteraction();
        dataRoot();
        auto* s = new TSqliteContaServicios;
        s->lShowErrors = s->lShowWarnings = s->lShowInfo = false;
        if (!s->Conectar()) std::abort();
        if (!s->AbrirEmpresa(pathToAnsi(newCompany("Trabajo.db")), false)) std::abort();
        return s;
    }();
    return *srv;
}

// The readers under test, one for each target; each runs one input through
// its reader and aborts when a rule that must hold does not. The normal
// tests run the inputs the fuzzers found through them again.
int norma43(const std::uint8_t* data, std::size_t size);
int modeloxml(const std::uint8_t* data, std::size_t size);
int dbf(const std::uint8_t* data, std::size_t size);
int ini(const std::uint8_t* data, std::size_t size);
int xbase(const std::uint8_t* data, std::size_t size);
int recepcion(const std::uint8_t* data, std::size_t size);
int recepciondb(const std::uint8_t* data, std::size_t size);
int impexp(const std::uint8_t* data, std::size_t size);
int reglas(const std::uint8_t* data, std::size_t size);

}  // namespace tallyra::fuzz
