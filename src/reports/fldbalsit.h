// The balance-sheet page (TFldBalSit) and what it shares with its twin, the
// profit-and-loss page (fldpyg.h): the layout rows in a grid with the amounts
// of the selected year and the year before up to a month, the calculation
// (balancecalc.h) with its progress, the amounts typed in place with the
// totals following at once, the row configuration dialog (TFrmBalConfig),
// the default and restore of the layout, the integrity check, and the report
// dialogs (TFrmBalImprimir, TFrmPyGImprimir) that print, preview or export
// the computed rows (balancereport.h).
#pragma once

#include <memory>
#include <string>

#include "framework/dataset.h"
#include "framework/reportxlsx.h"
#include "reports/balancecalc.h"
#include "shell/frmfolder.h"
#include "shell/frmprint.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tallyra {

class TEdit;
class TReport;

// The twin pages: `lBalance` tells which statement.
class TFldLayout : public TFormFolder {
    Q_OBJECT
public:
    TFldLayout(QWidget* parent, bool balance);
    void CreateForm() override;
    void SetOptionLists() override;

    // Enter and double click edit the amount in place.
    void EditRecord() override { EditRecordValue(); }
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }
    void SetDefault() override;
    // The deferred message after a typed amount: the totals only.
    void WMFenwix(long value) override { Calcular(true); }

    // A full calculation, or the totals only.
    void Calcular(bool soloTotales = false);
    void Restore();
    void EditRecordValue();
    void EditRecordConfig();
    void CheckIntegridad();
    // 1 print, 2 preview, 3 spreadsheet.
    void Report(int nTipo);

    int nPer() const;        // the selected year
    int posMes() const;      // 1 to 13
    std::string cMes() const;  // the month list's text

    const bool lBalance;
    DataSet oRSBal{"Balance"};
    std::string cTabla;  // the layout table in use
    TCalculoBalance oCalc;

    QPushButton* oBtnCalcular = nullptr;
    QSpinBox* oPeriodo = nullptr;
    QComboBox* oMes = nullptr;
    QProgressBar* oProgreso = nullptr;
    QLabel* oStatus = nullptr;

    // What the last integrity check or message box told (for tests, and the status).
    std::string cUltimoCheck;

private:
    void columnas();
    void estadoControles(bool activos);
    void muestraFormula();
    void detalle(const QPoint& pos);
    bool carga();
};

class TFldBalSit : public TFldLayout {
    Q_OBJECT
public:
    static constexpr int kHelpId = 302000;
    explicit TFldBalSit(QWidget* parent = nullptr) : TFldLayout(parent, true) {}
};

// The formula and note of one layout row.
class TFrmBalConfig : public TForm {
    Q_OBJECT
public:
    explicit TFrmBalConfig(QWidget* owner = nullptr);
    void CreateForm() override;
    // The row shown: its description, formula and note; a total row's formula is not edited.
    void Prepara(const std::string& descrip, const std::string& cuentas, const std::string& nota, bool total);
    std::string Cuentas() const;
    std::string Nota() const;

    QPlainTextEdit* oCuentas = nullptr;
    TEdit* oNota = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

// The report dialogs of the two pages.
class TFrmLayoutImprimir : public TFormPrint {
    Q_OBJECT
public:
    TFrmLayoutImprimir(QWidget* owner, bool balance);
    void CreateForm() override;
    // 1 print, 2 preview, 3 spreadsheet: sets the caption too.
    void SetTipo(int tipo);

    int nTipo = 2;
    DataSet* oDataset = nullptr;
    std::string cMes;
    int nPer = 0;

    // The report with the dialog's choices (laid out by the caller).
    std::unique_ptr<TReport> Informe(bool excel);
    void Report();
    void XLSReport();
    void Button1Click();

    const bool lBalance;
    QCheckBox* oTraspaso = nullptr;  // balance sheet only
    QCheckBox* oSinAnterior = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    // Opens the spreadsheet written (tests keep it).
    FileOpener oAbrir = openWithDesktop;
    std::string cFicheroExcel;  // the last spreadsheet written
};

class TFrmBalImprimir : public TFrmLayoutImprimir {
    Q_OBJECT
public:
    explicit TFrmBalImprimir(QWidget* owner = nullptr) : TFrmLayoutImprimir(owner, true) {}
};

}  // namespace tallyra
