// The journal book dialog (TFrmDiarioPrint): dates, journal (of the
// catalogue or of lines; "Todos" for every journal with lines), subtotals, entry column, colours and the first
// page; the daily journal page makes it once and shows it again with its
// last settings (ImpresionDiario).
#pragma once

#include <string>
#include <vector>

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

    // The journals of the list: the catalogue's and those that lines carry,
    // then "Todos"; the journal chosen stays chosen.
    void llenaDiarios();
    // A journal as the list shows it: a digit alone, a letter with its name
    // ("A-apertura", "X-Bancos").
    std::string textoDiario(const std::string& diario) const;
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
    // The codes of the list's journals, in its order ("Todos" follows them).
    std::vector<std::string> aDiarios;
    // Whether the printer prints both sides (tests set it).
    std::function<bool()> lDuplex;

protected:
    bool StartsOnAFront() const override { return nTipo != 3 && lDuplex && lDuplex(); }
};

}  // namespace tallyra
