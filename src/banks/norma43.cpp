#include "banks/norma43.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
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

}  // namespace

// Records -------------------------------------------------------------------------------------

RegistrosN43 registrosN43(std::string_view contenido) {
    RegistrosN43 r;
    std::string texto(contenido);
    // Some tools write UTF-8, with or without its byte-order mark.
    if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
    bool ascii = true;
    for (char c : texto) ascii &= static_cast<unsigned char>(c) < 0x80;
    if (!ascii && isValidUtf8(texto)) texto = fromUtf8(texto);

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

// Movements -------------------------------------------------------------------------------------

ResultadoN43 movimientosN43(const std::vector<std::string>& registros, const PeticionN43& p, DataSet& ds) {
    ds.SetStructure(estructuraMovimientos());
    ds.Open();
    ResultadoN43 res;
    const std::int64_t mayor = toCents(p.saldo);
    const std::string cuenta = recorta(p.cuenta);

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
