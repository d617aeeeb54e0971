// The data-services variant over a MariaDB server: every company lives in
// one server database (installed from data/servidor.txt), its tables keyed
// by the company code. The company connection is the server connection; the
// session's company, set when a company opens, is the one whose rows the
// server's views show under the table names of a company file, so the
// queries and processes of the data services, the entry and invoice objects
// and the data sets run here unchanged.
//
// The program never selects this variant; the methods below replace the
// company-file operations of the SQLite variant (codes instead of files).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/interaction.h"
#include "server/mariadbdatasource.h"
#include "services/contaservicios.h"

namespace tallyra {

// The small window the transfers show while they run (TFrmProgress).
class VentanaProgreso : public Progress {
public:
    virtual void setText(const std::string& texto) = 0;
};

class TMariaDbContaServicios : public TContaServicios {
public:
    static constexpr const char* kTituloApertura = "Apertura de empresa";
    // The company that a received archive is copied into before it gets its code.
    static constexpr int kEmpresaTemporal = -1;

    TMariaDbContaServicios();
    ~TMariaDbContaServicios() override;

    // Connection ------------------------------------------------------------------
    // Connects to the server ("Error al conectar con " + host), reads the
    // companies ("Error al recuperar la información de empresas") and runs
    // the super-user login. Without arguments there is nothing to connect to.
    bool Conectar() override { return false; }
    bool Conectar(const std::string& host, const std::string& database, unsigned port, const std::string& user,
                  const std::string& password);
    // True when a trial connection with these succeeds; without them, whether
    // the server still answers the connection.
    bool CheckConexion() override;
    bool CheckConexion(const std::string& host, const std::string& database, unsigned port, const std::string& user,
                       const std::string& password);
    // Closes the company and the connection (errors ignored).
    bool DesConectar() override;
    TMariaDbDataSource* Servidor() const;

    // Companies (by code; the text overrides take the code as text) -------------
    bool AbrirEmpresa(int codigo, bool titulo = true);
    bool AbrirEmpresa(const std::string& codigo, bool titulo = true) override;
    bool CerrarEmpresa(bool titulo = true) override;
    bool HayEmpresaActiva() override;
    // A new company with the defaults (code 0: the next free one, given back).
    bool CrearEmpresa(int& codigo);
    bool CrearEmpresa(std::string& codigo) override;
    bool DestruirEmpresa(int codigo);
    bool DestruirEmpresa(const std::string& codigo) override;
    // A copy of a company under a new code (0: the next free one, given back).
    bool CopiarEmpresa(int codigo, int& nuevo);
    bool CopiarEmpresa(const std::string& codigo, const std::string& nuevo) override;
    // A page's table (its data set's table) becomes the defaults for new
    // companies; the defaults of a table are put back into the open company.
    bool EstablecerDefecto(const DataSet& datos) override;
    bool EstablecerDefecto(const std::string& tabla);
    bool RestaurarDefecto(const std::string& tabla) override;
    // CODIGO N10, NOMBRE C200, FECHA C20 (the last selection, "-" for none).
    bool LoadEmpresas(DataSet& datos) override;
    bool SeleccionarEmpresa() override;
    int GetSiguienteUsuario() override;

    // Users -------------------------------------------------------------------------
    // At connection (code 0) the super-user login; with a code, the company's.
    bool Login() override { return Login(nEmpCodigo); }
    bool Login(int codigo);
    bool CheckLogin(const std::string& usuario, const std::string& clave) override {
        return CheckLogin(nEmpCodigo, usuario, clave);
    }
    bool CheckLogin(int codigo, const std::string& usuario, const std::string& clave);
    // The super user's credentials, replacing the first ones there are.
    bool SetSuperUsuario(const std::string& usuario, const std::string& clave);
    bool IsSuperUsuario(const std::string& usuario, const std::string& clave);

    // Transfer ------------------------------------------------------------------------
    // A plain ".dbe" copy of the template holding the open company's rows, in
    // the data folder; its path, or "" after saying why.
    std::string EnvioEmpresa() override;
    // The same packed into a ".dbz" archive in `carpeta`; the archive's path or "".
    std::string EnviaEmpresa(const std::string& carpeta);
    bool RecepcionEmpresa(const std::string& archivo) override;
    // The name of the ".dbe" file of a company name: only letters, digits,
    // blanks, "-" and "_" are kept; the company code when nothing is left.
    static std::string NombreEnvio(const std::string& nombre, int codigo);

    // The window the transfers show (the UI library installs it).
    using FabricaVentana = std::function<std::unique_ptr<VentanaProgreso>(const std::string& texto)>;
    static void SetVentanaProgreso(FabricaVentana fabrica);

    // The main window's title as the company operations last set it.
    const std::string& Titulo() const { return cTitulo_; }

protected:
    // Issues the next code of the table inside the writer's transaction with
    // the rows it read locked, so two clients never get one code.
    Value CodigoNuevo(TMyDataSource& db, std::string_view tabla, std::string_view columna) override;
    std::unique_ptr<DataConnection> vistaDeDatos(TMyDataSource& ds) override;

private:
    void titulo(const std::string& texto);
    // The Config row of a company (Empresa, Nombre, Version, ...); empty when none.
    Row filaEmpresa(int codigo);
    bool existeEmpresa(int codigo) { return !filaEmpresa(codigo).empty(); }
    void refrescaEmpresas();
    // Runs a company routine with its code in and out; false after reporting.
    bool rutina(const std::string& titulo, const std::string& llamada, int entrada, int* salida);
    std::unique_ptr<VentanaProgreso> ventana(const std::string& texto);
    bool copiaEnvio(const std::string& dbe, std::string& error);
    bool copiaRecepcion(TMyDataSource& fichero, std::string& nombre, std::string& error);
    // The user row of a company (0: the super users) with that name and
    // password whose check value holds; empty otherwise (a failed check is told).
    Row usuarioComprobado(int codigo, const std::string& usuario, const std::string& clave);
    // Removes what a failed reception left as company -1 (quietly).
    void quitaTemporal();

    DataSet oRSEmpresas_{"Config"};  // every company's Config row (the whole table)
    std::string cTitulo_;
};

}  // namespace tallyra
