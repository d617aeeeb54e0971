// The model definitions as the list page and the editor maintain them,
// without widgets: the editor's ten page data sets with their row
// operations (offsets laid end to end, moves, the insertion section, a page
// copied from another), the merge of the pages on save, the defaults of the
// general database, a model's deletion, its export to XML and the copy of
// every model to the defaults for new companies.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/dataset.h"
#include "taxreturns/modeloxml.h"

namespace tallyra {

class TContaServicios;
class TMyDataSource;

// The name of the row the insertion-section button places.
std::string nombreSeccionInsercion();

class PaginasModelo {
public:
    static constexpr int kPaginas = 10;
    PaginasModelo();

    DataSet& Pagina(int p) { return *aDatasets[static_cast<std::size_t>(p)]; }
    std::array<std::unique_ptr<DataSet>, kPaginas> aDatasets;
    bool lModified = false;

    // The version's fields, distributed by page (offsets as stored).
    void Carga(TContaServicios& srv, std::int64_t modelo, double version);
    // Empties all ten pages and distributes the rows by their Pagina.
    void Distribuye(const std::vector<FilaCampo>& filas);

    // Offsets laid end to end: the first row at 1, each next one after the
    // previous one's length (a row of length 0 does not advance them).
    void Renumera(int p);
    // A row placed right after the current one (at the top of an empty
    // page), which becomes current; offsets renumbered.
    void InsertaTras(int p, FilaCampo fila);
    // The last row (a new one a dialog appended) moved right after row
    // `recNo` (1-based; 0: to the top), and made current.
    void ColocaUltimoTras(int p, long recNo);
    // Control+Insert: a copy of the current row right after it, made current
    // (offsets are renumbered when the dialog on it is confirmed).
    bool CopiaActual(int p);
    void BorraActual(int p);
    // The current row exchanges its contents with the previous / next one
    // and the cursor follows it.
    bool Subir(int p);
    bool Bajar(int p);
    bool PuedeSubir(int p);
    bool PuedeBajar(int p);
    // The type 0 row where the export inserts pages 1 to 9 (page 0 only).
    void InsertaSeccion(int p);
    // The page's rows replaced by copies of another page's rows (type 0 rows left out).
    void ImportaDePagina(int destino, int origen);

    // The ten pages merged in page order, each row's Pagina its page's.
    std::vector<FilaCampo> Fusion() const;
    // The field rewrite of a save: the version's fields deleted and the
    // merged rows inserted (Orden renumbered). Runs in the caller's transaction.
    bool GuardaCampos(TContaServicios& srv, std::int64_t modelo, double version);

private:
    std::vector<FilaCampo> filas(int p) const;
    void pon(int p, std::vector<FilaCampo> filas, long recNo);
};

// The newest version of a model among the defaults of the general database
// (attached to the company connection as General, its path bound).
struct DefectoModelo {
    std::string nombre;
    double version = 0;
    std::int64_t origenDatos = 1;
    std::string preCalc, postCalc;
    std::vector<FilaCampo> campos;
};
// nullopt with the message to show: "No se encontró el modelo. Imposible
// continuar." or "Error en recuperación de los datos, Imposible continuar".
std::optional<DefectoModelo> leeDefectoModelo(TMyDataSource& empresa, const std::string& ficheroGeneral,
                                              std::int64_t modelo, std::string& error);

// The definition of a stored version, as the list page exports it.
DefinicionModelo definicionModelo(TContaServicios& srv, std::int64_t modelo, double version);

// Deletes a version and its fields in one transaction; false with the
// message "Error de grabación:" + the connection's error.
bool borraModelo(TContaServicios& srv, std::int64_t modelo, double version, std::string& error);

// Every model and field row of the company becomes the defaults for new
// companies, both tables in one transaction.
bool modelosComoDefecto(TContaServicios& srv);

}  // namespace tallyra
