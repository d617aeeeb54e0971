// The withholdings register (TFldRetenciones): the withholdings of one type
// in a date range, kept by hand with the withholding dialog (TFrmRetencion),
// printed as the withholdings book (TFrmRetencionesPrint), and the way to the
// returns that use them. TFrmPercepInfo shows the official payee keys and
// subkeys (opened from the form of third parties). What they decide is
// retenciones.h's.
#pragma once

#include <memory>
#include <string>

#include "framework/form.h"
#include "framework/reportxlsx.h"
#include "invoices/retenciones.h"
#include "shell/frmfolder.h"
#include "shell/frminput.h"
#include "shell/frmprint.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tallyra {

class TDateEdit;
class TDBBrowse;
class TEdit;
class TNumEdit;
class TRadioGroup;

class TFldRetenciones : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201230;
    explicit TFldRetenciones(QWidget* parent = nullptr);
    ~TFldRetenciones() override;
    void CreateForm() override;
    void SetOptionLists() override;
    // Runs the list again, back on the record it was on.
    void SetData() override;

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }
    // The book dialog with the kind (1 print, 2 preview, 3 spreadsheet), the
    // page's type and dates.
    void Report(int nTipo);
    void AeatLiquid();
    void Aeat190();
    void Aeat180();

    std::unique_ptr<ListaRetenciones> oLista;
    QRadioButton* oRadPagar = nullptr;
    QRadioButton* oRadCobrar = nullptr;
    TDateEdit* oDatDesde = nullptr;
    TDateEdit* oDatHasta = nullptr;

private:
    void filtro();
};

class TFrmRetencion : public TFormInput {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201231;
    TFrmRetencion(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
    // "Aceptar": a new row's number, then the checks.
    void Accept() override;
    // The third party's code left: its name, or the focus stays.
    bool EdiSujetoExit();
    void BtnSujetoClick();
    // The percentage left: the quota.
    void EdiPorcenExit();

    TRadioGroup* oRadTipo = nullptr;
    TDateEdit* oDatFecha = nullptr;
    TNumEdit* oEdAsiento = nullptr;
    QLabel* oLblAuto = nullptr;
    TNumEdit* oEdBase = nullptr;
    TNumEdit* oEdPorcen = nullptr;
    TNumEdit* oEdCuota = nullptr;
    TNumEdit* oEdSujeto = nullptr;
    QPushButton* oBtnSujeto = nullptr;
    QLabel* oLblNombre = nullptr;

private:
    void nombreSujeto();
    QWidget* campoDe(CampoRetencion campo) const;
};

class TFrmRetencionesPrint : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201232;
    explicit TFrmRetencionesPrint(QWidget* owner = nullptr);
    void CreateForm() override;

    // 1 print, 2 preview, 3 spreadsheet; the caption follows it.
    int nTipo() const { return nTipo_; }
    void SetTipo(int tipo);
    // The criteria typed, and the page's presets ("nTipo", "nRadTipo",
    // "dFecIni", "dFecFin") put in the fields.
    CriteriosLibroRetenciones Criterios() const;
    void SetCriterios(const CriteriosLibroRetenciones& c);
    // Quarter 1 to 4 of the fiscal year into the date range.
    void SetRangoFechas(int trimestre);
    // "Aceptar": the book to the printer, the preview or the spreadsheet.
    void BtnOKClick();
    void RadTipoChange();
    // A third party's code left (first or last), or its "..." button.
    void EdTerExit(bool inicial);
    void BtnTerClick(bool inicial);

    QRadioButton* oRadPagar = nullptr;
    QRadioButton* oRadCobrar = nullptr;
    TDateEdit* oDatIni = nullptr;
    TDateEdit* oDatFin = nullptr;
    QLabel* oLnkTrimestre[4] = {nullptr, nullptr, nullptr, nullptr};
    QComboBox* oCboClaveIni = nullptr;
    QComboBox* oCboClaveFin = nullptr;
    TEdit* oEdTerIni = nullptr;
    TEdit* oEdTerFin = nullptr;
    QPushButton* oBtnTerIni = nullptr;
    QPushButton* oBtnTerFin = nullptr;
    QLabel* oLblTerIni = nullptr;
    QLabel* oLblTerFin = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

    // What opens the spreadsheet written for "Exportar a Excel".
    FileOpener oExcelOpener = openWithDesktop;

private:
    int nTipo_ = 2;
};

class TFrmPercepInfo : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201233;
    explicit TFrmPercepInfo(QWidget* owner = nullptr);
    void CreateForm() override;
    // The subkeys of the current key.
    void ActualizaSubClaves();

    std::vector<PerceptorClave> aPerceptores;
    QTableWidget* oClaves = nullptr;
    QTableWidget* oSubClaves = nullptr;
};

}  // namespace tallyra
