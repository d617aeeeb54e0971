/*
 * Computes the amounts of a balance-sheet or profit-and-loss layout held in a data set. leeSaldos
 * turns a trial balance into per-account balances, which are kept sorted by account. Each layout
 * row with Calculo 0 or below sums the accounts its formula names: comma-separated prefixes, which
 * in the balance sheet may carry a trailing sign. pasada2 then fills the calculated rows level by
 * level, from 1 to 6, each adding or subtracting other rows by Id. Results are written straight
 * into the data set's stored rows, the data set is refreshed at the end, and the messages gathered
 * in cErrorLog are shown once.
 */
#include "reports/balancecalc.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

#include "core/error.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "services/sqlconditions.h"
#include "framework/dataset.h"
#include "framework/reportformat.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

const std::string kCrLf = "\r\n";
const char* const kPicture = "@E 999,999,999.99";

// Trims spaces only; a string of nothing but spaces gives "".
std::string rtrim(std::string_view s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Always yields at least one piece: "" gives {""}, and "a,,b" gives {"a", "", "b"}.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return out;
}

// A piece of an account formula without the parentheses of the official
// notation: what follows "(" up to a ")".
std::string sinParentesis(std::string_view piece) {
    // "(430)" gives "430" and "x(43" gives "43"; text before the "(" is dropped. A piece without
    // "(" is returned unchanged.
    std::size_t open = piece.find('(');
    if (open == std::string_view::npos) return std::string(piece);
    std::string_view rest = piece.substr(open + 1);
    std::size_t close = rest.find(')');
    return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
}

// The numeric value of a text as the xBase Val reads it: leading blanks, a
// sign, digits and decimals; anything else ends it.
double val(std::string_view s) {
    // Parses "  -12.5x" to -12.5. After the first '.', each digit adds a tenth of the previous
    // place, so "12.5" gives 12 + 5*0.1. A second '.' ends the number, and "abc" gives 0.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    double n = 0, scale = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale > 0) {
                scale /= 10;
                n += (c - '0') * scale;
            } else {
                n = n * 10 + (c - '0');
            }
        } else {
            break;
        }
    }
    return neg ? -n : n;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The amount is formatted with the report picture and trimmed, for the detail texts.
std::string importeDetalle(double v) { return allTrim(reportTransform(Value::number(v), kPicture)); }

// Compares in cents: '+' admits only a positive balance and '-' only a negative one. No sign
// admits anything, zero included. 0.004 rounds to 0, so neither '+' nor '-' admits it.
bool admite(char signo, double saldo) {
    double r = Round(saldo, 2);
    return signo == '+' ? r > 0 : signo == '-' ? r < 0 : true;
}

// Walks the accounts that begin with `prefijo` (the rows are in account order).
template <class F>
void cuentasCon(const std::vector<SaldoCuenta>& saldos, const std::string& prefijo, F f) {
    // Requires saldos sorted by account. All accounts that begin with the prefix then sit
    // together, starting at the lower bound. With the prefix "43" and accounts "4300", "4310",
    // "440", the walk visits "4300" and "4310" and stops at "440".
    auto it = std::lower_bound(saldos.begin(), saldos.end(), prefijo,
                               [](const SaldoCuenta& s, const std::string& p) { return s.cuenta < p; });
    for (; it != saldos.end() && startsWith(it->cuenta, prefijo); ++it) f(*it);
}

ImportesCuenta saldosFormula(const std::vector<SaldoCuenta>& saldos, std::string_view cuentas, bool balance) {
    ImportesCuenta out;
    // A piece whose numeric value is not above 0, such as "", "0" or text, is skipped. An account
    // reached by two pieces is added twice.
    for (const std::string& raw : split(cuentas, ',')) {
        std::string piece = allTrim(sinParentesis(raw));
        char signo = 0;
        if (balance && !piece.empty() && (piece.back() == '+' || piece.back() == '-')) {
            signo = piece.back();
            piece.pop_back();
        }
        if (!(val(piece) > 0)) continue;
        cuentasCon(saldos, piece, [&](const SaldoCuenta& s) {
            // Profit and loss: the current amount is credit minus debit and the previous balance
            // is negated. There is no sign filter and no detail.
            if (!balance) {
                out.act += s.haber - s.debe;
                out.ant -= s.sdoant;
                return;
            }
            // Balance sheet: debit minus credit, kept only when the piece's sign admits it. Each
            // account with a non-zero admitted amount adds one detail line.
            double act = s.debe - s.haber;
            if (admite(signo, act)) {
                out.act += act;
                if (Round(act, 2) != 0)
                    out.detAct += s.cuenta + " [" + allTrim(s.nombre) + "]: " + importeDetalle(act) + kCrLf;
            }
            if (admite(signo, s.sdoant)) {
                out.ant += s.sdoant;
                if (Round(s.sdoant, 2) != 0)
                    out.detAnt += s.cuenta + " [" + allTrim(s.nombre) + "]: " + importeDetalle(s.sdoant) + kCrLf;
            }
        });
    }
    // The totals are rounded once, at the end, so each account's unrounded amount goes into the
    // sum.
    out.act = Round(out.act, 2);
    out.ant = Round(out.ant, 2);
    return out;
}

std::string texto(const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); }

// A piece of an account formula as the balance sheet reads it.
struct Pieza {
    // A formula piece's account prefix with its trailing sign split off, as used by sinLinea.
    std::string prefijo;
    char signo = 0;
};

std::vector<Pieza> piezasBalance(std::string_view cuentas) {
    // Parses pieces the same way as the balance branch of saldosFormula, and keeps the same ones:
    // only those whose value is above 0.
    std::vector<Pieza> out;
    for (const std::string& raw : split(cuentas, ',')) {
        Pieza p{allTrim(sinParentesis(raw))};
        if (!p.prefijo.empty() && (p.prefijo.back() == '+' || p.prefijo.back() == '-')) {
            p.signo = p.prefijo.back();
            p.prefijo.pop_back();
        }
        if (val(p.prefijo) > 0) out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

// Trial balance --------------------------------------------------------------------------------

std::vector<SaldoCuenta> leeSaldos(const DataSet& balance) {
    // Without a CUENTA column there are no balances. Any other missing column reads as 0 or "".
    // The account is trimmed and the name is kept as read.
    std::vector<SaldoCuenta> out;
    int c = balance.FieldPos("CUENTA"), n = balance.FieldPos("NOMBRE"), d = balance.FieldPos("DEBE"),
        h = balance.FieldPos("HABER"), a = balance.FieldPos("SDOANT");
    if (c == 0) return out;
    out.reserve(static_cast<std::size_t>(balance.RecCount()));
    for (long i = 0; i < balance.RecCount(); ++i) {
        const DataSet::Row& r = balance.viewRow(i);
        auto num = [&r](int pos) { return pos > 0 ? r[pos - 1].deref().asNumber() : 0.0; };
        out.push_back({allTrim(texto(r[c - 1])), n > 0 ? texto(r[n - 1]) : std::string(), num(d), num(h), num(a)});
    }
    return out;
}

// Thirteen entries. Only the last one asks for December after regularization.
std::vector<std::string> mesesLista() {
    return {"enero",   "febrero", "marzo",     "abril",   "mayo",      "junio",
            "julio",   "agosto",  "septiembre", "octubre", "noviembre", "diciembre",
            ansi(u8"diciembre (después de regularización)")};
}

MesCalculo mesCalculo(int posicion) {
    // Position 13 or above gives month 12 with sinCierre false. Any other position is clamped to
    // 1..12 with sinCierre true.
    if (posicion >= 13) return {12, false};
    return {std::clamp(posicion, 1, 12), true};
}

// Formulas -------------------------------------------------------------------------------------

ImportesCuenta GetSaldosBalance(const std::vector<SaldoCuenta>& saldos, std::string_view cuentas) {
    // The balance-sheet reading of a formula: signs allowed and detail texts produced.
    return saldosFormula(saldos, cuentas, true);
}

ImportesCuenta GetSaldosPyG(const std::vector<SaldoCuenta>& saldos, std::string_view cuentas) {
    return saldosFormula(saldos, cuentas, false);
}

std::vector<std::string> GETCUENTAS(std::string_view cuentas) {
    // Unlike the other readers, this keeps empty pieces and does not test their numeric value. Any
    // trailing sign stays in the text.
    std::vector<std::string> out;
    for (const std::string& raw : split(cuentas, ',')) out.push_back(allTrim(sinParentesis(raw)));
    return out;
}

// Descriptions and colours ---------------------------------------------------------------------

std::string descripcionFila(std::string_view idRaw, std::string_view descrip, bool balance) {
    // Id "A" gives the bare description in the balance sheet and "A. desc" otherwise. "A.1" gives
    // three spaces and "1) desc"; "A.1.b" gives six spaces and "b. desc".
    std::string id = allTrim(idRaw);
    std::string d = rtrim(descrip);
    auto n = static_cast<std::size_t>(std::count(id.begin(), id.end(), '.'));
    if (n == 0) return balance ? d : id + ". " + d;
    std::string s = id.substr(id.rfind('.') + 1);
    return std::string(3 * n, ' ') + s + (n == 1 ? ") " : ". ") + d;
}

std::string BALDESCRIP(std::string_view idRaw, std::string_view descrip) {
    // The same labels as descripcionFila, with one level less of indent. "A" gives the bare
    // description, "A.1" gives "1) desc" with no indent, and "A.1.b" gives three spaces and "b.
    // desc".
    std::string id = allTrim(idRaw);
    std::string d = rtrim(descrip);
    auto n = static_cast<std::size_t>(std::count(id.begin(), id.end(), '.'));
    if (n == 0) return d;
    std::string s = id.substr(id.rfind('.') + 1);
    return std::string(3 * (n - 1), ' ') + s + (n == 1 ? ") " : ". ") + d;
}

std::string PYGDESCRIP(std::string_view idRaw, std::string_view descrip) {
    // "A" gives "A) desc" with no indent, and "1" gives two spaces and "1. desc". "1.a" gives five
    // spaces and "a) desc". "1.a:b" gives eight spaces and "ab) desc", joining the characters
    // after '.' and after ':'.
    std::string id = allTrim(idRaw);
    std::string d = rtrim(descrip);
    bool digito = !id.empty() && std::isdigit(static_cast<unsigned char>(id[0]));
    std::size_t punto = id.find('.'), dosPuntos = id.find(':');
    std::string sangria;
    if (digito) {
        sangria = "  ";
        if (punto != std::string::npos) sangria += "   ";
        if (punto != std::string::npos && dosPuntos != std::string::npos) sangria += "   ";
    }
    std::string etiqueta;
    if (!digito) {
        etiqueta = id + ") ";
    } else if (punto == std::string::npos) {
        etiqueta = id + ". ";
    } else {
        auto tras = [&id](std::size_t p) { return p + 1 < id.size() ? id.substr(p + 1, 1) : std::string(); };
        etiqueta = tras(punto);
        if (dosPuntos != std::string::npos) etiqueta += tras(dosPuntos);
        etiqueta += ") ";
    }
    return sangria + etiqueta + d;
}

ColoresFila coloresFila(std::string_view idRaw, int calculo, std::string_view cuentas, bool balance,
                        std::pair<double, double> importes) {
    ColoresFila c;
    // Account rows (Calculo 0 or below) keep the default colours. Calculated rows are always bold.
    if (calculo <= 0) return c;
    c.negrita = true;
    std::string id = allTrim(idRaw);
    if (balance) {
        if (id.find('-') != std::string::npos) return c;
        auto puntos = std::count(id.begin(), id.end(), '.');
        // The DIF row is marked only when either amount has cents, which means the two sides do
        // not balance.
        if (id == "DIF") {
            // Balanced: nothing to point at.
            if (toCents(importes.first) != 0 || toCents(importes.second) != 0) {
                c.fondo = 255;
                c.texto = 16777215;
            }
        } else if (puntos == 0) {
            c.fondo = 8421376;
        } else if (puntos == 1) {
            c.fondo = 12632256;
        }
    } else if (allTrim(cuentas).empty()) {
        c.fondo = 12632256;
    }
    return c;
}

// The calculation ------------------------------------------------------------------------------

struct TCalculoBalance::Fila {
    // The index into Rows().items(), which stays valid after the rows are sorted by Codigo.
    // escribe and the detail writers find the row through it.
    long fisica = 0;  // the row's place in the data set's storage
    double codigo = 0;
    std::string id;
    int calculo = 0;
    std::string cuentas;
    bool rtdoEjer = false;
};

std::vector<TCalculoBalance::Fila> TCalculoBalance::filas() const {
    std::vector<Fila> out;
    int pc = ds_.FieldPos("CODIGO"), pi = ds_.FieldPos("ID"), pk = ds_.FieldPos("CALCULO"),
        pf = ds_.FieldPos("CUENTAS");
    // If any of the four columns is missing, no row is returned and nothing is computed. RTDOEJER
    // is optional. Stored items that are not arrays, or are shorter than FCount, are skipped.
    if (pc == 0 || pi == 0 || pk == 0 || pf == 0) return out;
    const int pr = ds_.FieldPos("RTDOEJER");
    const std::vector<Value>& items = ds_.Rows().items();
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].isArray()) continue;
        const std::vector<Value>& r = items[i].items();
        if (static_cast<int>(r.size()) < ds_.FCount()) continue;
        out.push_back({static_cast<long>(i), r[pc - 1].deref().asNumber(), allTrim(texto(r[pi - 1])),
                       static_cast<int>(r[pk - 1].deref().asNumber()), texto(r[pf - 1]),
                       pr > 0 && r[pr - 1].deref().asLogical()});
    }
    std::stable_sort(out.begin(), out.end(), [](const Fila& a, const Fila& b) { return a.codigo < b.codigo; });
    return out;
}

void TCalculoBalance::escribe(const Fila& f, double act, double ant, const std::string* detAct,
                              const std::string* detAnt) {
    // Writes into the stored row, outside the data set's editing state; termina's Refresh makes it
    // visible. A detail is replaced only when its pointer is given.
    std::vector<Value>& r = ds_.Rows().items()[static_cast<std::size_t>(f.fisica)].items();
    r[ds_.FieldPos("IMPACT") - 1] = Value::number(Round(act, 2), 13, 2);
    r[ds_.FieldPos("IMPANT") - 1] = Value::number(Round(ant, 2), 13, 2);
    if (int p = ds_.FieldPos("DETACT"); p > 0 && detAct) r[p - 1] = Value::text(*detAct);
    if (int p = ds_.FieldPos("DETANT"); p > 0 && detAnt) r[p - 1] = Value::text(*detAnt);
}

// The formula is split on '+', and a piece with a leading '-' is subtracted: "1+2+-3" gives row 1
// + row 2 - row 3. An Id with no row is logged and counts as 0. The amounts are read from storage
// as they stand, so the rows named must already be computed.
void TCalculoBalance::GetTotal(std::string_view cuentas, double& act, double& ant) {
    act = 0;
    ant = 0;
    std::vector<Fila> f = filas();
    int pa = ds_.FieldPos("IMPACT"), pn = ds_.FieldPos("IMPANT");
    const std::vector<Value>& items = ds_.Rows().items();
    for (const std::string& raw : split(cuentas, '+')) {
        std::string piece = allTrim(raw);
        if (piece.empty()) continue;
        double signo = 1;
        if (piece[0] == '-') {
            signo = -1;
            piece = allTrim(piece.substr(1));
        }
        auto it = std::find_if(f.begin(), f.end(), [&piece](const Fila& x) { return x.id == piece; });
        if (it == f.end()) {
            cErrorLog += ansi(u8"No se encontró la información de la Cuenta: ") + piece + kCrLf;
            continue;
        }
        const std::vector<Value>& r = items[static_cast<std::size_t>(it->fisica)].items();
        act += signo * r[pa - 1].deref().asNumber();
        ant += signo * r[pn - 1].deref().asNumber();
    }
    act = Round(act, 2);
    ant = Round(ant, 2);
}

// Levels run from 1 to 6 in order, with one progress step per level. A row of the same level is
// seen with its new value only when it comes earlier in Codigo order. Rows with Calculo above 6
// are never filled here.
void TCalculoBalance::pasada2(std::vector<Fila>& f, int hecho, int total) {
    for (int nivel = 1; nivel <= 6; ++nivel) {
        for (const Fila& x : f) {
            if (x.calculo != nivel) continue;
            double act = 0, ant = 0;
            GetTotal(x.cuentas, act, ant);
            escribe(x, act, ant, nullptr, nullptr);
        }
        if (OnProgress) OnProgress(++hecho, total);
    }
}

void TCalculoBalance::termina() {
    // The refresh shows the values written into storage. OnProgress(0, 0) marks the end, and the
    // gathered messages go out in one warning.
    ds_.Refresh();
    if (OnProgress) OnProgress(0, 0);
    if (!cErrorLog.empty()) interaction().warning(cErrorLog, "");
}

namespace {
// Clears the running flag however the calculation ends.
struct Marca {
    // Sets the flag on entry and clears it in the destructor, so every return path and every
    // exception leaves running_ false.
    explicit Marca(bool& b) : b_(b) { b_ = true; }
    ~Marca() { b_ = false; }
    bool& b_;
};
}  // namespace

bool TCalculoBalance::Calcular(TContaServicios& srv, int anio, int posMes) {
    // Returns at once while a calculation runs. Without a trial balance the saldos stay empty, and
    // every account row comes out 0.
    if (running_) return false;
    MesCalculo m = mesCalculo(posMes);
    std::vector<SaldoCuenta> saldos;
    {
        WaitCursor wait;
        std::unique_ptr<DataSet> bal = srv.BalComprobacion(anio, m.mes, true, m.sinCierre);
        if (bal) saldos = leeSaldos(*bal);
    }
    return Calcular(saldos);
}

bool TCalculoBalance::Calcular(const std::vector<SaldoCuenta>& saldos) {
    // Refuses to run again while running and on a closed data set. Any pending edit is cancelled
    // because the rows are written directly.
    if (running_ || !ds_.IsOpen()) return false;
    Marca marca(running_);
    if (ds_.State() != DataSetState::Browse) ds_.Cancel();
    cErrorLog.clear();
    lCalc = true;
    WaitCursor wait;
    saldos_ = saldos;
    // cuentasCon's lower_bound needs the copy in account order, so it is sorted only when it is
    // not already.
    if (!std::is_sorted(saldos_.begin(), saldos_.end(),
                        [](const SaldoCuenta& a, const SaldoCuenta& b) { return a.cuenta < b.cuenta; }))
        std::stable_sort(saldos_.begin(), saldos_.end(),
                         [](const SaldoCuenta& a, const SaldoCuenta& b) { return a.cuenta < b.cuenta; });

    std::vector<Fila> f = filas();
    const std::string vacio;
    // Every row is cleared first, amounts and details alike, so no value from an earlier
    // calculation survives.
    for (const Fila& x : f) escribe(x, 0, 0, &vacio, &vacio);

    // One step per account row plus one per level: 40 account rows give 46 steps.
    int total = static_cast<int>(std::count_if(f.begin(), f.end(), [](const Fila& x) { return x.calculo <= 0; })) + 6;
    int hecho = 0;
    for (const Fila& x : f) {
        if (x.calculo > 0) continue;
        ImportesCuenta imp = lBalance ? GetSaldosBalance(saldos_, x.cuentas) : GetSaldosPyG(saldos_, x.cuentas);
        // The line flagged as the year's result also takes groups 6 and 7.
        if (lBalance && x.rtdoEjer) {
            // Until the regularization closes them, groups 6 and 7 hold the
            // year's result: the line of the result takes it, as the printout does.
            ImportesCuenta r = GetSaldosBalance(saldos_, "6, 7");
            imp.act += r.act;
            imp.ant += r.ant;
        }
        // Liability lines (Id beginning with 'P') are negated, so a credit balance shows as
        // positive: debit 100 and credit 300 give -200, shown as 200.
        if (lBalance && !x.id.empty() && x.id[0] == 'P') {
            imp.act = -imp.act;
            imp.ant = -imp.ant;
        }
        escribe(x, imp.act, imp.ant, &imp.detAct, &imp.detAnt);
        if (OnProgress) OnProgress(++hecho, total);
        // Events are processed between rows; running_ keeps a second calculation from starting
        // meanwhile.
        interaction().processEvents();
    }
    if (lBalance) sinLinea(f);
    pasada2(f, hecho, total);
    termina();
    return true;
}

void TCalculoBalance::sinLinea(const std::vector<Fila>& f) {
    // All the account rows' pieces are gathered, along with whether any row carries the year's
    // result.
    std::vector<Pieza> piezas;
    bool resultado = false;
    for (const Fila& x : f) {
        if (x.calculo > 0) continue;
        std::vector<Pieza> p = piezasBalance(x.cuentas);
        piezas.insert(piezas.end(), p.begin(), p.end());
        resultado = resultado || x.rtdoEjer;
    }
    // An account no line reaches would show only as a bare difference: name it.
    std::string detAct, detAnt;
    for (const SaldoCuenta& s : saldos_) {
        // When a result line exists, groups 6 and 7 are already posted through it and are not
        // reported.
        if (resultado && !s.cuenta.empty() && (s.cuenta[0] == '6' || s.cuenta[0] == '7')) continue;
        auto fuera = [&](double saldo) {
            // An account is outside when its balance is non-zero and no piece both matches its
            // prefix and admits that balance's sign.
            if (Round(saldo, 2) == 0) return false;
            return std::none_of(piezas.begin(), piezas.end(), [&](const Pieza& p) {
                return startsWith(s.cuenta, p.prefijo) && admite(p.signo, saldo);
            });
        };
        const std::string cuenta = s.cuenta + " [" + allTrim(s.nombre) + "]";
        bool act = fuera(s.debe - s.haber), ant = fuera(s.sdoant);
        if (act) detAct += cuenta + ": " + importeDetalle(s.debe - s.haber) + kCrLf;
        if (ant) detAnt += cuenta + ": " + importeDetalle(s.sdoant) + kCrLf;
        if (act || ant) cErrorLog += "Cuenta " + cuenta + ansi(u8" con saldo y sin línea en el balance.") + kCrLf;
    }
    auto dif = std::find_if(f.begin(), f.end(), [](const Fila& x) { return x.id == "DIF"; });
    // Without a DIF row the accounts appear only in cErrorLog.
    if (dif == f.end()) return;
    const std::string titulo = ansi(u8"Cuentas con saldo y sin línea en el balance:") + kCrLf;
    std::vector<Value>& r = ds_.Rows().items()[static_cast<std::size_t>(dif->fisica)].items();
    if (int p = ds_.FieldPos("DETACT"); p > 0 && !detAct.empty()) r[p - 1] = Value::text(titulo + detAct);
    if (int p = ds_.FieldPos("DETANT"); p > 0 && !detAnt.empty()) r[p - 1] = Value::text(titulo + detAnt);
}

bool TCalculoBalance::CalcularTotales() {
    // Only the second pass runs, over the account amounts already stored: nothing is cleared, and
    // the progress counts the 6 levels.
    if (running_ || !ds_.IsOpen()) return false;
    Marca marca(running_);
    if (ds_.State() != DataSetState::Browse) ds_.Cancel();
    cErrorLog.clear();
    WaitCursor wait;
    std::vector<Fila> f = filas();
    pasada2(f, 0, 6);
    termina();
    return true;
}

// Integrity checks -----------------------------------------------------------------------------

std::string TCalculoBalance::CheckIntegridadBalance() const {
    // Only rows with Calculo exactly 0 are checked. Pieces are compared as whole texts, so "43"
    // and "430" are not flagged, but "430+" and "430-" count as different. A piece shared by two
    // rows is reported once from each side.
    std::vector<std::pair<std::string, std::string>> pares;
    for (const Fila& x : filas())
        if (x.calculo == 0)
            for (std::string& p : GETCUENTAS(x.cuentas)) pares.emplace_back(x.id, std::move(p));
    std::string out;
    for (const auto& [id, piece] : pares) {
        if (piece.empty()) continue;
        auto otro = std::find_if(pares.begin(), pares.end(),
                                 [&](const auto& o) { return o.first != id && o.second == piece; });
        if (otro != pares.end())
            out += "La cuenta " + piece + " del grupo " + id + ansi(u8" se está usando en el grupo ") + otro->first +
                   kCrLf;
    }
    return out.empty() ? ansi(u8"No se enontró ningún error") : out;
}

std::string TCalculoBalance::CheckIntegridadPyG(const std::vector<SaldoCuenta>& saldos) {
    // Only the non-empty pieces of account rows with Calculo 0 are gathered, as raw prefixes.
    std::vector<std::string> piezas;
    for (const Fila& x : filas())
        if (x.calculo == 0)
            for (std::string& p : GETCUENTAS(x.cuentas))
                if (!p.empty()) piezas.push_back(std::move(p));
    // Runs a full calculation, which writes amounts into the data set, and then reads its sorted
    // copy of the balances.
    Calcular(saldos);
    std::string out;
    for (const SaldoCuenta& s : saldos_) {
        // Only accounts of groups 6 and 7 with some movement are checked. Any of them that no
        // piece prefixes is listed.
        if (Round(s.debe, 2) == 0 && Round(s.haber, 2) == 0) continue;
        if (s.cuenta.empty() || (s.cuenta[0] != '6' && s.cuenta[0] != '7')) continue;
        bool reflejada = std::any_of(piezas.begin(), piezas.end(), [&s](const std::string& p) {
            return startsWith(s.cuenta, p);
        });
        if (!reflejada) out += "Cuenta " + s.cuenta + " no reflejada." + kCrLf;
    }
    return out.empty() ? ansi(u8"No se enontró ningún error") : out;
}

std::string TCalculoBalance::CheckIntegridadPyG(TContaServicios& srv, int anio, int posMes) {
    MesCalculo m = mesCalculo(posMes);
    // With no trial balance, the check runs on empty balances.
    std::unique_ptr<DataSet> bal = srv.BalComprobacion(anio, m.mes, true, m.sinCierre);
    return CheckIntegridadPyG(bal ? leeSaldos(*bal) : std::vector<SaldoCuenta>{});
}

// Row configuration ----------------------------------------------------------------------------

bool guardaConfigFila(DataSet& ds, std::string_view cuentas, std::string_view nota,
                      const std::function<bool(long long, const std::string&, const std::string&)>& guarda) {
    // Needs an open data set on a row. The trimmed formula and note go into the row, and guarda is
    // then called with the row's Codigo.
    if (!ds.IsOpen() || ds.Eof()) return false;
    std::string antesCuentas = texto(ds.FieldGet("CUENTAS")), antesNota = texto(ds.FieldGet("NOTA"));
    std::string nuevasCuentas = allTrim(cuentas), nuevaNota = allTrim(nota);
    ds.FieldPut("CUENTAS", Value::text(nuevasCuentas));
    ds.FieldPut("NOTA", Value::text(nuevaNota));
    ds.Update();
    auto codigo = static_cast<long long>(ds.FieldGet("CODIGO").deref().asNumber());
    if (guarda && guarda(codigo, nuevasCuentas, nuevaNota)) return true;
    // The table keeps the old formula: so does the row.
    ds.FieldPut("CUENTAS", Value::text(antesCuentas));
    ds.FieldPut("NOTA", Value::text(antesNota));
    ds.Update();
    interaction().warning(ansi(u8"No se pudo actualizar la tabla de configuración"), "");
    return false;
}

// Restoring a layout ---------------------------------------------------------------------------

bool restauraLayout(TMyDataSource& empresa, const std::string& ficheroGeneral, const std::string& tabla) {
    // Only the six layout tables are accepted, and the balance-sheet tables copy RtdoEjer as well.
    static const char* const kBalance[] = {"BalanceNormal", "BalanceAbreviado", "BalancePyme"};
    static const char* const kPyG[] = {"PygNormal", "PygAbreviado", "PygPyme"};
    bool balance = std::any_of(std::begin(kBalance), std::end(kBalance), [&](const char* t) { return tabla == t; });
    bool pyg = std::any_of(std::begin(kPyG), std::end(kPyG), [&](const char* t) { return tabla == t; });
    if ((!balance && !pyg) || ficheroGeneral.empty()) return false;
    const std::string columnas = balance ? "Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial"
                                         : "Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial";
    // SQLite takes the name as UTF-8 and absolute, never as a URI; the
    // attached file goes through the connection's own cipher.
    std::error_code ec;
    // If the path cannot be made absolute, it is used as given.
    std::filesystem::path ruta = std::filesystem::absolute(ansiToPath(ficheroGeneral), ec);
    if (ec) ruta = ansiToPath(ficheroGeneral);
    if (!std::filesystem::is_regular_file(ruta, ec)) return false;  // ATTACH would create it
    try {
        // If the attach fails, the errors are cleared and nothing is changed.
        empresa.Execute("ATTACH DATABASE ? AS General", Params{Value::text(ruta.string())});
    } catch (const RuntimeError&) {
        empresa.ClearErrors();
        return false;
    }
    bool ok = false, begun = false;
    try {
        // The delete and the copy commit together, or the delete is rolled back.
        begun = empresa.BeginTrans();
        std::string t = quoteIdentifier(tabla);
        empresa.Execute("DELETE FROM main." + t, Params{});
        empresa.Execute("INSERT INTO main." + t + " (" + columnas + ") SELECT " + columnas + " FROM General." + t,
                        Params{});
        empresa.CommitTrans();
        begun = false;
        ok = true;
    } catch (const RuntimeError&) {
        if (begun) {
            try {
                empresa.RollBackTrans();
            } catch (const RuntimeError&) {
            }
        }
    }
    try {
        // Detaching is always attempted. If it fails, the result is false even when the copy was
        // committed.
        empresa.Execute("DETACH DATABASE General", Params{});
    } catch (const RuntimeError&) {
        ok = false;
    }
    empresa.ClearErrors();
    return ok;
}

}  // namespace tallyra
