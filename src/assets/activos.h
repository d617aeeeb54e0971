// What the asset pages and dialogs decide, without widgets: the asset types
// as the asset dialog lists them (bound to their codes), the asset dialog's
// logic (FichaActivo: its amortization table as a memory data set, the type
// check, the calculation, the totals, the rules of editing and deleting
// rows, the checks and questions of "Aceptar" and the save of the table in
// the asset's own transaction), the asset-type dialog's checks, the date of
// the year's amortization entries, and the asset page's deletion rule.
// Questions and messages go through the core interaction interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/amortizacion.h"
#include "framework/dataset.h"

namespace tallyra {

class TContaServicios;

// An asset type (a row of ActivosTipo).
struct TipoActivo {
    std::int64_t id = 0;  // ActivoID
    std::string nombre;
    int familia = 0;
    double coefMax = 0;
    int perMax = 0;
    std::string cuentaDot;
    std::string cuentaAcum;
    bool arrendamiento() const { return familia == kFamiliaArrendamiento; }
    // "005: Maquinaria", as the asset dialog lists it.
    std::string texto() const;
};
// Every type, in the table's order.
std::vector<TipoActivo> leeTiposActivo(DataSet& tipos);

// A family of the catalogue ("2: Inmovilizado material" from ArrayActivosFamilias).
struct FamiliaActivo {
    int codigo = 0;
    std::string texto;
};
std::vector<FamiliaActivo> familiasActivo(const std::vector<std::string>& array);
// Only the families that amortize carry a coefficient, a period and accounts.
inline bool familiaAmortizable(int familia) { return familia > 0 && familia != kFamiliaArrendamiento; }

// The fields of an asset as the dialog holds them.
struct DatosActivo {
    double valorCompra = 0;
    double valorResidual = 0;
    std::int32_t fechaCompra = kEmptyDay;
    std::int64_t tipo = 0;
    int metodo = 1;
    int anios = 0;
    int horasDia = 8;
    std::int32_t fechaBaja = kEmptyDay;
};

// The asset dialog's logic.
class FichaActivo {
public:
    // The amortization table's fields, as the data services fill them.
    static constexpr const char* kAsiento = "ASIENTO";
    static constexpr const char* kPeriodo = "PERIODO";
    static constexpr const char* kImporte = "IMPORTE";
    static constexpr const char* kDias = "DIAS";
    static constexpr const char* kId = "ID";

    FichaActivo(TContaServicios& srv, std::vector<TipoActivo> tipos);

    // The table of an existing asset (0: a new asset, an empty table); the
    // removal flag as the asset was stored.
    void Carga(std::int64_t activo, bool deBaja);

    TContaServicios& srv() { return srv_; }
    const std::vector<TipoActivo>& aTipos() const { return tipos_; }
    const TipoActivo* Tipo(std::int64_t id) const;

    DataSet oTabla{"ActivosDetalle"};
    bool lRecalc = false;  // the table needs recalculating
    bool lArren = false;   // the type is a financial lease
    bool lDeBaja = false;  // the asset had a removal date when the dialog opened

    // The table ------------------------------------------------------------------
    bool HayCuotasAmortizadas() const;
    static bool Amortizada(const DataSet::Row& fila);
    SituacionTabla Situacion(const DatosActivo& d) const;
    TotalesTabla Totales(double valorCompra, double valorResidual) const;
    // The table's rows in year order (for a new table the calculation's order).
    std::vector<CuotaAmortizacion> Cuotas() const;

    // The type check (opening and changing the type) ------------------------------
    struct EstadoTipo {
        bool aplicado = true;      // false: refused, everything stays as it was
        bool existe = false;
        bool arrendamiento = false;
        std::string textoTipo;     // "Coef. Máx: ..." or empty
        std::string textoRango;    // "Rango posible: ..." or empty
        bool ponerACero = false;   // years and coefficient to 0
    };
    // A lease empties the table (refused, with its message, when the table
    // holds rows it may not drop); a change by the user sets lRecalc.
    EstadoTipo CompruebaTipo(const DatosActivo& d, bool cambio);

    // "Cálcular" -------------------------------------------------------------------
    // On success the table is replaced, lRecalc cleared; a refusal leaves it.
    TablaAmortizacion Calcula(const DatosActivo& d);

    // Rows on the table page ----------------------------------------------------------
    // Why the current row may not be edited; nothing when it may.
    std::optional<std::string> NoEditable() const;
    // Deletes the current row: an unposted one from the table. A posted one
    // of the open fiscal year, after the question, loses its posting at once:
    // its entry is deleted and the row, stored and shown, is unposted (entry
    // 0) with its amount kept. A posted one of an earlier year is refused.
    // True when the table changed.
    bool BorraCuota();
    // A new row at the end: the year after the last row, 0.00, 365 days.
    void NuevaCuota();

    // "Aceptar" ----------------------------------------------------------------------
    // The checks and questions in order; nothing when the asset may be saved
    // (a removal set in this dialog has dropped the unposted rows by then).
    std::optional<Rechazo> Acepta(const DatosActivo& d);
    // The table's unposted rows replace the stored ones, inside the caller's
    // transaction (the one the asset's row is written in).
    bool GuardaTabla(std::int64_t activo);

private:
    void ponTabla(const std::vector<CuotaAmortizacion>& cuotas);
    void quitaNoAmortizadas();
    TContaServicios& srv_;
    std::vector<TipoActivo> tipos_;
};

// The asset-type dialog's checks on "Aceptar", in order.
enum class CampoTipo { Codigo, Nombre, CoefMax, PerMax, CuentaDot, CuentaAcum };
struct RechazoTipo {
    std::string mensaje;
    CampoTipo campo;
};
std::optional<RechazoTipo> revisaTipoActivo(TContaServicios& srv, const TipoActivo& t, bool nuevo);
// Why the type's expense (CuentaDot) or accumulated (CuentaAcum) account
// given is refused: it does not exist. Nothing when it exists.
std::optional<std::string> cuentaTipoInexistente(TContaServicios& srv, CampoTipo campo, std::string_view cuenta);

// The date of the year's amortization entries: within the open fiscal year.
bool fechaDotacionValida(std::int32_t fecha, int periodo);
std::int32_t fechaDotacionInicial(int periodo);
// Said when the year's amortization posted nothing: every row of the year up
// to that date has its entry already.
std::string msgSinDotaciones(std::int32_t fecha);

// Why an asset may not be deleted from the assets page; nothing when it may.
std::optional<std::string> activoNoBorrable(TContaServicios& srv, std::int64_t activo);

}  // namespace tallyra
