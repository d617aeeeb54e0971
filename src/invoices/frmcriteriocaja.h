// The cash-basis payment dialogs, opened from the invoice page's "Pagos":
// the list of an invoice's payments (TFrmCriterioCaja), kept in memory until
// "Aceptar cambios" replaces the stored ones, and the record editor
// (TFrmEdiCriterioCaja) on one row of that list. What they decide is
// pagoscaja.h's.
#pragma once

#include <memory>
#include <string>

#include "framework/controls.h"
#include "framework/form.h"
#include "invoices/pagoscaja.h"
#include "shell/frminput.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace tallyra {

class TBrowse;

class TFrmCriterioCaja : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201025;
    explicit TFrmCriterioCaja(QWidget* owner = nullptr);
    ~TFrmCriterioCaja() override;
    // Reads the invoice (its entry and type, or the presets "nAsientoFac"
    // and "cIvaTipo" the invoice page sets) and builds the controls.
    void CreateForm() override;

    // Loads an invoice's payments and shows the dialog modally.
    int Carga(std::int64_t asientoFac, const std::string& ivaTipo);
    // Each answers whether the list changed.
    bool Append();
    bool Edit();
    bool Delete();
    // "Aceptar cambios" and "Cancelar cambios".
    void ToolBar1Item5Click();
    void Cancelar();

    std::unique_ptr<PagosCriterioCaja> oPagos;
    QToolBar* oToolBar = nullptr;
    QAction* oActAnadir = nullptr;
    QAction* oActSuprimir = nullptr;
    QAction* oActEditar = nullptr;
    QAction* oActAceptar = nullptr;
    QAction* oActCancelar = nullptr;
    TBrowse* oBrowse = nullptr;
    QLabel* oNota = nullptr;

private:
    bool editor(bool alta);
};

// The 24-character bank account shown as "AA99 9999 9999 99 9999999999"
// (the picture "@!R ..."): the blanks are only shown, never stored.
class TEditCuentaBancaria : public TEdit {
    Q_OBJECT
public:
    explicit TEditCuentaBancaria(QWidget* parent = nullptr, std::string dataField = {});
    void LoadFromField() override;
    bool StoreToField() override;
    static std::string Formato(const std::string& cuenta);

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

class TFrmEdiCriterioCaja : public TFormInput {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201026;
    TFrmEdiCriterioCaja(QWidget* owner, DataSet* ds, const std::string& ivaTipo = "S", std::int64_t asiento = 0);
    ~TFrmEdiCriterioCaja() override;
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
    // "Aceptar": the names of the type and the payment method into the row.
    void Accept() override;
    // The base or the type changed: quota and total as shown.
    void EdBaseChange();
    // "Total:": base + quota as shown.
    void SetTotal();

    std::unique_ptr<EditorCriterioCaja> oEditor;
    TNumEdit* oEdAsientoFac = nullptr;
    TNumEdit* oEdAsientoPag = nullptr;
    TDateEdit* oDatFecPago = nullptr;
    TComboBox* oCboTipoIva = nullptr;
    TComboBox* oCboFPago = nullptr;
    TNumEdit* oEdBase = nullptr;
    TNumEdit* oEdIva = nullptr;
    QLabel* oLblTotal = nullptr;
    TEditCuentaBancaria* oEdCuenta = nullptr;
    TEdit* oEdCheque = nullptr;

private:
    void recarga();
    std::string cIvaTipo_;
    std::int64_t nAsiento_ = 0;
};

}  // namespace tallyra
