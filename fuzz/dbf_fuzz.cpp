// The dBase table reader (the books of other programs that are imported):
// every field of every record read, in file order and ordered by the first
// two fields.
//
// With TALLYRA_FUZZ_SEEDS set, the first run writes there a table of every
// kind of field, with a deleted record, for the seeds.
#include "framework/dbfdataset.h"
#include "fuzz_support.h"
#include "maintenance/dbf_fixture.h"

using namespace tallyra;

namespace {

void semilla() {
    static const bool hecha = [] {
        if (const char* dir = fuzz::seedDir()) {
            std::vector<test::DbfCampo> campos = {
                {"ASIEN", 'N', 6}, {"FECHA", 'D', 8}, {"SUBCTA", 'C', 12}, {"EURODEBE", 'N', 16, 2}, {"PUNTEO", 'L', 1}};
            std::vector<test::DbfRegistro> filas = {
                {{{"ASIEN", "1"}, {"FECHA", "20240105"}, {"SUBCTA", "4300000001"}, {"EURODEBE", "121.50"}, {"PUNTEO", "T"}}},
                {{{"ASIEN", "2"}, {"FECHA", "20240106"}, {"SUBCTA", "5720000000"}, {"EURODEBE", "-3.05"}}, true},
                {{{"ASIEN", "1"}, {"FECHA", ""}, {"SUBCTA", "Ñoño"}, {"EURODEBE", ""}, {"PUNTEO", "F"}}}};
            std::ofstream(std::filesystem::path(dir) / "diario.dbf", std::ios::binary) << test::dbfBytes(campos, filas);
        }
        return true;
    }();
    (void)hecha;
}

}  // namespace

int fuzz::dbf(const std::uint8_t* data, std::size_t size) {
    semilla();
    const auto file = fuzz::inputFile(fuzz::bytes(data, size), "tabla.dbf");
    TDbfDataSet t;
    std::string error;
    if (!t.Open(file, error)) return 0;
    auto recorre = [&] {
        for (t.GoTop(); !t.Eof(); t.Skip()) {
            (void)t.RecNo();
            for (int i = 1; i <= static_cast<int>(t.Campos().size()); ++i) {
                Value v = t.FieldGet(i);
                if (v.isText()) (void)cp850ToAnsi(v.asText());
            }
        }
    };
    recorre();
    std::vector<std::string> claves;
    for (std::size_t i = 0; i < t.Campos().size() && i < 2; ++i) claves.push_back(t.Campos()[i].nombre);
    t.SetOrder(claves);
    recorre();
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::dbf(data, size); }
#endif
