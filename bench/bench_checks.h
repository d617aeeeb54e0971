// What every benchmark shares: the goal it states, the size it runs at and
// the checks that it did the work it times. CI runs each one at a tiny size
// (TALLYRA_BENCH_ESCALA, see bench/CMakeLists.txt), so that a benchmark that
// breaks, or that times nothing, fails the build there. The times are for
// reading only: a check never looks at a clock.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tallyra::bench {

// TALLYRA_BENCH_ESCALA: a fraction of the full size (1 when not set).
inline double escala() {
    static const double e = [] {
        const char* v = std::getenv("TALLYRA_BENCH_ESCALA");
        const double d = v ? std::atof(v) : 1.0;
        return d > 0 && d < 1 ? d : 1.0;
    }();
    return e;
}
// Running below the full size: the figures then check the work, not the goals.
inline bool reducido() { return escala() < 1; }

// A count of work at the size the run asks for, never under `minimo`.
inline long tamano(long completo, long minimo = 1) {
    return std::max(minimo, std::lround(static_cast<double>(completo) * escala()));
}

// Built with a sanitizer: times and memory then measure the instrumentation,
// so only the checks of the work done apply.
inline constexpr bool instrumentado() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Says what the benchmark measures against, first thing.
inline void objetivo(const std::string& texto) {
    std::printf("goal: %s%s\n", texto.c_str(), reducido() ? " (at full size; this run is reduced)" : "");
}

inline bool& algunFallo() {
    static bool fallo = false;
    return fallo;
}

// One check of the work done; a failed one is told and fails the run.
inline bool comprueba(bool ok, const std::string& que) {
    if (!ok) {
        std::fprintf(stderr, "CHECK FAILED: %s\n", que.c_str());
        std::fflush(stderr);
        algunFallo() = true;
    }
    return ok;
}

// A time against its goal, as the figures print it.
inline const char* frente(double tiempo, double meta) { return tiempo <= meta ? "within" : "OVER"; }

// The process's peak resident memory in MB since it started or since the
// last reiniciaPico (Linux: VmHWM; -1 when it cannot be read).
inline double picoMemoriaMb() {
    std::ifstream in("/proc/self/status");
    std::string linea;
    while (std::getline(in, linea))
        if (linea.rfind("VmHWM:", 0) == 0) return std::atof(linea.c_str() + 6) / 1024.0;
    return -1;
}
inline void reiniciaPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The exit status: 1 when a check failed (the figures measured nothing sound).
inline int resultado() {
    if (algunFallo()) {
        std::printf("some checks failed: the figures above do not measure the work they name\n");
        return 1;
    }
    std::printf("checks: the work timed was done\n");
    return 0;
}

}  // namespace tallyra::bench
