// The server variant's connection, companies and users (see
// mariadbcontaservicios.h); sending and receiving live in mariadbtransfer.cpp.
#include "server/mariadbcontaservicios.h"

#include "core/date.h"
#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/platform.h"
#include "server/comprobacionfilas.h"
#include "services/ficheros.h"
#include "services/informesutil.h"
#include "services/login.h"
#include "services/sqlconditions.h"
#include "services/sqlitecontaservicios.h"
#include "services/usos.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

std::string tituloCreacion() { return ansi(u8"Creación de empresa"); }
std::string tituloDestruccion() { return ansi(u8"Destrucción de empresa"); }

// Texts of values for lists: whole numbers without decimals, dates and times as ISO text.
std::string texto(const Value& v) {
    // Timestamps get a time suffix computed from asMillis. For asMillis 45296000, s is 45296 and
    // the text ends in " 12:34:56". All other values go to informes::texto.
    const Value& d = v.deref();
    if (d.isTimestamp()) {
        int s = d.asMillis() / 1000;
        char h[16];
        std::snprintf(h, sizeof h, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return toIso(d.asDay()) + h;
    }
    return informes::texto(d);
}

// The seven fields of a user row that its check value covers.
std::vector<Value> camposUsuario(const Row& fila) { return {fila.begin(), fila.begin() + 7}; }

// The password is matched by its digest, never by its plain text. CheckIntegrity comes last so
// that index 7 is the stored check value and the first seven fields are the ones it covers.
constexpr const char* kUsuario =
    "SELECT Empresa, Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion, CheckIntegrity FROM emp_Usuarios "
    "WHERE Empresa = ? AND Nombre = ? AND Clave = ?";

}  // namespace

TMariaDbContaServicios::TMariaDbContaServicios() = default;

// Disconnecting here closes any open company and the companies recordset before the data source is
// released.
TMariaDbContaServicios::~TMariaDbContaServicios() { DesConectar(); }

// Null when nothing is connected or when the company data source is not a server source.
TMariaDbDataSource* TMariaDbContaServicios::Servidor() const {
    return dynamic_cast<TMariaDbDataSource*>(oDSEmpresa_.get());
}

// Server data sources get a MariaDbConnection view; any other kind falls back to the base class's
// view.
std::unique_ptr<DataConnection> TMariaDbContaServicios::vistaDeDatos(TMyDataSource& ds) {
    if (auto* s = dynamic_cast<TMariaDbDataSource*>(&ds)) return std::make_unique<MariaDbConnection>(*s);
    return TContaServicios::vistaDeDatos(ds);
}

// The title is stored even without a company UI, so it is there for when the UI is attached.
void TMariaDbContaServicios::titulo(const std::string& texto) {
    cTitulo_ = texto;
    if (companyUi_) companyUi_->setTitle(texto);
}

// Connection ------------------------------------------------------------------------

bool TMariaDbContaServicios::Conectar(const std::string& host, const std::string& database, unsigned port,
                                      const std::string& user, const std::string& password) {
    // An empty host, database or user fails without touching the current connection. The port and
    // the password may be empty or zero.
    if (host.empty() || database.empty() || user.empty()) return false;
    DesConectar();
    auto ds = std::make_unique<TMariaDbDataSource>();
    // Errors throw and are not displayed by the source itself, so this class catches them and
    // reports them through its own messages.
    ds->lAbortOnErrors = true;
    ds->lDateAsString = true;
    ds->lDisplayErrors = false;
    ds->nVersion = kDBVersion;
    if (!ds->Connect({host, database, port, user, password})) {
        // The host only: neither the user nor the server's words about them.
        ShowError(ansi(u8"Conexión con base de datos"), "Error al conectar con " + host);
        return false;
    }
    setEmpresa(std::move(ds));
    // A connection whose emp_Config cannot be opened is dropped at once, so no half-open server
    // stays set.
    if (!oConnEmpresa_ || !oRSEmpresas_.OpenTable(*oConnEmpresa_, "emp_Config")) {
        ShowError(ansi(u8"Conexión con base de datos"), ansi(u8"Error al recuperar la información de empresas"));
        DesConectar();
        return false;
    }
    // Login at server level (code 0) makes whoever connects the super user when no company-0 users
    // exist. Its result is ignored here, so the connection succeeds either way.
    Login(0);
    return true;
}

bool TMariaDbContaServicios::CheckConexion() { return Servidor() && Servidor()->Ping(); }

bool TMariaDbContaServicios::CheckConexion(const std::string& host, const std::string& database, unsigned port,
                                           const std::string& user, const std::string& password) {
    if (host.empty() || database.empty() || user.empty()) return false;
    // A separate source is used only for the test, so the current connection is left as it is.
    TMariaDbDataSource prueba;
    bool ok = prueba.Connect({host, database, port, user, password});
    prueba.Disconnect();
    return ok;
}

// Returns false when nothing is connected. The company and the recordset are closed before the
// source is released.
bool TMariaDbContaServicios::DesConectar() {
    TMariaDbDataSource* ds = Servidor();
    if (!ds) return false;
    CerrarEmpresa(false);
    oRSEmpresas_.Close();
    ds->lAbortOnErrors = false;
    setEmpresa(nullptr);
    return true;
}

// Companies ----------------------------------------------------------------------------

Row TMariaDbContaServicios::filaEmpresa(int codigo) {
    TMariaDbDataSource* ds = Servidor();
    // Code 0 is the server-level row, so only positive codes are looked up. A query error also
    // gives an empty row.
    if (!ds || codigo <= 0) return {};
    try {
        return ds->QueryRow("SELECT Empresa, Nombre, Version, Nif, FechaReg FROM emp_Config WHERE Empresa = ?",
                            {Value::integer(codigo)});
    } catch (const RuntimeError&) {
        return {};
    }
}

void TMariaDbContaServicios::refrescaEmpresas() {
    if (oRSEmpresas_.IsOpen()) oRSEmpresas_.Refresh();
}

// The code travels in and out through the session variable @tallyra_codigo. The routine is called
// with it, and its value is read back afterwards. *salida is written only when the whole write
// succeeded.
bool TMariaDbContaServicios::rutina(const std::string& titulo, const std::string& llamada, int entrada, int* salida) {
    int resultado = entrada;
    bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        db.Execute("SET @tallyra_codigo = " + std::to_string(entrada));
        db.Execute("CALL " + llamada);
        if (salida) resultado = static_cast<int>(db.QueryValue("SELECT @tallyra_codigo").asInteger());
        return true;
    });
    if (ok && salida) *salida = resultado;
    return ok;
}

bool TMariaDbContaServicios::AbrirEmpresa(int codigo, bool conTitulo) {
    CerrarEmpresa(conTitulo);
    TMariaDbDataSource* ds = Servidor();
    if (!ds) return false;
    Row fila = filaEmpresa(codigo);
    if (fila.empty()) {
        ShowError(kTituloApertura, ansi(u8"Error al conectar con la empresa con código ") + std::to_string(codigo));
        return false;
    }
    // Only an exact version match opens a company, so companies both older and newer than
    // kDBVersion are refused.
    if (fila[2].asInteger() != kDBVersion) {
        ShowError(kTituloApertura, TSqliteContaServicios::VersionIncompatible());
        return false;
    }
    try {
        // The server data source is switched to the company before abreConfig, so the
        // configuration is read from that company.
        ds->SetEmpresa(codigo);
    } catch (const RuntimeError&) {
        ShowError(kTituloApertura);
        return false;
    }
    nEmpCodigo = codigo;
    if (!abreConfig()) {
        ShowError(kTituloApertura, ansi(u8"Error al conectar con la empresa con código ") + std::to_string(codigo));
        CerrarEmpresa(conTitulo);
        return false;
    }
    // A failed login closes the company again, so no company stays selected with a rejected user.
    if (!Login(codigo)) {
        CerrarEmpresa(conTitulo);
        ShowError(kTituloApertura, ansi(u8"Credenciales inválidas. Imposible continuar"));
        return false;
    }
    try {
        // A failure to read the last entry leaves the counter at 0 rather than stopping the
        // opening.
        nUltAsiento = GetUltimoAsiento();
    } catch (const RuntimeError&) {
        nUltAsiento = 0;
    }
    if (conTitulo) {
        std::string anio = std::to_string(Periodo());
        // The year is padded to four characters, so a period of 25 shows as "  25".
        if (anio.size() < 4) anio.insert(0, 4 - anio.size(), ' ');
        titulo("Tallyra Local - " + Empresa() + " (" + anio + ")");
    }
    return true;
}

bool TMariaDbContaServicios::AbrirEmpresa(const std::string& codigo, bool conTitulo) {
    // Only the number at the start of the trimmed text is used as the code.
    return AbrirEmpresa(static_cast<int>(sqlcond::leadingNumber(sqlcond::allTrim(codigo))), conTitulo);
}

// Returns whether a company was open. The server is told to leave the company only while
// connected, and any error from that is cleared.
bool TMariaDbContaServicios::CerrarEmpresa(bool conTitulo) {
    const bool abierta = nEmpCodigo > 0;
    oRSConfig_.Close();
    nEmpCodigo = 0;
    nUltAsiento = 0;
    if (TMariaDbDataSource* ds = Servidor(); ds && ds->lConnected()) {
        try {
            ds->SetEmpresa(0);
        } catch (const RuntimeError&) {
            ds->ClearErrors();
        }
    }
    if (conTitulo) titulo("Tallyra Local - Ninguna empresa activa");
    return abierta;
}

bool TMariaDbContaServicios::HayEmpresaActiva() { return EstaConectado() && nEmpCodigo > 0; }

bool TMariaDbContaServicios::CrearEmpresa(int& codigo) {
    if (!Servidor()) return false;
    // A positive code must be free. Zero or a negative code is sent as 0, and the routine's value
    // written back into codigo is the code that was created.
    if (codigo > 0 && existeEmpresa(codigo)) {
        ShowError(tituloCreacion(), ansi(u8"La empresa con código ") + std::to_string(codigo) + " ya existe.");
        return false;
    }
    bool ok = rutina(tituloCreacion(), "CrearEmpresa(@tallyra_codigo, " + std::to_string(kDBVersion) + ")",
                     std::max(codigo, 0), &codigo);
    refrescaEmpresas();
    return ok;
}

bool TMariaDbContaServicios::CrearEmpresa(std::string& codigo) {
    int n = static_cast<int>(sqlcond::leadingNumber(sqlcond::allTrim(codigo)));
    if (!CrearEmpresa(n)) return false;
    codigo = std::to_string(n);
    return true;
}

bool TMariaDbContaServicios::DestruirEmpresa(int codigo) {
    if (!Servidor()) return false;
    if (!existeEmpresa(codigo)) {
        ShowError(tituloDestruccion(), ansi(u8"No se encontró la empresa con código ") + std::to_string(codigo));
        return false;
    }
    // The open company is closed before the server destroys it.
    if (nEmpCodigo == codigo) CerrarEmpresa();
    bool ok = rutina(tituloDestruccion(), "DestruirEmpresa(@tallyra_codigo)", codigo, nullptr);
    refrescaEmpresas();
    return ok;
}

bool TMariaDbContaServicios::DestruirEmpresa(const std::string& codigo) {
    return DestruirEmpresa(static_cast<int>(sqlcond::leadingNumber(sqlcond::allTrim(codigo))));
}

bool TMariaDbContaServicios::CopiarEmpresa(int codigo, int& nuevo) {
    if (!Servidor()) return false;
    const std::string titulo = "Duplicado de empresa";
    if (!existeEmpresa(codigo)) {
        ShowError(titulo, ansi(u8"No se encontró la empresa con código ") + std::to_string(codigo));
        return false;
    }
    // The source code is written into the call text, and the new code is passed through the
    // session variable. A negative new code is sent as 0.
    bool ok = rutina(titulo, "CopiarEmpresa(" + std::to_string(codigo) + ", @tallyra_codigo)", std::max(nuevo, 0),
                     &nuevo);
    refrescaEmpresas();
    return ok;
}

bool TMariaDbContaServicios::CopiarEmpresa(const std::string& codigo, const std::string& nuevo) {
    int n = static_cast<int>(sqlcond::leadingNumber(sqlcond::allTrim(nuevo)));
    return CopiarEmpresa(static_cast<int>(sqlcond::leadingNumber(sqlcond::allTrim(codigo))), n);
}

bool TMariaDbContaServicios::EstablecerDefecto(const DataSet& datos) {
    // The table name is preferred, and the dataset's name is used only when the table name is
    // empty.
    return EstablecerDefecto(!datos.TableName().empty() ? datos.TableName() : datos.Name());
}

bool TMariaDbContaServicios::EstablecerDefecto(const std::string& tabla) {
    if (tabla.empty() || !HayEmpresaActiva()) return false;
    // The server's routine allows the same catalogues; the name goes to it as
    // the schema spells it.
    const std::string catalogo = tablaDeDefecto(tabla);
    // A catalogue with no defaults fails with a message and never reaches the server.
    if (catalogo.empty()) {
        cErrorMsg = msgTablaSinDefecto();
        return false;
    }
    // The page reports a refusal.
    return Escribe(
        "Establecer valores por defecto", true,
        [&](TMyDataSource& db) {
            db.Execute("CALL EstablecerDefecto(?, ?)", {Value::integer(nEmpCodigo), Value::text(catalogo)});
            return true;
        },
        /*silencioso=*/true);
}

bool TMariaDbContaServicios::RestaurarDefecto(const std::string& tabla) {
    if (tabla.empty() || !HayEmpresaActiva()) return false;
    const std::string catalogo = tablaDeDefecto(tabla);
    if (catalogo.empty()) {
        cErrorMsg = msgTablaSinDefecto();
        return false;
    }
    cErrorMsg.clear();
    // The routine's rows meet the rules of the books on the server; the
    // journals entries use are the person's to delete.
    bool ok = Escribe(
        "Restaurar valores por defecto", true,
        [&](TMyDataSource& db) {
            // Before journals are restored, the codes of the default journals (company 0) are
            // gathered. A non-empty message from diarioUsadoQueFalta aborts the write by returning
            // false.
            if (catalogo == "Diarios") {
                std::vector<std::string> defecto;
                for (const Row& r : db.QueryArray("SELECT Codigo FROM emp_Diarios WHERE Empresa = 0"))
                    defecto.push_back(texto(r[0]));
                if (cErrorMsg = diarioUsadoQueFalta(db, defecto); !cErrorMsg.empty()) return false;
            }
            db.Execute("CALL RestaurarDefecto(?, ?)", {Value::integer(nEmpCodigo), Value::text(catalogo)});
            return true;
        },
        /*silencioso=*/true);
    // A failure that left no message of its own takes the connection's error text, and the errors
    // are then cleared.
    if (!ok && cErrorMsg.empty() && Servidor()) {
        cErrorMsg = connectionErrorText(Servidor());
        Servidor()->ClearErrors();
    }
    return ok;
}

bool TMariaDbContaServicios::LoadEmpresas(DataSet& datos) {
    TMariaDbDataSource* ds = Servidor();
    if (!ds) return false;
    Rows filas;
    try {
        filas = ds->QueryArray("SELECT Empresa, Nombre, FechaReg FROM emp_Config WHERE Empresa > 0 ORDER BY Empresa");
    } catch (const RuntimeError&) {
        ShowError();
        return false;
    }
    for (Row& f : filas) {
        std::string fecha = texto(f[2]);
        // A company never selected shows "-" in place of an empty date.
        f[2] = Value::text(fecha.empty() ? "-" : fecha);
    }
    informes::llenaEnOrden(
        datos, {informes::num("CODIGO", 10), informes::txt("NOMBRE", 200), informes::txt("FECHA", 20)},
        std::move(filas));
    return true;
}

bool TMariaDbContaServicios::SeleccionarEmpresa() {
    // Pages that refuse to close stop the change of company before anything is closed.
    if (companyUi_ && !companyUi_->closePages()) return false;
    CerrarEmpresa();
    TMariaDbDataSource* ds = Servidor();
    if (!ds) return false;
    Rows filas;
    try {
        filas = ds->QueryArray(
            "SELECT Empresa, Nombre, Nif, FechaReg FROM emp_Config WHERE Empresa > 0 ORDER BY Empresa");
    } catch (const RuntimeError&) {
        ShowError();
        return false;
    }
    if (filas.empty()) {
        interaction().info("Debe de crear primero una empresa", "Tallyra");
        return false;
    }
    if (!companyUi_) return false;
    std::vector<std::vector<std::string>> lista;
    for (const Row& f : filas) lista.push_back({texto(f[0]), texto(f[1]), texto(f[2]), texto(f[3])});
    long elegida = companyUi_->choose(ansi(u8"Selección de empresa activa"), 1000,
                                      {{ansi(u8"Código"), true}, {"Nombre"}, {"Nif"}, {ansi(u8"Último acceso")}},
                                      lista);
    // Any choice outside the list, such as a cancelled chooser, opens nothing.
    if (elegida < 0 || elegida >= static_cast<long>(filas.size())) return false;
    const int codigo = static_cast<int>(filas[static_cast<std::size_t>(elegida)][0].asInteger());
    // The last selection, as the list shows it.
    Escribe("Apertura de empresa", true, [&](TMyDataSource& db) {
        db.Execute("UPDATE emp_Config SET FechaReg = NOW() WHERE Empresa = ?", {Value::integer(codigo)});
        return true;
    });
    refrescaEmpresas();
    return AbrirEmpresa(codigo);
}

int TMariaDbContaServicios::GetSiguienteUsuario() {
    TMariaDbDataSource* ds = Servidor();
    if (!ds || nEmpCodigo <= 0) return 0;
    // The next user code is taken from the server's function for the open company, and is 0 when
    // no company is open.
    return static_cast<int>(ds->QueryValue("SELECT GetSiguienteUsuario(?)", {Value::integer(nEmpCodigo)}).asInteger());
}

Value TMariaDbContaServicios::CodigoNuevo(TMyDataSource& db, std::string_view tabla, std::string_view columna) {
    // The company's configuration row is locked first: one issuer at a time,
    // also while the table has no rows yet (whose locks would not exclude).
    db.QueryValue("SELECT RowId FROM Config FOR UPDATE");
    // The next code is one past the highest. With a maximum of 41 it is 42, and an empty table
    // gives 1.
    const std::string sql = "SELECT COALESCE(MAX(" + quoteIdentifier(columna) + "), 0) + 1 FROM " +
                            quoteIdentifier(tabla) + " FOR UPDATE";
    return Value::integer(db.QueryValue(sql).asInteger());
}

// Users ------------------------------------------------------------------------------------

bool TMariaDbContaServicios::Login(int codigo) {
    // A super user passes every company's login without being checked against it.
    if (lUserSuper()) return true;
    TMariaDbDataSource* ds = Servidor();
    if (!ds) return false;
    std::int64_t usuarios = 0;
    try {
        // Codes of 0 or less count the server-level (company 0) users.
        usuarios = ds->QueryValue("SELECT COUNT(*) FROM emp_Usuarios WHERE Empresa = ?",
                                  {Value::integer(codigo > 0 ? codigo : 0)})
                       .asInteger();
    } catch (const RuntimeError&) {
        ShowError(kTituloApertura);
        return false;
    }
    if (codigo <= 0) {
        // Once server-level users exist, the unguarded super-user path is closed and this login
        // fails.
        if (usuarios > 0) return false;
        // Nobody guards the server yet: whoever connects is its super user.
        setUserSuper(true);
        setUserAdmin(true);
        setUserReadOnly(false);
        setUserNoExport(false);
        interaction().info(ansi(u8"Es importante que cree una cuenta de super usuario para limitar el acceso a la "
                                u8"aplicación.") +
                               kCrLf + kCrLf + ansi(u8"Utilice la opción de menú:") + kCrLf +
                               "Herramientas->Utilidades->Super usuario",
                           "Tallyra");
        return true;
    }
    return entraEnEmpresa(usuarios);
}

// Matches the user by company, name and password digest, then checks the row's stored check value.
// A failed query, a short row or a mismatched check all give an empty row. The password is
// registered as a secret only after it has been accepted.
Row TMariaDbContaServicios::usuarioComprobado(int codigo, const std::string& usuario, const std::string& clave) {
    TMariaDbDataSource* ds = Servidor();
    if (!ds) return {};
    Row fila;
    try {
        fila = ds->QueryRow(kUsuario, {Value::integer(codigo), Value::text(usuario),
                                       Value::text(passwordDigest(usuario, clave))});
    } catch (const RuntimeError&) {
        ds->ClearErrors();
        return {};
    }
    if (fila.size() < 8) return {};
    if (!registroIntegro(camposUsuario(fila), fila[7])) {
        cErrorMsg = "Detectada inconsistencia de datos en registro de usuario";
        interaction().stop(cErrorMsg, "Tallyra");
        return {};
    }
    registerSecret(clave);
    return fila;
}

bool TMariaDbContaServicios::CheckLogin(int codigo, const std::string& usuario, const std::string& clave) {
    Row fila = usuarioComprobado(codigo, usuario, clave);
    if (fila.empty()) return false;
    setLoginName(usuario);
    setLoginPassword(clave);
    // Columns 4 to 6 give the admin, read-only and export rights, in the order kUsuario selects
    // them.
    setUserAdmin(derechoUsuario("EsAdmin", fila[4]));
    setUserReadOnly(derechoUsuario("SoloLectura", fila[5]));
    setUserNoExport(derechoUsuario("Exportacion", fila[6]));
    return true;
}

bool TMariaDbContaServicios::SetSuperUsuario(const std::string& usuario, const std::string& clave) {
    const std::string titulo = "Mantenimiento de Super usuario";
    if (!Servidor()) return false;
    // Without the installation's key, no check value can be computed, so the super user is not
    // written at all.
    auto llave = claveRegistros();
    if (!llave) {
        ShowError(titulo, ansi(u8"No se encuentra la clave de comprobación de registros (") + kClaveRegistros +
                              " de 23 caracteres en Instalacion.cfg).");
        return false;
    }
    registerSecret(clave);
    const std::string digest = passwordDigest(usuario, clave);
    // These are the seven values the INSERT or UPDATE below stores, in the order camposUsuario
    // reads them back. Because texto renders logicals as 1 or 0 and the code "0" as text, the
    // check computed here matches the row when it is read back.
    const std::vector<Value> campos{Value::integer(0),      Value::text("0"),        Value::text(usuario),
                                    Value::text(digest),    Value::logical(true),    Value::logical(false),
                                    Value::logical(false)};
    const Value check = Value::integer(DATASETINTEGRITYCHECK(campos, *llave));
    return Escribe(titulo, true, [&](TMyDataSource& db) {
        // The first server-level user is locked and overwritten in place, and a new row is
        // inserted only when there is none. Any other company-0 users are left untouched.
        Row primera =
            db.QueryRow("SELECT Codigo FROM emp_Usuarios WHERE Empresa = 0 ORDER BY Codigo LIMIT 1 FOR UPDATE");
        if (primera.empty()) {
            db.Execute("INSERT INTO emp_Usuarios (Empresa, Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion, "
                       "CheckIntegrity) VALUES (0, '0', ?, ?, 1, 0, 0, ?)",
                       {Value::text(usuario), Value::text(digest), check});
        } else {
            db.Execute("UPDATE emp_Usuarios SET Codigo = '0', Nombre = ?, Clave = ?, EsAdmin = 1, SoloLectura = 0, "
                       "Exportacion = 0, CheckIntegrity = ? WHERE Empresa = 0 AND Codigo = ?",
                       {Value::text(usuario), Value::text(digest), check, primera.front()});
        }
        return true;
    });
}

bool TMariaDbContaServicios::IsSuperUsuario(const std::string& usuario, const std::string& clave) {
    // A super user is a company-0 user whose name, password digest and check value all pass
    // usuarioComprobado.
    return !usuarioComprobado(0, usuario, clave).empty();
}

}  // namespace tallyra
