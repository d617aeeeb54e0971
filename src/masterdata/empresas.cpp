/*
 * Supports the company list page and the company settings form: checks of the settings row,
 * EdicionEmpresa for creating or editing a company, and the page's copy and delete actions.
 * EdicionEmpresa opens the company through the SQLite data services and edits their config row in
 * place. A session starts with Alta or Edicion, may call Guarda any number of times, and ends with
 * Termina, which the destructor calls when the caller has not. Alta works on a temporary file that
 * Termina removes when nothing was saved, or else renames after the company's name. Edicion
 * renames the file only after a save, and only when the name no longer matches the file.
 */
#include "masterdata/empresas.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "core/value.h"
#include "framework/dataset.h"
#include "masterdata/ftpempresa.h"
#include "services/cuentas.h"
#include "services/ficheros.h"
#include "services/sqlitecontaservicios.h"
#include "shell/derechos.h"
#include "shell/idcheck.h"
#include "storage/datasource.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// The line break put between the parts of the messages built here.
const std::string kCrLf = "\r\n";
// The first year a company may work in: the program's dates begin with 1900.
constexpr int kPrimerPeriodo = 1900;

// The accounts a new company takes, as the form's table gives them (widened below).
const std::pair<const char*, const char*> kCuentas[] = {
    {"CtaRetenRec", "4751"},     {"CtaRetenEmi", "4730"},  {"CtaPyG", "1290"},
    {"CtaCobPag", "5720"},       {"CtaDirecto", "5720"},   {"CtaIngExtDevEfe", "7620"},
    {"CtaIntDtoEfe", "6653"},    {"CtaSerBcoSim", "6260"}, {"CtaDeuEfeDes", "5208"},
};

// A field read as text: text as it is, a number through asInteger, and anything else, nil
// included, as an empty string.
std::string texto(const DataSet& ds, const char* campo) {
    const Value v = ds.FieldGet(campo).deref();
    if (v.isText()) return v.asText();
    if (v.isNumber()) return std::to_string(v.asInteger());
    return {};
}

// Trims whitespace at both ends, so a text of only blanks becomes empty.
std::string sinBlancos(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t a = 0;
    while (a < s.size() && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    return s.substr(a);
}

// "Mi Empresa (3)" for the base "Mi Empresa": a name the free-name search gave.
bool esNombreLibre(const std::string& stem, const std::string& base) {
    // The exact base counts as the company's own name too.
    if (stem == base) return true;
    // The stem needs room for " (", at least one digit and ")" after the base, so "Mi Empresa ()"
    // is one character too short.
    if (stem.size() < base.size() + 4 || stem.compare(0, base.size(), base) != 0) return false;
    std::string_view rest = std::string_view(stem).substr(base.size());
    if (rest.substr(0, 2) != " (" || rest.back() != ')') return false;
    // These are the characters between " (" and the final ")": "Mi Empresa (12)" gives "12", while
    // "Mi Empresa (x)" fails on the letter.
    std::string_view n = rest.substr(2, rest.size() - 3);
    if (n.empty()) return false;
    for (char c : n)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string msgNombreEmpresaVacio() { return "No puede dejar el nombre de la empresa en blanco"; }
std::string msgPeriodoNoValido() {
    // The lower bound comes from kPrimerPeriodo, so this message and the check in compruebaEmpresa
    // agree.
    return ansi(u8"El periodo activo debe ser un año de cuatro cifras (desde ") + std::to_string(kPrimerPeriodo) + ")";
}
std::string msgErrorAperturaEmpresa(const std::string& ruta) {
    return "Error en apertura de empresa: " + kCrLf + kCrLf + ruta;
}
std::string msgSuprimirEmpresa() {
    return ansi(u8"¿Desea suprimir la empresa seleccionada con absolutamente TODOS sus datos?");
}
std::string msgCopiarEmpresa() {
    return ansi(u8"A través de esta opción se copia la empresa seleccionada a otro archivo.") + kCrLf + kCrLf +
           ansi(u8"¿Desea continuar?");
}
std::string msgEmpresaCopiada() { return "Empresa copiada correctamente"; }
std::string msgErrorCopia() { return "Error en el proceso de copia"; }
std::string msgFicheroOcupado(const std::string& ocupado, const std::string& conserva) {
    return "Ya existe otra empresa en el fichero '" + ocupado + "'. Para no sustituirla, esta empresa conserva " +
           "su fichero '" + conserva + "'.";
}
std::string msgRenombreEnUso(const std::string& conserva, const std::string& nuevo) {
    return ansi(u8"Los datos de la empresa se han guardado, pero su fichero '") + conserva +
           ansi(u8"' no se ha podido renombrar ahora a '") + nuevo +
           ansi(u8"': otro programa está utilizando la empresa. Se renombrará cuando la vuelva a guardar sin que otro "
                u8"programa la tenga abierta.");
}
std::string msgClaveFTPSinClave() {
    return ansi(u8"No se puede guardar la clave FTP: la instalación no tiene clave para protegerla (ClaveFTP en "
                u8"Instalacion.cfg) y no se ha podido crear.");
}

std::vector<std::pair<std::string, std::string>> cuentasPorDefecto() {
    std::vector<std::pair<std::string, std::string>> out;
    // Each table code is widened by FORMATCUENTA before it is offered to a new company.
    for (const auto& [campo, cuenta] : kCuentas) out.emplace_back(campo, FORMATCUENTA(cuenta));
    return out;
}

std::optional<RechazoEmpresa> compruebaEmpresa(const DataSet& config) {
    using Campo = RechazoEmpresa::Campo;
    // A name that leaves nothing for a file name ("...") is as empty as a blank one.
    if (nombreFicheroEmpresa(sinBlancos(texto(config, "Nombre"))).empty())
        return RechazoEmpresa{msgNombreEmpresaVacio(), Campo::Nombre};
    // The period is checked only when the row has that column, and a non-number reads as -1. For
    // example, 2024 passes, while 1899, 10000 and 2024.5 are refused.
    if (config.FieldPos("Periodo") > 0) {
        const Value periodo = config.FieldGet("Periodo").deref();
        const double anio = periodo.isNumber() ? periodo.asNumber() : -1;
        if (anio < kPrimerPeriodo || anio > 9999 || anio != static_cast<double>(static_cast<long>(anio)))
            return RechazoEmpresa{msgPeriodoNoValido(), Campo::Periodo};
    }
    // The five bank parts are judged together: all blank means no bank account, and any one given
    // makes CHKIBAN check all five.
    const char* banco[] = {"BancoIban", "BancoCod", "BancoSuc", "BancoDC", "BancoCuenta"};
    std::string partes[5];
    bool alguna = false;
    for (int i = 0; i < 5; ++i) {
        partes[i] = sinBlancos(texto(config, banco[i]));
        alguna = alguna || !partes[i].empty();
    }
    if (alguna) {
        std::string mensaje;
        if (!CHKIBAN(partes[0], partes[1], partes[2], partes[3], partes[4], &mensaje, false))
            return RechazoEmpresa{mensaje, Campo::Banco};
    }
    // The trimmed FTP server is checked last; the first failing check decides which field the form
    // returns to.
    if (auto no = compruebaServidorFTP(sinBlancos(texto(config, "FTPServer"))))
        return RechazoEmpresa{no->mensaje, Campo::ServidorFTP};
    return std::nullopt;
}

// EdicionEmpresa ------------------------------------------------------------------------

EdicionEmpresa::EdicionEmpresa(TSqliteContaServicios& srv) : srv_(srv) {}

// A session the caller did not finish is finished here, so an unsaved new company's temporary file
// is still removed.
EdicionEmpresa::~EdicionEmpresa() {
    if (!terminada_) Termina();
}

// The form edits the data services' config recordset directly, which is usable only while the
// company is open.
DataSet& EdicionEmpresa::oTable() { return srv_.oRSConfig(); }

bool EdicionEmpresa::abre(const std::string& ruta) {
    // A failure to open leaves abierta_ unset, so Termina will not try to cancel or close
    // anything.
    if (!srv_.AbrirEmpresa(ruta, false)) return false;
    abierta_ = true;
    terminada_ = false;
    try {
        aTiposIvaSop = srv_.ArrayTiposIvaSop();
        aTiposIvaRep = srv_.ArrayTiposIvaRep();
        aDiarios = diariosCatalogo(srv_);
    } catch (const RuntimeError&) {
        // Without the VAT types the pickers offer nothing; the form still works.
        if (srv_.GetDSEmpresa()) srv_.GetDSEmpresa()->ClearErrors();
    }
    DataSet& t = oTable();
    // The config row must exist and enter edit mode; otherwise the opening error is shown, and the
    // caller's Termina closes the company, which is already open.
    if (!t.IsOpen() || t.RecCount() == 0 || !t.GoTop() || !t.Edit()) {
        srv_.ShowError(TSqliteContaServicios::kTituloApertura, msgErrorAperturaEmpresa(ruta));
        return false;
    }
    std::string guardada = texto(t, "FTPPassword");
    // An unreadable stored password leaves cClaveFTP empty and sets lClaveIlegible, which Guarda
    // uses to keep the stored value.
    std::optional<std::string> clave = leeClaveFTP(guardada);
    cClaveFTP = clave.value_or(std::string());
    lClaveIlegible = !clave;
    return true;
}

bool EdicionEmpresa::Alta() {
    lAlta = true;
    lGuardado = false;
    std::string temporal;
    // CrearEmpresa fills temporal with the new file's path; if it fails, nothing exists yet to
    // clean up.
    if (!srv_.CrearEmpresa(temporal)) return false;
    cFile = temporal;
    terminada_ = false;  // from here an unfinished creation removes its file
    if (!abre(cFile)) {
        // With lAlta set and nothing saved, Termina destroys the temporary file.
        Termina();
        return false;
    }
    // The default accounts go into the row being edited and reach the file only when Guarda
    // updates it.
    for (const auto& [campo, cuenta] : cuentasPorDefecto()) oTable().FieldPut(campo, Value::text(cuenta));
    return true;
}

bool EdicionEmpresa::Edicion(const std::string& fichero) {
    lAlta = false;
    lGuardado = false;
    // The file name is taken relative to the data directory.
    cFile = srv_.cDataDir() + fichero;
    std::error_code ec;
    // Checked before opening, so an empty name or a missing file gives the opening error; nothing
    // was opened, so no Termina is needed.
    if (fichero.empty() || !fs::exists(ansiToPath(cFile), ec)) {
        interaction().stop(msgErrorAperturaEmpresa(cFile), "");
        return false;
    }
    if (!abre(cFile)) {
        Termina();
        return false;
    }
    // The settings (and the file's name with them) are a read-only user's to see, not to change.
    if (srv_.lUserReadOnly()) {
        interaction().stop(msgDerecho(Derecho::Escritura), "");
        Termina();
        return false;
    }
    return true;
}

std::optional<RechazoEmpresa> EdicionEmpresa::Guarda(std::string_view claveFTP, std::int32_t hoy) {
    DataSet& t = oTable();
    // Validation comes first, and a rejected row is left untouched.
    if (auto no = compruebaEmpresa(t)) return no;
    // An unreadable stored password stays as it is until a new one is typed.
    if (!(lClaveIlegible && claveFTP.empty())) {
        // Any typed password, even an empty one, replaces the stored value; if it cannot be
        // protected, the whole save is refused before anything is written.
        std::optional<std::string> protegida = protegeClaveFTP(claveFTP);
        if (!protegida) return RechazoEmpresa{msgClaveFTPSinClave(), RechazoEmpresa::Campo::ClaveFTP};
        t.FieldPut("FTPPassword", Value::text(*protegida));
    }
    const Value fecha = t.FieldGet("FechaReg").deref();
    // The registration date is set from hoy only when the row has none.
    if (fecha.isNil() || fecha.asDay() == kEmptyDay) t.FieldPut("FechaReg", Value::date(hoy));
    std::string carpeta = sinBlancos(texto(t, "FTPFolder"));
    if (!carpeta.empty()) t.FieldPut("FTPFolder", Value::text(carpetaFTP(carpeta)));
    // The folder is normalised by carpetaFTP and the name is trimmed, so the saved name is the one
    // Termina later reads for the rename.
    t.FieldPut("Nombre", Value::text(sinBlancos(texto(t, "Nombre"))));
    bool ok = false;
    try {
        // An exception from Update counts as a failed write, just like a false answer.
        ok = t.Update();
    } catch (const RuntimeError&) {
        ok = false;
    }
    if (!ok) {
        // The table's own error, or else the connection's, goes into the message; it is then
        // cleared so it does not linger for the next attempt.
        std::string detalle = t.LastError();
        if (detalle.empty() && srv_.GetDSEmpresa()) detalle = connectionErrorText(srv_.GetDSEmpresa());
        t.ClearError();
        return RechazoEmpresa{ansi(u8"Error de grabación:") + kCrLf + kCrLf + detalle, RechazoEmpresa::Campo::Nombre};
    }
    cClaveFTP = std::string(claveFTP);
    // For example, an unreadable password saved with "" keeps the flag, while saving any typed
    // text clears it, because the written value is readable again.
    lClaveIlegible = lClaveIlegible && claveFTP.empty();
    lGuardado = true;
    return std::nullopt;
}

std::string EdicionEmpresa::Termina() {
    terminada_ = true;
    std::string nombre;
    if (abierta_) {
        DataSet& t = oTable();
        // A pending edit is cancelled before closing, so unsaved changes are dropped and the name
        // read next is the stored one.
        if (t.State() == DataSetState::Edit || t.State() == DataSetState::Append) t.Cancel();
        nombre = sinBlancos(texto(t, "Nombre"));
        srv_.CerrarEmpresa(false);
        abierta_ = false;
    }
    if (lAlta) {
        // A new company that was never saved is removed, and the empty answer tells the caller
        // nothing was created.
        if (!lGuardado) {
            // A cancelled creation leaves nothing behind.
            srv_.DestruirEmpresa(pathToAnsi(ansiToPath(cFile).filename()));
            cFile.clear();
            return {};
        }
        // A saved new company moves from its temporary name to one built from its name.
        std::string ruta = srv_.RenombrarEmpresa(cFile, nombre, true);
        // An empty or unchanged path means the rename failed, and the file is then removed like an
        // unsaved one.
        if (ruta.empty() || ruta == cFile) {
            // The file is not a company under the temporary name: it goes.
            srv_.ShowError(ansi(u8"Creación de empresa"), ansi(u8"No se pudo dar nombre al fichero de la empresa: ") +
                                                               VALIDDBNAME(nombre, srv_.cDataDir()));
            srv_.DestruirEmpresa(pathToAnsi(ansiToPath(cFile).filename()));
            cFile.clear();
            return {};
        }
        cFile = ruta;
        return cFile;
    }
    // An edit closed without saving keeps its file as it was.
    if (!lGuardado) return cFile;
    std::string destino = VALIDDBNAME(nombre, srv_.cDataDir());
    fs::path actual = ansiToPath(cFile);
    // For example, with the name "Mi Empresa" and the file "Mi Empresa (2)", esNombreLibre accepts
    // the stem, so the file is not renamed. Nor is it renamed when destino is empty or already
    // names the same file.
    std::string base = nombreFicheroEmpresa(nombre);
    // A file that the free-name search named after this name keeps its name.
    if (destino.empty() || esNombreLibre(pathToAnsi(actual.stem()), base) || mismoFichero(actual, ansiToPath(destino)))
        return cFile;
    // The data services' own word for a company in use says nothing of the
    // settings just saved: this one says both.
    const bool mostrar = srv_.lShowErrors;
    // Error display is turned off around the rename so the in-use case gets its own message below;
    // the previous setting is restored right after.
    srv_.lShowErrors = false;
    srv_.cErrorMsg.clear();
    std::string ruta = srv_.RenombrarEmpresa(cFile, nombre, false);
    srv_.lShowErrors = mostrar;
    // In use is detected as an unchanged path together with the data services' exact busy message.
    const bool enUso = ruta == cFile && srv_.cErrorMsg == msgEmpresaOcupada();
    std::error_code ec;
    // Otherwise, an unchanged path with the target file present means another company holds that
    // name, and this file keeps its current one.
    if (enUso)
        interaction().info(msgRenombreEnUso(pathToAnsi(actual.filename()), pathToAnsi(ansiToPath(destino).filename())),
                           "");
    else if (ruta == cFile && fs::exists(ansiToPath(destino), ec))
        interaction().info(msgFicheroOcupado(pathToAnsi(ansiToPath(destino).filename()),
                                             pathToAnsi(actual.filename())),
                           "");
    // An empty answer keeps the old path.
    if (!ruta.empty()) cFile = ruta;
    return cFile;
}

// Page actions -------------------------------------------------------------------------

bool pruebaCopiaEmpresa(TSqliteContaServicios& srv, const std::string& fichero, std::int64_t* documentos) {
    // The company is opened only to read the user's rights and the linked document count, and it
    // is closed before any message.
    if (!srv.AbrirEmpresa(fichero, false)) return false;
    const bool soloLectura = srv.lUserReadOnly(), sinExportacion = srv.lUserNoExport();
    if (documentos) *documentos = documentosEnlazados(srv);
    srv.CerrarEmpresa(false);
    // A read-only user is told about writing; a user who may write but not export is told about
    // exporting.
    if (soloLectura || sinExportacion) {
        interaction().stop(msgDerecho(soloLectura ? Derecho::Escritura : Derecho::Exportacion), "");
        return false;
    }
    return true;
}

bool suprimeEmpresa(TSqliteContaServicios& srv, const std::string& fichero) {
    // A refused authorization leaves the files untouched.
    if (!srv.AutorizaSustitucion(fichero, msgSuprimirEmpresa(), true)) return false;
    return srv.DestruirEmpresa(fichero);
}

bool copiaEmpresa(TSqliteContaServicios& srv, const std::string& fichero, const std::string& destino,
                  std::int64_t documentos) {
    // Another company is replaced only as deleting it would be: with its login.
    const fs::path copia = ansiToPath(destino);
    std::error_code ec;
    // symlink_status makes a dangling link count as an existing destination. A destination that is
    // the source's own file skips the question, and any other existing file needs the same
    // authorization as deleting it.
    if (fs::exists(fs::symlink_status(copia, ec)) && !mismoFichero(ansiToPath(srv.RutaEmpresa(fichero)), copia) &&
        !srv.AutorizaSustitucion(destino, preguntaReemplazo(copia, "por una copia de " + fichero), true))
        return false;
    bool ok = false;
    {
        // The wait cursor lives only for the copy, so it is gone before the result message shows.
        WaitCursor busy;
        ok = srv.CopiarEmpresa(fichero, destino);
    }
    // The success message adds where the replaced company was kept, when CopiaReemplazada names a
    // place, and the shared-documents note when documentos is above 0. A failure appends the data
    // services' error text when there is one.
    if (ok)
        interaction().info(msgEmpresaCopiada() +
                               (srv.CopiaReemplazada().empty()
                                    ? std::string()
                                    : kCrLf + kCrLf + ansi(u8"La empresa reemplazada se ha guardado en ") +
                                          srv.CopiaReemplazada()) +
                               (documentos > 0 ? kCrLf + kCrLf + msgDocumentosCompartidos(documentos) : std::string()),
                           "");
    else
        interaction().stop(msgErrorCopia() + (srv.cErrorMsg.empty() ? "" : kCrLf + kCrLf + srv.cErrorMsg), "");
    return ok;
}

}  // namespace tallyra
