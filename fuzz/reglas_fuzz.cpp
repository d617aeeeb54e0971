// The bank rules file reader (rules exported from another installation):
// the records read and imported into the company's rules. Whatever the file,
// the company stays whole; a memo text escaped as the file writes it reads
// back the same.
//
// With TALLYRA_FUZZ_SEEDS set, the first run writes there the export of two
// rules, for the seeds.
#include <cstdlib>

#include "banks/reglas.h"
#include "banks/reglasxml.h"
#include "framework/sqliteconnection.h"
#include "fuzz_support.h"
#include "services/mydatasource.h"

using namespace tallyra;

namespace {

TSqliteContaServicios& servicios() {
    static TSqliteContaServicios* srv = [] {
        auto* s = &fuzz::companyServices();
        if (const char* semillas = fuzz::seedDir()) {
            TMyDataSource& db = *s->GetDSEmpresa();
            db.ExecuteScript(
                "INSERT OR REPLACE INTO BancosAuto (Alias, Nombre, Prioridad, Importe, ContraDebe, DescripDebe, Script) "
                "VALUES ('LUZ', 'Regla LUZ', 5, 123.45, '6280000000', 'Recibo <DOCUMENTO>', 'Recibo' || char(13, 10, 9) || 'de luz');"
                "INSERT OR REPLACE INTO BancosAuto (Alias, Nombre, Prioridad, Script) VALUES ('GAS', 'Regla GAS', 30, NULL);");
            SQLiteConnection c(db);
            DataSet ds;
            if (!ds.OpenQuery(c, kSqlReglas)) std::abort();
            std::string error;
            if (!exportaXml(ds, kRaizReglas, std::string(semillas) + "/reglas.xml", error)) std::abort();
        }
        return s;
    }();
    return *srv;
}

}  // namespace

int fuzz::reglas(const std::uint8_t* data, std::size_t size) {
    auto& srv = servicios();
    fuzz::quietInteraction().messages.clear();
    LecturaXml l = leeXml(fuzz::bytes(data, size), kRaizReglas);
    for (const RegistroXml& r : l.registros) {
        (void)lineaRegistro(r);
        for (const auto& [nombre, texto] : r)
            if (desescapaMemo(escapaMemo(texto)) != texto) std::abort();
    }
    if (!l.registros.empty() && l.registros.size() < 64) {
        importaReglas(srv, l.registros, std::vector<bool>(l.registros.size(), true));
        if (srv.GetDSEmpresa()->QueryValue("PRAGMA quick_check").deref().asText() != "ok") std::abort();
    }
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::reglas(data, size); }
#endif
