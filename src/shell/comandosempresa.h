// The main window's commands on the open company's file: a copy under a new
// name, sending it as an archive to the desktop, receiving an archive, and
// the plain copy of its books. Each runs after its menu entry's guards
// (menutable.h) and asks the window, through ComandosPort, for what needs
// one: the choice of a file, the long operation's progress window, closing
// the pages. No window code: tested headless on real company files.
#pragma once

#include <memory>
#include <string>

namespace tallyra {

class ShellServices;

struct EleccionFichero {
    std::string titulo;
    std::string filtro;     // "Descripción|*.ext"
    std::string extension;  // added to a name typed without one
    std::string carpeta;    // where the dialog starts
    bool guardar = false;   // a save dialog (else an open dialog of existing files)
};

// A long file operation for the life of the object: the window disabled, a
// progress window following reportProgress (core/interaction.h), the busy
// state on.
class OperacionLarga {
public:
    virtual ~OperacionLarga() = default;
};

class ComandosPort {
public:
    virtual ~ComandosPort() = default;
    virtual ShellServices* services() = 0;
    // The user's choice; "" when cancelled.
    virtual std::string eligeFichero(const EleccionFichero& eleccion) = 0;
    // The user's desktop folder.
    virtual std::string escritorio() = 0;
    virtual std::unique_ptr<OperacionLarga> operacionLarga(const std::string& titulo) = 0;
    // Closes every page; false when one stays open.
    virtual bool cierraPaginas() = 0;
    virtual void actualizaTitulo() = 0;
};

// "Fichero coincidente con la empresa activa. Imposible de copiar"
std::string msgFicheroCoincidente();

// True when `destino` reaches the open company's file (another spelling, a
// link) or one of the files SQLite keeps beside it.
bool coincideConEmpresa(const std::string& empresa, const std::string& destino);

// A copy goes to a company file ("*.db"), never under a name the program
// keeps for its own files (General.db, the template Defecto.db: any name
// beginning with either); the message that refuses one.
bool esDestinoDeCopia(const std::string& destino);
std::string msgFicheroDelPrograma(const std::string& nombre);

// Copies the open company to a file the user names.
void CopiaEmpresa(ComandosPort& port);
// Sends the open company as an archive to the desktop, after a question.
void EnvioEmpresa(ComandosPort& port);
// Receives a company archive the user chooses.
void RecepcionEmpresa(ComandosPort& port);
// A plain copy of the open company's books on the desktop, after a question.
void Desencriptar(ComandosPort& port);

}  // namespace tallyra
