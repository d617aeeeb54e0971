// The journal lines the daily journal page and the working-session page
// list, kept apart from their widgets: loading them (one journal on one
// date, or the lines this user saved since the company was opened), their
// totals, and what the pages change from them (deleting an entry or a whole
// day, reconciling a line or the whole day, colouring an entry). Questions
// and messages go through the core interaction; the user's read-only right
// comes from the page (SOLOLECTURA).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/dataset.h"
#include "framework/treport.h"

namespace tallyra {

class TContaServicios;

// Reconciles (or not) the current line of a list of journal lines (ID,
// FECVENCIM, PUNTEO, FECPAGO): its Punteo and payment date (the due date when
// reconciled, none otherwise), in the file and in the list. False, the row
// unchanged, when the data services refuse (they told the user).
bool concilia(TContaServicios& srv, DataSet& ds, bool punteo);
// Puts `valor` in `campo` of every listed row of the entry (the entry's
// colour and note flag are on all its lines); the position is kept.
void ponEnAsiento(DataSet& ds, std::int64_t asiento, std::string_view campo, const Value& valor);

class ListaApuntes {
public:
    explicit ListaApuntes(TContaServicios& srv);
    virtual ~ListaApuntes();
    ListaApuntes(const ListaApuntes&) = delete;
    ListaApuntes& operator=(const ListaApuntes&) = delete;

    TContaServicios& Servicios() const { return srv_; }

    DataSet oRSMain{"Apuntes"};
    // The user's read-only right; with `mostrar` the refusal is told. The
    // pages pass SOLOLECTURA.
    std::function<bool(bool mostrar)> SoloLectura = [](bool) { return false; };

    // Debit: the lines on "D"; credit: every other line. The difference is
    // shown in blue when 0, in red otherwise.
    struct Totales {
        std::int64_t debe = 0;  // cents
        std::int64_t haber = 0;
        double Debe() const;
        double Haber() const;
        double Diferencia() const;
        long Color() const { return debe == haber ? 16711680 : 255; }
    };
    Totales CalculaTotales() const;

    // Loads the lines; answers whether there are any.
    virtual bool Carga() = 0;
    // Reloads, back on the same record number when it still exists.
    void SetData();

    // The current line.
    std::int64_t Asiento() const;
    std::int64_t Id() const;
    std::string Cuenta() const;
    std::string Diario() const;
    std::int32_t Fecha() const;
    bool Iva() const;
    bool HayLineas() const { return oRSMain.RecCount() > 0 && !oRSMain.Eof(); }

protected:
    // Refuses (with the message) a line dated before the fiscal year.
    bool periodoCerrado() const;
    // The questions, then the entry deleted and the list reloaded.
    bool borraAsientoActual(bool preguntaEfectos);

    TContaServicios& srv_;
};

// One journal on one date (the daily journal page).
class DiarioModelo : public ListaApuntes {
public:
    explicit DiarioModelo(TContaServicios& srv);

    std::string cDiario = "1";
    std::int32_t dFecha;

    // Today's day and month in the fiscal year.
    void FechaInicial();
    bool Carga() override;
    // The previous (-1) or next (1) date with lines in the journal; when
    // there is none the system beeps and the date stays.
    bool Mueve(int direccion);

    // DeleteRecord: a line dated before the fiscal year is refused before
    // any question; a read-only user gets the refusal; then the question,
    // and for a line with portfolio effects a second one.
    bool BorraAsiento();
    // DeleteDiario: every entry of the journal on the date.
    bool BorraDiario();
    // The current line's reconciled state toggled (the payment date is the
    // due date when reconciling, none otherwise).
    bool EstadoConciliado();
    // Every listed line not reconciled yet, one transaction each.
    bool ConciliarDiario();
    // The colour of the current line's entry (0: none) on every line of it.
    bool CambiaColor(int color);
    // The entry's note flag on every listed line of it.
    void PonNota(std::int64_t asiento, bool nota);
};

// The lines this user saved in entries numbered after the last one they had
// when the company was opened (the working-session page).
class SesionModelo : public ListaApuntes {
public:
    using ListaApuntes::ListaApuntes;
    bool Carga() override;
    // The question, then the entry deleted; an entry dated before the fiscal
    // year is refused as the daily journal refuses it.
    bool BorraAsiento();
    // "*** LIBRO DIARIO DE LA SESION ACTIVA ***" over the listed lines.
    std::unique_ptr<TReport> Informe(std::optional<ReportCompany> empresa, bool pijama);
};

}  // namespace tallyra
