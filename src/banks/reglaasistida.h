// What the rule wizard (TFrmAutomBcoAsist) decides, without its widgets: a
// rule made from one bank movement. The movement's values are the criteria
// the user narrows (a box or an operator each), the rule is direct (two
// accounts, one description) or a script, and it is tested on the movement
// before it is written into the rules' data set.
//
// The criteria are tested by the rule engine's own matcher on the very rule
// that would be saved, so the wizard and the search agree, amounts in whole
// cents. Scripts run on the wizard's own engine, as the page runs them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "banks/reglas.h"
#include "framework/dataset.h"

namespace tallyra {

class Object;
class TContaServicios;

namespace scripting {
class ScriptRuntime;
class TScript;
}  // namespace scripting

class ReglaAsistida {
public:
    enum Sistema : int { kDirecto = 1, kPrograma = 2 };

    explicit ReglaAsistida(TContaServicios& srv);
    ReglaAsistida(TContaServicios& srv, scripting::ScriptRuntime& runtime);
    // Closing the wizard ends its engine.
    ~ReglaAsistida();
    ReglaAsistida(const ReglaAsistida&) = delete;
    ReglaAsistida& operator=(const ReglaAsistida&) = delete;

    // The movement (its 21 fields), the bank's label and its ledger account.
    // Money in: the debit account is the bank's; money out: the credit one.
    // Every value field takes the movement's value, every operator "--".
    void SetRegBancoInfo(const DataSet::Row& movimiento, const std::string& banco, const std::string& cuenta);
    // Editing: every field from the rules' data set's current row.
    void CargaRegla();
    bool Entrada() const;  // money in ("E")

    // Whether any criterion counts: the bank concept's box or an operator
    // other than "--" (the boxes of entity, branch and account do not).
    bool HayCriterio() const;
    // The page checks; each tells its message and answers false.
    bool VALIDA_1a2();
    bool VALIDA_2a3o4();
    // The direct checks, then the test entry shown (TestDirect).
    bool VALIDA_3aFin();
    // The criteria, then the script tried silently.
    bool VALIDA_4aFin();
    // The script page's "Test": the criteria, then the script's object shown.
    bool PruebaScript();

    // Whether the criteria as set now select the movement.
    bool ProbarFiltro() const;
    // The direct rule's entry for the movement, shown unless silent.
    bool TestDirect(bool silencio);
    // The script run for the movement (assisted) on the wizard's engine;
    // failures are shown titled "Error de ejecución".
    bool TestScript(bool silencio);

    // The rule as it would be saved.
    ReglaBancaria Regla() const;
    // The priority saved: creating, "Alta" is the highest of the rules + 10
    // and "Baja" the lowest - 10, at least 1 (no rules: 10 or 1); editing,
    // the typed one.
    std::int64_t Prioridad() const;
    // Writes the rule into the data set (a new row, or the current one when
    // editing); lExito then.
    bool Guarda();

    // Shows an entry or invoice (the entry window, SHOWAPUNTE).
    std::function<void(const std::shared_ptr<Object>&)> MuestraObjeto;

    TContaServicios& Servicios() const { return srv_; }
    scripting::TScript& Script() const { return *oScript; }

    bool lExito = false;
    bool lAlta = true;
    DataSet* oRs = nullptr;  // the rules (by descending priority), on the rule edited
    DataSet::Row oRegBanco;
    std::string cBcoNombre, cBcoCuenta;
    std::unique_ptr<scripting::TScript> oScript;

    // Page 1: the boxes and the operators (1 "--") with their values.
    bool lCptoPropio = false, lEntidad = false, lOficina = false, lCuenta = false;
    int nImporteOp = 1, nDocumentoOp = 1, nReferencia1Op = 1;
    double nImporte = 0, nDocumento = 0, nReferencia1 = 0;
    int nReferencia2Op = 1, nConcepto1Op = 1, nConcepto2Op = 1;
    std::string cReferencia2, cConcepto1, cConcepto2;
    // Page 2.
    int nSistema = kDirecto;
    bool lPrioridadAlta = true;  // creating
    std::int64_t nPrioridad = 1;  // editing
    std::string cAlias, cDescripcion;
    // Page 3.
    std::string cDebe, cHaber, cDescripApunte;
    // Page 4.
    std::string cScript;

private:
    TContaServicios& srv_;
};

// The texts of the wizard.
std::string msgCriteriosInsuficientes();  // "Criterios de selección insuficientes, imposible seguir"
std::string msgFiltroNoIncluye();         // "Los filtros establecidos no incluyen al registro actual. Imposible continuar."
std::string msgAliasEnBlanco();           // "No puede dejar el campo 'Alias' en blanco"
std::string msgAliasExiste();             // "Ya existe un automatismo con ese mismo nombre. Elija otro"
std::string msgDescripcionEnBlanco();     // "No puede dejar el campo 'Descripción' en blanco"
std::string msgCuentaDebe();              // "Cuenta del DEBE incorrecta. Imposible seguir."
std::string msgCuentaHaber();             // "Cuenta del HABER incorrecta. Imposible seguir."
std::string msgNumeroLinea();             // "Debe indicar el número de línea exacta ..."
std::string msgScriptEnBlanco();          // "Script en blanco. Imposible continuar."
std::string tituloErrorEjecucion();       // "Error de ejecución"
// The SCRIPT a direct rule stores.
std::string scriptDirecto();

}  // namespace tallyra
