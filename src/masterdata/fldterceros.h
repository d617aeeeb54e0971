// The third parties page (TFldTerceros) and dialog (TFrmTerceros): customers
// and debtors, suppliers and creditors, workers and partners, with their tax
// id, role accounts, withholding data, address, payment method and bank
// account. A role left without an account gets one on saving (an account
// named as the third party is reused, else the next of the role's series is
// created), inside the save's transaction: when it cannot be created nothing
// is saved and the dialog stays open.
#pragma once

#include <QLabel>
#include <memory>
#include <vector>

#include "framework/dataset.h"
#include "masterdata/terceros.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

class QPushButton;
class QTabWidget;

namespace tallyra {

class TCheckBox;
class TComboBox;
class TEdit;
class TNumEdit;
class TRadioGroup;
class TReport;

class TFldTerceros : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103030;
    static constexpr const char* kSql = "select * from Terceros order by Codigo";

    explicit TFldTerceros(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(false, true); }

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;

    std::unique_ptr<TReport> Informe() override;

    DataSet oRSTerceros{"Terceros"};
};

// A label that switches: a click (or Space when it has the focus) toggles
// its underline. Blue, red under the mouse, grey while disabled.
class TLinkSwitch : public QLabel {
    Q_OBJECT
public:
    TLinkSwitch(QWidget* parent, const QString& text);
    bool isOn() const { return on_; }
    void setOn(bool on);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void paintColour();
    bool on_ = false;
    bool hover_ = false;
};

class TFrmTerceros : public TFormInput {
    Q_OBJECT
public:
    TFrmTerceros(QWidget* owner, DataSet* ds);
    void CreateForm() override;

    bool PreAppend() override;
    bool PreEdit() override;
    // "Aceptar": the checks, then the save while the dialog is still open.
    void Accept() override;
    void BtnOkClick() { Accept(); }
    // Already saved by "Aceptar" when it closed the dialog.
    bool Save() override;
    // Creates or reuses the role accounts the save needs, in its transaction.
    bool PostEdit() override;

    // Which role accounts the save must create (set by "Aceptar").
    CreaCuentas crea;

    TNumEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
    QTabWidget* oTabs = nullptr;
    TRadioGroup* oCifTipo = nullptr;
    TEdit* oCif = nullptr;
    TEdit* oCifPais = nullptr;
    TCheckBox* oPersonaFisica = nullptr;
    TCheckBox* oIrpf = nullptr;
    TCheckBox* oIva = nullptr;
    TCheckBox* oRecargo = nullptr;
    TCheckBox* oCliente = nullptr;
    TLinkSwitch* oLnkDeudor = nullptr;
    TEdit* oCtaCliente = nullptr;
    QPushButton* oBtnCtaCliente = nullptr;
    TCheckBox* oProveedor = nullptr;
    TLinkSwitch* oLnkAcreedor = nullptr;
    TEdit* oCtaProveedor = nullptr;
    QPushButton* oBtnCtaProveedor = nullptr;
    TCheckBox* oCriterioCaja = nullptr;
    TCheckBox* oTrabajador = nullptr;
    TEdit* oCtaTrabajador = nullptr;
    QPushButton* oBtnCtaTrabajador = nullptr;
    TCheckBox* oSocio = nullptr;
    TEdit* oCtaSocio = nullptr;
    QPushButton* oBtnCtaSocio = nullptr;
    TCheckBox* oGrupoEmpresa = nullptr;
    TComboBox* oClaveIrpf = nullptr;
    TEdit* oSubClaveIrpf = nullptr;
    TNumEdit* oPorcentIrpf = nullptr;
    TComboBox* oFPago = nullptr;
    TEdit* oBcoIban = nullptr;
    TEdit* oBcoCod = nullptr;
    TEdit* oBcoSuc = nullptr;
    TEdit* oBcoDC = nullptr;
    TEdit* oBcoCta = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    // The role check boxes enable their fields; the withholding flag the "IRPF" tab.
    void actualizaControles();
    void codigoSalida();
    void cifSalida();
    TerceroTecleado tecleado() const;
    QWidget* campoDe(RevisionTercero::Campo campo) const;
    bool guardado_ = false;
};

}  // namespace tallyra
