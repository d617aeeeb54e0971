/*
 * Builds the asset list over `ds` and leaves the walk through its rows to the report. The report
 * gets three fonts, a title and headers, one group per Tipo, three text columns and four amount
 * columns with totals. Rows are walked from GoTop with Skip until Eof. Every column value is a
 * closure that reads the current row of `ds` each time the report asks, so the report moves this
 * same data set.
 */
#include "assets/listadoactivos.h"

#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"

namespace tallyra {

std::unique_ptr<TReport> informeActivos(DataSet& ds, std::optional<ReportCompany> empresa, bool pijama,
                                        int primeraPagina) {
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Libro de Activos";
    rep->setFirstPage(primeraPagina);
    rep->addTitle("*** Listado de Activos ***", 2);
    rep->addHeader(rep->ReportHeader());
    rep->addHeader(std::string());
    rep->pageTotals = false;
    // Returns a closure rather than a value, so the field is read at the row where the report
    // stands when it prints, not when the column is declared.
    auto campo = [&ds](const char* nombre) { return [&ds, nombre] { return ds.FieldGet(nombre).deref(); }; };
    auto importe = [&ds](const char* nombre) {
        return [&ds, nombre] { return Value::number(Round(ds.FieldGet(nombre).deref().asNumber(), 2), 0, 2); };
    };
    // One group per change of Tipo, so the rows must come ordered by type; the header shows
    // DesTipo of the group's first row.
    ReportGroup& g = rep->addGroup(campo("Tipo"));
    g.header = [&ds](const Value&) { return ds.FieldGet("DesTipo").deref(); };
    g.headerFont = 2;
    g.footerFont = 2;
    g.blankAfter = true;
    rep->addColumn({ansi(u8"Código")}, campo("Id"), {}, 6);
    rep->addColumn({"Nombre"}, campo("Nombre"), {}, 40);
    rep->addColumn({"Fec. Compra"}, campo("FechaCompra"), {}, 11);
    const struct {
        const char* titulo;
        ReportValue valor;
    } importes[] = {
        {"Valor compra", importe("ValorCompra")},
        {"Valor residual", importe("ValorResidual")},
        {"Valor Amortizado", importe("Amortizado")},
        {"Valor Neto",
         [&ds] {
             // Net value is cost minus amortized only; the residual value takes no part. Both
             // amounts pass through toCents before the subtraction, and the difference goes back
             // through fromCents.
             return Value::number(fromCents(toCents(ds.FieldGet("ValorCompra").deref().asNumber()) -
                                            toCents(ds.FieldGet("Amortizado").deref().asNumber())),
                                  0, 2);
         }},
    };
    // All four amount columns share the same picture and total in font 2, the font of the group
    // header and footer.
    for (const auto& i : importes) rep->addColumn({i.titulo}, i.valor, kPicImporteActivo, 0, true).totalFont = 2;
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

}  // namespace tallyra
