/*
 * Holds the bank-rule matcher and the direct rule's entry. Movement fields are read by 1-based
 * number through campoMov, and any number outside the row gives an empty Value. ReglaBancaria::de
 * builds a rule from a record or from a data set's current row. cumpleRegla tests one rule against
 * a movement; reglasEnOrden, primeraRegla and FiltroAuto use it to pick the first rule that
 * matches. BCOCOMBINA fills in the description templates that asientoDirecto puts on its two
 * lines, and ValidaApunte checks what an entry or invoice posts to the bank account.
 */
#include "banks/reglas.h"

#include <algorithm>
#include <cmath>

#include "banks/norma43.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "services/lineasfactura.h"
#include "invoices/tfacturacontable.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

// Field numbers are 1-based; out of range returns a static empty Value, so the reference returned
// is always valid.
const Value& campoMov(const DataSet::Row& m, int campo) {
    static const Value nada;
    return campo >= 1 && static_cast<std::size_t>(campo) <= m.size() ? m[static_cast<std::size_t>(campo - 1)].deref()
                                                                      : nada;
}

// The blanks trimmed by recortaDerecha and recortaTodo.
bool esBlanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view recortaDerecha(std::string_view s) {
    while (!s.empty() && esBlanco(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view recortaTodo(std::string_view s) {
    s = recortaDerecha(s);
    while (!s.empty() && esBlanco(s.front())) s.remove_prefix(1);
    return s;
}

// Trims spaces only; tabs and line ends stay, unlike recortaTodo.
std::string recortado(std::string_view s) {
    std::string_view r = s;
    while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
    while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
    return std::string(r);
}

// The rule's value begins with the movement's (a movement's empty value passes).
bool comienzaCon(std::string_view regla, std::string_view movimiento) {
    regla = recortaDerecha(regla);
    movimiento = recortaDerecha(movimiento);
    // Rule "004912" with movement "0049" passes, and so does an empty movement value; rule "00"
    // with movement "0049" fails because substr stops at the rule's end.
    return regla.substr(0, movimiento.size()) == movimiento;
}

// Rounds to the nearest whole number: 12.4 gives "12", 12.6 gives "13".
std::string entero(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

void reemplaza(std::string& s, std::string_view que, std::string_view por) {
    // The search resumes after the inserted text, so text that itself contains the pattern is not
    // replaced again.
    for (std::size_t p = s.find(que); p != std::string::npos; p = s.find(que, p + por.size()))
        s.replace(p, que.size(), por);
}

// get is any callable that returns a field's Value by name, so records and data set rows share one
// reader.
template <class Get>
ReglaBancaria leeRegla(Get get) {
    auto texto = [&](const char* n) {
        const Value v = get(n).deref();
        return v.isText() ? v.asText() : std::string();
    };
    auto numero = [&](const char* n) { return get(n).deref().asNumber(); };
    auto op = [&](const char* n) {
        int o = static_cast<int>(get(n).deref().asNumber());
        // An operator outside 1 to 4, including a null one read as 0, becomes 1, the "--" operator
        // that tests nothing.
        return o >= 1 && o <= 4 ? o : 1;
    };
    ReglaBancaria r;
    r.alias = texto("ALIAS");
    r.nombre = texto("NOMBRE");
    r.tipo = static_cast<int>(numero("TIPO"));
    r.prioridad = static_cast<std::int64_t>(numero("PRIORIDAD"));
    r.cptoComun = texto("CPTOCOMUN");
    r.cptoPropio = texto("CPTOPROPIO");
    r.entidad = texto("ENTIDAD");
    r.oficina = texto("OFICINA");
    r.cuenta = texto("CUENTA");
    r.operacion = static_cast<int>(numero("OPERACION"));
    r.importeOp = op("IMPORTEOP");
    r.importe = numero("IMPORTE");
    r.documentoOp = op("DOCUMENTOOP");
    r.documento = numero("DOCUMENTO");
    r.referencia1Op = op("REFERENCIA1OP");
    r.referencia1 = numero("REFERENCIA1");
    r.referencia2Op = op("REFERENCIA2OP");
    r.referencia2 = texto("REFERENCIA2");
    r.comentario1Op = op("COMENTARIO1OP");
    r.comentario1 = texto("COMENTARIO1");
    r.comentario2Op = op("COMENTARIO2OP");
    r.comentario2 = texto("COMENTARIO2");
    // Only the accounts are trimmed, and only of spaces; the other texts are kept as stored.
    r.contraDebe = recortado(texto("CONTRADEBE"));
    r.contraHaber = recortado(texto("CONTRAHABER"));
    r.descripDebe = texto("DESCRIPDEBE");
    r.descripHaber = texto("DESCRIPHABER");
    r.script = texto("SCRIPT");
    return r;
}

}  // namespace

// Movements ---------------------------------------------------------------------------------------

std::string textoMov(const DataSet::Row& m, int campo) {
    // A field that is not text, or is out of range, gives "".
    const Value& v = campoMov(m, campo);
    return v.isText() ? v.asText() : std::string();
}

double numeroMov(const DataSet::Row& m, int campo) { return campoMov(m, campo).asNumber(); }

// Only date or timestamp values give a day; anything else gives kEmptyDay.
std::int32_t fechaMov(const DataSet::Row& m, int campo) {
    const Value& v = campoMov(m, campo);
    return v.isDate() || v.isTimestamp() ? v.asDay() : kEmptyDay;
}

// Rounded to cents and positive for money in: a movement of 10.00 with ENTSAL "S" gives -10.00.
double importeFirmado(const DataSet::Row& m) {
    const double importe = Round(numeroMov(m, mov::IMPORTE), 2);
    return textoMov(m, mov::ENTSAL) == "E" ? importe : -importe;
}

// Copies the row into a record with every movement field's name; the OBJ field is always left
// empty.
Record registroMov(const DataSet::Row& m) {
    std::vector<std::string> nombres;
    std::vector<Value> valores;
    const std::vector<FieldDef> campos = estructuraMovimientos();
    for (std::size_t i = 0; i < campos.size(); ++i) {
        nombres.push_back(campos[i].name);
        valores.push_back(static_cast<int>(i) + 1 == mov::OBJ ? Value() : campoMov(m, static_cast<int>(i) + 1));
    }
    return Record(std::move(nombres), std::move(valores));
}

// Operators ---------------------------------------------------------------------------------------

bool pruebaNumerica(int op, double movimiento, double regla) {
    // Both sides go through toCents and are compared as integers, so kIgual does not rely on
    // floating-point equality.
    const std::int64_t m = toCents(movimiento), r = toCents(regla);
    switch (op) {
        case kMayor: return m > r;
        case kMenor: return m < r;
        case kIgual: return m == r;
        // Any other operator, "--" included, passes.
        default: return true;
    }
}

std::string mayusculas(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        // Works byte by byte: a to z move up by 32, a few byte ranges above 0x7F are mapped as
        // listed, and every other byte is left unchanged.
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
    return out;
}

bool pruebaTexto(int op, std::string_view movimiento, std::string_view regla) {
    switch (op) {
        // Case-sensitive; trailing blanks are ignored on both sides but leading ones count.
        case kTextoIgual: return recortaDerecha(movimiento) == recortaDerecha(regla);
        case kComienzaPor: {
            // Case-insensitive after trimming both ends: movement " Recibo luz" with rule "rec"
            // compares "RECIBO LUZ" against "REC" and passes. An empty rule text always passes.
            const std::string m = mayusculas(recortaTodo(movimiento)), r = mayusculas(recortaTodo(regla));
            return m.compare(0, r.size(), r) == 0;
        }
        case kContiene:
            // The same normalizing as kComienzaPor; an empty rule text is found in any movement.
            return mayusculas(recortaTodo(movimiento)).find(mayusculas(recortaTodo(regla))) != std::string::npos;
        default: return true;
    }
}

// Rules -------------------------------------------------------------------------------------------

ReglaBancaria ReglaBancaria::de(const Record& r) {
    return leeRegla([&r](const char* n) { return r.FieldGet(n); });
}

ReglaBancaria ReglaBancaria::de(const DataSet& ds) {
    return leeRegla([&ds](const char* n) { return ds.FieldGet(n); });
}

bool cumpleRegla(const ReglaBancaria& r, const DataSet::Row& m) {
    // The common concept is always tested, with no box; an empty rule value fails against a
    // non-empty movement value.
    if (!comienzaCon(r.cptoComun, textoMov(m, mov::CPTOCOMUN))) return false;
    const std::pair<const std::string*, int> bancarios[] = {
        {&r.cptoPropio, mov::CPTOPROPIO}, {&r.entidad, mov::ENTIDAD}, {&r.oficina, mov::OFICINA}, {&r.cuenta, mov::CUENTA}};
    for (const auto& [valor, campo] : bancarios)
        if (!recortaDerecha(*valor).empty() && !comienzaCon(*valor, textoMov(m, campo))) return false;
    const std::string entSal = textoMov(m, mov::ENTSAL);
    // Only codes 2 and 3 filter by direction; any other code accepts both.
    if (r.operacion == 2 && entSal != "E") return false;
    if (r.operacion == 3 && entSal != "S") return false;
    // Evaluated in order and stopped at the first failure.
    return pruebaNumerica(r.importeOp, numeroMov(m, mov::IMPORTE), r.importe) &&
           pruebaNumerica(r.documentoOp, numeroMov(m, mov::DOCUM), r.documento) &&
           pruebaNumerica(r.referencia1Op, numeroMov(m, mov::REFER1), r.referencia1) &&
           pruebaTexto(r.referencia2Op, textoMov(m, mov::REFER2), r.referencia2) &&
           pruebaTexto(r.comentario1Op, textoMov(m, mov::CONCEPTO1), r.comentario1) &&
           pruebaTexto(r.comentario2Op, textoMov(m, mov::CONCEPTO2), r.comentario2);
}

std::vector<ReglaBancaria> reglasEnOrden(std::vector<ReglaBancaria> reglas) {
    // Highest priority first; equal priorities fall back to the alias in ascending byte order.
    std::stable_sort(reglas.begin(), reglas.end(), [](const ReglaBancaria& a, const ReglaBancaria& b) {
        if (a.prioridad != b.prioridad) return a.prioridad > b.prioridad;
        return a.alias < b.alias;
    });
    return reglas;
}

// Expects the rules already ordered, as reglasEnOrden leaves them; -1 when none matches.
int primeraRegla(const std::vector<ReglaBancaria>& reglas, const DataSet::Row& m) {
    for (std::size_t i = 0; i < reglas.size(); ++i)
        if (cumpleRegla(reglas[i], m)) return static_cast<int>(i);
    return -1;
}

bool FiltroAuto(DataSet& reglas, const DataSet::Row& m) {
    // Moves the data set's cursor: it stays on the matching rule, or on the last row visited when
    // none matches or GoTo fails.
    for (long i = 1; i <= reglas.RecCount(); ++i) {
        if (!reglas.GoTo(i)) break;
        if (cumpleRegla(ReglaBancaria::de(reglas), m)) return true;
    }
    return false;
}

// Merge fields ------------------------------------------------------------------------------------

std::string lineaConcepto(std::string_view concepto, int n) {
    // n counts lines split at LF, with a trailing CR dropped, and each line is cut into
    // 80-character chunks. A 100-character line followed by "ABC" gives n=1 the first 80
    // characters, n=2 the last 20 and n=3 "ABC"; past the end it gives "".
    int actual = 0;
    std::size_t p = 0;
    while (p < concepto.size()) {
        std::size_t fin = concepto.find('\n', p);
        std::string_view linea = concepto.substr(p, fin == std::string_view::npos ? std::string_view::npos : fin - p);
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        // A line longer than the concept's width counts as several.
        do {
            if (++actual == n) {
                // Trailing blanks are dropped from each returned chunk.
                std::string_view trozo = recortaDerecha(linea.substr(0, 80));
                return std::string(trozo);
            }
            // An empty line still counts once, because the test runs before the line is consumed.
            linea.remove_prefix(std::min<std::size_t>(80, linea.size()));
        } while (!linea.empty());
        if (fin == std::string_view::npos) break;
        p = fin + 1;
    }
    return {};
}

std::string BCOCOMBINA(std::string_view plantilla, const DataSet::Row& m) {
    std::string s(plantilla);
    // Without any '<' the template is returned untrimmed, unlike the path below.
    if (s.find('<') == std::string::npos) return s;
    reemplaza(s, "<CPTO_COMUN>", textoMov(m, mov::CPTOCOMUN));
    reemplaza(s, "<CPTO_BANCO>", textoMov(m, mov::CPTOPROPIO));
    reemplaza(s, "<ENTIDAD>", textoMov(m, mov::ENTIDAD));
    reemplaza(s, "<OFICINA>", textoMov(m, mov::OFICINA));
    reemplaza(s, "<CUENTA>", textoMov(m, mov::CUENTA));
    // Numeric fields are inserted as rounded whole numbers.
    reemplaza(s, "<DOCUMENTO>", entero(numeroMov(m, mov::DOCUM)));
    reemplaza(s, "<REFERENCIA1>", entero(numeroMov(m, mov::REFER1)));
    reemplaza(s, "<REFERENCIA2>", textoMov(m, mov::REFER2));
    // Fills <CONCEPTO1[1]> through <CONCEPTO2[5]>, each from that line of the concept.
    for (int n = 1; n <= 5; ++n) {
        const std::string i = "[" + std::to_string(n) + "]>";
        reemplaza(s, "<CONCEPTO1" + i, lineaConcepto(textoMov(m, mov::CONCEPTO1), n));
        reemplaza(s, "<CONCEPTO2" + i, lineaConcepto(textoMov(m, mov::CONCEPTO2), n));
    }
    // A last field that was empty leaves no blank at the end of the description.
    return std::string(recortaDerecha(s));
}

// The direct rule's entry and the bank check ------------------------------------------------------

std::shared_ptr<TAsientoContable> asientoDirecto(TContaServicios& srv, const ReglaBancaria& r,
                                                 const DataSet::Row& m, const std::string& diario,
                                                 const std::string& cuentaBanco) {
    // The entry takes the movement's operation date and its amount rounded to cents.
    auto a = srv.NuevoAsiento();
    a->cDiario = diario;
    a->dFecha = fechaMov(m, mov::FECHAOP);
    const double importe = Round(numeroMov(m, mov::IMPORTE), 2);
    const std::string debe = BCOCOMBINA(r.descripDebe, m), haber = BCOCOMBINA(r.descripHaber, m);
    // Money in debits the bank and credits contraHaber; money out debits contraDebe and credits
    // the bank, each line with its own filled description.
    if (textoMov(m, mov::ENTSAL) == "E") {
        a->AddLinea({cuentaBanco, debe, "D", importe});
        a->AddLinea({r.contraHaber, haber, "H", importe});
    } else {
        a->AddLinea({r.contraDebe, debe, "D", importe});
        a->AddLinea({cuentaBanco, haber, "H", importe});
    }
    return a;
}

// Answers true when something is wrong, with mensaje set, and false when the bank lines match. A
// debit of 100.00 to the bank gives suma 10000, which matches importe 100.00 but not -100.00.
bool ValidaApunte(const Object* objeto, double importe, const std::string& cuentaBanco, std::string& mensaje) {
    const std::string banco = recortado(cuentaBanco);
    std::int64_t suma = 0;
    bool hay = false;
    auto anota = [&](std::string_view cuenta, std::string_view tipo, double imp) {
        if (recortado(cuenta) != banco) return;
        hay = true;
        if (tipo == "D") suma += toCents(imp);
        else if (tipo == "H") suma -= toCents(imp);
    };
    if (auto* a = dynamic_cast<const TAsientoContable*>(objeto)) {
        // Lines too short to hold an amount, or that are not arrays, are skipped.
        const Value& lineas = a->aApuntes.deref();
        if (lineas.isArray())
            for (const Value& l : lineas.items()) {
                const Value& fila = l.deref();
                if (!fila.isArray() || fila.items().size() <= linea::IMPORTE) continue;
                const auto& c = fila.items();
                auto txt = [](const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); };
                anota(txt(c[linea::CUENTA]), txt(c[linea::TIPO]), c[linea::IMPORTE].deref().asNumber());
            }
    } else if (auto* f = dynamic_cast<const TFacturaContable*>(objeto)) {
        // An invoice is checked through the lines lineasFactura derives from it.
        for (const LineaFactura& l : lineasFactura(*f, f->TiposIva(), f->Configuracion()))
            anota(l.cuenta, l.tipo, l.importe);
    }
    mensaje.clear();
    // No line on the bank account and a mismatched total are reported with different messages.
    if (!hay)
        mensaje = msgSinApunteBanco();
    else if (suma != toCents(importe))
        mensaje = msgImporteBanco();
    return !mensaje.empty();
}

// Accented text passes through ansi; the other message is plain ASCII.
std::string msgSinApunteBanco() { return ansi(u8"No se encontró ningún apunte sobre el banco"); }
std::string msgImporteBanco() { return "El importe del apunte sobre el banco no coincide con el del registro a importar"; }

}  // namespace tallyra
