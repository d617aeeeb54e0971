// The stop and the time bound of the scripts that come in files from
// elsewhere (bank rules, tax-return models): a run that loops for ever must
// neither hang the program nor need it killed. While a run lasts, before
// every statement and now and then inside long library loops and block
// calls, the guard asks whether the user cancelled (the caller's progress
// box, whose window messages it lets run) and whether the run has used up
// its time; either ends the run as a stop does, and keeps ending it should
// the script catch the stop.
//
// The time is the processor time the run takes: waiting for the user in a
// box the script shows does not count.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace tallyra::scripting {

class TScript;
class TScrLin;

struct LimiteScript {
    // Processor time of one run; zero: no bound.
    std::chrono::milliseconds maximo{0};
    // True once the user asked to stop; it may let window messages run.
    std::function<bool()> cancelado;
};

// The bound of the program's settings (ProgramSettings::tiempoMaximoScripts).
std::chrono::milliseconds tiempoMaximoScripts();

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
    std::chrono::nanoseconds inicio_{0};
    std::chrono::steady_clock::time_point ultimo_;
    std::function<bool(TScrLin&, int)> ganchoAnterior_;
    std::function<void()> interrupcionAnterior_;
};

}  // namespace tallyra::scripting
