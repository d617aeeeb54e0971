// The program's statements are written in SQLite's dialect; on the server
// variant they run on MariaDB. The connection's session is set up so that
// most of them mean the same there (identifiers in double quotes, "||" as
// concatenation, backslashes as plain characters, binary comparisons without
// trailing-space padding); this translator rewrites what remains:
//
//   INSERT OR REPLACE / INSERT OR IGNORE   REPLACE / INSERT IGNORE
//   TOTAL(x)                               COALESCE(SUM(x), 0)
//   CAST(x AS TEXT|INTEGER|REAL|NUMERIC)   CAST(x AS CHAR|SIGNED|DOUBLE|DECIMAL(65,30))
//   a IS ?                                 a <=> ?
//   MAX(a, b) / MIN(a, b) (two or more)    GREATEST(a, b) / LEAST(a, b)
//   concat(...) (skips NULLs)              CONCAT_WS('', ...)
//   x LIKE y (ASCII letters without case,  both sides as ASCII text under ascii_general_ci,
//     every byte from 0xC0 one letter)     the bytes from 0xC0 made one
//   upper(x), lower(x) (ASCII letters)     the same over x read as ASCII text
//   last_insert_rowid()                    LAST_INSERT_ID()
//   INSERT INTO t DEFAULT VALUES           INSERT INTO t () VALUES ()
//   pragma_table_info(t)                   the table's columns from information_schema
//   rowid                                  RowId (the column that stands for it)
//   table names in any letter case         the name the server has (its names are case-sensitive)
//
// Texts in quotes and comments are never touched. The translation of a text
// is remembered, so a statement run again costs a lookup.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallyra::mariadb {

class TraductorSql {
public:
    // The names of the server's tables and views, as they are written there.
    void setTablas(const std::vector<std::string>& nombres);
    std::string traduce(std::string_view sql) const;

private:
    std::string traduceTexto(std::string_view sql) const;

    std::unordered_map<std::string, std::string> tablas_;  // lower case -> as written
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::string> memoria_;
};

// The statements of a script, split at the delimiter (";" unless a line
// "DELIMITER x" changes it, as the server's command-line client reads them),
// quotes and comments respected; empty statements are left out.
std::vector<std::string> sentenciasDeGuion(std::string_view guion);

// INSERT INTO "tabla" ("c1", ...) VALUES (?, ...), ... for `filas` rows; the
// names quoted (double quotes, doubled inside), as both the server's
// session and SQLite read them.
std::string insercionVarias(std::string_view tabla, const std::vector<std::string>& columnas, std::size_t filas);

}  // namespace tallyra::mariadb
