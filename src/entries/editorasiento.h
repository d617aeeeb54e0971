// What the entry page decides, kept apart from its widgets so that it runs
// and is tested headless: opening a new entry, an existing one or one built
// for a bank movement; the rules of the lines being typed (the account
// looked up when its cell is left, the side and amount proposed to balance
// the entry, the standard descriptions by number or from the list, the
// description repeated by Enter, the keys of the side cell); the totals and
// when the entry may be accepted; the window of dates an entry may take;
// and accepting it (the working range, the question for an earlier year,
// the save through the entry object and what the page does next).
//
// The lines are the data set oRSMain, opened over the entry object's own
// line array: the page's grid edits that array in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entries/movimientobanco.h"
#include "entries/tasientocontable.h"
#include "framework/dataset.h"
#include "framework/treport.h"

namespace tallyra {

class TContaServicios;

// Debit and credit of lines in whole cents (each line rounded to the cent,
// as it is stored and validated).
struct SumasLineas {
    std::int64_t debe = 0;
    std::int64_t haber = 0;
    double Debe() const;
    double Haber() const;
    double Diferencia() const;  // debit - credit
    bool Cuadra() const { return debe == haber; }
};

class EditorAsiento {
public:
    explicit EditorAsiento(TContaServicios& srv);
    ~EditorAsiento();
    EditorAsiento(const EditorAsiento&) = delete;
    EditorAsiento& operator=(const EditorAsiento&) = delete;

    TContaServicios& Servicios() const { return srv_; }

    DataSet oRSMain{"Apuntes"};  // the lines (the entry object's array)
    std::shared_ptr<TAsientoContable> oAsiento;
    bool lAlta = false;    // a new entry
    bool lModify = false;  // a line was posted or deleted
    bool lROnly = false;   // shown read-only
    bool lBanco = false;   // made for a bank movement: accepting hands a copy back
    std::int64_t nNumero = 0;  // the number shown
    bool lProbable = false;    // ... only the next free one
    std::vector<std::string> aConceptos;  // the standard descriptions, "01: Nombre", in code order
    std::vector<std::string> aEtiquetas;  // the company's labels, in name order
    // Bank mode: the copy accepting hands back.
    std::shared_ptr<TAsientoContable> oCopia;

    // The lists of the page: standard descriptions and labels.
    void CargaListas();

    // Opening ----------------------------------------------------------------------
    // A new entry. An empty date becomes today's day and month in the fiscal
    // year. False when no next number can be had (the page closes).
    bool Alta(std::int32_t& fecha);
    // An existing entry. False when it cannot be loaded (its message told:
    // no such entry, or one an invoice generated). An entry dated before the
    // fiscal year opens read-only after "No se pueden modificar apuntes de
    // periodos cerrados".
    bool Edit(std::int64_t asiento);
    // For a bank movement: a new entry whose first line is the bank's
    // account for the amount (debit for an income), or the entry given.
    bool DesdeBancos(const MovimientoBanco& m, std::shared_ptr<TAsientoContable> asiento = nullptr);

    // Totals -------------------------------------------------------------------------
    // The lines written to the data set (a line being typed is not yet among them).
    SumasLineas ActualizaTotales() const;
    // The lines other than the one being edited (all of them while a new line is typed).
    SumasLineas TotalesOtras() const;
    // "&Aceptar": not read-only, may write, at least one line, debit = credit.
    bool PuedeAceptar(bool soloLectura) const;

    // Line rules (on the data set's current row) -------------------------------------
    // The account cell left towards another cell: four or more characters
    // are widened (FORMATCUENTA), then BUSCACUENTA resolves the text. Found:
    // the line takes the code, the account's name and balance; not found:
    // the three are cleared. Answers whether found.
    bool SalidaCuenta();
    // The lookup (F2) on the cell's text, always through BUSCACUENTA.
    bool BuscaCuenta();
    // Leaving an empty side: "H" when the other lines leave more debit than
    // credit, "D" for the contrary, "" when they balance (the cursor stays).
    std::string TipoPropuesto() const;
    // Leaving a zero amount: what balances the other lines.
    double ImportePropuesto() const;
    // A description typed as a number n from 1 to the number of standard
    // descriptions: the n-th of them as the list gives it; nothing otherwise.
    std::optional<std::string> ConceptoPorNumero(std::string_view typed) const;
    // A list item ("03: Cobro factura") as the description takes it: without
    // its first four characters, followed by a blank.
    static std::string ConceptoElegido(std::string_view item);
    // Enter in an empty description while the entry is unbalanced and has
    // lines: the stored description of the data set's current record (the
    // line the cursor was on when a new line was started).
    std::optional<std::string> RepiteDescripcion() const;
    // A character typed in the side cell: "D" or "H" for d, h, D, H, "+" and
    // "-"; nothing for anything else (ignored).
    static std::optional<std::string> TeclaTipo(std::string_view typed);

    // The grid's events ----------------------------------------------------------------
    // A line was written at view row `fila`: true when it has an account
    // and a side (the page recalculates then, and counts it as a change).
    bool LineaGrabada(long fila);
    void LineaBorrada() { lModify = true; }
    // After the deferred recalculation: a new entry still unbalanced, with
    // no line being typed, gets a new line.
    bool DebeAnadirLinea(long valor) const;

    // Dates ------------------------------------------------------------------------------
    // From 1 January of the fiscal year to 31 December of the next: otherwise
    // the text "Fecha fuera de rango (dd-mm-yyyy)".
    std::optional<std::string> FechaFueraDeRango(std::int32_t fecha) const;

    // Accepting -----------------------------------------------------------------------------
    enum class Resultado {
        Parado,     // a check or the user stopped it; the page stays as it is
        Cerrar,     // an existing entry saved or left unchanged: the page closes
        Copia,      // bank mode: oCopia holds the entry for the bank dialog
        Siguiente,  // a new entry saved: the page is ready for the next one
        Fallo,      // the save failed (the entry object told why); the lines stay
    };
    Resultado Grabar(std::string_view diario, std::int32_t fecha, const std::vector<std::string>& etiquetas);
    // The journal, date or labels differ from those the entry was loaded with.
    bool CabeceraCambiada(std::string_view diario, std::int32_t fecha, const std::vector<std::string>& etiquetas) const;

    // The entry report: its lines with debit and credit columns and totals.
    std::unique_ptr<TReport> Informe(std::int32_t fecha, std::optional<ReportCompany> empresa, bool pijama);

private:
    void enlaza(std::shared_ptr<TAsientoContable> asiento);
    SumasLineas suma(long excluida) const;
    bool ponCuenta(bool encontrada, const std::string& codigo, const std::string& nombre, double saldo);

    TContaServicios& srv_;
    // The header the entry had when it was loaded (a change is a modification).
    std::string diarioCargado_;
    std::int32_t fechaCargada_ = kEmptyDay;
    std::vector<std::string> etiquetasCargadas_;
};

}  // namespace tallyra
