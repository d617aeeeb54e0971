// What the super-user dialog decides, without its widgets. It opens in
// first-time mode when the user is super user with no login name (a server
// without super users): the credentials typed become the super user's.
// Otherwise the user types the super user's credentials; the right ones
// make the user super user and let the credentials be changed (first-time
// mode from then on); a user who was super user already loses the right
// when the dialog opens. More than three wrong attempts in a run close it
// and keep it closed.
#pragma once

#include <string>

namespace tallyra {

class TMariaDbContaServicios;

class SuperUsuario {
public:
    explicit SuperUsuario(TMariaDbContaServicios& srv);

    // The opening: the texts, a super user's right taken away, too many attempts.
    void AlMostrar();
    // "Aceptar": true when the dialog closes.
    bool Aceptar(const std::string& nombre, const std::string& clave, const std::string& repeticion);

    bool lPrimeraVez = false;      // the credentials typed become the super user's
    bool lRepeticion = false;      // "Repetir clave:" is shown (and checked)
    bool lAceptar = true;          // "Aceptar" enabled
    std::string cMensaje;          // the message panel
    bool lExito = false;           // new credentials were stored

    // Wrong attempts in this run, across openings.
    static int& nIntentos();
    static constexpr int kIntentosMax = 3;

private:
    void entra(const std::string& nombre, const std::string& clave);
    TMariaDbContaServicios& srv_;
};

}  // namespace tallyra
