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

std::string asientosDeFusion() {
    return "SELECT fu_r.PunteoAsiento FROM Efectos fu_e JOIN Apuntes fu_r ON fu_r.ID = fu_e.ApunteID WHERE "
           "fu_e.NewEstadoID = 9 AND fu_r.EstadoID = 9 AND fu_r.PunteoAsiento IS NOT NULL";
}

std::string lineasDeFusion() {
    // A merge's entry settles the bills it renegotiated; its lines off their
    // account (the renegotiated sub-account's and the charges') take them out
    // of the portfolio, and only the new bills are the customer's open items.
    return "SELECT fu_l.ID FROM Efectos fu_e JOIN Apuntes fu_r ON fu_r.ID = fu_e.ApunteID JOIN Apuntes fu_l ON "
           "fu_l.Asiento = fu_r.PunteoAsiento WHERE fu_e.NewEstadoID = 9 AND fu_r.EstadoID = 9 AND "
           "fu_l.Cuenta <> fu_r.Cuenta";
}

std::string fueraDeCartera(std::string_view alias) {
    const std::string a(alias);
    // The lines the bills' operations posted are one set, read once for the
    // whole search through the history; so are the lines a doubtful bill
    // now stands on, which the portfolio no longer collects (found from the
    // history's changes to that state, never by reading every line).
    return "(NOT (" + a + ".FPagoID IS NOT NULL AND " + a + ".EstadoID <> 0) AND (" + a +
           ".RemesaID IS NULL OR NOT EXISTS (SELECT 1 FROM Remesas rem WHERE rem.RemesaID = " + a +
           ".RemesaID AND rem.FecEnviada IS NOT NULL AND rem.FecVencida IS NULL)) AND (" + a +
           ".Asiento NOT IN (SELECT ef.AsientoGen FROM Efectos ef JOIN Apuntes ef_b ON ef_b.ID = ef.ApunteID "
           "WHERE ef.AsientoGen IS NOT NULL AND ef_b.EstadoID <> 0) OR " + a +
           ".ID IN (SELECT ef_h.ID FROM Efectos ef8 CROSS JOIN Apuntes ef_8 CROSS JOIN Apuntes ef_h "
           "WHERE ef8.NewEstadoID = 8 AND ef_8.ID = ef8.ApunteID AND ef_8.EstadoID = 8 AND "
           "ef_h.Asiento = ef8.AsientoGen AND ef_h.Tipo = ef_8.Tipo AND "
           "ef8.EfectoID = (SELECT MAX(ef_u.EfectoID) FROM Efectos ef_u WHERE ef_u.ApunteID = ef8.ApunteID))) AND " + a +
           ".ID NOT IN (" + lineasDeFusion() + "))";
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
