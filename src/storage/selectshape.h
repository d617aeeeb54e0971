// A light reading of a SELECT statement: its result items and the tables of
// its FROM clause with their aliases. The connection uses it to tell, for each
// result column, under which name its table stands in the FROM clause (SQLite
// itself only reports the table's own name).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

struct FromItem {
    std::string table;  // "" for a subquery
    std::string alias;  // "" when none is given
    // The name the statement uses for it.
    const std::string& shownName() const { return alias.empty() ? table : alias; }
};

struct SelectItem {
    bool star = false;       // "*" or "q.*"
    std::string qualifier;   // "q" of "q.col" or "q.*"; "" otherwise
};

struct SelectShape {
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
};

// The outermost SELECT's shape; nullopt when the text is no SELECT it can read.
std::optional<SelectShape> readSelectShape(std::string_view sql);

// For each result column, the name under which its table stands in the FROM
// clause. `originTables` holds SQLite's source table of each column ("" for
// an expression); `columnCount` answers how many columns "*" gives for a
// table or view name, or nullopt when unknown.
std::vector<std::string> resolveColumnTables(std::string_view sql, const std::vector<std::string>& originTables,
                                             const std::function<std::optional<int>(const std::string&)>& columnCount);

}  // namespace tallyra
