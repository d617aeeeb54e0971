// The portfolio report (see informecartera.h).
#include "portfolio/informecartera.h"

#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"

namespace tallyra {

namespace {

// These are the picture masks for the date and amount columns.
constexpr const char* kPicFecha = "99-99-9999";
constexpr const char* kPicImporte = "@E 99,999,999.99";

// An empty day prints as nothing, so an open range shows with one side missing around the "--".
std::string fechaTexto(std::int32_t d) { return d == kEmptyDay ? std::string() : formatDate(d); }

}  // namespace

SeleccionLista seleccionLista(const std::vector<std::string>& nombres, const std::vector<bool>& marcas, int primerId) {
    SeleccionLista s;
    std::size_t marcados = 0;
    // The loop stops at the shorter of the two vectors, so extra names or extra ticks are ignored.
    for (std::size_t i = 0; i < nombres.size() && i < marcas.size(); ++i) {
        if (!marcas[i]) continue;
        ++marcados;
        // Ids follow position. With names A, B and C ticked true, false, true and primerId 1, the
        // result is ids {1, 3} and the text "A, C".
        s.ids.push_back(static_cast<std::int64_t>(i) + primerId);
        if (!s.cTexto.empty()) s.cTexto += ", ";
        s.cTexto += nombres[i];
    }
    if (marcados == 0 || marcados == nombres.size()) {
        s.ids.clear();
        s.cTexto = "todos";
    }
    return s;
}

TContaServicios::CriteriosCartera OpcionesCartera::Criterios() const {
    TContaServicios::CriteriosCartera k;
    // Any tipo other than 1 is sent as 2, and any orden other than 2 is sent as 1.
    k.tipo = nTipo == 1 ? 1 : 2;
    k.orden = nOrden == 2 ? 2 : 1;
    k.fecIni = dFecIni;
    k.fecFin = dFecFin;
    k.vtoIni = dVtoIni;
    k.vtoFin = dVtoFin;
    k.tiposEfecto = Tipos().ids;
    k.estados = Estados().ids;
    k.soloRetenidos = lRetenidos;
    k.incluirPagados = lPagados;
    k.subtotal = nSubtotal;
    return k;
}

std::vector<std::string> OpcionesCartera::Titulos() const {
    std::string fechas = "Vencimiento: " + fechaTexto(dVtoIni) + "--" + fechaTexto(dVtoFin) +
                         " # Fecha factura: " + fechaTexto(dFecIni) + "--" + fechaTexto(dFecFin);
    // The note on retained and paid items is appended to the date line, one of three variants or
    // none.
    if (lRetenidos && lPagados)
        fechas += ansi(u8" (sólo retenidos e incluidos pagados)");
    else if (lRetenidos)
        fechas += ansi(u8" (sólo retenidos)");
    else if (lPagados)
        fechas += " (incluidos pagados)";
    // The second line is the heading, which is printed with font 2.
    return {std::string(),
            std::string("*** CARTERA DE EFECTOS A ") + (nTipo == 1 ? "COBRAR" : "PAGAR") + " ***",
            " ",
            fechas,
            "EFECTOS: " + Tipos().cTexto,
            "ESTADOS: " + Estados().cTexto};
}

std::unique_ptr<TReport> informeCartera(DataSet& ds, const OpcionesCartera& o, std::optional<ReportCompany> empresa,
                                        bool pijama, int primeraPagina) {
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Informe de cartera";
    rep->setFirstPage(primeraPagina);
    const std::vector<std::string> titulos = o.Titulos();
    for (std::size_t i = 0; i < titulos.size(); ++i) rep->addTitle(titulos[i], i == 1 ? 2 : 1);
    rep->addHeader(rep->ReportHeader());
    rep->addHeader(" ");

    // campo returns a getter that is evaluated for each row when the report runs. texto reads the
    // current row at once, so it is only called inside callbacks.
    auto campo = [&ds](const char* nombre) { return [&ds, nombre] { return ds.FieldGet(nombre).deref(); }; };
    auto texto = [&ds](const char* nombre) { return ds.FieldGet(nombre).deref().asText(); };
    const bool porCuenta = o.nSubtotal == 1, porForma = o.nSubtotal == 2;
    if (porCuenta) {
        // The grouped field also gets its own first column, 11 wide.
        rep->addColumn({"Cuenta"}, campo("CUENTA"), {}, 11);
        ReportGroup& g = rep->addGroup(campo("CUENTA"));
        g.header = [texto](const Value&) { return Value::text(texto("CUENTA") + ": " + texto("NOMBRE")); };
        // The footer is printed once the next group's row is current: it is
        // made from the key and the heading kept when the group began.
        auto cabecera = std::make_shared<std::string>();
        // Each group start saves the account's heading while that group's first row is still
        // current.
        g.onStart = [cabecera, texto] { *cabecera = texto("CUENTA") + ": " + texto("NOMBRE"); };
        g.footer = [cabecera](const Value&) { return Value::text("Cuenta " + *cabecera); };
        g.headerFont = g.footerFont = 2;
        g.blankAfter = true;
    } else if (porForma) {
        rep->addColumn({"Forma de pago"}, campo("FORMPAGO"), {}, 11);
        ReportGroup& g = rep->addGroup(campo("FORMPAGO"));
        // The footer receives the group key, so it needs no saved state.
        g.footer = [](const Value& clave) { return Value::text("Forma: " + clave.asText()); };
        g.headerFont = g.footerFont = 2;
        g.blankAfter = true;
    }
    rep->addColumn({"Fecha Op."}, campo("FECHA"), kPicFecha, 8).align = ReportAlign::Right;
    rep->addColumn({"Efecto/Estado"}, std::vector<ReportValue>{campo("TIPOEFECTO"), campo("ESTADOEFECTO")}, {}, 15);
    // When subtotalled by account, the code already appears in the group heading and the first
    // column, so this line shows only the name.
    ReportValue cuenta = porCuenta ? ReportValue(campo("NOMBRE"))
                                   : ReportValue([texto] { return Value::text(texto("CUENTA") + ": " + texto("NOMBRE")); });
    rep->addColumn({ansi(u8"Descripción / Cuenta contable")}, std::vector<ReportValue>{campo("CONCEPTO"), cuenta}, {},
                   45);
    // The amount is rounded to 2 decimals before it is formatted with kPicImporte.
    rep->addColumn({"Importe"},
                   [&ds] { return Value::number(Round(ds.FieldGet("IMPORTE").deref().asNumber(), 2), 0, 2); },
                   kPicImporte, 10, true)
        .align = ReportAlign::Right;
    rep->addColumn({"Vto / Pago"}, std::vector<ReportValue>{campo("FECVENCIM"), campo("FECPAGO")}, kPicFecha, 8)
        .align = ReportAlign::Right;
    // A retained item prints "Si"; any other item leaves the cell blank.
    rep->addColumn({"Ret."}, [&ds] { return Value::text(ds.FieldGet("RETENIDO").deref().asLogical() ? "Si" : ""); },
                   {}, 4)
        .align = ReportAlign::Center;
    // Rows are walked through ds's own cursor, so ds must stay alive and unmoved until the report
    // has run.
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

}  // namespace tallyra
