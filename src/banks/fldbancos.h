// The company's banks: the page (TFldBancos) and the form (TFrmBancos) that
// ties a bank account, by its IBAN parts, to the ledger account that stands
// for it in the chart, and optionally to the third party that invoices the
// company for it. The statement import finds a bank's block by its account
// number and posts against its ledger account.
#pragma once

#include <memory>

#include "framework/dataset.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

class QLineEdit;
class QPushButton;

namespace tallyra {

class CuentaConNombre;
class TEdit;
class TNumEdit;
class TReport;
struct RevisionBanco;

class TFldBancos : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103040;
    static constexpr const char* kSql = "select * from Bancos";

    explicit TFldBancos(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(false, true); }
    // The query as the page opens it.
    void RSMainCreate();

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    std::unique_ptr<TReport> Informe() override;
    void Report(int nTipo) { Listado(nTipo); }

    DataSet oRSBancos{"Bancos"};
};

class TFrmBancos : public TFormInput {
    Q_OBJECT
public:
    TFrmBancos(QWidget* owner, DataSet* ds);
    ~TFrmBancos() override;
    void CreateForm() override;
    void InitDCValues() override;
    // The account's and the third party's names beside their codes.
    bool PreEdit() override;
    // "Aceptar": the checks in their order, the first failure told with the
    // focus on its field.
    void Accept() override;
    void BtnOkClick() { Accept(); }

    // Leaving "Cuenta contable": a code of four or more characters is widened
    // and looked up; found, its code and name, else both cleared.
    void EdCodigoExit();
    // The account selector.
    void BtnCuentaClick();
    // Leaving the third party: empty clears the name; else looked up by code
    // (the selector when it is not found), else code 0.
    void EdTerceroExit();
    // The third-party selector.
    void BtnTerceroClick();

    TNumEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
    TEdit* oPlaza = nullptr;
    TEdit* oSwift = nullptr;
    TEdit* oSufRem = nullptr;
    TEdit* oCodIban = nullptr;
    TEdit* oCodBanco = nullptr;
    TEdit* oCodSuc = nullptr;
    TEdit* oCodDC = nullptr;
    TEdit* oCodCuenta = nullptr;
    TEdit* oCtaConta = nullptr;
    QPushButton* oBtnCuenta = nullptr;
    QLineEdit* oNomCuenta = nullptr;
    TNumEdit* oTercero = nullptr;
    QPushButton* oBtnTercero = nullptr;
    QLineEdit* oNomTercero = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    std::unique_ptr<CuentaConNombre> oCtaCampo;
    void muestraCuenta(const std::string& codigo, const std::string& nombre);
    void muestraTercero(std::int64_t codigo, const std::string& nombre);
    QWidget* campoDe(const RevisionBanco& r) const;
};

}  // namespace tallyra
