// The tax-return model engine (TAeatModelo): one version of a model loaded
// from Modelos/ModelosCampos, the period's source data (VAT totals of the
// invoices, or withholding totals), the calculation of every field by the
// model's scripts in levels 0 to 4, the check of the result, the agency's
// fixed-width file with the history of the exported values, and the
// printout. While a level runs the model is the script variable MODELO (its
// members are registered with the script host binding, modelobinding.cpp).
//
// The engine reaches the database only through the data services. What it
// shows goes through the core interaction interface; the boxes form and the
// print preview are the UI library's, installed as hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "scripting/hostbinding.h"
#include "scripting/vigilancia.h"

namespace tallyra {

class TContaServicios;
class TReport;

namespace scripting {
class ScriptRuntime;
class TScript;
}  // namespace scripting

// The period codes of a run and the dates and previous period they stand for.
struct PeriodoAeat {
    std::int32_t fecIni = kEmptyDay;
    std::int32_t fecFin = kEmptyDay;
    std::string perAnt;  // "" for a month: no history is read
    int ejeAnt = 0;
    bool valido = false;  // a known code, or a month 1 to 12
};
PeriodoAeat periodoAeat(int ejercicio, const std::string& periodo);

class TAeatModelo : public scripting::HostObject {
public:
    // Positions of the columns of the field rows (1-based): the sixteen of
    // ModelosCampos, then the working value and the control.
    enum Columna {
        kModelo = 1, kVersion, kPagina, kOrden, kNombre, kCasilla, kTipo, kVisible, kEditable, kObligatorio,
        kImpOffset, kImpLong, kValorFijo, kValoresPosibles, kCalculo, kCalcOrden, kValor, kControl
    };

    // New: the model's fields and header; the script engine with the tax
    // model profile and the script folder (and INCLUDE) as include path.
    static std::shared_ptr<TAeatModelo> New(TContaServicios& srv, std::int64_t modelo, double version);
    static std::shared_ptr<TAeatModelo> New(TContaServicios& srv, std::int64_t modelo, double version,
                                            scripting::ScriptRuntime& runtime);
    ~TAeatModelo() override;

    // Data ------------------------------------------------------------------
    DataSet oRsCampos{"DatasetModeloAeat"};
    std::unique_ptr<DataSet> oRsData;  // TIPO C2 (see LoadData), CLAVE, PORCEN, BASE, CUOTA, RECARGO, DEDUC, AUTOREP
    std::unique_ptr<DataSet> oRsAnt;
    std::unique_ptr<scripting::TScript> oScript;
    std::string cPeriodo, cNombre, cPerAnt, cPreCalc, cPostCalc;
    std::int32_t dFecIni = kEmptyDay, dFecFin = kEmptyDay, dFecha = kEmptyDay;
    int nEjercicio = 0, nEjeAnt = 0;
    std::int64_t nModelo = 0;
    double nVersion = 0;
    std::int64_t nOrigenDatos = 0;
    bool lExportable = false;
    // The stop and the time bound of each run of the model's scripts: the
    // bound from the settings, `cancelado` the caller's progress box.
    scripting::LimiteScript Limite;

    TContaServicios& srv() const { return *srv_; }

    // Operations --------------------------------------------------------------
    // The period's source data and the previous period's history. For
    // invoice models the credit notes (invoices that rectify another) are
    // kept in rows of their own, of kind "RA" or "SA": the kinds "R" and "S"
    // still sum everything, "RA" and "SA" the credit notes alone.
    bool LoadData(int ejercicio, const std::string& periodo);

    struct Sumas {
        double base = 0;
        double cuota = 0;
        double numero = 0;  // withholdings: rows counted
    };
    Sumas GetFactData(const std::string& cTipo, double nPorcen, std::optional<std::int64_t> nClave,
                      bool lRec = false, std::optional<bool> lDed = std::nullopt,
                      std::optional<bool> lAutoRep = std::nullopt);
    Sumas GetRetenData(int nTipo, const std::string& cClave, const std::string& cSubClave);
    std::string DestinatarioCriterioCaja();
    Sumas CriterioCajaRep();
    Sumas CriterioCajaSop();
    // The bases and VAT of the cash-basis invoices, issued (Rep) or received
    // (Sop), dated in the period: what would have accrued in it without the
    // cash basis.
    Sumas CriterioCajaFacRep();
    Sumas CriterioCajaFacSop();
    // Debit minus credit of the accounts beginning with the prefix over the
    // period's months (from January with lAcumulado) of the year, without
    // the opening, regularization and closing journals.
    double SaldoCuenta(const std::string& cCuenta, bool lAcumulado = false);

    // The value of the box; with a value (nil: the box's default) it is set
    // when its kind suits the box. Answers the value before the call.
    Value Casilla(std::int64_t nCasilla, const Value* nuevo = nullptr);
    Value CasillaAnt(std::int64_t nCasilla);
    int CasillaTipo(std::int64_t nCasilla);
    Value CasillaDefecto(std::int64_t nCasilla);
    Value Posicion(long nPos, const Value* nuevo = nullptr);
    int PosicionTipo(long nPos);

    // With soloNoEditables an editable field keeps its value when it is no
    // longer what the last calculation gave it (the person changed it);
    // one that still holds it is calculated again, so a calculated default
    // (the declaration type) follows the result.
    bool Calculate(bool soloNoEditables = false);
    bool CalcLevel(int nivel, bool soloNoEditables);
    void Edit();
    std::string Check();
    // The problems the model's own rules find: the pre-calculation may
    // define Validar(), run with MODELO, answering them (an array of texts
    // or a text of lines). One line each; empty when there is none.
    std::string Reglas();
    // The period codes the model has: the pre-calculation may define
    // Periodos(), answering them as an array of texts. Empty when it does
    // not say (every period).
    std::vector<std::string> Periodos();
    // True when the history keeps an export of this model for that year and period.
    bool Exportado(const std::string& periodo, int ejercicio);
    // What a calculation's scripts ask to tell the person (MODELO:Aviso):
    // shown together once the calculation ends.
    void Aviso(const std::string& texto) { aAvisos.push_back(texto); }
    std::vector<std::string> aAvisos;
    // The fields whose value does not fit in the file (too wide, or a
    // negative integer), one line each; empty when every value fits.
    std::string Desbordes();
    bool Export(const std::string& fichero);
    std::string ExportPage(int pagina, long& insercion);
    // The file's whole content (pages 1 to 9 inserted into page 0).
    std::string Contenido();
    void Print();
    // The report Print shows: the visible fields, name and value.
    std::unique_ptr<TReport> Informe();

    std::string Titulo() const;

    // Rows ------------------------------------------------------------------------
    long NumCampos() const;
    Value Campo(long fila, int columna) const;  // fila from 0 in loaded order
    void SetValor(long fila, Value v);
    int TipoCampo(long fila) const;

    // The boxes form (Edit) and the print preview, installed by the UI.
    static std::function<void(TAeatModelo&)> editor;
    static std::function<void(TReport&)> previsualizar;

protected:
    void onEnd() override;

private:
    TAeatModelo(TContaServicios& srv, std::int64_t modelo, double version, scripting::ScriptRuntime& runtime);
    Value& celda(long fila, int columna);
    long filaDeCasilla(std::int64_t nCasilla) const;
    void separaAbonos();
    bool pasoDeScript(long fila, int nivel, std::string& error);
    // The model's pre-calculation compiled (ScriptIni and its functions),
    // unless the engine already holds it; false with the engine's error.
    bool preparaPreCalc();
    // Runs a function of the pre-calculation with MODELO, under the guard;
    // `detenido` says why the guard stopped it ("" when it did not).
    Value correModelo(const char* funcion, std::string& detenido);
    // The stop and the time bound of the scripts while it lives (one
    // calculation, validation or period list), which run with the
    // program's values and leave them as they were.
    class Guardia {
    public:
        explicit Guardia(TAeatModelo& m);
        ~Guardia();
        Guardia(const Guardia&) = delete;
        Guardia& operator=(const Guardia&) = delete;

    private:
        TAeatModelo& m_;
        scripting::ValoresPrograma valores_;
        scripting::VigilaScript vigila_;
    };
    // Compiles a script of the model (`fuente`, which wraps the `cuerpo`
    // the model holds), its time starting (under the guard). A body over
    // the script bound is refused without compiling (detencion says so).
    // What the compile warns of joins aAvisos.
    bool compila(const std::string& fuente, std::size_t cuerpo);
    // An editable field whose value is no longer what the last calculation gave it.
    bool cambiadoTrasCalculo(long fila) const;
    // Runs a compiled function of the calculation (under the guard).
    Value corre(const char* funcion);
    // Why the guard stopped the calculation; "" when it did not.
    std::string detencion() const;

    TContaServicios* srv_;
    scripting::VigilaScript* vigila_ = nullptr;
    std::string rechazo_;  // why the guard's last compile was refused
    // The value each field got from the last calculation that set it.
    std::vector<std::optional<Value>> calculado_;
    bool calculando_ = false;
    // The editable fields a recalculation keeps (decided when it starts).
    std::vector<char> conserva_;
};

// The value text the printout shows (VALTRANS): a type 2 number with
// thousands separators, other numbers with two decimals, a date as
// dd-mm-yyyy, a text as it is; with possible values, the first line that
// begins with the value, trimmed.
std::string VALTRANS(const Value& valor, int tipo, const std::string& valoresPosibles);

// The lines of a possible-values text (CR LF, or LF, separated; empty lines kept).
std::vector<std::string> lineasValores(const std::string& texto);
// The value part of a possible-values line: up to its first blank.
std::string valorDeLinea(const std::string& linea);

// Registers the script class of the model (MODELO's members); safe to call again.
void registerModeloBinding();

}  // namespace tallyra
