// The account statement page (TFldExtracto, "Extracto"): one account's lines
// between two dates after the "Saldo anterior ..." row, with the running
// balance and the totals, the walk to the previous or next account with
// lines (the arrows, or A and S), the daily journal of a line, reconciling a
// line or the whole statement, colouring entries, and the statements report
// dialog (TFrmExtractoPrint). The main window opens a new page each time;
// other pages open it on an account (VisorCuenta, or the presets "cCuenta"
// and "cNombre").
#pragma once

#include <memory>
#include <string>

#include "entries/paginasapuntes.h"
#include "reports/extracto.h"
#include "reports/frmlibros.h"
#include "shell/frmfolder.h"
#include "shell/frmprint.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tallyra {

class TDateEdit;
class TEdit;

class TFldExtracto : public TFormFolder, public VisorCuenta {
    Q_OBJECT
public:
    static constexpr int kHelpId = 3000;
    enum Columna { kColNota, kColFecha, kColDiario, kColDescrip, kColTipo, kColImporte, kColSaldo, kColAsiento,
                   kColConciliado, kColVto, kColPago, kColColor };

    explicit TFldExtracto(QWidget* parent = nullptr);
    ~TFldExtracto() override;
    void CreateForm() override;
    void SetOptionLists() override;

    void VerCuenta(const std::string& codigo, const std::string& nombre) override;

    void SetData() override;
    void CalculaTotales();
    void ShowDiario();
    void EditRecord() override { ShowDiario(); }
    void EstadoConciliado();
    void ConciliarExtracto();
    void CambiaColor(int color);
    void SetOtrosDatos();
    void Report(int nTipo);
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }

    void EdCodigoExit();
    void BtnCuentaClick();
    void BtnBmp1Click() { mueve(-1); }  // previous account
    void BtnBmp2Click() { mueve(1); }   // next account
    void DateChanged();

    std::unique_ptr<ExtractoModelo> oExtracto;
    TEdit* oEdCodigo = nullptr;
    QPushButton* oBtnCuenta = nullptr;
    QLabel* oNoNombre = nullptr;
    QToolButton* oBtnBmp1 = nullptr;
    QToolButton* oBtnBmp2 = nullptr;
    TDateEdit* oDtDesde = nullptr;
    TDateEdit* oDtHasta = nullptr;
    QLabel* oTotDebe = nullptr;
    QLabel* oTotHaber = nullptr;
    QLabel* oDiferencia = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void muestraCuenta();
    void mueve(int direccion);
    bool teclas(int key, Qt::KeyboardModifiers modifiers);
    void menuCelda(const QPoint& pos);
    bool leeFechas();
};

// The statements report of a range of accounts.
class TFrmExtractoPrint : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 3000;
    explicit TFrmExtractoPrint(QWidget* owner = nullptr);
    void CreateForm() override;
    // 1 print, 2 preview, 3 spreadsheet: the caption, and for the
    // spreadsheet no page break between accounts.
    void SetTipo(int tipo);
    // The range and dates the dialog opens with.
    void Prepara(const std::string& codigo, const std::string& nombre, std::int32_t desde, std::int32_t hasta);
    // The report of the dialog's choices; null when there is nothing to print (told).
    std::unique_ptr<TReport> Informe();
    void BtnOKClick();

    int nTipo = 2;
    CampoCuentaRango oIni, oFin;
    TEdit*& oEdCodigoIni = oIni.oEdCodigo;
    TEdit*& oEdCodigoFin = oFin.oEdCodigo;
    QLabel*& oNoNombreIni = oIni.oNoNombre;
    QLabel*& oNoNombreFin = oFin.oNoNombre;
    TDateEdit* oDtFecIni = nullptr;
    TDateEdit* oDtFecFin = nullptr;
    QCheckBox* oChkColores = nullptr;
    QCheckBox* oChkSalto = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;
};

}  // namespace tallyra
