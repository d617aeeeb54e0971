// The import of tables: the file read into the scratch database, the
// integrity rules checked there, and the merge into the company.
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "core/date.h"
#include "core/error.h"
#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "maintenance/impexp.h"
#include "scripting/profiles.h"
#include "scripting/tscript.h"
#include "scripting/vigilancia.h"
#include "services/comprobacion.h"
#include "services/contaservicios.h"
#include "services/ficheros.h"
#include "services/usos.h"
#include "xbase/engine.h"
#include "xbase/library.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

const char* const kTemporal = "Tallyra.db";

std::string rtrim(std::string_view s) {
    std::size_t b = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}
std::string trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    return a == std::string_view::npos ? std::string() : rtrim(s.substr(a));
}

const CampoImpExp* campoDe(const std::vector<CampoImpExp>& campos, std::string_view nombre) {
    for (const CampoImpExp& c : campos)
        if (c.nombre == nombre) return &c;
    for (const CampoImpExp& c : campos)
        if (upperAscii(c.nombre) == upperAscii(nombre)) return &c;
    return nullptr;
}

// The value of a column as the rules see it: of the column's kind, a NULL as
// that kind's blank value.
Value valorTipado(const Value& v, const CampoImpExp& c) {
    switch (c.tipo) {
        case 'N':
            if (v.isNumber()) return v;
            if (v.isText()) {
                double n = 0;
                std::string t = trim(v.asText());
                std::from_chars(t.data(), t.data() + t.size(), n);
                return Value::number(n);
            }
            return Value::integer(0);
        case 'D': {
            if (v.isDate()) return v;
            std::optional<std::int32_t> d = v.isText() ? parseIso(trim(v.asText())) : std::nullopt;
            return Value::date(d ? *d : kEmptyDay);
        }
        case 'L': return Value::logical(v.isNumber() ? v.asNumber() != 0 : v.isLogical() && v.asLogical());
        default:
            if (v.isText()) return v;
            if (v.isNil()) return Value::text("");
            return v;
    }
}

// The columns that hold the scripts of bank rules and tax models, which the
// program refuses past the script bound wherever they come from.
bool columnaDeScript(const std::string& tabla, const std::string& columna) {
    const std::string t = upperAscii(tabla), c = upperAscii(columna);
    return (t == "BANCOSAUTO" && c == "SCRIPT") || (t == "MODELOS" && (c == "PRECALC" || c == "POSTCALC")) ||
           (t == "MODELOSCAMPOS" && c == "CALCULO");
}

bool vacio(const Value& v) {
    if (v.isNil()) return true;
    if (v.isText()) return trim(v.asText()).empty();
    if (v.isNumber()) return v.asNumber() == 0;
    if (v.isDate()) return v.asDay() == kEmptyDay;
    if (v.isLogical()) return !v.asLogical();
    return false;
}

// An xBase expression of the rules may not expand a macro: the imported value
// would then be compiled as code. "&" outside a string literal is refused.
bool conMacro(std::string_view expr) {
    char comilla = 0;
    for (char c : expr) {
        if (comilla) {
            if (c == comilla) comilla = 0;
        } else if (c == '"' || c == '\'') {
            comilla = c;
        } else if (c == '&') {
            return true;
        }
    }
    return false;
}

// A column of a row read from the file and its text; no text for NULL.
using Par = std::pair<std::string, std::optional<std::string>>;

// One rule of Integridad, compiled.
struct Regla {
    std::string campo;
    std::string validar, clave, validarClave;
    std::shared_ptr<const xbase::Expression> exprValidar, exprClave;
};

// A value as the key of the references found.
std::string textoClave(const Value& v) {
    if (v.isNumber()) return std::to_string(v.asNumber());
    if (v.isText()) return "T" + v.asText();
    return {};
}

// A number as the files write it: a sign, digits and a decimal point (what
// the fixed-width format carries; no exponent, no "inf"), with its digits
// before the point (leading zeros left out) and after it (trailing zeros
// left out).
struct Cifras {
    bool forma = false;
    bool negativo = false;
    int enteras = 0, decimales = 0;
};
Cifras cifrasDe(std::string_view t) {
    Cifras c;
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') {
        c.negativo = true;
        ++i;
    }
    const std::size_t a = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    std::string_view ent = t.substr(a, i - a), dec;
    if (i < t.size() && t[i] == '.') {
        const std::size_t b = ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        dec = t.substr(b, i - b);
    }
    c.forma = i == t.size() && !(ent.empty() && dec.empty());
    const std::size_t p = ent.find_first_not_of('0');
    c.enteras = p == std::string_view::npos ? 0 : static_cast<int>(ent.size() - p);
    const std::size_t u = dec.find_last_not_of('0');
    c.decimales = u == std::string_view::npos ? 0 : static_cast<int>(u + 1);
    return c;
}

// Why a number does not fit its column ("" when it does): as the
// fixed-width format writes it (sign, digits, point and the column's
// decimals within its width), and exactly, to its last decimal (an amount
// held to the cent: at most 15 digits in all).
std::string noCabe(const Cifras& n, const CampoImpExp& c) {
    const int dec = std::max(c.dec, 0);
    const int enteras = c.len - (dec > 0 ? dec + 1 : 0) - (n.negativo ? 1 : 0);
    const int maximo = std::min(enteras, 15 - dec);
    const std::string admite = "admite hasta " + std::to_string(std::max(maximo, 0)) + " cifras enteras" +
                               (dec > 0 ? " y " + std::to_string(dec) + " decimales" : ansi(u8" y ningún decimal"));
    if (n.decimales > dec || std::max(n.enteras, 1) > maximo) return admite;
    return {};
}

// One line of at most `maximo` characters (a longer one is cut there, so the
// caller sees it is too long without holding it whole); false at the end.
bool leeLinea(std::istream& in, std::string& linea, std::size_t maximo) {
    linea.clear();
    int c;
    bool algo = false;
    while ((c = in.get()) != EOF) {
        algo = true;
        if (c == '\n') return true;
        if (linea.size() < maximo) linea += static_cast<char>(c);
    }
    return algo;
}

// The characters of a fixed-width line of a table: its name and every column.
std::size_t anchoRegistro(const std::vector<CampoImpExp>& campos) {
    std::size_t ancho = 25;
    for (const CampoImpExp& c : campos) ancho += static_cast<std::size_t>(c.ancho());
    return ancho;
}

// The encoding a file's XML declaration names (lower case), "" when none.
std::string codificacionDeclarada(const std::string& buf) {
    if (buf.rfind("<?xml", 0) != 0) return {};
    std::size_t fin = buf.find("?>");
    std::string decl = lowerAscii(buf.substr(0, fin == std::string::npos ? 0 : fin));
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos) return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string::npos) return {};
    std::size_t end = decl.find(decl[at], at + 1);
    return end == std::string::npos ? std::string() : decl.substr(at + 1, end - at - 1);
}

// An XML file read a piece at a time: the reader holds one piece and the
// record being read, whatever the file's size. The program's files are in
// its code page whatever they declare (the bytes go to the reader as the
// characters they stand for); a file that declares UTF-8 is taken as such.
class LectorXml {
public:
    explicit LectorXml(std::istream& in) : in_(in) {}

    // The next token; Invalid with the reader's error when the file is not
    // well formed (a file cut short included).
    QXmlStreamReader::TokenType siguiente() {
        for (;;) {
            const QXmlStreamReader::TokenType t = r_.readNext();
            if (t != QXmlStreamReader::Invalid || r_.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
                !carga())
                return t;
        }
    }
    QXmlStreamReader& reader() { return r_; }

private:
    // The next piece to the reader; false at the end of the file.
    bool carga() {
        std::string trozo(std::size_t{1} << 16, '\0');
        in_.read(trozo.data(), static_cast<std::streamsize>(trozo.size()));
        trozo.resize(static_cast<std::size_t>(in_.gcount()));
        if (trozo.empty()) return false;
        if (primero_) {
            primero_ = false;
            const std::string cod = codificacionDeclarada(trozo);
            utf8_ = cod == "utf-8" || cod == "utf8" || trozo.rfind("\xEF\xBB\xBF", 0) == 0;
        }
        if (utf8_) {
            r_.addData(QByteArray(trozo.data(), static_cast<qsizetype>(trozo.size())));
        } else {
            QString texto(static_cast<qsizetype>(trozo.size()), Qt::Uninitialized);
            for (std::size_t i = 0; i < trozo.size(); ++i)
                texto[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(ansiToUnicode(static_cast<unsigned char>(trozo[i]))));
            r_.addData(texto);
        }
        return true;
    }

    std::istream& in_;
    QXmlStreamReader r_;
    bool primero_ = true, utf8_ = false;
};

// Every row of a scratch table in rowid order, a page at a time (a big
// table is never held whole). Each page is a query of its own: `f` may
// query the database between pages (a statement left open across them
// would be stopped by the next one's end).
void recorrePorPaginas(XSQLiteDataSource& ds, const std::string& tabla, const std::function<void(const Row&)>& f) {
    constexpr std::int64_t kPagina = 1024;
    Value ultima = Value::integer(std::numeric_limits<std::int64_t>::min());
    for (;;) {
        Rows pagina = ds.QueryArray("SELECT rowid, * FROM " + quoteIdentifier(tabla) +
                                        " WHERE rowid > ? ORDER BY rowid LIMIT " + std::to_string(kPagina),
                                    {ultima});
        for (Row& fila : pagina) {
            ultima = fila.front();
            fila.erase(fila.begin());
            f(fila);
        }
        if (static_cast<std::int64_t>(pagina.size()) < kPagina) return;
    }
}

std::string textoDeXml(QStringView s) { return fromXmlText(s.toUtf8().toStdString()); }

// Tables without a key of their own: what tells one of their rows from
// another, so that the merge's options act on them as on keyed tables
// instead of appending them again. A key may hold for some rows only: a
// model's box by its number, a line of the model without a box (a title, a
// section) by its place. "?." stands for the row's table.
struct ClaveNatural {
    std::vector<std::string> columnas;
    std::string condicion;  // empty: every row
};
const std::map<std::string, std::vector<ClaveNatural>>& clavesNaturales() {
    static const std::map<std::string, std::vector<ClaveNatural>> claves = {
        {"MODELOSCAMPOS",
         {{{"Modelo", "Version", "Casilla"}, "?.Casilla <> 0"},
          {{"Modelo", "Version", "Pagina", "Orden"}, "?.Casilla = 0"}}},
        {"MODELOSHISTORICO", {{{"Modelo", "Ejercicio", "Periodo", "Casilla"}, ""}}},
    };
    return claves;
}

// The condition over the row of `alias` (none: the table's own columns).
std::string conAlias(std::string condicion, const std::string& alias) {
    const std::string prefijo = alias.empty() ? std::string() : alias + ".";
    for (std::size_t at = condicion.find("?."); at != std::string::npos; at = condicion.find("?.", at + prefijo.size()))
        condicion.replace(at, 2, prefijo);
    return condicion;
}

// The columns that hold entry numbers. After a merge the entry counters are
// moved past every number present, so that a new entry never takes the
// number of an imported one (and its lines never join the imported ones).
const std::pair<const char*, const char*> kNumerosAsiento[] = {
    {"Apuntes", "Asiento"},         {"Apuntes", "PunteoAsiento"},     {"ApuntesEtiquetas", "Asiento"},
    {"Notas", "AsientoID"},         {"Cierres", "AsientoCierre"},     {"Cierres", "AsientoApertura"},
    {"Facturas", "Asiento"},        {"CriterioCaja", "AsientoFac"},   {"CriterioCaja", "AsientoPag"},
    {"Retenciones", "Asiento"},     {"Efectos", "Asiento"},           {"Efectos", "AsientoGen"},
    {"Remesas", "AsiEnviada"},      {"Remesas", "AsiCobrada"},        {"Remesas", "AsiVencida"},
    {"ActivosApuntes", "Asiento"},
};

// The catalogues whose rows the books use, and the labels the entries carry:
// a row the rules of the books refuse stays out, named, and the rest of the
// table goes in.
bool esProtegida(const std::string& tabla) {
    for (const char* t : {"TiposIva", "Etiquetas", "ApuntesEtiquetas", "FormasDePago", "Cuentas"})
        if (upperAscii(t) == upperAscii(tabla)) return true;
    return false;
}

// A key's value as the log names it.
std::string claveLegible(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isText()) return trim(v.asText());
    if (v.isNumber() && v.asNumber() == static_cast<double>(v.asInteger())) return std::to_string(v.asInteger());
    if (v.isNumber()) return std::to_string(v.asNumber());
    return {};
}

// The catalogues are merged first: the rows of the other tables name them.
std::vector<std::string> ordenDeFusion(std::vector<std::string> tablas) {
    auto catalogo = [](const std::string& t) {
        for (const char* c : {"CtasAgrup", "Cuentas", "Diarios", "Etiquetas", "FormasDePago", "TiposIva"})
            if (upperAscii(c) == upperAscii(t)) return true;
        return false;
    };
    std::stable_partition(tablas.begin(), tablas.end(), catalogo);
    return tablas;
}

}  // namespace

class ImpExp::Importacion {
public:
    Importacion(ImpExp& ie, TContaServicios& srv, std::vector<std::string> tablas, FormatoImpExp formato,
                ActualizacionImpExp actualizacion, std::string fichero)
        : ie_(ie),
          srv_(srv),
          tablas_(std::move(tablas)),
          formato_(formato),
          actualizacion_(actualizacion),
          fichero_(std::move(fichero)) {}

    bool ejecuta();

private:
    void log(const std::string& s) { ie_.log(s); }
    bool abreTemporal();
    bool leeXml();
    bool leeTexto();
    bool escribeFila(const std::string& tabla, const std::vector<Par>& pares, bool xml, long fila);
    bool integridad(const std::string& tabla);
    std::vector<Regla> reglas(const std::string& tabla);
    bool existeReferencia(const std::string& referencia, const Value& valor);
    // Every ticked table merged in one transaction of the company, which
    // commits only when the books' checks find nothing the merge broke (each
    // breach is logged); a table that fails is left out, as before.
    bool fusionaTodo();
    bool fusiona(const std::string& tabla);
    void fusionaSinClave(const std::string& tabla, const std::string& lista, const std::string& valores,
                         const std::string& coincide);
    bool fusionaPorFilas(const std::string& tabla, const std::string& lista, const std::string& valores,
                         const std::string& coincide, const std::vector<std::string>& clave);
    // The columns of the table's primary key, else of its first unique
    // index; none when it has no key of its own.
    static std::vector<std::string> clavePropia(XSQLiteDataSource& ds, const std::string& tabla,
                                                const std::vector<CampoImpExp>& campos);
    // The condition that a company row `m` is the file's row `i`: the key
    // given, else the table's natural key, else every column.
    std::string coincidencia(const std::string& tabla, const std::vector<std::string>& clave);
    void reemplazaEnSuSitio(const std::string& destino, const std::string& origen, const std::string& lista,
                            const std::string& valores, const std::vector<CampoImpExp>& campos,
                            const std::vector<std::string>& clave, const std::string& nuevas);
    bool ajustaContadores();
    bool marcada(const std::string& tabla) const {
        return std::find(tablas_.begin(), tablas_.end(), tabla) != tablas_.end();
    }

    ImpExp& ie_;
    TContaServicios& srv_;
    std::vector<std::string> tablas_;
    FormatoImpExp formato_;
    ActualizacionImpExp actualizacion_;
    std::string fichero_;
    std::unique_ptr<CarpetaPrivada> carpeta_;
    std::string ruta_;
    std::unique_ptr<TMyDataSource> tmp_;
    std::map<std::string, std::vector<CampoImpExp>> campos_;  // of the scratch tables
    // Tables read from fixed-width lines with long texts, which the lines
    // do not carry: those of the company's rows are kept.
    std::set<std::string> largos_;
    // References found already: reference + value.
    std::set<std::pair<std::string, std::string>> encontradas_;
    long escritas_ = 0;  // rows written into the scratch database
};

std::optional<ImpExp::Rechazo> ImpExp::Importa(const std::vector<std::string>& tablas, FormatoImpExp formato,
                                               ActualizacionImpExp actualizacion, const std::string& fichero) {
    using C = Rechazo::Campo;
    std::vector<std::string> elegidas = Elegidas(tablas);
    if (elegidas.empty()) return Rechazo{"No hay ninguna tabla seleccionada", C::Ninguno};
    std::error_code ec;
    if (fichero.empty() || !fs::is_regular_file(ansiToPath(fichero), ec))
        return Rechazo{ansi(u8"No se encontró el fichero de importación"), C::Fichero};
    lWorking = true;
    lCancel = false;
    lExito = false;
    {
        Importacion imp(*this, srv_, std::move(elegidas), formato, actualizacion, fichero);
        lExito = imp.ejecuta();
    }
    log(lExito ? ansi(u8"Proceso terminado con éxito") : std::string("Proceso terminado con errores"));
    interaction().beep();
    lWorking = false;
    return std::nullopt;
}

bool ImpExp::Importacion::abreTemporal() {
    const std::string padre = ImpExp::CarpetaTemporal();
    carpeta_ = std::make_unique<CarpetaPrivada>(ansiToPath(padre));
    ruta_ = carpeta_->ok() ? pathToAnsi(carpeta_->path() / kTemporal) : padre + "/" + kTemporal;
    const std::string error = ansi(u8"No se pudo abrir el archivo temporal utilizado para la importación: ") + ruta_;
    if (!carpeta_->ok()) {
        log(error);
        return false;
    }
    tmp_ = srv_.NuevaConexion(ruta_);
    try {
        if (!tmp_->Connect()) {
            log(error);
            return false;
        }
        // A file that is thrown away: no waiting for the disk.
        tmp_->Execute("PRAGMA synchronous=OFF");
        TMyDataSource& emp = *srv_.GetDSEmpresa();
        tmp_->BeginTrans();
        for (const std::string& t : tablas_) {
            Value sql = emp.QueryValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?",
                                       {Value::text(t)});
            tmp_->Execute(sql.asText());
            campos_[t] = CamposImpExp(*tmp_, t);
            // A row named twice in the file is refused as a keyed table's would be.
            auto natural = clavesNaturales().find(upperAscii(t));
            if (natural == clavesNaturales().end()) continue;
            int n = 0;
            for (const ClaveNatural& k : natural->second) {
                std::string columnas;
                for (const std::string& c : k.columnas) columnas += (columnas.empty() ? "" : ", ") + quoteIdentifier(c);
                tmp_->Execute("CREATE UNIQUE INDEX " + quoteIdentifier(t + "_Clave" + std::to_string(++n)) + " ON " +
                              quoteIdentifier(t) + " (" + columnas + ")" +
                              (k.condicion.empty() ? std::string() : " WHERE " + conAlias(k.condicion, "")));
            }
        }
        tmp_->CommitTrans();
    } catch (const RuntimeError& e) {
        log(error);
        log(e.info().description.empty() ? tmp_->cLastError() : e.info().description);
        return false;
    }
    return true;
}

bool ImpExp::Importacion::ejecuta() {
    if (!abreTemporal()) return false;
    bool ok = true;
    log(ansi(u8"FASE 1/3: Lectura de archivo de importación"));
    ok = formato_ == FormatoImpExp::Xml ? leeXml() : leeTexto();
    // A file that holds nothing the import can read is no import.
    if (ok && escritas_ == 0) {
        log(ansi(u8"El fichero no contiene ningún registro válido de las tablas seleccionadas."));
        ok = false;
    }
    if (ok) {
        log("FASE 2/3: Control de integridad");
        for (const std::string& t : tablas_) {
            if (ie_.cancelado()) {
                log("Procseso abortado por el propio usuario.");
                ok = false;
                break;
            }
            // Every table is checked, even after one failed.
            if (!integridad(t)) ok = false;
        }
    }
    tmp_->lAbortOnErrors = false;
    tmp_->Disconnect();
    tmp_.reset();
    if (ok) {
        log(ansi(u8"FASE 3/3: Fusión de archivo de importación"));
        TMyDataSource& emp = *srv_.GetDSEmpresa();
        try {
            emp.Execute("ATTACH DATABASE ? AS Import", {Value::text(ruta_)});
        } catch (const RuntimeError& e) {
            log(e.info().description);
            emp.ClearErrors();
            return false;
        }
        if (!fusionaTodo()) ok = false;
        try {
            emp.Execute("DETACH DATABASE Import");
        } catch (const RuntimeError&) {
            emp.ClearErrors();
        }
        if (srv_.oRSConfig().IsOpen()) srv_.oRSConfig().Refresh();
    }
    return ok;
}

bool ImpExp::Importacion::fusionaTodo() {
    TMyDataSource& emp = *srv_.GetDSEmpresa();
    bool ok = true, comenzada = false;
    try {
        comenzada = emp.BeginTrans();
        // Only what the merge breaks refuses it: a file older than a fault
        // already in the books still goes in.
        const std::vector<FaltaLibros> antes = compruebaReglas(emp);
        // A year's books before what closes it (its closing entry, its
        // Cierres row), as the program writes them: a company carried whole
        // keeps its closed years.
        std::vector<std::string> orden = ordenDeFusion(tablas_);
        std::stable_partition(orden.begin(), orden.end(), [](const std::string& t) {
            const std::string u = upperAscii(t);
            return u != "APUNTES" && u != "CIERRES";
        });
        for (const std::string& t : orden)
            if (!fusiona(t)) ok = false;
        // Whatever was merged, the counters hand out no number present.
        if (!ajustaContadores()) ok = false;
        const std::vector<FaltaLibros> rotas = faltasNuevas(antes, compruebaReglas(emp));
        if (!rotas.empty()) {
            emp.RollBackTrans();
            log(ansi(u8"La importación dejaría la contabilidad con estos errores; no se ha importado nada:"));
            for (const FaltaLibros& f : rotas) log(f.texto);
            return false;
        }
        emp.CommitTrans();
    } catch (const RuntimeError& e) {
        const std::string motivo = e.info().description.empty() ? emp.cLastError() : e.info().description;
        if (comenzada) {
            try {
                emp.RollBackTrans();
            } catch (const RuntimeError&) {
            }
        }
        emp.ClearErrors();
        log(ansi(u8"No se ha importado nada: ") + motivo);
        return false;
    }
    return ok;
}

// Phase 1 ----------------------------------------------------------------------------------------

bool ImpExp::Importacion::escribeFila(const std::string& tabla, const std::vector<Par>& pares, bool xml, long fila) {
    const std::vector<CampoImpExp>& campos = campos_[tabla];
    // Where the messages say the row is.
    const std::string donde = xml ? "el registro " + std::to_string(fila) + " de la tabla " + tabla
                                  : ansi(u8"la línea ") + std::to_string(fila) + " del fichero";
    std::string columnas, marcas;
    Params valores;
    std::set<const CampoImpExp*> vistos;
    for (const auto& [nombre, dato] : pares) {
        const CampoImpExp* c = campoDe(campos, nombre);
        if (!c) {
            log("Campo no encontrado: " + nombre);
            return false;
        }
        if (!vistos.insert(c).second) {
            log("El campo " + c->nombre + " aparece dos veces en " + donde + ".");
            return false;
        }
        Value v;
        // "#NULL#" is written as NULL: leaving the column out would give it its default.
        const std::string texto = dato.value_or(std::string());
        // A value that is not there is never written as 0 or "N" over one that is.
        if (dato && (c->tipo == 'N' || c->tipo == 'L') && trim(texto).empty()) {
            log("Campo " + c->nombre + ansi(u8" vacío en ") + donde + ".");
            return false;
        }
        switch (dato ? c->tipo : '\0') {
            case '\0': break;
            case 'M':
            case 'B': v = Value::text(DesescapaC(texto)); break;
            case 'N': {
                std::string t = trim(texto);
                if (!t.empty() && t.front() == '+') t.erase(0, 1);
                const Cifras cifras = cifrasDe(t);
                double n = 0;
                auto r = std::from_chars(t.data(), t.data() + t.size(), n);
                if (!cifras.forma || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
                    log(ansi(u8"Valor numérico incorrecto en campo ") + c->nombre + " en " + donde + ": " + texto);
                    return false;
                }
                if (const std::string no = noCabe(cifras, *c); !no.empty()) {
                    log(ansi(u8"Valor numérico fuera de rango en campo ") + c->nombre + " en " + donde + ": " + trim(texto) +
                        " (" + no + ").");
                    return false;
                }
                if (c->dec == 0 && n == static_cast<double>(static_cast<long long>(n)))
                    v = Value::integer(static_cast<long long>(n));
                else
                    v = Value::number(n);
                break;
            }
            case 'D': {
                std::string t = trim(texto);
                if (t.empty()) break;  // a blank date is NULL
                int y = 0, m = 0, d = 0;
                bool bien = t.size() == 8 && std::all_of(t.begin(), t.end(), ::isdigit);
                if (bien) {
                    y = std::stoi(t.substr(0, 4));
                    m = std::stoi(t.substr(4, 2));
                    d = std::stoi(t.substr(6, 2));
                    bien = isValidDate(y, m, d);
                }
                if (!bien) {
                    log(ansi(u8"Fecha incorrecta en campo ") + c->nombre + ": " + texto);
                    return false;
                }
                v = Value::text(toIso(dayNumber(y, m, d)));
                break;
            }
            case 'L': v = Value::integer(trim(texto) == "S" ? 1 : 0); break;
            // A fixed-width value's trailing blanks are the line's padding,
            // not the value: the program stores its texts without them.
            default: v = Value::text(xml ? DesescapaC(texto) : rtrim(texto)); break;
        }
        if (v.isText() && v.asText().size() > scripting::kMaxTextoScript && columnaDeScript(tabla, c->nombre)) {
            log(scripting::msgScriptExcesivo("del campo " + c->nombre + " en " + donde));
            return false;
        }
        // A text wider than its column would go in whole (SQLite does not cut it).
        if (c->tipo == 'C' && c->len > 0 && v.isText() && rtrim(v.asText()).size() > static_cast<std::size_t>(c->len)) {
            log("Valor demasiado largo en la fila " + std::to_string(fila) + " de la tabla " + tabla + ", campo " +
                c->nombre + ansi(u8" (admite ") + std::to_string(c->len) + " caracteres y tiene " +
                std::to_string(rtrim(v.asText()).size()) + ").");
            return false;
        }
        columnas += (columnas.empty() ? "" : ", ") + quoteIdentifier(c->nombre);
        marcas += marcas.empty() ? "?" : ", ?";
        valores.push_back(std::move(v));
    }
    // A column left out would take its default over the company's value.
    // (A fixed-width line holds every column: one cut short is refused before.)
    for (const CampoImpExp& c : campos)
        if (xml && !vistos.count(&c)) {
            log("Falta el campo " + c.nombre + " en " + donde + ".");
            return false;
        }
    const std::string sql = columnas.empty()
                                ? "INSERT INTO " + quoteIdentifier(tabla) + " DEFAULT VALUES"
                                : "INSERT INTO " + quoteIdentifier(tabla) + " (" + columnas + ") VALUES (" + marcas + ")";
    try {
        tmp_->Execute(sql, valores);
        ++escritas_;
        return true;
    } catch (const RuntimeError& e) {
        log(e.info().description.empty() ? tmp_->cLastError() : e.info().description);
        tmp_->ClearErrors();
        return false;
    }
}

bool ImpExp::Importacion::leeXml() {
    log("Abriendo archivo XML. Espere por favor ...");
    std::ifstream in(ansiToPath(fichero_), std::ios::binary);
    LectorXml lector(in);
    QXmlStreamReader& r = lector.reader();
    const std::string invalido = ansi(u8"Archivo XML inválido. ");
    bool ok = true;                  // nothing failed so far
    bool hayEmpresa = false, hayTabla = false;
    int nivel = 0;                   // 1 Empresa, 2 a table, 3 a record, 4 a column
    std::string tabla;               // the table being read
    bool escribe = false;            // its records go into the scratch table
    bool abierta = false;            // its transaction is open
    bool bien = true;                // its records went in so far
    bool enRegistro = false, enColumna = false;
    long fila = 0;
    std::vector<Par> pares;
    std::string columna;
    QString texto;
    auto cierra = [&](bool confirma) {
        if (!abierta) return;
        abierta = false;
        if (confirma) tmp_->CommitTrans();
        else tmp_->RollBackTrans();
    };
    try {
        for (;;) {
            const QXmlStreamReader::TokenType t = lector.siguiente();
            if (t == QXmlStreamReader::EndDocument) break;
            switch (t) {
                case QXmlStreamReader::Invalid:
                    cierra(false);
                    log(invalido + ansi(u8"Error de formato en la línea ") + std::to_string(r.lineNumber()) +
                        ", columna " + std::to_string(r.columnNumber()) + ".");
                    return false;
                case QXmlStreamReader::DTD:
                    // Declarations could make the reader expand entities of their own.
                    log(invalido + "No se admiten declaraciones de tipo de documento (<!DOCTYPE>) ni de entidades.");
                    return false;
                case QXmlStreamReader::StartElement: {
                    ++nivel;
                    const std::string nombre = textoDeXml(r.name());
                    if (nivel == 1) {
                        if (nombre != "Empresa") {
                            log(invalido + ansi(u8"No se encontró la etiqueta <Empresa>."));
                            return false;
                        }
                        hayEmpresa = true;
                    } else if (nivel == 2) {
                        hayTabla = true;
                        tabla = nombre;
                        escribe = false;
                        if (!marcada(tabla)) break;
                        if (ie_.cancelado()) {
                            log("Procseso abortado por el propio usuario.");
                            return false;
                        }
                        log("Importando tabla " + tabla + " ...");
                        // After a failure nothing more is written.
                        escribe = ok;
                        if (!escribe) break;
                        tmp_->BeginTrans();
                        abierta = true;
                        bien = true;
                        fila = 0;
                    } else if (nivel == 3 && escribe && bien && nombre == "Registro") {
                        enRegistro = true;
                        pares.clear();
                        if (++fila % 1000 == 0) interaction().repaint();
                    } else if (nivel == 4 && enRegistro) {
                        enColumna = true;
                        columna = nombre;
                        texto.clear();
                    }
                    break;
                }
                case QXmlStreamReader::Characters:
                    if (enColumna && nivel == 4) texto += r.text();
                    break;
                case QXmlStreamReader::EndElement:
                    if (nivel == 4 && enColumna) {
                        enColumna = false;
                        std::string valor = textoDeXml(texto);
                        // An absent text is ""; "#NULL#" leaves the column NULL.
                        if (valor == kNulo) pares.emplace_back(columna, std::nullopt);
                        else pares.emplace_back(columna, std::move(valor));
                    } else if (nivel == 3 && enRegistro) {
                        enRegistro = false;
                        if (!escribeFila(tabla, pares, true, fila)) bien = false;
                    } else if (nivel == 2 && escribe) {
                        cierra(bien);
                        if (!bien) ok = false;
                        escribe = false;
                    }
                    --nivel;
                    break;
                default: break;
            }
        }
    } catch (const RuntimeError& e) {
        log(e.info().description.empty() ? tmp_->cLastError() : e.info().description);
        tmp_->ClearErrors();
        try {
            cierra(false);
        } catch (const RuntimeError&) {
            tmp_->ClearErrors();
        }
        return false;
    }
    if (!hayEmpresa) {
        log(invalido + ansi(u8"No se encontró la etiqueta <Empresa>."));
        return false;
    }
    if (!hayTabla) {
        log(invalido + ansi(u8"No se encontró ninguna tabla a importar."));
        return false;
    }
    return ok;
}

bool ImpExp::Importacion::leeTexto() {
    log("Abriendo archivo TXT. Espere por favor ...");
    std::ifstream in(ansiToPath(fichero_), std::ios::binary);
    bool ok = true;
    std::string actual;
    // One transaction for speed: a row that fails takes only itself back.
    try {
        tmp_->BeginTrans();
    } catch (const RuntimeError&) {
        tmp_->ClearErrors();
    }
    std::string linea;
    long leidas = 0;
    // The widest record a line can hold: the table's name and every column.
    std::size_t maximo = 25;
    for (const auto& [t, campos] : campos_) maximo = std::max(maximo, anchoRegistro(campos));
    while (leeLinea(in, linea, maximo + 2)) {
        if (linea.size() > maximo + 1) {
            log(ansi(u8"La línea ") + std::to_string(leidas + 1) +
                ansi(u8" del fichero es más larga que cualquier registro: no es un fichero de importación válido."));
            ok = false;
            break;
        }
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (linea.empty()) break;
        if (++leidas % 1000 == 0) interaction().repaint();
        const std::string tabla = rtrim(linea.substr(0, std::min<std::size_t>(25, linea.size())));
        if (!marcada(tabla)) continue;
        if (tabla != actual) {
            log("Importando tabla " + tabla + " ...");
            actual = tabla;
            std::string nombres;
            for (const CampoImpExp& c : campos_[tabla])
                if (c.tipo == 'M' || c.tipo == 'B') nombres += (nombres.empty() ? "" : ", ") + c.nombre;
            if (!nombres.empty() && largos_.insert(tabla).second)
                log("Los campos de longitud variable de la tabla " + tabla + " (" + nombres +
                    ansi(u8") no viajan en este formato: los registros que ya existen conservan los suyos."));
        }
        // A line cut short would blank the columns it lacks.
        const std::size_t ancho = anchoRegistro(campos_[tabla]);
        if (linea.size() < ancho) {
            log(ansi(u8"La línea ") + std::to_string(leidas) + ansi(u8" del fichero está incompleta: tiene ") +
                std::to_string(linea.size()) + " caracteres y un registro de la tabla " + tabla + " ocupa " +
                std::to_string(ancho) + ".");
            ok = false;
            continue;
        }
        // Nor is a tail beyond the record a value of it: it is no line of this table.
        if (linea.size() > ancho) {
            log(ansi(u8"La línea ") + std::to_string(leidas) + ansi(u8" del fichero es demasiado larga: tiene ") +
                std::to_string(linea.size()) + " caracteres y un registro de la tabla " + tabla + " ocupa " +
                std::to_string(ancho) + ".");
            ok = false;
            continue;
        }
        std::vector<Par> pares;
        std::size_t pos = 25;
        for (const CampoImpExp& c : campos_[tabla]) {
            const auto ancho = static_cast<std::size_t>(c.ancho());
            std::string valor = linea.substr(pos, ancho);
            pos += ancho;
            const std::string nulo = std::string(kNulo).substr(0, ancho);
            if (!nulo.empty() && valor.rfind(nulo, 0) == 0) pares.emplace_back(c.nombre, std::nullopt);
            // The placeholder of a long text is no value: a new row takes the column's default.
            else if ((c.tipo == 'M' || c.tipo == 'B') && rtrim(valor) == kMemoNoTraspasado) continue;
            else pares.emplace_back(c.nombre, std::move(valor));
        }
        if (!escribeFila(tabla, pares, false, leidas)) ok = false;
    }
    try {
        tmp_->CommitTrans();
    } catch (const RuntimeError&) {
        tmp_->ClearErrors();
    }
    return ok;
}

// Phase 2 ----------------------------------------------------------------------------------------

std::vector<Regla> ImpExp::Importacion::reglas(const std::string& tabla) {
    std::vector<Regla> out;
    for (const Row& r : ReglasIntegridad(srv_, tabla))
        out.push_back({trim(r[1].asText()), trim(r[2].asText()), trim(r[3].asText()), trim(r[4].asText()), {}, {}});
    return out;
}

bool ImpExp::Importacion::existeReferencia(const std::string& referencia, const Value& valor) {
    const std::pair<std::string, std::string> clave{referencia, textoClave(valor)};
    if (encontradas_.count(clave)) return true;
    std::size_t dos = referencia.find(':');
    const std::string tabla = trim(referencia.substr(0, dos));
    const std::string columna = dos == std::string::npos ? std::string() : trim(referencia.substr(dos + 1));
    bool consultada = false;
    bool hallada = false;
    // The scratch database first when it holds the table, then the company.
    for (XSQLiteDataSource* ds : {static_cast<XSQLiteDataSource*>(tmp_.get()),
                                  static_cast<XSQLiteDataSource*>(srv_.GetDSEmpresa())}) {
        if (!ds || hallada) continue;
        // Names from the rules reach the statement only when the database
        // knows them, and in its own spelling.
        std::string t;
        for (const std::string& n : ds->GetTables())
            if (upperAscii(n) == upperAscii(tabla)) t = n;
        const CampoImpExp* c = nullptr;
        std::vector<CampoImpExp> campos;
        if (!t.empty()) {
            campos = CamposImpExp(*ds, t);
            c = campoDe(campos, columna);
        }
        if (!c) continue;
        try {
            consultada = true;
            hallada = !ds->QueryRow("SELECT 1 FROM " + quoteIdentifier(t) + " WHERE " + quoteIdentifier(c->nombre) +
                                        " = ? LIMIT 1",
                                    {valor})
                           .empty();
        } catch (const RuntimeError&) {
            ds->ClearErrors();
        }
    }
    if (!consultada)
        log(ansi(u8"Expresión incorrecta en control de claves foraneas: ") +
            srv_.GetDSEmpresa()->BuildSqlSt(
                "SELECT 1 FROM " + quoteIdentifier(tabla) + " WHERE " + quoteIdentifier(columna) + " = ? LIMIT 1",
                {valor}));
    if (hallada) encontradas_.insert(clave);
    return hallada;
}

bool ImpExp::Importacion::integridad(const std::string& tabla) {
    const std::string todas = "SELECT * FROM " + quoteIdentifier(tabla);
    try {
        if (tmp_->QueryRow(todas + " LIMIT 1").empty()) return true;
    } catch (const RuntimeError& e) {
        log(e.info().description);
        tmp_->ClearErrors();
        return false;
    }
    std::vector<Regla> rs = reglas(tabla);

    xbase::Engine& engine = scripting::programScripts().engine();
    scripting::ProfileScope perfil(engine, scripting::ScriptProfile::Integrity, {});
    // An error of a rule is that rule's failure, quietly; a division by zero is 0.
    ScopedErrorBlock bloque([](ErrorInfo& e) -> Value {
        if (e.genCode == gencode::ZeroDiv && e.canSubstitute) return Value::integer(0);
        throw ErrorBreak(e);
    });
    xbase::LocalScope ambito;
    ambito.add(engine.symbol("VALOR"));
    for (Regla& r : rs) {
        for (auto [texto, expr] : {std::pair{&r.validar, &r.exprValidar}, std::pair{&r.validarClave, &r.exprClave}}) {
            if (texto->empty()) continue;
            try {
                if (conMacro(*texto)) throw RuntimeError(ErrorInfo{});
                *expr = engine.compile(*texto, &ambito);
            } catch (const RuntimeError&) {
                log(ansi(u8"Error al compilar la expresión ") + *texto);
                return false;
            }
        }
    }
    log("Controlando integridad en tabla " + tabla + " ...");
    // The column each rule reads; rules of columns the table lacks are passed over.
    const std::vector<CampoImpExp>& campos = campos_[tabla];
    std::vector<std::pair<const Regla*, std::size_t>> aplicables;
    for (const Regla& r : rs)
        if (const CampoImpExp* c = campoDe(campos, r.campo))
            aplicables.emplace_back(&r, static_cast<std::size_t>(c - campos.data()));
    auto evalua = [&](const xbase::Expression& e, const Value& valor, bool siError) {
        try {
            xbase::Activation act(engine, ambito.size());
            act.set(0, valor);
            Value v = engine.eval(e, act);
            return v.isLogical() ? v.asLogical() : false;
        } catch (const RuntimeError&) {
            return siError;
        }
    };
    bool ok = true;
    long n = 0;
    try {
        recorrePorPaginas(*tmp_, tabla, [&](const Row& fila) {
            if (++n % 1000 == 0) interaction().repaint();
            for (const auto& [r, i] : aplicables) {
                if (i >= fila.size()) continue;
                const Value& crudo = fila[i];
                const Value valor = valorTipado(crudo, campos[i]);
                if (r->exprValidar && !evalua(*r->exprValidar, valor, false)) {
                    log(ansi(u8"Error de validación en campo ") + r->campo + ". Valor: " +
                        trim(xbase::plainText(engine, valor)) + ansi(u8" - Validación: ") + r->validar);
                    ok = false;
                }
                if ((!r->exprClave || evalua(*r->exprClave, valor, true)) && !r->clave.empty() && !vacio(valor) &&
                    !existeReferencia(r->clave, crudo)) {
                    log("Error de clave foranea en campo " + r->campo + ". Valor: " +
                        trim(xbase::plainText(engine, valor)) + " - Clave: " + r->clave);
                    ok = false;
                }
            }
        });
    } catch (const RuntimeError& e) {
        log(e.info().description.empty() ? tmp_->cLastError() : e.info().description);
        tmp_->ClearErrors();
        return false;
    }
    return ok;
}

// Phase 3 ----------------------------------------------------------------------------------------

bool ImpExp::Importacion::fusiona(const std::string& tabla) {
    TMyDataSource& emp = *srv_.GetDSEmpresa();
    std::vector<CampoImpExp> campos;
    std::vector<std::string> clave;
    try {
        campos = CamposImpExp(emp, tabla);
        clave = clavePropia(emp, tabla, campos);
    } catch (const RuntimeError&) {
        emp.ClearErrors();
    }
    if (campos.empty()) return false;
    const std::string destino = "main." + quoteIdentifier(tabla), origen = "Import." + quoteIdentifier(tabla);
    const std::string coincide = coincidencia(tabla, clave);
    // What each column takes. Long texts do not travel in fixed-width lines:
    // a row the company has keeps its own.
    std::string lista, valores;
    for (const CampoImpExp& c : campos) {
        const std::string q = quoteIdentifier(c.nombre);
        lista += (lista.empty() ? "" : ", ") + q;
        valores += valores.empty() ? "" : ", ";
        if (largos_.count(tabla) && (c.tipo == 'M' || c.tipo == 'B'))
            valores += "CASE WHEN EXISTS (SELECT 1 FROM " + destino + " AS m WHERE " + coincide + ") THEN (SELECT m." +
                       q + " FROM " + destino + " AS m WHERE " + coincide + " LIMIT 1) ELSE i." + q + " END";
        else
            valores += "i." + q;
    }
    bool comenzada = false;
    try {
        // A replaced journal line must leave the balances through their delete trigger.
        if (actualizacion_ == ActualizacionImpExp::Reemplazar && upperAscii(tabla) == "APUNTES")
            emp.Execute("PRAGMA recursive_triggers = ON");
        // Inside the import's transaction: a table that fails leaves nothing.
        emp.Execute("SAVEPOINT FusionTabla");
        comenzada = true;
        log("Fusionando tabla " + tabla + " ...");
        // A row the company has as it is in the file is not written again:
        // unchanged, it is no change to a closed year or a posted row.
        std::string mismos;
        if (actualizacion_ == ActualizacionImpExp::Reemplazar)
            for (const CampoImpExp& c : campos) {
                if (largos_.count(tabla) && (c.tipo == 'M' || c.tipo == 'B')) continue;
                const std::string q = quoteIdentifier(c.nombre);
                mismos += (mismos.empty() ? "" : " AND ") + ("m." + q + " IS i." + q);
            }
        const std::string nuevas =
            mismos.empty() ? std::string()
                           : " WHERE NOT EXISTS (SELECT 1 FROM " + destino + " AS m WHERE " + mismos + ")";
        bool enteras = true;
        if (!clave.empty() && actualizacion_ == ActualizacionImpExp::Reemplazar && upperAscii(tabla) == "APUNTES") {
            reemplazaEnSuSitio(destino, origen, lista, valores, campos, clave, nuevas);
        } else if (!clave.empty()) {
            const char* conflicto = actualizacion_ == ActualizacionImpExp::Reemplazar  ? "INSERT OR REPLACE"
                                    : actualizacion_ == ActualizacionImpExp::Descartar ? "INSERT OR IGNORE"
                                                                                        : "INSERT OR ABORT";
            const std::string masivo = std::string(conflicto) + " INTO " + destino + " (" + lista + ") SELECT " +
                                       valores + " FROM " + origen + " AS i" + nuevas;
            if (!esProtegida(tabla))
                emp.Execute(masivo);
            else if (!escribeSiLaReglaDeja(emp, masivo).empty())
                enteras = fusionaPorFilas(tabla, lista, valores, coincide, clave);
        } else {
            fusionaSinClave(tabla, lista, valores, coincide);
        }
        emp.Execute("RELEASE FusionTabla");
        return enteras;
    } catch (const RuntimeError& e) {
        // A rule of the books that refused a row says so in its own words.
        std::string motivo = e.info().description.empty() ? emp.cLastError() : e.info().description;
        if (!emp.aErrors().empty() && esRechazoDeRegla(emp.aErrors().back())) motivo = emp.aErrors().back().message;
        if (comenzada) {
            try {
                emp.Execute("ROLLBACK TO FusionTabla");
                emp.Execute("RELEASE FusionTabla");
            } catch (const RuntimeError&) {
            }
        }
        emp.ClearErrors();
        log("Error fusionando tabla " + tabla + " ...");
        if (!motivo.empty()) log(motivo);
        return false;
    }
}

// A journal line the file brings again is updated where it stands, not
// deleted and written anew: the file's rules of the books refuse deleting
// the line of a bill the portfolio holds or of an operation's entry, and a
// line brought as it was is no deletion. Inside the caller's transaction.
void ImpExp::Importacion::reemplazaEnSuSitio(const std::string& destino, const std::string& origen,
                                             const std::string& lista, const std::string& valores,
                                             const std::vector<CampoImpExp>& campos,
                                             const std::vector<std::string>& clave, const std::string& nuevas) {
    std::string conflicto, cambios;
    for (const std::string& c : clave) conflicto += (conflicto.empty() ? "" : ", ") + quoteIdentifier(c);
    for (const CampoImpExp& c : campos) {
        if (std::find(clave.begin(), clave.end(), c.nombre) != clave.end()) continue;
        const std::string q = quoteIdentifier(c.nombre);
        cambios += (cambios.empty() ? "" : ", ") + q + " = excluded." + q;
    }
    srv_.GetDSEmpresa()->Execute("INSERT INTO " + destino + " (" + lista + ") SELECT " + valores + " FROM " + origen +
                                 " AS i" + (nuevas.empty() ? std::string(" WHERE 1") : nuevas) + " ON CONFLICT (" + conflicto + ") DO " +
                                 (cambios.empty() ? std::string("NOTHING") : "UPDATE SET " + cambios));
}

// The update options over a table without a key of its own, inside the
// caller's transaction: a row of the file that the company has already
// replaces it, is passed over, or stops the table.
void ImpExp::Importacion::fusionaSinClave(const std::string& tabla, const std::string& lista,
                                          const std::string& valores, const std::string& coincide) {
    TMyDataSource& emp = *srv_.GetDSEmpresa();
    const std::string destino = "main." + quoteIdentifier(tabla), origen = "Import." + quoteIdentifier(tabla);
    const std::string existe = "EXISTS (SELECT 1 FROM " + destino + " AS m WHERE " + coincide + ")";
    // A row written twice in the file goes in once.
    const std::string inserta =
        "INSERT INTO " + destino + " (" + lista + ") SELECT DISTINCT " + valores + " FROM " + origen + " AS i";
    switch (actualizacion_) {
        case ActualizacionImpExp::Reemplazar: {
            // The file's rows go in (reading what they keep of the old ones),
            // then the old rows they replace go.
            const Value ultima = emp.QueryValue("SELECT IFNULL(MAX(rowid), 0) FROM " + destino);
            emp.Execute(inserta);
            emp.Execute("DELETE FROM " + destino + " WHERE rowid <= ? AND rowid IN (SELECT m.rowid FROM " + destino +
                            " AS m JOIN " + origen + " AS i ON " + coincide + ")",
                        {ultima});
            break;
        }
        case ActualizacionImpExp::Descartar: emp.Execute(inserta + " WHERE NOT " + existe); break;
        case ActualizacionImpExp::Cancelar:
            if (!emp.QueryRow("SELECT 1 FROM " + origen + " AS i WHERE " + existe + " LIMIT 1").empty()) {
                ErrorInfo e;
                e.description = "La empresa ya tiene registros de la tabla " + tabla + " que trae el fichero.";
                throw RuntimeError(std::move(e));
            }
            emp.Execute(inserta);
            break;
    }
}

// A protected table whose rows met a rule of the books, inside the caller's
// transaction: row by row, each as the update option says (a row the
// company has is changed in place, which is what the rules judge), a row a
// rule refuses is told by its key and left out. False when any was.
bool ImpExp::Importacion::fusionaPorFilas(const std::string& tabla, const std::string& lista,
                                          const std::string& valores, const std::string& coincide,
                                          const std::vector<std::string>& clave) {
    TMyDataSource& emp = *srv_.GetDSEmpresa();
    const std::string destino = "main." + quoteIdentifier(tabla), origen = "Import." + quoteIdentifier(tabla);
    std::string columnasClave;
    for (const std::string& c : clave) columnasClave += (columnasClave.empty() ? "" : ", ") + quoteIdentifier(c);
    const std::string cual = "SELECT m.rowid FROM " + destino + " AS m JOIN " + origen + " AS i ON " + coincide +
                             " WHERE i.rowid = ?";
    const std::string inserta = "INSERT INTO " + destino + " (" + lista + ") SELECT " + valores + " FROM " + origen +
                                " AS i WHERE i.rowid = ?";
    const std::string cambia = "UPDATE " + destino + " SET (" + lista + ") = (SELECT " + valores + " FROM " + origen +
                               " AS i WHERE i.rowid = ?) WHERE rowid = ?";
    bool todas = true;
    for (const Row& fila : emp.QueryArray("SELECT rowid, " + columnasClave + " FROM " + origen + " ORDER BY rowid")) {
        const Value id = fila.front();
        const Value existente = emp.QueryValue(cual, {id});
        std::string rechazo;
        if (existente.isNil()) {
            rechazo = escribeSiLaReglaDeja(emp, inserta, {id});
        } else if (actualizacion_ == ActualizacionImpExp::Reemplazar) {
            rechazo = escribeSiLaReglaDeja(emp, cambia, {id, existente});
        } else if (actualizacion_ == ActualizacionImpExp::Cancelar) {
            ErrorInfo e;
            e.description = "La empresa ya tiene registros de la tabla " + tabla + " que trae el fichero.";
            throw RuntimeError(std::move(e));
        }
        if (rechazo.empty()) continue;
        std::string cuales;
        for (std::size_t c = 0; c < clave.size(); ++c)
            cuales += (c ? ", " : "") + clave[c] + " " + claveLegible(fila[c + 1]);
        log("Registro no importado de la tabla " + tabla + " (" + cuales + "): " + rechazo);
        todas = false;
    }
    return todas;
}

std::vector<std::string> ImpExp::Importacion::clavePropia(XSQLiteDataSource& ds, const std::string& tabla,
                                                          const std::vector<CampoImpExp>& campos) {
    std::vector<std::string> out;
    for (const CampoImpExp& c : campos)
        if (c.primaria) out.push_back(c.nombre);
    if (!out.empty()) return out;
    const Value indice =
        ds.QueryValue("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1 ORDER BY seq LIMIT 1",
                      {Value::text(tabla)});
    if (indice.isText())
        for (const Row& r : ds.QueryArray("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {indice}))
            out.push_back(r.front().asText());
    return out;
}

std::string ImpExp::Importacion::coincidencia(const std::string& tabla, const std::vector<std::string>& clave) {
    auto iguales = [](const std::vector<std::string>& nombres, const char* igual) {
        std::string out;
        for (const std::string& c : nombres)
            out += (out.empty() ? "" : " AND ") + ("m." + quoteIdentifier(c)) + igual + ("i." + quoteIdentifier(c));
        return out;
    };
    if (!clave.empty()) return iguales(clave, " = ");
    auto natural = clavesNaturales().find(upperAscii(tabla));
    if (natural == clavesNaturales().end()) {
        // No key known: a row is the company's when every column that
        // travelled is the same.
        std::vector<std::string> todas;
        for (const CampoImpExp& c : campos_[tabla])
            if (!largos_.count(tabla) || (c.tipo != 'M' && c.tipo != 'B')) todas.push_back(c.nombre);
        return iguales(todas, " IS ");
    }
    std::string out;
    for (const ClaveNatural& k : natural->second) {
        std::string una = iguales(k.columnas, " = ");
        if (!k.condicion.empty()) una += " AND " + conAlias(k.condicion, "m") + " AND " + conAlias(k.condicion, "i");
        out += (out.empty() ? "(" : " OR (") + una + ")";
    }
    return out;
}

bool ImpExp::Importacion::ajustaContadores() {
    TMyDataSource& emp = *srv_.GetDSEmpresa();
    std::string mayores, menores;
    std::map<std::string, std::vector<CampoImpExp>> tablas;
    try {
        for (const auto& [t, c] : kNumerosAsiento) {
            auto it = tablas.find(t);
            if (it == tablas.end()) it = tablas.emplace(t, CamposImpExp(emp, t)).first;
            if (!campoDe(it->second, c)) continue;  // not a table or column of this company
            const std::string de = quoteIdentifier(c) + ") AS n FROM " + quoteIdentifier(t);
            mayores += (mayores.empty() ? "SELECT MAX(" : " UNION ALL SELECT MAX(") + de;
            menores += (menores.empty() ? "SELECT MIN(" : " UNION ALL SELECT MIN(") + de;
        }
        if (mayores.empty()) return true;
        emp.Execute("UPDATE Config SET AsientoID = MAX(AsientoID, IFNULL((SELECT MAX(n) FROM (" + mayores +
                    ")), 0)), AsientoIDNeg = MIN(AsientoIDNeg, IFNULL((SELECT MIN(n) FROM (" + menores + ")), 0))");
        if (srv_.oRSConfig().IsOpen()) srv_.oRSConfig().Refresh();
    } catch (const RuntimeError& e) {
        log(e.info().description.empty() ? emp.cLastError() : e.info().description);
        emp.ClearErrors();
        return false;
    }
    return true;
}

}  // namespace tallyra
