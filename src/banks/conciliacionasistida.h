// What the reconciliation assistant (TFrmConcAsist) holds, without its
// widgets: the candidate journal lines a bank movement may settle and the
// statement of the selected candidate's account for the fiscal year. Moving
// to another candidate reads the statement again only when the account
// changes; the chosen line's id, name and balance always follow the row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/dataset.h"
#include "storage/datasource.h"

namespace tallyra {

class TContaServicios;

class ConciliacionAsistida {
public:
    explicit ConciliacionAsistida(TContaServicios& srv);

    // The candidates as the search answers them ({ID, account} rows) or as
    // plain ids (rows of one value): their ids, nothing else.
    static std::vector<std::int64_t> idsCandidatos(const Rows& candidatos);

    // Loads the candidate lines (by date) and selects the first of the list;
    // false (and nothing loaded) for an empty list.
    bool Carga(const Rows& candidatos);
    // The candidates' data set moved: the choice follows its current row.
    void Selecciona();

    DataSet oRsMovim{"DatasetPorListaIds"};
    DataSet oRsExtracto{"DatasetExtracto"};
    std::string cCuenta;  // the chosen line's account ("" before a choice)
    std::int64_t nId = 0;  // its ID in Apuntes
    std::string cNombre;  // the account's name and balance
    double nSaldo = 0;
    int nExtractos = 0;  // how many times the statement was read

private:
    TContaServicios& srv_;
};

}  // namespace tallyra
