// Model 340, the monthly declaration of the operations in the VAT and IGIC
// books: the declarant record and one book record per VAT line of each
// invoice, laid out by TAeatRec340_1 and TAeatRec340_2 (whose two tails, for
// issued and for received invoices, share positions 236 to 500 and are
// chosen by the book key), written from the rows Aeat340 answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/date.h"
#include "taxreturns/aeatfichero.h"
#include "taxreturns/taeatrecord.h"

namespace tallyra {

class TAeatRec340_1 : public TAeatRecord {
public:
    TAeatRec340_1();
};

class TAeatRec340_2 : public TAeatRecord {
public:
    TAeatRec340_2();

    // "E" for the issued books (keys E, F), "R" for the received ones (I, R,
    // J, S), "" otherwise: the tail the record writes.
    std::string Grupo() const;

protected:
    bool Writes(const AeatMember& m) const override;
    // The tails share their positions: the record is not checked as one layout.
    bool ChecksLayout() const override { return false; }
    // The agency's layout writes a missing date as zeros.
    std::string EmptyDateText(const AeatMember&) const override { return "00000000"; }
};

// One row of Aeat340: an invoice (a payment date and method of the month
// for a cash-basis one) with its three VAT lines.
struct Fila340 {
    std::string tipo;  // "R" issued, "S" received
    std::int32_t fecha = kEmptyDay;
    std::int32_t fechaOp = kEmptyDay;
    std::string numDoc;
    double base[3] = {0, 0, 0};
    double iva[3] = {0, 0, 0};
    double rec[3] = {0, 0, 0};
    std::int64_t codIva[3] = {0, 0, 0};
    double porIva[3] = {0, 0, 0};
    double porRec[3] = {0, 0, 0};
    std::int64_t tiqIni = 0;
    std::int64_t tiqFin = 0;
    std::string claveOp;
    bool esIgic = false;
    bool esBi = false;  // a received invoice of capital goods
    std::string nombre;
    std::string cif;
    std::string cifPais;
    int cifTipo = 1;
    std::int64_t numReg = 0;
    std::int32_t fecPago = kEmptyDay;
    double ccImporte = 0;
    std::string fPagoHacienda;
    std::string cuentaBancaria;
    std::string chequeBancario;
};

// The declaration's identifier: 340, then the month and the presentation
// number, so that it begins with the model's number as the 347 and 190 ones.
std::int64_t identificador340(int mes, int presentacion);

// The book key of a row: E/F issued, I/J received capital goods, R/S other
// received (the second of each pair for IGIC).
std::string claveLibro340(const Fila340& f);

// Whether line n (1 to 3) of a row makes a record: line 1 always, lines 2
// and 3 when they carry a VAT type.
bool lineaConRegistro340(const Fila340& f, int n);

void llenaDeclarante340(TAeatRec340_1& r, int anio, int mes, int presentacion, const DeclaranteAeat& d,
                        const std::vector<Fila340>& filas);
// The book record of line n (1 to 3) of a row (ExportReg2).
void llenaRegistro340(TAeatRec340_2& r, int anio, const DeclaranteAeat& d, const Fila340& f, int n);

// Writes the file of the month. `progress` (may be null) runs as a marquee
// while the file is written and is full at the end. Answers true when the
// file is in place.
bool GrabaAeat340(const std::string& fichero, int anio, int mes, int presentacion, const DeclaranteAeat& d,
                  const std::vector<Fila340>& filas, Progress* progress = nullptr);

}  // namespace tallyra
