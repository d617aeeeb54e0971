/*
 * Backs the withholdings register page, its entry dialog, its book and the payee-key list.
 * ListaRetenciones opens one type's rows for a date range on the company database and marks
 * Retenciones, keyed by Asiento, as the table its edits go back to. The dialog helpers act on that
 * list's pending row: defaults, quota, a negative number for hand-typed rows, then the Aceptar
 * checks. FilasLibroRetenciones runs its own filtered query into plain structs, which
 * InformeRetenciones copies and turns into a grouped report. LeePerceptores reads the key
 * catalogue from the general database, opening General.db itself when needed.
 */
#include "invoices/retenciones.h"

#include <filesystem>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/sqliteconnection.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/datefuncs.h"

namespace tallyra {

namespace {

std::string recorta(std::string_view s) { return sqlcond::allTrim(s); }

// Values that are not text, null included, read as an empty string.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

// The number a code field holds: its leading digits (none: 0).
std::int64_t codigo(std::string_view s) {
    std::int64_t n = 0;
    std::size_t i = s.find_first_not_of(' ');
    for (; i != std::string_view::npos && i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000000LL; ++i)
        n = n * 10 + (s[i] - '0');
    return n;
}

}  // namespace

// The list ------------------------------------------------------------------------------------------------

ListaRetenciones::ListaRetenciones(TContaServicios& srv) : srv_(srv) {
    // The range covers the whole fiscal year, 1 January to 31 December of the service's period.
    const int periodo = srv_.Periodo();
    dDesde = dayNumber(periodo, 1, 1);
    dHasta = dayNumber(periodo, 12, 31);
}

ListaRetenciones::~ListaRetenciones() = default;

bool ListaRetenciones::Carga() {
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds) return false;
    // The connection is reused and rebuilt only when the company data source it was built on is no
    // longer the current one.
    if (!conn_ || &conn_->source() != ds) conn_ = std::make_unique<SQLiteConnection>(*ds);
    // A row whose third party has gone stays in the list (it can still be
    // corrected or deleted).
    const bool ok = oRSMain.OpenQuery(
        *conn_,
        "SELECT r.Asiento, r.Tipo, r.Fecha, r.Sujeto, t.Nombre AS Nombre, r.BaseIrpf, r.PorIrpf, r.CuotaIrpf, "
        "t.ClaveIrpf AS Clave FROM Retenciones r LEFT JOIN Terceros t ON t.Codigo = r.Sujeto "
        "WHERE r.Tipo = ? AND r.Fecha BETWEEN ? AND ? ORDER BY r.Fecha, r.Asiento",
        {Value::integer(nTipo), Value::date(dDesde), Value::date(dHasta)});
    // Edits made through the list are written to Retenciones, matched on Asiento.
    oRSMain.SetUpdateTable(*conn_, "Retenciones", {"Asiento"});
    return ok;
}

void ListaRetenciones::SetData() {
    const bool habia = !Vacia();
    const long recNo = oRSMain.RecNo();
    Carga();
    // After the reload the cursor returns to the same record number, or to the last row when there
    // are now fewer rows; a list that was empty keeps wherever Carga left it.
    if (habia && !oRSMain.GoTo(recNo)) oRSMain.GoBottom();
}

bool ListaRetenciones::Suprime() {
    if (Vacia()) return false;
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir la retención seleccionada?"), "")) return false;
    if (!oRSMain.Delete()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + oRSMain.LastError(), "");
        // The error is cleared after being shown, so it does not carry over to the next operation
        // on the data set.
        oRSMain.ClearError();
        return false;
    }
    // Reloads so the list matches the table after the delete.
    SetData();
    return true;
}

// The dialog's rules --------------------------------------------------------------------------------------

void PreAppendRetencion(DataSet& ds) {
    ds.FieldPut("Tipo", Value::integer(1));
    ds.FieldPut("Fecha", Value::date(todayDay()));
    // Asiento 0 marks a row with no number yet; NumeroRetencion replaces it on accept.
    ds.FieldPut("Asiento", Value::integer(0));
}

double CuotaRetencion(double base, double porcentaje) { return Round(base * porcentaje / 100, 2); }

bool NumeroRetencion(TContaServicios& srv, DataSet& ds) {
    // A row that already has a number, positive or negative, keeps it.
    if (ds.FieldGet("Asiento").deref().asInteger() != 0) return true;
    const std::int64_t n = srv.GetSiguienteAsientoNeg(true, true);
    // 0 from the counter means it failed, and the row keeps its 0.
    if (n == 0) return false;
    ds.FieldPut("Asiento", Value::integer(n));
    return true;
}

std::optional<FalloRetencion> CompruebaRetencion(TContaServicios& srv, const DataSet& ds) {
    // Only the first failing check is returned, in the order of the fields, so each Aceptar
    // reports one problem.
    const Value fecha = ds.FieldGet("Fecha").deref();
    if (fecha.asDay() == kEmptyDay) return FalloRetencion{ansi(u8"Fecha inválida"), CampoRetencion::Fecha};
    const std::int64_t sujeto = ds.FieldGet("Sujeto").deref().asInteger();
    // A code no third party has would leave the row out of the 190 return.
    if (sujeto <= 0 || !srv.ExisteTercero(Value::integer(sujeto)))
        return FalloRetencion{ansi(u8"Sujeto inválido"), CampoRetencion::Sujeto};
    // Amounts are compared in cents, so 0.004 counts as zero and is refused; negative amounts
    // pass.
    if (toCents(ds.FieldGet("BaseIrpf").deref().asNumber()) == 0)
        return FalloRetencion{ansi(u8"Importe inválido"), CampoRetencion::Base};
    if (toCents(ds.FieldGet("PorIrpf").deref().asNumber()) == 0)
        return FalloRetencion{ansi(u8"Porcentaje inválido"), CampoRetencion::Porcentaje};
    if (toCents(ds.FieldGet("CuotaIrpf").deref().asNumber()) == 0)
        return FalloRetencion{ansi(u8"Cuota inválida"), CampoRetencion::Cuota};
    return std::nullopt;
}

// The book ------------------------------------------------------------------------------------------------

const std::vector<std::string>& ClavesRetencion() {
    // Built once on first call: "A " followed by B to Z without V, 25 items in all.
    static const std::vector<std::string> claves = [] {
        std::vector<std::string> v{"A "};
        for (char c = 'B'; c <= 'Z'; ++c)
            if (c != 'V') v.emplace_back(1, c);
        return v;
    }();
    return claves;
}

std::pair<std::int32_t, std::int32_t> TrimestreRetenciones(int anio, int trimestre) {
    if (trimestre < 1 || trimestre > 4) return {kEmptyDay, kEmptyDay};
    // Example: quarter 3 gives month 7, so 1 July to 30 September; a quarter outside 1 to 4 gives
    // two empty days.
    const int mes = (trimestre - 1) * 3 + 1;
    return {dayNumber(anio, mes, 1), dayNumber(anio, mes + 2, daysInMonth(anio, mes + 2))};
}

std::vector<FilaLibroRetenciones> FilasLibroRetenciones(TContaServicios& srv, const CriteriosLibroRetenciones& c) {
    std::vector<FilaLibroRetenciones> out;
    TMyDataSource* db = srv.GetDSEmpresa();
    if (!db) return out;
    // The list's key items carry a blank ("A "): compared trimmed, or key A
    // would fall outside its own range.
    const std::string ini = recorta(c.cClaveIni), fin = recorta(c.cClaveFin);
    std::string sql =
        "SELECT r.Asiento, r.Fecha, r.Sujeto, r.BaseIrpf, r.PorIrpf, r.CuotaIrpf, ifnull(t.Nombre, ''), "
        "ifnull(t.Cif, ''), trim(ifnull(t.ClaveIrpf, '')), trim(ifnull(t.SubClaveIrpf, '')) "
        "FROM Retenciones r LEFT JOIN Terceros t ON t.Codigo = r.Sujeto "
        "WHERE r.Tipo = ? AND r.Fecha BETWEEN ? AND ? "
        "AND (t.Codigo IS NULL OR (trim(ifnull(t.ClaveIrpf, '')) >= ? AND (? = '' OR trim(ifnull(t.ClaveIrpf, '')) "
        "<= ?)))";
    Params p{Value::integer(c.nTipo), Value::date(c.dDesde), Value::date(c.dHasta), Value::text(ini),
             Value::text(fin), Value::text(fin)};
    if (!recorta(c.cTerIni).empty()) {
        sql += " AND r.Sujeto >= ?";
        // Third-party bounds are the leading digits of the typed text, so "12 Pérez" bounds at 12.
        p.push_back(Value::integer(codigo(c.cTerIni)));
    }
    if (!recorta(c.cTerFin).empty()) {
        sql += " AND r.Sujeto <= ?";
        p.push_back(Value::integer(codigo(c.cTerFin)));
    }
    // Columns 9 and 10 are the trimmed key and subkey. Rows with no third party have an empty key
    // and sort first.
    sql += " ORDER BY 9, 10, r.Sujeto, r.Fecha, r.Asiento";
    for (const Row& r : db->QueryArray(sql, p)) {
        FilaLibroRetenciones f;
        f.asiento = r[0].deref().asInteger();
        const Value fecha = r[1].deref();
        // A date stored as text is parsed as ISO; text that does not parse becomes the empty day.
        f.fecha = fecha.isText() ? parseIso(fecha.asText()).value_or(kEmptyDay) : fecha.asDay();
        f.sujeto = r[2].deref().asInteger();
        f.base = Round(r[3].deref().asNumber(), 2);
        f.porcentaje = Round(r[4].deref().asNumber(), 2);
        f.cuota = Round(r[5].deref().asNumber(), 2);
        f.nombre = recorta(texto(r[6]));
        f.cif = recorta(texto(r[7]));
        f.clave = texto(r[8]);
        f.subclave = texto(r[9]);
        out.push_back(std::move(f));
    }
    return out;
}

std::unique_ptr<TReport> InformeRetenciones(const std::vector<FilaLibroRetenciones>& filas,
                                            const CriteriosLibroRetenciones& c, std::optional<ReportCompany> empresa,
                                            bool pijama) {
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    TReport* r = rep.get();
    // The rows are copied into shared ownership, so the report's callbacks do not depend on the
    // caller's vector staying alive.
    auto datos = std::make_shared<const std::vector<FilaLibroRetenciones>>(filas);
    // Every callback reads the row the report is on at that moment.
    auto fila = [datos, r]() -> const FilaLibroRetenciones& { return (*datos)[r->currentRow()]; };
    const bool aPagar = c.nTipo == 1;
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Libro de Retenciones";
    rep->addTitle(std::string("*** LIBRO DE RETENCIONES ") + (aPagar ? "A PAGAR" : "A COBRAR") + " ***", 2);
    rep->addTitle(std::string(), 3);
    const std::string terIni = recorta(c.cTerIni), terFin = recorta(c.cTerFin);
    rep->addTitle("( Fechas: " + formatDate(c.dDesde) + " --  " + formatDate(c.dHasta) +
                      "  #  Claves: " + recorta(c.cClaveIni) + " -- " + recorta(c.cClaveFin) +
                      "  #  Sujetos: " + (terIni.empty() ? std::string("Primero -- ") : terIni + " -- ") +
                      (terFin.empty() ? ansi(u8"Último )") : terFin + ")"),
                  3);
    rep->addHeader(rep->ReportHeader());
    rep->addHeader(std::string());

    // The payees of a key: each change of third party from one row to the next.
    struct Cuenta {
        int perceptores = 0;
        bool hay = false;
        std::int64_t ultimo = 0;
    };
    auto cuenta = std::make_shared<Cuenta>();
    // The count is shared by the start, row and key-group callbacks and is reset at the start of
    // each run.
    rep->onStart = [cuenta] { *cuenta = Cuenta{}; };
    rep->beforeRow = [cuenta, fila] {
        // Counts changes of third party between consecutive rows, so third parties 5, 5, 7 count
        // 2.
        if (!cuenta->hay || fila().sujeto != cuenta->ultimo) ++cuenta->perceptores;
        cuenta->hay = true;
        cuenta->ultimo = fila().sujeto;
    };
    ReportGroup& clave = rep->addGroup([fila] { return Value::text(fila().clave); }, [cuenta](const Value& k) {
        return Value::text("Clave: " + texto(k) + " (Perceptores: " + std::to_string(cuenta->perceptores) + ")");
    });
    // Cleared when a key group ends, so each key counts its own payees.
    clave.onEnd = [cuenta] { *cuenta = Cuenta{}; };
    // The inner group's value joins key and subkey, so the same subkey under two keys makes two
    // groups.
    rep->addGroup([fila] { return Value::text(fila().clave + "-" + fila().subclave); },
                  [](const Value& k) { return Value::text("Clave-SubClave: " + texto(k)); });

    rep->addColumn({"Asiento"}, [fila] { return Value::integer(fila().asiento); }, "999,999,999", 8);
    rep->addColumn({"Fecha"}, [fila] { return Value::date(fila().fecha); }, {}, 8);
    rep->addColumn({aPagar ? "a Pagar" : "a Cobrar"},
                   [fila] {
                       const FilaLibroRetenciones& f = fila();
                       return Value::text(std::to_string(f.sujeto) + ": " + f.nombre + " (" + f.cif + ")");
                   },
                   {}, 40);
    rep->addColumn({"Base"}, [fila] { return Value::number(fila().base, 0, 2); }, "@E 999,999,999.99", 11, true);
    rep->addColumn({"Tipo %"}, [fila] { return Value::number(fila().porcentaje, 0, 2); }, "@E 999.99", 6);
    rep->addColumn({"Cuota"}, [fila] { return Value::number(fila().cuota, 0, 2); }, "@E 999,999,999.99", 11, true);
    rep->setRows(datos->size());
    return rep;
}

// The payee keys ------------------------------------------------------------------------------------------

std::vector<PerceptorClave> LeePerceptores(TContaServicios& srv) {
    std::vector<PerceptorClave> out;
    TMyDataSource* g = srv.oDSGeneral();
    std::unique_ptr<TMyDataSource> propia;
    // A missing or disconnected general connection is replaced by a private one, which is released
    // when the function returns.
    if (!g || !g->lConnected()) {
        // Never create an empty database where the general one should be.
        const std::string fichero = srv.cDataDir() + "General.db";
        std::error_code ec;
        // The file is opened only if it already exists as a regular file; otherwise the result is
        // empty.
        if (!std::filesystem::is_regular_file(ansiToPath(fichero), ec)) return out;
        propia = srv.NuevaConexion(fichero);
        if (!propia->Connect()) return out;
        g = propia.get();
    }
    // "SubClave IS NOT NULL" sorts false before true, so a key's row without a subkey comes ahead
    // of its subkeys.
    for (const Row& r : g->QueryArray("SELECT Clave, SubClave, Nombre FROM PerceptorClave "
                                      "ORDER BY Clave, SubClave IS NOT NULL, SubClave"))
        out.push_back({recorta(texto(r[0])), recorta(texto(r[1])), recorta(texto(r[2]))});
    return out;
}

}  // namespace tallyra
