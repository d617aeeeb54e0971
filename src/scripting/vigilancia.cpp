/*
 * Bounds and cancels script runs, and keeps a run from changing the program's state. VigilaScript
 * takes over the engine object's statement hook and the engine's interrupt check while it lives,
 * sends both to comprueba, and puts the previous ones back in its destructor. comprueba asks the
 * cancel callback and the time bound at most every 10 ms; once it records a reason, every later
 * check throws a break. ValoresPrograma saves the SET values, the service flags and the console,
 * gives the run default settings and no console, and restores everything when it ends.
 */
#include "scripting/vigilancia.h"

#include <time.h>

#include <cstdio>

#include "core/interaction.h"
#include "core/text.h"
#include "scripting/programfunctions.h"
#include "scripting/tscript.h"
#include "services/contaservicios.h"
#include "shell/settings.h"
#include "xbase/errors.h"

namespace tallyra::scripting {

namespace {

// The processor time of this thread: what a script's loop burns, not the
// time it waits for the user.
std::chrono::nanoseconds tiempoHilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Window messages and the clock are asked this often, not at every statement.
constexpr auto kIntervalo = std::chrono::milliseconds(10);

// Uses a decimal comma and drops needless zeros: 1000 ms gives "1 segundo", 1500 gives "1,5
// segundos", 1250 gives "1,250 segundos".
std::string segundos(std::chrono::milliseconds m) {
    char buf[32];
    const long long ms = m.count();
    if (ms % 1000 == 0) std::snprintf(buf, sizeof buf, "%lld", ms / 1000);
    else if (ms % 100 == 0) std::snprintf(buf, sizeof buf, "%lld,%lld", ms / 1000, ms % 1000 / 100);
    else std::snprintf(buf, sizeof buf, "%lld,%03lld", ms / 1000, ms % 1000);
    return std::string(buf) + (ms == 1000 ? " segundo" : " segundos");
}

}  // namespace

std::chrono::milliseconds tiempoMaximoScripts() {
    const double s = ProgramSettings().tiempoMaximoScripts();
    // Written as !(s > 0) so that a NaN setting also means no bound.
    if (!(s > 0)) return std::chrono::milliseconds(0);
    // A value too big for the clock is no bound either.
    if (s > 1e9) return std::chrono::milliseconds(0);
    // Rounds to the nearest millisecond: 2.5 s gives 2500 ms.
    return std::chrono::milliseconds(static_cast<long long>(s * 1000 + 0.5));
}

// The old hook and interrupt check are moved out before the new ones are installed. The lambdas
// capture this, so the guard must outlive every run it watches.
VigilaScript::VigilaScript(TScript& motor, LimiteScript limite)
    : motor_(motor),
      limite_(std::move(limite)),
      ganchoAnterior_(std::move(motor.bRun)),
      interrupcionAnterior_(std::move(motor.engine().interruptCheck)) {
    empieza();
    motor_.bRun = [this](TScrLin&, int) {
        comprueba();
        return true;
    };
    motor_.engine().interruptCheck = [this] { comprueba(); };
}

VigilaScript::~VigilaScript() {
    motor_.bRun = std::move(ganchoAnterior_);
    motor_.engine().interruptCheck = std::move(interrupcionAnterior_);
}

void VigilaScript::empieza() {
    motivo_ = Motivo::Ninguno;
    inicio_ = tiempoHilo();
    inicioReal_ = std::chrono::steady_clock::now();
    esperaInicial_ = userWaitTime();
    ultimo_ = inicioReal_;
}

void VigilaScript::comprueba() {
    if (motivo_ == Motivo::Ninguno) {
        const auto ahora = std::chrono::steady_clock::now();
        // Cancellation is checked before time. Wall time excludes the growth of userWaitTime since
        // empieza: 5 s elapsed with 3 s spent in a box counts as 2 s.
        if (ahora - ultimo_ < kIntervalo) return;
        ultimo_ = ahora;
        if (limite_.cancelado && limite_.cancelado()) motivo_ = Motivo::Cancelado;
        else if (limite_.maximo.count() > 0 &&
                 (tiempoHilo() - inicio_ >= limite_.maximo ||
                  (ahora - inicioReal_) - (userWaitTime() - esperaInicial_) >= limite_.maximo))
            motivo_ = Motivo::Tiempo;
        else return;
    }
    // Stopped: every later statement stops again, so a script that catches
    // the stop cannot go on.
    throw xbase::BreakSignal(Value(), true);
}

ValoresPrograma::ValoresPrograma(xbase::Engine& engine, TContaServicios* srv)
    : engine_(engine),
      settings_(std::make_unique<xbase::Settings>(engine.settings())),
      srv_(srv),
      console_(setScriptConsole(nullptr)) {
    engine_.settings() = xbase::Settings{};
    if (srv_) {
        showErrors_ = srv_->lShowErrors;
        showWarnings_ = srv_->lShowWarnings;
        showInfo_ = srv_->lShowInfo;
        errorMsg_ = srv_->cErrorMsg;
        warningMsg_ = srv_->cWarningMsg;
    }
}

ValoresPrograma::~ValoresPrograma() {
    engine_.settings() = *settings_;
    if (srv_) {
        srv_->lShowErrors = showErrors_;
        srv_->lShowWarnings = showWarnings_;
        srv_->lShowInfo = showInfo_;
        srv_->cErrorMsg = std::move(errorMsg_);
        srv_->cWarningMsg = std::move(warningMsg_);
    }
    setScriptConsole(console_);
}

std::string VigilaScript::mensaje(std::string_view que) const {
    switch (motivo_) {
    case Motivo::Cancelado: return std::string(que) + ansi(u8" se ha detenido a petición del usuario");
    case Motivo::Tiempo:
        return std::string(que) + ansi(u8" superó el tiempo máximo de ejecución de los scripts (") +
               segundos(limite_.maximo) + ") y se ha detenido";
    // Motivo::Ninguno yields "", which callers read as a run that was not stopped.
    default: return {};
    }
}

}  // namespace tallyra::scripting
