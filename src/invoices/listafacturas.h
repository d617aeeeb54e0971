// What the invoice list page decides, without widgets: the received or
// issued invoices of a date range (bounds included), the current invoice's
// entry, date, third party and journal, and deleting an invoice with the
// guards of the daily journal (a closed year refused, a second question when
// the invoice has portfolio effects).
#pragma once

#include <cstdint>
#include <string>

#include "core/date.h"
#include "framework/dataset.h"

namespace tallyra {

class TContaServicios;

class ListaFacturas {
public:
    // The range starts as the fiscal year.
    explicit ListaFacturas(TContaServicios& srv);

    // ASIENTO, FECHA, SUJETO, NOMBRE, NUMDOC, BASE, CUOTAS, TOTALFAC, CODIVAS, CTASUJETO.
    DataSet oRSMain{"Facturas"};
    std::string cTipo = "S";  // "S" Soportado, "R" Repercutido
    std::int32_t dDesde = kEmptyDay;
    std::int32_t dHasta = kEmptyDay;

    // Reads the invoices of the type and range.
    bool Carga();
    // Reads them again and goes back to the record number it was on.
    void SetData();

    bool Vacia() const { return oRSMain.RecCount() == 0 || oRSMain.Eof(); }
    // The current invoice.
    std::int64_t Asiento() const;
    std::int32_t Fecha() const;
    std::string Cuenta() const;
    std::string Nombre() const;
    // 1 received, 2 issued (the side of the VAT book and report).
    int Lado() const { return cTipo == "S" ? 1 : 2; }
    // The journal of the invoices of the type (DiarioFacRec / DiarioFacEmi).
    std::string Diario() const;

    // Deletes the current invoice after the guards and the questions (the
    // read-only guard is the page's); true when it went.
    bool Suprime();

private:
    TContaServicios& srv_;
};

}  // namespace tallyra
