/*
 * Runs the page of the tax-return models, listing Modelos by model and then by newest version. The
 * data origin is shown as text through textoOrigen. Adding and changing go through the
 * TFrmAeatLiquid dialog, and deletion goes through borraModelo for one model and version. Exportar
 * saves the current version as XML, SetDefault copies the current models as defaults, and Informe
 * builds a listing. The row-based actions read the current row of oRSModelos, and after a change
 * SetData reloads the list.
 */
#include "taxreturns/fldaeatliquid.h"

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/treport.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/frmaeatliquid.h"
#include "taxreturns/modelosdef.h"
#include "taxreturns/modelosui.h"
#include "taxreturns/modeloxml.h"

namespace tallyra {

std::string textoOrigen(const Value& origen) {
    double n = valorNumerico(origen);
    // An origin of 1 gives "Facturas" and 2 gives "Retenciones". Any other number gives "<error>",
    // including the 0 that valorNumerico gives for an empty value.
    return n == 1 ? "Facturas" : n == 2 ? "Retenciones" : "<error>";
}

TFldAeatLiquid::TFldAeatLiquid(QWidget* parent) : TFldMaestro(parent) {
    nImage = 11;
    nHelpId = kHelpId;
}

void TFldAeatLiquid::CreateForm() {
    SetCaption("Liquidaciones con AEAT");
    oRSMain = &oRSModelos;
    // The query and the update table are set only when a main form with a company connection
    // exists. Otherwise the browse gets a set that was never opened.
    if (DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr) {
        oRSModelos.OpenQuery(*c, kSql);
        // Writes are keyed on both Modelo and Version, so each version is a row of its own.
        oRSModelos.SetUpdateTable(*c, "Modelos", {"Modelo", "Version"});
    }
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSModelos);
    BrowseColumn version = fieldColumn(ansi(u8"Versión"), "Version", 80);
    version.cPicture = "9999.99";
    BrowseColumn origen = fieldColumn("Origen datos", "", 110);
    // FieldPos is looked up once and is 1-based. When the column is missing (0) or a row is
    // shorter, the lambda passes an empty value, which shows "<error>".
    int pos = oRSModelos.FieldPos("OrigenDatos");
    origen.bData = [pos](const DataSet::Row& r) {
        return Value::text(textoOrigen(pos > 0 && static_cast<std::size_t>(pos) <= r.size() ? r[pos - 1] : Value()));
    };
    oBrowse->SetColumns({fieldColumn("Modelo", "Modelo", 70), fieldColumn("Nombre", "Nombre", 380), version, origen});
}

void TFldAeatLiquid::SetOptionLists() {
    SetBasicOptionLists(true, true);
    TFrmMainMaster* main = oFrmMain();
    // The option list is filled only when the page sits directly in the main window and that
    // window has an explorer bar.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("Exportar modelo", 3, [this] { RunAction("Exportar", [this] { Exportar(); }); });
    o->AddItem("Establecer como defecto", 4, [this] { RunAction("SetDefault", [this] { SetDefault(); }); });
    o->AddSeparator();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFldAeatLiquid::AddRecord() {
    TFrmAeatLiquid dlg(this, &oRSModelos);
    // The list is reloaded only when the dialog reports a saved record.
    if (dlg.Append()) SetData();
}

void TFldAeatLiquid::EditRecord() {
    if (oRSModelos.RecCount() == 0 || oRSModelos.Eof()) return;
    TFrmAeatLiquid dlg(this, &oRSModelos);
    if (dlg.Edit()) SetData();
    if (oBrowse) oBrowse->setFocus();
}

void TFldAeatLiquid::DeleteRecord() {
    // Does nothing when the page is read-only, when there is no service, or when there is no
    // current row.
    if (SOLOLECTURA() || !OSRV || oRSModelos.RecCount() == 0 || oRSModelos.Eof()) return;
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir el modelo seleccionado?"), "")) return;
    std::string error;
    // The model is cut to an integer, while the version stays a fractional number, matching the
    // "9999.99" picture.
    if (!borraModelo(*OSRV, static_cast<std::int64_t>(valorNumerico(oRSModelos.FieldGet("Modelo"))),
                     valorNumerico(oRSModelos.FieldGet("Version")), error))
        interaction().stop(error, "");
    // The list is reloaded even after a failed delete, so it shows what the database holds.
    SetData();
}

void TFldAeatLiquid::SetDefault() {
    if (SOLOLECTURA() || !OSRV) return;
    if (!interaction().yesNo(ansi(u8"A través de esta opción se establecen los actuales modelos como modelos por "
                                  u8"defecto para nuevas empresas") +
                                 "\r\n\r\n" + ansi(u8"¿Desea continuar?"),
                             ""))
        return;
    if (modelosComoDefecto(*OSRV))
        interaction().info("Proceso realizado correctamente", "");
    else
        interaction().warning(ansi(u8"Error en grabación de los datos"), "");
}

void TFldAeatLiquid::Exportar() {
    if (!OSRV || oRSModelos.RecCount() == 0 || oRSModelos.Eof()) return;
    auto modelo = static_cast<std::int64_t>(valorNumerico(oRSModelos.FieldGet("Modelo")));
    double version = valorNumerico(oRSModelos.FieldGet("Version"));
    FileDialogOptions o;
    o.cTitle = ansi(u8"Exportación del modelo a formato XML");
    o.cFilter = "Modelos exportados Aeat (*.xml)|*.xml";
    o.cDefExt = "xml";
    o.cFolder = EscritorioAeat::carpeta();
    // The suggested name is the model number, so model 303 proposes "303.xml".
    o.cFileName = std::to_string(modelo) + ".xml";
    std::string fichero = EscritorioAeat::guardarComo(o, this);
    // An empty path means the save dialog was cancelled.
    if (fichero.empty()) return;
    std::string error;
    if (guardaModeloXml(definicionModelo(*OSRV, modelo, version), fichero, error))
        interaction().info(ansi(u8"Exportación realizada con éxito"), "");
    else
        interaction().stop(error, "");
}

std::unique_ptr<TReport> TFldAeatLiquid::Informe() {
    DataSet& ds = oRSModelos;
    auto rep = informeListado(*this, ds, "Listado de Liquidaciones AEAT");
    // The columns read oRSModelos through a reference as the report moves through it, so the page
    // must outlive the report.
    rep->addColumn({"Modelo"}, [&ds] { return Value::text(valorComoTexto(ds.FieldGet("Modelo"))); }, {}, 6);
    rep->addColumn({"Nombre"}, [&ds] { return Value::text(valorComoTexto(ds.FieldGet("Nombre"))); }, {}, 50);
    rep->addColumn({ansi(u8"Versión")},
                   [&ds] { return Value::number(Round(valorNumerico(ds.FieldGet("Version")), 2), 0, 2); },
                   "@E 9999.99");
    rep->addColumn({"Origen datos"}, [&ds] {
        // Unlike textoOrigen, any value other than 1 prints "Retenciones" here.
        return Value::text(valorNumerico(ds.FieldGet("OrigenDatos")) == 1 ? "Facturas" : "Retenciones");
    });
    return rep;
}

}  // namespace tallyra
