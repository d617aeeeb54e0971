/*
 * Runs the four company-file commands against the shell's data services, and asks ComandosPort for
 * each window step: the file choice, the progress window and closing the pages. CopiaEmpresa,
 * EnvioEmpresa and Desencriptar first need an open company through conEmpresa, while
 * RecepcionEmpresa needs only the services. Each command asks its questions and checks its guards
 * first. It then runs the long operation inside a scoped OperacionLarga, so the progress window is
 * gone before any result message appears. Failures show as warnings, with the services' reason
 * added by conMotivo.
 */
#include "shell/comandosempresa.h"

#include <cstdlib>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/ficheros.h"
#include "shell/derechos.h"
#include "shell/descarga.h"
#include "shell/shellservices.h"

namespace tallyra {

namespace {

// Two line breaks in CR-LF form: the separator between a message and any reason or note added to
// it.
const std::string kDosLineas = "\r\n\r\n";

// The reason, when there is one, after the message.
std::string conMotivo(const std::string& texto, const std::string& motivo) {
    // An empty reason leaves the message as it is, with no trailing blank lines:
    // conMotivo("Error", "") is just "Error".
    return motivo.empty() ? texto : texto + kDosLineas + motivo;
}

// Null when there are no services and also when no company is open, so one test in each command
// covers both cases.
ShellServices* conEmpresa(ComandosPort& port) {
    ShellServices* s = port.services();
    return s && s->HayEmpresaActiva() ? s : nullptr;
}

}  // namespace

std::string msgFicheroCoincidente() {
    return ansi(u8"Fichero coincidente con la empresa activa. Imposible de copiar");
}

bool coincideConEmpresa(const std::string& empresa, const std::string& destino) {
    // Both names become paths and mismoFichero compares what they reach, so another spelling of
    // the open company's name, or a link to it, counts as the same file.
    const std::filesystem::path db = ansiToPath(empresa), to = ansiToPath(destino);
    if (mismoFichero(db, to)) return true;
    // The files ficherosAnexos lists beside the company are checked too, so a destination equal to
    // one of them is refused in the same way.
    for (const std::filesystem::path& anexo : ficherosAnexos(db))
        if (mismoFichero(anexo, to)) return true;
    return false;
}

std::string msgFicheroDelPrograma(const std::string& nombre) {
    return "El fichero " + nombre + ansi(u8" es del programa, no de una empresa. Imposible de copiar sobre él: "
                                         u8"indique un nombre de fichero de empresa (*.db)");
}

bool esDestinoDeCopia(const std::string& destino) {
    // Only the last name component decides: a folder in the path may have any name, but the file
    // itself must pass esFicheroEmpresa and must not be a reserved name.
    const std::string nombre = pathToAnsi(ansiToPath(destino).filename());
    return esFicheroEmpresa(nombre) && !esNombreReservado(nombre);
}

void CopiaEmpresa(ComandosPort& port) {
    ShellServices* s = conEmpresa(port);
    if (!s) return;
    // A copy takes the books out: neither a read-only user nor one who may
    // not export makes one.
    if (!compruebaDerecho(s, Derecho::Escritura) || !compruebaDerecho(s, Derecho::Exportacion)) return;
    // A save dialog that starts in the company data folder; .db is added to a name typed without
    // an extension.
    EleccionFichero e;
    e.titulo = "Indique el nombre para el nuevo archivo";
    e.filtro = "Ficheros de datos de Tallyra (*.db)|*.db";
    e.extension = "db";
    e.carpeta = s->cDataDir();
    e.guardar = true;
    const std::string destino = port.eligeFichero(e);
    // An empty choice is a cancel, and nothing is written.
    if (destino.empty()) return;
    // Checked before the reserved-name test, so copying onto the open company itself gets its own
    // message.
    if (coincideConEmpresa(s->FicheroEmpresa(), destino)) {
        interaction().warning(msgFicheroCoincidente(), "");
        return;
    }
    if (!esDestinoDeCopia(destino)) {
        interaction().warning(msgFicheroDelPrograma(pathToAnsi(ansiToPath(destino).filename())), "");
        return;
    }
    // Another company is replaced only as deleting it would be: with its
    // login, and kept as a dated copy.
    const std::string origen = pathToAnsi(ansiToPath(s->FicheroEmpresa()).filename());
    std::error_code ec;
    // symlink_status makes a dangling link at the destination count as an existing file to
    // replace. When the status cannot be read, exists is false and no authorisation is asked. A
    // refused replacement ends the command.
    if (std::filesystem::exists(std::filesystem::symlink_status(ansiToPath(destino), ec)) &&
        !s->AutorizaSustitucion(destino, preguntaReemplazo(ansiToPath(destino), "por una copia de " + origen)))
        return;
    // The copy is taken from one consistent read of the open company, which
    // stays open for its pages.
    bool ok;
    std::string motivo;
    {
        // The braces limit op to the copy itself: leaving them closes the progress window before
        // any message box.
        auto op = port.operacionLarga("Copiar empresa activa");
        ok = s->CopiarEmpresa(destino, motivo);
    }
    if (!ok) {
        interaction().warning(conMotivo("Error en copia de empresa activa", motivo), "");
        return;
    }
    // CopiaReemplazada is empty when nothing was replaced, and then its note is left out. The note
    // from msgDocumentosCompartidos appears only when the count is above zero.
    const std::string fechada = s->CopiaReemplazada();
    const std::int64_t documentos = s->DocumentosEnlazados();
    interaction().info(ansi(u8"Copiado de empresa activa realizado con éxito") +
                           (fechada.empty() ? std::string()
                                            : kDosLineas + ansi(u8"La empresa reemplazada se ha guardado en ") + fechada) +
                           (documentos > 0 ? kDosLineas + msgDocumentosCompartidos(documentos) : std::string()),
                       "");
}

void EnvioEmpresa(ComandosPort& port) {
    ShellServices* s = conEmpresa(port);
    if (!s) return;
    // Nothing happens until the user agrees; conEmpresa has already made sure a company is open.
    if (!interaction().yesNo(ansi(u8"A través de este proceso se envían los datos de la empresa activa al escritorio") +
                                 kDosLineas + ansi(u8"¿Desea continuar?"),
                             ""))
        return;
    // The desktop the system names, made when it is missing; where it
    // cannot be, the user chooses where the archive goes.
    std::string carpeta = port.escritorio();
    // An empty desktop name, or one that is neither a folder nor can be created, falls back to a
    // save dialog that starts in HOME. The chosen file supplies only its folder, because
    // EnviaEmpresa names the archive itself.
    bool escritorio = !carpeta.empty();
    if (escritorio) {
        std::error_code ec;
        const std::filesystem::path p = ansiToPath(carpeta);
        escritorio = std::filesystem::is_directory(p, ec) || std::filesystem::create_directories(p, ec);
    }
    if (!escritorio) {
        EleccionFichero e;
        e.titulo = "Lugar del archivo de la empresa";
        e.filtro = "Datos contables comprimidos|*.dbz";
        e.extension = "dbz";
        const char* home = std::getenv("HOME");
        // getenv may return null; the dialog then starts with no folder.
        e.carpeta = home ? home : "";
        e.guardar = true;
        const std::string elegido = port.eligeFichero(e);
        if (elegido.empty()) return;
        carpeta = pathToAnsi(ansiToPath(elegido).parent_path());
    }
    std::string archivo;
    {
        auto op = port.operacionLarga(ansi(u8"Envío de datos de empresa"));
        archivo = s->EnviaEmpresa(carpeta);
    }
    // A failure was told by the data services.
    if (archivo.empty()) return;
    // On the desktop the place speaks for itself; anywhere else the message gives the archive's
    // full path.
    const std::string donde = escritorio ? std::string("en su escritorio") : "en " + archivo;
    interaction().info(ansi(u8"Se ha copiado el archivo de empresa compactado ") + donde +
                           ansi(u8". Realice el envío de forma manual con su cliente de correo electrónico preferido."),
                       "");
}

void RecepcionEmpresa(ComandosPort& port) {
    // Unlike the other commands, this one runs with no company open; only the services are
    // required.
    ShellServices* s = port.services();
    if (!s) return;
    EleccionFichero e;
    e.titulo = "Archivo a importar";
    e.filtro = "Datos contables comprimidos|*.dbz";
    e.extension = "dbz";
    e.carpeta = port.escritorio();
    const std::string archivo = port.eligeFichero(e);
    if (archivo.empty()) return;
    // A company of the name inside the archive is replaced only when the
    // user says so, and with its login as deleting it would need; otherwise
    // the archive may come in under a free name.
    std::string fichero;
    // The name of the company carried in the archive. When it or the data folder is empty, no
    // clash is checked and fichero stays empty.
    const std::string nombre = empresaDeArchivo(archivo);
    const std::string datos = s->cDataDir();
    if (!nombre.empty() && !datos.empty()) {
        const std::filesystem::path carpeta = ansiToPath(datos), actual = carpeta / ansiToPath(nombre);
        std::error_code ec;
        // A clash, e.g. X.db already in the data folder and X.db in the archive. Answering "no" to
        // replacing offers nombreLibre's name, such as "X (1).db". Answering "yes" still needs
        // AutorizaSustitucion.
        if (std::filesystem::exists(std::filesystem::symlink_status(actual, ec))) {
            if (!interaction().yesNo(preguntaReemplazo(actual, "por la recibida"), "")) {
                fichero = pathToAnsi(nombreLibre(carpeta, nombre).filename());
                if (!interaction().yesNo(ansi(u8"¿Desea recibir la empresa con el nombre ") + fichero + "?", "")) {
                    interaction().info(ansi(u8"Recepción de empresa cancelada."), "");
                    return;
                }
            } else if (!s->AutorizaSustitucion(pathToAnsi(actual), {})) {
                return;
            }
        }
    }
    // The received company may replace the open one under its pages.
    if (fichero.empty() && s->HayEmpresaActiva() && !port.cierraPaginas()) return;
    s->RecepcionEmpresa(archivo, fichero);
    // The title is refreshed after the attempt, since the open company may have changed.
    port.actualizaTitulo();
}

void Desencriptar(ComandosPort& port) {
    ShellServices* s = conEmpresa(port);
    if (!s) return;
    if (!interaction().yesNo(ansi(u8"¿Desea desencriptar totalmente la empresa activa?"), "Tallyra")) return;
    // The plain copy goes to the desktop under the company file's own name. DesencriptaEmpresa
    // checks that this path does not reach the company itself.
    const std::string destino =
        pathToAnsi(ansiToPath(port.escritorio()) / ansiToPath(s->FicheroEmpresa()).filename());
    bool ok;
    std::string motivo;
    {
        auto op = port.operacionLarga("Desencriptar la contabilidad actual");
        ok = s->DesencriptaEmpresa(destino, motivo);
    }
    if (!ok) {
        interaction().warning(
            conMotivo("No se pudo copiar el fichero de datos de la empresa, proceso abortado.", motivo), "");
        return;
    }
    interaction().info("Se ha copiado el archivo de empresa desencriptado en su escritorio.", "");
}

}  // namespace tallyra
