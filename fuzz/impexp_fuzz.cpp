// The table import (XML and fixed-width text files of tables, from another
// installation or another program): read into the scratch database, checked
// and merged into the company. Whatever the file, the program goes on and
// the company stays whole.
//
// With TALLYRA_FUZZ_SEEDS set, the first run writes there the export of a
// few tables in both formats, for the seeds.
#include <cstdlib>

#include "fuzz_support.h"
#include "maintenance/impexp.h"
#include "services/mydatasource.h"

using namespace tallyra;

namespace {

const std::vector<std::string> kTablas = {"Terceros", "Bancos", "Conceptos"};

TSqliteContaServicios& servicios() {
    static TSqliteContaServicios* srv = [] {
        auto* s = &fuzz::companyServices();
        s->GetDSEmpresa()->ExecuteScript(
            "INSERT OR REPLACE INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente Uno', 1, '4300000001');"
            "INSERT OR REPLACE INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor, Irpf, PorcentIrpf) "
            "VALUES (7, 'Asesores SL', 1, '4000000001', 1, 15);"
            "INSERT OR REPLACE INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES76', '2100', '0418', '05', '0200051332', '5720000001');");
        if (const char* semillas = fuzz::seedDir()) {
            ImpExp ie(*s);
            const std::string dir(semillas);
            if (ie.Exporta(kTablas, FormatoImpExp::Xml, true, dir + "/tablas.xml") ||
                ie.Exporta(kTablas, FormatoImpExp::Texto, true, dir + "/tablas.txt"))
                std::abort();
        }
        return s;
    }();
    return *srv;
}

}  // namespace

int fuzz::impexp(const std::uint8_t* data, std::size_t size) {
    auto& srv = servicios();
    fuzz::quietInteraction().messages.clear();
    const auto texto = fuzz::bytes(data, size);
    const bool xml = texto.substr(0, 1) == "<";
    const auto fichero = fuzz::inputFile(texto, xml ? "tablas.xml" : "tablas.txt");
    {
        ImpExp ie(srv);
        ie.Importa(kTablas, xml ? FormatoImpExp::Xml : FormatoImpExp::Texto, ActualizacionImpExp::Reemplazar,
                   pathToAnsi(fichero));
    }
    if (srv.GetDSEmpresa()->QueryValue("PRAGMA quick_check").deref().asText() != "ok") std::abort();
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::impexp(data, size); }
#endif
