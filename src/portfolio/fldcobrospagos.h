// The portfolio page (TFldCobrosPagos, "Cobros y pagos") and the dialogs it
// opens: the bulk creation of commercial effects (TFrmEfectosAsignar), the
// effect dialog (TFrmCarteraEdit) with its next-state chooser
// (TFrmCarteraNewEstado), the merge of returned items (TFrmCarteraFusion)
// and the portfolio report (TFrmCarteraPrint). What they decide is
// cobrospagos.h's, edicionefecto.h's, fusioncartera.h's and
// informecartera.h's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/form.h"
#include "framework/reportxlsx.h"
#include "portfolio/cobrospagos.h"
#include "portfolio/edicionefecto.h"
#include "portfolio/fusioncartera.h"
#include "portfolio/informecartera.h"
#include "shell/frmfolder.h"
#include "shell/frmprint.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tallyra {

class TDateEdit;
class TDBBrowse;
class TEdit;
class TMemo;
class TNumEdit;
class TProgressBar;

inline constexpr int kHelpCartera = 2040;

class TFldCobrosPagos : public TFormFolder {
    Q_OBJECT
public:
    explicit TFldCobrosPagos(QWidget* parent = nullptr);
    ~TFldCobrosPagos() override;
    void CreateForm() override;
    void SetOptionLists() override;
    // Reads the rows again, back on the record and screen row it was on.
    void SetData() override;
    void EditRecord() override;
    void PrintReport() override { Informe(2); }
    void PreviewReport() override { Informe(1); }
    void ExcelReport() override { Informe(3); }

    // The report dialog with output 1 (preview), 2 (print) or 3 (spreadsheet).
    void Informe(int nOutput);
    void CreacionEfectos();
    void FusionEfectos();
    void CambiaRetenido();
    void AceptaEfecto();
    // "Aceptar el efecto" follows the current row.
    void ActualizaAcciones();
    // The filter bar's values into the filters, then a reload.
    void Filtra();

    std::unique_ptr<CobrosPagos> oCartera;
    QRadioButton* oRadCobros = nullptr;
    QRadioButton* oRadPagos = nullptr;
    QComboBox* oCboForma = nullptr;
    QComboBox* oCboEstado = nullptr;
    TDateEdit* oFecIni = nullptr;
    TDateEdit* oFecFin = nullptr;
    TDateEdit* oVtoIni = nullptr;
    TDateEdit* oVtoFin = nullptr;
    QCheckBox* oChkPendientes = nullptr;
};

class TFrmEfectosAsignar : public TForm {
    Q_OBJECT
public:
    TFrmEfectosAsignar(QWidget* owner, const AsignacionEfectos& datos);
    void CreateForm() override;
    // "Aceptar": the loop with the bar, its result, then the dialog closes.
    void BtnOkClick();

    AsignacionEfectos oDatos;
    QRadioButton* oRadCobros = nullptr;
    QRadioButton* oRadPagos = nullptr;
    TDateEdit* oFecIni = nullptr;
    TDateEdit* oFecFin = nullptr;
    TDateEdit* oVtoIni = nullptr;
    TDateEdit* oVtoFin = nullptr;
    TDateEdit* oFecApuntes = nullptr;
    TProgressBar* oBarra = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    std::vector<QWidget*> aGrupos;
    bool lTrabajando = false;
};

class TFrmCarteraNewEstado : public TForm {
    Q_OBJECT
public:
    TFrmCarteraNewEstado(QWidget* owner, int tipo, std::int32_t fecha, bool comercial, bool girado, int actual);
    void CreateForm() override;
    // "Aceptar": state 7 needs a bank.
    void BtnOkClick();
    // What was chosen (state 0 when none).
    EleccionEstado Eleccion() const;
    // The bank follows the chosen state.
    void CambiaEstado();

    int nTipo, nActual;
    std::int32_t dFecha;
    bool lComercial, lGirado;
    std::vector<int> aEstados;  // the states offered, in the combo's order
    std::vector<std::string> aCuentasBanco;
    QComboBox* oCboEstado = nullptr;
    TDateEdit* oFecha = nullptr;
    QComboBox* oCboBanco = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

class TFrmCarteraEdit : public TForm {
    Q_OBJECT
public:
    TFrmCarteraEdit(QWidget* owner, DataSet& filas, int tipo);
    ~TFrmCarteraEdit() override;
    void CreateForm() override;
    // Loads the row; false when the line is gone (the dialog does not open).
    bool Edit();
    void Refresca();
    void NuevoEstado();
    void BorraUltimo();
    void VerAsiento();
    void BtnOkClick();
    void ColorNota();

    std::unique_ptr<EdicionEfecto> oEdicion;
    QTabWidget* oPaginas = nullptr;
    QRadioButton* oRadCobros = nullptr;
    QRadioButton* oRadPagos = nullptr;
    QLineEdit* oTipoEfecto = nullptr;
    QLineEdit* oEstado = nullptr;
    TDateEdit* oFecha = nullptr;
    TDateEdit* oVencim = nullptr;
    TDateEdit* oFecPago = nullptr;
    QLineEdit* oCuenta = nullptr;
    QLineEdit* oNombre = nullptr;
    QLineEdit* oRemesa = nullptr;
    TDBBrowse* oHistoria = nullptr;
    QPushButton* oBtnNuevo = nullptr;
    QPushButton* oBtnBorra = nullptr;
    QPushButton* oBtnAsiento = nullptr;
    TMemo* oNota = nullptr;
    QCheckBox* oChkRetenido = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    // The entry to open once the dialog is closed ("Ver asiento").
    std::int64_t nAsientoVer = 0;
};

class TFrmCarteraFusion : public TForm {
    Q_OBJECT
public:
    explicit TFrmCarteraFusion(QWidget* owner = nullptr);
    ~TFrmCarteraFusion() override;
    void CreateForm() override;
    // Modal; on OK the merge, whose answer it gives (false on cancel).
    bool Edit();
    // The customer's code left (selector false) or its "..." button.
    void BuscaCliente(bool selector);
    void CambiaEstado();
    // The figures typed into the logic, the total and instalments back.
    void Calcula();
    void BtnOkClick();

    std::unique_ptr<FusionCartera> oFusion;
    TEdit* oCodigo = nullptr;
    QPushButton* oBtnCliente = nullptr;
    QLineEdit* oCuenta = nullptr;
    QLineEdit* oNombre = nullptr;
    QComboBox* oCboForma = nullptr;
    TDateEdit* oFecha = nullptr;
    TNumEdit* oIngresos = nullptr;
    QLineEdit* oTotal = nullptr;
    TNumEdit* oContado = nullptr;
    TDateEdit* oVtoFecha[3] = {nullptr, nullptr, nullptr};
    TNumEdit* oVtoImporte[3] = {nullptr, nullptr, nullptr};
    TDBBrowse* oEfectos = nullptr;
    QPushButton* oBtnEstado = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    void muestraVencimientos();
    void leeVencimientos();
};

class TFrmCarteraPrint : public TFormPrint {
    Q_OBJECT
public:
    explicit TFrmCarteraPrint(QWidget* owner = nullptr);
    void CreateForm() override;
    // 1 preview, 2 print, 3 spreadsheet; the title follows it.
    int nOutput() const { return nOutput_; }
    void SetOutput(int output);
    OpcionesCartera Opciones() const;
    void BtnOkClick();

    QRadioButton* oRadCobros = nullptr;
    QRadioButton* oRadPagos = nullptr;
    QListWidget* oLstTipos = nullptr;
    QListWidget* oLstEstados = nullptr;
    TDateEdit* oFecIni = nullptr;
    TDateEdit* oFecFin = nullptr;
    TDateEdit* oVtoIni = nullptr;
    TDateEdit* oVtoFin = nullptr;
    QCheckBox* oChkPagados = nullptr;
    QCheckBox* oChkRetenidos = nullptr;
    QRadioButton* oRadOrdenFecha = nullptr;
    QRadioButton* oRadOrdenVto = nullptr;
    QRadioButton* oRadSubCuenta = nullptr;
    QRadioButton* oRadSubForma = nullptr;
    QRadioButton* oRadSubNinguno = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    // What opens the spreadsheet written for output 3.
    FileOpener oExcelOpener = openWithDesktop;

private:
    int nOutput_ = 1;
};

}  // namespace tallyra
