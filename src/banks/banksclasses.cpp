// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "banks/banksclasses.h"

#include <QApplication>
#include <QPushButton>

#include "banks/fldbancos.h"
#include "banks/fldbancosauto.h"
#include "banks/fldbancosimport.h"
#include "banks/fldconceptosbancos.h"
#include "banks/frmbancosimport.h"
#include "banks/frmautombcoasist.h"
#include "banks/frmbancosmanual.h"
#include "banks/frmconcasist.h"
#include "banks/frmlistmultiselect.h"
#include "banks/frmshowapunte.h"
#include "banks/importacion.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/registry.h"
#include "framework/sqliteconnection.h"
#include "services/mydatasource.h"
#include "shell/contashellservices.h"
#include "shell/frmmain.h"

namespace tallyra {

namespace {

// The "Internal" button: the rule wizard tried on the first movement of a
// statement file (the desktop's "pellam.cmf" proposed), with the open
// company's rules.
void pruebaAsistente(TFrmMain& w) {
    TMyDataSource* db = OSRV ? OSRV->GetDSEmpresa() : nullptr;
    if (!db) return;
    auto vista = OSRV->VistaDeDatos(*db);
    DataConnection& conexion = *vista;
    DataSet reglas("BancosAuto");
    if (!reglas.OpenQuery(conexion, kSqlReglas) || !reglas.SetUpdateTable(conexion, "BancosAuto", {"Alias"})) return;
    DataSet movimientos("Movimientos");
    std::string banco, diario, cuenta;
    double saldo = 0;
    {
        TFrmBancosImport dlg(&w);
        dlg.EnsureCreated();
        dlg.SetFichero(pathToAnsi(ansiToPath(desktopFolder()) / "pellam.cmf"));
        dlg.oBtnOk->setEnabled(true);
        if (!dlg.Run(&movimientos, banco, saldo, diario, cuenta) || movimientos.RecCount() == 0) return;
    }
    std::unique_ptr<TForm> f{createDialog("AutomBcoAsist", &w)};
    auto* asistente = dynamic_cast<AsistenteAutomatismo*>(f.get());
    if (!asistente) return;
    asistente->SetReglas(&reglas);
    asistente->SetRegBancoInfo(registroMov(movimientos.viewRow(0)), banco, cuenta);
    asistente->Alta();
}

}  // namespace

void registerBanksClasses() {
    registerPage<TFldBancos>("TFldBancos");
    registerPage<TFldConceptosBancos>("TFldConceptosBancos");
    // The edit dialogs are given their data set by the page that opens them (oRS).
    registerDialogClass("TFrmBancos", [](QWidget* p) { return new TFrmBancos(p, nullptr); });
    registerDialog<TFrmBancosImport>("TFrmBancosImport");
    registerPage<TFldBancosImport>("TFldBancosImport");
    registerPage<TFldBancosAuto>("TFldBancosAuto");
    registerDialogClass("TFrmBancosAuto", [](QWidget* p) { return new TFrmBancosAuto(p, nullptr); });
    registerDialog<TFrmBancosManual>("TFrmBancosManual");
    registerDialog<TFrmPrioridades>("TFrmPrioridades");
    registerDialog<TFrmBancosAutoExport>("TFrmBancosAutoExport");
    registerDialog<TFrmListMultiSelect>("TFrmListMultiSelect");
    registerDialog<TFrmAutomBcoAsist>("TFrmAutomBcoAsist");
    registerDialog<TFrmConcAsist>("TFrmConcAsist");
    registerDialog<TFrmShowApunte>("TFrmShowApunte");
    registerMainCommand("BtnDebugClick", pruebaAsistente);
    // The entry object's reconciliation search asks the user through it.
    instalaAsistenteConciliacion();
    // SHOWAPUNTE( oApunteOFactura [, oVentana] ): the entry window over the active window.
    scripting::programScripts().engine().registerFunction("SHOWAPUNTE", [](xbase::Args& a) -> Value {
        std::shared_ptr<Object> objeto = a.count() > 0 ? ImportacionBancaria::objetoDe(a[0]) : nullptr;
        if (objeto) SHOWAPUNTE(objeto, QApplication::activeWindow());
        return Value();
    });
}

}  // namespace tallyra
