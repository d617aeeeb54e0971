// The portfolio side of the data services: the sub-accounts of the effect
// operations, the creation of remittances, the portfolio's data sets and the
// check of its configuration.
#include "services/cartera.h"

#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using namespace informes;

namespace {

// Line terminator appended after each message that ValidaCartera collects, so the caller receives
// one problem per line.
const std::string kCrLf = "\r\n";

// Yields the trimmed text of a configuration field, or "" when the configuration set is not open;
// ValidaCartera then reports that account as not defined.
std::string textoConfig(const DataSet& config, std::string_view campo) {
    return config.IsOpen() ? sqlcond::allTrim(texto(config.FieldGet(campo))) : std::string();
}

// " AND (Cuenta in the first series OR in the second)": receivables 4300 and
// 4400, payables 4000 and 4100, each as a range the account index serves.
void filtroSeries(std::string& sql, Params& p, std::string_view columna, bool cobros) {
    // Each series becomes a pair of bounds from prefijo. The four values are pushed after whatever
    // `p` already holds, so a caller must append this filter exactly where its four "?" fall among
    // the statement's placeholders.
    Prefijo a = prefijo(cobros ? "4300" : "4000"), b = prefijo(cobros ? "4400" : "4100");
    const std::string c(columna);
    sql += " AND ((" + c + " >= ? AND " + c + " < ?) OR (" + c + " >= ? AND " + c + " < ?))";
    // Bound in the same order as the placeholders just written: first series from/to, then second
    // series from/to.
    for (const std::string* s : {&a.desde, &a.hasta, &b.desde, &b.hasta}) p.push_back(Value::text(*s));
}

}  // namespace

// Shared pieces ---------------------------------------------------------------------------

const std::vector<CuentaCartera>& TEFECTOOPERCUENTAS() {
    // Built once on first call and shared afterwards. The order here is the order in which
    // ValidaCartera reports missing grouping accounts. The 43xx and 44xx groups repeat the same
    // name prefixes and differ only in their prefix.
    static const std::vector<CuentaCartera> tabla = {
        {"4310", "Ef. Com. en cartera:"},
        {"4311", "Ef. Com. descontados:"},
        {"4312", ansi(u8"Ef. Com. gestión cobro:")},
        {"4315", "Ef. Com. impagados:"},
        {"4316", "Ef. Com. sin aceptar:"},
        {"4317", "Ef. Com. renegociados:"},
        {"4360", "Clt. dudoso cobro:"},
        {"4410", "Ef. Com. en cartera:"},
        {"4411", "Ef. Com. descontados:"},
        {"4412", ansi(u8"Ef. Com. gestión cobro:")},
        {"4415", "Ef. Com. impagados:"},
        {"4416", "Ef. Com. sin aceptar:"},
        {"4460", "Deu. dudoso cobro:"},
        {"4010", "Ef. Com. a pagar:"},
        {"4012", ansi(u8"Ef. Com. gestión pago:")},
        {"4110", "Ef. Com. a pagar:"},
        {"4112", ansi(u8"Ef. Com. gestión pago:")},
    };
    return tabla;
}

// Linear search that returns the first entry with an equal prefix. For example "4411" gives "Ef.
// Com. descontados:", and a prefix such as "4313" gives "".
std::string nombreCuentaCartera(std::string_view prefijo) {
    for (const CuentaCartera& c : TEFECTOOPERCUENTAS())
        if (c.prefijo == prefijo) return c.nombre;
    return {};
}

std::string conceptoFusion() { return "Fusion de efectos comerciales"; }

std::string gestionDePago() { return ansi(u8"Gestión de pago"); }

std::string nombreEstadoEfecto(std::string_view catalogo, int estado, int tipo) {
    // Only the pair (4, 2) is renamed. State 4 of a receivable (tipo 1) keeps the catalogue name.
    if (estado == 4 && tipo == 2) return gestionDePago();
    return std::string(catalogo);
}

// Any tipo other than 1 is treated as payable and appends one bound value. The caller must
// therefore call this while its params hold exactly the values of the placeholders that come
// before this column in the SQL text.
std::string columnaEstadoEfecto(int tipo, std::vector<Value>& params) {
    if (tipo == 1) return "e.Nombre AS EstadoEfecto";
    params.push_back(Value::text(gestionDePago()));
    return "CASE WHEN a.EstadoID = 4 THEN ? ELSE e.Nombre END AS EstadoEfecto";
}

// Remittances -------------------------------------------------------------------------------

int TContaServicios::NuevaRemesa(int operacion, std::int32_t fecha, std::int64_t banco, std::int32_t fecIni,
                                 std::int32_t fecFin, std::int32_t vtoIni, std::int32_t vtoFin) {
    // An operation outside 1..5 is answered like an empty remittance (0). A -1 is kept for no open
    // company or a failing query.
    if (operacion < 1 || operacion > 5) return 0;
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return -1;
    // Operations 1 and 2 gather receivables (series 4300/4400); operations 3 to 5 gather payables
    // (4000/4100).
    const bool cobros = operacion <= 2;
    std::string formas;
    std::vector<std::string> estados;
    // The subquery picks the payment forms whose lines this operation may gather. It is reused
    // both for the existence check and inside the UPDATE.
    switch (operacion) {
        case 1:
        case 2: formas = "SELECT FPagoID FROM FormasDePago WHERE EfectoComercial = 1"; break;
        case 3: formas = "SELECT FPagoID FROM FormasDePago WHERE TipoEfectoID = 5"; break;
        case 4: formas = "SELECT FPagoID FROM FormasDePago WHERE TipoEfectoID = 3"; break;
        default: formas = "SELECT FPagoID FROM FormasDePago WHERE TipoEfectoID = 2"; break;
    }
    try {
        // With no payment form of that kind, nothing can be gathered, so 0 is returned before any
        // write. A query error gives -1.
        if (ds->QueryRow(formas + " LIMIT 1").empty()) return 0;
    } catch (const RuntimeError&) {
        return -1;
    }
    // This is the year handed to desdeOInicio and hastaOFin together with each of the four bounds.
    const int anio = Periodo();
    bool vacia = false;
    int asignados = 0;
    // The lambda runs as one write. Returning false from it undoes both the INSERT and the UPDATE,
    // so an empty remittance never stays in the file.
    bool ok = Escribe(
        "Nueva remesa", true,
        [&](TMyDataSource& db) {
            // A date of kEmptyDay stores today's date instead.
            db.Execute("INSERT INTO Remesas (Operacion, Fecha, BancoID) VALUES (?, ?, ?)",
                       {Value::integer(operacion), Value::date(fecha != kEmptyDay ? fecha : sqlcond::today()),
                        Value::integer(banco)});
            // The row just inserted: the highest id may be another's.
            const std::int64_t remesa = db.LastInsertRowId();
            // A line is gathered only when it is unpaid, in no remittance yet, not retained, and
            // has a payment form of the operation's kind. Its date and due date must also fall
            // within the ranges.
            std::string sql =
                "UPDATE Apuntes SET RemesaID = ? WHERE Fecha BETWEEN ? AND ? AND FecVencim BETWEEN ? AND ? "
                "AND FecPago IS NULL AND IFNULL(RemesaID, 0) = 0 AND Retenido = 0 AND FPagoID IN (" +
                formas + ")";
            Params p{Value::integer(remesa), informes::fecha(desdeOInicio(fecIni, anio)), informes::fecha(hastaOFin(fecFin, anio)),
                     informes::fecha(desdeOInicio(vtoIni, anio)), informes::fecha(hastaOFin(vtoFin, anio))};
            // The series placeholders come after the five values already in `p`, which matches
            // their position at the end of the WHERE clause.
            filtroSeries(sql, p, "Cuenta", cobros);
            // Payables also accept state 0, and receivables do not.
            sql += cobros ? " AND EstadoID IN (1, 3)" : " AND EstadoID IN (0, 1, 3)";
            db.Execute(sql, p);
            // The number of lines the UPDATE assigned becomes the result. For example, 3 lines
            // gathered gives 3.
            asignados = static_cast<int>(db.nAffectedRows());
            if (asignados == 0) {
                vacia = true;
                return false;  // the remittance row goes with the rollback
            }
            return true;
        },
        /*silencioso=*/true);
    // The results are: lines assigned when the write commits, 0 when nothing matched (rolled back
    // on purpose), and -1 when Escribe failed for any other reason.
    if (ok) return asignados;
    return vacia ? 0 : -1;
}

// First check: the line belongs to a sent, unexpired remittance, either directly or through the
// bill whose operation posted the line's entry (Efectos.AsientoGen). The lowest such RemesaID is
// named.
std::string apunteDeCartera(TMyDataSource& db, std::int64_t id) {
    const Value linea = Value::integer(id);
    Row r = db.QueryRow(
        "SELECT r.RemesaID, a.Cuenta, a.Asiento FROM Apuntes a JOIN Remesas r ON r.FecEnviada IS NOT NULL AND "
        "r.FecVencida IS NULL WHERE a.ID = ? AND (r.RemesaID = a.RemesaID OR r.RemesaID IN (SELECT b.RemesaID FROM "
        "Efectos e JOIN Apuntes b ON b.ID = e.ApunteID WHERE e.AsientoGen = a.Asiento)) ORDER BY r.RemesaID LIMIT 1",
        {linea});
    if (!r.empty())
        return "El apunte de la cuenta " + sqlcond::allTrim(texto(r[1])) + " del asiento " +
               std::to_string(r[2].deref().asInteger()) + " es de un efecto de la remesa " +
               std::to_string(r[0].deref().asInteger()) + ", ya enviada: lo salda la remesa al vencer";
    // The searches' own condition decides, so that what they hide is what is refused.
    r = db.QueryRow("SELECT a.Cuenta, a.Asiento FROM Apuntes a WHERE a.ID = ? AND NOT " + sqlcond::fueraDeCartera("a"),
                    {linea});
    // A line that fueraDeCartera leaves in the searches may be settled, so the answer is empty.
    if (r.empty()) return {};
    const std::string apunte = "El apunte de la cuenta " + sqlcond::allTrim(texto(r[0])) + " del asiento " +
                               std::to_string(r[1].deref().asInteger());
    // The bill: the line itself, or the one whose operation posted it.
    const Row b = db.QueryRow(
        "SELECT b.ID, b.Cuenta, b.Asiento, b.EstadoID, IFNULL(n.Nombre, '') FROM Apuntes b "
        "LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = b.EstadoID WHERE b.EstadoID <> 0 AND b.ID IN "
        "(SELECT ID FROM Apuntes WHERE ID = ? AND FPagoID IS NOT NULL UNION ALL SELECT e.ApunteID FROM Efectos e "
        "WHERE e.AsientoGen = ?) ORDER BY b.ID <> ?, b.ID LIMIT 1",
        {linea, Value::integer(r[1].deref().asInteger()), linea});
    // No bill found means the line is either a merge line or a portfolio line without a bill in a
    // nonzero state. The two cases get different messages.
    if (b.empty()) {
        if (!db.QueryRow("SELECT 1 FROM Apuntes a WHERE a.ID = ? AND a.ID IN (" + sqlcond::lineasDeFusion() + ")", {linea})
                 .empty())
            return apunte + ansi(u8" es de la fusión de efectos de ese asiento, que sacó de cartera los efectos "
                                 u8"renegociados: no es una partida pendiente");
        return apunte + " es de un efecto en cartera: lo salda la cartera";
    }
    // The bill's own account decides receivable or payable. For example, "4310001" starts with
    // "43", giving tipo 1; "4010003" gives tipo 2.
    const std::string cuenta = sqlcond::allTrim(texto(b[1]));
    const int estado = static_cast<int>(b[3].deref().asInteger());
    const int tipo = cuenta.starts_with("43") || cuenta.starts_with("44") ? 1 : 2;
    const std::string enEstado = " en estado '" + nombreEstadoEfecto(texto(b[4]), estado, tipo) + "' en cartera";
    // ORDER BY b.ID <> ? puts the line itself first when it is a bill. In that case it is
    // described as the bill; otherwise the bill that generated it is named.
    if (b[0].deref().asInteger() == id) return apunte + " es un efecto" + enEstado + ": lo salda la cartera";
    return apunte + " es del efecto de la cuenta " + cuenta + " del asiento " +
           std::to_string(b[2].deref().asInteger()) + "," + enEstado + ": lo salda la cartera";
}

bool TContaServicios::DatasetRemesa(DataSet& ds, int operacion, std::int32_t desde, std::int32_t hasta,
                                    bool pendientes) {
    // Remittances of one operation whose date falls in the range. The same year fills the open
    // bounds as in NuevaRemesa.
    DataConnection& cn = conexionInformes();
    // A remittance stored without a date (files of earlier versions) is in
    // every range: it must stay reachable to be dated or deleted.
    std::string sql =
        "SELECT * FROM Remesas WHERE Operacion = ? AND (Fecha BETWEEN ? AND ? OR IFNULL(Fecha, '') = '')";
    // A remittance stays pending while any of its sent, collected or expired dates is still
    // missing.
    if (pendientes) sql += " AND (FecEnviada IS NULL OR FecCobrada IS NULL OR FecVencida IS NULL)";
    sql += " ORDER BY Fecha, RemesaID";
    RowSet rs = consulta(cn, sql,
                         {Value::integer(operacion), informes::fecha(desdeOInicio(desde, Periodo())),
                          informes::fecha(hastaOFin(hasta, Periodo()))});
    // The fields are taken from the result's own columns, so the set mirrors every column of
    // Remesas.
    Campos campos = camposDe(rs);
    return llena(ds, std::move(campos), std::move(rs));
}

// Wrapper that returns a new set even when filling fails; the bool result of the filling overload
// is dropped.
std::unique_ptr<DataSet> TContaServicios::DatasetRemesa(int operacion, std::int32_t desde, std::int32_t hasta,
                                                        bool pendientes) {
    auto ds = std::make_unique<DataSet>("DatasetRemesa");
    DatasetRemesa(*ds, operacion, desde, hasta, pendientes);
    return ds;
}

// The portfolio -------------------------------------------------------------------------------

bool TContaServicios::DatasetCartera(DataSet& ds, int tipo, std::int32_t fecIni, std::int32_t fecFin,
                                     std::int32_t vtoIni, std::int32_t vtoFin, bool pendientes,
                                     std::optional<int> tipoEfecto, std::optional<int> estado) {
    // Only tipo 1 filters receivables; any other value filters payables and names state 4 through
    // columnaEstadoEfecto.
    const bool cobros = tipo == 1;
    // One field per selected column, in the same order, because llenaEnOrden fills by position.
    Campos campos{num("Id", 10),           txt("Cuenta", 10),      txt("Nombre", 60),      dat("Fecha"),
                  txt("Diario", 1),        num("Asiento", 10),     txt("Concepto", 60),    txt("Tipo", 1),
                  num("Importe", 13, 2),   num("FPagoId", 10),     dat("FecVencim"),       dat("FecPago"),
                  num("EstadoId", 10),     lgc("Retenido"),        num("RemesaId", 10),    txt("FormPago", 20),
                  lgc("EfectoComercial"),  lgc("EfectoGirado"),    txt("TipoEfecto", 30),  txt("EstadoEfecto", 30)};
    Params p;
    std::string sql =
        "SELECT a.ID AS Id, a.Cuenta AS Cuenta, c.Nombre AS Nombre, a.Fecha AS Fecha, a.Diario AS Diario, "
        "a.Asiento AS Asiento, a.Concepto AS Concepto, a.Tipo AS Tipo, a.Importe AS Importe, "
        "a.FPagoID AS FPagoId, a.FecVencim AS FecVencim, a.FecPago AS FecPago, a.EstadoID AS EstadoId, "
        "a.Retenido AS Retenido, a.RemesaID AS RemesaId, f.Nombre AS FormPago, "
        "f.EfectoComercial AS EfectoComercial, f.EfectoGirado AS EfectoGirado, t.Nombre AS TipoEfecto, ";
    // Must come before filtroSeries and the date bounds: its possible "?" is in the SELECT list,
    // so its value has to be the first in `p`.
    sql += columnaEstadoEfecto(tipo, p);
    sql +=
        " FROM Apuntes a JOIN Cuentas c ON c.Codigo = a.Cuenta JOIN FormasDePago f ON f.FPagoID = a.FPagoID "
        "JOIN TipoEfectos t ON t.TipoEfectoID = f.TipoEfectoID JOIN EstadoEfectos e ON e.EstadoEfectoID = a.EstadoID "
        "WHERE a.FPagoID IS NOT NULL";
    filtroSeries(sql, p, "a.Cuenta", cobros);
    sql += " AND a.Fecha BETWEEN ? AND ? AND a.FecVencim BETWEEN ? AND ?";
    // These four date values follow the four series values, in the order of the two BETWEEN
    // clauses.
    for (std::int32_t d : {desdeOInicio(fecIni, Periodo()), hastaOFin(fecFin, Periodo()),
                           desdeOInicio(vtoIni, Periodo()), hastaOFin(vtoFin, Periodo())})
        p.push_back(informes::fecha(d));
    if (pendientes) sql += " AND a.FecPago IS NULL";
    // Each optional filter adds its placeholder and its value together, keeping `p` aligned with
    // the text.
    if (tipoEfecto) {
        sql += " AND f.TipoEfectoID = ?";
        p.push_back(Value::integer(*tipoEfecto));
    }
    if (estado) {
        sql += " AND a.EstadoID = ?";
        p.push_back(Value::integer(*estado));
    }
    sql += " ORDER BY a.Fecha, a.Asiento, a.ID";
    // Columns in field order: the amounts come rounded to the cent.
    return llenaEnOrden(ds, std::move(campos), conexion(oDSEmpresa_.get()).QueryArray(sql, p));
}

std::unique_ptr<DataSet> TContaServicios::DatasetCartera(int tipo, std::int32_t fecIni, std::int32_t fecFin,
                                                         std::int32_t vtoIni, std::int32_t vtoFin, bool pendientes,
                                                         std::optional<int> tipoEfecto, std::optional<int> estado) {
    auto ds = std::make_unique<DataSet>("DatasetCartera");
    DatasetCartera(*ds, tipo, fecIni, fecFin, vtoIni, vtoFin, pendientes, tipoEfecto, estado);
    return ds;
}

// Bill lines of one account in states 6 or 8, in date order. The constant 1 fills the Estado
// column for every row.
bool TContaServicios::DatasetCarteraFusion(DataSet& ds, std::string_view cuenta) {
    // Apuntes_Cuenta (Cuenta, Fecha): one account's lines in date order.
    Rows filas = conexion(oDSEmpresa_.get())
                     .QueryArray("SELECT ID, Asiento, Fecha, FecVencim, Importe, Concepto, 1 FROM Apuntes "
                                 "WHERE Cuenta = ? AND FPagoID IS NOT NULL AND EstadoID IN (6, 8) ORDER BY Fecha, ID",
                                 {Value::text(cuenta)});
    return llenaEnOrden(ds,
                        {num("Id", 10), num("Asiento", 10), dat("Fecha"), dat("FecVencim"), num("Importe", 13, 2),
                         txt("Concepto", 60), num("Estado", 1)},
                        std::move(filas));
}

// The configuration check ----------------------------------------------------------------------

bool TContaServicios::ValidaCartera(std::string& mensajes) {
    // Messages accumulate across every check. An empty string at the end means the configuration
    // passed.
    mensajes.clear();
    // Each account field yields at most one message: "not defined" when empty, otherwise "not
    // found" followed by the code when ExisteCuenta rejects it.
    auto cuenta = [&](std::string_view campo, std::u8string_view falta, std::u8string_view noExiste) {
        const std::string c = textoConfig(oRSConfig_, campo);
        if (c.empty())
            mensajes += ansi(falta) + kCrLf;
        else if (!ExisteCuenta(c))
            mensajes += ansi(noExiste) + c + kCrLf;
    };
    cuenta("CtaIngExtDevEfe", u8"No esta definida la cuenta contable para Ingresos extraordinarios por devolución de efectos",
           u8"No se encontró la cuenta contable para Ingresos extraordinarios por devolución de efectos ");
    cuenta("CtaIntDtoEfe", u8"No está definida la cuenta contable para Intereses por descuento de efectos",
           u8"No se encontró la cuenta contable para Intereses por descuento de efectos ");
    cuenta("CtaSerBcoSim", u8"No está definida la cuenta contable para servicios bancarios y similares",
           u8"No se encontró la cuenta contable para servicios bancarios y similares ");
    cuenta("CtaDeuEfeDes", u8"No está definida la cuenta contable para Deudas por efectos descontados",
           u8"No se encontró la cuenta contable para Deudas por efectos descontados ");

    // A closed configuration counts as type 0 and is reported as not defined.
    const std::int64_t tipoIva =
        oRSConfig_.IsOpen() ? oRSConfig_.FieldGet("TipIvaBco").deref().asInteger() : std::int64_t{0};
    if (tipoIva == 0)
        mensajes += ansi(u8"No está definido el tipo de IVA soportado para operaciones bancarias") + kCrLf;
    else if (!ExisteTipoIva(tipoIva))
        mensajes += ansi(u8"No se encontró el tipo de IVA soportado para operaciones bancarias") +
                    std::to_string(tipoIva) + kCrLf;

    // Every one of the 17 portfolio sub-accounts must exist as a grouping account; each missing
    // one adds a line with its prefix and name.
    for (const CuentaCartera& c : TEFECTOOPERCUENTAS())
        if (!ExisteCuentaAgrupacion(c.prefijo))
            mensajes += ansi(u8"No se encontra la cuenta de agrupación ") + c.prefijo + " (" + c.nombre + ")" + kCrLf;
    return mensajes.empty();
}

}  // namespace tallyra
