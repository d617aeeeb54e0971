// The shell's view of the data-services object: the one TContaServicios of
// the run (the global OSRV while it lives), reached by the main window
// through ShellServices. Company opening, selection and login are the data
// services' own; what they do not offer yet answers here as their caller
// would need it (the working range through the Config data set, the entry
// lookups by a query on the company connection).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/sqliteconnection.h"
#include "services/contaservicios.h"
#include "shell/shellservices.h"

namespace tallyra {

// The data-services object of the run; null before the main window made it
// and after it ended.
extern TContaServicios* OSRV;

// The installation and upgrade check at start-up, which the maintenance part
// brings (with its wizard); false with the reason in `error`. Without one
// installed the check passes.
using InstallationCheck = std::function<bool(TContaServicios& srv, std::string& error)>;
void setInstallationCheck(InstallationCheck check);

class ContaShellServices : public ShellServices {
public:
    // Takes the data-services object (by default the SQLite variant) and
    // makes it OSRV until Terminar.
    explicit ContaShellServices(std::unique_ptr<TContaServicios> srv = nullptr);
    ~ContaShellServices() override;

    TContaServicios* servicios() const { return srv_.get(); }

    bool Conectar() override;
    bool CheckActualizacion(std::string& error) override;
    bool AbrirEmpresa(const std::string& fichero) override;
    bool CerrarEmpresa() override;
    bool SeleccionarEmpresa() override;
    void Terminar() override;
    void SetCompanyUi(CompanyUi* ui) override;
    bool HayEmpresaActiva() override;
    std::string FicheroEmpresa() override;
    int Periodo() override;
    DataConnection* oDSEmp() override;
    bool EstablecerDefecto(const DataSet& datos) override;
    int DBVersion() override;
    bool CopiarEmpresa(const std::string& destino, std::string& error) override;
    bool AutorizaSustitucion(const std::string& ruta, const std::string& pregunta) override;
    std::string CopiaReemplazada() override;
    std::int64_t DocumentosEnlazados() override;
    std::string EnviaEmpresa(const std::string& carpeta) override;
    bool RecepcionEmpresa(const std::string& archivo, const std::string& fichero = {}) override;
    bool DesencriptaEmpresa(const std::string& destino, std::string& error) override;
    TMyDataSource* oDSGeneral() override;
    std::string cLoginName() override;
    std::string cRootDir() override;
    std::string cDataDir() override;
    std::string cScriptDir() override;
    std::string cUserFile() override;
    std::string cIniFile() override;
    bool lUserReadOnly() override;
    bool lUserAdmin() override;
    bool lUserSuper() override;
    bool lUserNoExport() override;
    std::int32_t FecRangoIni() override;
    std::int32_t FecRangoFin() override;
    bool GrabaRangoTrabajo(std::int32_t inicio, std::int32_t fin) override;
    bool ExisteAsiento(std::int64_t asiento) override;
    bool ExisteFacturaEnAsiento(std::int64_t asiento) override;

private:
    bool existe(const char* sql, std::int64_t asiento);
    std::unique_ptr<TContaServicios> srv_;
    std::unique_ptr<SQLiteConnection> conn_;  // the data sets' view of the company connection
    TMyDataSource* connFor_ = nullptr;
};

}  // namespace tallyra
