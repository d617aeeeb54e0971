/*
 * Runs user processes for any caller: it wraps bare text into ProcMain and keeps the last compile
 * for reuse until the text, its success or the runtime generation changes. A run is bracketed by a
 * guard object that installs the caller's console, the stop check and a process counter shared by
 * all instances, and undoes them on any exit, exceptions included. The statement hook built by
 * ganchoNormal also serves the engine's interrupt check. The same code reads process files, joins
 * the compile warnings and lays out text for printing.
 */
#include "scripting/procesousuario.h"

#include "scripting/scriptdialogs.h"
#include "scripting/scrreport.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "core/files.h"
#include "core/interaction.h"
#include "core/text.h"
#include "scripting/scrconta.h"
#include "xbase/errors.h"

namespace tallyra::scripting {

namespace {
// Shared by every ProcesoUsuario; a run raises it on start and lowers it on exit, so a second run
// anywhere is refused.
int enCurso = 0;

// Only texto is upper-cased, so buscado must already be written in upper case.
bool contieneSinMayusculas(std::string_view texto, std::string_view buscado) {
    return upperAscii(texto).find(buscado) != std::string::npos;
}
}  // namespace

ProcesoUsuario::ProcesoUsuario(ScriptRuntime& runtime, std::string scriptDir)
    : rt_(runtime), script_(std::make_unique<TScript>(runtime)) {
    script_->lPreprocess = true;
    std::string path = std::move(scriptDir);
    // The INCLUDE variable is ignored when unset or empty.
    if (const char* inc = std::getenv("INCLUDE"); inc && *inc) path += std::string(";") + inc;
    script_->cIncludePath = path;
    // The report commands are the user processes' (rule scripts cannot print).
    for (const std::string& rule : reportCommandRules()) script_->AddRule(rule);
}

ProcesoUsuario::~ProcesoUsuario() = default;

bool ProcesoUsuario::hayProcesoEnCurso() { return enCurso > 0; }

// The trailing blank is part of the match: "procedure Main" counts, while a text ending in
// "FUNCTION" with no blank after it does not.
bool ProcesoUsuario::necesitaEnvolver(std::string_view texto) {
    // A process written with PROCEDURE has its functions already.
    return !contieneSinMayusculas(texto, "FUNCTION ") && !contieneSinMayusculas(texto, "PROCEDURE ");
}

std::string ProcesoUsuario::envuelve(std::string_view texto) {
    return "FUNCTION ProcMain()\r\n\t" + std::string(texto) + "\r\nRETURN NIL";
}

bool ProcesoUsuario::necesitaCompilar(const std::string& texto) const {
    return !(compiladoOk_ && texto == compilado_ && rt_.generation == generacion_);
}

// The text and generation are recorded even when the compile fails. compiladoOk_ false still
// forces the next call to compile again.
bool ProcesoUsuario::compila(const std::string& texto) {
    script_->Reset();
    compiladoOk_ = script_->Compile(texto);
    compilado_ = texto;
    generacion_ = rt_.generation;
    return compiladoOk_;
}

void ProcesoUsuario::aborta() { throw xbase::BreakSignal(Value(), true); }

std::function<bool(TScrLin&, int)> ProcesoUsuario::ganchoNormal(std::function<void()> procesaMensajes) {
    using Reloj = std::chrono::steady_clock;
    // The timestamp lives in a shared cell, so every call of the tick sees the time of the
    // previous pump.
    auto ultimo = std::make_shared<Reloj::time_point>(Reloj::now());
    // Long library loops and block calls ask the same, so the stop button
    // also ends a statement that runs for long.
    tick_ = [this, procesaMensajes = std::move(procesaMensajes), ultimo] {
        Reloj::time_point ahora = Reloj::now();
        // Window messages are pumped at most once per 10 ms, while the stop flag is checked on
        // every call.
        if (procesaMensajes && ahora - *ultimo >= std::chrono::milliseconds(10)) {
            *ultimo = ahora;
            procesaMensajes();
        }
        if (lStop_) aborta();
    };
    return [this](TScrLin&, int) {
        tick_();
        return true;
    };
}

ProcesoUsuario::Resultado ProcesoUsuario::ejecuta(const std::string& texto, TContaServicios* srv, ScriptConsole* consola,
                                                  std::function<bool(TScrLin&, int)> hook, const std::string& funcion,
                                                  std::vector<Value> args) {
    Resultado r;
    r.texto = texto;
    // A busy refusal returns before anything is set up, so the running process is untouched.
    if (hayProcesoEnCurso()) {
        interaction().beep();
        r.fin = Fin::Ocupado;
        return r;
    }
    // Declared before the guard, so the oConta scope outlives the guard's cleanup.
    std::optional<ContaScope> conta;
    if (srv) conta.emplace(rt_.engine(), *srv);
    if (necesitaEnvolver(texto)) {
        r.texto = envuelve(texto);
        r.envuelto = true;
    }
    struct EnCurso {
        ProcesoUsuario& p;
        ScriptConsole* previa;
        explicit EnCurso(ProcesoUsuario& p, ScriptConsole* c) : p(p), previa(setScriptConsole(c)) {
            ++enCurso;
            p.lStop_ = false;
            p.lWorking_ = true;
            // When no normal hook was built, the interrupt check falls back to testing the stop
            // flag alone.
            p.rt_.engine().interruptCheck = [&p] {
                if (p.tick_) p.tick_();
                else if (p.lStop_) aborta();
            };
        }
        ~EnCurso() {
            // The windows the run opened go with it.
            scriptRunEnded();
            p.rt_.engine().interruptCheck = nullptr;
            p.script_->bRun = nullptr;
            p.lWorking_ = false;
            --enCurso;
            setScriptConsole(previa);
        }
    } guard(*this, consola);
    // The stop reaches into the compile too (long include trees, long lines).
    if (necesitaCompilar(r.texto) && !compila(r.texto)) {
        r.fin = script_->lBreak ? Fin::Abortado : Fin::ErrorCompilacion;
        return r;
    }
    script_->bRun = std::move(hook);
    r.valor = script_->Run(funcion, std::move(args));
    // A break is tested first, so a stopped run counts as aborted even if an error is also set.
    if (script_->lBreak) r.fin = Fin::Abortado;
    else if (script_->IsError()) r.fin = Fin::ErrorEjecucion;
    return r;
}

std::optional<std::string> leeProceso(const std::string& fichero, std::string* aviso) {
    if (aviso) aviso->clear();
    FileBytes f = readRegularFile(ansiToPath(fichero));
    if (!f.ok()) {
        // A failed read leaves its code in errno, so the caller can word the message.
        errno = f.error;  // for the caller's message
        return std::nullopt;
    }
    std::vector<int> perdidas;
    std::string texto = scriptSourceText(f.bytes, &perdidas);
    if (aviso && !perdidas.empty())
        *aviso = ansi(u8"El proceso ") + fichero +
                 ansi(u8" está escrito en UTF-8 con caracteres que el programa no admite; se leen como \"?\" (") +
                 lossyLinesText(perdidas) + ")";
    return texto;
}

std::string avisosDe(const TScript& script) {
    std::string avisos;
    // The warnings are joined by CR LF, with no separator after the last one.
    for (const std::string& a : script.aAvisos) avisos += (avisos.empty() ? "" : "\r\n") + a;
    return avisos;
}

// Printing ----------------------------------------------------------------------------------------

namespace {
// Splits on LF and drops one CR before it. A final line feed adds no empty last line, and empty
// text gives no lines: "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string_view> lineasDe(std::string_view texto) {
    std::vector<std::string_view> out;
    std::size_t desde = 0;
    while (desde < texto.size()) {
        std::size_t fin = texto.find('\n', desde);
        std::size_t hasta = fin == std::string_view::npos ? texto.size() : fin;
        std::string_view l = texto.substr(desde, hasta - desde);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        out.push_back(l);
        if (fin == std::string_view::npos) break;
        desde = fin + 1;
    }
    return out;
}
}  // namespace

int anchoImpresion(std::string_view texto) {
    for (std::string_view l : lineasDe(texto))
        if (std::min<std::size_t>(l.size(), 254) > 100) return 150;
    return 100;
}

std::vector<std::string> lineasImpresion(std::string_view texto, int ancho) {
    std::vector<std::string> out;
    // A width of zero or less falls back to 100.
    const std::size_t w = static_cast<std::size_t>(ancho > 0 ? ancho : 100);
    for (std::string_view l : lineasDe(texto)) {
        std::string linea;
        for (char c : l) {
            // A tab pads to the next multiple of 5 in the expanded line: at length 3 it adds two
            // blanks, at length 5 it adds five.
            if (c == '\t') linea.append(5 - linea.size() % 5, ' ');
            else linea += c;
        }
        while (linea.size() > w) {
            // Wrap at the last blank that fits; a word longer than the line is cut.
            std::size_t corte = linea.rfind(' ', w);
            if (corte == std::string::npos || corte == 0) corte = w;
            out.push_back(linea.substr(0, corte));
            std::size_t resto = corte;
            while (resto < linea.size() && linea[resto] == ' ') ++resto;
            linea.erase(0, resto);
        }
        // The remainder is always pushed, so an empty source line stays an empty printed line.
        out.push_back(std::move(linea));
    }
    return out;
}

}  // namespace tallyra::scripting
