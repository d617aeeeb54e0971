/*
 * Turns a data set's rows into XML text and reads such text back into records of column names and
 * texts, which can then be written into BancosAuto. On the way out, textoXml renders each value by
 * its column's type, escribeXml builds the document with pugixml, and exportaXml adds the time of
 * day and writes the file. On the way in, leeFicheroXml bounds the file and the script sizes, and
 * leeXml refuses document types and repeated columns. aceptaScripts then lets the user drop
 * scripted rules, and importaReglas writes the chosen records with GRABARREC, which turns each
 * text back into a value with valorDe. The expected order is: read, accept, import.
 */
#include "banks/reglasxml.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/date.h"
#include "core/files.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/sqliteconnection.h"
#include "services/contaservicios.h"
#include "scripting/vigilancia.h"
#include "services/mydatasource.h"

namespace tallyra {

namespace {

// Only spaces are trimmed, not tabs or line ends, so "S " matches "S" but "S\t" does not.
std::string sinBlancos(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// Returns the digit's value, or -1 for any other character, so desescapaMemo can check both digits
// of "\xNN" before decoding them.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading spaces and a "+" are skipped first because from_chars accepts neither. Parsing stops at
// the first character that is not part of a number, so "12.5 EUR" gives 12.5. Text that does not
// start with a number leaves n unchanged, so it gives 0.
double numero(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double n = 0;
    std::from_chars(t.data(), t.data() + t.size(), n);
    return n;
}

// A value read from a file, as its field binds it.
Value valorDe(const std::string& texto, const FieldDef& f) {
    // The memo test comes before the type switch, so a 'C' column without a width is decoded as
    // memo, not taken as plain text.
    if (esMemo(f)) return Value::text(desescapaMemo(texto));
    switch (f.type) {
        case 'N': return Value::number(numero(texto));
        // Only an exact "S" (after trimming spaces) is true; "s", "1" or "N" all store 0.
        case 'L': return Value::integer(sinBlancos(texto) == "S" ? 1 : 0);
        case 'D': {
            const std::string t = sinBlancos(texto);
            // Any text that is not exactly 8 characters reads as NULL, and so does an impossible
            // date such as month 13 or day 32, because dayNumber then returns kEmptyDay.
            if (t.size() != 8) return Value();
            std::int32_t d = dayNumber(std::atoi(t.substr(0, 4).c_str()), std::atoi(t.substr(4, 2).c_str()),
                                       std::atoi(t.substr(6, 2).c_str()));
            return d == kEmptyDay ? Value() : Value::text(toIso(d));
        }
        default: return Value::text(texto);
    }
}

}  // namespace

// Escapes ----------------------------------------------------------------------------------------

std::string escapaMemo(std::string_view texto) {
    // The backslash is doubled so that decoding can tell a literal backslash from the start of an
    // escape. Bytes of 0x20 and above, code-page letters included, pass through unchanged. For
    // example, CR LF becomes the four characters \r\n, and byte 0x1F becomes \x1F.
    std::string out;
    out.reserve(texto.size());
    for (char ch : texto) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\x%02X", c);
                    out += b;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string desescapaMemo(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i];
        // A backslash in the last position has nothing to escape, so it is copied as it is.
        if (c != '\\' || i + 1 >= texto.size()) {
            out += c;
            continue;
        }
        char n = texto[i + 1];
        if (n == '\\') out += '\\', ++i;
        else if (n == 'r') out += '\r', ++i;
        else if (n == 'n') out += '\n', ++i;
        else if (n == 't') out += '\t', ++i;
        else if (n == 'x' && i + 3 < texto.size() && hex(texto[i + 2]) >= 0 && hex(texto[i + 3]) >= 0) {
            out += static_cast<char>(hex(texto[i + 2]) * 16 + hex(texto[i + 3]));
            i += 3;
        } else {
            // An unknown escape such as "\q" keeps its backslash; i is not advanced, so the q is
            // copied as ordinary text on the next pass.
            out += c;
        }
    }
    return out;
}

bool esMemo(const FieldDef& f) { return f.type == 'M' || (f.type == 'C' && f.len == 0); }

std::string textoXml(const Value& valor, const FieldDef& f) {
    const Value& v = valor.deref();
    // NULL becomes the kNulo marker, which leeXml drops when reading, so the column is never bound
    // at all.
    if (v.isNil()) return kNulo;
    // A memo keeps its blanks: with its line ends escaped it reads back byte for byte.
    if (esMemo(f)) return escapaMemo(v.isText() ? v.asText() : std::string());
    switch (f.type) {
        case 'N': {
            // A text value in a number column is parsed with numero. The result is rounded and
            // printed with exactly f.dec decimals, so 12.3 in a 2-decimal column writes "12.30".
            double n = v.isNumber() ? v.asNumber() : numero(v.isText() ? v.asText() : std::string());
            char b[64];
            std::snprintf(b, sizeof b, "%.*f", f.dec, Round(n, f.dec));
            return sinBlancos(b);
        }
        case 'D': {
            // The day comes from a date or timestamp, or from ISO text. Anything else gives an
            // empty element rather than the NULL marker; that element reads back as "", which
            // valorDe turns into NULL because it is not 8 characters long.
            std::int32_t d = v.isDate() || v.isTimestamp() ? v.asDay()
                             : v.isText()                  ? parseIso(v.asText()).value_or(kEmptyDay)
                                                           : kEmptyDay;
            if (d == kEmptyDay) return {};
            Ymd y = fromDayNumber(d);
            char b[16];
            std::snprintf(b, sizeof b, "%04d%02d%02d", y.year, y.month, y.day);
            return b;
        }
        // A value that is not logical counts as true when its number is non-zero.
        case 'L': return (v.isLogical() ? v.asLogical() : v.asNumber() != 0) ? "S" : "N";
        default:
            if (v.isText()) return sinBlancos(v.asText());
            // std::to_string prints six decimals, so the number 2 in a text column is written as
            // "2.000000".
            if (v.isNumber()) return sinBlancos(std::to_string(v.asNumber()));
            return {};
    }
}

// Writing --------------------------------------------------------------------------------------------

std::string escribeXml(const DataSet& ds, std::string_view raiz, std::string_view fecha, std::string_view hora) {
    // The document has a declaration, then three comments (program, date and time, root name),
    // then the root element. Under the root there is one Registro element per view row, with one
    // child per structure field in structure order.
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "iso-8859-1";
    doc.append_child(pugi::node_comment).set_value("Tallyra");
    doc.append_child(pugi::node_comment)
        .set_value(("Fecha: " + std::string(fecha) + " Hora: " + std::string(hora)).c_str());
    doc.append_child(pugi::node_comment).set_value(("Modelo: " + std::string(raiz)).c_str());
    pugi::xml_node root = doc.append_child(std::string(raiz).c_str());
    const std::vector<FieldDef>& campos = ds.Structure();
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& fila = ds.viewRow(i);
        pugi::xml_node reg = root.append_child(kNodoRegistro);
        for (std::size_t c = 0; c < campos.size(); ++c) {
            pugi::xml_node e = reg.append_child(campos[c].name.c_str());
            // A row shorter than the structure writes NULL for the missing fields. An empty text
            // still writes the element, so the column is present in the file and reads back as "".
            std::string t = textoXml(c < fila.size() ? fila[c] : Value(), campos[c]);
            if (!t.empty()) e.text().set(t.c_str());
        }
    }
    std::ostringstream out;
    // The text's bytes go out as they are: they are already the declared code page's.
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool exportaXml(const DataSet& ds, std::string_view raiz, const std::string& fichero, std::string& error) {
    // Uses the local time; localtime_r is the POSIX thread-safe form. The date is formatted with
    // formatDate's default format.
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char hora[16];
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string fecha = formatDate(dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    const std::string xml = escribeXml(ds, raiz, fecha, hora);
    // Binary mode keeps the bytes exactly as built, and trunc replaces any previous file. A
    // failure to write only shows up in the check after close(), which gives the closing message.
    std::ofstream out(ansiToPath(fichero), std::ios::binary | std::ios::trunc);
    if (!out) {
        error = ansi(u8"Error en creación de archivo ") + fichero;
        return false;
    }
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    out.close();
    if (!out) {
        error = "Error en cierre de archivo " + fichero;
        return false;
    }
    return true;
}

// Reading ----------------------------------------------------------------------------------------------

std::string msgXmlSinRaiz(std::string_view raiz) {
    return ansi(u8"Archivo XML inválido. No se encontró la etiqueta <") + std::string(raiz) + ">.";
}

std::string msgXmlConDoctype() {
    return ansi(u8"Archivo XML inválido. No se admiten declaraciones de tipo de documento ni de entidades.");
}

// The alias in parentheses is left out when the record has no ALIAS column or it is empty.
std::string msgXmlColumnaRepetida(std::size_t registro, std::string_view alias, std::string_view columna) {
    return ansi(u8"Archivo XML inválido. El registro ") + std::to_string(registro) +
           (alias.empty() ? std::string() : " (" + std::string(alias) + ")") + " repite la columna <" +
           std::string(columna) + ">.";
}

LecturaXml leeXml(std::string_view contenido, std::string_view raiz) {
    LecturaXml l;
    pugi::xml_document doc;
    // Line ends as written; the document type is read only to refuse it.
    const unsigned opciones = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_eol;
    pugi::xml_parse_result r = doc.load_buffer(contenido.data(), contenido.size(), opciones, pugi::encoding_auto);
    // The document-type check runs before the parse result is tested, so a file that fails to
    // parse after its declaration still gets the document-type message. Only top-level nodes are
    // examined.
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_doctype) {
            l.error = msgXmlConDoctype();
            return l;
        }
    const std::string nombre(raiz);
    pugi::xml_node root;
    // On a failed parse, root stays empty and the message is the missing-root one. find_node
    // searches the whole tree depth-first, so the root need not be the document element.
    if (r)
        root = doc.find_node([&nombre](pugi::xml_node n) {
            return n.type() == pugi::node_element && nombre == n.name();
        });
    if (!root) {
        l.error = msgXmlSinRaiz(raiz);
        return l;
    }
    std::size_t numero = 0;
    // Every element child counts as a record, whatever its name; numero counts from 1 for the
    // message.
    for (pugi::xml_node reg : root.children()) {
        if (reg.type() != pugi::node_element) continue;
        ++numero;
        RegistroXml campos;
        std::set<std::string> vistas;
        std::string repetida, alias;
        for (pugi::xml_node c : reg.children()) {
            if (c.type() != pugi::node_element) continue;
            std::string texto = fromXmlText(c.text().get());
            // Names are compared in ASCII upper case, so "Alias" followed by "ALIAS" is a repeat.
            // Each pair keeps the file's own spelling.
            const std::string nombre = upperAscii(c.name());
            if (nombre == "ALIAS" && alias.empty()) alias = texto;
            if (!vistas.insert(nombre).second && repetida.empty()) repetida = c.name();
            // The NULL marker is dropped only after the repeat check, so a repeated column is
            // refused even when one copy is NULL.
            if (texto == kNulo) continue;
            campos.emplace_back(c.name(), std::move(texto));
        }
        // A single repeated column anywhere discards every record read so far: the file is taken
        // whole or not at all.
        if (!repetida.empty()) {
            l.registros.clear();
            l.error = msgXmlColumnaRepetida(numero, alias, repetida);
            return l;
        }
        l.registros.push_back(std::move(campos));
    }
    // A root with no element children is reported as missing the Registro tag.
    if (l.registros.empty()) l.error = msgXmlSinRaiz(kNodoRegistro);
    return l;
}

namespace {
// A rules file holds at most a few hundred rules of at most 1 MB of script.
constexpr std::size_t kMaxBytesReglas = std::size_t{32} * 1024 * 1024;
}  // namespace

LecturaXml leeFicheroXml(const std::string& fichero, std::string_view raiz) {
    LecturaXml l;
    // Only a regular file (a FIFO would wait for ever), read up to the bound
    // whatever size it claims.
    FileBytes f = readRegularFile(ansiToPath(fichero), kMaxBytesReglas);
    if (f.result == FileBytes::Result::TooLarge) {
        l.error = ansi(u8"El fichero ocupa más de 32 MB: no es un fichero de automatismos");
        return l;
    }
    if (f.result == FileBytes::Result::NotRegular) {
        l.error = "No es un fichero de automatismos";
        return l;
    }
    l = leeXml(f.bytes, raiz);
    for (const RegistroXml& r : l.registros)
        for (const auto& [nombre, valor] : r)
            if (upperAscii(nombre) == "SCRIPT" && desescapaMemo(valor).size() > scripting::kMaxTextoScript) {
                std::string alias;
                for (const auto& [n, v] : r)
                    if (upperAscii(n) == "ALIAS") alias = v;
                l.registros.clear();
                l.error = scripting::msgScriptExcesivo("del automatismo '" + alias + "'");
                return l;
            }
    return l;
}

std::string lineaRegistro(const RegistroXml& r) {
    // Positions follow the file's order after NULL values were removed. So {Alias "A1", Nombre
    // "Pagos"} shows "A1 (Pagos)", and a record with only one value shows "A1 ()".
    std::string primero = r.size() > 0 ? r[0].second : std::string();
    std::string segundo = r.size() > 1 ? r[1].second : std::string();
    return primero + " (" + segundo + ")";
}

// Writing records ------------------------------------------------------------------------------------------

bool GRABARREC(TMyDataSource& db, std::string_view tabla, const RegistroXml& campos, const DataSet& ds) {
    std::string columnas, marcas;
    Params valores;
    for (const auto& [nombre, texto] : campos) {
        // FieldPos counts from 1, so 0 or less means no such column. An unknown name refuses the
        // record before any SQL is built.
        const int pos = ds.FieldPos(nombre);
        const FieldDef* f = pos > 0 ? ds.FieldInfo(pos) : nullptr;
        if (!f) return false;
        columnas += (columnas.empty() ? "" : ", ") + quoteIdentifier(f->name);
        marcas += marcas.empty() ? "?" : ", ?";
        valores.push_back(valorDe(texto, *f));
    }
    // Columns and "?" marks grow together in record order, so the bound values match them one to
    // one. A record with no pairs writes nothing and returns false.
    if (columnas.empty()) return false;
    const std::string sql = "INSERT OR REPLACE INTO " + quoteIdentifier(tabla) + " (" + columnas + ") VALUES (" +
                            marcas + ")";
    // A RuntimeError from the database is turned into false after clearing the source's errors, so
    // the caller only sees the return value.
    try {
        return db.Execute(sql, valores);
    } catch (const RuntimeError&) {
        db.ClearErrors();
        return false;
    }
}

bool importaReglas(TContaServicios& srv, const std::vector<RegistroXml>& registros,
                   const std::vector<bool>& elegidos) {
    TMyDataSource* db = srv.GetDSEmpresa();
    if (!db) return false;
    // The table's columns and their types, without its rows.
    auto vista = srv.VistaDeDatos(*db);
    DataConnection& conexion = *vista;
    DataSet tabla("BancosAuto");
    // "WHERE 0" fetches no rows, only the columns and their types, which GRABARREC needs to check
    // names and convert texts.
    if (!tabla.OpenQuery(conexion, "SELECT * FROM BancosAuto WHERE 0")) return false;
    return srv.Escribe(
        ansi(u8"Importación de automatismos bancarios"), true,
        [&](TMyDataSource& d) {
            for (std::size_t i = 0; i < registros.size(); ++i)
                if ((i >= elegidos.size() || elegidos[i]) && !GRABARREC(d, "BancosAuto", registros[i], tabla))
                    return false;
            return true;
        },
        true);
}

bool aceptaScripts(const std::vector<RegistroXml>& registros, std::vector<bool>& elegidos) {
    // New entries are filled with true, and existing choices are kept. Records already unchosen
    // are skipped without asking.
    elegidos.resize(registros.size(), true);
    bool alguno = false;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        if (!elegidos[i]) continue;
        std::string alias, script;
        bool directa = true;  // the column's default when the file leaves it out
        for (const auto& [n, v] : registros[i]) {
            if (upperAscii(n) == "ALIAS") alias = v;
            if (upperAscii(n) == "SCRIPT") script = desescapaMemo(v);
            // TIPO is read as a number, so "1" and "1.00" are direct and "2" is a script rule. A
            // record without TIPO keeps the default and is treated as direct.
            if (upperAscii(n) == "TIPO") directa = std::atof(v.c_str()) == 1;
        }
        // A direct rule runs no script, whatever its column holds.
        if (!directa && script.find_first_not_of(" \t\r\n") != std::string::npos)
            elegidos[i] = interaction().yesNo(
                ansi(u8"El automatismo ") + alias +
                    ansi(u8" trae un script que se ejecutará solo al cargar cada extracto:\r\n\r\n") + script +
                    ansi(u8"\r\n\r\n¿Acepta importarlo?"),
                ansi(u8"Importación de automatismos bancarios"));
        alguno = alguno || elegidos[i];
    }
    return alguno;
}

}  // namespace tallyra
