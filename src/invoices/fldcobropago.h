// The collections and payments page (TFldCobroPago): a collection from
// customers or a payment to suppliers through a bank or cash account that
// settles, in the same entry, the open items it pays. Everything it decides
// is CobroPago's (cobropago.h); the page shows its fields, hands each edit
// and each field left to it, and goes where it says.
//
// It opens from the daily journal (Alta) and inside the manual resolution of
// a bank movement (DesdeBancos), where "&Aceptar" hands the entry to the
// hosting dialog instead of saving it.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "entries/paginasapuntes.h"
#include "framework/browseedit.h"
#include "invoices/cobropago.h"
#include "shell/frmfolder.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tallyra {

class TComboBox;
class TDateEdit;
class TEdit;
class TNumEdit;

// The candidate grid: a double click or the space bar toggles the row's
// "C"; the amount to settle is edited in place (its button brings back the
// line's amount), drawn red for a line already reconciled and shaded when it
// differs from the line's amount.
class TBrowseConciliacion : public TEditBrowse {
    Q_OBJECT
public:
    explicit TBrowseConciliacion(QWidget* parent = nullptr);
    std::function<void()> OnConciliar;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TFldCobroPago : public TFormFolder, public AltaDesdePagina, public PaginaDesdeBancos, private DataSetObserver {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201220;
    // The grid's columns.
    enum Columna { kColFecha, kColCuenta, kColDescrip, kColImporte, kColVencim, kColC };

    explicit TFldCobroPago(QWidget* parent = nullptr);
    ~TFldCobroPago() override;
    void CreateForm() override;
    // The deferred recalculation (message 1025 with 1).
    void WMFenwix(long value) override;

    // Opening: a new operation in a journal and date (from the daily journal),
    // or one for a bank movement (the entry argument is accepted and ignored).
    void Alta(const std::string& diario = "1", std::int32_t fecha = kEmptyDay);
    bool AltaEn(const std::string& diario, std::int32_t fecha) override;
    bool DesdeBancos(const MovimientoBanco& m, std::shared_ptr<TAsientoContable> asiento = nullptr);
    // Bank mode: the hosting dialog takes the entry, or is cancelled.
    std::function<void(std::shared_ptr<TAsientoContable>)> OnBancoAceptar;
    std::function<void()> OnBancoCancelar;
    // The same for the bank import's dialog, which knows the page by name.
    bool AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) override;

    void BtnOkClick();
    void BtnCancelClick();
    void BtnConciliarClick();
    void BtnEditarClick();
    void BtnDescartarClick();
    void BuscaPorImporte();
    void BuscaPorCuenta();
    void BuscaPorCuentasTipo();
    // Posts the deferred recalculation.
    void ForzarRecalculo();

    std::unique_ptr<CobroPago> oCobro;

    // Controls -------------------------------------------------------------------------------
    TComboBox* oCboTipo = nullptr;
    TDateEdit* oDatFecha = nullptr;
    QLabel* oNomCta = nullptr;
    QLabel* oSdoCta = nullptr;
    QLabel* oEdAsiento = nullptr;
    QLabel* oLblProbable = nullptr;
    QRadioButton* oRadCobro = nullptr;
    QRadioButton* oRadPago = nullptr;
    TEdit* oEdBanco = nullptr;
    QPushButton* oBtnBanco = nullptr;
    QLabel* oNomBanco = nullptr;
    QLabel* oSdoBanco = nullptr;
    TNumEdit* oEdImporte = nullptr;
    TBrowseConciliacion* oGrid = nullptr;  // the page's grid (oBrowse)
    QPushButton* oBtnConciliar = nullptr;
    QPushButton* oBtnEditar = nullptr;
    QPushButton* oBtnCuenta = nullptr;
    QPushButton* oBtnCuentasTipo = nullptr;
    QPushButton* oBtnImporte = nullptr;
    QPushButton* oBtnDescartar = nullptr;
    QCheckBox* oChkTodos = nullptr;
    QLabel* oSuma = nullptr;
    TEdit* oEdCtaGastos = nullptr;
    QPushButton* oBtnCtaGastos = nullptr;
    QLabel* oNomGastos = nullptr;
    TNumEdit* oEdGastos = nullptr;
    QCheckBox* oChkGastosAparte = nullptr;
    TEdit* oEdConcepto = nullptr;
    QLabel* oDiferencia = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter moves on to the next field, as Tab does.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void dataSetRowChanged(DataSet&, long fila) override;
    void dataSetMoved(DataSet&) override;
    // The model's fields into the controls.
    void muestra();
    void cuentaActiva();
    // Runs `accion` when the field is left after the user typed in it.
    void alSalir(QWidget* campo, std::function<void()> accion);
    QWidget* construyeOperacion();
    QWidget* construyeLista();
    QWidget* construyeGastos();

    bool mostrando_ = false;
    std::set<QWidget*> editados_;
};

}  // namespace tallyra
