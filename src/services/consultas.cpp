// Lookups of the data services: existence and use checks, records and single
// values of the master tables, account balances, the account searches of the
// statement page and the entry object, and the selection lists of the forms.
// Read-only: each runs its query on the company connection with every value
// bound, and answers a neutral value when nothing is found.
#include <algorithm>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Turns a cell into text after deref. Text is returned as is and integers go through
// std::to_string. Integers are tested before other numbers, so 7 gives "7" rather than "7.000000".
// Any other number uses std::to_string's six decimals, so 2.5 gives "2.500000". Anything else,
// such as a null cell, gives "".
std::string textOf(const Value& v) {
    const Value& d = v.deref();
    if (d.isText()) return d.asText();
    if (d.isInteger()) return std::to_string(d.asInteger());
    if (d.isNumber()) return std::to_string(d.asNumber());
    return {};
}

// Rounds the cell's number to two decimals with Round, the precision that the balances below keep.
double cents(const Value& v) { return Round(v.deref().asNumber(), 2); }

// Gives false when there is no connection. Otherwise it gives true when the query returns a row.
// Callers add LIMIT 1 themselves, so only the first row is ever read.
bool hayFila(TMyDataSource* ds, std::string_view sql, const Params& p) {
    return ds && !ds->QueryRow(sql, p).empty();
}

// The company connection of the services when it is open and connected.
TMyDataSource* conectada(TContaServicios& srv) {
    // Used by the free functions below in place of empresaAbierta. It gives nullptr both for a
    // missing connection and for one that exists but is not connected, so callers only need to
    // test for null.
    TMyDataSource* ds = srv.GetDSEmpresa();
    return ds && ds->lConnected() ? ds : nullptr;
}

// The single number a count (or a lookup of one code) answers; 0 for no row.
std::int64_t contar(TMyDataSource& ds, std::string_view sql, const Params& p) {
    // Reads the first column of the first row as an integer. usosTercero also uses it to look up
    // one bank code, so there an answer of 0 means "no bank".
    const Row r = ds.QueryRow(sql, p);
    return r.empty() ? 0 : r.front().deref().asInteger();
}

// The first row of the query as a record with its column names.
Record primerRegistro(TMyDataSource* ds, std::string_view sql, const Params& p) {
    // Appends " LIMIT 1" to the statement, so the SQL passed in must not already end in a LIMIT or
    // ORDER-after-LIMIT clause. Gives an empty Record when there is no connection.
    return ds ? leeRegistro(*ds, std::string(sql) + " LIMIT 1", p) : Record();
}

// The first column of every row as text.
std::vector<std::string> textos(TMyDataSource* ds, std::string_view sql, const Params& p = {}) {
    // Rows with no columns are skipped. A null first column becomes "" through textOf, so the list
    // can hold empty strings.
    std::vector<std::string> out;
    if (!ds) return out;
    for (const Row& r : ds->QueryArray(sql, p))
        if (!r.empty()) out.push_back(textOf(r.front()));
    return out;
}

}  // namespace

// Net balance, debit minus credit, rounded to cents. For example, 100.10 debit and 30.05 credit
// give 70.05.
double TContaServicios::Sumas::saldo() const { return Round(debe - haber, 2); }

// Existence and use checks ------------------------------------------------------------

bool TContaServicios::ExisteCuenta(std::string_view cuenta) {
    // Matches the account code exactly, not as a prefix.
    return hayFila(empresaAbierta(), "SELECT 1 FROM Cuentas WHERE Codigo = ? LIMIT 1", {Value::text(cuenta)});
}

bool TContaServicios::ExisteCuentaAgrupacion(std::string_view codigo) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM CtasAgrup WHERE Codigo = ? LIMIT 1", {Value::text(codigo)});
}

bool TContaServicios::ExisteActivoTipo(std::int64_t tipo) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM ActivosTipo WHERE ActivoID = ? LIMIT 1", {Value::integer(tipo)});
}

// An entry counts as existing when at least one line in Apuntes carries its number.
bool TContaServicios::ExisteAsiento(std::int64_t asiento) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(asiento)});
}

bool TContaServicios::ExisteTercero(const Value& cifOCodigo) {
    // The kind of the value picks the column. Text is compared with Cif exactly as given, with no
    // trimming or case change. A number is truncated to an integer and compared with Codigo. Any
    // other kind, such as null, answers false without a query.
    const Value& v = cifOCodigo.deref();
    if (v.isText())
        return hayFila(empresaAbierta(), "SELECT 1 FROM Terceros WHERE Cif = ? LIMIT 1", {v});
    if (v.isNumber())
        return hayFila(empresaAbierta(), "SELECT 1 FROM Terceros WHERE Codigo = ? LIMIT 1",
                       {Value::integer(v.asInteger())});
    return false;
}

bool TContaServicios::ExisteFacturaEnAsiento(std::int64_t asiento) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Facturas WHERE Asiento = ? LIMIT 1", {Value::integer(asiento)});
}

bool TContaServicios::ExisteFacturaConMismoNumero(std::int64_t tercero, std::string_view numDoc, std::int64_t asiento) {
    // Looks for another invoice of the same third party with the trimmed document number, dated
    // from 1 January to 31 December of the open year Periodo(). A nonzero asiento leaves out the
    // invoice posted in that entry, so an invoice being edited does not find itself. A new invoice
    // passes 0.
    std::string sql = "SELECT 1 FROM Facturas WHERE Sujeto = ? AND NumDoc = ? AND Fecha >= ? AND Fecha <= ?";
    Params p{Value::integer(tercero), Value::text(allTrim(numDoc)), Value::date(dayNumber(Periodo(), 1, 1)),
             Value::date(dayNumber(Periodo(), 12, 31))};
    if (asiento != 0) {
        sql += " AND Asiento <> ?";
        p.push_back(Value::integer(asiento));
    }
    return hayFila(empresaAbierta(), sql + " LIMIT 1", p);
}

bool TContaServicios::ExisteTipoIva(std::int64_t codigo) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM TiposIva WHERE Codigo = ? LIMIT 1", {Value::integer(codigo)});
}

bool TContaServicios::ExisteUsuario(std::string_view codigo) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Usuarios WHERE Codigo = ? LIMIT 1", {Value::text(codigo)});
}

bool TContaServicios::HayMovimientosEnCuenta(std::string_view cuenta) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Apuntes WHERE Cuenta = ? LIMIT 1", {Value::text(cuenta)});
}

bool TContaServicios::HayFacturasConFPago(std::int64_t fpago) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Facturas WHERE FPagoID = ? LIMIT 1", {Value::integer(fpago)});
}

bool TContaServicios::HayFacturasConTipoIva(std::int64_t codigo) {
    // Each placeholder needs its own parameter, so the code is bound three times: once for each
    // VAT slot of the invoice.
    Value c = Value::integer(codigo);
    return hayFila(empresaAbierta(), "SELECT 1 FROM Facturas WHERE CodIva1 = ? OR CodIva2 = ? OR CodIva3 = ? LIMIT 1",
                   {c, c, c});
}

bool TContaServicios::HayActivosConTipo(std::int64_t tipo) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Activos WHERE Tipo = ? LIMIT 1", {Value::integer(tipo)});
}

bool TContaServicios::HayEfectosEnAsiento(std::int64_t asiento) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM Efectos WHERE Asiento = ? LIMIT 1", {Value::integer(asiento)});
}

bool TContaServicios::TerceroUtilizado(std::int64_t codigo) {
    // Looks only at invoices. usosTercero below also counts lines, withholdings and banks.
    return hayFila(empresaAbierta(), "SELECT 1 FROM Facturas WHERE Sujeto = ? LIMIT 1", {Value::integer(codigo)});
}

bool TContaServicios::EtiquetaUsada(std::string_view etiqueta) {
    return hayFila(empresaAbierta(), "SELECT 1 FROM ApuntesEtiquetas WHERE Etiqueta = ? LIMIT 1",
                   {Value::text(etiqueta)});
}

// Record lookups ---------------------------------------------------------------------------

Record TContaServicios::GetIvaInfo(std::int64_t codigo) {
    // Gives an empty Record when the code is unknown or there is no connection. GetIvaCuentas
    // relies on that empty Record testing false.
    return primerRegistro(empresaAbierta(), "SELECT * FROM TiposIva WHERE Codigo = ?", {Value::integer(codigo)});
}

Record TContaServicios::GetFormaDePagoInfo(std::int64_t fpago) {
    return primerRegistro(empresaAbierta(), "SELECT * FROM FormasDePago WHERE FPagoID = ?", {Value::integer(fpago)});
}

Record TContaServicios::GetBancoInfo(std::int64_t codigo) {
    return primerRegistro(empresaAbierta(), "SELECT * FROM Bancos WHERE Codigo = ?", {Value::integer(codigo)});
}

Record TContaServicios::GetBancoInfoPorCuenta(std::string_view cuenta) {
    return primerRegistro(empresaAbierta(), "SELECT * FROM Bancos WHERE CtaConta = ?", {Value::text(cuenta)});
}

Record TContaServicios::GetTerceroInfoPorCIF(std::string_view cif) {
    // The CIF is trimmed and upper-cased in ASCII before an exact comparison, so a stored CIF
    // matches only if it is already upper case.
    return primerRegistro(empresaAbierta(), "SELECT * FROM Terceros WHERE Cif = ?",
                          {Value::text(upperAscii(allTrim(cif)))});
}

Record TContaServicios::GetTerceroInfoPorNombre(std::string_view nombre) {
    // Both sides upper-cased: a name stored in mixed case is found too.
    return primerRegistro(empresaAbierta(), "SELECT * FROM Terceros WHERE upper(Nombre) = ?",
                          {Value::text(upperAscii(allTrim(nombre)))});
}

Record TContaServicios::GetTerceroInfoPorCuenta(std::string_view cuenta) {
    // One account value is bound to all four account columns. With no ORDER BY, when several third
    // parties share the account, which one comes first is up to the database.
    Value c = Value::text(cuenta);
    return primerRegistro(empresaAbierta(),
                          "SELECT * FROM Terceros WHERE CuentaCliente = ? OR CuentaProveedor = ? "
                          "OR CuentaTrabajador = ? OR CuentaSocio = ?",
                          {c, c, c, c});
}

// tipo picks one row of kSeries. When the trimmed text of the value starts with one of that row's
// prefixes, the lookup goes by that row's account column. For example, tipo 2 with "4300001"
// starts with "430" and searches CuentaClient with FORMATCUENTA of the text. A tipo outside 2 to
// 5, or a text with no matching prefix, falls through to a search by Codigo.
Record TContaServicios::GetTerceroInfo(const Value& valor, int tipo) {
    struct Serie {
        int tipo;
        const char* prefijos[2];
        const char* columna;
    };
    // The null second prefix of the worker and partner rows marks "only one prefix". The loop
    // skips it.
    static constexpr Serie kSeries[] = {
        {2, {"430", "440"}, "CuentaCliente"},
        {3, {"400", "410"}, "CuentaProveedor"},
        {4, {"465", nullptr}, "CuentaTrabajador"},
        {5, {"551", nullptr}, "CuentaSocio"},
    };
    std::string texto = allTrim(textOf(valor));
    for (const Serie& s : kSeries) {
        if (s.tipo != tipo) continue;
        for (const char* prefijo : s.prefijos) {
            // rfind(prefix, 0) == 0 is a starts-with test: it only looks for the prefix at
            // position 0.
            if (!prefijo || texto.rfind(prefijo, 0) != 0) continue;
            return primerRegistro(empresaAbierta(), std::string("SELECT * FROM Terceros WHERE ") + s.columna + " = ?",
                                  {Value::text(FORMATCUENTA(texto))});
        }
    }
    // The code: a number, or a text that the column's integer affinity turns into one.
    const Value& v = valor.deref();
    // A number is truncated to an integer. A text is kept trimmed and bound as text, relying on
    // the column to convert it when compared.
    Value codigo = v.isNumber() ? Value::integer(v.asInteger()) : Value::text(texto);
    return primerRegistro(empresaAbierta(), "SELECT * FROM Terceros WHERE Codigo = ?", {codigo});
}

// Value lookups ----------------------------------------------------------------------------

std::string TContaServicios::GetCuentaTipo(std::string_view cuenta) {
    TMyDataSource* ds = empresaAbierta();
    // Gives "" when there is no connection, or when the stored type is neither text nor a number.
    return ds ? textOf(ds->QueryValue("SELECT Tipo FROM Cuentas WHERE Codigo = ?", {Value::text(cuenta)})) : "";
}

std::string TContaServicios::GetDiarioTipo(std::string_view diario) {
    TMyDataSource* ds = empresaAbierta();
    // Returns the journal's Nombre column, and "" when there is no connection or the value is
    // neither text nor a number.
    return ds ? textOf(ds->QueryValue("SELECT Nombre FROM Diarios WHERE Codigo = ?", {Value::text(diario)})) : "";
}

std::vector<std::string> TContaServicios::GetCuentasConNombre(std::string_view nombre) {
    return textos(empresaAbierta(), "SELECT Codigo FROM Cuentas WHERE Nombre = ? ORDER BY Codigo",
                  {Value::text(nombre)});
}

std::vector<std::string> TContaServicios::GetEtiquetas() {
    return textos(empresaAbierta(), "SELECT Nombre FROM Etiquetas ORDER BY Nombre");
}

bool TContaServicios::GetIvaCuentas(std::int64_t codigo, std::string& cuentaIva, std::string& cuentaRec,
                                    bool& deducible, std::string& cuentaIvaAuto) {
    // Answers false and leaves every output untouched when the VAT type does not exist.
    // cuentaIvaAuto is filled only when AutoRep is set; otherwise it is cleared.
    Record r = GetIvaInfo(codigo);
    if (!r) return false;
    cuentaIva = r.text("CuentaIva");
    cuentaRec = r.text("CuentaRec");
    deducible = r.logical("Deducible");
    cuentaIvaAuto = r.logical("AutoRep") ? r.text("CuentaIvaAuto") : std::string();
    return true;
}

// A code, when given, wins and is matched as a prefix; the name output is cleared. Otherwise the
// name is matched as an escaped LIKE prefix and the code output is cleared. True only when exactly
// one account matches. Then both fields get that account's full code and name, and debe and haber
// get its balance. They were zeroed first, so they are 0 on every false answer.
bool TContaServicios::GetCuentaInfo(std::string& codigo, std::string& nombre, double& debe, double& haber) {
    debe = haber = 0;
    TMyDataSource* ds = empresaAbierta();
    std::string c = allTrim(codigo), n = allTrim(nombre);
    std::string where;
    Params p;
    if (!c.empty()) {
        nombre.clear();
        sqlcond::beginsWith("Codigo", c, where, p);
    } else if (!n.empty()) {
        codigo.clear();
        where = std::string("Nombre LIKE ?") + sqlcond::kLikeEscape;
        p.push_back(Value::text(sqlcond::likePrefix(n)));
    } else {
        return false;
    }
    if (!ds) return false;
    // Two rows are enough to tell "exactly one" from "several".
    Rows rows = ds->QueryArray("SELECT Codigo, Nombre FROM Cuentas WHERE " + where + " ORDER BY Codigo LIMIT 2", p);
    // For example, "4300" matching 4300001 and 4300002 returns two rows and answers false. The
    // fields already cleared stay cleared.
    if (rows.size() != 1) return false;
    codigo = textOf(rows[0][0]);
    nombre = textOf(rows[0][1]);
    Sumas s = GetSaldoCuenta(codigo);
    debe = s.debe;
    haber = s.haber;
    return true;
}

// Balances ------------------------------------------------------------------------------------

namespace {

// Resolves the year argument. 0 means the open year, -1 the year before it, and any other value is
// taken as the year itself. With an open year P, 0 gives P and -1 gives P-1.
int ejercicio(int anio, int periodo) { return anio == 0 ? periodo : anio == -1 ? periodo - 1 : anio; }

}  // namespace

// Sums the Saldos rows of this exact account, not a prefix, for the resolved year up to and
// including month mes. Unlike GetMovCuenta it sets no lower bound on the month.
TContaServicios::Sumas TContaServicios::GetSaldoCuenta(std::string_view cuenta, int anio, int mes) {
    Sumas s;
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return s;
    Row r = ds->QueryRow("SELECT SUM(Debe), SUM(Haber) FROM Saldos WHERE Cuenta = ? AND Periodo = ? AND Mes <= ?",
                         {Value::text(cuenta), Value::integer(ejercicio(anio, Periodo())), Value::integer(mes)});
    if (r.size() == 2) {
        s.debe = cents(r[0]);
        s.haber = cents(r[1]);
    }
    return s;
}

// Sums Saldos for every account starting with prefijo, in the resolved year, for months 1 to mes,
// limited by the journal list. If the list's first item is "NOT" (ASCII, any case), the remaining
// journals are excluded. Otherwise the listed journals are the only ones included. An empty list
// adds "0 = 1" and so matches no row. {"NOT"} alone adds no journal filter at all.
TContaServicios::Sumas TContaServicios::GetMovCuenta(std::string_view prefijo, int anio, int mes,
                                                     const std::vector<std::string>& diarios) {
    Sumas s;
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return s;
    std::string where;
    Params p;
    sqlcond::beginsWith("Cuenta", prefijo, where, p);
    where += " AND Periodo = ? AND Mes >= 1 AND Mes <= ?";
    p.push_back(Value::integer(ejercicio(anio, Periodo())));
    p.push_back(Value::integer(mes));
    bool excluye = !diarios.empty() && upperAscii(diarios.front()) == "NOT";
    std::size_t desde = excluye ? 1 : 0;
    // desde is 1 only when the list is not empty, so this subtraction cannot wrap around.
    std::size_t n = diarios.size() - desde;
    if (excluye && n > 0) {
        where += " AND Diario NOT IN (" + sqlcond::placeholders(n) + ")";
    } else if (!excluye) {
        where += n > 0 ? " AND Diario IN (" + sqlcond::placeholders(n) + ")" : std::string(" AND 0 = 1");
    }
    // The journal codes are appended after the year and month, in the same order as their
    // placeholders in the WHERE text.
    for (std::size_t i = desde; i < diarios.size(); ++i) p.push_back(Value::text(diarios[i]));
    Row r = ds->QueryRow("SELECT SUM(Debe), SUM(Haber) FROM Saldos WHERE " + where, p);
    if (r.size() == 2) {
        s.debe = cents(r[0]);
        s.haber = cents(r[1]);
    }
    return s;
}

// Balance of the account from 1 January of fecha's own year through the day before fecha. For
// example, a date in mid-March covers 1 January to the day before it. An empty date, a missing
// connection, or a date on or before 1 January gives 0. TotalesExtracto's debit and credit are
// subtracted as cents and converted back with fromCents.
double TContaServicios::GetSaldoAnteriorCuenta(std::string_view cuenta, std::int32_t fecha) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds || fecha == kEmptyDay) return 0;
    std::int32_t enero = dayNumber(fromDayNumber(fecha).year, 1, 1);
    if (fecha <= enero) return 0;
    // The whole months from Saldos, the rest from the lines, in cents.
    const auto [debe, haber] = TotalesExtracto(cuenta, enero, fecha - 1);
    return fromCents(debe - haber);
}

// Net monthly balances, debit minus credit rounded to cents, of the accounts starting with
// prefijo, for the year asked (0 means the open year) and the year before. Unless regularizacion
// is set, rows of journal 'R' are left out. Gives nullopt when there is no connection or no row at
// all. Months outside 1 to 12 are skipped, and months with no row keep SaldosMensuales' own
// default.
std::optional<TContaServicios::SaldosMensuales> TContaServicios::GetSaldosCuenta(std::string_view prefijo,
                                                                                 bool regularizacion, int anio) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return std::nullopt;
    int y = anio == 0 ? Periodo() : anio;
    std::string where;
    Params p;
    sqlcond::beginsWith("Cuenta", prefijo, where, p);
    where += " AND Periodo IN (?, ?)";
    p.push_back(Value::integer(y));
    p.push_back(Value::integer(y - 1));
    if (!regularizacion) where += " AND Diario <> 'R'";
    Rows rows = ds->QueryArray("SELECT Periodo, Mes, SUM(Debe) - SUM(Haber) FROM Saldos WHERE " + where +
                                   " GROUP BY Periodo, Mes",
                               p);
    if (rows.empty()) return std::nullopt;
    SaldosMensuales out;
    for (const Row& r : rows) {
        std::int64_t mes = r[1].asInteger();
        if (mes < 1 || mes > 12) continue;
        (r[0].asInteger() == y ? out.anio : out.anterior)[static_cast<std::size_t>(mes - 1)] = cents(r[2]);
    }
    return out;
}

// Searches ----------------------------------------------------------------------------------

Row TContaServicios::BuscaCuentaConSaldo(std::string_view cuenta, int direccion, std::int32_t desde,
                                         std::int32_t hasta) {
    // Finds the nearest account code strictly after (direccion > 0) or before (0 or less) cuenta
    // that has a line dated within the range. An empty bound defaults to the open year's first or
    // last day. The name comes from Cuentas, or '' when the account has no row there. An empty Row
    // means there is none.
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return {};
    if (desde == kEmptyDay) desde = dayNumber(Periodo(), 1, 1);
    if (hasta == kEmptyDay) hasta = dayNumber(Periodo(), 12, 31);
    bool adelante = direccion > 0;
    std::string sql = std::string("SELECT a.Cuenta, IFNULL(c.Nombre, '') FROM Apuntes a ") +
                      "LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta WHERE a.Cuenta " + (adelante ? ">" : "<") +
                      " ? AND a.Fecha >= ? AND a.Fecha <= ? ORDER BY a.Cuenta" + (adelante ? "" : " DESC") +
                      " LIMIT 1";
    return ds->QueryRow(sql, {Value::text(cuenta), Value::date(desde), Value::date(hasta)});
}

// Lines still unsettled (Punteo = 0) on accounts starting with prefijo, whose amount equals
// importe at cents and that pass fueraDeCartera. An optional type and an optional last date narrow
// the search. Results come newest first, by date and then ID. The open-year balance parameter is
// pushed last because its subquery is the last placeholder in the text.
Rows TContaServicios::BuscaCuentaParaPunteo(std::string_view prefijo, double importe, std::string_view tipo,
                                            std::int32_t hasta) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return {};
    std::string where;
    Params p;
    sqlcond::beginsWith("a.Cuenta", prefijo, where, p);
    where += " AND a.Punteo = 0 AND round(a.Importe, 2) = ? AND " + sqlcond::fueraDeCartera("a");
    p.push_back(Value::number(Round(importe, 2)));
    if (!tipo.empty()) {
        where += " AND a.Tipo = ?";
        p.push_back(Value::text(tipo));
    }
    if (hasta != kEmptyDay) {
        where += " AND a.Fecha <= ?";
        p.push_back(Value::date(hasta));
    }
    // Only accounts still open: their balance in the open year is not zero.
    where += " AND (SELECT round(SUM(s.Debe) - SUM(s.Haber), 2) FROM Saldos s "
             "WHERE s.Cuenta = a.Cuenta AND s.Periodo = ?) <> 0";
    p.push_back(Value::integer(Periodo()));
    return ds->QueryArray("SELECT a.ID, a.Cuenta FROM Apuntes a WHERE " + where + " ORDER BY a.Fecha DESC, a.ID DESC",
                          p);
}

// Selection lists -------------------------------------------------------------------------------

std::vector<std::string> TContaServicios::ArrayConceptos() {
    // Each item reads "code: name", in code order.
    return textos(empresaAbierta(), "SELECT concat(Codigo, ': ', Nombre) FROM Conceptos ORDER BY Codigo");
}

std::vector<std::string> TContaServicios::ArrayConceptosBancarios() {
    return textos(empresaAbierta(), "SELECT concat(Codigo, ': ', Nombre) FROM ConceptosBancarios ORDER BY Codigo");
}

std::vector<std::string> TContaServicios::ArrayIvaClavesHacienda(std::string_view tipo) {
    return textos(empresaAbierta(),
                  "SELECT concat(Clave, ': ', Nombre) FROM IvaClavesHacienda WHERE Tipo = ? ORDER BY Clave",
                  {Value::text(upperAscii(allTrim(tipo)))});
}

// Both lists are loaded together on the first call made while a company is open: index 0 holds the
// "S" keys and index 1 the "R" keys. Later calls return the cached lists. Before that first load,
// a shared empty list is returned.
const std::vector<std::string>& TContaServicios::ClavesHaciendaEmpresa(bool repercutido) {
    if (!clavesHacienda_ && empresaAbierta())
        clavesHacienda_ = std::array<std::vector<std::string>, 2>{ArrayIvaClavesHacienda("S"), ArrayIvaClavesHacienda("R")};
    static const std::vector<std::string> ninguna;
    return clavesHacienda_ ? (*clavesHacienda_)[repercutido ? 1 : 0] : ninguna;
}

std::vector<std::string> TContaServicios::ArrayFormasDePago() {
    return textos(empresaAbierta(), "SELECT concat(FPagoID, ': ', Nombre) FROM FormasDePago ORDER BY FPagoID");
}

std::vector<std::string> TContaServicios::ArrayCuentasAgrupacion() {
    return textos(empresaAbierta(),
                  "SELECT concat(Codigo, ': ', Nombre, ' (', Tipo, ')') FROM CtasAgrup ORDER BY Codigo");
}

// Active models of one data origin, as "Modelo#Version: Nombre". Each model's newest version comes
// first.
std::vector<std::string> TContaServicios::ArrayAeatModelos(int origenDatos) {
    return textos(empresaAbierta(),
                  "SELECT concat(Modelo, '#', Version, ': ', Nombre) FROM Modelos "
                  "WHERE OrigenDatos = ? AND Inactivo = 0 ORDER BY Modelo, Version DESC",
                  {Value::integer(origenDatos)});
}

std::vector<std::string> TContaServicios::ArrayActivosFamilias() {
    return textos(empresaAbierta(), "SELECT concat(Codigo, ': ', Nombre) FROM ActivosFamilia ORDER BY Codigo");
}

std::vector<std::string> TContaServicios::ArrayTipoEfectos(bool conId) {
    // With or without the ID, the order is by ID, so both forms of the list line up item by item.
    return textos(empresaAbierta(), conId ? "SELECT concat(TipoEfectoID, ': ', Nombre) FROM TipoEfectos ORDER BY TipoEfectoID"
                                          : "SELECT concat(Nombre) FROM TipoEfectos ORDER BY TipoEfectoID");
}

std::vector<std::string> TContaServicios::ArrayEstadoEfectos(bool conId) {
    return textos(empresaAbierta(),
                  conId ? "SELECT concat(EstadoEfectoID, ': ', Nombre) FROM EstadoEfectos ORDER BY EstadoEfectoID"
                        : "SELECT concat(Nombre) FROM EstadoEfectos ORDER BY EstadoEfectoID");
}

std::vector<std::string> TContaServicios::ArrayTipoRemesas(bool conId) {
    return textos(empresaAbierta(), conId ? "SELECT concat(TipoRemesaID, ': ', Nombre) FROM TipoRemesas ORDER BY TipoRemesaID"
                                          : "SELECT concat(Nombre) FROM TipoRemesas ORDER BY TipoRemesaID");
}

// When cuentas is given, it is cleared and then filled in step with the result, so cuentas[i] is
// the ledger account of bank i. Bank names are trimmed.
std::vector<std::string> TContaServicios::ArrayBancos(bool conCodigo, std::vector<std::string>* cuentas) {
    std::vector<std::string> out;
    if (cuentas) cuentas->clear();
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return out;
    Rows rows = ds->QueryArray(conCodigo ? "SELECT concat(Codigo, ': ', trim(Nombre)), CtaConta FROM Bancos ORDER BY Codigo"
                                         : "SELECT concat(trim(Nombre)), CtaConta FROM Bancos ORDER BY Codigo");
    for (const Row& r : rows) {
        out.push_back(textOf(r[0]));
        if (cuentas) cuentas->push_back(textOf(r[1]));
    }
    return out;
}

Rows TContaServicios::ArrayTiposIva(std::string_view tipo) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return {};
    // Only "S" (trimmed, any ASCII case) selects Tipo 1. Any other text, including "", selects 2.
    // Types on StandBy are left out. Callers read the columns by position, so their order matters.
    int t = upperAscii(allTrim(tipo)) == "S" ? 1 : 2;
    return ds->QueryArray(
        "SELECT Codigo, Nombre, Iva, Recargo, CuentaIva, CuentaRec, AutoRep, CuentaIvaAuto, ClaveHacienda, OnLine "
        "FROM TiposIva WHERE Tipo = ? AND StandBy = 0 ORDER BY Codigo",
        {Value::integer(t)});
}

Rows TContaServicios::ArrayTiposIvaSop() { return ArrayTiposIva("S"); }
Rows TContaServicios::ArrayTiposIvaRep() { return ArrayTiposIva("R"); }

Rows TContaServicios::ArrayConsultasAnaliticas() {
    TMyDataSource* ds = empresaAbierta();
    return ds ? ds->QueryArray("SELECT * FROM ConsultasAnaliticas ORDER BY Nombre") : Rows();
}

// Answers, for each account in the input, whether it exists, at the same index. All answers are
// false without a connection. Each block of up to 100 codes is one SELECT with one EXISTS column
// per code. For example, 250 codes take three statements of 100, 100 and 50. A block whose row
// does not have the expected width is left all false.
std::vector<bool> existenCuentas(TContaServicios& srv, const std::vector<std::string>& cuentas) {
    std::vector<bool> out(cuentas.size(), false);
    TMyDataSource* ds = conectada(srv);
    if (!ds) return out;
    // One statement answers a block of accounts, each as ExisteCuenta asks.
    constexpr std::size_t kPorConsulta = 100;
    for (std::size_t desde = 0; desde < cuentas.size(); desde += kPorConsulta) {
        const std::size_t hasta = std::min(cuentas.size(), desde + kPorConsulta);
        std::string sql = "SELECT ";
        Params p;
        p.reserve(hasta - desde);
        for (std::size_t i = desde; i < hasta; ++i) {
            if (i > desde) sql += ", ";
            sql += "EXISTS (SELECT 1 FROM Cuentas WHERE Codigo = ?)";
            p.push_back(Value::text(cuentas[i]));
        }
        const Row r = ds->QueryRow(sql, p);
        if (r.size() != hasta - desde) continue;
        for (std::size_t i = desde; i < hasta; ++i) out[i] = r[i - desde].deref().asInteger() != 0;
    }
    return out;
}

// How many invoices, lines and cash-basis payments name this payment method. All counts stay at
// their defaults without a connection.
UsoFormaDePago usosFormaDePago(TContaServicios& srv, std::int64_t fpago) {
    UsoFormaDePago u;
    TMyDataSource* ds = conectada(srv);
    if (!ds) return u;
    const Params p = {Value::integer(fpago)};
    u.facturas = contar(*ds, "SELECT count(*) FROM Facturas WHERE FPagoID = ?", p);
    u.apuntes = contar(*ds, "SELECT count(*) FROM Apuntes WHERE FPagoID = ?", p);
    u.cobrosCaja = contar(*ds, "SELECT count(*) FROM CriterioCaja WHERE FPagoID = ?", p);
    return u;
}

// banco is the lowest bank code linked to this third party, and 0 when there is none.
UsoTercero usosTercero(TContaServicios& srv, std::int64_t codigo) {
    UsoTercero u;
    TMyDataSource* ds = conectada(srv);
    if (!ds) return u;
    const Params p = {Value::integer(codigo)};
    u.facturas = contar(*ds, "SELECT count(*) FROM Facturas WHERE Sujeto = ?", p);
    u.apuntes = contar(*ds, "SELECT count(*) FROM Apuntes WHERE TerceroID = ?", p);
    u.retenciones = contar(*ds, "SELECT count(*) FROM Retenciones WHERE Sujeto = ?", p);
    u.banco = contar(*ds, "SELECT Codigo FROM Bancos WHERE Tercero = ? ORDER BY Codigo LIMIT 1", p);
    return u;
}

// Names the first record found that holds the trimmed account. Banks are checked first, then bank
// rules, company settings, VAT types, asset types and third parties, and the search stops at the
// first hit. Gives "" when nothing uses the account or there is no connection.
std::string usoCuenta(TContaServicios& srv, std::string_view cuenta) {
    TMyDataSource* ds = conectada(srv);
    if (!ds) return {};
    const Value c = Value::text(sqlcond::allTrim(cuenta));
    // Each record kind with the columns that hold an account and how it is named.
    struct Uso {
        const char* sql;
        int columnas;
        std::string (*nombre)(const Value&);
    };
    // Each row's column count must equal the number of "?" in its statement, because the same
    // value is bound that many times.
    static const Uso usos[] = {
        {"SELECT Codigo FROM Bancos WHERE CtaConta = ? ORDER BY Codigo LIMIT 1", 1,
         [](const Value& v) { return "el banco " + textOf(v); }},
        {"SELECT Alias FROM BancosAuto WHERE ContraDebe = ? OR ContraHaber = ? ORDER BY Alias LIMIT 1", 2,
         [](const Value& v) { return ansi(u8"la regla bancaria ") + allTrim(textOf(v)); }},
        {"SELECT 1 FROM Config WHERE CtaRetenRec = ? OR CtaRetenEmi = ? OR CtaPyG = ? OR CtaCobPag = ? OR "
         "CtaDirecto = ? OR CtaGtosCobPag = ? OR CtaIngExtDevEfe = ? OR CtaIntDtoEfe = ? OR CtaSerBcoSim = ? OR "
         "CtaDeuEfeDes = ? LIMIT 1",
         10, [](const Value&) { return ansi(u8"la configuración de la empresa"); }},
        {"SELECT Codigo FROM TiposIva WHERE CuentaIva = ? OR CuentaRec = ? OR CuentaIvaAuto = ? ORDER BY Codigo LIMIT 1",
         3, [](const Value& v) { return "el tipo de IVA " + textOf(v); }},
        {"SELECT ActivoID FROM ActivosTipo WHERE CuentaDot = ? OR CuentaAcum = ? ORDER BY ActivoID LIMIT 1", 2,
         [](const Value& v) { return "el tipo de activo " + textOf(v); }},
        {"SELECT Codigo FROM Terceros WHERE CuentaCliente = ? OR CuentaProveedor = ? OR CuentaTrabajador = ? OR "
         "CuentaSocio = ? OR CuentaContra = ? OR CuentaDirecto = ? ORDER BY Codigo LIMIT 1",
         6, [](const Value& v) { return "el tercero " + textOf(v); }},
    };
    for (const Uso& u : usos) {
        // Params(n, c) holds n copies of the account value, one for each placeholder.
        const Row r = ds->QueryRow(u.sql, Params(static_cast<std::size_t>(u.columnas), c));
        if (!r.empty()) return u.nombre(r.front());
    }
    return {};
}

UsoTipoIva usosTipoIva(TContaServicios& srv, std::int64_t codigo) {
    UsoTipoIva u;
    TMyDataSource* ds = conectada(srv);
    if (!ds) return u;
    const Value c = Value::integer(codigo);
    // The three VAT slots of an invoice each get the same code.
    u.facturas = contar(*ds, "SELECT count(*) FROM Facturas WHERE CodIva1 = ? OR CodIva2 = ? OR CodIva3 = ?", {c, c, c});
    u.cobrosCaja = contar(*ds, "SELECT count(*) FROM CriterioCaja WHERE CodIvaID = ?", {c});
    return u;
}

namespace {

// The third parties whose column holds the value: "el tercero 3" or "los
// terceros 3, 7", the first ten and how many more.
std::string tercerosCon(TMyDataSource& ds, const char* columna, const Value& valor) {
    // Turns the matching codes into a phrase. One match gives "el tercero 3". With more, the first
    // ten are listed and the rest counted: 13 matches give "los terceros" and ten codes followed
    // by "y 3 más". No match gives "".
    const Rows filas = ds.QueryArray(std::string("SELECT Codigo FROM Terceros WHERE ") + columna + " = ? ORDER BY Codigo",
                                     {valor});
    if (filas.empty()) return {};
    constexpr std::size_t kNombrados = 10;
    std::string codigos;
    for (std::size_t i = 0; i < filas.size() && i < kNombrados; ++i)
        codigos += (i ? ", " : "") + textOf(filas[i].front());
    if (filas.size() > kNombrados) codigos += " y " + std::to_string(filas.size() - kNombrados) + ansi(u8" más");
    return (filas.size() == 1 ? "el tercero " : "los terceros ") + codigos;
}

// The company's settings whose column holds the value, with what each is for.
std::vector<std::string> ajustesCon(TMyDataSource& ds, const std::vector<std::pair<const char*, const char8_t*>>& campos,
                                    const Value& valor) {
    // One query per setting column. Each column that holds the value adds a sentence naming what
    // that setting is for.
    std::vector<std::string> usos;
    for (const auto& [campo, para] : campos)
        if (hayFila(&ds, std::string("SELECT 1 FROM Config WHERE ") + campo + " = ?", {valor}))
            usos.push_back(ansi(u8"la configuración de la empresa (") + ansi(para) + ")");
    return usos;
}

}  // namespace

// Where a VAT type is proposed by default: the three company settings first, then the third
// parties whose default VAT type it is.
std::vector<std::string> propuestasTipoIva(TContaServicios& srv, std::int64_t codigo) {
    TMyDataSource* ds = conectada(srv);
    if (!ds) return {};
    const Value c = Value::integer(codigo);
    std::vector<std::string> usos = ajustesCon(*ds,
                                               {{"TipIvaEmi", u8"tipo de IVA para facturas emitidas"},
                                                {"TipIvaRec", u8"tipo de IVA para facturas recibidas"},
                                                {"TipIvaBco", u8"tipo de IVA para facturas bancarias"}},
                                               c);
    if (std::string t = tercerosCon(*ds, "IvaDefecto", c); !t.empty()) usos.push_back(t);
    return usos;
}

std::vector<std::string> propuestasFormaDePago(TContaServicios& srv, std::int64_t fpago) {
    TMyDataSource* ds = conectada(srv);
    if (!ds) return {};
    std::vector<std::string> usos;
    // Remittances post the bank's charge invoices with method 1.
    if (fpago == 1) usos.push_back(ansi(u8"las facturas de gastos de las remesas"));
    if (std::string t = tercerosCon(*ds, "FPagoID", Value::integer(fpago)); !t.empty()) usos.push_back(t);
    return usos;
}

std::vector<std::string> propuestasDiario(TContaServicios& srv, std::string_view codigo) {
    TMyDataSource* ds = conectada(srv);
    if (!ds) return {};
    // The company settings whose default journal is this code, in the order listed.
    return ajustesCon(*ds,
                      {{"DiarioFacEmi", u8"diario de facturas emitidas"},
                       {"DiarioFacRec", u8"diario de facturas recibidas"},
                       {"DiarioEfeComCob", u8"diario de cobros de efectos"},
                       {"DiarioEfeComPag", u8"diario de pagos de efectos"}},
                      Value::text(codigo));
}

// Same columns and order as ArrayTiposIva, but every type of both kinds, including those on
// StandBy.
Rows todosTiposIva(TContaServicios& srv) {
    TMyDataSource* ds = conectada(srv);
    if (!ds) return {};
    return ds->QueryArray(
        "SELECT Codigo, Nombre, Iva, Recargo, CuentaIva, CuentaRec, AutoRep, CuentaIvaAuto, ClaveHacienda, OnLine "
        "FROM TiposIva ORDER BY Codigo");
}

std::vector<std::string> diariosCatalogo(TContaServicios& srv, bool delUsuario) {
    // With delUsuario, journals marked Sistema are left out.
    return textos(conectada(srv), delUsuario ? "SELECT Codigo FROM Diarios WHERE Sistema = 0 ORDER BY Codigo"
                                             : "SELECT Codigo FROM Diarios ORDER BY Codigo");
}

std::vector<std::string> diariosConApuntes(TContaServicios& srv) {
    // Each journal of the lines is one seek in Apuntes_Diario (Diario, Fecha),
    // however many lines there are.
    return textos(conectada(srv),
                  "WITH RECURSIVE d(c) AS (SELECT min(Diario) FROM Apuntes UNION ALL "
                  "SELECT (SELECT min(Diario) FROM Apuntes WHERE Diario > d.c) FROM d WHERE d.c IS NOT NULL) "
                  "SELECT c FROM d WHERE c IS NOT NULL AND c <> '' UNION SELECT Codigo FROM Diarios ORDER BY 1");
}

bool existeDiario(TContaServicios& srv, std::string_view codigo) {
    return hayFila(conectada(srv), "SELECT 1 FROM Diarios WHERE Codigo = ? LIMIT 1", {Value::text(codigo)});
}

std::vector<std::string> etiquetasInexistentes(TContaServicios& srv, const std::vector<std::string>& etiquetas) {
    TMyDataSource* ds = conectada(srv);
    // Without a connection every label is reported missing. Otherwise there is one query per
    // label, input order is kept, and a missing label listed twice is reported twice.
    if (!ds) return etiquetas;
    std::vector<std::string> faltan;
    for (const std::string& e : etiquetas)
        if (!hayFila(ds, "SELECT 1 FROM Etiquetas WHERE Nombre = ? LIMIT 1", {Value::text(e)})) faltan.push_back(e);
    return faltan;
}

std::string msgDiarioInexistente(TContaServicios& srv, std::string_view diario) {
    // A journal counts as valid only when its code is exactly one character and it exists. So ""
    // or a two-character code always gets the message, a line ending in CRLF.
    if (diario.size() == 1 && existeDiario(srv, diario)) return {};
    return "Diario inexistente: " + std::string(diario) + "\r\n";
}

std::string msgEtiquetasInexistentes(TContaServicios& srv, const std::vector<std::string>& etiquetas) {
    std::string t;
    // One "Etiqueta inexistente" line, ending in CRLF, per label that etiquetasInexistentes
    // reports. Gives "" when every label exists.
    for (const std::string& e : etiquetasInexistentes(srv, etiquetas)) t += "Etiqueta inexistente: " + e + "\r\n";
    return t;
}

}  // namespace tallyra
