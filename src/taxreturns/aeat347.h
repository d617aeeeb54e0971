// Model 347, the yearly return of operations with third parties above
// 3,005.06 euros: the declarant record and one record per third party and
// kind of operation, laid out by TAeatRec347_1 and TAeatRec347_2, written
// from the rows the data services' Aeat347 answers.
#pragma once

#include <string>
#include <vector>

#include "taxreturns/aeatfichero.h"
#include "taxreturns/taeatrecord.h"

namespace tallyra {

class TAeatRec347_1 : public TAeatRecord {
public:
    TAeatRec347_1();
};

class TAeatRec347_2 : public TAeatRecord {
public:
    TAeatRec347_2();
};

// One row of Aeat347: a kind ("R" issued, "S" received) and third party with
// its yearly total, the four quarters, the cash-basis part and whether any
// of its operations was under reverse charge.
struct Fila347 {
    std::string tipo;
    std::string cif;
    std::string cifPais;
    std::string nombre;
    std::string provincia;
    std::string codPostal;
    double total = 0;
    double trimestre[4] = {0, 0, 0, 0};
    double critCaja = 0;
    bool invSujPasivo = false;  // reverse-charge operations in the year
};

// The declaration's identifier.
inline constexpr std::int64_t kIdentificador347 = 3470000000001;

// Fills the records of the file (exposed for the tests of their positions).
void llenaDeclarante347(TAeatRec347_1& r, int anio, const DeclaranteAeat& d, const std::vector<Fila347>& filas);
void llenaDeclarado347(TAeatRec347_2& r, int anio, const DeclaranteAeat& d, const Fila347& f);

// Writes the file: the declarant record, then one record per row, each of
// 500 characters with nothing between them. Every end is told to the user;
// answers true when the file is in place.
bool GrabaAeat347(const std::string& fichero, int anio, const DeclaranteAeat& d, const std::vector<Fila347>& filas);

}  // namespace tallyra
