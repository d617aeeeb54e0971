// Shared pieces of the data services' SQL (see sqlconditions.h).
#include "services/sqlconditions.h"

#include <ctime>

#include "core/date.h"

namespace tallyra::sqlcond {

std::string placeholders(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
    return out;
}

std::string fueraDeRemesaEnviada(std::string_view alias) {
    const std::string a(alias);
    // The lines the bill's own operations posted (the sending, the discount)
    // are one set, read once for the whole search.
    return "((" + a + ".RemesaID IS NULL OR NOT EXISTS (SELECT 1 FROM Remesas rem WHERE rem.RemesaID = " + a +
           ".RemesaID AND rem.FecEnviada IS NOT NULL AND rem.FecVencida IS NULL)) AND " + a +
           ".Asiento NOT IN (SELECT ef.AsientoGen FROM Efectos ef JOIN Apuntes ef_a ON ef_a.ID = ef.ApunteID "
           "JOIN Remesas ef_r ON ef_r.RemesaID = ef_a.RemesaID WHERE ef.AsientoGen IS NOT NULL AND "
           "ef_r.FecEnviada IS NOT NULL AND ef_r.FecVencida IS NULL))";
}

std::vector<std::string> columnNames(TSQLiteDataSource& ds, std::string_view table) {
    std::vector<std::string> out;
    for (const Row& r : ds.QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(table)}))
        if (!r.empty()) out.push_back(r.front().asText());
    return out;
}

void beginsWith(std::string_view column, std::string_view prefix, std::string& where, Params& params) {
    if (prefix.empty()) {
        where += "1 = 1";
        return;
    }
    where += std::string(column) + " >= ?";
    params.push_back(Value::text(prefix));
    std::string upper = nextPrefix(prefix);
    if (upper.empty()) return;
    where += " AND " + std::string(column) + " < ?";
    params.push_back(Value::text(upper));
}

std::string nextPrefix(std::string_view prefix) {
    std::string upper(prefix);
    while (!upper.empty() && static_cast<unsigned char>(upper.back()) == 0xFF) upper.pop_back();
    if (!upper.empty()) upper.back() = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1);
    return upper;
}

std::string likePrefix(std::string_view prefix) {
    std::string out;
    out.reserve(prefix.size() + 1);
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    out += '%';
    return out;
}

std::string allTrim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::int64_t leadingNumber(std::string_view s) {
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::int32_t today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tallyra::sqlcond
