// The rule wizard (TFrmAutomBcoAsist, "Asistente para la creación ade
// automatismos bancarios"): four pages shown one at a time with "Anterior"
// and "Siguiente" ("Terminar" on the last): the selection criteria from the
// movement's values, the system, priority and identification, then the two
// accounts and the description of a direct rule or the script of a script
// rule, each with its "Test". What it decides lives in ReglaAsistida.
#pragma once

#include <memory>
#include <string>

#include "banks/asistenteregla.h"
#include "banks/reglaasistida.h"
#include "framework/form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tallyra {

class CuentaConNombre;
class MemoScript;
class TComboBox;
class TEdit;
class TNumEdit;
class TRadioGroup;
class TSpinner;

class TFrmAutomBcoAsist : public TForm, public AsistenteAutomatismo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103055;
    enum Pagina : int { kCriterios = 1, kGeneracion = 2, kDirecto = 3, kScript = 4 };

    explicit TFrmAutomBcoAsist(QWidget* owner = nullptr);
    ~TFrmAutomBcoAsist() override;
    void CreateForm() override;

    void SetReglas(DataSet* oRs) override;
    void SetRegBancoInfo(const Record& registro, const std::string& banco, const std::string& cuenta) override;
    bool Alta() override;
    bool Edicion() override;

    // "Anterior" and "Siguiente" / "Terminar".
    void Anterior();
    void Siguiente();
    // The "Test" buttons of pages 3 and 4.
    void BtnTestDirecto();
    void BtnTestScript();
    // The merge field chosen, at the description's cursor.
    void InsertaCombinacion();
    int Pagina() const { return nPagina; }
    // What the wizard holds (null without an open company).
    ReglaAsistida* Asistente() const { return asis_.get(); }

    int nPagina = kCriterios;
    QStackedWidget* oPaginas = nullptr;
    QPushButton* oBtnAnterior = nullptr;
    QPushButton* oBtnSiguiente = nullptr;
    // Page 1.
    QLineEdit* oOperacion = nullptr;
    TComboBox* oCptoComun = nullptr;
    QCheckBox* oChkCptoPropio = nullptr;
    QCheckBox* oChkEntidad = nullptr;
    QCheckBox* oChkOficina = nullptr;
    QCheckBox* oChkCuenta = nullptr;
    QLabel* oLblCptoPropio = nullptr;
    QLabel* oLblEntidad = nullptr;
    QLabel* oLblOficina = nullptr;
    QLabel* oLblCuenta = nullptr;
    TComboBox* oImporteOp = nullptr;
    TNumEdit* oImporte = nullptr;
    TComboBox* oDocumentoOp = nullptr;
    TNumEdit* oDocumento = nullptr;
    TComboBox* oReferencia1Op = nullptr;
    TNumEdit* oReferencia1 = nullptr;
    TComboBox* oReferencia2Op = nullptr;
    TEdit* oReferencia2 = nullptr;
    TComboBox* oConcepto1Op = nullptr;
    TEdit* oConcepto1 = nullptr;
    TComboBox* oConcepto2Op = nullptr;
    TEdit* oConcepto2 = nullptr;
    // Page 2.
    TRadioGroup* oSistema = nullptr;
    TRadioGroup* oPrioridadAB = nullptr;
    TSpinner* oPrioridad = nullptr;
    TEdit* oAlias = nullptr;
    TEdit* oDescripcion = nullptr;
    // Page 3.
    TEdit* oDebe = nullptr;
    QPushButton* oBtnDebe = nullptr;
    QLineEdit* oNomDebe = nullptr;
    TEdit* oHaber = nullptr;
    QPushButton* oBtnHaber = nullptr;
    QLineEdit* oNomHaber = nullptr;
    QPushButton* oBtnTestDirecto = nullptr;
    TEdit* oDescripApunte = nullptr;
    QComboBox* oCombinacion = nullptr;
    QPushButton* oBtnInserta = nullptr;
    // Page 4.
    QToolButton* oBtnRegistro = nullptr;
    QPushButton* oBtnApunte = nullptr;
    QPushButton* oBtnFactura = nullptr;
    MemoScript* oScript = nullptr;
    QLabel* oLblPosicion = nullptr;
    QPushButton* oBtnTestScript = nullptr;

private:
    void vaA(int pagina);
    // The controls into the wizard's data, and back.
    void lee();
    void muestra();
    void muestraPosicion();
    void habilita();
    bool abre();

    std::unique_ptr<ReglaAsistida> asis_;
    std::unique_ptr<CuentaConNombre> oCtaDebe_, oCtaHaber_;
};

}  // namespace tallyra
