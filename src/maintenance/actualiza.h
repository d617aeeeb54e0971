// The database upgrade: a newer template (Defecto.db) in the data folder
// brings every company file below the program's schema version up to it by
// the steps of its table Actualizaciones, each company in one transaction
// with a copy of its file kept first in the day's backup folder
// ("BAK_" + yyyymmdd), and then takes the place of General.db.
//
// CHECKACTUALIZA decides at start-up (and from the forced upgrade) what must
// be done; the wizard's logic (Actualizacion) lists the companies, upgrades
// them (PROCESA) and replaces the general database. No windows here: the
// wizard itself is the caller's, handed in as a function.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class TContaServicios;
struct ErrorInfo;

// "Error" (or "Aviso" for a warning), subsystem/sub-code, description and
// the file or operation of an error, as the upgrade's alerts show it.
std::string SQLITEMYERRORMESSAGE(const ErrorInfo& e);

// Every folder below `carpeta` at any depth, each followed by its own
// subfolders (in name order); hidden folders (a leading ".") and anything
// that is not a plain folder (a link) are left out. Program text paths.
std::vector<std::string> GETDIRS(const std::string& carpeta);

// The day's backup folder in the data folder: "BAK_" + yyyymmdd (with its
// separator at the end).
std::string carpetaRespaldo(const std::string& cDataDir, std::int32_t dia);

// The statements of an SQL text, cut where SQLite says a statement is
// complete, so that trigger bodies and literals holding ";" stay whole; each
// without its final ";", blank ones left out, a last one without ";" kept.
std::vector<std::string> sentenciasSql(std::string_view texto);

// One row of Actualizaciones: the version it brings a company to, the
// tables rebuilt from the template (one per line) and the statements.
struct PasoActualizacion {
    int version = 0;
    std::string sustituir;
    std::string sql;
};

// A company file that needs the upgrade, with its state in the wizard's
// lists: 1 pending, 2 upgraded, 3 failed.
struct EmpresaActualizable {
    std::string fichero;  // full path
    std::string nombre;   // the company's name (Nombre of Config)
    std::string fecha;    // the file's date and time, yyyy-mm-dd hh:mm:ss
    int estado = 1;
};

// The data folder's files that may be companies: "*.db" whose upper-cased
// name begins neither with "GENERAL" nor with "DEFECTO" (file names, in name order).
std::vector<std::string> ficherosActualizables(const std::string& cDataDir);

// Upgrades one company file (see the wizard); false with the reason in
// `motivo` (a failed step has been shown as an alert too). The template is
// the data folder's Defecto.db; `dia` names the backup folder. What the user
// should review after the steps (one line each, CRLF-ended) goes to `avisos`.
bool PROCESA(TContaServicios& srv, const std::vector<PasoActualizacion>& pasos, const EmpresaActualizable& empresa,
             std::string& motivo, std::int32_t dia, std::string* avisos = nullptr);

// Why the upgrade does not start: another copy of the program has General.db open.
std::string msgGeneralEnUso();

// The upgrade's log in the day's backup folder: what the user should review.
inline constexpr const char* kLogActualizacion = "Actualizacion.log";

// The wizard's work, page by page.
class Actualizacion {
public:
    explicit Actualizacion(TContaServicios& srv);

    int nEmpresas = 0;     // companies upgraded
    std::string cError;    // why the run failed (companies' reasons one per line)
    bool lWorking = false;  // a process runs: the wizard must not close
    std::string cEstado;   // the status label
    std::string cAvisos;   // what to review, written to the upgrade's log
    std::int32_t dia;      // the day that names the backup folder (today)
    // The companies below the program's version (ControlEmpresas), then
    // their states as ActualizaEmpresas goes.
    std::vector<EmpresaActualizable> aEmpresas;

    // Told when the status label changes, and after each company (its
    // index; the caller advances the bar and refreshes the list).
    std::function<void(const std::string&)> OnEstado;
    std::function<void(std::size_t)> OnEmpresa;

    // Second page: lists the companies that need the upgrade; false (the
    // label says why) when a file cannot be opened or read, or another copy
    // of the program has General.db open.
    bool ControlEmpresas();
    // Third page: upgrades the listed companies, then, when all succeeded,
    // replaces General.db by the template. False when any failed, the
    // template does not fit (a stop box said so), another copy of the
    // program has General.db open, or a step of its replacement failed (its
    // backup copy, its rename: an alert said so and cError holds it).
    bool ActualizaEmpresas();
    // Nothing to upgrade: only the general database is replaced; false as
    // above.
    bool ActualizaGeneral();

    // The template's upgrade steps; false (with cError) when the template
    // cannot be read or its last version is not the program's.
    bool LeePasos(std::vector<PasoActualizacion>& pasos);

private:
    void estado(std::string texto);
    // Another copy of the program has General.db open (this run's own hold
    // does not count).
    bool generalEnUso();
    // False (with cError and the label saying why) while another copy of
    // the program has General.db open.
    bool generalLibre();
    // The backup copy of General.db, then the template renamed over it;
    // false after the failed step's alert, its text added to cError.
    bool reemplazaGeneral();
    // Appends cAvisos to the upgrade's log and tells the user where it is.
    void escribeLog();

    TContaServicios& srv_;
};

// The wizard: shown on the main window, it answers true when it ended with
// OK; otherwise false with the wizard's error text in the message.
using AsistenteActualizacion = std::function<bool(std::string& mensaje)>;

// The start-up check (and the forced upgrade's): true when the program can
// go on; otherwise false with the reason in `mensaje`.
bool CHECKACTUALIZA(TContaServicios& srv, std::string& mensaje, const AsistenteActualizacion& actualiza);

// The forced upgrade, with no company open: the data services disconnect,
// the general database is copied as the template when there is none, the
// check runs, and the services connect again. False with the check's reason.
bool ForzarActualizacion(TContaServicios& srv, std::string& mensaje, const AsistenteActualizacion& actualiza);

// The per-user data folder (the services' lUseAppData): a root without
// General.db is set up from the delivered template; a delivered template
// newer than General.db is put beside it as Defecto.db, so that the wizard
// upgrades the companies before it replaces the general database; the
// sample company and the delivered user processes are copied where missing.
bool MICROSOFTSTOREINIT(TContaServicios& srv, std::string& mensaje);

}  // namespace tallyra
