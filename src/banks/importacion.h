// What the bank-movements page decides, without its widgets: the movements
// a statement file left to post, the rule found for each one (BuscaAuto),
// the entry or invoice its rule builds and checks (RunAuto), the manual
// resolution of one movement, clearing rules, and posting the first
// movement of the list so that the bank's ledger balance follows the
// statement in order.
//
// A movement's state (ESTADO) goes 0 -> 1, 2 or 3 at the first search: 1 no
// rule takes it, 2 its rule's result failed (MSGERROR says why), 3 its
// object (OBJ) is a checked entry or invoice; clearing the rule returns it
// to 1; resolving gives 2 or 3; posting removes it.
//
// Script rules run on the page's own engine under the bank-rule profile:
// each script is compiled alone right after the engine is reset (so no rule
// sees another's functions), with oConta declared for the run only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/bancos.h"
#include "banks/reglas.h"
#include "core/value.h"
#include "framework/dataset.h"
#include "scripting/vigilancia.h"

namespace tallyra {

class Progress;
class SQLiteConnection;
class TContaServicios;
class TMyDataSource;

namespace scripting {
class ScriptRuntime;
class TScrFun;
class TScript;
}  // namespace scripting

class ImportacionBancaria {
public:
    // The script engine of the page: preprocessing on, the program's include
    // path and the LogError rule, the bank-rule profile.
    explicit ImportacionBancaria(TContaServicios& srv);
    ImportacionBancaria(TContaServicios& srv, scripting::ScriptRuntime& runtime);
    ~ImportacionBancaria();
    ImportacionBancaria(const ImportacionBancaria&) = delete;
    ImportacionBancaria& operator=(const ImportacionBancaria&) = delete;

    TContaServicios& Servicios() const { return srv_; }
    scripting::TScript& Script() const { return *oScript; }

    DataSet oRsMain{"Movimientos"};     // the movements (the reader's 21 fields)
    DataSet oRsBcosAuto{"BancosAuto"};  // the rules, in the order they are tried
    std::unique_ptr<scripting::TScript> oScript;
    std::string cDiario = "1";
    std::string cCuenta;  // the bank's ledger account
    std::string cBanco;   // the bank's name ("Banco sin asignar" without one)
    double nSaldo = 0;    // the ledger balance shown ("Saldo:")
    bool lBuscando = false;  // a rule search is under way
    // The stop and the time bound of the rules' scripts: the bound from the
    // settings; `cancelado` is the page's progress box. A search the user
    // cancels ends after the movement under way.
    scripting::LimiteScript Limite;

    // Loading ----------------------------------------------------------------------------
    // After the import dialog loaded the movements into oRsMain: the bank,
    // the balance, the journal and the account, then the rule search over
    // every movement.
    void Cargado(const CargaBancaria& carga, Progress* barra = nullptr);
    // The dialog was cancelled or failed: no movements, no bank.
    void Vacia();

    // Rules ---------------------------------------------------------------------------------
    // Opens the rules' query on the company connection, or reads it again.
    bool AbreReglas();
    // The rule search over every movement (with progress, letting window
    // messages run after each one), or over the current one only. Movements
    // ready to post are left as they are.
    void BuscaAuto(bool soloActual = false, Progress* barra = nullptr);
    // The current movement against the rules' query: true with the query on
    // the first rule that takes it.
    bool FiltroAuto();
    // Builds the rule's object for the current movement and checks it;
    // MSGERROR takes what failed. The object, or null with `fallo` set.
    std::shared_ptr<Object> RunAuto(const ReglaBancaria& regla, bool asistido, bool& fallo);
    // The same over any movement row: the object, or null with `mensaje` set.
    std::shared_ptr<Object> Construye(const ReglaBancaria& regla, const DataSet::Row& movimiento, bool asistido,
                                      std::string& mensaje);
    // Clears the current movement's rule (state 1); with `buscar` it is
    // searched again.
    void BorrarAuto(bool buscar = false);
    void BorrarAutoTodos(Progress* barra = nullptr);
    // The bank check against the page's bank account.
    bool ValidaApunte(const Object* objeto, double importe, std::string& mensaje) const;

    // Resolving one movement ------------------------------------------------------------------
    // The manual resolution dialog: given a copy of the movement's object
    // (or null), answers the object the user built, or null when cancelled.
    std::function<std::shared_ptr<Object>(std::shared_ptr<Object> copia)> ResolucionManual;
    // The errors' tab comes to the front.
    std::function<void()> MuestraErrores;
    // Runs the movement's rule assisted (unless it is ready to post), shows
    // what failed and offers the manual resolution; without a rule, or when
    // ready to post, the manual resolution at once.
    void Resuelve();
    // A result of the manual resolution replaces the movement's object and
    // is checked against the bank.
    void AsignaObjeto(std::shared_ptr<Object> objeto);

    // Posting -------------------------------------------------------------------------------
    // Posts the first movement of the list when it is ready; true when it
    // was posted (and left the list). "Saldo:" is read again either way.
    bool Importa();
    // The ledger account's debit minus credit of the fiscal year.
    double SaldoBanco() const;
    // Removes the current movement after the question; true when removed.
    bool DeleteRecord();

    // The current movement ------------------------------------------------------------------
    bool HayActual() const { return oRsMain.IsOpen() && oRsMain.RecCount() > 0 && !oRsMain.Eof(); }
    const DataSet::Row& Actual() const;
    EstadoMov Estado() const;
    std::shared_ptr<Object> Objeto() const;
    // The copy the manual resolution works on (an entry cloned, an invoice copied).
    static std::shared_ptr<Object> Copia(const std::shared_ptr<Object>& objeto);
    // The movement's object as a pointer of its kind (null otherwise).
    static std::shared_ptr<Object> objetoDe(const Value& v);
    // An entry's lines get their accounts' names and current balances (what
    // the page shows of them; done when shown, so the balances are today's).
    static void ActualizaCuentas(const std::shared_ptr<Object>& objeto);

private:
    // Writes into the stored row behind a view index (the grid follows at Refresh).
    void pon(long vista, int campo, Value v);
    void limpiaRegla(long vista);
    void buscaEn(long vista, const std::vector<ReglaBancaria>& reglas);
    // What the rules' compiles warned of (an include read from UTF-8 that
    // lost characters), shown once when the search or the resolution ends.
    void muestraAvisos();
    std::vector<std::string> avisos_;
    // Compiles a rule's script on the emptied engine (or puts back what the
    // same text compiled to before); false with the engine's error.
    bool compila(const std::string& texto);
    std::string cuentaBanco(const DataSet::Row& m) const;

    TContaServicios& srv_;
    // What a text compiled to (importacion.cpp).
    struct Compilado;
    std::map<std::string, std::unique_ptr<Compilado>> compilados_;
    std::unique_ptr<SQLiteConnection> conexion_;  // the rules' query's view of the company connection
    TMyDataSource* conexionDe_ = nullptr;
};

// The engines of the rules' scripts (the page's, the rule wizard's):
// preprocessing on, the program's include path and the LogError rule, the
// bank-rule profile.
std::unique_ptr<scripting::TScript> motorReglas(TContaServicios& srv, scripting::ScriptRuntime& runtime);
// Scripts run one at a time: not while a user process holds the engine.
bool motorLibre(scripting::TScript& motor);
// A rule's script run for a movement: a text over the script bound refused;
// the engine emptied, the text compiled (by `compila` when given),
// ScriptBancos called with the movement and the assisted flag while oConta is
// declared, `limite` watches it and the program's values are kept from it
// (ValoresPrograma), the engine emptied again; an entry's line descriptions
// cut to their column, then `comprueba` asked about the object. The object
// the script answered, or null with `mensaje`: the bound's refusal, the
// compile error with its line, why the run was stopped (naming the rule
// `alias`), the engine's error (an object answered is dropped), "Salida del
// Script sin creación del apunte", msgAsientoExistente for an object that
// carries an entry's number, or what `comprueba` answered; each + CR LF.
// What the script wrote to the company stays only when the object is
// answered. The compile's warnings are added to `avisos` (once each).
std::shared_ptr<Object> ejecutaScript(
    scripting::TScript& motor, TContaServicios& srv, const std::string& texto, const std::string& alias,
    const scripting::LimiteScript& limite, const DataSet::Row& movimiento, bool asistido, std::string& mensaje,
    const std::function<bool(const std::string&)>& compila = {},
    const std::function<std::string(const std::shared_ptr<Object>&)>& comprueba = {},
    std::vector<std::string>* avisos = nullptr);

// The texts of the page.
std::string msgBancoSinAsignar();       // "Banco sin asignar"
std::string msgSinScript();             // "Salida del Script sin creación del apunte"
std::string msgEnLinea();               // "en línea: "
std::string msgResolverManual();        // "No se ha podido resolver el apunte. ¿Desea hacerlo manualmente?"
std::string msgRegistroIncorrecto();    // "Registro incorrecto. Importación cancelada"
std::string msgApunteInvalido();        // "Apunte inválido. Importación cancelada"
std::string msgErrorGrabacion();        // "Error en grabación de apunte. Importación cancelada"
std::string msgEliminaRegistro();       // the question of "&Eliminar registro"
std::string tituloEliminaRegistro();    // "Eliminación de registro bancario"
std::string msgReglaNoEncontrada(const std::string& alias);  // "No se encontró el automatismo '...'. Imposible continuar."
// "Un automatismo sólo crea asientos nuevos: el script devolvió el asiento " + number
std::string msgAsientoExistente(std::int64_t asiento);
// "El automatismo '" + alias + "'": how a stopped run names the rule.
std::string nombreAutomatismo(const std::string& alias);
// The rule the engines add: LogError(text [, zap]) puts a failure text into the engine's error.
inline constexpr const char* kReglaLogError =
    "#xtranslate LogError( <cText> [, <lZap> ] ) => Scr_AddCustomError( <cText>, <lZap> )";

}  // namespace tallyra
