#include "banks/norma43.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dbfdataset.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

constexpr std::size_t kLargo = 80;

// A field of a record: 1-based position and length, as the layout gives them.
std::string_view campo(std::string_view registro, std::size_t posicion, std::size_t largo) {
    if (posicion - 1 >= registro.size()) return {};
    return registro.substr(posicion - 1, largo);
}

std::string recorta(std::string_view s) { return sqlcond::allTrim(s); }

bool esDigito(char c) { return c >= '0' && c <= '9'; }

// A number as xBase Val reads it: leading blanks, a sign, digits and one
// decimal point, up to the first other character. Whole part and the first
// two decimals as cents, exactly.
std::int64_t valCentimos(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negativo = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativo = s[i++] == '-';
    std::int64_t entero = 0;
    // Digits past what a cent amount can hold are dropped rather than overflow.
    for (; i < s.size() && esDigito(s[i]); ++i)
        if (entero < 100000000000000LL) entero = entero * 10 + (s[i] - '0');
    std::int64_t decimales = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (int k = 0; k < 2; ++k) {
            decimales *= 10;
            if (i < s.size() && esDigito(s[i])) decimales += s[i++] - '0';
        }
    }
    std::int64_t c = entero * 100 + decimales;
    return negativo ? -c : c;
}

// A whole number as Val reads it (document and reference fields): 0 when
// the text does not begin with a number.
double valNumero(std::string_view s) { return static_cast<double>(valCentimos(s) / 100); }

// "1" is the debit key: a negative balance or money out.
bool esDebe(std::string_view registro, std::size_t posicion) {
    return posicion <= registro.size() && registro[posicion - 1] == '1';
}

std::int64_t saldoConSigno(std::string_view registro, std::size_t clave, std::size_t importe) {
    std::int64_t c = bcoCentimos(campo(registro, importe, 14));
    return esDebe(registro, clave) ? -c : c;
}

Value importe(std::int64_t centimos) { return Value::number(fromCents(centimos), 14, 2); }

// Where the line ends are: CR LF or LF, else CR alone; none at all means
// records of 80 bytes one after the other.
std::vector<std::string_view> lineas(std::string_view t) {
    std::vector<std::string_view> out;
    char fin = t.find('\n') != std::string_view::npos ? '\n' : t.find('\r') != std::string_view::npos ? '\r' : 0;
    if (!fin) {
        for (std::size_t i = 0; i < t.size(); i += kLargo) out.push_back(t.substr(i, kLargo));
        return out;
    }
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t j = t.find(fin, i);
        std::string_view l = t.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
        if (fin == '\n' && !l.empty() && l.back() == '\r') l.remove_suffix(1);
        out.push_back(l);
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return out;
}

// The upper half of code page 850 (the DOS code page most Spanish banks
// write this format in) as Windows-1252 bytes, as the DBF reader converts it.
// 0xD5 is the euro of its 858 variant: the dotless i of 850 proper has no
// place in a Spanish statement.
const std::array<unsigned char, 128>& de850() {
    static const std::array<unsigned char, 128> tabla = [] {
        std::string alta;
        for (int i = 0x80; i <= 0xFF; ++i) alta += static_cast<char>(i);
        const std::string ansi = cp850ToAnsi(alta);
        std::array<unsigned char, 128> t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<unsigned char>(ansi[i]);
        t[0xD5 - 0x80] = 0x80;
        return t;
    }();
    return tabla;
}

// How much a Windows-1252 byte looks like Spanish text: its letters weigh
// more than its signs; anything else nothing.
int pesoEspanol(unsigned char c) {
    switch (c) {
    case 0xD1: case 0xF1: case 0xC1: case 0xC9: case 0xCD: case 0xD3: case 0xDA: case 0xE1:
    case 0xE9: case 0xED: case 0xF3: case 0xFA: case 0xDC: case 0xFC: case 0xC7: case 0xE7:
        return 2;
    case 0xAA: case 0xBA: case 0xBF: case 0xA1: case 0x80:
        return 1;
    default:
        return 0;
    }
}

// The statement's text as Windows-1252: UTF-8 converted, code page 850 told
// from 1252 by which of the two reads its bytes as more Spanish letters (a
// tie keeps 1252).
std::string textoN43(std::string texto) {
    // Some tools write UTF-8, with or without its byte-order mark.
    if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
    int w1252 = 0, w850 = 0;
    bool ascii = true;
    for (char ch : texto) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) continue;
        ascii = false;
        w1252 += pesoEspanol(c);
        w850 += pesoEspanol(de850()[c - 0x80]);
    }
    if (ascii) return texto;
    if (isValidUtf8(texto)) return fromUtf8(texto);
    if (w850 > w1252)
        for (char& ch : texto) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 0x80) ch = static_cast<char>(de850()[c - 0x80]);
        }
    return texto;
}

}  // namespace

// Records -------------------------------------------------------------------------------------

RegistrosN43 registrosN43(std::string_view contenido) {
    RegistrosN43 r;
    const std::string texto = textoN43(std::string(contenido));

    std::size_t numero = 0;
    for (std::string_view l : lineas(texto)) {
        ++numero;
        if (l.size() > kLargo) {
            if (l.find_first_not_of(' ', kLargo) != std::string_view::npos) {
                r.registros.clear();
                r.error = ansi(u8"La línea ") + std::to_string(numero) +
                          ansi(u8" del fichero tiene más de 80 caracteres: no es un fichero de norma 43 válido "
                               u8"y no se ha leído.");
                return r;
            }
            l = l.substr(0, kLargo);
        }
        std::string reg(l);
        reg.resize(kLargo, ' ');
        r.registros.push_back(std::move(reg));
    }
    return r;
}

RegistrosN43 leeRegistrosN43(const std::string& fichero) {
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(ansiToPath(fichero), ec)) in.open(ansiToPath(fichero), std::ios::binary);
    if (!in.is_open()) {
        RegistrosN43 r;
        r.error = "No se pudo abrir el fichero " + fichero;
        return r;
    }
    // A statement is read whole: one far beyond any bank's is refused unread.
    if (std::filesystem::file_size(ansiToPath(fichero), ec) > kMaxN43Bytes && !ec) {
        RegistrosN43 r;
        r.error = "El fichero " + fichero + ansi(u8" ocupa más de ") + std::to_string(kMaxN43Bytes / (1024 * 1024)) +
                  ansi(u8" MB: no es un extracto de norma 43 que se pueda leer.");
        return r;
    }
    std::string contenido((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return registrosN43(contenido);
}

// Numbers and dates -----------------------------------------------------------------------------

std::int64_t bcoCentimos(std::string_view texto) {
    std::string t(texto.substr(0, 12));
    t += '.';
    t += texto.size() >= 2 ? texto.substr(texto.size() - 2) : texto;
    return valCentimos(t);
}

double BCOTODECIMAL(std::string_view texto) { return fromCents(bcoCentimos(texto)); }

std::int32_t BCOTODATE(std::string_view s, int siglo) {
    if (s.size() < 6) return kEmptyDay;
    for (std::size_t i = 0; i < 6; ++i)
        if (!esDigito(s[i])) return kEmptyDay;
    auto dos = [&](std::size_t i) { return (s[i] - '0') * 10 + (s[i + 1] - '0'); };
    return dayNumber(siglo * 100 + dos(0), dos(2), dos(4));
}

int sigloDe(int periodo) { return periodo / 100; }

// Structures ------------------------------------------------------------------------------------

std::vector<FieldDef> estructuraMovimientos() {
    return {
        {"ENTIDAD", 'C', 4, 0},     {"OFICINA", 'C', 4, 0},     {"CUENTA", 'C', 10, 0},
        {"FECHAOP", 'D', 8, 0},     {"FECHAVAL", 'D', 8, 0},    {"CPTOCOMUN", 'C', 2, 0},
        {"CPTOPROPIO", 'C', 3, 0},  {"ENTSAL", 'C', 1, 0},      {"IMPORTE", 'N', 14, 2},
        {"SDOINICIAL", 'N', 14, 2}, {"DOCUM", 'N', 10, 0},      {"REFER1", 'N', 12, 0},
        {"REFER2", 'C', 16, 0},     {"CONCEPTO1", 'C', 200, 0}, {"CONCEPTO2", 'C', 200, 0},
        {"DIARIO", 'C', 1, 0},      {"CTACONTABCO", 'C', 10, 0}, {"AUTO", 'C', 10, 0},
        {"ESTADO", 'N', 1, 0},      {"OBJ", '?', 0, 0},         {"MSGERROR", 'M', 10, 0},
    };
}

std::vector<FieldDef> estructuraResumen() {
    return {
        {"ENTIDAD", 'C', 4, 0},     {"OFICINA", 'C', 4, 0},  {"CUENTA", 'C', 10, 0},  {"FECHAINI", 'D', 8, 0},
        {"FECHAFIN", 'D', 8, 0},    {"SDOINICIAL", 'N', 14, 2}, {"NUMDEBE", 'N', 5, 0}, {"TOTDEBE", 'N', 14, 2},
        {"NUMHABER", 'N', 5, 0},    {"TOTHABER", 'N', 14, 2}, {"SDOFINAL", 'N', 14, 2},
    };
}

// Checks ----------------------------------------------------------------------------------------

namespace {

// An amount as the messages show it: 1050,00.
std::string euros(std::int64_t centimos) {
    const std::int64_t a = centimos < 0 ? -centimos : centimos;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", centimos < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return buf;
}

// The account blocks of the bank's account against the bank's own figures:
// each block must open with the balance the previous block of that account
// closed with (a block repeated or missing would post movements twice or
// not at all), and its movements must add up to the counts, totals and
// closing balance of its "33". Any of these refuses the file, naming the
// line. The "88"'s record count is only warned about: many banks miscount it.
void compruebaN43(const std::vector<std::string>& registros, const std::string& cuenta, ResultadoN43& res) {
    std::map<std::string, std::int64_t> cierres;  // by bank, office and account
    std::string clave;
    bool bloque = false, propio = false;
    std::int64_t saldo = 0, apertura = 0, totDebe = 0, totHaber = 0;
    long numDebe = 0, numHaber = 0;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        const std::string& r = registros[i];
        const std::string linea = std::to_string(i + 1);
        std::string_view codigo = campo(r, 1, 2);
        if (codigo == "11") {
            if (bloque) cierres[clave] = saldo;
            bloque = true;
            clave = std::string(campo(r, 3, 18));
            propio = recorta(campo(r, 11, 10)) == cuenta;
            apertura = saldo = saldoConSigno(r, 33, 34);
            totDebe = totHaber = numDebe = numHaber = 0;
            auto previo = cierres.find(clave);
            if (propio && previo != cierres.end() && previo->second != apertura) {
                res.error = ansi(u8"El bloque de la cuenta de la línea ") + linea + " abre con un saldo de " +
                            euros(apertura) + ansi(u8" y el bloque anterior de la misma cuenta cerró con ") +
                            euros(previo->second) +
                            ansi(u8": el fichero repite o salta movimientos y no se ha leído.");
                return;
            }
        } else if (codigo == "22" && bloque) {
            const std::int64_t cantidad = bcoCentimos(campo(r, 29, 14));
            if (esDebe(r, 28)) {
                ++numDebe, totDebe += cantidad, saldo -= cantidad;
            } else {
                ++numHaber, totHaber += cantidad, saldo += cantidad;
            }
        } else if (codigo == "33" && bloque) {
            bloque = false;
            cierres[clave] = saldo;
            if (!propio) continue;
            const long nd = static_cast<long>(valCentimos(campo(r, 21, 5)) / 100);
            const long nh = static_cast<long>(valCentimos(campo(r, 40, 5)) / 100);
            const std::int64_t td = bcoCentimos(campo(r, 26, 14)), th = bcoCentimos(campo(r, 45, 14));
            const std::int64_t final = saldoConSigno(r, 59, 60);
            std::string diferencias;
            auto anota = [&](const std::string& que, const std::string& dice, const std::string& hay) {
                if (dice == hay) return;
                diferencias += (diferencias.empty() ? "" : "; ") + que + ": " + dice +
                               ansi(u8", según los movimientos ") + hay;
            };
            anota("apuntes al debe", std::to_string(nd), std::to_string(numDebe));
            anota("total debe", euros(td), euros(totDebe));
            anota("apuntes al haber", std::to_string(nh), std::to_string(numHaber));
            anota("total haber", euros(th), euros(totHaber));
            anota("saldo final", euros(final), euros(saldo));
            if (!diferencias.empty()) {
                res.error = ansi(u8"Los totales de la línea ") + linea +
                            ansi(u8" no cuadran con los movimientos del bloque (") + diferencias +
                            ansi(u8"): el fichero está incompleto o dañado y no se ha leído.");
                return;
            }
        } else if (codigo == "88") {
            const long n = static_cast<long>(valCentimos(campo(r, 21, 6)) / 100);
            if (n != static_cast<long>(i))
                res.aviso = ansi(u8"El registro de fin de fichero de la línea ") + linea + " cuenta " +
                            std::to_string(n) + " registros y el fichero tiene " + std::to_string(i) +
                            ansi(u8" antes de él: compruebe que el fichero está completo.");
        }
    }
}

// The lines of a concept joined, without the line end after the last.
void sinFinDeLinea(Value& v) {
    std::string t = v.isText() ? v.asText() : std::string();
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
    v = Value::text(t);
}

}  // namespace

// Movements -------------------------------------------------------------------------------------

ResultadoN43 movimientosN43(const std::vector<std::string>& registros, const PeticionN43& p, DataSet& ds) {
    ds.SetStructure(estructuraMovimientos());
    ds.Open();
    ResultadoN43 res;
    const std::int64_t mayor = toCents(p.saldo);
    const std::string cuenta = recorta(p.cuenta);
    // Nothing is read from a file whose figures do not hold.
    compruebaN43(registros, cuenta, res);
    if (!res.error.empty()) return res;

    bool propio = false;      // inside a block of the bank's account
    bool coincide = false;    // the running balance has met the ledger balance
    std::int64_t saldo = 0;   // the running balance, in cents
    std::string entidad, oficina;
    std::optional<DataSet::Row> pendiente;  // the last movement read, with its "23" records

    // A "22" settles the movement before it: kept once the balances have met,
    // else skipped as posted, and the balance after it is compared in turn.
    // The block's end keeps it the same way but drops an unmatched one uncounted.
    auto liquida = [&](bool siguiente) {
        if (!pendiente) return;
        if (coincide) {
            sinFinDeLinea((*pendiente)[13]);
            sinFinDeLinea((*pendiente)[14]);
            ds.AddRow(std::move(*pendiente));
            ++res.conservados;
        } else if (siguiente) {
            ++res.saltados;
            coincide = saldo == mayor;
        }
        pendiente.reset();
    };

    for (const std::string& r : registros) {
        std::string_view codigo = campo(r, 1, 2);
        if (codigo == "11") {
            // A block that ended without its "33" settles its movement here.
            if (propio) liquida(false);
            propio = recorta(campo(r, 11, 10)) == cuenta;
            if (!propio) continue;
            entidad = std::string(campo(r, 3, 4));
            oficina = std::string(campo(r, 7, 4));
            saldo = saldoConSigno(r, 33, 34);
            // A later block of the same account goes on from a match already found.
            coincide = coincide || saldo == mayor;
        } else if (!propio) {
            continue;
        } else if (codigo == "22") {
            liquida(true);
            const bool sale = esDebe(r, 28);
            const std::int64_t cantidad = bcoCentimos(campo(r, 29, 14));
            DataSet::Row m(21);
            m[0] = Value::text(entidad);
            m[1] = Value::text(oficina);
            m[2] = Value::text(p.cuenta);
            m[3] = Value::date(BCOTODATE(campo(r, 11, 6), p.siglo));
            m[4] = Value::date(BCOTODATE(campo(r, 17, 6), p.siglo));
            m[5] = Value::text(recorta(campo(r, 23, 2)));
            m[6] = Value::text(recorta(campo(r, 25, 3)));
            m[7] = Value::text(sale ? "S" : "E");
            m[8] = importe(cantidad);
            m[9] = importe(saldo);
            m[10] = Value::integral(valNumero(campo(r, 43, 10)), 10);
            m[11] = Value::integral(valNumero(campo(r, 53, 12)), 12);
            m[12] = Value::text(recorta(campo(r, 65, 16)));
            m[13] = Value::text("");
            m[14] = Value::text("");
            m[15] = Value::text(p.diario);
            m[16] = Value::text(p.ctaConta);
            m[17] = Value::text("");
            m[18] = Value::integer(0, 1);
            m[20] = Value::text("");
            pendiente = std::move(m);
            saldo += sale ? -cantidad : cantidad;
        } else if (codigo == "23") {
            if (!pendiente) continue;
            (*pendiente)[13].appendText(recorta(campo(r, 5, 38)) + "\r\n");
            (*pendiente)[14].appendText(recorta(campo(r, 43, 38)) + "\r\n");
        } else if (codigo == "33") {
            liquida(false);
            propio = false;
        }
    }
    // So does a file that ends without it.
    if (propio) liquida(false);

    if (res.conservados == 0) res.error = res.saltados == 0 ? msgSinApuntes() : msgSinSaldoParcial();
    ds.GoTop();
    return res;
}

ResultadoN43 leeMovimientosN43(const PeticionN43& p, DataSet& ds) {
    RegistrosN43 regs = leeRegistrosN43(p.fichero);
    if (!regs.error.empty()) {
        ds.SetStructure(estructuraMovimientos());
        ds.Open();
        ResultadoN43 res;
        res.error = regs.error;
        return res;
    }
    return movimientosN43(regs.registros, p, ds);
}

// Summary ---------------------------------------------------------------------------------------

void resumenN43(const std::vector<std::string>& registros, int siglo, DataSet& ds) {
    ds.SetStructure(estructuraResumen());
    ds.Open();
    DataSet::Row cabecera = {Value::text(""),      Value::text(""),      Value::text(""),
                             Value::emptyDate(),   Value::emptyDate(),   importe(0)};
    for (const std::string& r : registros) {
        std::string_view codigo = campo(r, 1, 2);
        if (codigo == "11") {
            cabecera = {Value::text(campo(r, 3, 4)),
                        Value::text(campo(r, 7, 4)),
                        Value::text(campo(r, 11, 10)),
                        Value::date(BCOTODATE(campo(r, 21, 6), siglo)),
                        Value::date(BCOTODATE(campo(r, 27, 6), siglo)),
                        importe(saldoConSigno(r, 33, 34))};
        } else if (codigo == "33") {
            DataSet::Row fila = cabecera;
            fila.push_back(Value::integral(valNumero(campo(r, 21, 5)), 5));
            fila.push_back(importe(bcoCentimos(campo(r, 26, 14))));
            fila.push_back(Value::integral(valNumero(campo(r, 40, 5)), 5));
            fila.push_back(importe(bcoCentimos(campo(r, 45, 14))));
            fila.push_back(importe(saldoConSigno(r, 59, 60)));
            ds.AddRow(std::move(fila));
        }
    }
    ds.GoTop();
}

std::string leeResumenN43(const std::string& fichero, int siglo, DataSet& ds) {
    RegistrosN43 regs = leeRegistrosN43(fichero);
    resumenN43(regs.registros, siglo, ds);
    return regs.error;
}

// The program's functions -----------------------------------------------------------------------

bool LOADFILE(const PeticionN43& p, DataSet& movimientos, std::string& error) {
    ResultadoN43 res = leeMovimientosN43(p, movimientos);
    error = res.error;
    if (!res.aviso.empty() && res.error.empty()) interaction().warning(res.aviso, tituloSaltados());
    if (res.conservados > 0 && res.saltados > 0) interaction().info(msgSaltados(res.saltados), tituloSaltados());
    return res.conservados > 0;
}

Value LOADFILE(const std::string& fichero, std::string& cuenta, double saldo, const std::string& diario,
               const std::string& ctaConta, int siglo) {
    DataSet ds;
    std::string error;
    if (!LOADFILE({fichero, cuenta, saldo, diario, ctaConta, siglo}, ds, error)) cuenta = error;
    return ds.Rows();
}

Value LOADFILEINFO(const std::string& fichero, int siglo) {
    DataSet ds;
    leeResumenN43(fichero, siglo, ds);
    return ds.Rows();
}

std::string msgSinApuntes() { return ansi(u8"No se encontro ningún apunte de la cuenta bancaria"); }
std::string msgSinSaldoParcial() {
    return ansi(u8"Ningún saldo parcial del fichero coincide con el actual saldo del banco");
}
std::string msgSaltados(long n) {
    return "Se saltaron " + std::to_string(n) + " movimientos del fichero por ya estar traspasados";
}
std::string tituloSaltados() { return ansi(u8"Importación de registros bancarios"); }

}  // namespace tallyra
