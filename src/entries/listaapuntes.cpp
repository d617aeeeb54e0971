/*
 * Keeps the journal lines of the two journal pages in one DataSet, apart from their widgets.
 * ListaApuntes holds the list and the data services and gives the current line's fields, the
 * totals, reloading, the closed-year refusal and entry deletion. DiarioModelo loads one journal on
 * one date and changes it, and SesionModelo loads the session's lines and builds their report.
 * concilia and ponEnAsiento write a change back into the listed rows after the services have
 * stored it.
 */
#include "entries/listaapuntes.h"

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "entries/valores.h"
#include "services/contaservicios.h"
#include "shell/datefuncs.h"

namespace tallyra {

using valores::dia;
using valores::texto;

// ListaApuntes ----------------------------------------------------------------------------------

ListaApuntes::ListaApuntes(TContaServicios& srv) : srv_(srv) {}
ListaApuntes::~ListaApuntes() = default;

double ListaApuntes::Totales::Debe() const { return fromCents(debe); }
double ListaApuntes::Totales::Haber() const { return fromCents(haber); }
double ListaApuntes::Totales::Diferencia() const { return fromCents(debe - haber); }

ListaApuntes::Totales ListaApuntes::CalculaTotales() const {
    Totales t;
    const int tipo = oRSMain.FieldPos("TIPO"), importe = oRSMain.FieldPos("IMPORTE");
    // FieldPos is 1-based and 0 when the column is missing, so the row cells are read at position
    // - 1, and a list without these columns totals 0.
    if (tipo == 0 || importe == 0) return t;
    // Sums the rows of the view, not every record, and in whole cents: "D" 100.50 and "H" 40.25
    // give 10050 and 4025, a difference of 60.25.
    for (long i = 0; i < oRSMain.viewSize(); ++i) {
        const DataSet::Row& r = oRSMain.viewRow(i);
        std::int64_t c = toCents(r[importe - 1].deref().asNumber());
        if (texto(r[tipo - 1]) == "D")
            t.debe += c;
        else
            t.haber += c;
    }
    return t;
}

void ListaApuntes::SetData() {
    // Record 1 when the list was never opened; if the reload has fewer rows, GoTo fails and the
    // list goes to the top.
    long recNo = oRSMain.IsOpen() ? oRSMain.RecNo() : 1;
    Carga();
    if (!oRSMain.GoTo(recNo)) oRSMain.GoTop();
}

std::int64_t ListaApuntes::Asiento() const { return oRSMain.FieldGet("ASIENTO").deref().asInteger(); }
std::int64_t ListaApuntes::Id() const { return oRSMain.FieldGet("ID").deref().asInteger(); }
std::string ListaApuntes::Cuenta() const { return texto(oRSMain.FieldGet("CUENTA")); }
std::string ListaApuntes::Diario() const { return texto(oRSMain.FieldGet("DIARIO")); }
std::int32_t ListaApuntes::Fecha() const { return dia(oRSMain.FieldGet("FECHA")); }
bool ListaApuntes::Iva() const { return oRSMain.FieldGet("IVA").deref().asLogical(); }

bool ListaApuntes::periodoCerrado() const {
    std::int32_t f = Fecha();
    // An empty date is never refused; with fiscal year N, a line dated in N - 1 gets the message
    // and true.
    if (f == kEmptyDay || fromDayNumber(f).year >= srv_.Periodo()) return false;
    interaction().info(TAsientoContable::MsgPeriodoCerrado(), "");
    return true;
}

bool ListaApuntes::borraAsientoActual(bool preguntaEfectos) {
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir el asiento seleccionado?"), "")) return false;
    // The effects question is asked only when the caller wants it and ESTADOID is above 0; either
    // "no" stops before anything is deleted.
    if (preguntaEfectos && oRSMain.FieldGet("ESTADOID").deref().asNumber() > 0 &&
        !interaction().yesNo(ansi(u8"El apunte incluye operaciones con efectos en Cartera. Es muy recomendable que "
                                  u8"primeramente anule todas las operaciones relacionadas con este apunte en Cartera, "
                                  u8"¿Desea continuar? "),
                             ""))
        return false;
    // The whole entry of the current line is deleted, then the list is reloaded.
    if (!srv_.BorraAsiento(Asiento())) return false;
    SetData();
    return true;
}

// DiarioModelo ----------------------------------------------------------------------------------

DiarioModelo::DiarioModelo(TContaServicios& srv) : ListaApuntes(srv), dFecha(todayDay()) {}

void DiarioModelo::FechaInicial() { dFecha = FORCEYEAR(Value::date(todayDay()), srv_.Periodo()); }

// Direction 0 loads the date itself; Mueve passes -1 or 1 to reach a neighbouring date.
bool DiarioModelo::Carga() { return srv_.DatasetDiario(oRSMain, dFecha, cDiario, 0); }

bool DiarioModelo::Mueve(int direccion) { return srv_.DatasetDiario(oRSMain, dFecha, cDiario, direccion); }

bool DiarioModelo::BorraAsiento() {
    // The order of the checks sets the order of the messages: the closed year is refused before
    // the read-only right is checked.
    if (!HayLineas() || periodoCerrado() || SoloLectura(true)) return false;
    return borraAsientoActual(true);
}

bool DiarioModelo::BorraDiario() {
    if (!HayLineas() || periodoCerrado() || SoloLectura(true)) return false;
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir el diario completamente?"), "")) return false;
    if (!srv_.BorraDiario(cDiario, dFecha)) return false;
    SetData();
    return true;
}

void ponEnAsiento(DataSet& ds, std::int64_t asiento, std::string_view campo, const Value& valor) {
    // Walks every record from 1 to RecCount, not just the view, and KeepPosition puts the cursor
    // back afterwards.
    KeepPosition keep(ds);
    for (long n = 1; n <= ds.RecCount(); ++n) {
        if (!ds.GoTo(n) || ds.FieldGet("ASIENTO").deref().asInteger() != asiento) continue;
        ds.FieldPut(campo, valor);
        ds.Update();
    }
}

bool concilia(TContaServicios& srv, DataSet& ds, bool punteo) {
    std::int64_t id = ds.FieldGet("ID").deref().asInteger();
    std::int32_t vencim = dia(ds.FieldGet("FECVENCIM"));
    // The services store the change first, and the row is touched only when they accept it.
    if (!srv.CambiaEstadoConc(id, punteo, vencim)) return false;
    ds.FieldPut("PUNTEO", Value::logical(punteo));
    ds.FieldPut("FECPAGO", punteo ? Value::date(vencim) : Value::emptyDate());
    ds.Update();
    return true;
}

bool DiarioModelo::EstadoConciliado() {
    if (!HayLineas() || SoloLectura(true)) return false;
    // Toggles the current line's reconciled state.
    return concilia(srv_, oRSMain, !oRSMain.FieldGet("PUNTEO").deref().asLogical());
}

bool DiarioModelo::ConciliarDiario() {
    if (SoloLectura(true) || !HayLineas()) return false;
    if (!interaction().yesNo(ansi(u8"¿Esta seguro de querer conciliar completamente todo el diario?"), "")) return false;
    WaitCursor espera;
    KeepPosition keep(oRSMain);
    bool ok = true;
    // Already reconciled lines are skipped; the first failure stops the loop, and the lines
    // reconciled before it stay reconciled.
    for (long n = 1; n <= oRSMain.RecCount(); ++n) {
        if (!oRSMain.GoTo(n)) break;
        if (oRSMain.FieldGet("PUNTEO").deref().asLogical()) continue;
        if (!concilia(srv_, oRSMain, true)) {
            ok = false;
            break;
        }
    }
    return ok;
}

bool DiarioModelo::CambiaColor(int color) {
    if (SoloLectura(true) || !HayLineas()) return false;
    const std::int64_t asiento = Asiento();
    if (!srv_.CambiaEstadoColor(asiento, color)) return false;
    // The services get the colour as given, while the listed rows show any negative colour as 0.
    ponEnAsiento(oRSMain, asiento, "COLOR", Value::integer(color > 0 ? color : 0));
    return true;
}

void DiarioModelo::PonNota(std::int64_t asiento, bool nota) { ponEnAsiento(oRSMain, asiento, "NOTA", Value::logical(nota)); }

// SesionModelo ----------------------------------------------------------------------------------

bool SesionModelo::Carga() { return srv_.DatasetSesion(oRSMain); }

bool SesionModelo::BorraAsiento() {
    if (SoloLectura(true) || !HayLineas()) return false;
    // Deleting here would change a closed year's books as much as from the daily journal.
    if (periodoCerrado()) return false;
    // False: the session page does not ask the portfolio-effects question.
    return borraAsientoActual(false);
}

std::unique_ptr<TReport> SesionModelo::Informe(std::optional<ReportCompany> empresa, bool pijama) {
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    rep->fonts = {{"Arial Narrow", 10, false}, {"Arial Narrow", 12, true}, {"Arial Narrow", 8, false}};
    rep->jobName = ansi(u8"Tallyra: Sesión");
    rep->addHeader(std::string());
    rep->addTitle("*** LIBRO DIARIO DE LA SESION ACTIVA ***", 2);
    DataSet& ds = oRSMain;
    auto campo = [&ds](const char* c) { return [&ds, c] { return ds.FieldGet(c); }; };
    // Each line's amount lands in its own side's column, with 0 in the other.
    auto lado = [&ds](bool debe) {
        return [&ds, debe] {
            bool esDebe = texto(ds.FieldGet("TIPO")) == "D";
            return Value::number(esDebe == debe ? ds.FieldGet("IMPORTE").deref().asNumber() : 0.0, 13, 2);
        };
    };
    rep->addColumn({"Diario"}, campo("DIARIO"), {}, 6);
    rep->addColumn({"Fecha"}, campo("FECHA"), {}, 8);
    rep->addColumn({"Doc."}, campo("DOCUM"), "@E 999", 4);
    rep->addColumn({"Cuenta"}, campo("CUENTA"), {}, 9);
    rep->addColumn({ansi(u8"Descripción / Nombre de la Cuenta")},
                   std::vector<ReportValue>{campo("CONCEPTO"), campo("NOMCTA")}, {}, 40);
    rep->addColumn({"Debe"}, lado(true), "@E 9,999,999.99", 10, true);
    rep->addColumn({"Haber"}, lado(false), "@E 9,999,999.99", 10, true);
    // The report's callbacks hold references to oRSMain, so this model must outlive the report it
    // returns.
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

}  // namespace tallyra
