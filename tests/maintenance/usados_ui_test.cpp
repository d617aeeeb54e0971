// What the books use cannot change from any road. A company of 2024 with
// invoices of every kind the quarterly VAT return declares (cash basis,
// credit notes, reverse charge, IGIC), a VAT type that only a hand-made
// cash-basis payment uses, a label and a user journal that entries carry and
// a payment method of its own that an invoice names, all on the program's
// main window. Each road (the VAT type dialog, the table import, the
// defaults put back or made from a process, a label renamed in the entries,
// a page's deletion, and a second program writing to the file) tries to
// change or remove one protected item; after each the four quarterly returns
// and the annual summary agree with those before it to the cent, the
// catalogues hold what they must, and a company created afterwards takes
// the defaults it must.
#include <gtest/gtest.h>

// The script engine before Qt, whose "slots" it names.
#include "../scripting/scripting_fixture.h"
#include "scripting/procesousuario.h"

#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/platform.h"
#include "framework/ui_helpers.h"
#include "maintenance/impexp.h"
#include "maintenance/yearend_fixture.h"
#include "masterdata/fldetiquetas.h"
#include "masterdata/flddiarios.h"
#include "masterdata/fldformasdepago.h"
#include "masterdata/fldtiposiva.h"
#include "masterdata/masterdata_ui_support.h"
#include "masterdata/masterdataclasses.h"
#include "scripting/procesousuario.h"
#include "scripting/scrconta.h"
#include "scripting/scriptdialogs.h"
#include "services/iva_fixture.h"
#include "services/sqlitecontaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmain.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "taxreturns/taeatmodelo.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

// The year prompt of the annual summary, answered with 2024.
class Anio2024 {
public:
    // Swaps in script dialogs whose msgInput writes 2024 into the first item of the prompted value
    // and returns true, which counts as an accepted answer. The dialogs that were installed before
    // are kept in previo_, so the override lasts only as long as this object.
    Anio2024() {
        scripting::ScriptDialogs d;
        d.msgInput = [](Value& v, std::string_view, std::string_view, std::string_view, std::string_view) {
            v.deref().items()[0] = Value::integer(2024);
            return true;
        };
        previo_ = scripting::setScriptDialogs(std::move(d));
    }
    // Puts the earlier dialogs back, so a summary run after this object is gone sees the prompts
    // it had before.
    ~Anio2024() { scripting::setScriptDialogs(std::move(previo_)); }
    // Copying is deleted so that previo_ is moved back by exactly one destructor.
    Anio2024(const Anio2024&) = delete;
    Anio2024& operator=(const Anio2024&) = delete;

private:
    scripting::ScriptDialogs previo_;
};

// The boxes of the quarterly return the annual summary lists.
const int kCasillas[] = {150, 152, 165, 167, 1,  3,  153, 155, 4,  6,  7,  9,  10, 11, 12, 13, 14,
                         15,  156, 158, 168, 170, 19, 21, 22,  24, 25, 26, 27, 28, 29, 30, 31, 32,
                         33,  34,  35,  36,  37,  38, 39, 40,  41, 42, 45, 46, 59, 60, 71, 120, 123};

// The tables new companies take their defaults from that a road could reach.
const std::vector<std::string> kDefectos = {"TiposIva", "Etiquetas", "Diarios", "FormasDePago",
                                            "EstadoEfectos", "TipoEfectos", "Activos", "Cuentas"};
// What the books use and the entries and invoices that use it.
const std::vector<std::string> kUsado = {"TiposIva", "Etiquetas", "ApuntesEtiquetas", "Diarios", "FormasDePago",
                                         "Facturas", "CriterioCaja", "Apuntes"};

class LoQueUsanLosLibros : public ::testing::Test {
protected:
    void SetUp() override {
        // The application and the class and script bindings are registered before startProgram and
        // before any process runs.
        app();
        registerShellClasses();
        registerMasterdataClasses();
        scripting::registerContaBindings();
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
        // The old TEMP is remembered (unset is kept as an empty optional) so TearDown can restore
        // it. TEMP then points at this test's own directory.
        if (const char* antes = std::getenv("TEMP")) tempAntes_ = antes;
        setenv("TEMP", pathToAnsi(temp.path()).c_str(), 1);
        file = pathToAnsi(root.company("Libros.db", 2024));
        general = root.dir.path() / "Data" / "General.db";
        // An ASSERT inside libros() only returns from libros(). Without this wrapper, SetUp would
        // go on with half-written books.
        ASSERT_NO_FATAL_FAILURE(libros());
        // The copies are taken after libros() and before the program opens the file. deNuevo
        // therefore restores the books exactly as written here.
        fs::copy_file(file, copias.path() / "Libros.db");
        fs::copy_file(general, copias.path() / "General.db");
        window = startProgram(file);
        ASSERT_TRUE(window->IsEmpresaActiva());
        fs::create_directories(ansiToPath(OSRV->cScriptDir()));
    }
    void TearDown() override {
        // The window is destroyed first, then deferred deletions are flushed. Widgets queued with
        // deleteLater go away while the fixture's other members still exist.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDeliveredDir({});
        if (tempAntes_)
            setenv("TEMP", tempAntes_->c_str(), 1);
        else
            unsetenv("TEMP");
    }

    // The books, written as the program writes them: the catalogues first.
    void libros() {
        // A service of its own, not OSRV, writes the books before the program is started on them.
        TSqliteContaServicios s;
        ASSERT_TRUE(s.Conectar());
        ASSERT_TRUE(s.AbrirEmpresa(file, false));
        TMyDataSource& db = *s.GetDSEmpresa();
        anioDeCadaCasilla(db);
        // The accounts of its own types, an invoice of its own method, and a
        // cash-basis invoice of the second quarter.
        db.Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4720000012', 'REAGP', 'D'), "
                   "('4770000002', 'IVA 2', 'H'), ('4770000005', 'IVA 5', 'H')");
        // Method 20 becomes used once invoice 901 names it. This is the method the import, the
        // page deletion and the second program later try to rename or remove.
        db.Execute("INSERT INTO FormasDePago (FPagoID, ClaveHacienda, Nombre, TipoEfectoID, Vencimientos, "
                   "Desplazamiento) VALUES (20, 'O', 'Pagare 120 dias', 3, 1, 120)");
        db.Execute("UPDATE Facturas SET FPagoID = 20 WHERE Asiento = 901");
        facturaIva(db, 930, "R", "2024-04-15", 1, "E-9", {{1, 500, 105}}, true);
        // LIBRE is on no entry. It is the free target of the CambiaEtiqueta case and the second
        // name in the catalogue after the rename case.
        db.Execute("INSERT INTO Etiquetas (Nombre) VALUES ('ETQ1'), ('LIBRE')");
        // Sistema 0 makes B a user journal, the one the page deletion may remove.
        db.Execute("INSERT INTO Diarios (Codigo, Nombre, Sistema) VALUES ('B', 'Bancos', 0)");
        // Both cash-basis payments must be recorded; a different ResultadoCaja stops SetUp.
        ASSERT_EQ(s.NuevoCriterioCaja(906, dia("2024-11-20"), 605), TContaServicios::ResultadoCaja::Grabado);
        ASSERT_EQ(s.NuevoCriterioCaja(907, dia("2024-12-20"), -242), TContaServicios::ResultadoCaja::Grabado);
        // A payment of E-9 recorded by hand at 4 %: the one use of type 3.
        db.Execute("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID) "
                   "VALUES (930, 0, '2024-05-20', 100, 4, 3, 2)");
        // Two entries of journal B, the first with label ETQ1.
        db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Etiquetas) VALUES "
                   "(950, 'B', '2024-06-01', '5720000000', 'Traspaso', 'D', 10, 1), "
                   "(950, 'B', '2024-06-01', '5700000000', 'Traspaso', 'H', 10, 1), "
                   "(951, 'B', '2024-06-02', '5720000000', 'Traspaso', 'D', 5, 0), "
                   "(951, 'B', '2024-06-02', '5700000000', 'Traspaso', 'H', 5, 0)");
        // Only entry 950 is linked to ETQ1; entry 951 carries no label. That makes ETQ1 the only
        // label in ApuntesEtiquetas.
        db.Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (950, 'ETQ1')");
        s.CerrarEmpresa(false);
        s.DesConectar();
    }

    // The company and the general database as the test made them, open again.
    void deNuevo() {
        // Pages are closed and the connection dropped before the files are overwritten, then the
        // company is opened again on the restored copy.
        window->closeAllPages();
        OSRV->DesConectar();
        fs::copy_file(copias.path() / "Libros.db", file, fs::copy_options::overwrite_existing);
        fs::copy_file(copias.path() / "General.db", general, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(OSRV->Conectar());
        ASSERT_TRUE(OSRV->AbrirEmpresa(file));
        // Messages and answers left from the previous case are cleared, so dijo() and ui.last()
        // see only this case's.
        ui.messages.clear();
        ui.answers.clear();
    }

    // Read through OSRV each time, because deNuevo reopens the company and a stored reference
    // would point at the old connection.
    TMyDataSource& db() { return *OSRV->GetDSEmpresa(); }

    // The four quarterly returns and the annual summary, in cents; the
    // summary's lines of a VAT type without the type's name, which may change.
    std::map<std::string, std::string> cifras() {
        std::map<std::string, std::string> out;
        // Each quarter gets a fresh model 303 loaded for 2024. Keys look like "2T [1]", and values
        // are cents from llround(x * 100): a box of 100 becomes "10000", as the test expects for
        // 2T box 1.
        for (const char* trimestre : {"1T", "2T", "3T", "4T"}) {
            auto m = TAeatModelo::New(*OSRV, 303, 2025);
            EXPECT_GT(m->NumCampos(), 0);
            m->LoadData(2024, trimestre);
            EXPECT_TRUE(m->Calculate()) << trimestre;
            for (int n : kCasillas)
                out[std::string(trimestre) + " [" + std::to_string(n) + "]"] =
                    std::to_string(std::llround(m->Casilla(n).asNumber() * 100));
            m->End();
        }
        // Scoped to cifras, so the summary's year prompt is answered with 2024 and the earlier
        // dialogs return when cifras ends.
        Anio2024 anio;
        // The console is cleared first, so the text parsed below is this run's output alone.
        scripts.console.text.clear();
        const std::string prg = slurp(fs::path(TALLYRA_BUILD_DATA_ROOT) / "Procesos" / "Informes" / "Resumen390.prg");
        auto r = proceso.ejecuta(prg, OSRV, &scripts.console, {});
        EXPECT_EQ(r.fin, scripting::ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
        // Each line by what it is (its text before the amounts, and which
        // time that text comes): a line gone or moved shows as such.
        const std::string& c = scripts.console.text;
        // Counts how often each line text has come. A repeated text becomes "#1", "#2", so a line
        // that disappears or moves shows up as a changed key.
        std::map<std::string, int> vistas;
        // Splits on CRLF. A last line without one ends at c.size(), and p = fin + 2 then passes
        // the end. Text ending in CRLF adds no empty final line.
        for (std::size_t p = 0; p < c.size();) {
            std::size_t fin = c.find("\r\n", p);
            if (fin == std::string::npos) fin = c.size();
            std::string l = c.substr(p, fin - p);
            p = fin + 2;
            auto digito = [&](std::size_t i) { return i < l.size() && l[i] >= '0' && l[i] <= '9'; };
            // By default the first 64 characters say what the line is and the rest is its amount.
            std::string que = l.substr(0, 64), cuanto = l.size() > 64 ? l.substr(64) : std::string();
            // For a line over 64 characters with digits at columns 0 and 6, the key keeps only the
            // text up to the first space from column 6 on, and the amount starts at column 48.
            // "123456789 General 21 …" keys as "123456789", so renaming a VAT type leaves the key
            // alone.
            if (l.size() > 64 && digito(0) && digito(6)) {
                que = l.substr(0, 6) + l.substr(6, l.find(' ', 6) - 6);
                cuanto = l.substr(48);
            }
            // Keys look like "390 <text> #<n>".
            out["390 " + que + " #" + std::to_string(++vistas[que])] = cuanto;
        }
        return out;
    }
    static std::string diferencias(const std::map<std::string, std::string>& antes,
                                   const std::map<std::string, std::string>& despues) {
        // Walks the union of both key sets, showing a missing side as "-". Each differing key adds
        // one "key: before -> after" line, so an empty result means identical figures and a
        // failure lists every difference at once.
        std::string d;
        std::set<std::string> claves;
        for (const auto& [k, v] : antes) claves.insert(k);
        for (const auto& [k, v] : despues) claves.insert(k);
        for (const std::string& k : claves) {
            auto a = antes.find(k), b = despues.find(k);
            const std::string va = a == antes.end() ? "-" : a->second, vb = b == despues.end() ? "-" : b->second;
            if (va != vb) d += k + ": " + va + " -> " + vb + "\n";
        }
        return d;
    }

    // The defaults a company created now takes.
    Foto empresaNueva() {
        // A separate service creates Nueva.db and reads back what CrearEmpresa put in the
        // kDefectos tables. The file is removed afterwards so the next case creates it again.
        TSqliteContaServicios otra;
        EXPECT_TRUE(otra.Conectar());
        std::string nueva = pathToAnsi(root.dir.path() / "Data" / "Nueva.db");
        EXPECT_TRUE(otra.CrearEmpresa(nueva));
        otra.DesConectar();
        auto ds = otra.NuevaConexion(nueva);
        EXPECT_TRUE(ds->Connect());
        Foto f = fotoDe(*ds, kDefectos);
        ds->Disconnect();
        fs::remove(ansiToPath(nueva));
        return f;
    }
    // Reads the same kDefectos tables straight from a general database file. This is the baseline
    // that new companies are compared to.
    Foto fotoGeneral(const fs::path& g) {
        TSqliteContaServicios s;
        auto ds = s.NuevaConexion(pathToAnsi(g));
        EXPECT_TRUE(ds->Connect());
        Foto f = fotoDe(*ds, kDefectos);
        ds->Disconnect();
        return f;
    }

    // A user process on the company; what it printed.
    std::string proceso_(const std::string& texto) {
        // Runs the text as a user process on the open company and returns what it printed. "?
        // expr" prints its value, such as ".F.\r\n".
        scripts.console.text.clear();
        auto r = proceso.ejecuta(texto, OSRV, &scripts.console, {});
        EXPECT_EQ(r.fin, scripting::ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
        return scripts.console.text;
    }

    // Opens the named folder page and takes the current widget as that page type.
    template <class Page>
    Page& pagina(const char* nombre) {
        window->OpenFolderPage(nombre);
        auto* p = dynamic_cast<Page*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The VAT type dialog on type `codigo`: `cambia` types into it, then
    // "Aceptar"; a dialog still showing afterwards is cancelled. Whether it
    // closed.
    bool dialogoTipo(std::int64_t codigo, const std::function<void(TFrmTiposIva&)>& cambia) {
        // The record is located and the modal handler registered before EditRecord, because
        // EditRecord shows the dialog and the handler runs while it is up. visto checks that the
        // dialog did appear.
        auto& p = pagina<TFldTiposIva>("TiposIva");
        EXPECT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(codigo)));
        bool cerrado = false;
        bool visto = false;
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmTiposIva*>(w);
            ASSERT_NE(dlg, nullptr);
            visto = true;
            cambia(*dlg);
            dlg->oBtnOk->click();
            // Lets the events queued by the click run before visibility is read. A dialog still
            // showing is ended with cancel so EditRecord can return.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            cerrado = !dlg->isVisible();
            if (dlg->isVisible()) dlg->End(kResultCancel);
        });
        p.EditRecord();
        EXPECT_TRUE(visto);
        return cerrado;
    }
    // The table exported as XML, each row of the file changed by `cambia`
    // (by the row's key), then imported with "Actualizar registros existentes".
    struct Importado {
        bool lExito = false;
        std::string cLog;
    };
    Importado importa(const std::string& tabla, const char* clave,
                   const std::map<std::string, std::map<std::string, std::string>>& cambia,
                   const std::vector<std::map<std::string, std::string>>& nuevas = {}) {
        // Exports the table to XML in TEMP. Rows under Empresa/<tabla>/Registro whose key child
        // matches a key of cambia get those fields overwritten. For example, {"1", {{"Iva",
        // "10.00"}}} sets Iva of the row whose Codigo is 1.
        ImpExp ie(*OSRV);
        const std::string xml = pathToAnsi(temp.path() / (tabla + ".xml"));
        EXPECT_EQ(ie.Exporta({tabla}, FormatoImpExp::Xml, true, xml), std::nullopt);
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(ansiToPath(xml).c_str()));
        pugi::xml_node t = doc.child("Empresa").child(tabla.c_str());
        pugi::xml_node modelo;
        // modelo ends as the last exported row. Each new row is a copy of it with the given fields
        // replaced, so any field not given keeps that row's value.
        for (pugi::xml_node r : t.children("Registro")) {
            modelo = r;
            auto c = cambia.find(r.child(clave).text().get());
            if (c == cambia.end()) continue;
            for (const auto& [campo, valor] : c->second) r.child(campo.c_str()).text().set(valor.c_str());
        }
        for (const auto& fila : nuevas) {
            pugi::xml_node r = t.append_copy(modelo);
            for (const auto& [campo, valor] : fila) r.child(campo.c_str()).text().set(valor.c_str());
        }
        // The file is saved in Latin-1 and imported by a fresh ImpExp in Reemplazar mode, which
        // updates existing records. A row refused shows in cLog.
        EXPECT_TRUE(doc.save_file(ansiToPath(xml).c_str(), "\t", pugi::format_default, pugi::encoding_latin1));
        ImpExp entra(*OSRV);
        EXPECT_EQ(entra.Importa({tabla}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml), std::nullopt);
        return {entra.lExito, entra.cLog};
    }
    // Whether a second copy of the program could write `sql` to the file.
    bool otroPrograma(const std::string& sql) {
        // A second service connection to the same file runs the statement. Both a false result and
        // a RuntimeError count as the write being refused.
        TSqliteContaServicios otro;
        auto ds = otro.NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        bool ok = false;
        try {
            ok = ds->Execute(sql);
        } catch (const RuntimeError&) {
            ok = false;
        }
        ds->lAbortOnErrors = false;
        ds->Disconnect();
        return ok;
    }

    // Text comes back as it is and numbers as integer strings; anything else gives "". Results of
    // group_concat are text, so rates read like "21.0".
    std::string valor(const std::string& sql, const Params& p = {}) {
        const Value v = db().QueryValue(sql, p).deref();
        return v.isText() ? v.asText() : v.isNumber() ? std::to_string(v.asInteger()) : std::string();
    }
    // True when any message recorded since the last deNuevo contains the text.
    bool dijo(const std::string& inicio) const {
        for (const auto& m : ui.messages)
            if (m.text.find(inicio) != std::string::npos) return true;
        return false;
    }

    // DataRoot holds the company file and Data/General.db. temp serves as TEMP and holds the XML
    // files, and copias holds the copies deNuevo restores.
    DataRoot root;
    TempDir temp, copias;
    std::string file;
    fs::path general;
    std::unique_ptr<TFrmMain> window;
    ScopedRecordingInteraction ui;
    // proceso is built from scripts.runtime, so it must stay declared after scripts; members are
    // initialised in declaration order.
    scripting::test::TestScripts scripts;
    scripting::ProcesoUsuario proceso{scripts.runtime, "."};

private:
    std::optional<std::string> tempAntes_;
};

TEST_F(LoQueUsanLosLibros, NoRoadChangesWhatTheBooksUse) {
    // The baseline figures, taken before any road.
    const std::map<std::string, std::string> antes = cifras();
    // The fixture does what it says: the hand-made payment at 4 % in the
    // second quarter, the types only the books use in the returns.
    ASSERT_EQ(antes.at("2T [1]"), "10000");
    ASSERT_NE(antes.at("1T [71]"), "0");
    // usado and defectos are the before-snapshots. A new company must first match General.db, so
    // any later difference comes from the road.
    const Foto usado = fotoDe(db(), kUsado);
    const Foto defectos = fotoGeneral(general);
    EXPECT_EQ(empresaNueva(), defectos);

    using Tablas = std::set<std::string>;
    // camino and protegido only label the trace. hace runs the road, and cambia names the kUsado
    // tables it may alter; every other table must match usado.
    struct Caso {
        const char* camino;
        const char* protegido;
        std::function<void()> hace;
        // What of kUsado the road may change (the rest stays as it was) and
        // what must hold afterwards.
        Tablas cambia;
        std::function<void()> comprueba;
        // The defaults new companies take, when the road may change them
        // (none: they stay as they were).
        std::function<Foto()> defectos = {};
    };
    // Each case runs on freshly restored books, so no case sees what an earlier one changed.
    const Caso casos[] = {
        {"dialog", "rate of a used type",
         [&] { EXPECT_FALSE(dialogoTipo(1, [](TFrmTiposIva& d) { typeAndTab(d.oIva, QStringLiteral("10")); })); },
         {},
         [&] { EXPECT_TRUE(dijo("Cree un tipo de IVA nuevo con los valores nuevos")); }},
        {"dialog", "tax key of a used type",
         [&] {
             // Two Down presses move the tax key box two entries off its value on type 1. The
             // dialog must refuse this like the rate change.
             EXPECT_FALSE(dialogoTipo(1, [](TFrmTiposIva& d) {
                 d.oClaveHacienda->setFocus();
                 QTest::keyClick(d.oClaveHacienda, Qt::Key_Down);
                 QTest::keyClick(d.oClaveHacienda, Qt::Key_Down);
             }));
         },
         {},
         [&] { EXPECT_TRUE(dijo("Cree un tipo de IVA nuevo con los valores nuevos")); }},
        {"dialog", "name of a used type (free)",
         [&] {
             // Renaming a used type is allowed: the dialog closes and only TiposIva differs.
             EXPECT_TRUE(dialogoTipo(1, [](TFrmTiposIva& d) {
                 d.oNombre->clear();
                 typeAndTab(d.oNombre, QStringLiteral("General 21"));
             }));
         },
         {"TiposIva"},
         [&] { EXPECT_EQ(valor("SELECT Nombre FROM TiposIva WHERE Codigo = 1"), "General 21"); }},
        {"dialog", "name of a used label (entries follow)",
         [&] {
             // The single true answers the confirmation that the rename shown by the handler
             // raises. Both the catalogue and the entry link must then read ETQ9.
             auto& p = pagina<TFldEtiquetas>("Etiquetas");
             ASSERT_TRUE(p.oRSCatalogo.Locate("Nombre", Value::text("ETQ1")));
             ui.answers = {true};
             whenModal([&](QWidget* w) {
                 auto* dlg = dynamic_cast<TFrmEtiquetas*>(w);
                 ASSERT_NE(dlg, nullptr);
                 dlg->oNombre->clear();
                 typeText(dlg->oNombre, QStringLiteral("ETQ9"));
                 dlg->oBtnOk->click();
             });
             p.EditRecord();
         },
         {"Etiquetas", "ApuntesEtiquetas"},
         [&] {
             EXPECT_EQ(valor("SELECT group_concat(Nombre) FROM (SELECT Nombre FROM Etiquetas ORDER BY 1)"), "ETQ9,LIBRE");
             EXPECT_EQ(valor("SELECT group_concat(Etiqueta) FROM ApuntesEtiquetas"), "ETQ9");
         }},
        {"table import", "rates of used types; a new type goes in",
         [&] {
             // Rates of used types 1 and 30 are refused and logged by code. New type 80 at 7 %
             // goes in, so the rates read back as 21.0, 21.0 and 7.0.
             Importado ie = importa("TiposIva", "Codigo", {{"1", {{"Iva", "10.00"}}}, {"30", {{"Iva", "10.00"}}}},
                                 {{{"Codigo", "80"}, {"Nombre", "Nuevo"}, {"Iva", "7.00"}}});
             EXPECT_NE(ie.cLog.find("Registro no importado de la tabla TiposIva (Codigo 1)"), std::string::npos)
                 << ie.cLog;
             EXPECT_NE(ie.cLog.find("Registro no importado de la tabla TiposIva (Codigo 30)"), std::string::npos)
                 << ie.cLog;
         },
         {"TiposIva"},
         [&] {
             EXPECT_EQ(valor("SELECT group_concat(Iva, '|') FROM (SELECT Iva FROM TiposIva WHERE Codigo IN (1, 30, 80) "
                             "ORDER BY Codigo)"),
                       "21.0|21.0|7.0");
         }},
        {"table import", "tax key of a used type",
         [&] {
             // Changing the tax key of type 2 to 3 must be logged as not imported, and no table
             // may change.
             Importado ie = importa("TiposIva", "Codigo", {{"2", {{"ClaveHacienda", "3"}}}});
             EXPECT_NE(ie.cLog.find("Registro no importado de la tabla TiposIva (Codigo 2)"), std::string::npos)
                 << ie.cLog;
         },
         {},
         [] {}},
        {"table import", "name of a used type (free)",
         [&] {
             Importado ie = importa("TiposIva", "Codigo", {{"6", {{"Nombre", "Compras 21"}}}});
             EXPECT_TRUE(ie.lExito) << ie.cLog;
         },
         {"TiposIva"},
         [&] { EXPECT_EQ(valor("SELECT Nombre FROM TiposIva WHERE Codigo = 6"), "Compras 21"); }},
        {"table import", "a label the catalogue lacks on an entry",
         [&] { importa("ApuntesEtiquetas", "Asiento", {{"950", {{"Etiqueta", "GHOST"}}}}); },
         {},
         [] {}},
        {"table import", "name of a used payment method (free)",
         [&] {
             Importado ie = importa("FormasDePago", "FPagoID", {{"20", {{"Nombre", "Pagare 4 meses"}}}});
             EXPECT_TRUE(ie.lExito) << ie.cLog;
         },
         {"FormasDePago"},
         [&] { EXPECT_EQ(valor("SELECT Nombre FROM FormasDePago WHERE FPagoID = 20"), "Pagare 4 meses"); }},
        {"RestaurarDefecto", "used VAT types",
         [&] { EXPECT_EQ(proceso_("? oConta:RestaurarDefecto('TiposIva')"), ".F.\r\n"); },
         {},
         [] {}},
        {"RestaurarDefecto", "used labels",
         [&] { EXPECT_EQ(proceso_("? oConta:RestaurarDefecto('Etiquetas')"), ".F.\r\n"); },
         {},
         [] {}},
        {"RestaurarDefecto", "used journal",
         [&] { EXPECT_EQ(proceso_("? oConta:RestaurarDefecto('Diarios')"), ".F.\r\n"); },
         {},
         [] {}},
        {"RestaurarDefecto", "used payment method",
         [&] { EXPECT_EQ(proceso_("? oConta:RestaurarDefecto('FormasDePago')"), ".F.\r\n"); },
         {},
         [] {}},
        {"EstablecerDefecto", "tables that are no catalogue",
         [&] {
             // Each name is a table that is not a catalogue, passed with an accounts dataset, and
             // each call must print .F.
             for (const char* t : {"EstadoEfectos", "TipoEfectos", "Activos"})
                 EXPECT_EQ(proceso_(std::string("o1 := oConta:DatasetCuentas()\r\n? oConta:EstablecerDefecto(o1, '") +
                                    t + "')"),
                           ".F.\r\n")
                     << t;
         },
         {},
         [] {}},
        {"EstablecerDefecto", "the VAT types from their page (a catalogue)",
         [&] {
             // The yes answers the page's confirmation. New companies must then take the company's
             // own TiposIva with the other defaults unchanged.
             ui.answers = {true};
             pagina<TFldTiposIva>("TiposIva").SetDefault();
             EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
         },
         {},
         [] {},
         [&] {
             // Runs after hace, so it reads TiposIva as the road left it.
             Foto f = defectos;
             f["TiposIva"] = fotoDe(db(), {"TiposIva"})["TiposIva"];
             return f;
         }},
        {"CambiaEtiqueta", "a name the catalogue lacks",
         [&] { EXPECT_EQ(proceso_("? oConta:CambiaEtiqueta('ETQ1', 'GHOST')"), ".F.\r\n"); },
         {},
         [] {}},
        {"CambiaEtiqueta", "another label of the catalogue (free)",
         [&] { EXPECT_EQ(proceso_("? oConta:CambiaEtiqueta('ETQ1', 'LIBRE')"), ".T.\r\n"); },
         {"ApuntesEtiquetas"},
         [&] { EXPECT_EQ(valor("SELECT group_concat(Etiqueta) FROM ApuntesEtiquetas"), "LIBRE"); }},
        {"page deletion", "a type only a cash-basis payment uses",
         [&] {
             // Type 3 is used only by the hand-made cash-basis payment. Both confirmations are
             // answered yes, and still nothing may change.
             auto& p = pagina<TFldTiposIva>("TiposIva");
             ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(3)));
             ui.answers = {true, true};
             p.DeleteRecord();
         },
         {},
         [] {}},
        {"page deletion", "a type an invoice uses",
         [&] {
             // Type 60 is named by an invoice, so the deletion ends with the refusal message.
             auto& p = pagina<TFldTiposIva>("TiposIva");
             ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(60)));
             ui.answers = {true, true};
             p.DeleteRecord();
             EXPECT_EQ(ui.last(), "Existen facturas utilizando ese tipo de iva, imposible borrarlo.");
         },
         {},
         [] {}},
        {"page deletion", "a used label",
         [&] {
             // ETQ1 is on entry 950, so the deletion is refused with the message about entries.
             auto& p = pagina<TFldEtiquetas>("Etiquetas");
             ASSERT_TRUE(p.oRSCatalogo.Locate("Nombre", Value::text("ETQ1")));
             ui.answers = {true, true};
             p.DeleteRecord();
             EXPECT_EQ(ui.last(), ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte, imposible de borrar."));
         },
         {},
         [] {}},
        {"page deletion", "a user journal entries use (told, then allowed)",
         [&] {
             // The single yes answers the warning that two entries use B. The journal then goes,
             // while its entries keep Diario B.
             auto& p = pagina<TFldDiarios>("Diarios");
             ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::text("B")));
             ui.answers = {true};
             p.DeleteRecord();
             EXPECT_EQ(ui.last(),
                       ansi(u8"Atención, el diario B lo usan 2 asientos: no podrán volver a grabarse hasta que el "
                            u8"diario exista de nuevo.\r\n\r\n¿Desea suprimir el tipo de diario seleccionado?"));
         },
         {"Diarios"},
         [&] {
             EXPECT_EQ(valor("SELECT count(*) FROM Diarios WHERE Codigo = 'B'"), "0");
             EXPECT_EQ(valor("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'B'"), "2");
         }},
        {"page deletion", "a used payment method",
         [&] {
             // Method 20 is named by invoice 901, so the deletion is refused.
             auto& p = pagina<TFldFormasDePago>("FormasDePago");
             ASSERT_TRUE(p.oRSCatalogo.Locate("FPagoID", Value::integer(20)));
             ui.answers = {true, true};
             p.DeleteRecord();
             EXPECT_EQ(ui.last(), "Existen facturas utilizando esa forma de pago, imposible borrarla.");
         },
         {},
         [] {}},
        {"second program", "every protected item",
         [&] {
             // Each statement from a second connection must be refused: a deletion or a rate or
             // key change of a used type, removing a used label, a label missing from the
             // catalogue on an entry, or removing a used payment method.
             for (const char* sql : {"DELETE FROM TiposIva WHERE Codigo = 3",
                                     "UPDATE TiposIva SET ClaveHacienda = 3 WHERE Codigo = 2",
                                     "UPDATE TiposIva SET Iva = 10 WHERE Codigo = 30",
                                     "DELETE FROM Etiquetas WHERE Nombre = 'ETQ1'",
                                     "UPDATE ApuntesEtiquetas SET Etiqueta = 'GHOST'",
                                     "INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (951, 'GHOST')",
                                     "DELETE FROM FormasDePago WHERE FPagoID = 20"})
                 EXPECT_FALSE(otroPrograma(sql)) << sql;
         },
         {},
         [] {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.camino) + " / " + c.protegido);
        // A failed restore stops the test rather than running the road on books in an unknown
        // state.
        ASSERT_NO_FATAL_FAILURE(deNuevo());
        c.hace();
        // Recomputed after the road; an empty result means every box of every quarter and every
        // summary line is unchanged.
        EXPECT_EQ(diferencias(antes, cifras()), "");
        const Foto ahora = fotoDe(db(), kUsado);
        for (const std::string& t : kUsado)
            if (!c.cambia.count(t)) {
                EXPECT_EQ(ahora.at(t), usado.at(t)) << t;
            }
        c.comprueba();
        // defectos() is called after hace and comprueba, so it sees the company as this road left
        // it.
        EXPECT_EQ(empresaNueva(), c.defectos ? c.defectos() : defectos);
    }
}

}  // namespace
}  // namespace tallyra::test
