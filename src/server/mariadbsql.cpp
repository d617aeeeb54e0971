// The SQLite-to-MariaDB statement translator (see mariadbsql.h).
#include "server/mariadbsql.h"

#include <cctype>
#include <cstddef>
#include <map>

#include "core/text.h"
#include "framework/dataset.h"
#include "framework/textmatch.h"

namespace tallyra::mariadb {

namespace {

enum class Tipo { Espacio, Texto, Ident, Palabra, Numero, Signo };

struct Pieza {
    Tipo tipo;
    std::string texto;
};

// Leading and trailing white space (blanks, tabs, line ends) off.
std::string recorta(std::string_view s) {
    // Both ends move inward, so input that is all white space gives a == b and an empty string.
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// A word starts with a character std::isalpha accepts or with an underscore; the cast keeps bytes
// above 0x7F from reaching std::isalpha as negative values.
bool letra(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool cifra(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Where a quoted piece opened at `i` ends (one past its closing quote; a
// doubled quote stays inside). An unclosed quote runs to the end.
std::size_t finDeComillas(std::string_view s, std::size_t i) {
    // Only the opening character closes the piece, so a double quote inside a single-quoted text
    // is plain content.
    const char q = s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != q) continue;
        // Example: for 'it''s' the quote at 3 sees its twin at 4 and both are skipped; the quote
        // at 6 is last, so 7 is returned.
        if (j + 1 < s.size() && s[j + 1] == q) {
            ++j;
            continue;
        }
        return j + 1;
    }
    // An unclosed quote makes the whole rest one piece, so nothing after it is ever rewritten.
    return s.size();
}

// Where a comment opened at `i` ends, or `i` when none opens there.
std::size_t finDeComentario(std::string_view s, std::size_t i) {
    // A "--" comment takes its line end with it; with no line end it runs to the end of the input.
    if (s.compare(i, 2, "--") == 0) {
        std::size_t e = s.find('\n', i);
        return e == std::string_view::npos ? s.size() : e + 1;
    }
    if (s.compare(i, 2, "/*") == 0) {
        std::size_t e = s.find("*/", i + 2);
        return e == std::string_view::npos ? s.size() : e + 2;
    }
    // Returning `i` unchanged is the "no comment here" signal that both callers test with e != i.
    return i;
}

// Each step consumes at least one character (j starts at i + 1 and every scanner returns more than
// i), so the loop ends and every character lands in exactly one piece, in order.
std::vector<Pieza> trocea(std::string_view s) {
    std::vector<Pieza> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        std::size_t j = i + 1;
        // By default a piece is one character of Signo; it widens below only for the listed
        // operators.
        Tipo t = Tipo::Signo;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            t = Tipo::Espacio;
        } else if (std::size_t e = finDeComentario(s, i); e != i) {
            j = e;
            t = Tipo::Espacio;
        } else if (c == '\'') {
            j = finDeComillas(s, i);
            t = Tipo::Texto;
        } else if (c == '"' || c == '`') {
            j = finDeComillas(s, i);
            t = Tipo::Ident;
        } else if (letra(c)) {
            while (j < s.size() && (letra(s[j]) || cifra(s[j]) || s[j] == '$')) ++j;
            t = Tipo::Palabra;
        } else if (cifra(c) || (c == '.' && i + 1 < s.size() && cifra(s[i + 1]))) {
            // A sign joins the number only right after e or E, so "1e-3" is one piece while "1-3"
            // splits into "1", "-" and "3".
            while (j < s.size() && (cifra(s[j]) || s[j] == '.' || letra(s[j]) ||
                                    ((s[j] == '+' || s[j] == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
                ++j;
            t = Tipo::Numero;
        } else {
            // "<=>" is tried before "<=", so it is not split into "<=" and ">"; any other
            // character stays a one-character Signo.
            for (std::string_view op : {"<=>", "||", "<=", ">=", "<>", "!=", "=="})
                if (s.compare(i, op.size(), op) == 0) {
                    j = i + op.size();
                    break;
                }
        }
        out.push_back({t, std::string(s.substr(i, j - i))});
        i = j;
    }
    return out;
}

// A case-blind keyword match on bare words only; quoted names and literals never match.
bool es(const Pieza& p, std::string_view palabra) {
    return p.tipo == Tipo::Palabra && equalsNoCase(p.texto, palabra);
}
bool signo(const Pieza& p, std::string_view s) { return p.tipo == Tipo::Signo && p.texto == s; }

// Edits one statement's pieces in place through p_. Build it from trocea's output and call aplica
// once; emptying a piece's text removes it from the joined result.
class Reescritura {
public:
    Reescritura(std::vector<Pieza>& p, const std::unordered_map<std::string, std::string>& tablas)
        : p_(p), tablas_(tablas) {
        // sig_ maps a significant index n (used by every lookahead below) to a position in p_;
        // white space and comments are not in it.
        for (std::size_t i = 0; i < p_.size(); ++i)
            if (p_[i].tipo != Tipo::Espacio) sig_.push_back(i);
        // The partner of every parenthesis, through the significant pieces.
        pareja_.assign(p_.size(), npos);
        // A ")" with no open partner is ignored, and a "(" never closed keeps npos, so rules that
        // need a partner skip it.
        std::vector<std::size_t> abiertos;
        for (std::size_t k : sig_) {
            if (signo(p_[k], "(")) {
                abiertos.push_back(k);
            } else if (signo(p_[k], ")") && !abiertos.empty()) {
                pareja_[k] = abiertos.back();
                pareja_[abiertos.back()] = k;
                abiertos.pop_back();
            }
        }
    }

    // Direct edits come first; the wrappers recorded by comoAscii are attached only afterwards.
    void aplica() {
        recorre();
        // This runs after the walk, so a later rewrite of the same piece (a table name
        // canonicalised, say) cannot overwrite a prefix.
        for (auto& [i, t] : prefijos_) p_[i].texto = t + p_[i].texto;
        for (auto& [i, t] : sufijos_) p_[i].texto += t;
    }

private:
    // A single left-to-right pass; for each word the rules are tried in order, and only the first
    // that matches applies.
    void recorre() {
        for (std::size_t n = 0; n < sig_.size(); ++n) {
            const std::size_t i = sig_[n];
            Pieza& a = p_[i];
            if (a.tipo == Tipo::Ident) {
                canonicaIdent(a);
                continue;
            }
            if (a.tipo != Tipo::Palabra) continue;
            // b is null at the end of the statement; llamada also holds when white space stands
            // between the name and "(".
            const Pieza* b = pieza(n + 1);
            const bool llamada = b && signo(*b, "(");
            // "INSERT OR REPLACE INTO t" becomes "REPLACE   INTO t": the OR and REPLACE pieces are
            // emptied and their blanks remain. For IGNORE only OR is emptied, which leaves "INSERT
            // IGNORE".
            if (es(a, "INSERT") && b && es(*b, "OR") && pieza(n + 2)) {
                Pieza& c = p_[sig_[n + 2]];
                if (es(c, "REPLACE")) {
                    a.texto = "REPLACE";
                    p_[sig_[n + 1]].texto.clear();
                    c.texto.clear();
                } else if (es(c, "IGNORE")) {
                    p_[sig_[n + 1]].texto.clear();
                }
            } else if (es(a, "TOTAL") && llamada && pareja_[sig_[n + 1]] != npos) {
                a.texto = "COALESCE(SUM";
                p_[pareja_[sig_[n + 1]]].texto = "), 0)";
            } else if (es(a, "AS") && b && pieza(n + 2) && signo(*pieza(n + 2), ")") && dentroDe(sig_[n + 2], "CAST")) {
                static const std::pair<const char*, const char*> tipos[] = {
                    {"TEXT", "CHAR"},     {"INTEGER", "SIGNED"}, {"INT", "SIGNED"},
                    {"REAL", "DOUBLE"},   {"FLOAT", "DOUBLE"},   {"NUMERIC", "DECIMAL(65,30)"},
                    {"BLOB", "BINARY"}};
                for (auto [de, a2] : tipos)
                    if (es(*b, de)) p_[sig_[n + 1]].texto = a2;
            } else if (es(a, "IS") && b && signo(*b, "?")) {
                a.texto = "<=>";
            } else if ((es(a, "MAX") || es(a, "MIN")) && llamada && variosArgumentos(sig_[n + 1])) {
                a.texto = es(a, "MAX") ? "GREATEST" : "LEAST";
            } else if (es(a, "CONCAT") && llamada && pieza(n + 2) && !signo(*pieza(n + 2), ")")) {
                a.texto = "CONCAT_WS";
                p_[sig_[n + 1]].texto = "('', ";
            } else if (es(a, "LIKE") && b) {
                // Both sides compared as a company file compares them: ASCII
                // letters without case, the letters above as one.
                const std::size_t antes = n > 0 && es(p_[sig_[n - 1]], "NOT") ? n - 1 : n;
                // If either side is not a chain of plain operands, neither side is wrapped.
                const std::size_t ini = inicioDeConcatenacion(antes), fin = finDeConcatenacion(n + 1);
                if (ini != npos && fin != npos) {
                    // A left operand was found, so antes is at least 1. The left wrap spans from
                    // its start to the piece just before LIKE or NOT; the right wrap spans from
                    // the piece after LIKE to the end of its chain.
                    comoAscii(ini, sig_[antes - 1]);
                    comoAscii(sig_[n + 1], fin);
                }
            } else if ((es(a, "UPPER") || es(a, "LOWER")) && llamada && pareja_[sig_[n + 1]] != npos) {
                // Only ASCII letters change case, as on a company file.
                a.texto = "CONVERT(CAST(" + a.texto;
                p_[sig_[n + 1]].texto = "(CONVERT(CAST(";
                p_[pareja_[sig_[n + 1]]].texto =
                    " AS BINARY) USING ascii)) AS BINARY) USING latin1) COLLATE latin1_nopad_bin";
            } else if (es(a, "last_insert_rowid") && llamada) {
                a.texto = "LAST_INSERT_ID";
            } else if (es(a, "DEFAULT") && b && es(*b, "VALUES")) {
                a.texto = "()";
                p_[sig_[n + 1]].texto = "VALUES ()";
            } else if (es(a, "pragma_table_info") && llamada && pareja_[sig_[n + 1]] != npos) {
                const std::size_t abre = sig_[n + 1], cierra = pareja_[abre];
                a.texto =
                    "(SELECT ORDINAL_POSITION - 1 AS cid, COLUMN_NAME AS name, COLUMN_TYPE AS type, "
                    "IF(IS_NULLABLE = 'NO', 1, 0) AS notnull, COLUMN_DEFAULT AS dflt_value, 0 AS pk "
                    "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME <> 'RowId' "
                    "AND TABLE_NAME = ";
                p_[abre].texto.clear();
                p_[cierra].texto = ") AS pragma_table_info";
            } else if (es(a, "rowid") && !llamada) {
                a.texto = "RowId";
            } else if (!llamada && !tras(n, ".")) {
                auto it = tablas_.find(lowerAscii(a.texto));
                if (it != tablas_.end()) a.texto = it->second;
            }
        }
    }

    // Marks no partner, no operand or no significant index.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The pieces from `ini` to `fin` read as ASCII text under its case-blind
    // collation, their bytes kept but every byte from 0xC0 up made one (a
    // company file's LIKE reads each of those letters as the same
    // character); written once every rule has run.
    void comoAscii(std::size_t ini, std::size_t fin) {
        // A new wrap is prepended to the piece's prefix and appended to its suffix, so wraps that
        // share a piece nest instead of interleaving.
        prefijos_[ini] = "CONVERT(REGEXP_REPLACE(CAST(" + prefijos_[ini];
        sufijos_[fin] += " AS BINARY), _binary X'5BC02DFF5D', _binary X'C0') USING ascii) COLLATE ascii_general_ci";
    }

    // The operand that ends at significant piece n - 1, with what "||" joins
    // before it: the piece where it starts, npos when it is not plain.
    std::size_t inicioDeConcatenacion(std::size_t n) const {
        // For "a || b LIKE ?" this finds b, sees "||" before it, steps onto "||" and finds a; it
        // returns a's piece position, not its significant index.
        std::size_t k = n;
        for (;;) {
            k = inicioDeOperando(k);
            if (k == npos) return npos;
            if (k >= 2 && signo(p_[sig_[k - 1]], "||")) {
                k = k - 1;
                continue;
            }
            return sig_[k];
        }
    }
    // The same forwards from significant piece n; the piece where it ends.
    std::size_t finDeConcatenacion(std::size_t n) const {
        // Returns a piece position; significativo turns it back into a significant index to look
        // for a following "||". "? || x" ends at x.
        std::size_t fin = finDeOperando(n);
        while (fin != npos) {
            std::size_t k = significativo(fin);
            const Pieza* c = pieza(k + 1);
            if (!c || !signo(*c, "||")) break;
            fin = finDeOperando(k + 2);
        }
        return fin;
    }
    // The significant index of piece i.
    std::size_t significativo(std::size_t i) const {
        // This is a linear search.
        for (std::size_t k = 0; k < sig_.size(); ++k)
            if (sig_[k] == i) return k;
        return npos;
    }
    // The significant index where the operand that ends right before
    // significant piece n starts: a placeholder, a literal, a (qualified)
    // column, a call or a parenthesis; npos when there is none.
    std::size_t inicioDeOperando(std::size_t n) const {
        // Nothing precedes the first significant piece.
        if (n == 0) return npos;
        const std::size_t k = n - 1;
        const Pieza& a = p_[sig_[k]];
        if (signo(a, "?") || a.tipo == Tipo::Texto || a.tipo == Tipo::Numero) return k;
        if (signo(a, ")")) {
            // An unmatched ")" has npos as its partner, which no sig_ entry equals, so npos comes
            // back.
            std::size_t abre = significativo(pareja_[sig_[k]]);
            if (abre == npos) return npos;
            // A call: a name written right against its parenthesis.
            if (abre > 0 && sig_[abre - 1] + 1 == sig_[abre] && p_[sig_[abre - 1]].tipo == Tipo::Palabra)
                return abre - 1;
            return abre;
        }
        if (a.tipo == Tipo::Palabra || a.tipo == Tipo::Ident) {
            if (k >= 2 && signo(p_[sig_[k - 1]], ".") &&
                (p_[sig_[k - 2]].tipo == Tipo::Palabra || p_[sig_[k - 2]].tipo == Tipo::Ident))
                return k - 2;
            return k;
        }
        return npos;
    }


    // Lookaheads past the end get null instead of indexing out of range.
    const Pieza* pieza(std::size_t n) const { return n < sig_.size() ? &p_[sig_[n]] : nullptr; }
    // True when the significant piece before n is the sign s.
    bool tras(std::size_t n, std::string_view s) const { return n > 0 && signo(p_[sig_[n - 1]], s); }

    void canonicaIdent(Pieza& a) {
        // A one-character unclosed quote has no inside to look up.
        if (a.texto.size() < 2) return;
        std::string nombre = a.texto.substr(1, a.texto.size() - 2);
        auto it = tablas_.find(lowerAscii(nombre));
        // The original quote characters are kept on both sides; only the inside takes the server's
        // spelling.
        if (it != tablas_.end()) a.texto = a.texto.front() + it->second + a.texto.back();
    }

    // The parenthesis that closes at `cierra` was opened right after `funcion`.
    bool dentroDe(std::size_t cierra, std::string_view funcion) const {
        // pareja_ is indexed by piece position; the loop finds the opener's significant index to
        // read the word just before it.
        std::size_t abre = pareja_[cierra];
        if (abre == npos) return false;
        for (std::size_t n = 0; n < sig_.size(); ++n)
            if (sig_[n] == abre) return n > 0 && es(p_[sig_[n - 1]], funcion);
        return false;
    }

    // Every piece between the parentheses is scanned, with depth counted, so MAX(f(a, b)) has one
    // argument and MAX(a, b) has two.
    bool variosArgumentos(std::size_t abre) const {
        const std::size_t cierra = pareja_[abre];
        if (cierra == npos) return false;
        int nivel = 0;
        for (std::size_t k = abre + 1; k < cierra; ++k) {
            if (signo(p_[k], "(")) ++nivel;
            else if (signo(p_[k], ")")) --nivel;
            else if (nivel == 0 && signo(p_[k], ",")) return true;
        }
        return false;
    }

    // The piece that ends the operand starting at significant piece n: a
    // placeholder, a literal, a (qualified) column, a call or a parenthesis.
    std::size_t finDeOperando(std::size_t n) const {
        // Piece positions are returned: the partner for "(" (npos if unmatched), the closing
        // parenthesis of a call, and the column for t.c.
        const Pieza* a = pieza(n);
        if (!a) return npos;
        if (signo(*a, "?") || a->tipo == Tipo::Texto || a->tipo == Tipo::Numero) return sig_[n];
        if (signo(*a, "(")) return pareja_[sig_[n]];
        if (a->tipo == Tipo::Palabra || a->tipo == Tipo::Ident) {
            const Pieza* b = pieza(n + 1);
            if (b && signo(*b, "(")) return pareja_[sig_[n + 1]];
            if (b && signo(*b, ".") && pieza(n + 2)) return sig_[n + 2];
            return sig_[n];
        }
        return npos;
    }

    // A reference into the caller's vector, which must outlive this object.
    std::vector<Pieza>& p_;
    const std::unordered_map<std::string, std::string>& tablas_;
    std::vector<std::size_t> sig_;
    std::vector<std::size_t> pareja_;
    // Keyed by piece position, holding text added before or after that piece by aplica.
    std::map<std::size_t, std::string> prefijos_, sufijos_;
};

}  // namespace

// The names are replaced under the lock. The cache is dropped because its translations depend on
// the names; of two names that differ only in case, the later one wins.
void TraductorSql::setTablas(const std::vector<std::string>& nombres) {
    std::lock_guard lock(mutex_);
    tablas_.clear();
    for (const std::string& n : nombres) tablas_[lowerAscii(n)] = n;
    memoria_.clear();
}

// The lock covers both lookup and translation, so concurrent callers run one at a time; the cache
// key is the exact text, blanks included.
std::string TraductorSql::traduce(std::string_view sql) const {
    std::lock_guard lock(mutex_);
    std::string clave(sql);
    auto it = memoria_.find(clave);
    if (it != memoria_.end()) return it->second;
    std::string out = traduceTexto(sql);
    // Past 4096 entries the whole cache is dropped rather than one entry evicted.
    if (memoria_.size() > 4096) memoria_.clear();
    memoria_.emplace(std::move(clave), out);
    return out;
}

// This is called only from traduce, under its lock, because it reads tablas_.
std::string TraductorSql::traduceTexto(std::string_view sql) const {
    std::vector<Pieza> piezas = trocea(sql);
    Reescritura(piezas, tablas_).aplica();
    std::string out;
    out.reserve(sql.size() + 16);
    for (const Pieza& p : piezas) out += p.texto;
    return out;
}

// inicio marks where the current statement starts; i scans ahead of it.
std::vector<std::string> sentenciasDeGuion(std::string_view s) {
    std::vector<std::string> out;
    std::string delimitador = ";";
    std::size_t inicio = 0, i = 0;
    // Trimming and skipping empty results means ";;" and trailing blanks yield nothing.
    auto cierra = [&](std::size_t fin) {
        std::string sentencia = recorta(s.substr(inicio, fin - inicio));
        if (!sentencia.empty()) out.push_back(std::move(sentencia));
    };
    while (i < s.size()) {
        // A "DELIMITER x" line between statements changes the delimiter.
        if (recorta(s.substr(inicio, i - inicio)).empty() && (i == 0 || s[i - 1] == '\n') &&
            s.size() - i > 10 && equalsNoCase(s.substr(i, 10), "DELIMITER ")) {
            std::size_t fin = s.find('\n', i);
            if (fin == std::string_view::npos) fin = s.size();
            std::string nuevo = recorta(s.substr(i + 10, fin - i - 10));
            if (!nuevo.empty()) delimitador = nuevo;
            i = inicio = fin;
            continue;
        }
        const char c = s[i];
        if (c == '\'' || c == '"' || c == '`') {
            // A quoted text is skipped whole, so a delimiter inside it does not split.
            i = finDeComillas(s, i);
        } else if (std::size_t e = finDeComentario(s, i); e != i) {
            // A comment before a statement is not part of it.
            if (recorta(s.substr(inicio, i - inicio)).empty()) inicio = e;
            i = e;
        } else if (s.compare(i, delimitador.size(), delimitador) == 0) {
            cierra(i);
            i = inicio = i + delimitador.size();
        } else {
            ++i;
        }
    }
    // A last statement without a closing delimiter is still kept.
    cierra(s.size());
    return out;
}

// Table t, columns a and b, two rows: INSERT INTO "t" ("a", "b") VALUES (?, ?), (?, ?).
std::string insercionVarias(std::string_view tabla, const std::vector<std::string>& columnas, std::size_t filas) {
    std::string marcas = "(";
    std::string sql = "INSERT INTO " + quoteIdentifier(tabla) + " (";
    for (std::size_t c = 0; c < columnas.size(); ++c) {
        sql += (c ? ", " : "") + quoteIdentifier(columnas[c]);
        marcas += c ? ", ?" : "?";
    }
    marcas += ")";
    sql += ") VALUES ";
    for (std::size_t f = 0; f < filas; ++f) sql += (f ? ", " : "") + marcas;
    return sql;
}

}  // namespace tallyra::mariadb
