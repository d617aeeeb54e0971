// Before a database file is handed on - copied into a backup, upgraded,
// replaced or put in the place of another - it must stand alone: whatever
// its write-ahead log still holds is written into it, hot journals are
// rolled back, and it is left in rollback-journal mode, so that a byte copy
// of the one file is the whole database. Every such path calls this first.
#pragma once

#include <string>

namespace tallyra {

class TContaServicios;

// Opens the file with the program's password, reads it (which recovers a hot
// journal), checkpoints it and returns it to rollback-journal mode. False
// with the reason in `error` when the file cannot be read as a database
// under the installation's password (a missing file is not created), or
// when another connection keeps it in the log's mode (then `enUso`, when
// given, is set: another program has it open).
bool dejaFicheroSolo(const TContaServicios& srv, const std::string& ruta, std::string& error, bool* enUso = nullptr);

}  // namespace tallyra
