// What the remittance pages decide, without widgets: the remittances page's
// filters, rows, creation and deletion with their messages, and the
// remittance dialog's flow over one remittance object: which controls may
// change in each state, when the item flags mean something, which step
// dialog the next state needs (by operation and state), the step run with
// the dialog's answers (a transfer remittance paid and expired at once), and
// the save on "&Aceptar".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/dataset.h"

namespace tallyra {

class TContaServicios;
class TRemesa;
class TReport;
struct ReportCompany;

// The remittances page ("Remesas bancarias").
class ListaRemesas {
public:
    // The range starts as the fiscal year; the operation names and the
    // banks are read.
    explicit ListaRemesas(TContaServicios& srv);

    int nOperacion = 1;  // the item number of "Operación"
    std::int32_t dFecIni = kEmptyDay, dFecFin = kEmptyDay;
    bool lVivas = true;  // "Sólo remesas vivas"
    std::vector<std::string> aOperaciones;

    DataSet oRSMain{"Remesas"};
    // Reads the rows for the filters, keeping the record it was on.
    bool Carga();
    bool Vacia() const { return oRSMain.RecCount() == 0 || oRSMain.Eof(); }
    std::int64_t RemesaId() const;
    // The name of the bank of a code; "" when there is none.
    std::string NombreBanco(std::int64_t banco) const;

    // "&Añadir" once the dialog is accepted: the message it ends with.
    void Nueva(int operacion, std::int32_t fecha, std::int64_t banco, std::int32_t fecIni, std::int32_t fecFin,
               std::int32_t vtoIni, std::int32_t vtoFin);
    // "&Suprimir": refused once sent, asked, then deleted (the page reloads).
    bool Suprime();

    // The listing over the rows (which must outlive it); null with none.
    std::unique_ptr<TReport> Informe(const std::optional<ReportCompany>& empresa, int primeraPagina = 1);

private:
    TContaServicios& srv_;
    std::vector<std::pair<std::int64_t, std::string>> bancos_;
};

// The step dialogs a state change asks for.
enum class DialogoPaso {
    CobroGC,   // TFrmRemesasCobroGC: base, invoice number, date
    VencerGC,  // TFrmRemesasVencerGC: the date
    CobroDto,  // TFrmRemesasCobroDto: interest, charges, date
    VencerDto  // TFrmRemesasVencerDto: charges, date (also the payments' step)
};

// What a step dialog answers.
struct DatosPaso {
    std::int32_t dFecha = kEmptyDay;
    double nBase = 0;  // "Base imponible:"
    std::string cFactura;
    double nIntereses = 0;
    double nGastos = 0;
};

// The step a state change needs: its dialog and title; none for the
// expiry of a transfer remittance, which follows its payment at once.
struct PasoRemesa {
    std::optional<DialogoPaso> dialogo;
    std::string cTitulo;
};

// The checks of the step dialogs' "&Aceptar" (questions through the
// interaction); false keeps the dialog open.
bool ConfirmaCobroGC(const DatosPaso& d);
bool ConfirmaCobroDto(const DatosPaso& d);
// "Total ingresado en banco:" of the discount dialog.
double TotalIngresado(double total, double intereses, double gastos);

class EdicionRemesa {
public:
    EdicionRemesa(TContaServicios& srv, std::int64_t remesa);
    ~EdicionRemesa();

    // Loads the remittance; one that cannot be (a missing bank, say) is
    // told titled "Edición de remesa" and the dialog does not open.
    bool Abre();
    TRemesa& Remesa() const { return *remesa_; }

    int nEstado() const;
    int nOperacion() const;
    // Controls by state.
    bool FechaBancoEditables() const { return nEstado() == 1; }
    bool PuedeSubir() const { return nEstado() < 4; }
    bool ApunteActivo() const { return nEstado() > 2; }
    bool DocumentoActivo() const { return nEstado() > 1; }
    // The item flags mean something in state 1, and in states 3 and 4 of a
    // receivable remittance.
    bool FlagsEditables() const;
    // Switches the current item's flag (when it may change).
    bool CambiaFlag();
    // The total of the items flagged 1.
    double TotalIncluido() const;

    // The banks as "code: name", and the item of the remittance's bank.
    std::vector<std::string> aBancos;
    int BancoActual() const;

    // The step from the current state: by operation for the collection or
    // payment step (state 2) and the expiry (state 3).
    PasoRemesa Paso() const;
    // "&Subir estado": asked, validated, then the step (a created remittance
    // saved first with the dialog's note, date and bank); `pide` shows the
    // step dialog (its title, the included total) and answers nothing when
    // cancelled. True when the state went up.
    using PideDatos = std::function<std::optional<DatosPaso>(DialogoPaso, const std::string& titulo, double total)>;
    bool SubeEstado(const std::string& nota, std::int32_t fecha, std::int64_t banco, const PideDatos& pide);
    // "&Aceptar" before closing: in state 1 the remittance must validate.
    bool PuedeCerrar();
    // A created remittance needs its date: false, after saying so, when empty.
    bool FechaValida(std::int32_t fecha) const;
    // On close with OK: note, date and bank saved (state 1 only).
    bool Graba(const std::string& nota, std::int32_t fecha, std::int64_t banco);

private:
    bool ejecutaPaso(std::int32_t fecha, const PideDatos& pide);

    TContaServicios& srv_;
    std::int64_t id_;
    std::shared_ptr<TRemesa> remesa_;
    std::vector<std::int64_t> codigos_;
};

}  // namespace tallyra
