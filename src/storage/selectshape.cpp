/*
 * Cuts SQL text into tokens, then walks them to find the outermost SELECT. It splits that SELECT's
 * result list at top-level commas into star or qualified items and lists the FROM clause's tables
 * with their aliases. resolveColumnTables lays those items over SQLite's origin table for each
 * column, expanding each star through the caller's column counts, to pick the name each column's
 * table has in the statement. When the items cannot be matched one for one with the columns, it
 * matches by table name alone.
 */
#include "storage/selectshape.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace tallyra {

namespace {

enum class Tok { Name, String, Number, Punct };

struct Token {
    Tok kind;
    std::string text;  // names unquoted
    // Set for quoted names and strings, so that isWord never takes a quoted word as a keyword.
    bool quoted = false;
};

// Bytes of 0x80 and above count as name characters, so UTF-8 letters in a name stay inside one
// token.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            // A block comment with no end swallows the rest of the text.
            i = e == std::string_view::npos ? s.size() : e + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // A bracketed name closes with ] and has no doubling. The other quotes escape
            // themselves by doubling, so 'it''s' reads as it's.
            char close = c == '[' ? ']' : static_cast<char>(c);
            std::string text;
            std::size_t j = i + 1;
            for (; j < s.size(); ++j) {
                if (s[j] == close) {
                    if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                        text += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s[j];
            }
            // Only single quotes make a String. Double quotes, backticks and brackets all give a
            // quoted Name. A missing closing quote runs to the end of the text.
            out.push_back({c == '\'' ? Tok::String : Tok::Name, text, true});
            i = j + 1;
        } else if (isNameStart(c)) {
            std::size_t j = i;
            while (j < s.size() && isNameChar(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back({Tok::Name, std::string(s.substr(i, j - i))});
            i = j;
        } else if (std::isdigit(c)) {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            out.push_back({Tok::Number, std::string(s.substr(i, j - i))});
            i = j;
        } else {
            // Every other byte is its own one-character token, so <= gives two tokens.
            out.push_back({Tok::Punct, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isWord(const Token& t, std::string_view w) { return t.kind == Tok::Name && !t.quoted && iequals(t.text, w); }

bool isWordIn(const Token& t, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (isWord(t, w)) return true;
    return false;
}

bool isPunct(const Token& t, char c) { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c; }

// Words that end the FROM clause or stand between its items: never aliases.
const std::initializer_list<std::string_view> kClauseWords = {
    "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW", "UNION", "EXCEPT", "INTERSECT", "ON", "USING",
    "JOIN", "LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "INDEXED", "NOT", "RETURNING"};
// The clause words that end the FROM clause as a whole, as opposed to those that stand between its
// items.
const std::initializer_list<std::string_view> kFromEnd = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT",
                                                          "WINDOW", "UNION", "EXCEPT", "INTERSECT"};
const std::initializer_list<std::string_view> kJoinWords = {"JOIN", "LEFT", "RIGHT", "FULL",
                                                            "INNER", "OUTER", "CROSS", "NATURAL"};

// Index just past the parenthesis group that starts at i.
std::size_t skipGroup(const std::vector<Token>& t, std::size_t i) {
    // Expects t[i] to be '('. Nesting raises the depth, so (a (b) c) is skipped whole, and
    // unbalanced parentheses run to the end of the tokens.
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (isPunct(t[i], '(')) ++depth;
        if (isPunct(t[i], ')') && --depth == 0) return i + 1;
    }
    return t.size();
}

// Reads the tokens [b, e) of one result item. Only *, q.*, q.col and schema.q.col, each with an
// optional alias, give a star or a qualifier. Anything else, such as an expression or a bare
// column, gives an empty item.
SelectItem readItem(const std::vector<Token>& t, std::size_t b, std::size_t e) {
    SelectItem item;
    std::size_t n = e - b;
    if (n == 1 && isPunct(t[b], '*')) {
        item.star = true;
    } else if (n == 3 && t[b].kind == Tok::Name && isPunct(t[b + 1], '.') && isPunct(t[b + 2], '*')) {
        item.star = true;
        item.qualifier = t[b].text;
    } else if (n >= 3 && t[b].kind == Tok::Name && isPunct(t[b + 1], '.') && t[b + 2].kind == Tok::Name) {
        // q.col or schema.q.col, with an optional alias after it.
        std::size_t k = b + 3;
        std::string q = t[b].text;
        if (k + 1 < e && isPunct(t[k], '.') && t[k + 1].kind == Tok::Name) {
            // With three names, the middle one is the qualifier: main.t.x gives t.
            q = t[b + 2].text;
            k += 2;
        }
        if (k < e && isWord(t[k], "AS")) ++k;
        // A qualifier is kept only when at most the alias follows. In t.x + 1, two tokens follow,
        // so the item counts as an expression with no qualifier.
        if (k == e || (k + 1 == e && t[k].kind != Tok::Punct)) item.qualifier = q;
    }
    return item;
}

}  // namespace

std::optional<SelectShape> readSelectShape(std::string_view sql) {
    std::vector<Token> t = tokenize(sql);
    std::size_t i = 0;
    // The outermost SELECT, past a WITH clause (whose bodies are in parentheses).
    int depth = 0;
    // Tracking depth passes over SELECTs inside parentheses. In WITH c AS (SELECT ...) SELECT ...,
    // only the last SELECT is at depth 0.
    for (; i < t.size(); ++i) {
        if (isPunct(t[i], '(')) ++depth;
        if (isPunct(t[i], ')')) --depth;
        if (depth == 0 && isWord(t[i], "SELECT")) break;
    }
    if (i == t.size()) return std::nullopt;
    ++i;
    if (i < t.size() && isWordIn(t[i], {"DISTINCT", "ALL"})) ++i;

    SelectShape shape;
    std::size_t start = i;
    depth = 0;
    // Runs one step past the last token (i == size) so that the last item is still added when the
    // text ends without FROM.
    for (; i <= t.size(); ++i) {
        bool end = i == t.size() || isPunct(t[i], ';');
        if (!end && isPunct(t[i], '(')) ++depth;
        if (!end && isPunct(t[i], ')')) --depth;
        // Commas and keywords inside parentheses, as in coalesce(a, b), do not split items.
        if (depth > 0) continue;
        bool from = !end && isWord(t[i], "FROM");
        bool stop = !end && isWordIn(t[i], kFromEnd);
        if (end || from || stop || isPunct(t[i], ',')) {
            if (i > start) shape.items.push_back(readItem(t, start, i));
            start = i + 1;
        }
        // A SELECT with no FROM, or one whose list a clause word such as WHERE ends, returns with
        // an empty from list.
        if (end || stop) return shape;
        if (from) break;
    }
    ++i;  // past FROM

    // Each pass reads one FROM item: either a parenthesised subquery, whose table stays empty, or
    // a name with an optional schema, followed by its alias.
    while (i < t.size() && !isPunct(t[i], ';') && !isWordIn(t[i], kFromEnd)) {
        FromItem item;
        if (isPunct(t[i], '(')) {
            i = skipGroup(t, i);
        } else if (t[i].kind == Tok::Name) {
            item.table = t[i].text;
            ++i;
            // schema.table keeps only the table name.
            if (i + 1 < t.size() && isPunct(t[i], '.') && t[i + 1].kind == Tok::Name) {
                item.table = t[i + 1].text;
                i += 2;
            }
            if (i < t.size() && isPunct(t[i], '(')) i = skipGroup(t, i);  // table-valued function
        } else {
            // A token that starts no item, such as a number, makes the whole shape unreadable.
            return std::nullopt;
        }
        if (i < t.size() && isWord(t[i], "AS")) ++i;
        // A clause word such as WHERE or JOIN right after the table is not an alias. A string
        // token is taken as an alias too.
        if (i < t.size() && (t[i].kind == Tok::Name || t[i].kind == Tok::String) && !isWordIn(t[i], kClauseWords)) {
            item.alias = t[i].text;
            ++i;
        }
        shape.from.push_back(item);
        // Skip INDEXED BY, ON and USING up to the next item.
        depth = 0;
        // Skips INDEXED BY, ON expressions and USING lists until a comma, a join word or a word
        // that ends FROM appears at depth 0.
        while (i < t.size()) {
            if (isPunct(t[i], '(')) ++depth;
            if (isPunct(t[i], ')')) --depth;
            if (depth == 0 && (isPunct(t[i], ',') || isPunct(t[i], ';') || isWordIn(t[i], kJoinWords) ||
                               isWordIn(t[i], kFromEnd)))
                break;
            ++i;
        }
        // After a comma or a run of join words such as LEFT OUTER JOIN, the next token begins the
        // next item.
        if (i < t.size() && isPunct(t[i], ',')) ++i;
        while (i < t.size() && isWordIn(t[i], kJoinWords)) ++i;
    }
    return shape;
}

std::vector<std::string> resolveColumnTables(std::string_view sql, const std::vector<std::string>& origin,
                                             const std::function<std::optional<int>(const std::string&)>& columnCount) {
    // One empty name per column to start with. Expression columns, whose origin is "", keep it.
    std::vector<std::string> out(origin.size());
    auto shape = readSelectShape(sql);

    // Which FROM item and qualifier each result column comes from, when the
    // select list can be laid over the columns exactly.
    std::vector<int> fromOf;
    std::vector<std::string> qualifierOf;
    // Finds the FROM item that a qualifier names, by alias when the item has one and by table name
    // otherwise, ignoring case. Answers -1 when no item matches.
    auto findFrom = [&](const std::string& name) -> int {
        if (!shape) return -1;
        for (std::size_t k = 0; k < shape->from.size(); ++k)
            if (iequals(shape->from[k].shownName(), name)) return static_cast<int>(k);
        return -1;
    };
    bool mapped = shape.has_value();
    if (shape) {
        for (const SelectItem& item : shape->items) {
            if (!item.star) {
                // An unqualified column maps to -1 and is resolved below by its origin table.
                fromOf.push_back(item.qualifier.empty() ? -1 : findFrom(item.qualifier));
                qualifierOf.push_back(item.qualifier);
                continue;
            }
            for (std::size_t k = 0; k < shape->from.size(); ++k) {
                const FromItem& f = shape->from[k];
                // q.* expands only its own FROM item, while a plain * expands every item in order.
                if (!item.qualifier.empty() && !iequals(f.shownName(), item.qualifier)) continue;
                // A subquery has no table to count. An unknown count leaves the star's width
                // unknown, so the mapping is dropped for every column.
                std::optional<int> n = f.table.empty() ? std::nullopt : columnCount(f.table);
                if (!n) {
                    mapped = false;
                    break;
                }
                // With FROM a, b AS x, where a has 3 columns and b has 2, * gives FROM items
                // 0,0,0,1,1 with qualifiers a,a,a,x,x.
                for (int c = 0; c < *n; ++c) {
                    fromOf.push_back(static_cast<int>(k));
                    qualifierOf.push_back(f.shownName());
                }
            }
            if (!mapped) break;
        }
        // When the expanded list does not have exactly one entry per result column, no column uses
        // positions.
        if (fromOf.size() != origin.size()) mapped = false;
    }

    for (std::size_t i = 0; i < origin.size(); ++i) {
        const std::string& table = origin[i];
        if (table.empty()) continue;
        // When the statement could not be read, SQLite's own table name is the answer.
        if (!shape) {
            out[i] = table;
            continue;
        }
        const auto& from = shape->from;
        int k = mapped ? fromOf[i] : -1;
        if (k >= 0) {
            // The column's own FROM item (also a view or subquery standing for it).
            out[i] = from[k].shownName();
            continue;
        }
        std::string qualifier = mapped ? qualifierOf[i] : std::string();
        // Otherwise the FROM items with the origin's table name are searched. The one the column's
        // qualifier names wins, else the first. For FROM t AS a, t AS b with origin t and no
        // qualifier, the answer is a.
        int first = -1, byQualifier = -1;
        for (std::size_t j = 0; j < from.size(); ++j) {
            if (!iequals(from[j].table, table)) continue;
            if (first < 0) first = static_cast<int>(j);
            if (!qualifier.empty() && iequals(from[j].shownName(), qualifier)) byQualifier = static_cast<int>(j);
        }
        int pickIdx = byQualifier >= 0 ? byQualifier : first;
        // When no FROM item has that table, SQLite's table name is kept unchanged.
        out[i] = pickIdx >= 0 ? from[pickIdx].shownName() : table;
    }
    return out;
}

}  // namespace tallyra
