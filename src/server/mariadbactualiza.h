// The upgrade of the server database to this program's schema version: the
// server statements ("MySQL" column) of the upgrade steps that the new
// template Defecto.db of the data folder carries, from the server's version
// up to the program's, each step in its own transaction and followed by the
// new version in every configuration row (a step's table changes commit on
// their own, so the version always tells how far the server got). Once the
// server is upgraded, Defecto.db replaces General.db.
#pragma once

#include <functional>
#include <string>

namespace tallyra {

class TMariaDbContaServicios;

class ActualizacionServidor {
public:
    explicit ActualizacionServidor(TMariaDbContaServicios& srv) : srv_(srv) {}

    // Runs the upgrade; false with the reason in cError.
    bool Ejecuta();

    // "Procesando actualiazación de BD número: " + step, then "Proceso terminado".
    std::function<void(const std::string&)> OnEstado;
    // Steps done of the steps to do.
    std::function<void(int hechos, int total)> OnProgreso;

    std::string cError;
    // What the user should review once the server is upgraded, one line
    // each (CRLF-ended): the third parties coded B03 when the upgrade crosses
    // the version whose 190 keys changed that sub-key's meaning.
    std::string cAvisos;
    bool lWorking = false;
    int nVersionServidor = 0;  // the server's version before the upgrade
    int nVersionFinal = 0;     // the highest version applied

private:
    void estado(const std::string& texto);
    TMariaDbContaServicios& srv_;
};

}  // namespace tallyra
