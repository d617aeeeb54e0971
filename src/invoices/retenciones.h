// What the withholdings register, its dialog and its book decide, without
// widgets. The register (Retenciones) holds one row per IRPF withholding:
// type 1 "a Pagar" (practised by the company on its payees, paid to the tax
// office) or 2 "a Cobrar" (suffered). Rows come from entries and invoices,
// or are typed by hand under a negative number of their own.
//
// - ListaRetenciones: the page's list of one type in a date range, written
//   back to Retenciones by the dialog.
// - The dialog's rules: a new row's values, the quota from base and
//   percentage, the number a hand-typed row takes, the checks of "Aceptar".
// - The book: its rows by payee key and subkey, the quarters of the fiscal
//   year and the report with its groups and payee counts.
// - The payee keys and subkeys of the general database.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "framework/dataset.h"
#include "framework/treport.h"

namespace tallyra {

class SQLiteConnection;
class TContaServicios;

// The register page's list ----------------------------------------------------------------------

class ListaRetenciones {
public:
    // The range starts as the fiscal year.
    explicit ListaRetenciones(TContaServicios& srv);
    ~ListaRetenciones();

    int nTipo = 1;  // 1 "a Pagar", 2 "a Cobrar"
    std::int32_t dDesde = kEmptyDay;
    std::int32_t dHasta = kEmptyDay;
    // Asiento, Tipo, Fecha, Sujeto, Nombre, BaseIrpf, PorIrpf, CuotaIrpf,
    // Clave (the payee's key), by date; written back to Retenciones by Asiento.
    DataSet oRSMain{"Retenciones"};

    bool Carga();
    // Reads them again and goes back to the record number it was on.
    void SetData();
    bool Vacia() const { return oRSMain.RecCount() == 0 || oRSMain.Eof(); }
    // The current row deleted after "¿Desea suprimir la retención
    // seleccionada?"; true when it went.
    bool Suprime();

private:
    TContaServicios& srv_;
    std::unique_ptr<SQLiteConnection> conn_;
};

// The withholding dialog's rules (on the list's pending row) ------------------------------------------

// A new row: "a Pagar", today, no number yet.
void PreAppendRetencion(DataSet& ds);
// Quota := base x percentage / 100, rounded to the cent.
double CuotaRetencion(double base, double porcentaje);
// A row without number takes the next negative one (its own transaction);
// a row that has one keeps it. False when the counter failed (it said why).
bool NumeroRetencion(TContaServicios& srv, DataSet& ds);

// The field a refused "Aceptar" sends the user to, and the message.
enum class CampoRetencion { Fecha, Sujeto, Base, Porcentaje, Cuota };
struct FalloRetencion {
    std::string mensaje;
    CampoRetencion campo;
};
// The checks of "Aceptar", in order: "Fecha inválida", "Sujeto inválido"
// (none, or a code no third party has), "Importe inválido", "Porcentaje
// inválido", "Cuota inválida".
std::optional<FalloRetencion> CompruebaRetencion(TContaServicios& srv, const DataSet& ds);

// The book --------------------------------------------------------------------------------------------

// The key letters of the range lists: "A " (with its blank), "B" to "U",
// "W", "X", "Y", "Z".
const std::vector<std::string>& ClavesRetencion();
// Quarter 1 to 4 of a year: its first and last day.
std::pair<std::int32_t, std::int32_t> TrimestreRetenciones(int anio, int trimestre);

struct CriteriosLibroRetenciones {
    int nTipo = 1;  // 1 "A pagar", 2 "A cobrar"
    std::int32_t dDesde = kEmptyDay, dHasta = kEmptyDay;
    std::string cClaveIni = "A ", cClaveFin = "Y";
    // Codes of the first and last third party as typed; blank: no bound.
    std::string cTerIni, cTerFin;
};

struct FilaLibroRetenciones {
    std::int64_t asiento = 0;
    std::int32_t fecha = kEmptyDay;
    std::int64_t sujeto = 0;
    double base = 0, porcentaje = 0, cuota = 0;
    std::string nombre, cif, clave, subclave;
};

// The rows of the type, dated in the range, whose payee's key lies between
// the two keys (trimmed) and whose third party lies between the codes when
// given; a row whose third party no longer exists is kept (under an empty
// key). Ordered by key, subkey, third party and date.
std::vector<FilaLibroRetenciones> FilasLibroRetenciones(TContaServicios& srv, const CriteriosLibroRetenciones& c);

// "*** LIBRO DE RETENCIONES A PAGAR ***" (or A COBRAR) with its range line,
// grouped by key (footer "Clave: " + key + " (Perceptores: " + the payees of
// the key + ")") and by key and subkey ("Clave-SubClave: " + key-subkey),
// bases and quotas totalled.
std::unique_ptr<TReport> InformeRetenciones(const std::vector<FilaLibroRetenciones>& filas,
                                            const CriteriosLibroRetenciones& c, std::optional<ReportCompany> empresa,
                                            bool pijama);

// The payee keys --------------------------------------------------------------------------------------

struct PerceptorClave {
    std::string clave, subclave, nombre;
};
// The general database's PerceptorClave rows (the company's data root's
// General.db when the run has no general connection), by key and subkey.
std::vector<PerceptorClave> LeePerceptores(TContaServicios& srv);

}  // namespace tallyra
