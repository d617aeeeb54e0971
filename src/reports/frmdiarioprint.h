// The journal book dialog (TFrmDiarioPrint): dates, journal ("Todos" for
// every journal with lines), subtotals, entry column, colours and the first
// page; the daily journal page makes it once and shows it again with its
// last settings (ImpresionDiario).
#pragma once

#include <string>

#include "entries/paginasapuntes.h"
#include "reports/frmlibros.h"
#include "reports/librodiario.h"
#include "shell/frmprint.h"

class QCheckBox;
class QPushButton;

namespace tallyra {

class TComboBox;
class TDateEdit;

class TFrmDiarioPrint : public TFormPrint, public ImpresionDiario {
    Q_OBJECT
public:
    static constexpr int kHelpId = 200030;
    explicit TFrmDiarioPrint(QWidget* owner = nullptr);
    void CreateForm() override;
    // 1 print, 2 preview, 3 spreadsheet: sets the caption.
    void SetTipo(int tipo);

    void Prepara(const std::string& diario, std::int32_t desde, std::int32_t hasta) override;
    void Imprime(int tipo) override;

    // The dialog's choices as the books take them.
    OpcionesDiario Opciones() const;
    void BtnOKClick();

    int nTipo = 2;
    TDateEdit* oDtFecIni = nullptr;
    TDateEdit* oDtFecFin = nullptr;
    TComboBox* oCboDiario = nullptr;
    QCheckBox* oChkSubAsiento = nullptr;
    QCheckBox* oChkSubFecha = nullptr;
    QCheckBox* oChkSaltoFecha = nullptr;
    QCheckBox* oChkAsiento = nullptr;
    QCheckBox* oChkColores = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;
    // Whether the printer prints both sides (tests set it).
    std::function<bool()> lDuplex;

protected:
    bool StartsOnAFront() const override { return nTipo != 3 && lDuplex && lDuplex(); }
};

}  // namespace tallyra
