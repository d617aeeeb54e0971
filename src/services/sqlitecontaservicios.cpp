// The data-services variant over SQLite files (see sqlitecontaservicios.h).
#include "services/sqlitecontaservicios.h"

#include "core/text.h"

namespace tallyra {

std::string TSqliteContaServicios::VersionIncompatible() {
    return ansi(u8"Esta versión de Tallyra es incompatible con la base datos de empresa");
}

bool TSqliteContaServicios::CompruebaVersion(TMyDataSource& ds) {
    Row row;
    try {
        row = ds.QueryRow("SELECT Version FROM Config LIMIT 1");
    } catch (const RuntimeError&) {
        // The detail is read before ClearErrors runs, so the message shown still carries the
        // database's own error.
        std::string detalle = connectionErrorText(&ds);
        ds.ClearErrors();
        ShowError(kTituloApertura, detalle);
        return false;
    }
    // An empty Config table passes; otherwise only a first row whose Version equals kDBVersion
    // passes, and any other version is refused.
    if (row.empty() || row.front().deref().asInteger() == kDBVersion) return true;
    ShowError(kTituloApertura, VersionIncompatible());
    return false;
}

}  // namespace tallyra
