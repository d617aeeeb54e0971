// Installing the server database of the server variant: its tables,
// routines, views and the default rows, from the SQL sources that
// servidor.txt lists (data/ in the source tree, share/tallyra/servidor in an
// installed one). Run once on an empty database by a user who may create
// tables, routines, triggers and views there.
#pragma once

#include <filesystem>
#include <string>

namespace tallyra {

class TMariaDbDataSource;

// False with the reason (the file and the server's error) when a statement fails.
bool InstalaEsquemaServidor(TMariaDbDataSource& ds, const std::filesystem::path& fuentes, std::string& error);

}  // namespace tallyra
