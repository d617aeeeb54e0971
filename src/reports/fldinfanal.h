// The analytic search page (TFldInfAnal, "InfAnal"): journal lines by any
// combination of account and date range, amounts, side, journal, labels, a
// text of the description and an entry colour, with their totals; the daily
// journal of a line; the saved queries (TFrmConAnal) and the report of the
// result (TFrmInfAnalPrint).
#pragma once

#include <memory>
#include <string>

#include "reports/analitica.h"
#include "reports/frmlibros.h"
#include "shell/frmfolder.h"
#include "shell/frmprint.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tallyra {

class TDateEdit;
class TEdit;
class TNumEdit;
class TRadioGroup;

class TFldInfAnal : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 3040;
    enum Columna { kColFecha, kColCuenta, kColNombre, kColDiario, kColDescrip, kColTipo, kColImporte, kColAsiento,
                   kColConciliado, kColColor };

    explicit TFldInfAnal(QWidget* parent = nullptr);
    ~TFldInfAnal() override;
    void CreateForm() override;
    void SetOptionLists() override;

    void SetData() override;
    void CalculaTotales();
    void ShowDiario();
    void EditRecord() override { ShowDiario(); }
    void CargaConsulta();
    void GuardaConsulta();
    void BorraConsulta();
    void Report(int nTipo);
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }
    void EdImpIniExit();
    void BtnCalcularClick() { SetData(); }
    void HabilitaBoton();

    // The criteria from the controls into the model, and back.
    void LeeCriterios();
    void MuestraCriterios();
    // The page's title (the query's name) on the banner.
    void MuestraTitulo();

    std::unique_ptr<AnaliticaModelo> oModelo;
    QLabel* oTitulo = nullptr;
    CampoCuentaRango oCtaIni, oCtaFin;
    TDateEdit* oDtFecIni = nullptr;
    TDateEdit* oDtFecFin = nullptr;
    TNumEdit* oEdImpIni = nullptr;
    TNumEdit* oEdImpFin = nullptr;
    TRadioGroup* oRadTipo = nullptr;
    QComboBox* oCboDiario = nullptr;
    QTreeWidget* oTreeEtiquetas = nullptr;
    TEdit* oEdDescrip = nullptr;
    QComboBox* oCboColor = nullptr;
    QPushButton* oBtnCalcular = nullptr;
    QLabel* oTotDebe = nullptr;
    QLabel* oTotHaber = nullptr;
    QLabel* oDiferencia = nullptr;
};

// The saved queries: load (1), save (2) or delete (3) one.
class TFrmConAnal : public TForm {
    Q_OBJECT
public:
    explicit TFrmConAnal(QWidget* owner = nullptr);
    void CreateForm() override;

    // Opens the dialog in its mode for the page; answers whether it ran.
    bool Load(TFldInfAnal* fld) { return abre(1, fld); }
    bool Save(TFldInfAnal* fld) { return abre(2, fld); }
    bool Delete(TFldInfAnal* fld) { return abre(3, fld); }
    void Prepara(int modo, TFldInfAnal* fld);
    void Button1Click();
    void EdNombreChange();
    void BrowseChange();
    std::string Seleccionada() const;

    int nMode = 1;
    TFldInfAnal* oFld = nullptr;
    QListWidget* oBrowse = nullptr;
    TEdit* oEdNombre = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    bool abre(int modo, TFldInfAnal* fld);
    bool moviendo_ = false;
};

// The report of the page's rows.
class TFrmInfAnalPrint : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 3040;
    explicit TFrmInfAnalPrint(QWidget* owner = nullptr);
    void CreateForm() override;
    // 1 print, 2 preview, 3 spreadsheet: the caption.
    void SetTipo(int tipo);
    void RbFechaChange();
    OpcionesAnalitica Opciones() const;
    void BtnOKClick();

    const DataSet* oRs = nullptr;
    std::string cTitulo;
    int nTipo = 2;
    TRadioGroup* oRadOrden = nullptr;
    QCheckBox* oChkSubMes = nullptr;
    QCheckBox* oChkSubCuenta = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;
};

}  // namespace tallyra
