// An older file's books staged behind the program's back: the company
// file's rules of the books (its Regla_ triggers) stand aside while `hecho`
// writes, as before they existed, and come back as they were.
#pragma once

#include <functional>
#include <string>

#include "storage/datasource.h"

namespace tallyra::test {

inline void sinReglas(XSQLiteDataSource& db, const std::function<void()>& hecho) {
    const Rows reglas =
        db.QueryArray("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'Regla\\_%' ESCAPE '\\'");
    for (const Row& r : reglas) db.Execute("DROP TRIGGER \"" + r[0].asText() + "\"");
    hecho();
    for (const Row& r : reglas) db.Execute(r[1].asText());
}

}  // namespace tallyra::test
