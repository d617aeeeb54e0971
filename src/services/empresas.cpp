// Company files of the SQLite variant: the connection to the general
// database, opening (schema version and login), closing, creating from the
// template, destroying, choosing, listing, copying and renaming companies,
// and the default rows that new companies take from the general database.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/ficheros.h"
#include "services/login.h"
#include "services/sqlconditions.h"
#include "services/sqlitecontaservicios.h"
#include "services/usos.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

const std::string kCrLf = "\r\n";
const char* const kGeneral = "General.db";
const char* const kTituloBaseDatos = "Apertura de base de datos";
std::string tituloCreacion() { return ansi(u8"Creación de empresa"); }

// Tables that only the general database holds; every new company drops them.
const char* const kSoloGeneral[] = {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"};

}  // namespace

bool esTablaSoloGeneral(std::string_view tabla) {
    for (const char* t : kSoloGeneral)
        if (upperAscii(t) == upperAscii(tabla)) return true;
    return false;
}

std::string tablaDeDefecto(std::string_view tabla) {
    static const char* const kCatalogos[] = {"Cuentas",      "CtasAgrup",     "TiposIva",         "Diarios",
                                             "Conceptos",    "Etiquetas",     "FormasDePago",     "ActivosTipo",
                                             "ConceptosBancarios", "Modelos", "ModelosCampos",    "BalanceNormal",
                                             "BalanceAbreviado",   "BalancePyme", "PygNormal",    "PygAbreviado",
                                             "PygPyme"};
    for (const char* t : kCatalogos)
        if (upperAscii(t) == upperAscii(tabla)) return t;
    return {};
}

std::string msgTablaSinDefecto() { return "No es una tabla de valores por defecto"; }

namespace {

struct FicheroEmpresa {
    std::string nombre;  // file name with extension (program text)
    std::string fecha;   // "yyyy-mm-dd hh:mm:ss" of its last change
    std::uintmax_t bytes = 0;
};

std::string fechaFichero(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The company files of the data folder, in name order. A file under a name
// the program keeps for itself is one when `esEmpresa` says so.
std::vector<FicheroEmpresa> ficherosEmpresa(const std::string& carpeta,
                                            const std::function<bool(const std::string&)>& esEmpresa) {
    std::vector<FicheroEmpresa> out;
    std::error_code ec;
    for (fs::directory_iterator it(ansiToPath(carpeta), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        std::string nombre = pathToAnsi(it->path().filename());
        if (!esFicheroEmpresa(nombre) && !(lowerAscii(it->path().extension().string()) == ".db" && esEmpresa(nombre)))
            continue;
        out.push_back({nombre, fechaFichero(it->path()), it->file_size(ec2)});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.nombre < b.nombre; });
    return out;
}

void desconectaSinErrores(TMyDataSource& ds) {
    ds.lAbortOnErrors = false;
    ds.Disconnect();
}

// A table name of a caller, in the spelling the database knows, or "".
std::string tablaConocida(TMyDataSource& ds, std::string_view nombre) {
    for (const std::string& t : ds.GetTables())
        if (upperAscii(t) == upperAscii(nombre)) return t;
    return {};
}

std::string entreComillas(const std::string& ident) { return "\"" + ident + "\""; }

std::string insercion(const std::string& tabla, const std::vector<std::string>& cols) {
    std::string campos;
    for (const std::string& c : cols) campos += (campos.empty() ? "" : ", ") + entreComillas(c);
    return "INSERT INTO " + entreComillas(tabla) + " (" + campos + ") VALUES (" + sqlcond::placeholders(cols.size()) +
           ")";
}

// The values of a row's key (the row's columns `clave`), told apart from
// values of another type.
std::string claveDe(const Row& fila, const std::vector<std::size_t>& clave) {
    std::string out;
    for (std::size_t i : clave) {
        const Value& v = fila[i].deref();
        out += v.isNil() ? "0:" : v.isText() ? "1:" + v.asText() : "2:" + std::to_string(v.asNumber());
        out += '\x1f';
    }
    return out;
}

// Puts the defaults `filas` (of the columns `cols`) back into the company's
// table, inside the caller's transaction: a table without a key of its own
// is replaced whole; else the rows the defaults lack go and the others take
// the defaults' values, each write meeting the rules of the books (a refusal
// raises). A journal that entries use and the defaults lack is not dropped:
// its sentence is answered, "" when the defaults went in.
std::string restauraFilas(TMyDataSource& ds, const std::string& tabla, const std::vector<std::string>& cols,
                          const Rows& filas) {
    // The table's own key among the columns the defaults bring.
    std::vector<std::size_t> clave;
    for (const Row& c : ds.QueryArray("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk",
                                      {Value::text(tabla)})) {
        auto it = std::find(cols.begin(), cols.end(), c.front().asText());
        if (it == cols.end()) {
            clave.clear();
            break;
        }
        clave.push_back(static_cast<std::size_t>(it - cols.begin()));
    }
    if (clave.empty()) {
        ds.Execute("DELETE FROM " + entreComillas(tabla));
        if (!cols.empty())
            for (const Row& r : filas) ds.Execute(insercion(tabla, cols), r);
        return {};
    }
    if (upperAscii(tabla) == "DIARIOS") {
        std::vector<std::string> codigos;
        for (const Row& r : filas) {
            const Value& codigo = r[clave.front()].deref();
            codigos.push_back(codigo.isText() ? codigo.asText() : std::string());
        }
        if (std::string motivo = diarioUsadoQueFalta(ds, codigos); !motivo.empty()) return motivo;
    }
    std::string donde, asigna;
    for (std::size_t i : clave) donde += (donde.empty() ? "" : " AND ") + entreComillas(cols[i]) + " = ?";
    for (const std::string& c : cols) asigna += (asigna.empty() ? "" : ", ") + entreComillas(c) + " = ?";
    std::set<std::string> defecto;
    for (const Row& r : filas) defecto.insert(claveDe(r, clave));
    // The company's rows the defaults lack go; each meets the rules of the
    // books, which refuse (and undo the whole) where the books use it.
    std::vector<std::size_t> todas(clave.size());
    for (std::size_t i = 0; i < clave.size(); ++i) todas[i] = i;
    std::string columnasClave;
    for (std::size_t i : clave) columnasClave += (columnasClave.empty() ? "" : ", ") + entreComillas(cols[i]);
    for (const Row& r : ds.QueryArray("SELECT " + columnasClave + " FROM " + entreComillas(tabla))) {
        if (defecto.count(claveDe(r, todas))) continue;
        ds.Execute("DELETE FROM " + entreComillas(tabla) + " WHERE " + donde, r);
    }
    // The defaults' rows: those of the company's keys take their values, the rest come in.
    const std::string cambia = "UPDATE " + entreComillas(tabla) + " SET " + asigna + " WHERE " + donde;
    const std::string inserta = insercion(tabla, cols);
    for (const Row& r : filas) {
        Params p(r.begin(), r.end());
        for (std::size_t i : clave) p.push_back(r[i]);
        ds.Execute(cambia, p);
        if (ds.nAffectedRows() == 0) ds.Execute(inserta, r);
    }
    return {};
}

}  // namespace

// General database ---------------------------------------------------------------

TSqliteContaServicios::TSqliteContaServicios() = default;

TSqliteContaServicios::~TSqliteContaServicios() {
    cierraConexionEmpresa();
    envio_.reset();
}

std::string TSqliteContaServicios::RutaEmpresa(const std::string& fichero) const {
    if (fichero.empty()) return {};
    return ansiToPath(fichero).is_absolute() ? fichero : cDataDir() + fichero;
}

void TSqliteContaServicios::titulo(const std::string& texto) {
    cTitulo_ = texto;
    if (companyUi_) companyUi_->setTitle(texto);
}

bool TSqliteContaServicios::hayClave(const std::string& tituloError, const std::string& texto) {
    if (installation::databasePassword()) return true;
    ShowError(tituloError, texto + kCrLf + kCrLf +
                               ansi(u8"No se encuentra la clave de base de datos de la instalación (ClaveBD de 13 "
                                    u8"caracteres en ") +
                               installation::kSettingsFileName + ").");
    return false;
}

std::string TSqliteContaServicios::motivoApertura(const std::string& ruta) const {
    std::string clave = installation::databasePassword().value_or("");
    switch (claveDelFichero(ansiToPath(ruta), clave)) {
        case ClaveFichero::NoCoincide:
            return ansi(u8"La clave de base de datos de la instalación no abre este fichero: está cifrado con otra "
                        u8"clave o no es una base de datos de Tallyra.");
        case ClaveFichero::Ilegible: return "No se puede leer el fichero.";
        default: return {};
    }
}

bool TSqliteContaServicios::Conectar() {
    setUserSuper(true);
    // Work folders of runs that ended without removing them (plain copies).
    limpiaCarpetasPrivadas(ansiToPath(cDataDir()));
    // Companies left half made by runs that ended.
    limpiaTemporales(ansiToPath(cDataDir()));
    if (oDSGeneral_ && oDSGeneral_->lConnected()) return true;
    std::string ruta = cDataDir() + kGeneral;
    std::error_code ec;
    if (!fs::exists(ansiToPath(ruta), ec)) return true;
    std::string texto = "Error de apertura de " + ruta;
    if (!hayClave(kTituloBaseDatos, texto)) return false;
    auto ds = NuevaConexion(ruta);
    bool ok = false;
    try {
        ok = ds->Connect();
        if (ok) ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
    } catch (const RuntimeError&) {
        ok = false;
    }
    if (!ok) {
        std::string motivo = motivoApertura(ruta);
        if (motivo.empty()) motivo = connectionErrorText(ds.get());
        desconectaSinErrores(*ds);
        ShowError(kTituloBaseDatos, texto + (motivo.empty() ? "" : kCrLf + kCrLf + motivo));
        return false;
    }
    oDSGeneral_ = std::move(ds);
    marcaGeneral_ = std::make_unique<MarcaUso>(ansiToPath(ruta));
    return true;
}

bool TSqliteContaServicios::DesConectar() {
    bool conectada = oDSGeneral_ && oDSGeneral_->lConnected();
    CerrarEmpresa();
    envio_.reset();
    if (oDSGeneral_) desconectaSinErrores(*oDSGeneral_);
    oDSGeneral_.reset();
    marcaGeneral_.reset();
    return conectada;
}

bool TSqliteContaServicios::GeneralEnUsoPorOtro() {
    return marcaGeneral_ ? marcaGeneral_->otroLaUsa() : ficheroMarcado(ansiToPath(cDataDir() + kGeneral));
}

// Opening and closing ----------------------------------------------------------------

bool TSqliteContaServicios::cierraConexionEmpresa() {
    bool abierta = EstaConectado();
    if (oDSEmpresa_) oDSEmpresa_->lAbortOnErrors = false;
    setEmpresa(nullptr);
    return abierta;
}

bool TSqliteContaServicios::CerrarEmpresa(bool conTitulo) {
    bool abierta = cierraConexionEmpresa();
    if (conTitulo) titulo("Tallyra Local - Ninguna empresa activa");
    return abierta;
}

bool TSqliteContaServicios::AbrirEmpresa(const std::string& fichero, bool conTitulo) {
    CerrarEmpresa(conTitulo);
    if (fichero.empty()) return false;
    std::string ruta = RutaEmpresa(fichero);
    fs::path p = ansiToPath(ruta);
    std::error_code ec;
    if (!fs::exists(p, ec)) {
        ShowError(kTituloApertura, "No existe empresa: " + ruta);
        return false;
    }
    std::string fallo = "Error al conectar con " + ruta;
    if (!hayClave(kTituloApertura, fallo)) return false;

    // Why the file cannot serve as a company; nullopt while it can.
    std::optional<std::string> motivo;
    auto ds = NuevaConexion(ruta);
    try {
        if (!ds->Connect()) {
            motivo = connectionErrorText(ds.get());
        } else {
            // The first read tells a wrong key ("not a database").
            ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
        }
    } catch (const RuntimeError&) {
        std::string clave = motivoApertura(ruta);
        motivo = clave.empty() ? connectionErrorText(ds.get()) : clave;
    }
    if (motivo) {
        desconectaSinErrores(*ds);
    } else {
        setEmpresa(std::move(ds));
        try {
            // The highest entry of this user's lines, for the working-session page.
            nUltAsiento = GetUltimoAsiento();
            if (!abreConfig()) motivo = oRSConfig_.LastError();
        } catch (const RuntimeError&) {
            motivo = connectionErrorText(oDSEmpresa_.get());
        }
    }
    if (motivo) {
        if (oDSEmpresa_) oDSEmpresa_->ClearErrors();
        cierraConexionEmpresa();
        ShowError(kTituloApertura, fallo + (motivo->empty() ? "" : kCrLf + kCrLf + *motivo));
        return false;
    }
    if (!CompruebaVersion(*oDSEmpresa_) || !Login()) {
        cierraConexionEmpresa();
        return false;
    }
    if (conTitulo) {
        std::string anio = std::to_string(Periodo());
        if (anio.size() < 4) anio.insert(0, 4 - anio.size(), ' ');
        titulo("Tallyra Local - " + pathToAnsi(p.filename()) + " (" + anio + ")");
    }
    return true;
}

// Creating and destroying -------------------------------------------------------------

bool TSqliteContaServicios::CrearEmpresa(std::string& fichero) {
    // Without a name the company is made under a name of this run's own, so
    // that two copies of the program creating at once never share a file.
    bool porDefecto = fichero.empty();
    fs::path p = porDefecto ? temporalEmpresa(ansiToPath(cDataDir())) : ansiToPath(RutaEmpresa(fichero));
    std::string ruta = pathToAnsi(p);
    std::error_code ec;
    if (EstaConectado() && mismoFichero(ansiToPath(Fichero()), p)) CerrarEmpresa();
    // A file of another company is never overwritten.
    if (fs::exists(fs::symlink_status(p, ec))) {
        ShowError(tituloCreacion(), "Ya existe el fichero " + ruta + ". Imposible continuar.");
        return false;
    }
    borraAnexos(p);

    bool generalAbierta = oDSGeneral_ && oDSGeneral_->lConnected();
    std::string general = oDSGeneral_ ? oDSGeneral_->cConnect() : cDataDir() + kGeneral;
    if (generalAbierta) desconectaSinErrores(*oDSGeneral_);
    std::string error;
    // The books are their owner's alone.
    bool copiado = copiaFichero(ansiToPath(general), p, false, 0600, error);
    if (generalAbierta) {
        oDSGeneral_->lAbortOnErrors = true;
        try {
            oDSGeneral_->Connect();
        } catch (const RuntimeError&) {
        }
    }
    if (!copiado) {
        cErrorMsg = ansi(u8"Error en creación de empresa, imposible continuar");
        if (lShowErrors) interaction().stop(cErrorMsg, "Tallyra");
        return false;
    }
    auto desecha = [&] {
        CerrarEmpresa(false);
        std::error_code ec2;
        fs::remove(p, ec2);
        borraAnexos(p);
        return false;
    };
    if (!AbrirEmpresa(ruta, false)) return desecha();
    bool ok = Escribe(tituloCreacion(), true, [](TMyDataSource& ds) {
        for (const char* t : kSoloGeneral) ds.Execute(std::string("DROP TABLE IF EXISTS ") + t);
        return true;
    });
    if (ok) {
        try {
            oDSEmpresa_->Execute("VACUUM");
        } catch (const RuntimeError&) {
            ShowError(tituloCreacion());
            ok = false;
        }
    }
    ok = ok && Escribe(tituloCreacion(), true, [](TMyDataSource& ds) {
        return ds.Execute("INSERT INTO Config (Version, TipPyG, TipBalSit) VALUES (?, 3, 3)",
                          Params{Value::integer(kDBVersion)});
    });
    if (!ok) return desecha();
    CerrarEmpresa(false);
    fichero = ruta;
    return true;
}

bool TSqliteContaServicios::DestruirEmpresa(const std::string& fichero) {
    std::string nombre = fichero.empty() ? kFicheroTemporal : fichero;
    fs::path n = ansiToPath(nombre);
    std::string mayus = upperAscii(nombre);
    // Only a file of the data folder, and never the general or template
    // database: a file under one of their names goes only when it holds a company.
    if (n.has_parent_path() || nombre == "." || nombre == ".." || mayus == "GENERAL.DB" ||
        ((mayus.rfind("GENERAL", 0) == 0 || mayus == "DEFECTO.DB") && !esEmpresaConNombreReservado(nombre))) {
        ShowError(ansi(u8"Destrucción de empresa"), ansi(u8"Nombre de fichero de empresa no válido: ") + nombre);
        return false;
    }
    fs::path p = ansiToPath(cDataDir()) / n;
    if (EstaConectado() && mismoFichero(ansiToPath(Fichero()), p)) CerrarEmpresa();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p, ec))) return true;
    {
        // Never under another program that has it open: it would go on
        // saving into a file nobody can reach any more.
        BloqueoEmpresa bloqueo(p, installation::databasePassword().value_or(""));
        if (bloqueo.enUso()) return avisaEnUso();
        fs::remove(p, ec);
        borraAnexos(p);
    }
    return !fs::exists(fs::symlink_status(p, ec));
}

std::string TSqliteContaServicios::RenombrarEmpresa(const std::string& fichero, const std::string& nombre, bool libre) {
    std::string ruta = RutaEmpresa(fichero);
    fs::path origen = ansiToPath(ruta);
    std::error_code ec;
    if (ruta.empty() || !fs::exists(origen, ec)) return {};
    // An open file keeps its name: its connection would not follow it.
    if (EstaConectado() && mismoFichero(ansiToPath(Fichero()), origen)) return ruta;
    std::string base = nombreFicheroEmpresa(nombre);
    // A name without a file name, or one of the program's own, keeps the file as it is.
    if (base.empty() || esNombreReservado(base)) return ruta;
    // Another program that has the company open would go on under the old
    // name, its log beside a file that is not there any more.
    BloqueoEmpresa bloqueo(origen, installation::databasePassword().value_or(""));
    if (bloqueo.enUso()) {
        avisaEnUso();
        return ruta;
    }
    for (int n = 0; n < 10000; ++n) {
        std::string candidato = cDataDir() + base + (n == 0 ? std::string() : " (" + std::to_string(n) + ")") + ".db";
        fs::path destino = ansiToPath(candidato);
        if (mismoFichero(origen, destino)) return ruta;
        if (renombraSinPisar(origen, destino)) {
            mueveAnexos(origen, destino);
            return candidato;
        }
        if (errno != EEXIST || !libre) return ruta;
    }
    return ruta;
}

bool TSqliteContaServicios::avisaEnUso() {
    cErrorMsg = msgEmpresaOcupada();
    if (lShowErrors) interaction().stop(cErrorMsg, "Tallyra");
    return false;
}

// Replacing or deleting a company --------------------------------------------------------

bool TSqliteContaServicios::AutorizaSustitucion(const std::string& ruta, const std::string& pregunta,
                                                bool silencioso) {
    const std::string completa = RutaEmpresa(ruta);
    std::error_code ec;
    if (completa.empty() || !fs::exists(fs::symlink_status(ansiToPath(completa), ec))) return true;
    // That company's own login, on services of their own.
    TSqliteContaServicios otra;
    otra.SetCompanyUi(companyUi_);
    otra.lShowErrors = lShowErrors;
    if (silencioso) {
        otra.setLoginName(cLoginName());
        otra.setLoginPassword(cLoginPassword());
    } else {
        otra.lLoginSilencioso_ = false;
    }
    if (!otra.AbrirEmpresa(completa, false)) {
        cErrorMsg = otra.cErrorMsg;
        return false;
    }
    const bool soloLectura = otra.lUserReadOnly();
    otra.CerrarEmpresa(false);
    if (soloLectura) {
        cErrorMsg = msgSinDerechoEscritura();
        if (lShowErrors) interaction().stop(cErrorMsg, "");
        return false;
    }
    return pregunta.empty() || interaction().yesNo(pregunta, "");
}

// Listing and choosing ------------------------------------------------------------------

bool TSqliteContaServicios::esEmpresaConNombreReservado(const std::string& fichero) {
    const std::string mayus = upperAscii(fichero);
    if (mayus == "GENERAL.DB" || !esNombreReservado(fichero)) return false;
    std::error_code ec;
    if (!fs::is_regular_file(ansiToPath(cDataDir() + fichero), ec)) return false;
    auto ds = NuevaConexion(cDataDir() + fichero);
    bool empresa = false;
    try {
        empresa = ds->Connect() && !tablaConocida(*ds, "Config").empty() &&
                  tablaConocida(*ds, "Actualizaciones").empty();
    } catch (const RuntimeError&) {
        empresa = false;
    }
    desconectaSinErrores(*ds);
    return empresa;
}

bool TSqliteContaServicios::LoadEmpresas(DataSet& datos) {
    datos.SetStructure({{"NOMBRE", 'C', 200, 0}, {"FECHA", 'C', 20, 0}});
    datos.Open();
    datos.Zap();
    for (const FicheroEmpresa& f : ficherosEmpresa(cDataDir(), [this](const std::string& n) {
             return esEmpresaConNombreReservado(n);
         }))
        datos.AddRow({Value::text(f.nombre), Value::text(f.fecha)});
    datos.GoTop();
    return true;
}

bool TSqliteContaServicios::SeleccionarEmpresa() {
    if (companyUi_ && !companyUi_->closePages()) return false;
    CerrarEmpresa();
    std::vector<FicheroEmpresa> lista =
        ficherosEmpresa(cDataDir(), [this](const std::string& n) { return esEmpresaConNombreReservado(n); });
    if (lista.empty()) {
        interaction().info("Debe de crear primero una empresa", "Tallyra");
        return false;
    }
    if (!companyUi_) return false;
    std::vector<std::vector<std::string>> filas;
    for (const FicheroEmpresa& f : lista)
        filas.push_back({f.nombre, f.fecha, std::to_string(f.bytes / 1024) + " kb"});
    long elegida = companyUi_->choose(ansi(u8"Selección de empresa activa"), 1000,
                                      {{"Nombre del fichero"}, {"Ultimo acceso"}, {ansi(u8"Tamaño"), true}}, filas);
    if (elegida < 0 || elegida >= static_cast<long>(lista.size())) return false;
    return AbrirEmpresa(lista[static_cast<std::size_t>(elegida)].nombre);
}

// Copying ---------------------------------------------------------------------------------

bool TSqliteContaServicios::CopiarEmpresa(const std::string& fichero, const std::string& destino) {
    auto falla = [&](const std::string& motivo) {
        cErrorMsg = motivo;
        return false;
    };
    std::string ruta = RutaEmpresa(fichero);
    // A relative destination lies in the data folder, as the source does.
    fs::path origen = ansiToPath(ruta), copia = ansiToPath(RutaEmpresa(destino));
    std::error_code ec;
    if (ruta.empty() || !fs::exists(origen, ec)) return falla("No existe empresa: " + ruta);
    if (destino.empty()) return falla(ansi(u8"Falta el fichero de destino de la copia"));
    // The names of the program's own files (a copy named Defecto.db would be
    // taken for a new template at every start).
    if (esNombreReservado(pathToAnsi(copia.filename())))
        return falla("El nombre " + pathToAnsi(copia.filename()) +
                     ansi(u8" está reservado para los ficheros del programa (los nombres que empiezan por \"General\" "
                          u8"o \"Defecto\"). Elija otro nombre para la copia."));
    if (mismoFichero(origen, copia))
        return falla(ansi(u8"Fichero coincidente con la empresa de origen. Imposible de copiar"));
    if (EstaConectado() && mismoFichero(ansiToPath(Fichero()), copia))
        return falla(ansi(u8"Fichero coincidente con la empresa activa. Imposible de copiar"));
    if (mismoFichero(ansiToPath(cDataDir() + kGeneral), copia))
        return falla(ansi(u8"No se puede copiar una empresa sobre la base de datos general"));

    // A company the copy replaces is kept under its dated name, and never
    // replaced under another program that has it open.
    cCopiaReemplazada_.clear();
    std::optional<BloqueoEmpresa> bloqueo;
    fs::path fechada;
    if (fs::exists(fs::symlink_status(copia, ec))) {
        bloqueo.emplace(copia, installation::databasePassword().value_or(""));
        if (bloqueo->enUso()) return falla(msgEmpresaOcupada());
        fechada = guardaCopiaFechada(copia);
        if (fechada.empty())
            return falla(ansi(u8"No se pudo guardar una copia fechada del fichero que se iba a reemplazar: ") +
                         destino);
    }

    // A file in rollback-journal mode is copied byte for byte under a read
    // transaction, which keeps every writer off. A file that an open
    // connection (the open company) holds in write-ahead-log mode is copied
    // page by page from one read of the file and its log, and the copy is
    // in rollback-journal mode.
    auto ds = NuevaConexion(ruta);
    bool ok = false;
    std::string error;
    try {
        if (ds->Connect()) {
            ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
            if (!ds->LeaveWriteAheadLog()) {
                ok = copiaBaseDatos(*ds, copia, true, ds->cPassword(), error);
            } else if (ds->BeginTrans()) {
                ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
                ok = copiaFichero(origen, copia, true, 0600, error);
                ds->CommitTrans();
            }
        }
    } catch (const RuntimeError&) {
        error = connectionErrorText(ds.get());
        ok = false;
    }
    desconectaSinErrores(*ds);
    // A journal or re-keying copy of the file that was replaced belongs to it, not to the copy.
    if (ok) borraAnexos(copia);
    bloqueo.reset();
    if (!ok) {
        if (!fechada.empty()) fs::remove(fechada, ec);
        return falla(ansi(u8"Error en copia de empresa: ") + error);
    }
    if (!fechada.empty()) cCopiaReemplazada_ = pathToAnsi(fechada);
    return true;
}

// Default rows for new companies --------------------------------------------------------------

TMyDataSource* TSqliteContaServicios::generalParaOperacion(std::unique_ptr<TMyDataSource>& propia) {
    if (oDSGeneral_) return oDSGeneral_.get();
    std::error_code ec;
    if (!fs::exists(ansiToPath(cDataDir() + kGeneral), ec)) return nullptr;
    propia = NuevaConexion(cDataDir() + kGeneral);
    return propia.get();
}

bool TSqliteContaServicios::EstablecerDefecto(const DataSet& datos) {
    return EstablecerDefecto(std::vector<const DataSet*>{&datos});
}

bool TSqliteContaServicios::EstablecerDefecto(const std::vector<const DataSet*>& tablas) {
    if (tablas.empty()) return false;
    for (const DataSet* datos : tablas) {
        if (!datos || (datos->TableName().empty() && datos->Name().empty())) return false;
        if (tablaDeDefecto(!datos->TableName().empty() ? datos->TableName() : datos->Name()).empty()) {
            cErrorMsg = msgTablaSinDefecto();
            return false;
        }
    }
    bool estaba = oDSGeneral_ && oDSGeneral_->lConnected();
    std::unique_ptr<TMyDataSource> propia;
    TMyDataSource* general = generalParaOperacion(propia);
    if (!general) return false;
    bool ok = false;
    bool begun = false;
    try {
        if (!estaba && !general->Connect()) return false;
        // Every table is replaced in the same transaction: the defaults of
        // tables that belong together (a model and its fields) never part.
        begun = general->BeginTrans();
        ok = true;
        for (const DataSet* d : tablas) {
            const DataSet& datos = *d;
            std::string nombre = !datos.TableName().empty() ? datos.TableName() : datos.Name();
            std::string tabla = tablaConocida(*general, nombre);
            if (tabla.empty()) {
                cErrorMsg = "No existe la tabla " + nombre + " en la base de datos general";
                ok = false;
                break;
            }
            // The page's fields that are columns of the table, by name.
            std::vector<std::string> cols;
            std::vector<int> pos;
            for (const std::string& c : sqlcond::columnNames(*general, tabla)) {
                int i = datos.FieldPos(c);
                if (i > 0) {
                    cols.push_back(c);
                    pos.push_back(i - 1);
                }
            }
            general->Execute("DELETE FROM " + entreComillas(tabla));
            if (cols.empty()) continue;
            std::string sql = insercion(tabla, cols);
            for (long r = 0; r < datos.viewSize(); ++r) {
                const DataSet::Row& fila = datos.viewRow(r);
                Params valores;
                for (int i : pos)
                    valores.push_back(static_cast<std::size_t>(i) < fila.size() ? fila[static_cast<std::size_t>(i)]
                                                                               : Value());
                general->Execute(sql, valores);
            }
        }
        if (ok) {
            general->CommitTrans();
        } else {
            general->RollBackTrans();
        }
        begun = false;
    } catch (const RuntimeError&) {
        cErrorMsg = connectionErrorText(general);
        if (begun) {
            try {
                general->RollBackTrans();
            } catch (const RuntimeError&) {
            }
        }
        general->ClearErrors();
        ok = false;
    }
    // The general connection is left as it was found.
    if (!estaba) desconectaSinErrores(*general);
    return ok;
}

bool TSqliteContaServicios::RestaurarDefecto(const std::string& nombre) {
    const std::string tituloError = ansi(u8"Restauración de valores por defecto");
    if (nombre.empty() || !EstaConectado()) return false;
    if (tablaDeDefecto(nombre).empty()) {
        ShowError(tituloError, msgTablaSinDefecto());
        return false;
    }
    bool estaba = oDSGeneral_ && oDSGeneral_->lConnected();
    std::unique_ptr<TMyDataSource> propia;
    TMyDataSource* general = generalParaOperacion(propia);
    if (!general) return false;
    std::string tabla;
    std::vector<std::string> comunes;
    Rows filas;
    try {
        if (!estaba && !general->Connect()) return false;
        tabla = tablaConocida(*general, nombre);
        std::string enEmpresa = tablaConocida(*oDSEmpresa_, nombre);
        if (!tabla.empty() && !enEmpresa.empty()) {
            std::vector<std::string> propias = sqlcond::columnNames(*oDSEmpresa_, enEmpresa);
            for (const std::string& c : sqlcond::columnNames(*general, tabla))
                if (std::find(propias.begin(), propias.end(), c) != propias.end()) comunes.push_back(c);
            if (!comunes.empty()) {
                std::string lista;
                for (const std::string& c : comunes) lista += (lista.empty() ? "" : ", ") + entreComillas(c);
                filas = general->QueryArray("SELECT " + lista + " FROM " + entreComillas(tabla));
            }
            tabla = enEmpresa;
        } else {
            tabla.clear();
        }
    } catch (const RuntimeError&) {
        std::string detalle = connectionErrorText(general);
        general->ClearErrors();
        if (!estaba) desconectaSinErrores(*general);
        ShowError(tituloError, detalle);
        return false;
    }
    if (!estaba) desconectaSinErrores(*general);
    if (tabla.empty()) {
        ShowError(tituloError, "No existe la tabla " + nombre);
        return false;
    }
    return Escribe(tituloError, true, [&](TMyDataSource& ds) {
        if (const std::string motivo = restauraFilas(ds, tabla, comunes, filas); !motivo.empty()) {
            ShowError(tituloError, motivo);
            return false;
        }
        return true;
    });
}

}  // namespace tallyra
