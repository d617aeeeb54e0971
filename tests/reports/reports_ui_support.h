// The books' pages offscreen: the master-data fixture with the entries and
// reports classes registered, the fiscal year 2024, the journal lines a test
// inserts (lineas, in one transaction), the main window active and the
// report page counter at 0.
#pragma once

#include <QLabel>
#include <QTest>

#include "entries/entriesclasses.h"
#include "framework/qtext.h"
#include "masterdata/masterdata_ui_support.h"
#include "reports/reportsclasses.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmprint.h"

namespace tallyra::test {

class ReportsUi : public MasterdataUi {
protected:
    virtual void lineas() = 0;

    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerEntriesClasses();
        registerReportsClasses();
        db->Execute("UPDATE Config SET Periodo = 2024");
        ASSERT_TRUE(OSRV->oRSConfig().Refresh());
        db->BeginTrans();
        lineas();
        db->CommitTrans();
        window->resize(1200, 760);
        window->activateWindow();
        ASSERT_TRUE(test::waitActive(window.get()));
        TFormPrint::LastPagePrinted(0);
        window->nPrnPages.clear();
    }
    void linea(int asiento, const char* diario, const char* fecha, const char* cuenta, const char* tipo,
               double importe, const char* concepto) {
        db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {Value::integer(asiento), Value::text(diario), Value::text(fecha), Value::text(cuenta),
                     Value::text(tipo), Value::number(importe), Value::text(concepto)});
    }
    static std::string texto(QLabel* l) { return fromQString(l->text()); }
};

}  // namespace tallyra::test
