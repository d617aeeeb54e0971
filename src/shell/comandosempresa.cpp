#include "shell/comandosempresa.h"

#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "services/ficheros.h"
#include "shell/shellservices.h"

namespace tallyra {

namespace {

const std::string kDosLineas = "\r\n\r\n";

// The reason, when there is one, after the message.
std::string conMotivo(const std::string& texto, const std::string& motivo) {
    return motivo.empty() ? texto : texto + kDosLineas + motivo;
}

ShellServices* conEmpresa(ComandosPort& port) {
    ShellServices* s = port.services();
    return s && s->HayEmpresaActiva() ? s : nullptr;
}

}  // namespace

std::string msgFicheroCoincidente() {
    return ansi(u8"Fichero coincidente con la empresa activa. Imposible de copiar");
}

bool coincideConEmpresa(const std::string& empresa, const std::string& destino) {
    const std::filesystem::path db = ansiToPath(empresa), to = ansiToPath(destino);
    if (mismoFichero(db, to)) return true;
    for (const std::filesystem::path& anexo : ficherosAnexos(db))
        if (mismoFichero(anexo, to)) return true;
    return false;
}

void CopiaEmpresa(ComandosPort& port) {
    ShellServices* s = conEmpresa(port);
    if (!s) return;
    EleccionFichero e;
    e.titulo = "Indique el nombre para el nuevo archivo";
    e.filtro = "Ficheros de datos de Tallyra (*.db)|*.db";
    e.extension = "db";
    e.carpeta = s->cDataDir();
    e.guardar = true;
    const std::string destino = port.eligeFichero(e);
    if (destino.empty()) return;
    if (coincideConEmpresa(s->FicheroEmpresa(), destino)) {
        interaction().warning(msgFicheroCoincidente(), "");
        return;
    }
    // The copy is taken from one consistent read of the open company, which
    // stays open for its pages.
    bool ok;
    std::string motivo;
    {
        auto op = port.operacionLarga("Copiar empresa activa");
        ok = s->CopiarEmpresa(destino, motivo);
    }
    if (ok) interaction().info(ansi(u8"Copiado de empresa activa realizado con éxito"), "");
    else interaction().warning(conMotivo("Error en copia de empresa activa", motivo), "");
}

void EnvioEmpresa(ComandosPort& port) {
    ShellServices* s = conEmpresa(port);
    if (!s) return;
    if (!interaction().yesNo(ansi(u8"A través de este proceso se envían los datos de la empresa activa al escritorio") +
                                 kDosLineas + ansi(u8"¿Desea continuar?"),
                             ""))
        return;
    std::string archivo;
    {
        auto op = port.operacionLarga(ansi(u8"Envío de datos de empresa"));
        archivo = s->EnviaEmpresa(port.escritorio());
    }
    // A failure was told by the data services.
    if (archivo.empty()) return;
    interaction().info(ansi(u8"Se ha copiado el archivo de empresa compactado en su escritorio. Realice el envío de "
                            u8"forma manual con su cliente de correo electrónico preferido."),
                       "");
}

void RecepcionEmpresa(ComandosPort& port) {
    ShellServices* s = port.services();
    if (!s) return;
    EleccionFichero e;
    e.titulo = "Archivo a importar";
    e.filtro = "Datos contables comprimidos|*.dbz";
    e.extension = "dbz";
    e.carpeta = port.escritorio();
    const std::string archivo = port.eligeFichero(e);
    if (archivo.empty()) return;
    // The received company may replace the open one under its pages.
    if (s->HayEmpresaActiva() && !port.cierraPaginas()) return;
    s->RecepcionEmpresa(archivo);
    port.actualizaTitulo();
}

void Desencriptar(ComandosPort& port) {
    ShellServices* s = conEmpresa(port);
    if (!s) return;
    if (!interaction().yesNo(ansi(u8"¿Desea desencriptar totalmente la empresa activa?"), "Tallyra")) return;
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
