// The stop and the time bound of the scripts that come in files from
// elsewhere (bank rules, tax-return models): a run that loops for ever must
// neither hang the program nor need it killed. While a run lasts, before
// every statement and now and then inside long library loops and block
// calls, the guard asks whether the user cancelled (the caller's progress
// box, whose window messages it lets run) and whether the run has used up
// its time; either ends the run as a stop does, and keeps ending it should
// the script catch the stop.
//
// The bound holds for the processor time the run takes and for the time
// that passes meanwhile (a run that waits on the disk counts too); waiting
// for the user in a box or a window the script shows counts for neither.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/text.h"

namespace tallyra {
class TContaServicios;
}

// The engine's header stays out: the pages that include this one are Qt's.
namespace tallyra::xbase {
class Engine;
struct Settings;
}  // namespace tallyra::xbase

namespace tallyra::scripting {

class ScriptConsole;

class TScript;
class TScrLin;

struct LimiteScript {
    // Processor time of one run; zero: no bound.
    std::chrono::milliseconds maximo{0};
    // True once the user asked to stop; it may let window messages run.
    std::function<bool()> cancelado;
};

// The longest script text a bank rule or a tax model may hold: compiling one
// costs about 1.7 ms and 160 KB a line, so a longer one is refused when it is
// read from a file or saved.
inline constexpr std::size_t kMaxTextoScript = std::size_t{1024} * 1024;
// What the include files of one script may bring together.
inline constexpr std::size_t kMaxTextoIncluido = 8 * kMaxTextoScript;
// "El script <que> ocupa más de 1 MB: no se admite"; `que` names it
// ("del automatismo 'LUZ'"). Both stand alone here: the readers and forms of
// rules and models use them without the engine.
inline std::string msgScriptExcesivo(std::string_view que) {
    return ansi(u8"El script ") + std::string(que) + ansi(u8" ocupa más de 1 MB: no se admite");
}

// The bound of the program's settings (ProgramSettings::tiempoMaximoScripts).
std::chrono::milliseconds tiempoMaximoScripts();

// What a run of a script from elsewhere could change of the program for the
// rest of the session: while it lives the run has the program's start-up
// SET values, and when it ends the SET values, oConta's flags and messages
// (lShowErrors, lShowWarnings, lShowInfo, cErrorMsg, cWarningMsg) are put
// back as they were. Such a script has no console ("?" shows nowhere).
class ValoresPrograma {
public:
    ValoresPrograma(xbase::Engine& engine, TContaServicios* srv);
    ~ValoresPrograma();
    ValoresPrograma(const ValoresPrograma&) = delete;
    ValoresPrograma& operator=(const ValoresPrograma&) = delete;

private:
    xbase::Engine& engine_;
    std::unique_ptr<xbase::Settings> settings_;
    TContaServicios* srv_;
    bool showErrors_ = true, showWarnings_ = true, showInfo_ = true;
    std::string errorMsg_, warningMsg_;
    ScriptConsole* console_;
};

// Watches the runs of `motor` while it lives (its statement hook and the
// engine's interrupt check are its own meanwhile).
class VigilaScript {
public:
    enum class Motivo { Ninguno, Cancelado, Tiempo };
    VigilaScript(TScript& motor, LimiteScript limite);
    ~VigilaScript();
    VigilaScript(const VigilaScript&) = delete;
    VigilaScript& operator=(const VigilaScript&) = delete;

    // Starts the time of a new run (the bound is per run).
    void empieza();
    Motivo motivo() const { return motivo_; }
    // Why the run was stopped, naming what ran ("El automatismo 'LUZ'");
    // "" when it was not.
    std::string mensaje(std::string_view que) const;

private:
    void comprueba();

    TScript& motor_;
    LimiteScript limite_;
    Motivo motivo_ = Motivo::Ninguno;
    std::chrono::nanoseconds inicio_{0};  // the thread's processor time
    std::chrono::steady_clock::time_point inicioReal_;
    std::chrono::nanoseconds esperaInicial_{0};  // the time waited for the user before
    std::chrono::steady_clock::time_point ultimo_;
    std::function<bool(TScrLin&, int)> ganchoAnterior_;
    std::function<void()> interrupcionAnterior_;
};

}  // namespace tallyra::scripting
