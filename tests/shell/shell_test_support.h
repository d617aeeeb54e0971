// Helpers shared by the shell's tests: a data root of its own, a scripted call
// stack, a recording error UI and fixed facts for the error log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/runinfo.h"
#include "framework/platform.h"
#include "shell/errorsys.h"
#include "shell/shellservices.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra {

// Data services that hold only the user's rights and whether a company is
// open (closing it clears the flag); everything else is unused.
class RightsServices : public ShellServices {
public:
    // HayEmpresaActiva, FicheroEmpresa and Periodo all follow this flag; with it false they give
    // false, an empty file name and period 0.
    bool company = true;
    bool readOnly = false, admin = false, super = false, noExport = false;
    bool Conectar() override { return true; }
    bool AbrirEmpresa(const std::string&) override { return false; }
    // Closing always succeeds and clears the flag, so later queries report no company.
    bool CerrarEmpresa() override {
        company = false;
        return true;
    }
    bool SeleccionarEmpresa() override { return false; }
    void Terminar() override {}
    bool HayEmpresaActiva() override { return company; }
    std::string FicheroEmpresa() override { return company ? "/datos/E.db" : ""; }
    int Periodo() override { return company ? 2024 : 0; }
    DataConnection* oDSEmp() override { return nullptr; }
    bool EstablecerDefecto(const DataSet&) override { return false; }
    int DBVersion() override { return 13; }
    bool lUserReadOnly() override { return readOnly; }
    bool lUserAdmin() override { return admin; }
    bool lUserSuper() override { return super; }
    bool lUserNoExport() override { return noExport; }
    std::int32_t FecRangoIni() override { return kEmptyDay; }
    std::int32_t FecRangoFin() override { return kEmptyDay; }
    bool GrabaRangoTrabajo(std::int32_t, std::int32_t) override { return false; }
    bool ExisteAsiento(std::int64_t) override { return false; }
    bool ExisteFacturaEnAsiento(std::int64_t) override { return false; }
};

struct Frame {
    std::string name;
    int line;
};

// A RunInfo whose call stack, current work area and work areas are plain fields that a test fills
// in before raising an error.
class ScriptedRunInfo : public RunInfo {
public:
    std::vector<Frame> frames;
    std::vector<WorkAreaInfo> areas;
    int area = 1;
    // Levels outside the script give an empty name, and procLine gives 0 in the same way; with two
    // frames, level 2 or -1 yields "" and 0.
    std::string procName(int level) const override {
        return level >= 0 && level < static_cast<int>(frames.size()) ? frames[static_cast<std::size_t>(level)].name
                                                                     : std::string();
    }
    int procLine(int level) const override {
        return level >= 0 && level < static_cast<int>(frames.size()) ? frames[static_cast<std::size_t>(level)].line : 0;
    }
    int currentArea() const override { return area; }
    std::vector<WorkAreaInfo> workAreas() const override { return areas; }
};

class RecordingErrorUi : public ErrorUi {
public:
    struct Shown {
        std::string message;
        std::vector<std::string> options;
        std::string details;
    };
    std::vector<Shown> shown;
    std::vector<int> answers;  // next answers of the error form (default 1)
    std::vector<std::string> events;
    // Records every call, then hands out the queued answers front first, and answers 1 once the
    // queue is empty: with answers {2, 3}, three calls return 2, 3 and 1.
    int showError(std::string_view message, const std::vector<std::string>& options,
                  std::string_view details) override {
        shown.push_back({std::string(message), options, std::string(details)});
        if (answers.empty()) return 1;
        int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // The progress and title calls only append a line to events, so tests can check which happened
    // and in what order.
    void showSendProgress() override { events.push_back("progress shown"); }
    void closeSendProgress() override { events.push_back("progress closed"); }
    void appendMainTitle(std::string_view text) override { events.push_back("title +" + std::string(text)); }
};

// Fixed facts keep the error-log text the same on every run; the time is 10*3600+20*60+30 = 37230
// seconds past midnight, that is 10:20:30.
inline ErrorLogEnvironment sampleEnvironment() {
    ErrorLogEnvironment env;
    env.exe = "/opt/tallyra/tallyra";
    env.version = "1.2";
    env.build = "345";
    env.user = "ana";
    env.computer = "oficina-1";
    env.day = dayNumber(2024, 3, 15);
    env.seconds = 10 * 3600 + 20 * 60 + 30;
    env.freeMemory = 2048000;
    env.framework = "Tallyra framework 1.2";
    env.runtime = "Tallyra xBase 1.2";
    env.compiler = "GNU C++ 12.2.0";
    env.platform = "Linux 6.1.0 x86_64";
    return env;
}

// Everything the handler touches, installed for one test.
class ErrorHandlerTest : public ::testing::Test {
protected:
    // SetUp installs the fixture's own run info and error UI through the global setters, fixes the
    // log environment, and resets the exit code and the network-error flag.
    void SetUp() override {
        setDataRoot(dir.path());
        setRunInfo(&run);
        setErrorUi(&ui);
        setFixedErrorLogEnvironment(sampleEnvironment());
        setProgramExitCode(0);
        setNetErr(false);
    }
    // TearDown removes the installed pointers before run and ui are destroyed with the fixture,
    // and drops any error block a test set, so no later test reaches freed objects.
    void TearDown() override {
        setRunInfo(nullptr);
        setErrorUi(nullptr);
        setFixedErrorLogEnvironment(std::nullopt);
        setErrorBlock(nullptr);
        setProgramExitCode(0);
    }
    // The error log lies under the data root set in SetUp, so each test reads only its own log.
    std::string log() const { return slurp(errorLogFile()); }
    bool logExists() const { return std::filesystem::exists(errorLogFile()); }

    TempDir dir;
    ScriptedRunInfo run;
    RecordingErrorUi ui;
    // Captures what the code under test tells the user, as kind and text, instead of showing it.
    ScopedRecordingInteraction said;
};

}  // namespace tallyra
