// tallyra-mktemplate: builds the template database General.db of a data root
// from the SQL sources under data/, enciphered with that installation's
// database password. Run by the build for the build tree's data root.
//
//   tallyra-mktemplate --root DIR --sources DATA_DIR
//
// DIR receives the installation settings delivered in DATA_DIR (unless it has
// its own) and DIR/Data/General.db, rebuilt from scratch: the sources listed
// in DATA_DIR/template.txt run in order inside one transaction. SQL sources
// are UTF-8 and are stored as Windows-1252; a character outside that code
// page is an error. A source ending in ".xml" is a tax-return model in the
// program's own model file (its version in Estructura), stored in Modelos and
// ModelosCampos as an exportable, active model. The password itself is never printed. Exits 1 on any error,
// leaving an existing General.db as it was.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/ini.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "taxreturns/modeloxml.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
    std::cerr << "tallyra-mktemplate: " << message << "\n";
    return 1;
}

// The sources named by template.txt, in order (blank lines and "#" comments skipped).
std::vector<fs::path> templateSources(const fs::path& dataDir) {
    std::vector<fs::path> out;
    std::ifstream in(dataDir / "template.txt");
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        out.push_back(dataDir / line);
    }
    return out;
}

// Stores a model definition file as the model editor saves one.
void loadModel(TMyDataSource& ds, const std::string& bytes) {
    std::string error;
    std::optional<DefinicionModelo> def = leeModeloXml(bytes, error);
    if (!def) throw std::runtime_error("not a model file: " + error);
    if (def->modelo <= 0 || !def->version) throw std::runtime_error("the model file has no number or version");
    ds.Execute("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, PreCalc, PostCalc, Exportable, Inactivo) "
               "VALUES (?, ?, ?, ?, ?, ?, 1, 0)",
               Params{Value::integer(def->modelo), Value::number(*def->version), Value::text(def->nombre),
                      Value::integer(def->origenDatos.value_or(1)), Value::text(def->preCalc),
                      Value::text(def->postCalc)});
    const auto& cols = columnasCampo();
    std::string names, marks;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        names += std::string(c ? ", " : "") + cols[c].nombre;
        marks += c ? ", ?" : "?";
    }
    const std::string sql = "INSERT INTO ModelosCampos (" + names + ") VALUES (" + marks + ")";
    for (FilaCampo f : def->campos) {
        f[cModelo] = Value::integer(def->modelo);
        f[cVersion] = Value::number(*def->version);
        ds.Execute(sql, Params(f.begin(), f.begin() + static_cast<long>(cols.size())));
    }
}

void removeDatabase(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root, dataDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--root")
            root = argv[i + 1];
        else if (a == "--sources")
            dataDir = argv[i + 1];
        else
            return fail("unknown argument " + a);
    }
    if (root.empty() || dataDir.empty()) {
        std::cerr << "usage: tallyra-mktemplate --root DIR --sources DATA_DIR\n";
        return 2;
    }

    if (!installation::installSettings(root, dataDir / installation::kSettingsFileName))
        return fail("cannot write the installation settings of " + root.string());
    auto password = installation::databasePassword(root);
    if (!password) return fail("the installation settings of " + root.string() + " hold no database password");

    std::vector<fs::path> sources = templateSources(dataDir);
    if (sources.empty()) return fail("no sources listed in " + (dataDir / "template.txt").string());

    fs::path target = root / "Data" / "General.db";
    fs::path building = root / "Data" / "General.db.new";
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    removeDatabase(building);

    auto ds = NewDataSource(TContaServicios::kDBVersion, *password, pathToAnsi(building));
    if (!ds->Connect()) return fail("cannot create " + building.string() + ": " + toUtf8(ds->cLastError()));
    fs::path current;
    try {
        ds->BeginTrans();
        for (const fs::path& source : sources) {
            current = source;
            auto bytes = readFileBytes(source);
            if (!bytes) throw std::runtime_error("cannot read the file");
            if (source.extension() == ".xml") {
                loadModel(*ds, *bytes);
                continue;
            }
            std::string sql = fromUtf8(*bytes);
            if (toUtf8(sql) != *bytes)
                throw std::runtime_error("holds a character that Windows-1252 cannot store");
            ds->ExecuteScript(sql);
        }
        current.clear();
        Value last = ds->QueryValue("SELECT Version FROM Actualizaciones ORDER BY rowid DESC LIMIT 1");
        if (last.asInteger() != TContaServicios::kDBVersion)
            throw std::runtime_error("the last upgrade step is not the program's schema version");
        ds->CommitTrans();
    } catch (const RuntimeError& e) {
        std::string where = current.empty() ? std::string() : current.string() + ": ";
        ds->Disconnect();
        removeDatabase(building);
        return fail(where + toUtf8(e.info().description) + " (" + toUtf8(e.info().operation).substr(0, 300) + ")");
    } catch (const std::exception& e) {
        std::string where = current.empty() ? std::string() : current.string() + ": ";
        ds->Disconnect();
        removeDatabase(building);
        return fail(where + e.what());
    }
    ds->Disconnect();
    fs::rename(building, target, ec);
    if (ec) return fail("cannot replace " + target.string() + ": " + ec.message());
    return 0;
}
