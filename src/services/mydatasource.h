// The program's SQLite connection class: the storage layer's data source plus
// the schema version it was opened for. Every connection on the program's
// database files (general database, company files, the upgrade's and the
// table import's files) is configured alike by ConfigureDataSource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storage/datasource.h"

namespace tallyra {

class TMyDataSource : public TSQLiteDataSource {
public:
    // The schema version that the program expects of the file (set by
    // ConfigureDataSource; 1 until then, as for any data source).
    int nVersion = 1;

    // The entry numbers this connection has issued from the counters of the
    // file it names: the highest positive and the lowest negative (0: none).
    // A counter in Config falls back when the caller's transaction that moved
    // it rolls back; these do not, so that the number is never issued again.
    struct NumerosEmitidos {
        std::string fichero;
        std::int64_t positivo = 0;
        std::int64_t negativo = 0;
    };
    NumerosEmitidos numerosEmitidos;
};

// The one configuration of a program connection: a failing statement raises
// a run-time error (the operation catches it to roll back and report), no
// window messages while statements run, dates as 'YYYY-MM-DD' texts, no error
// shown by the connection itself. The password is assigned before the path,
// so that Connect applies it.
void ConfigureDataSource(TMyDataSource& ds, int version, std::string_view password, std::string_view path);

// A new connection configured as above (not yet connected).
std::unique_ptr<TMyDataSource> NewDataSource(int version, std::string_view password, std::string_view path);

}  // namespace tallyra
