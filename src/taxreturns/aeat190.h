// Model 190, the yearly summary of income tax withheld from payments to
// individuals and professionals: the declarant record and one record per
// recipient and withholding key, laid out by TAeatRec190_1 and
// TAeatRec190_2, written from what Aeat190Total and Aeat190Detalle answer.
#pragma once

#include <string>
#include <vector>

#include "taxreturns/aeatfichero.h"
#include "taxreturns/taeatrecord.h"

namespace tallyra {

class TAeatRec190_1 : public TAeatRecord {
public:
    TAeatRec190_1();
};

class TAeatRec190_2 : public TAeatRecord {
public:
    TAeatRec190_2();
};

// The row of Aeat190Total: recipients and totals of the withholdings made.
struct Total190 {
    std::int64_t personas = 0;
    double base = 0;
    double cuota = 0;
};

// One row of Aeat190Detalle: a recipient under one key and sub-key.
struct Fila190 {
    std::string cif;
    std::string nombre;
    std::string codPostal;
    std::string clave;
    std::string subClave;
    double base = 0;
    double cuota = 0;
};

inline constexpr std::int64_t kIdentificador190 = 1900000000001;

// "No se encontró ninguna retención en el periodo indicado"
std::string msgAeat190SinRetenciones();

void llenaDeclarante190(TAeatRec190_1& r, int anio, const DeclaranteAeat& d, const Total190& t);
void llenaPerceptor190(TAeatRec190_2& r, int anio, const DeclaranteAeat& d, const Fila190& f);

// Writes the file when the year has withholdings (else tells so and writes
// nothing): the declarant record, then one per row. Answers true when the
// file is in place.
bool GrabaAeat190(const std::string& fichero, int anio, const DeclaranteAeat& d, const Total190& total,
                  const std::vector<Fila190>& filas);

}  // namespace tallyra
