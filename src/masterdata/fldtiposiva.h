// The VAT and IGIC types page (TFldTiposIva) and dialog (TFrmTiposIva): the
// rates of input and output VAT or IGIC with the accounts that receive the
// tax and the surcharge, the deductible and self-charged flags, the internal
// and tax-agency keys, the 347/340 flags, the types no longer offered ("En
// desuso"), and the rates by country of online sales (agency key 5).
#pragma once

#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

class QGroupBox;
class QPushButton;

namespace tallyra {

class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
class TNumEdit;
class TRadioGroup;

class TFldTiposIva : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103020;
    explicit TFldTiposIva(QWidget* parent = nullptr);

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
    std::optional<std::string> NoBorrable() override;
    std::string AvisoBorrar() override;
};

class TFrmTiposIva : public TFormInput {
    Q_OBJECT
public:
    TFrmTiposIva(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
    // A new code must be valid; a deductible type needs existing accounts;
    // a type in use keeps its figures (impideCambiarTipoIva).
    void Accept() override;
    // Leaving the code of a new type: false (with the message, the focus
    // kept) when it cannot be used.
    bool ValidaCodigo();
    // The type's keys of the agency in the list, then the enabled controls.
    void CambiaTipo();
    // The controls enabled by the type, its flags and its agency key.
    void AplicaEstado();

    // The agency's keys of each kind ("0: name").
    std::vector<std::string> aClavesSop;
    std::vector<std::string> aClavesRep;

    TNumEdit* oCodigo = nullptr;
    TRadioGroup* oTipo = nullptr;
    TComboBox* oClave = nullptr;
    TComboBox* oClaveHacienda = nullptr;
    QPushButton* oBtnClaves = nullptr;
    TEdit* oNombre = nullptr;
    TCheckBox* oDeducible = nullptr;
    TCheckBox* oAutoRep = nullptr;
    TEdit* oCuentaIvaAuto = nullptr;
    QPushButton* oBtnCuentaIvaAuto = nullptr;
    TNumEdit* oIva = nullptr;
    TEdit* oCuentaIva = nullptr;
    QPushButton* oBtnCuentaIva = nullptr;
    TNumEdit* oRecargo = nullptr;
    TEdit* oCuentaRec = nullptr;
    QPushButton* oBtnCuentaRec = nullptr;
    TCheckBox* oIncluirEn347 = nullptr;
    TCheckBox* oStandBy = nullptr;
    TCheckBox* oIncluirEn340 = nullptr;
    TCheckBox* oEsIgic = nullptr;
    TMemo* oOnLine = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    int tipo() const;
    const std::vector<std::string>& claves() const { return tipo() == 1 ? aClavesSop : aClavesRep; }
};

}  // namespace tallyra
