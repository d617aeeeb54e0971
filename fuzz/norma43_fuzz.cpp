// The Norma 43 statement reader: the records of the file, its summary and
// the movements of the first account block's bank account from its opening
// balance (the movements are only read when a balance agrees).
#include "banks/norma43.h"
#include "fuzz_support.h"

using namespace tallyra;

int fuzz::norma43(const std::uint8_t* data, std::size_t size) {
    fuzz::quietInteraction().messages.clear();
    RegistrosN43 r = registrosN43(fuzz::bytes(data, size));
    if (!r.error.empty()) return 0;
    for (int siglo : {19, 20}) {
        DataSet resumen;
        resumenN43(r.registros, siglo, resumen);
        PeticionN43 p;
        p.diario = "1";
        p.ctaConta = "5720000001";
        p.siglo = siglo;
        if (resumen.RecCount() > 0) {
            resumen.GoTop();
            p.cuenta = resumen.FieldGet("CUENTA").deref().asText();
            p.saldo = resumen.FieldGet("SDOINICIAL").deref().asNumber();
        }
        DataSet movimientos;
        movimientosN43(r.registros, p, movimientos);
        for (movimientos.GoTop(); !movimientos.Eof(); movimientos.Skip())
            for (int i = 1; i <= movimientos.FCount(); ++i) (void)movimientos.FieldGet(i);
    }
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::norma43(data, size); }
#endif
