// Closed years (see cierres.h).
#include "services/cierres.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/date.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "services/informesutil.h"
#include "storage/digest.h"

namespace tallyra {

using informes::fecha;
using informes::numero;
using informes::texto;

namespace {

// Zero-pads the year to four digits, e.g. 987 becomes "0987"; longer numbers are left as they are.
std::string anio4(int anio) {
    std::string y = std::to_string(anio);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y;
}

// Lowercase-independent SHA-256 of the whole string, returned as hex text.
std::string digest(const std::string& s) {
    Sha256 h;
    h.update(s.data(), s.size());
    return h.hex();
}

// Each entry of the year: the digest of its lines, and its date.
struct AsientoHuella {
    std::string huella;
    std::int32_t fecha = kEmptyDay;
};

// Groups the year's lines by entry. Each line becomes one tab-separated text with its amount in
// cents. emplace keeps the date of the first line read for each entry.
std::map<std::int64_t, AsientoHuella> asientosDelEjercicio(XSQLiteDataSource& db, int anio) {
    std::map<std::int64_t, std::vector<std::string>> lineas;
    std::map<std::int64_t, std::int32_t> fechas;
    for (const Row& r : db.QueryArray("SELECT Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto FROM Apuntes "
                                      "WHERE Fecha BETWEEN ? AND ? ORDER BY Asiento",
                                      {fecha(dayNumber(anio, 1, 1)), fecha(dayNumber(anio, 12, 31))})) {
        const std::int64_t asiento = r[0].deref().asInteger();
        const std::int32_t dia = r[2].deref().asDay();
        fechas.emplace(asiento, dia);
        // Storing the amount as integer cents keeps floating-point noise out of the digest, so an
        // unchanged amount always hashes the same.
        lineas[asiento].push_back(texto(r[1]) + '\t' + std::to_string(dia) + '\t' + texto(r[3]) + '\t' + texto(r[4]) +
                                  '\t' + std::to_string(toCents(numero(r[5]))) + '\t' + texto(r[6]));
    }
    std::map<std::int64_t, AsientoHuella> out;
    for (auto& [asiento, suyas] : lineas) {
        // Sorting makes the digest independent of the order the lines are stored or read in. Only
        // a change in content alters it.
        std::sort(suyas.begin(), suyas.end());
        std::string todo;
        for (const std::string& l : suyas) todo += l + '\n';
        // Each entry keeps the first 16 hex characters of its digest.
        out[asiento] = {digest(todo).substr(0, 16), fechas[asiento]};
    }
    return out;
}

// The stored text is the digest of the body on the first line, then "entry digest" lines in
// ascending entry order, e.g. "<64 hex>\n12 <16 hex>\n13 <16 hex>\n".
std::string huellaDe(const std::map<std::int64_t, AsientoHuella>& asientos) {
    std::string cuerpo;
    for (const auto& [asiento, a] : asientos) cuerpo += std::to_string(asiento) + ' ' + a.huella + '\n';
    return digest(cuerpo) + '\n' + cuerpo;
}

// A stored fingerprint read back: the year's digest and each entry's.
struct HuellaGuardada {
    std::string total;
    std::map<std::int64_t, std::string> asientos;
};

// Reverses huellaDe. The first line is the year's total; each later line splits at its first blank
// into entry number and digest. Lines without a blank are ignored.
HuellaGuardada leeHuella(const std::string& texto) {
    HuellaGuardada h;
    std::size_t inicio = 0;
    for (bool primera = true; inicio < texto.size(); primera = false) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        if (primera) {
            h.total = linea;
            continue;
        }
        const std::size_t blanco = linea.find(' ');
        if (blanco != std::string::npos)
            h.asientos[std::atoll(linea.substr(0, blanco).c_str())] = linea.substr(blanco + 1);
    }
    return h;
}

// Prefix shared by all the messages about one closed year.
std::string cerrado(int anio) { return "Ejercicio cerrado " + anio4(anio) + ": "; }

}  // namespace

// Reads the open year from the first Config row; the years before it count as closed.
int periodoGuardado(XSQLiteDataSource& db) {
    return static_cast<int>(db.QueryValue("SELECT Periodo FROM Config LIMIT 1").deref().asInteger());
}

// Empty when the open year is still the one the caller saw. Otherwise a message that names both
// years.
std::string ejercicioCambiado(TMyDataSource& db, int visto) {
    const int guardado = periodoGuardado(db);
    if (guardado == visto) return {};
    return "El ejercicio activo de la empresa es ahora el " + anio4(guardado) + ", no el " + anio4(visto) +
           ansi(u8": otro programa ha cerrado un ejercicio o ha anulado un cierre. No se ha hecho nada; el "
                u8"programa muestra ya el ejercicio activo: revíselo antes de repetir la operación.");
}

std::string huellaEjercicio(XSQLiteDataSource& db, int anio) { return huellaDe(asientosDelEjercicio(db, anio)); }

// Recomputes the year's fingerprint and stores it on that year's Cierres row.
void guardaHuellaCierre(TMyDataSource& db, int anio) {
    db.Execute("UPDATE Cierres SET Huella = ? WHERE Periodo = ?",
               {Value::text(huellaEjercicio(db, anio)), Value::integer(anio)});
}

// When desde is before the open year, Config.Periodo is lowered to desde while `cambia` runs and
// restored afterwards. Each closed year in [desde, abierto) then gets a fresh fingerprint. For
// example, with abierto 2024 and desde 2022, years 2022 and 2023 are re-fingerprinted.
void conEjerciciosAbiertos(TMyDataSource& db, int desde, const std::function<void()>& cambia) {
    const int abierto = periodoGuardado(db);
    if (desde >= abierto) {
        cambia();
        return;
    }
    db.Execute("UPDATE Config SET Periodo = ?", {Value::integer(desde)});
    cambia();
    db.Execute("UPDATE Config SET Periodo = ?", {Value::integer(abierto)});
    for (const Row& r : db.QueryArray("SELECT Periodo FROM Cierres WHERE Periodo >= ? AND Periodo < ? ORDER BY Periodo",
                                      {Value::integer(desde), Value::integer(abierto)}))
        guardaHuellaCierre(db, static_cast<int>(r[0].deref().asInteger()));
}

// Runs two checks: closed years whose lines no longer match the stored fingerprint, then closed
// years whose closing entry leaves an account with a balance.
std::vector<std::string> diferenciasEjerciciosCerrados(XSQLiteDataSource& db) {
    std::vector<std::string> out;
    const int abierto = periodoGuardado(db);
    for (const Row& r : db.QueryArray("SELECT Periodo, Huella FROM Cierres WHERE Periodo < ? AND Huella IS NOT NULL "
                                      "ORDER BY Periodo",
                                      {Value::integer(abierto)})) {
        const int anio = static_cast<int>(r[0].deref().asInteger());
        const HuellaGuardada antes = leeHuella(texto(r[1]));
        // A stored fingerprint with an empty first line gives nothing to compare against, so that
        // year is skipped.
        if (antes.total.empty()) continue;
        const auto ahora = asientosDelEjercicio(db, anio);
        // Re-reading the recomputed text yields its first line, which is the same form as the
        // stored total.
        if (leeHuella(huellaDe(ahora)).total == antes.total) continue;
        // Counts the messages before this year so it can tell whether any entry of this year was
        // named.
        std::size_t nombrados = out.size();
        for (const auto& [asiento, a] : ahora) {
            const auto guardado = antes.asientos.find(asiento);
            const std::string cual = "el asiento " + std::to_string(asiento) + " (" + formatDate(a.fecha) + ")";
            if (guardado == antes.asientos.end())
                out.push_back(cerrado(anio) + cual + ansi(u8" se añadió después del cierre."));
            else if (guardado->second != a.huella)
                out.push_back(cerrado(anio) + cual + ansi(u8" ha cambiado después del cierre."));
        }
        for (const auto& [asiento, huella] : antes.asientos)
            if (!ahora.count(asiento))
                out.push_back(cerrado(anio) + "el asiento " + std::to_string(asiento) +
                              ansi(u8", que tenía al cerrarse, ya no está."));
        // The totals differ but no entry was added, changed or removed one by one, so the year is
        // reported as a whole.
        if (out.size() == nombrados)
            out.push_back(cerrado(anio) + ansi(u8"sus apuntes no son aquellos con los que se cerró."));
    }
    // Every close with its closing entry: after it, each account of the year
    // stands at zero.
    for (const Row& r : db.QueryArray(
             "SELECT CAST(substr(Fecha, 1, 4) AS INTEGER) FROM Apuntes WHERE Diario = 'C' AND substr(Fecha, 6, 5) = "
             "'12-31' AND CAST(substr(Fecha, 1, 4) AS INTEGER) < ? GROUP BY 1 ORDER BY 1",
             {Value::integer(abierto)})) {
        // These are the years with a diary-C line dated 12-31 before the open year. Their accounts
        // are summed in signed cents, with debits positive.
        const int anio = static_cast<int>(r[0].deref().asInteger());
        for (const Row& c : db.QueryArray(
                 "SELECT Cuenta, SUM(CASE WHEN Tipo = 'D' THEN 1 ELSE -1 END * ROUND(Importe * 100)) AS S FROM Apuntes "
                 "WHERE Fecha BETWEEN ? AND ? GROUP BY Cuenta HAVING S <> 0 ORDER BY Cuenta",
                 {fecha(dayNumber(anio, 1, 1)), fecha(dayNumber(anio, 12, 31))})) {
            // The sign gives the side; e.g. -2550 is reported as a credit balance of 25.50.
            const std::int64_t s = static_cast<std::int64_t>(numero(c[1]));
            out.push_back(cerrado(anio) + "la cuenta " + texto(c[0]) +
                          (s > 0 ? " queda con saldo deudor " : " queda con saldo acreedor ") +
                          importeVisible(std::llabs(s)) + ansi(u8" después de su asiento de cierre."));
        }
    }
    return out;
}

// Looks for an entry of `lista` that is the opening entry of a closed year's close. The lowest
// such year is named together with the year it opened (year + 1). Empty when there is none.
std::string aperturaDeCierre(XSQLiteDataSource& db, const std::string& lista, const Params& p) {
    const Row r = db.QueryRow("SELECT c.AsientoApertura, c.Periodo FROM Cierres c WHERE c.AsientoApertura IN (" + lista +
                                  ") AND c.Periodo < (SELECT Periodo FROM Config LIMIT 1) ORDER BY c.Periodo LIMIT 1",
                              p);
    if (r.empty()) return {};
    const std::int64_t anio = r[1].deref().asInteger();
    return "El asiento " + std::to_string(r[0].deref().asInteger()) + ansi(u8" es el de apertura del ejercicio ") +
           anio4(static_cast<int>(anio + 1)) + ansi(u8": lleva a él los saldos con que se cerró el ") +
           anio4(static_cast<int>(anio)) + ansi(u8" y no se puede suprimir ni cambiar. Anule antes el cierre.");
}

// Covers every posted amortization row, or only those of `asiento` when it is nonzero. The count
// of the entry's lines, its debit total and its debit on CuentaDot and credit on CuentaAcum are
// all taken in cents.
std::vector<std::string> cuotasAmortizacionDescuadradas(XSQLiteDataSource& db, bool sinAsientoTambien,
                                                        std::int64_t asiento) {
    std::vector<std::string> out;
    const Rows filas = db.QueryArray(
        "SELECT r.Activo, IFNULL(a.Nombre, ''), r.Periodo, ROUND(r.Importe * 100), r.Asiento, t.CuentaDot, "
        "t.CuentaAcum, "
        "(SELECT COUNT(*) FROM Apuntes p WHERE p.Asiento = r.Asiento), "
        "(SELECT IFNULL(SUM(ROUND(p.Importe * 100)), 0) FROM Apuntes p WHERE p.Asiento = r.Asiento AND p.Tipo = 'D'), "
        "(SELECT IFNULL(SUM(ROUND(p.Importe * 100)), 0) FROM Apuntes p WHERE p.Asiento = r.Asiento AND p.Tipo = 'D' "
        "AND p.Cuenta = t.CuentaDot), "
        "(SELECT IFNULL(SUM(ROUND(p.Importe * 100)), 0) FROM Apuntes p WHERE p.Asiento = r.Asiento AND p.Tipo = 'H' "
        "AND p.Cuenta = t.CuentaAcum) "
        "FROM ActivosApuntes r LEFT JOIN Activos a ON a.Id = r.Activo LEFT JOIN ActivosTipo t ON t.ActivoID = a.Tipo "
        "WHERE IFNULL(r.Asiento, 0) > 0 AND (? = 0 OR r.Asiento = ?) ORDER BY r.Activo, r.Periodo",
        {Value::integer(asiento), Value::integer(asiento)});
    for (const Row& r : filas) {
        const std::string cuota = "La cuota de " + std::to_string(r[2].deref().asInteger()) + " del activo " +
                                  std::to_string(r[0].deref().asInteger()) + " (" + texto(r[1]) + ")";
        const std::string asiento = std::to_string(r[4].deref().asInteger());
        const auto centimos = [&](int i) { return static_cast<std::int64_t>(numero(r[i])); };
        // A row whose entry has no lines is reported only on request; either way it skips the
        // amount check.
        if (centimos(7) == 0) {
            if (sinAsientoTambien)
                out.push_back(cuota + ansi(u8" figura contabilizada en el asiento ") + asiento + ", que no existe.");
            continue;
        }
        // Without an asset type, only the entry's debit total can be compared with the row.
        const bool conTipo = !r[5].deref().isNil();
        // For example, a row of 120000 cents posted in an entry that debits 120000 in total but
        // only 100000 on CuentaDot is reported.
        if (centimos(8) != centimos(3) || (conTipo && (centimos(9) != centimos(3) || centimos(10) != centimos(3))))
            out.push_back(cuota + ", de " + importeVisible(centimos(3)) + ansi(u8", no coincide con su asiento ") +
                          asiento + (conTipo ? ": ha de cargar " + importeVisible(centimos(3)) + " en la cuenta " +
                                                   texto(r[5]) + " y abonarlos en la cuenta " + texto(r[6]) + "."
                                             : "."));
    }
    return out;
}

// Formats cents as an amount with the picture and drops the leading blanks. An all-blank result
// gives "" because npos is clamped to the size.
std::string importeVisible(std::int64_t centimos) {
    const std::string s =
        transform(Value::number(static_cast<double>(centimos) / 100), "@E 999,999,999,999.99", PictureSettings{});
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

}  // namespace tallyra
