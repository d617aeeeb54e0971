// The data-services variant over SQLite files: every company is one
// enciphered database file in the data folder, General.db beside them is the
// template and the store of default rows. The main window instantiates this
// class. Opening, creating, copying, listing, sending and receiving companies
// and the login live in empresas.cpp, transfer.cpp and login.cpp.
#pragma once

#include <memory>
#include <string>

#include "services/contaservicios.h"

namespace tallyra {

class CarpetaPrivada;
class MarcaUso;

class TSqliteContaServicios : public TContaServicios {
public:
    static constexpr const char* kTituloApertura = "Apertura de empresa";
    // The default file of DestruirEmpresa (CrearEmpresa without a name makes
    // one of a name of its own, temporalEmpresa).
    static constexpr const char* kFicheroTemporal = "_temp_.dat";
    // Shown when a company file's schema version differs from the program's.
    static std::string VersionIncompatible();

    TSqliteContaServicios();
    ~TSqliteContaServicios() override;

    bool HayEmpresaActiva() override { return EstaConectado(); }

    // The schema version check of an open company file: a Config row whose
    // Version differs from DBVersion is refused with the version message
    // (titled "Apertura de empresa"); a Config without rows passes. A file
    // whose Config cannot be read is refused with the database's error.
    bool CompruebaVersion(TMyDataSource& ds);

    // Company files and login --------------------------------------------------
    bool Conectar() override;
    bool DesConectar() override;
    // While connected this run marks the general database as held
    // (MarcaUso). Another copy of the program (or another services object of
    // this run) has it open: it must not be replaced.
    bool GeneralEnUsoPorOtro();
    bool AbrirEmpresa(const std::string& fichero, bool titulo = true) override;
    bool CerrarEmpresa(bool titulo = true) override;
    bool CrearEmpresa(std::string& fichero) override;
    bool DestruirEmpresa(const std::string& fichero) override;
    bool SeleccionarEmpresa() override;
    bool EstablecerDefecto(const DataSet& datos) override;
    bool EstablecerDefecto(const std::vector<const DataSet*>& tablas) override;
    bool RestaurarDefecto(const std::string& tabla) override;
    bool LoadEmpresas(DataSet& datos) override;
    bool CopiarEmpresa(const std::string& fichero, const std::string& destino) override;
    bool Login() override;
    bool CheckLogin(const std::string& usuario, const std::string& clave) override;
    // Sending: EnvioEmpresa writes a plain copy of the open company (in a
    // private work folder) and answers its ".dbe" path; ArchivaEmpresa packs
    // it into a ".dbz" archive and removes it (and its folder) whatever
    // happens; EnviaEmpresa does both into a folder (the user's desktop) and
    // answers the archive's path, or "" after reporting why.
    std::string EnvioEmpresa() override;
    bool ArchivaEmpresa(const std::string& dbe, const std::string& dbz);
    std::string EnviaEmpresa(const std::string& carpeta);
    bool RecepcionEmpresa(const std::string& archivo) override;
    // Receives the archive as the company file `fichero` of the data folder
    // (a bare "*.db" name; "" for the name inside the archive). A company
    // file it replaces is kept under a dated name (CopiaRecibida).
    bool RecibeEmpresa(const std::string& archivo, const std::string& fichero);
    // The dated copy of the company the last reception replaced ("" for none).
    const std::string& CopiaRecibida() const { return cCopiaRecibida_; }
    // The dated copy of the company file the last CopiarEmpresa replaced ("" for none).
    const std::string& CopiaReemplazada() const { return cCopiaReemplazada_; }

    // What deleting or replacing the company file `ruta` (relative: in the
    // data folder) needs: the person confirms with that company's login, as a
    // user who is not read-only, and answers yes to `pregunta` (asked when not
    // empty). The login runs on a data-services object of its own, so the
    // open company and the session's login and rights stay as they are. With
    // `silencioso` the login accepted earlier in this run is tried first, as
    // opening a company does; without it the dialog always shows (for a
    // process, whose person must confirm). A file that does not exist needs
    // nothing; one that does not open as a company of the program is not
    // replaced. False after telling the user why.
    bool AutorizaSustitucion(const std::string& ruta, const std::string& pregunta, bool silencioso);

    // Gives a company file (in the data folder) the file name of a company
    // name (VALIDDBNAME) without ever replacing another file: with `libre`
    // the first free name of "name", "name (1)", "name (2)", ... is taken;
    // without it an existing target leaves the file under its old name, as
    // does a name that gets no file name.
    // Answers the file's path afterwards ("" when the file does not exist).
    std::string RenombrarEmpresa(const std::string& fichero, const std::string& nombre, bool libre);

    // The full path of a company file name: relative names are taken in the data folder.
    std::string RutaEmpresa(const std::string& fichero) const;
    // The main window's title as the company operations last set it.
    const std::string& Titulo() const { return cTitulo_; }

private:
    void titulo(const std::string& texto);
    // Closes the company connection, ignoring errors; answers whether one was open.
    bool cierraConexionEmpresa();
    // Checks that the installation has a database password; reports under
    // `titulo` with `texto` and the reason otherwise.
    bool hayClave(const std::string& tituloError, const std::string& texto);
    // The reason why a database file does not open under the password.
    std::string motivoApertura(const std::string& ruta) const;
    // A file of the data folder under a name the program keeps for its own
    // files that holds a company (made before such names were refused): it
    // lacks the tables only the general database and its templates keep.
    bool esEmpresaConNombreReservado(const std::string& fichero);
    // The general database for one operation: the service's connection, or
    // else a new one (kept in `propia`) on the data folder's file; null when
    // there is no such file. The caller connects it and leaves it as found.
    TMyDataSource* generalParaOperacion(std::unique_ptr<TMyDataSource>& propia);

    // Tells that another program has the company open (msgEmpresaOcupada); false.
    bool avisaEnUso();

    std::string cTitulo_;
    std::string cCopiaRecibida_;
    std::string cCopiaReemplazada_;
    // The work folder of the plain copy that EnvioEmpresa handed out, until
    // ArchivaEmpresa (or the next send, or the end) removes it.
    std::unique_ptr<CarpetaPrivada> envio_;
    // The general database held while connected.
    std::unique_ptr<MarcaUso> marcaGeneral_;
};

}  // namespace tallyra
