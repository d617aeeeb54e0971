// Account statements: what the statement page (TFldExtracto) decides without
// its widgets, and the statements report of a range of accounts
// (TFrmExtractoPrint). The page lists one account's lines between two dates
// after the "Saldo anterior ..." row with the running balance, walks to the
// previous or next account with lines, reconciles and colours lines; the
// report prints each account of a range with its previous balance, its
// lines, "Total periodo ..." and "TOTAL GENERAL ...".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/dataset.h"
#include "reports/libros.h"

namespace tallyra {

class Progress;
class TContaServicios;

class ExtractoModelo {
public:
    explicit ExtractoModelo(TContaServicios& srv);

    TContaServicios& Servicios() const { return srv_; }

    DataSet oRSMain{"Extracto"};
    std::string cCuenta;  // the account shown ("" none)
    std::string cNombre;
    std::int32_t dDesde;
    std::int32_t dHasta;
    // The user's read-only right; with `mostrar` the refusal is told.
    std::function<bool(bool mostrar)> SoloLectura = [](bool) { return false; };

    // Lines read at a time: a screen and more at once, the rest as needed.
    static constexpr long kLote = 2000;

    // 1 January and 31 December of the fiscal year.
    void FechasIniciales();
    // The account's statement (an empty code: no rows). Answers whether
    // the account has lines in the range.
    bool Carga();
    // No account: the name emptied and the rows cleared.
    void Vacia();

    // Debit: rows "D"; credit: rows "H" (the previous-balance row counts in
    // neither). The difference shows black at 0, red below, blue above.
    struct Totales {
        std::int64_t debe = 0;  // cents
        std::int64_t haber = 0;
        double Debe() const;
        double Haber() const;
        double Diferencia() const;
        long Color() const;
    };
    Totales CalculaTotales() const;

    // The previous (-1) or next (1) account with lines between the dates,
    // shown and loaded; a beep when the code is empty or there is none.
    bool Mueve(int direccion);

    // The current row.
    bool HayFilas() const { return oRSMain.RecCount() > 0 && !oRSMain.Eof(); }
    std::int64_t Asiento() const;
    std::int64_t Id() const;
    std::string Diario() const;
    std::int32_t Fecha() const;

    // The current line's reconciled state toggled (not on the previous
    // balance row).
    bool EstadoConciliado();
    // After the question, every row of an entry above 0 not yet reconciled,
    // each in its own transaction; a row the data services refuse stays as
    // it was and the next one goes on. `progress` advances row by row and
    // `cancelado`, asked before each row, stops the run. Answers how many
    // rows were reconciled (-1: not run).
    int ConciliarExtracto(Progress* progress = nullptr, const std::function<bool()>& cancelado = {});
    // The current line's entry coloured (0: none), on every row of it.
    bool CambiaColor(int color);
    // The entry's extra-data flag on every row of it.
    void PonNota(std::int64_t asiento, bool nota);

private:
    TContaServicios& srv_;
};

// The totals of any list of journal lines with TIPO and IMPORTE (the
// statement page's, the analytic search's).
ExtractoModelo::Totales totalesApuntes(const DataSet& ds);

// The statements report's choices.
struct OpcionesExtracto : OpcionesLibro {
    std::string cuentaIni, cuentaFin;  // "" leaves that side of the range open
    std::int32_t desde = 0, hasta = 0;
    bool colores = true;  // "Mostrar colores de apuntes"
    bool salto = true;    // "Salto de página entre cuentas"
};

// "Ninguna cuenta a imprimir en el rango indicado." (told) and null when no
// account of the range has lines between the dates.
std::unique_ptr<TReport> informeExtracto(TContaServicios& srv, const OpcionesExtracto& o);

}  // namespace tallyra
