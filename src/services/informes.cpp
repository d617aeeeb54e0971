// Reads of the journal for the pages and reports: the daily journal and the
// working session, account statements, reconciliation candidates, invoice,
// account, third-party, payment-method and asset lists, the analytic search,
// the journal book and the portfolio listing. Each is one query over the
// journal with every value bound; the comments name the index it relies on.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/textmatch.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using namespace informes;

namespace {

// The columns of the daily journal and the working session, in this order.
Campos camposDiario() {
    return {num("ID", 10),          num("ASIENTO", 10),     txt("DIARIO", 1),      dat("FECHA"),
            txt("CUENTA", 10),      txt("CONCEPTO", 60),    txt("TIPO", 1),        num("IMPORTE", 13, 2),
            lgc("IVA"),             lgc("PUNTEO"),          txt("USERNAME", 15),   dat("FECVENCIM"),
            dat("FECPAGO"),         num("DOCUM", 10),       txt("NOMCTA", 60),     num("SALDOCTA", 13, 2),
            num("ESTADOID", 10, 2), num("COLOR", 10),       num("ETIQUETAS", 10),  lgc("NOTA")};
}

// The select list matching camposDiario over Apuntes a and Cuentas c;
// DOCUM and SALDOCTA are worked out on the rows.
constexpr const char* kSelectDiario =
    "SELECT a.ID AS ID, a.Asiento AS ASIENTO, a.Diario AS DIARIO, a.Fecha AS FECHA, a.Cuenta AS CUENTA, "
    "a.Concepto AS CONCEPTO, a.Tipo AS TIPO, a.Importe AS IMPORTE, a.Iva AS IVA, a.Punteo AS PUNTEO, "
    "a.Username AS USERNAME, a.FecVencim AS FECVENCIM, a.FecPago AS FECPAGO, 0 AS DOCUM, c.Nombre AS NOMCTA, "
    "0 AS SALDOCTA, a.EstadoID AS ESTADOID, a.Color AS COLOR, a.Etiquetas AS ETIQUETAS, a.Nota AS NOTA ";

enum ColDiario { kAsiento = 1, kFecha = 3, kCuenta = 4, kTipo = 6, kDocum = 13, kNomCta = 14, kSaldoCta = 15 };

// Puts each row's account's current balance in column `destino` (0 when it
// has none); given the name column of a left join with the chart, rows of
// accounts missing from the chart get 0 too.
void ponSaldos(DataConnection& cn, RowSet& rs, int cuenta, int destino, int nombre = -1) {
    std::set<std::string> cuentas;
    for (auto& cell : rs.rows->items) cuentas.insert(texto(fila(cell)[cuenta]));
    auto saldos = saldosActuales(cn, std::vector<std::string>(cuentas.begin(), cuentas.end()));
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        double s = 0;
        if (nombre < 0 || !r[nombre].isNil()) {
            auto it = saldos.find(texto(r[cuenta]));
            if (it != saldos.end()) s = it->second;
        }
        r[destino] = Value::number(s);
    }
}

std::string codigoDiario(int diario) {
    static const char* const kCodigos[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "C", "M", "R"};
    return diario >= 1 && diario <= 13 ? kCodigos[diario] : std::string();
}

}  // namespace

DataConnection& TContaServicios::conexionInformes() {
    conexion(oDSEmpresa_.get());
    if (!oConnEmpresa_) sinEmpresa();
    return *oConnEmpresa_;
}

// Daily journal and working session -------------------------------------------------

bool TContaServicios::DatasetDiario(DataSet& ds, std::int32_t& fecha, std::string_view diario, int direccion) {
    DataConnection& cn = conexionInformes();
    if (direccion != 0) {
        // The nearest date with lines: one seek in Apuntes_Diario (Diario, Fecha).
        std::string sql = direccion > 0 ? "SELECT MIN(Fecha) FROM Apuntes WHERE Diario = ? AND Fecha > ?"
                                        : "SELECT MAX(Fecha) FROM Apuntes WHERE Diario = ? AND Fecha < ?";
        RowSet rs = consulta(cn, sql, {Value::text(diario), informes::fecha(fecha)});
        std::optional<std::int32_t> otra;
        if (!rs.rows->items.empty()) otra = parseIso(texto(fila(rs.rows->items.front())[0]));
        if (otra)
            fecha = *otra;
        else
            interaction().beep();
    }
    // Apuntes_Diario (Diario, Fecha): the day's lines come in id order from the index.
    RowSet rs = consulta(cn,
                         std::string(kSelectDiario) +
                             "FROM Apuntes a JOIN Cuentas c ON c.Codigo = a.Cuenta "
                             "WHERE a.Diario = ? AND a.Fecha = ? ORDER BY a.ID",
                         {Value::text(diario), informes::fecha(fecha)});
    // DOCUM: the entries of the day numbered in line order.
    std::int64_t docum = 0;
    Value anterior;
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        if (docum == 0 || texto(r[kAsiento]) != texto(anterior)) ++docum;
        anterior = r[kAsiento];
        r[kDocum] = Value::integer(docum);
    }
    ponSaldos(cn, rs, kCuenta, kSaldoCta);
    return llena(ds, camposDiario(), std::move(rs));
}

bool TContaServicios::DatasetSesion(DataSet& ds) {
    DataConnection& cn = conexionInformes();
    // Apuntes_Usuario (Username, Asiento): this user's entries above the mark, in order.
    RowSet rs = consulta(cn,
                         std::string(kSelectDiario) +
                             "FROM Apuntes a LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta "
                             "WHERE a.Username = ? AND a.Asiento > ? ORDER BY a.Asiento, a.ID",
                         {Value::text(cUserName), Value::integer(nUltAsiento)});
    // DOCUM: an entry takes the previous entry's number plus one, or 1 when
    // its date or the side of its first line differs from the previous one's.
    std::int64_t docum = 0;
    std::string asiento, fechaAnt, tipoAnt;
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        std::string a = texto(r[kAsiento]);
        if (docum == 0 || a != asiento) {
            std::string f = texto(r[kFecha]), t = texto(r[kTipo]);
            docum = docum == 0 || f != fechaAnt || t != tipoAnt ? 1 : docum + 1;
            asiento = a;
            fechaAnt = f;
            tipoAnt = t;
        }
        r[kDocum] = Value::integer(docum);
    }
    ponSaldos(cn, rs, kCuenta, kSaldoCta, kNomCta);
    return llena(ds, camposDiario(), std::move(rs));
}

bool TContaServicios::DatasetPorListaIds(DataSet& ds, const std::vector<std::int64_t>& ids) {
    DataConnection& cn = conexionInformes();
    Campos campos{num("ID", 10),          dat("Fecha"),      txt("Cuenta", 10), txt("Concepto", 60),   txt("Tipo", 1),
                  num("Importe", 13, 2),  dat("FecVencim"),  txt("NomCta", 60), num("SaldoCta", 13, 2),
                  num("EstadoId", 10, 2), num("Color", 10),  num("Etiquetas", 10), lgc("Nota")};
    ds.SetName("DatasetPorListaIds");
    RowSet rs;
    if (!ids.empty()) {
        std::vector<Value> params;
        for (std::int64_t id : ids) params.push_back(Value::integer(id));
        // The lines by their key.
        rs = consulta(cn,
                      "SELECT a.ID, a.Fecha, a.Cuenta, a.Concepto, a.Tipo, a.Importe, a.FecVencim, c.Nombre AS NomCta, "
                      "0 AS SaldoCta, a.EstadoID AS EstadoId, a.Color, a.Etiquetas, a.Nota "
                      "FROM Apuntes a LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta WHERE a.ID IN (" +
                          sqlcond::placeholders(ids.size()) + ") ORDER BY a.Fecha, a.ID",
                      params);
        ponSaldos(cn, rs, 2, 8, 7);
    }
    return llena(ds, std::move(campos), std::move(rs));
}

// Account statements ---------------------------------------------------------------------

// Apuntes_Extracto (Cuenta, Fecha, Asiento, ID, then every column read here): the
// range in date order, only entries of one day sorted by number, without a
// seek into the table per line.
#define TALLYRA_COLUMNAS_EXTRACTO                                                                  \
    "SELECT Fecha AS FECHA, Diario AS DIARIO, Asiento AS ASIENTO, Concepto AS CONCEPTO, "          \
    "Tipo AS TIPO, Importe AS IMPORTE, 0 AS SALDO, Punteo AS PUNTEO, FecVencim AS FECVENCIM, "     \
    "FecPago AS FECPAGO, ID, Color AS COLOR, Etiquetas AS ETIQUETAS, Iva AS IVA, Nota AS NOTA "    \
    "FROM Apuntes "
const char* const TContaServicios::kSqlExtracto =
    TALLYRA_COLUMNAS_EXTRACTO "WHERE Cuenta = ? AND Fecha BETWEEN ? AND ? ORDER BY Fecha, Asiento, ID";

namespace {

// The lines after the last one read (its date, entry and id), the same index range.
constexpr const char* kSqlExtractoSigue =
    TALLYRA_COLUMNAS_EXTRACTO "WHERE Cuenta = ? AND Fecha <= ? AND (Fecha, Asiento, ID) > (?, ?, ?) "
                              "ORDER BY Fecha, Asiento, ID LIMIT ?";
#undef TALLYRA_COLUMNAS_EXTRACTO

Fila filaSaldoAnterior(std::int32_t desde, double anterior) {
    return {Value::date(desde - 1), Value::text("-"), Value::integer(0), Value::text("Saldo anterior ..."),
            Value::text("-"), Value::number(anterior), Value::number(anterior), Value::logical(false),
            Value::emptyDate(), Value::emptyDate(), Value::integer(0), Value::integer(0),
            Value::integer(0), Value::logical(false), Value::logical(false)};
}

// The running balance: every row adds its amount, a credit subtracts it.
double ponSaldo(Fila& r, double saldo) {
    double importe = numero(r[5]);
    const Value& tipo = r[4].deref();
    saldo = Round(tipo.isText() && tipo.asText() == "H" ? saldo - importe : saldo + importe, 2);
    r[6] = Value::number(saldo);
    return saldo;
}

Campos camposExtracto() {
    return {dat("FECHA"),         txt("DIARIO", 1),    num("ASIENTO", 10),   txt("CONCEPTO", 60), txt("TIPO", 1),
            num("IMPORTE", 13, 2), num("SALDO", 13, 2), lgc("PUNTEO"),        dat("FECVENCIM"),    dat("FECPAGO"),
            num("ID", 10),         num("COLOR", 10),    num("ETIQUETAS", 10), lgc("IVA"),          lgc("NOTA")};
}

}  // namespace

bool TContaServicios::DatasetExtracto(DataSet& ds, std::string_view cuenta, std::int32_t desde, std::int32_t hasta) {
    DataConnection& cn = conexionInformes();
    desde = desdeOInicio(desde, Periodo());
    hasta = hastaOFin(hasta, Periodo());
    Campos campos = camposExtracto();

    // The balance before the first date, from 1 January of its year: the
    // opening entry is dated 1 January, so a statement from that day lists it.
    double anterior = GetSaldoAnteriorCuenta(cuenta, desde);

    RowSet rs = consulta(cn, kSqlExtracto, {Value::text(cuenta), fecha(desde), fecha(hasta)});
    rs.rows->items.insert(rs.rows->items.begin(), Value::array(filaSaldoAnterior(desde, anterior)));
    double saldo = 0;
    for (auto& cell : rs.rows->items) saldo = ponSaldo(fila(cell), saldo);
    return llena(ds, std::move(campos), std::move(rs));
}

bool TContaServicios::DatasetExtractoPorPartes(DataSet& ds, std::string_view cuenta, std::int32_t desde,
                                               std::int32_t hasta, long lote) {
    DataConnection& cn = conexionInformes();
    desde = desdeOInicio(desde, Periodo());
    hasta = hastaOFin(hasta, Periodo());
    lote = std::max(lote, 1L);
    const double anterior = GetSaldoAnteriorCuenta(cuenta, desde);
    RowSet rs = consulta(cn, std::string(kSqlExtracto) + " LIMIT ?",
                         {Value::text(cuenta), fecha(desde), fecha(hasta), Value::integer(lote)});
    const bool hayMas = static_cast<long>(rs.rows->items.size()) == lote;
    rs.rows->items.insert(rs.rows->items.begin(), Value::array(filaSaldoAnterior(desde, anterior)));
    double saldo = 0;
    for (auto& cell : rs.rows->items) saldo = ponSaldo(fila(cell), saldo);
    const bool alguna = llena(ds, camposExtracto(), std::move(rs));
    if (!hayMas) return alguna;
    // The next lines follow the last one read, the balance carried on from it.
    struct Sigue {
        std::string cuenta;
        std::int32_t hasta;
        long lote;
        double saldo;
    };
    auto s = std::make_shared<Sigue>(Sigue{std::string(cuenta), hasta, lote, saldo});
    const int pFecha = ds.FieldPos("FECHA"), pAsiento = ds.FieldPos("ASIENTO"), pId = ds.FieldPos("ID");
    ds.SetMore([this, s, pFecha, pAsiento, pId](DataSet& d) {
        if (d.viewSize() == 0) return false;
        const DataSet::Row& ultima = d.viewRow(d.viewSize() - 1);
        RowSet mas;
        try {
            mas = consulta(conexionInformes(), kSqlExtractoSigue,
                           {Value::text(s->cuenta), fecha(s->hasta), Value::date(ultima[pFecha - 1].deref().asDay()),
                            Value::integer(ultima[pAsiento - 1].deref().asInteger()),
                            Value::integer(ultima[pId - 1].deref().asInteger()), Value::integer(s->lote)});
        } catch (const std::exception&) {
            return false;  // the company closed meanwhile: what was read stays
        }
        std::vector<DataSet::Row> filas;
        filas.reserve(mas.rows->items.size());
        for (auto& cell : mas.rows->items) {
            s->saldo = ponSaldo(fila(cell), s->saldo);
            filas.push_back(std::move(fila(cell)));
        }
        const bool quedan = static_cast<long>(filas.size()) == s->lote;
        d.AppendRows(std::move(filas));
        return quedan;
    });
    return alguna;
}

std::pair<std::int64_t, std::int64_t> TContaServicios::TotalesExtracto(std::string_view cuenta, std::int32_t desde,
                                                                       std::int32_t hasta) {
    DataConnection& cn = conexionInformes();
    desde = desdeOInicio(desde, Periodo());
    hasta = hastaOFin(hasta, Periodo());
    std::pair<std::int64_t, std::int64_t> t{0, 0};
    if (desde > hasta) return t;
    auto suma = [&t](const RowSet& rs) {
        if (rs.rows->items.empty()) return;
        const Fila& r = fila(rs.rows->items.front());
        t.first += std::llround(numero(r[0]));
        t.second += std::llround(numero(r[1]));
    };
    // Whole cents line by line, as the rows would add up.
    auto lineas = [&](std::int32_t de, std::int32_t a) {
        if (de <= a)
            suma(consulta(cn,
                          "SELECT sum(CASE WHEN Tipo = 'D' THEN round(Importe * 100) ELSE 0 END), "
                          "sum(CASE WHEN Tipo = 'H' THEN round(Importe * 100) ELSE 0 END) "
                          "FROM Apuntes WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?",
                          {Value::text(cuenta), fecha(de), fecha(a)}));
    };
    // The whole months inside the range (as year * 12 + month - 1) come from
    // Saldos, whose triggers keep each month's sums of the lines to the cent
    // (Saldos_Sumas: a few rows of the account instead of all its lines);
    // the days of a month cut by either end are summed from the lines.
    const Ymd d = fromDayNumber(desde), h = fromDayNumber(hasta);
    const int primero = d.year * 12 + d.month - 1 + (d.day == 1 ? 0 : 1);
    const int ultimo = h.year * 12 + h.month - 1 - (h.day == daysInMonth(h.year, h.month) ? 0 : 1);
    if (primero > ultimo) {
        lineas(desde, hasta);
        return t;
    }
    const std::int32_t inicio = dayNumber(primero / 12, primero % 12 + 1, 1);
    const std::int32_t fin = dayNumber(ultimo / 12, ultimo % 12 + 1, daysInMonth(ultimo / 12, ultimo % 12 + 1));
    lineas(desde, inicio - 1);
    suma(consulta(cn,
                  "SELECT sum(round(Debe * 100)), sum(round(Haber * 100)) FROM Saldos "
                  "WHERE Cuenta = ? AND Periodo BETWEEN ? AND ? AND Mes BETWEEN 1 AND 12 "
                  "AND Periodo * 12 + Mes - 1 BETWEEN ? AND ?",
                  {Value::text(cuenta), Value::integer(primero / 12), Value::integer(ultimo / 12),
                   Value::integer(primero), Value::integer(ultimo)}));
    lineas(fin + 1, hasta);
    return t;
}

std::unique_ptr<DataSet> TContaServicios::ListadoExtracto(std::string_view primera, std::string_view ultima,
                                                          std::int32_t desde, std::int32_t hasta) {
    DataConnection& cn = conexionInformes();
    std::string sql =
        "SELECT a.Cuenta, c.Nombre, a.Fecha, a.Diario, a.Asiento, a.Concepto, a.Tipo, a.Importe, a.Color "
        "FROM Apuntes a JOIN Cuentas c ON c.Codigo = a.Cuenta WHERE a.Fecha BETWEEN ? AND ?";
    std::vector<Value> params{fecha(desdeOInicio(desde, Periodo())), fecha(hastaOFin(hasta, Periodo()))};
    if (!primera.empty()) {
        sql += " AND a.Cuenta >= ?";
        params.push_back(Value::text(primera));
    }
    if (!ultima.empty()) {
        sql += " AND a.Cuenta <= ?";
        params.push_back(Value::text(ultima));
    }
    // Apuntes_Cuenta (Cuenta, Fecha) gives account and date order.
    sql += " ORDER BY a.Cuenta, a.Fecha, a.Asiento, a.ID";
    RowSet rs = consulta(cn, sql, params);
    auto ds = std::make_unique<DataSet>("ListadoExtracto");
    Campos campos = camposDe(rs);
    llena(*ds, std::move(campos), std::move(rs));
    return ds;
}

// Reconciliation candidates -----------------------------------------------------------------

namespace {

Campos camposConc() {
    return {num("ID", 10),          dat("FECHA"),   txt("CUENTA", 10),      txt("CONCEPTO", 60),
            num("IMPORTE", 13, 2),  lgc("PUNTEO"),  num("IMPORTE2", 13, 2), txt("NOMCTA", 60),
            num("SALDOCTA", 13, 2), lgc("PUNTEO2"), dat("FECVENCIM"),       num("ASIENTO", 10)};
}

constexpr const char* kSelectConc =
    "SELECT a.ID AS ID, a.Fecha AS FECHA, a.Cuenta AS CUENTA, a.Concepto AS CONCEPTO, a.Importe AS IMPORTE, "
    "0 AS PUNTEO, a.Importe AS IMPORTE2, c.Nombre AS NOMCTA, 0 AS SALDOCTA, a.Punteo AS PUNTEO2, "
    "a.FecVencim AS FECVENCIM, a.Asiento AS ASIENTO "
    "FROM Apuntes a JOIN Cuentas c ON c.Codigo = a.Cuenta ";

}  // namespace

bool TContaServicios::DatasetConcCuenta(DataSet& ds, std::string_view cuenta, std::string_view tipo, bool todos) {
    DataConnection& cn = conexionInformes();
    std::string sql = std::string(kSelectConc) + "WHERE a.Tipo = ?";
    std::vector<Value> params{Value::text(tipo)};
    // Apuntes_Cuenta (Cuenta, Fecha): one account, or the customer (43) or
    // supplier (40, 41) accounts as one range of codes.
    if (!cuenta.empty()) {
        sql += " AND a.Cuenta = ?";
        params.push_back(Value::text(cuenta));
    } else {
        Prefijo p = tipo == "D" ? prefijo("43") : Prefijo{"40", "42"};
        sql += " AND a.Cuenta >= ? AND a.Cuenta < ?";
        params.push_back(Value::text(p.desde));
        params.push_back(Value::text(p.hasta));
    }
    if (!todos) sql += " AND a.Punteo = 0";
    sql += " AND " + sqlcond::fueraDeCartera("a");
    // The index's own order, so the list comes the same way every time.
    sql += " ORDER BY a.Cuenta, a.Fecha, a.ID";
    RowSet rs = consulta(cn, sql, params);
    ponSaldos(cn, rs, 2, 8);
    return llena(ds, camposConc(), std::move(rs));
}

bool TContaServicios::DatasetConcImporte(DataSet& ds, double importe, std::string_view tipo, bool todos) {
    DataConnection& cn = conexionInformes();
    // Apuntes_Cuenta (Cuenta, Fecha) narrows to the accounts of group 4; the
    // amount is compared at cents.
    std::string sql = std::string(kSelectConc) +
                      "WHERE a.Cuenta >= '4' AND a.Cuenta < '5' AND a.Tipo = ? AND abs(a.Importe - ?) < 0.005";
    if (!todos) sql += " AND a.Punteo = 0";
    sql += " AND " + sqlcond::fueraDeCartera("a");
    sql += " ORDER BY a.Fecha, a.ID";
    RowSet rs = consulta(cn, sql, {Value::text(tipo), Value::number(Round(importe, 2))});
    ponSaldos(cn, rs, 2, 8);
    return llena(ds, camposConc(), std::move(rs));
}

// Lists --------------------------------------------------------------------------------------

bool TContaServicios::DatasetFacturas(DataSet& ds, std::string_view tipo, std::int32_t desde, std::int32_t hasta) {
    DataConnection& cn = conexionInformes();
    Campos campos{num("ASIENTO", 10), dat("FECHA"),      num("SUJETO", 10),    txt("NOMBRE", 60),
                  txt("NUMDOC", 15),  num("BASE", 13, 2), num("CUOTAS", 13, 2), num("TOTALFAC", 13, 2),
                  txt("CODIVAS", 10), txt("CTASUJETO", 10)};
    // Facturas_Fecha (Tipo, Fecha): one kind in a date range.
    RowSet rs = consulta(
        cn,
        "SELECT f.Asiento AS ASIENTO, f.Fecha AS FECHA, f.Sujeto AS SUJETO, t.Nombre AS NOMBRE, f.NumDoc AS NUMDOC, "
        "round(f.Base1 + f.Base2 + f.Base3, 2) AS BASE, "
        "round(f.Iva1 + f.Iva2 + f.Iva3 + f.Rec1 + f.Rec2 + f.Rec3, 2) AS CUOTAS, "
        "round(f.Base1 + f.Base2 + f.Base3 + f.Iva1 + f.Iva2 + f.Iva3 + f.Rec1 + f.Rec2 + f.Rec3, 2) AS TOTALFAC, "
        "CAST(f.CodIva1 AS TEXT) || CASE WHEN f.CodIva2 > 0 THEN ',' || f.CodIva2 ELSE '' END "
        "|| CASE WHEN f.CodIva3 > 0 THEN ',' || f.CodIva3 ELSE '' END AS CODIVAS, f.CtaSujeto AS CTASUJETO "
        "FROM Facturas f LEFT JOIN Terceros t ON t.Codigo = f.Sujeto "
        "WHERE f.Tipo = ? AND f.Fecha BETWEEN ? AND ? ORDER BY f.Fecha, f.Asiento",
        {Value::text(tipo), fecha(desdeOInicio(desde, Periodo())), fecha(hastaOFin(hasta, Periodo()))});
    return llena(ds, std::move(campos), std::move(rs));
}

std::unique_ptr<DataSet> TContaServicios::DatasetFacturas(std::string_view tipo, std::int32_t desde,
                                                          std::int32_t hasta) {
    auto ds = std::make_unique<DataSet>();
    DatasetFacturas(*ds, tipo, desde, hasta);
    return ds;
}

bool TContaServicios::DatasetCuentas(DataSet& ds) {
    RowSet rs = consulta(conexionInformes(),
                         "SELECT Codigo AS CODIGO, Nombre AS NOMBRE, Tipo AS TIPO FROM Cuentas ORDER BY Codigo");
    return llena(ds, {txt("CODIGO", 10), txt("NOMBRE", 60), txt("TIPO", 1)}, std::move(rs));
}

std::unique_ptr<DataSet> TContaServicios::DatasetCuentas() {
    auto ds = std::make_unique<DataSet>();
    DatasetCuentas(*ds);
    return ds;
}

bool TContaServicios::DatasetTerceros(DataSet& ds) {
    RowSet rs = consulta(conexionInformes(), "SELECT * FROM Terceros ORDER BY Codigo");
    Campos campos = camposDe(rs);
    return llena(ds, std::move(campos), std::move(rs));
}

std::unique_ptr<DataSet> TContaServicios::ListadoFormasDePago() {
    RowSet rs = consulta(conexionInformes(),
                         "SELECT f.*, t.Nombre AS TipoEfecto FROM FormasDePago f "
                         "JOIN TipoEfectos t ON t.TipoEfectoID = f.TipoEfectoID ORDER BY f.FPagoID");
    auto ds = std::make_unique<DataSet>("ListadoFormasDePago");
    Campos campos = camposDe(rs);
    llena(*ds, std::move(campos), std::move(rs));
    return ds;
}

std::unique_ptr<DataSet> TContaServicios::ListadoActivos() {
    // ActivosApuntes_Activo (Activo, Periodo): each asset's rows.
    RowSet rs = consulta(conexionInformes(),
                         "SELECT a.Id, a.Nombre, a.FechaCompra, a.ValorCompra, a.ValorResidual, "
                         "IFNULL((SELECT SUM(p.Importe) FROM ActivosApuntes p "
                         "WHERE p.Activo = a.Id AND IFNULL(p.Asiento, 0) <> 0), 0) AS Amortizado, "
                         "a.Tipo, t.Nombre AS DesTipo "
                         "FROM Activos a JOIN ActivosTipo t ON t.ActivoID = a.Tipo ORDER BY a.Tipo, a.Id");
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        r[5] = Value::number(Round(numero(r[5]), 2));
    }
    Campos campos = camposDe(rs);
    campos[5] = num("Amortizado", 13, 2);
    auto ds = std::make_unique<DataSet>("ListadoActivos");
    llena(*ds, std::move(campos), std::move(rs));
    return ds;
}

// Analytic search -------------------------------------------------------------------------------

namespace {

// The runs of ASCII characters of a text, split at its other bytes.
std::vector<std::string> tramosAscii(const std::string& texto) {
    std::vector<std::string> out(1);
    for (char c : texto) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out.back() += c;
        } else if (!out.back().empty()) {
            out.emplace_back();
        }
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

}  // namespace

bool TContaServicios::DatasetAnalitica(DataSet& ds, const CriteriosAnalitica& k) {
    DataConnection& cn = conexionInformes();
    Campos campos{dat("FECHA"),        txt("DIARIO", 1), num("ASIENTO", 10),    txt("CUENTA", 10), txt("NOMBRE", 60),
                  txt("CONCEPTO", 60), txt("TIPO", 1),   num("IMPORTE", 13, 2), lgc("PUNTEO"),     num("COLOR", 10)};
    std::string sql =
        "SELECT a.Fecha AS FECHA, a.Diario AS DIARIO, a.Asiento AS ASIENTO, a.Cuenta AS CUENTA, c.Nombre AS NOMBRE, "
        "a.Concepto AS CONCEPTO, a.Tipo AS TIPO, a.Importe AS IMPORTE, a.Punteo AS PUNTEO, a.Color AS COLOR "
        "FROM Apuntes a LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta WHERE a.Fecha BETWEEN ? AND ?";
    std::vector<Value> params{fecha(desdeOInicio(k.fecIni, Periodo())), fecha(hastaOFin(k.fecFin, Periodo()))};
    // Which index serves depends on the criteria: an account range reads
    // Apuntes_Cuenta (Cuenta, Fecha), a journal Apuntes_Diario (Diario,
    // Fecha); with dates alone (usually the whole year) the journal is read
    // through once in table order.
    std::string ctaIni = sqlcond::allTrim(k.ctaIni), ctaFin = sqlcond::allTrim(k.ctaFin);
    if (!ctaIni.empty() || !ctaFin.empty()) {
        sql += " AND a.Cuenta BETWEEN ? AND ?";
        params.push_back(Value::text(ctaIni.empty() ? "1" : ctaIni));
        params.push_back(Value::text(ctaFin.empty() ? "9999999999" : ctaFin));
    }
    if (k.impIni != 0 || k.impFin != 0) {
        sql += " AND a.Importe BETWEEN ? AND ?";
        params.push_back(Value::number(k.impIni != 0 ? k.impIni : 0));
        params.push_back(Value::number(k.impFin != 0 ? k.impFin : 99999999.99));
    }
    if (k.tipo == 1 || k.tipo == 2) {
        sql += " AND a.Tipo = ?";
        params.push_back(Value::text(k.tipo == 1 ? "D" : "H"));
    }
    if (std::string diario = codigoDiario(k.diario); !diario.empty()) {
        sql += " AND a.Diario = ?";
        params.push_back(Value::text(diario));
    }
    if (!k.etiquetas.empty()) {
        // The entry's labels by the key of ApuntesEtiquetas (Asiento, Etiqueta);
        // EXISTS lists a line once however many of the labels its entry has.
        sql += " AND EXISTS (SELECT 1 FROM ApuntesEtiquetas e WHERE e.Asiento = a.Asiento AND e.Etiqueta IN (" +
               sqlcond::placeholders(k.etiquetas.size()) + "))";
        for (const auto& e : k.etiquetas) params.push_back(Value::text(e));
    }
    // The text is matched below, case-blind over the code page's accented
    // letters too, which SQLite's upper() leaves alone. Its plain-ASCII runs
    // must each be in the description whatever the letters between them, so
    // they narrow the read in the database first.
    for (const std::string& tramo : tramosAscii(k.texto)) {
        sql += " AND instr(upper(a.Concepto), upper(?)) > 0";
        params.push_back(Value::text(tramo));
    }
    if (k.color > 1) {
        sql += " AND a.Color = ?";
        params.push_back(Value::integer(k.color - 1));
    }
    sql += " ORDER BY a.Fecha, a.Diario, a.Asiento, a.ID";
    RowSet rs = consulta(cn, sql, params);
    if (!k.texto.empty()) {
        // A plain search for the text: "%" and "_" stand for themselves.
        auto& filas = rs.rows->items;
        filas.erase(std::remove_if(filas.begin(), filas.end(),
                                   [&k](auto& cell) { return !containsNoCase(texto(fila(cell)[5]), k.texto); }),
                    filas.end());
    }
    return llena(ds, std::move(campos), std::move(rs));
}

// Journal book --------------------------------------------------------------------------------------

std::unique_ptr<DataSet> TContaServicios::ListadoDiario(std::int32_t desde, std::int32_t hasta,
                                                        std::string_view diario) {
    DataConnection& cn = conexionInformes();
    Campos campos{num("ASIENTO", 10), txt("DIARIO", 1),      dat("FECHA"),     txt("CUENTA", 10), txt("CONCEPTO", 60),
                  txt("TIPO", 1),     num("IMPORTE", 13, 2), num("DOCUM", 10), txt("NOMCTA", 60), num("COLOR", 10)};
    // Apuntes_Diario (Diario, Fecha): the journal's range in date order. The
    // accounts' names are read below, once for each account, rather than
    // joined to every line.
    RowSet rs = consulta(cn,
                         "SELECT a.Asiento AS ASIENTO, a.Diario AS DIARIO, a.Fecha AS FECHA, a.Cuenta AS CUENTA, "
                         "a.Concepto AS CONCEPTO, a.Tipo AS TIPO, a.Importe AS IMPORTE, 0 AS DOCUM, "
                         "NULL AS NOMCTA, a.Color AS COLOR "
                         "FROM Apuntes a "
                         "WHERE a.Diario = ? AND a.Fecha BETWEEN ? AND ? ORDER BY a.Fecha, a.Asiento, a.ID",
                         {Value::text(diario), fecha(desdeOInicio(desde, Periodo())),
                          fecha(hastaOFin(hasta, Periodo()))});
    // Each account's name (nil when Cuentas lacks it, as the outer join gave),
    // shared by the account's lines.
    std::unordered_map<std::string, Value> nombres;
    std::vector<Value> codigos;
    std::vector<const Value*> nombreDe(rs.rows->items.size(), nullptr);  // each line's, in the map
    for (std::size_t i = 0; i < nombreDe.size(); ++i) {
        const Value& c = fila(rs.rows->items[i])[3];
        if (!c.isText()) continue;
        auto [it, nueva] = nombres.try_emplace(c.asText());
        if (nueva) codigos.push_back(c);
        nombreDe[i] = &it->second;
    }
    constexpr std::size_t kTanda = 500;
    for (std::size_t i = 0; i < codigos.size(); i += kTanda) {
        std::vector<Value> tanda(codigos.begin() + static_cast<std::ptrdiff_t>(i),
                                 codigos.begin() + static_cast<std::ptrdiff_t>(std::min(codigos.size(), i + kTanda)));
        RowSet leidas = consulta(cn, "SELECT Codigo, Nombre FROM Cuentas WHERE Codigo IN (" +
                                         sqlcond::placeholders(tanda.size()) + ")",
                                 tanda);
        for (auto& cell : leidas.rows->items) {
            Fila& n = fila(cell);
            if (!n[0].isText()) continue;
            if (auto it = nombres.find(n[0].asText()); it != nombres.end()) it->second = n[1];
        }
    }
    for (std::size_t i = 0; i < nombreDe.size(); ++i)
        if (nombreDe[i]) fila(rs.rows->items[i])[8] = *nombreDe[i];
    // DOCUM numbers the entries of each date. The previous line's values are
    // compared where they stand, as their texts would compare.
    auto mismoTexto = [](const Value& a, const Value& b) {
        const Value& x = a.deref();
        const Value& y = b.deref();
        if (x.isText() && y.isText()) return x.asText() == y.asText();
        auto entero = [](const Value& v) {
            return v.isNumber() && v.asNumber() == std::floor(v.asNumber()) && std::fabs(v.asNumber()) < 1e15;
        };
        if (entero(x) && entero(y)) return x.asNumber() == y.asNumber();
        auto esFecha = [](const Value& v) { return v.isDate() || v.isTimestamp(); };
        if (esFecha(x) && esFecha(y)) return x.asDay() == y.asDay();
        return texto(x) == texto(y);
    };
    static const Value vacio = Value::text(std::string());
    std::int64_t docum = 0;
    const Value* dia = &vacio;
    const Value* asiento = &vacio;
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        if (!mismoTexto(r[2], *dia)) {
            docum = 1;
        } else if (!mismoTexto(r[0], *asiento)) {
            ++docum;
        }
        dia = &r[2];
        asiento = &r[0];
        r[7] = Value::integer(docum);
    }
    auto ds = std::make_unique<DataSet>("ListadoDiario");
    llena(*ds, std::move(campos), std::move(rs));
    return ds;
}

// Portfolio listing ---------------------------------------------------------------------------------

std::unique_ptr<DataSet> TContaServicios::ListadoCartera(const CriteriosCartera& k) {
    DataConnection& cn = conexionInformes();
    std::string sql =
        "SELECT a.Cuenta, c.Nombre, a.Fecha, a.Diario, a.Asiento, a.Concepto, a.Tipo, a.Importe, a.FPagoID, "
        "a.FecVencim, a.FecPago, a.Retenido, f.Nombre AS FormPago, t.Nombre AS TipoEfecto, ";
    std::vector<Value> params;
    sql += columnaEstadoEfecto(k.tipo, params);
    sql +=
        " FROM Apuntes a JOIN Cuentas c ON c.Codigo = a.Cuenta "
        "JOIN FormasDePago f ON f.FPagoID = a.FPagoID "
        "JOIN TipoEfectos t ON t.TipoEfectoID = f.TipoEfectoID "
        "JOIN EstadoEfectos e ON e.EstadoEfectoID = a.EstadoID "
        "WHERE a.FPagoID IS NOT NULL";
    // Apuntes_Cuenta (Cuenta, Fecha): the two account prefixes as two ranges.
    Prefijo p1 = prefijo(k.tipo == 1 ? "4300" : "4000"), p2 = prefijo(k.tipo == 1 ? "4400" : "4100");
    sql += " AND ((a.Cuenta >= ? AND a.Cuenta < ?) OR (a.Cuenta >= ? AND a.Cuenta < ?))";
    for (const auto& s : {p1.desde, p1.hasta, p2.desde, p2.hasta}) params.push_back(Value::text(s));
    sql += " AND a.Fecha BETWEEN ? AND ? AND a.FecVencim BETWEEN ? AND ?";
    params.push_back(fecha(desdeOInicio(k.fecIni, Periodo())));
    params.push_back(fecha(hastaOFin(k.fecFin, Periodo())));
    params.push_back(fecha(desdeOInicio(k.vtoIni, Periodo())));
    params.push_back(fecha(hastaOFin(k.vtoFin, Periodo())));
    // A renegotiated bill is owed through the new ones that replace it.
    if (!k.incluirPagados) sql += " AND a.FecPago IS NULL AND a.EstadoID <> 9";
    if (!k.estados.empty()) {
        sql += " AND a.EstadoID IN (" + sqlcond::placeholders(k.estados.size()) + ")";
        for (auto id : k.estados) params.push_back(Value::integer(id));
    }
    if (!k.tiposEfecto.empty()) {
        sql += " AND f.TipoEfectoID IN (" + sqlcond::placeholders(k.tiposEfecto.size()) + ")";
        for (auto id : k.tiposEfecto) params.push_back(Value::integer(id));
    }
    if (k.soloRetenidos) sql += " AND a.Retenido = 1";
    std::string orden = k.orden == 2 ? "a.FecVencim" : "a.Fecha";
    if (k.subtotal == 1) orden = "a.Cuenta, " + orden;
    if (k.subtotal == 2) orden = "a.FPagoID, " + orden;
    sql += " ORDER BY " + orden + ", a.Asiento, a.ID";
    RowSet rs = consulta(cn, sql, params);
    Campos campos = camposDe(rs);
    if (int c = columna(rs, "EstadoEfecto"); c >= 0) campos[static_cast<std::size_t>(c)] = txt("EstadoEfecto", 30);
    auto ds = std::make_unique<DataSet>("ListadoCartera");
    llena(*ds, std::move(campos), std::move(rs));
    return ds;
}

}  // namespace tallyra
