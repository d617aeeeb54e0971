// Running a user process the way the user-processes page does, without its
// widgets (the page, the developer harness and the tests share it): a text
// written without any FUNCTION or PROCEDURE line becomes the function
// ProcMain; the text is compiled unless the engine still holds this very
// text, compiled without error, since; oConta is declared for the run; the
// console output goes to the console of whoever started the run; a stop
// request ends the run as a break ("Proceso abortado"). Scripts run one at a
// time: while one runs, no other process starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/programfunctions.h"
#include "scripting/tscript.h"

namespace tallyra {
class TContaServicios;
}

namespace tallyra::scripting {

class ProcesoUsuario {
public:
    // An engine object with preprocessing on and the include path: the
    // script folder, plus ";" and the INCLUDE environment variable when set.
    ProcesoUsuario(ScriptRuntime& runtime, std::string scriptDir);
    ~ProcesoUsuario();
    ProcesoUsuario(const ProcesoUsuario&) = delete;
    ProcesoUsuario& operator=(const ProcesoUsuario&) = delete;

    TScript& oScript() { return *script_; }

    // A text that does not contain "FUNCTION " nor "PROCEDURE " (any case).
    static bool necesitaEnvolver(std::string_view texto);
    // "FUNCTION ProcMain()" + CR LF + Tab + the text + CR LF + "RETURN NIL".
    static std::string envuelve(std::string_view texto);

    // False when the last compile was of this very text, succeeded, and no
    // engine object reset or compiled since.
    bool necesitaCompilar(const std::string& texto) const;
    // Resets the engine and compiles; false with the engine's error set.
    bool compila(const std::string& texto);

    enum class Fin { Terminado, ErrorCompilacion, ErrorEjecucion, Abortado, Ocupado };
    struct Resultado {
        Fin fin = Fin::Terminado;
        Value valor;          // what the function answered
        std::string texto;    // the text that ran (wrapped when it had to be)
        bool envuelto = false;
    };
    // Runs `funcion` (the first function when empty) of the text with the
    // arguments. `hook` runs before every statement (may throw a break to
    // stop); `consola` receives the output; `srv` is oConta (none: no oConta).
    Resultado ejecuta(const std::string& texto, TContaServicios* srv, ScriptConsole* consola,
                      std::function<bool(TScrLin&, int)> hook = {}, const std::string& funcion = {},
                      std::vector<Value> args = {});

    // A stop request: the statement hook of the run ends it.
    void pideParada() { lStop_ = true; }
    bool paradaPedida() const { return lStop_; }
    bool trabajando() const { return lWorking_; }
    // Whether any process is running now (on any page).
    static bool hayProcesoEnCurso();

    // The hook of a run that is not stepped: lets window messages run (at
    // most every few milliseconds, so a long loop is not slowed down) and
    // ends the run when a stop was requested.
    std::function<bool(TScrLin&, int)> ganchoNormal(std::function<void()> procesaMensajes);
    // Ends the run now (a break, as the stop request does).
    [[noreturn]] static void aborta();

private:
    ScriptRuntime& rt_;
    std::unique_ptr<TScript> script_;
    std::string compilado_;
    bool compiladoOk_ = false;
    std::uint64_t generacion_ = 0;
    bool lStop_ = false;
    bool lWorking_ = false;
    std::function<void()> tick_;  // the normal hook's work, also asked from long library loops
};

// A process file as the user-processes page reads it: one saved in UTF-8
// (with or without the byte-order mark) becomes the program's text, and
// `aviso` then names the lines that lost characters the program's text
// lacks ("" when none). Nothing when the file cannot be read.
std::optional<std::string> leeProceso(const std::string& fichero, std::string* aviso = nullptr);
// The warnings a run's compile left (include files read from UTF-8 that
// lost characters), one a line; "" when none.
std::string avisosDe(const TScript& script);

// Printing a process or the console: the line width is 100, or 150 when a
// line of the text (read up to 254 characters) is longer than 100.
int anchoImpresion(std::string_view texto);
// The text as printed lines of that width: tabs expanded every 5 columns,
// long lines wrapped at a blank where there is one.
std::vector<std::string> lineasImpresion(std::string_view texto, int ancho);

}  // namespace tallyra::scripting
