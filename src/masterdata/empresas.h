// The companies page's and the company settings form's rules, apart from the
// widgets: the defaults of a new company, the checks before its Config row
// is saved, and the flows over the data services that create, edit, delete
// and copy company files. Company files are closed while the page works on
// them; a flow opens one only while it edits it. No Qt here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/datasource.h"

namespace tallyra {

class DataSet;
class TSqliteContaServicios;

// The messages of the page and the form.
std::string msgNombreEmpresaVacio();  // "No puede dejar el nombre de la empresa en blanco"
std::string msgPeriodoNoValido();     // the active period is no year of four figures
std::string msgErrorAperturaEmpresa(const std::string& ruta);
std::string msgSuprimirEmpresa();
std::string msgCopiarEmpresa();
std::string msgEmpresaCopiada();  // "Empresa copiada correctamente"
std::string msgErrorCopia();      // "Error en el proceso de copia"
// The edited company keeps its file because another company has the name's.
std::string msgFicheroOcupado(const std::string& ocupado, const std::string& conserva);
// The edited company's settings were saved, but another program has its
// file open: the file keeps its name for now.
std::string msgRenombreEnUso(const std::string& conserva, const std::string& nuevo);
std::string msgClaveFTPSinClave();  // the installation cannot keep the FTP key

// The account fields of the "Cuentas" tab and the account a new company
// gives each, widened to ten digits.
std::vector<std::pair<std::string, std::string>> cuentasPorDefecto();

// What saving the Config row must refuse, with the field to focus.
struct RechazoEmpresa {
    enum class Campo { Nombre, Periodo, Banco, ServidorFTP, ClaveFTP };
    std::string mensaje;
    Campo campo = Campo::Nombre;
};
// The checks of "Aceptar" on the row's values: a name that gets a file name
// (VALIDDBNAME), an active period that is a year of four figures (from
// 1900: the company opens on it), a bank account that passes CHKIBAN when any of its five
// parts is filled, an FTP server that is a host name or address.
std::optional<RechazoEmpresa> compruebaEmpresa(const DataSet& config);

// The creation and editing of a company, from opening its file to giving it
// its name. The Config row is the data services' (oRSConfig), in edit mode
// while the form shows. An object that ends before Termina cancels.
class EdicionEmpresa {
public:
    explicit EdicionEmpresa(TSqliteContaServicios& srv);
    ~EdicionEmpresa();
    EdicionEmpresa(const EdicionEmpresa&) = delete;
    EdicionEmpresa& operator=(const EdicionEmpresa&) = delete;

    // A new company: the temporary file made from the template and opened
    // without touching the window title, the VAT types read, the row in edit
    // mode with the default accounts. False (and no file left) on failure;
    // the data services have told why.
    bool Alta();
    // An existing company file of the data folder, opened (its login
    // included) without touching the title; the VAT types read; the row in
    // edit mode. A missing file is told here, as is a read-only user (who
    // may not change the settings); false on failure.
    bool Edicion(const std::string& fichero);

    // "Aceptar": the checks; then FechaReg (today when empty), the folder
    // with its "/", the FTP password protected (left as stored when it could
    // not be read and nothing was typed) and the row written. The rejection
    // when the row may not be written (nothing written then).
    std::optional<RechazoEmpresa> Guarda(std::string_view claveFTP, std::int32_t hoy);
    // After the form: cancels the row's changes unless it was saved, closes
    // the company without touching the title, then gives a new company its
    // file name (the first free one of name, "name (1)", ...) or removes it
    // when cancelled, and renames an edited one whose name changed when the
    // name's file is free (else it keeps its file and says so). Answers the
    // company's file afterwards ("" when none remains).
    std::string Termina();

    DataSet& oTable();
    bool lAlta = false;
    std::string cFile;  // the company file being edited (the temporary one while creating)
    Rows aTiposIvaSop, aTiposIvaRep;
    std::vector<std::string> aDiarios;  // the company's journals (its catalogue)
    // The stored FTP password in clear for the form ("" when none, or when it
    // could not be read: lClaveIlegible).
    std::string cClaveFTP;
    bool lClaveIlegible = false;
    bool lGuardado = false;

private:
    bool abre(const std::string& ruta);
    TSqliteContaServicios& srv_;
    bool abierta_ = false;
    bool terminada_ = true;
};

// Before copying a company from the page: it opens and closes without
// touching the title, its login running; the user who logged in must be
// neither read-only nor denied exports. False (told) when refused;
// `documentos` (when given) takes the number of document links its entries hold.
bool pruebaCopiaEmpresa(TSqliteContaServicios& srv, const std::string& fichero, std::int64_t* documentos = nullptr);
// Deleting from the page: the company's login (a user who is not read-only),
// the question, then the file goes unless another program has it open.
// True when it was deleted.
bool suprimeEmpresa(TSqliteContaServicios& srv, const std::string& fichero);
// Copying from the page, once the target is chosen: an existing company
// there is replaced only with its login and an answer to the question, and
// is kept as a dated copy; then the copy and its message, which says that
// the copy shares the company's `documentos` document links on the server.
bool copiaEmpresa(TSqliteContaServicios& srv, const std::string& fichero, const std::string& destino,
                  std::int64_t documentos = 0);

}  // namespace tallyra
