/*
 * Converts model definitions to and from an XML file, and defines the field row layout shared with
 * the editor. columnasCampo names and types the stored columns, estructuraCampos adds the two
 * working columns, and filaCampoNueva builds a row with defaults. escribeModeloXml writes a header
 * and one Campo element per field, giving each value a Tipo attribute. guardaModeloXml stamps the
 * XML with the local date and time and writes the bytes unchanged. cargaModeloXml reads a bounded
 * regular file; leeModeloXml refuses oversized, too deep or repeated-column input, or input
 * declaring a document type, then converts each element back.
 */
#include "taxreturns/modeloxml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/date.h"
#include "core/files.h"
#include "core/text.h"
#include "scripting/vigilancia.h"
#include "services/sqlconditions.h"
#include "shell/typedtext.h"
#include "taxreturns/expvalor.h"

namespace tallyra {

namespace {

// Logicals become .T. or .F., taken from a number when stored as one. Whole numbers below 1e15 are
// written without decimals (3.0 gives "3"); others go through the value's text, trimmed. Text
// loses only trailing blanks, so an all-blank text becomes empty.
std::string textoXml(const Value& valor, char tipo) {
    const Value& v = valor.deref();
    if (tipo == 'L') return (v.isLogical() ? v.asLogical() : valorNumerico(v) != 0) ? ".T." : ".F.";
    if (tipo == 'N') {
        double n = valorNumerico(v);
        if (n == std::floor(n) && std::fabs(n) < 1e15) return std::to_string(static_cast<long long>(n));
        return sqlcond::allTrim(valorComoTexto(Value::number(n)));
    }
    // A text keeps its leading blanks: a list of possible values whose first
    // value is empty (" No") must read back as it was written.
    std::string t = valorComoTexto(v);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// Only exactly ".T." reads as true. An unparsable date becomes kEmptyDay, and an unknown or
// missing Tipo yields empty text.
Value valorXml(const std::string& texto, const std::string& tipo) {
    if (tipo == "C") return Value::text(texto);
    if (tipo == "N") return numberFromText(texto);
    if (tipo == "L") return Value::logical(texto == ".T.");
    if (tipo == "D") return Value::date(parseDate(texto).value_or(kEmptyDay));
    return Value::text("");
}

// The element and its Tipo are always written. An empty value leaves the element without text; the
// reader skips such elements, so that column keeps its default.
void elemento(pugi::xml_node padre, const char* nombre, const Value& v, char tipo) {
    pugi::xml_node n = padre.append_child(nombre);
    n.append_attribute("Tipo") = std::string(1, tipo).c_str();
    std::string t = textoXml(v, tipo);
    if (!t.empty()) n.text().set(t.c_str());
}

// Names match ignoring ASCII case; returns -1 for a name that is not a field column.
int columna(const std::string& nombre) {
    const auto& cols = columnasCampo();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (upperAscii(nombre) == upperAscii(cols[i].nombre)) return static_cast<int>(i);
    return -1;
}

// A value converted to the type of its column (a number element read as
// text, a logical written as a number): what the field rows hold.
Value conforme(const Value& v, char tipo) {
    if (tipo == 'N') return v.isNumber() ? v : Value::number(valorNumerico(v));
    if (tipo == 'L') return Value::logical(v.isLogical() ? v.asLogical() : valorNumerico(v) != 0);
    return Value::text(valorComoTexto(v));
}

}  // namespace

// Sixteen stored columns, whose order gives each value's index in a FilaCampo. The readers write
// column c into index c, so this order must stay aligned with the c-prefixed index constants.
const std::vector<ColumnaCampo>& columnasCampo() {
    static const std::vector<ColumnaCampo> cols = {
        {"Modelo", 'N'},   {"Version", 'N'},     {"Pagina", 'N'},     {"Orden", 'N'},
        {"Nombre", 'C'},   {"Casilla", 'N'},     {"Tipo", 'N'},       {"Visible", 'L'},
        {"Editable", 'L'}, {"Obligatorio", 'L'}, {"ImpOffset", 'N'},  {"ImpLong", 'N'},
        {"ValorFijo", 'C'}, {"ValoresPosibles", 'C'}, {"Calculo", 'C'}, {"CalcOrden", 'N'},
    };
    return cols;
}

// The same columns by name, with widths and decimals, plus Valor and oControl for the editor.
// filasDe maps data set columns to row slots by these names.
std::vector<FieldDef> estructuraCampos() {
    return {{"Modelo", 'N', 3},    {"Version", 'N', 7, 2},   {"Pagina", 'N', 1},      {"Orden", 'N', 4},
            {"Nombre", 'C', 100},  {"Casilla", 'N', 3},      {"Tipo", 'N', 1},        {"Visible", 'L'},
            {"Editable", 'L'},     {"Obligatorio", 'L'},     {"ImpOffset", 'N', 5},   {"ImpLong", 'N', 3},
            {"ValorFijo", 'C', 250}, {"ValoresPosibles", 'M'}, {"Calculo", 'M'},      {"CalcOrden", 'N', 1},
            {"Valor", '?'},        {"oControl", '?'}};
}

// Every slot is set: numbers to 0, type to 1, visible true, not editable or obligatory, and texts
// empty.
FilaCampo filaCampoNueva() {
    FilaCampo f(cControl + 1);
    for (int c : {cModelo, cVersion, cPagina, cOrden, cCasilla, cImpOffset, cImpLong, cCalcOrden})
        f[static_cast<std::size_t>(c)] = Value::integer(0);
    f[cVersion] = Value::number(0, 0, 2);
    f[cTipo] = Value::integer(1);
    for (int c : {cNombre, cValorFijo, cValoresPosibles, cCalculo}) f[static_cast<std::size_t>(c)] = Value::text("");
    f[cVisible] = Value::logical(true);
    f[cEditable] = Value::logical(false);
    f[cObligatorio] = Value::logical(false);
    f[cValor] = Value::text("");
    f[cControl] = Value::integer(0);
    return f;
}

// fecha and hora only go into a comment. Estructura carries no Version, and each Campo starts at
// Pagina, leaving out Modelo and Version. A missing OrigenDatos is written as 1, and a row shorter
// than the column list writes empty elements for the rest.
std::string escribeModeloXml(const DefinicionModelo& def, const std::string& fecha, const std::string& hora) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "iso-8859-1";
    doc.append_child(pugi::node_comment).set_value("Tallyra");
    doc.append_child(pugi::node_comment).set_value(("Fecha: " + fecha + " Hora: " + hora).c_str());
    doc.append_child(pugi::node_comment).set_value(("Modelo: " + std::to_string(def.modelo)).c_str());
    pugi::xml_node root = doc.append_child("Root");
    pugi::xml_node est = root.append_child("Estructura");
    elemento(est, "Modelo", Value::integer(def.modelo), 'N');
    elemento(est, "Nombre", Value::text(def.nombre), 'C');
    elemento(est, "OrigenDatos", Value::integer(def.origenDatos.value_or(1)), 'N');
    elemento(est, "PreCalc", Value::text(def.preCalc), 'C');
    elemento(est, "PostCalc", Value::text(def.postCalc), 'C');
    pugi::xml_node campos = root.append_child("Campos");
    const auto& cols = columnasCampo();
    for (const FilaCampo& f : def.campos) {
        pugi::xml_node campo = campos.append_child("Campo");
        for (std::size_t c = cPagina; c < cols.size(); ++c)
            elemento(campo, cols[c].nombre, c < f.size() ? f[c] : Value(), cols[c].tipo);
    }
    std::ostringstream out;
    // The text's bytes go out as they are: they are already the declared code page's.
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

namespace {

// A model file is a few levels deep and small; anything else is refused
// before it is taken for a model.
constexpr std::size_t kMaxBytesModelo = std::size_t{8} * 1024 * 1024;
constexpr int kMaxNivelesModelo = 16;
constexpr std::size_t kMaxNombreModelo = 60;  // the column's width

// Records the deepest level visited and stops the walk once that depth exceeds kMaxNivelesModelo,
// which makes traverse return false.
struct Profundidad : pugi::xml_tree_walker {
    int maxima = 0;
    bool for_each(pugi::xml_node&) override {
        maxima = std::max(maxima, depth());
        return maxima <= kMaxNivelesModelo;
    }
};

}  // namespace

// Checks run in this order: size, document type, parse result and Root, depth, repeated columns,
// then the values. The first failure sets error and returns nullopt.
std::optional<DefinicionModelo> leeModeloXml(const std::string& bytes, std::string& error) {
    if (bytes.size() > kMaxBytesModelo) {
        error = ansi(u8"El fichero ocupa más de 8 MB: no es un modelo");
        return std::nullopt;
    }
    pugi::xml_document doc;
    // Line ends as written; the document type is read only to refuse it.
    unsigned opciones = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_eol;
    pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), opciones, pugi::encoding_auto);
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_doctype) {
            error = ansi(u8"El fichero declara un tipo de documento o entidades: no es un modelo");
            return std::nullopt;
        }
    pugi::xml_node root = doc.child("Root");
    if (!r || !root) {
        // A parse error reports the library's description. A well-formed document without Root
        // gets the generic message.
        error = r ? "El fichero no contiene un modelo" : r.description();
        return std::nullopt;
    }
    Profundidad p;
    if (!doc.traverse(p)) {
        error = ansi(u8"El fichero anida elementos a más de ") + std::to_string(kMaxNivelesModelo) +
                " niveles: no es un modelo";
        return std::nullopt;
    }
    // A column given twice: which one the user saw is not which one is kept.
    auto repetida = [](pugi::xml_node registro) {
        // Names are compared upper-cased, so Nombre and NOMBRE count as one column; the first
        // repeat found is the one named.
        std::set<std::string> vistas;
        for (pugi::xml_node n : registro.children())
            if (n.type() == pugi::node_element && !vistas.insert(upperAscii(n.name())).second) return std::string(n.name());
        return std::string();
    };
    if (std::string c = repetida(root.child("Estructura")); !c.empty()) {
        error = "La estructura del modelo repite la columna " + c;
        return std::nullopt;
    }
    std::size_t numero = 0;
    for (pugi::xml_node campo : root.child("Campos").children("Campo")) {
        // numero is 1-based, so the message gives the field's position in the file.
        ++numero;
        if (std::string c = repetida(campo); !c.empty()) {
            error = "El campo " + std::to_string(numero) + " del modelo repite la columna " + c;
            return std::nullopt;
        }
    }
    DefinicionModelo def;
    // Unknown elements are ignored. Version is read when present, although the writer does not
    // emit it.
    for (pugi::xml_node n : root.child("Estructura").children()) {
        if (n.type() != pugi::node_element) continue;
        std::string nombre = n.name();
        std::string texto = fromXmlText(n.text().get());
        Value v = valorXml(texto, n.attribute("Tipo").value());
        if (nombre == "Modelo") def.modelo = static_cast<std::int64_t>(valorNumerico(v));
        else if (nombre == "Nombre") def.nombre = valorComoTexto(v);
        else if (nombre == "Version") def.version = valorNumerico(v);
        else if (nombre == "OrigenDatos") def.origenDatos = static_cast<std::int64_t>(valorNumerico(v));
        else if (nombre == "PreCalc") def.preCalc = valorComoTexto(v);
        else if (nombre == "PostCalc") def.postCalc = valorComoTexto(v);
    }
    // A missing or non-positive Modelo means the file is not a model.
    if (def.modelo <= 0) {
        error = "El fichero no contiene un modelo";
        return std::nullopt;
    }
    // size() counts bytes, so the limit applies to the bytes of the stored text.
    if (def.nombre.size() > kMaxNombreModelo) {
        error = "El nombre del modelo tiene " + std::to_string(def.nombre.size()) + ansi(u8" caracteres; admite ") +
                std::to_string(kMaxNombreModelo);
        return std::nullopt;
    }
    // Both scripts are checked against the same scripting limit, and the message names which one
    // failed.
    for (auto [texto, que] : {std::pair{&def.preCalc, u8"de pre-cálculo"}, std::pair{&def.postCalc, u8"de post-cálculo"}})
        if (texto->size() > scripting::kMaxTextoScript) {
            error = scripting::msgScriptExcesivo(ansi(que));
            return std::nullopt;
        }
    const auto& cols = columnasCampo();
    for (pugi::xml_node campo : root.child("Campos").children("Campo")) {
        FilaCampo fila = filaCampoNueva();
        for (pugi::xml_node n : campo.children()) {
            if (n.type() != pugi::node_element) continue;
            int c = columna(n.name());
            std::string texto = fromXmlText(n.text().get());
            // Unknown columns and empty elements are skipped, leaving filaCampoNueva's default.
            // The rest are read by their own Tipo, then converted to the column's type.
            if (c < 0 || texto.empty()) continue;
            char tipo = cols[static_cast<std::size_t>(c)].tipo;
            fila[static_cast<std::size_t>(c)] = conforme(valorXml(texto, n.attribute("Tipo").value()), tipo);
        }
        const Value& calculo = fila[static_cast<std::size_t>(cCalculo)];
        if (calculo.isText() && calculo.asText().size() > scripting::kMaxTextoScript) {
            // def.campos.size() + 1 is the 1-based number of the field being read, since the row
            // is pushed only after this check.
            error = scripting::msgScriptExcesivo(ansi(u8"de cálculo del campo ") + std::to_string(def.campos.size() + 1));
            return std::nullopt;
        }
        def.campos.push_back(std::move(fila));
    }
    return def;
}

bool guardaModeloXml(const DefinicionModelo& def, const std::string& fichero, std::string& error) {
    // The date and time are the local ones at the moment of saving.
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char hora[16];
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::string fecha = formatDate(dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    std::string xml = escribeModeloXml(def, fecha, hora);
    std::string nombre = fichero;
    // Backslashes become forward slashes before the path is built.
    std::replace(nombre.begin(), nombre.end(), '\\', '/');
    // Binary mode keeps the bytes and line ends exactly as escribeModeloXml produced them, and
    // trunc replaces an existing file.
    std::ofstream out(ansiToPath(nombre), std::ios::binary | std::ios::trunc);
    if (!out) {
        error = ansi(u8"Error en creación de archivo ") + fichero;
        return false;
    }
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    out.close();
    // Checking the stream after close catches failures from the final flush as well as the write.
    if (out.fail()) {
        error = "Error en cierre de archivo " + fichero;
        return false;
    }
    return true;
}

std::optional<DefinicionModelo> cargaModeloXml(const std::string& fichero, std::string& error) {
    std::string nombre = fichero;
    std::replace(nombre.begin(), nombre.end(), '\\', '/');
    std::string detalle;
    // Only a regular file, and no more than the bound whatever size it claims.
    FileBytes f = readRegularFile(ansiToPath(nombre), kMaxBytesModelo);
    if (f.result == FileBytes::Result::TooLarge) {
        error = "Error de apertura del fichero " + fichero + ansi(u8": ocupa más de 8 MB: no es un modelo");
        return std::nullopt;
    }
    if (f.result == FileBytes::Result::NotRegular) {
        error = "Error de apertura del fichero " + fichero + ": no es un fichero";
        return std::nullopt;
    }
    std::optional<DefinicionModelo> def;
    // Any other read failure skips parsing and gives the message without a detail. A parse refusal
    // appends leeModeloXml's reason.
    if (f.ok()) def = leeModeloXml(f.bytes, detalle);
    if (!def) error = "Error de apertura del fichero " + fichero + (detalle.empty() ? "" : ": " + detalle);
    return def;
}

}  // namespace tallyra
