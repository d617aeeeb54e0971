/*
 * Exports a company's tables as XML or as fixed-width text, and describes their columns in a
 * report. The table list leaves out the internal tables and the ones in the exclusion list. Each
 * column's declared type becomes a CampoImpExp with a type letter, width, decimals, key and
 * nullable flags, which drives how TextoXml and TextoFijo write its values. Exporta keeps only the
 * known table names, then writes them through Salida, either all in one file or one file per
 * table. Rows are read in pages, each step is logged to cLog and OnLog, and lCancel is checked
 * between tables. DisenoTablas joins each column with its integrity rule from the general
 * database.
 */
#include "maintenance/impexp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/treport.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// Ends every log line and every line written to the export files.
const std::string kCrLf = "\r\n";

// Tables that stay where they are: the program's own, the balances (the
// database keeps them from the lines) and the fixed catalogues.
const char* const kExcluidas[] = {"Config",          "Integridad",  "Saldos",
                                  "sqlite_sequence", "Usuarios",    "IvaClavesHacienda",
                                  "EstadoEfectos",   "FacturasClaveOperacion", "PerceptorClave",
                                  "TipoEfectos",     "TipoRemesas"};

// Trims spaces only, so other blanks stay. A string made only of spaces gives "".
std::string trimBlancos(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Cuts a longer string and fills a shorter one with spaces. For example, pad("AB", 4) gives "AB  "
// and pad("ABCDE", 3) gives "ABC".
std::string pad(std::string s, std::size_t ancho) {
    if (s.size() > ancho) s.resize(ancho);
    s.append(ancho - s.size(), ' ');
    return s;
}

bool hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// Expects a character for which hex() holds. For example, 'B' or 'b' gives 11.
int hexValor(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// A number written with the column's decimals; a whole number as such.
std::string numeroTexto(double n, int dec) {
    // With no decimals, a value below 9e15 in magnitude is written as an integer. A larger one
    // falls through to the fixed format with 0 decimals.
    if (dec <= 0) {
        double r = Round(n, 0);
        if (std::fabs(r) < 9e15) return std::to_string(static_cast<long long>(r));
    }
    double r = Round(n, dec);
    // Negative zero compares equal to 0, and the assignment makes it positive before printing.
    if (r == 0) r = 0;  // no "-0.00"
    char buf[64];
    // For example, 3 with 2 decimals is written "3.00".
    std::snprintf(buf, sizeof buf, "%.*f", std::max(dec, 0), r);
    return buf;
}

// Text that is not a number, and any other kind of value, gives 0.
double comoNumero(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (v.isLogical()) return v.asLogical() ? 1 : 0;
    if (v.isText()) return std::strtod(v.asText().c_str(), nullptr);
    return 0;
}

// 'YYYY-MM-DD' (as dates are stored) or a date value as YYYYMMDD; "" when empty.
std::string fechaCompacta(const Value& v) {
    // kEmptyDay marks "no date" until one of the cases below finds one.
    std::int32_t d = kEmptyDay;
    if (v.isDate() || v.isTimestamp()) {
        d = v.asDay();
    } else if (v.isText()) {
        if (std::optional<std::int32_t> p = parseIso(trimBlancos(v.asText()))) d = *p;
        else {
            // A date stored as YYYYMMDD already.
            std::string t = trimBlancos(v.asText());
            // Eight digits are returned unchanged, without checking that they form a date.
            if (t.size() == 8 && std::all_of(t.begin(), t.end(), ::isdigit)) return t;
        }
    }
    if (d == kEmptyDay) return {};
    std::string iso = toIso(d);
    // Keeps characters 0-3, 5-6 and 8-9 of the ISO text, which drops both dashes.
    return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

bool verdadero(const Value& v) {
    if (v.isLogical()) return v.asLogical();
    if (v.isNumber()) return v.asNumber() != 0;
    if (v.isText()) {
        // Only these texts count as true. Any other text, such as "N" or "", is false.
        std::string t = upperAscii(trimBlancos(v.asText()));
        return t == "1" || t == "S" || t == "T" || t == "Y" || t == "TRUE";
    }
    return false;
}

std::string textoDe(const Value& v) {
    if (v.isText()) return v.asText();
    // Integers are written with no decimals and other numbers with 10. For example, 1.5 gives
    // "1.5000000000".
    if (v.isNumber()) return numeroTexto(v.asNumber(), v.isInteger() ? 0 : 10);
    if (v.isDate()) return toIso(v.asDay());
    return {};
}

}  // namespace

// Columns and tables ----------------------------------------------------------------------------

int CampoImpExp::ancho() const {
    // A memo or blob takes 50 columns in the fixed layout, a date 8 (YYYYMMDD) and a logical 1.
    // The other types use their declared length.
    switch (tipo) {
        case 'M':
        case 'B': return 50;
        case 'D': return 8;
        case 'L': return 1;
        default: return len;
    }
}

std::vector<std::string> TablasImpExp(XSQLiteDataSource& ds) {
    std::vector<std::string> out;
    // Tables are ordered by name without regard to case.
    for (const Row& r : ds.QueryArray("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY upper(name)")) {
        const std::string nombre = r[0].asText();
        // Names starting with SQLITE_ in any case are internal and skipped.
        if (upperAscii(nombre).rfind("SQLITE_", 0) == 0) continue;
        // The exclusion list is matched without regard to case.
        bool excluida = std::any_of(std::begin(kExcluidas), std::end(kExcluidas),
                                    [&](const char* e) { return upperAscii(e) == upperAscii(nombre); });
        if (!excluida) out.push_back(nombre);
    }
    return out;
}

std::vector<CampoImpExp> CamposImpExp(XSQLiteDataSource& ds, std::string_view tabla) {
    std::vector<CampoImpExp> out;
    // Columns come in cid order, which is also the order of SELECT *. Salida::tabla relies on this
    // when it pairs row values with columns by index.
    for (const Row& r : ds.QueryArray("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid",
                                      {Value::text(std::string(tabla))})) {
        FieldDef f = fieldFromDeclaredType(r[0].asText(), r[1].asText());
        CampoImpExp c;
        c.nombre = f.name;
        c.len = f.len;
        c.dec = f.dec;
        switch (f.type) {
            case 'D':
            case 'L':
            case 'N': c.tipo = f.type; break;
            case 'C': c.tipo = f.len > 0 ? 'C' : 'M'; break;  // a text without a width is a memo
            case 'M': c.tipo = 'B'; break;                      // blob
            default: c.tipo = 'M'; break;                       // no declared type: any text
        }
        // A numeric column with no declared length gets 10.
        if (c.tipo == 'N' && c.len <= 0) c.len = 10;
        // pk is above zero for every column of a composite key as well, so each of them is marked
        // primary.
        c.primaria = r[3].asInteger() > 0;
        // A key column holds no NULL whatever its declaration says.
        c.nulo = r[2].asInteger() == 0 && !c.primaria;
        out.push_back(std::move(c));
    }
    return out;
}

Rows ReglasIntegridad(TContaServicios& srv, std::string_view tabla) {
    Rows out;
    // The general database is reached for the query only.
    std::unique_ptr<TMyDataSource> propia;
    TMyDataSource* general = srv.oDSGeneral();
    const bool abierta = general && general->lConnected();
    if (!abierta) {
        propia = srv.NuevaConexion(srv.cDataDir() + "General.db");
        general = propia.get();
    }
    try {
        std::error_code ec;
        // A private connection connects only if its file exists. Otherwise the result stays empty.
        // An empty table name matches every rule.
        if (abierta || (fs::is_regular_file(ansiToPath(general->cConnect()), ec) && general->Connect()))
            out = general->QueryArray(
                "SELECT Tabla, Campo, ValidarCampo, ClaveForanea, ValidarClave FROM Integridad "
                "WHERE ? = '' OR upper(Tabla) = upper(?) ORDER BY rowid",
                {Value::text(std::string(tabla)), Value::text(std::string(tabla))});
    } catch (const RuntimeError&) {
        // On a query error the rows stay empty and the source's errors are cleared.
        general->ClearErrors();
    }
    // Only the connection opened here is disconnected, with error aborts turned off first.
    if (propia) {
        propia->lAbortOnErrors = false;
        propia->Disconnect();
    }
    return out;
}

// Escapes -----------------------------------------------------------------------------------------

std::string EscapaC(std::string_view bytes) {
    // Doubles backslashes, writes CR, LF and TAB as \r, \n and \t, and writes any other byte below
    // 0x20 as \x with two uppercase hex digits. All other bytes, including those of 0x80 and
    // above, are copied unchanged. For example, byte 31 becomes "\x1F".
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 0x20) {
                    const char* digitos = "0123456789ABCDEF";
                    out += "\\x";
                    out += digitos[b >> 4];
                    out += digitos[b & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string DesescapaC(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A plain character, or a backslash that ends the text, is copied as it is.
        if (t[i] != '\\' || i + 1 >= t.size()) {
            out += t[i];
            continue;
        }
        char n = t[i + 1];
        switch (n) {
            case '\\': out += '\\'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            // Accepts more escapes than EscapaC produces.
            case '0': out += '\0'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case '"': out += '"'; break;
            case '\'': out += '\''; break;
            case 'x':
                // \x needs two hex digits. For example, "\x1F" gives 1*16+15 = 31. "\x4" is kept
                // as written, because the "\x" is copied and the '4' follows as a plain character.
                if (i + 3 < t.size() + 0 && hex(t[i + 2]) && hex(t[i + 3])) {
                    out += static_cast<char>(hexValor(t[i + 2]) * 16 + hexValor(t[i + 3]));
                    // Together with continue this skips the whole four-character escape, since the
                    // loop adds one more.
                    i += 3;
                    continue;
                }
                out += "\\x";
                break;
            default:
                // Not an escape of ours: both characters stay.
                out += '\\';
                out += n;
                break;
        }
        // Skips the escape's second character, which has already been handled.
        ++i;
    }
    return out;
}

// Values as text ----------------------------------------------------------------------------------

namespace {
// No value: NULL, and the empty date (a date column's NULL as it is read).
bool nulo(const Value& v, const CampoImpExp& c) {
    // For a date column, a value that gives no compact date also counts as null.
    return v.isNil() || (c.tipo == 'D' && fechaCompacta(v).empty());
}
}  // namespace

std::string TextoXml(const Value& vr, const CampoImpExp& c) {
    const Value& v = vr.deref();
    // Null is written as the kNulo marker, and it is not escaped.
    if (nulo(v, c)) return kNulo;
    switch (c.tipo) {
        case 'N': return numeroTexto(comoNumero(v), c.dec);
        case 'D': return fechaCompacta(v);
        case 'L': return verdadero(v) ? "S" : "N";
        default: return EscapaC(textoDe(v));  // blanks at its ends are part of it
    }
}

std::string TextoFijo(const Value& vr, const CampoImpExp& c) {
    const Value& v = vr.deref();
    const auto ancho = static_cast<std::size_t>(c.ancho());
    // Null is padded to the column width so that the next columns keep their positions.
    if (nulo(v, c)) return pad(kNulo, ancho);
    switch (c.tipo) {
        case 'M':
        // Memos and blobs are not carried in the fixed layout. Their place holds the marker,
        // padded to 50.
        case 'B': return pad(kMemoNoTraspasado, ancho);
        // strNumber is given the column's length and decimals, so it sets the field's width
        // itself.
        case 'N': return strNumber(comoNumero(v), c.len, c.dec);
        case 'D': return pad(fechaCompacta(v), ancho);
        case 'L': return verdadero(v) ? "S" : "N";
        default: {
            // A line break inside a value would end the line: control bytes go as blanks.
            std::string t = textoDe(v);
            for (char& ch : t)
                if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
            return pad(std::move(t), ancho);
        }
    }
}

// The process --------------------------------------------------------------------------------------

ImpExp::ImpExp(TContaServicios& srv) : srv_(srv) {}
ImpExp::~ImpExp() = default;

// Every line is kept in cLog and also passed to OnLog when that is set.
void ImpExp::log(const std::string& linea) {
    cLog += linea + kCrLf;
    if (OnLog) OnLog(linea);
}

std::vector<std::string> ImpExp::Elegidas(const std::vector<std::string>& tablas) const {
    std::vector<std::string> out;
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds) return out;
    // Only names of the company's own tables reach a statement.
    const std::vector<std::string> conocidas = TablasImpExp(*ds);
    for (const std::string& t : tablas)
        if (std::find(conocidas.begin(), conocidas.end(), t) != conocidas.end()) out.push_back(t);
    return out;
}

bool ImpExp::cancelado() {
    // Processing events lets a click that sets lCancel arrive during a long export.
    interaction().processEvents();
    return lCancel;
}

std::string ImpExp::CarpetaTemporal() {
    // Tries TEMP first, then the filesystem's temporary directory, and "/tmp" when that fails.
    const char* t = std::getenv("TEMP");
    if (t && *t) return t;
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? std::string("/tmp") : pathToAnsi(p);
}

std::string ImpExp::ReglaLegible(std::string_view regla) {
    std::string s(regla);
    auto cambia = [&s](const std::string& de, const std::string& a) {
        // The search resumes after the inserted text, so a replacement is never scanned again.
        for (std::size_t at = s.find(de); at != std::string::npos; at = s.find(de, at + a.size()))
            s.replace(at, de.size(), a);
    };
    // For example, "!Empty(X) .and. Y$Z" becomes "NoVacio(X) y YIncluido en Z" after the four
    // replacements.
    cambia("!Empty(", "NoVacio(");
    cambia("$", "Incluido en ");
    cambia(".and. ", " y ");
    cambia(".or. ", " o ");
    return s;
}

std::unique_ptr<TReport> ImpExp::DisenoTablas(const std::vector<std::string>& tablas,
                                              const std::optional<ReportCompany>& empresa) {
    struct Linea {
        std::string tabla;
        CampoImpExp c;
        int offset = 0;
        std::string regla, clave;
    };
    // Shared, so the report's lambdas keep the lines alive as long as the report does.
    auto lineas = std::make_shared<std::vector<Linea>>();
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (ds) {
        // The rules of every table at once: one visit to the general database.
        const Rows reglas = ReglasIntegridad(srv_);
        for (const std::string& t : tablas) {
            // Offsets start at 26 and grow by each column's width. For example, a first column 10
            // wide sits at 26 and the next at 36.
            int offset = 26;
            for (const CampoImpExp& c : CamposImpExp(*ds, t)) {
                Linea l{t, c, offset, {}, {}};
                // The first rule whose table and column match without regard to case is used, and
                // the rest are ignored.
                for (const Row& r : reglas) {
                    if (upperAscii(r[0].asText()) != upperAscii(t) || upperAscii(r[1].asText()) != upperAscii(c.nombre))
                        continue;
                    l.regla = ReglaLegible(r[2].asText());
                    l.clave = r[3].asText();
                    break;
                }
                offset += c.ancho();
                lineas->push_back(std::move(l));
            }
        }
    }
    auto rep = std::make_unique<TReport>(empresa);
    rep->jobName = ansi(u8"Diseño de tablas");
    rep->pageTotals = false;
    rep->grandTotals = false;
    rep->addHeader(std::string());  // the company's header
    TReport* r = rep.get();
    // Returns the line for the report's current row, clamped to the last line. With no lines it
    // returns a static empty line.
    auto actual = [lineas, r]() -> const Linea& {
        std::size_t i = std::min(r->currentRow(), lineas->empty() ? 0 : lineas->size() - 1);
        static const Linea vacia;
        return lineas->empty() ? vacia : (*lineas)[i];
    };
    rep->addTitle([actual] {
        return Value::text(ansi(u8"*** Diseño de la tabla ") + actual().tabla + " de Tallyra ***");
    });
    rep->addColumn({"Campo"}, [actual] { return Value::text(actual().c.nombre); }, {}, 20);
    rep->addColumn({"Tipo"}, [actual] {
           // Memos are shown with the blob letter.
           char t = actual().c.tipo == 'M' ? 'B' : actual().c.tipo;
           return Value::text(std::string(1, t));
       }, {}, 4).align = ReportAlign::Center;
    rep->addColumn({"Long."}, [actual] { return Value::integer(actual().c.ancho()); }, "99999", 5, true);
    rep->addColumn({"Dec."}, [actual] { return Value::integer(actual().c.dec); }, "9999", 4);
    rep->addColumn({"Offset"}, [actual] { return Value::integer(actual().offset); }, "99999", 5);
    rep->addColumn({"Nuleable"}, [actual] { return Value::text(actual().c.nulo ? "Si" : "No"); }).align =
        ReportAlign::Center;
    rep->addColumn({"C. Primaria"}, [actual] { return Value::text(actual().c.primaria ? "Si" : "No"); }).align =
        ReportAlign::Center;
    rep->addColumn({"Integridad"}, [actual] { return Value::text(actual().regla); }, {}, 28);
    rep->addColumn({ansi(u8"Clave foránea")}, [actual] { return Value::text(actual().clave); }, {}, 28);
    // Rows are grouped by table, and each group gets a footer with the table's name.
    rep->addGroup([actual] { return Value::text(actual().tabla); }, {}, true);
    rep->groups.back().footer = [](const Value& t) { return Value::text("Total " + t.asText() + "..."); };
    // One report row for each column line.
    rep->setRows(lineas->size());
    return rep;
}


// Export -------------------------------------------------------------------------------------------

namespace {

// Only &, < and > are replaced, which is enough inside element content. Quotes are copied as they
// are.
std::string xmlTexto(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// A comment may not hold "--".
std::string xmlComentario(std::string s) {
    // The search starts again at the same place, so runs of dashes are fully split. For example,
    // "---" becomes "- - -".
    for (std::size_t at = s.find("--"); at != std::string::npos; at = s.find("--", at)) s.replace(at, 2, "- -");
    return "<!--" + s + "-->";
}

std::string ahoraTexto() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "Fecha: %d-%m-%Y Hora: %H:%M:%S", &tm);
    return buf;
}

// Every row of the statement, a page at a time; answers how many.
template <class F>
long recorreFilas(XSQLiteDataSource& ds, const std::string& sql, F&& f) {
    // A statement that cannot be prepared throws with an empty ErrorInfo.
    Statement st = ds.Prepare(sql);
    if (!st) throw RuntimeError(ErrorInfo{});
    long n = 0;
    int rc = sqlcode::Row;
    Rows filas;
    while (rc == sqlcode::Row) {
        filas.clear();
        // Reads up to 1024 rows per call and stops once the code is no longer Row.
        rc = ds.GetRows(st, filas, 1024);
        for (const Row& r : filas) {
            f(r);
            ++n;
        }
    }
    ds.Finalize(st);
    // Any final code other than Done is reported with the source's last error.
    if (rc != sqlcode::Done) {
        ErrorInfo e;
        e.description = ds.cLastError();
        throw RuntimeError(std::move(e));
    }
    return n;
}

class Salida {
public:
    Salida(bool xml, std::string empresa) : xml_(xml), empresa_(std::move(empresa)) {}
    bool abre(const fs::path& fichero) {
        // Binary mode, so the \r\n line ends are written exactly as given.
        out_.open(fichero, std::ios::binary | std::ios::trunc);
        if (!out_) return false;
        if (xml_) {
            out_ << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                 << xmlComentario("Tallyra") << "\r\n"
                 << xmlComentario(empresa_) << "\r\n"
                 << xmlComentario(ahoraTexto()) << "\r\n"
                 << "<Empresa>\r\n";
        }
        return static_cast<bool>(out_);
    }
    bool abierta() const { return out_.is_open(); }
    // Completes the document and closes the file; false when something was not written.
    bool cierra() {
        // Closing when nothing is open reports success. Exporta relies on this before the first
        // per-table file.
        if (!out_.is_open()) return true;
        if (xml_) out_ << "</Empresa>\r\n";
        out_.flush();
        bool ok = static_cast<bool>(out_);
        out_.close();
        // Reports failure if a write failed before the flush or if the close itself failed.
        return ok && !out_.fail();
    }
    long tabla(XSQLiteDataSource& ds, const std::string& nombre, const std::vector<CampoImpExp>& campos) {
        // The elements are named after the table and its columns as they are.
        if (xml_) out_ << "\t<" << nombre << ">\r\n";
        // Each fixed line starts with the table name padded to 25 columns.
        const std::string prefijo = pad(nombre, 25);
        long n = recorreFilas(ds, "SELECT * FROM " + quoteIdentifier(nombre), [&](const Row& r) {
            std::string linea;
            if (xml_) {
                linea = "\t\t<Registro>\r\n";
                for (std::size_t i = 0; i < campos.size(); ++i) {
                    const std::string& c = campos[i].nombre;
                    // A row shorter than the column list gives nil values, which are written as
                    // kNulo.
                    linea += "\t\t\t<" + c + ">" + xmlTexto(TextoXml(i < r.size() ? r[i] : Value(), campos[i])) +
                             "</" + c + ">\r\n";
                }
                linea += "\t\t</Registro>\r\n";
            } else {
                linea = prefijo;
                for (std::size_t i = 0; i < campos.size(); ++i)
                    linea += TextoFijo(i < r.size() ? r[i] : Value(), campos[i]);
                linea += "\r\n";
            }
            out_ << linea;
        });
        if (xml_) out_ << "\t</" << nombre << ">\r\n";
        return n;
    }

private:
    bool xml_;
    std::string empresa_;
    std::ofstream out_;
};

}  // namespace

// A Rechazo is returned only for bad input found before anything is written. Failures during the
// process go to the log, and the result is then nullopt.
std::optional<ImpExp::Rechazo> ImpExp::Exporta(const std::vector<std::string>& tablas, FormatoImpExp formato,
                                               bool unFichero, const std::string& destino) {
    using C = Rechazo::Campo;
    TMyDataSource* ds = srv_.GetDSEmpresa();
    const std::vector<std::string> elegidas = Elegidas(tablas);
    if (elegidas.empty()) return Rechazo{"No hay ninguna tabla seleccionada", C::Ninguno};
    const bool xml = formato == FormatoImpExp::Xml;
    std::error_code ec;
    // Per-table mode needs an existing directory.
    if (!unFichero && (destino.empty() || !fs::is_directory(ansiToPath(destino), ec)))
        return Rechazo{ansi(u8"Directorio inválido"), C::Carpeta};
    Salida salida(xml, pathToAnsi(ansiToPath(srv_.Fichero()).filename()));
    // Single-file mode needs a path that is not a directory and that can be opened. The file is
    // created here.
    if (unFichero && (destino.empty() || fs::is_directory(ansiToPath(destino), ec) || !salida.abre(ansiToPath(destino))))
        return Rechazo{ansi(u8"Fichero inválido"), C::Fichero};

    lWorking = true;
    lCancel = false;
    const std::string error = ansi(u8"Error en creación de fichero de exportación. Proceso abortado.");
    for (const std::string& t : elegidas) {
        if (cancelado()) {
            log("Procseso abortado por el propio usuario.");
            break;
        }
        if (!unFichero) {
            // Closes the previous table's file before opening the next one, named after the table
            // with .xml or .txt.
            bool escrito = salida.cierra();
            fs::path fichero = ansiToPath(destino) / ansiToPath(t + (xml ? ".xml" : ".txt"));
            if (!escrito || !salida.abre(fichero)) {
                log(error);
                break;
            }
        }
        log(ansi(u8"Inicio exportación tabla: ") + t);
        try {
            // Columns come in the same order as SELECT *, which the index pairing in Salida::tabla
            // needs.
            long n = salida.tabla(*ds, t, CamposImpExp(*ds, t));
            log(ansi(u8"Fin exportación tabla: ") + t + " (" + std::to_string(n) + " registros)");
        } catch (const RuntimeError& e) {
            // Uses the exception's description, or the source's last error when that description
            // is empty.
            log(e.info().description.empty() ? ds->cLastError() : e.info().description);
            ds->ClearErrors();
            log(error);
            break;
        }
    }
    // Closes the single file, or the last table's file, and completes its XML.
    if (salida.abierta()) {
        log(ansi(u8"Cerrando fichero de exportación. Espere por favor ..."));
        if (!salida.cierra()) log(error);
    }
    log(ansi(u8"Proceso de exportación concluido."));
    lWorking = false;
    return std::nullopt;
}

}  // namespace tallyra
