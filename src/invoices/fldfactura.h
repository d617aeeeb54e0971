// The invoice page (TFldFactura): the tab page on which an issued or received
// invoice is recorded or edited. Everything it computes and decides is the
// invoice form model's (editorfactura.h); the page shows the model's fields,
// hands each edit and each field left to it, and goes where it says.
//
// It opens as a new invoice (Alta), an existing one (Edit, also through
// EDITASIENTO) or one made for a bank movement (DesdeBancos, where
// "&Aceptar" hands the filled invoice object to the hosting dialog instead
// of saving). The page that opened it is its opening page, refreshed after
// each save.
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/controls.h"
#include "entries/paginasapuntes.h"
#include "invoices/editorfactura.h"
#include "shell/frmfolder.h"
#include "shell/windowfuncs.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tallyra {

class TFacturaContable;

// The VAT-type combo of a line: typing a code (up to two digits) selects the
// type whose code is exactly that; Delete or Backspace leaves the line
// without a type. Every choice the user makes is told by `activated`.
class TComboIva : public TComboBox {
    Q_OBJECT
public:
    explicit TComboIva(QWidget* parent = nullptr);
    // The codes of the items, in their order.
    std::vector<std::int64_t> codigos;
    void SetTipos(const std::vector<TipoIvaPagina>& tipos, bool repercutido);
    void SetCodigo(std::int64_t codigo);
    std::int64_t Codigo() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::string tecleado_;
    QElapsedTimer reloj_;
};

class TFldFactura : public TFormFolder, public EntryEditor, public AltaDesdePagina, public PaginaDesdeBancos {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201015;

    explicit TFldFactura(QWidget* parent = nullptr);
    ~TFldFactura() override;
    void CreateForm() override;
    void SetOptionLists() override;
    // The deferred recalculation (message 1025 with 1).
    void WMFenwix(long value) override;
    bool HasUnsavedChanges() const override;
    // Shown again: a new invoice's probable number follows what other pages saved.
    void SetData() override;

    // Opening.
    void Alta(std::string_view tipo = "S", std::int32_t fecha = kEmptyDay);
    bool Edit(std::int64_t asiento);
    bool EditAsiento(std::int64_t asiento) override { return Edit(asiento); }
    // From the daily journal: a received invoice on the journal's date.
    bool AltaEn(const std::string& diario, std::int32_t fecha) override;
    void DesdeBancos(const MovimientoFactura& m, std::shared_ptr<TFacturaContable> factura = nullptr);
    // Bank mode: how the hosting dialog ends (kResultOk: oFactura() holds the invoice).
    std::function<void(int modalResult)> OnBancoFin;
    // The same for the bank import's dialog, which knows the page by name:
    // an invoice given is edited, anything else starts a new one.
    bool AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) override;
    std::shared_ptr<TFacturaContable> oFactura() const;

    void BtnOkClick();
    void BtnCancelClick();
    void VerExtracto();
    // Posts the deferred recalculation.
    void ForzarRecalculo();

    std::unique_ptr<EditorFactura> oEditor;

    // Controls -------------------------------------------------------------------------------
    QRadioButton* oRadRecibida = nullptr;
    QRadioButton* oRadEmitida = nullptr;
    TDateEdit* oDatFecha = nullptr;
    TDateEdit* oDatFechaOp = nullptr;
    TEdit* oEdDocum = nullptr;
    TEdit* oEdAbono = nullptr;
    QLabel* oLblSujeto = nullptr;
    TEdit* oEdSujeto = nullptr;
    QPushButton* oBtnSujeto = nullptr;
    QLabel* oLblCtaSujeto = nullptr;
    QLabel* oLblNomSujeto = nullptr;
    QLabel* oLblCif = nullptr;
    TEdit* oEdConcepto = nullptr;
    QLabel* oLblPais = nullptr;
    QLabel* oLblCabCuota = nullptr;
    QLabel* oLblCabRecargo = nullptr;
    std::array<TComboIva*, 3> oCboIva{};
    std::array<TNumEdit*, 3> oEdBase{}, oEdIva{}, oEdRec{};
    QLabel* oLblTotal = nullptr;
    QLabel* oLblTotBase = nullptr;
    QLabel* oLblTotIva = nullptr;
    QLabel* oLblTotRec = nullptr;
    QCheckBox* oChkEvitarIva = nullptr;
    std::array<TEdit*, 3> oEdTrasCta{};
    std::array<QPushButton*, 3> oBtnTrasCta{};
    std::array<QLabel*, 3> oLblTrasNom{};
    std::array<TNumEdit*, 3> oEdTrasImp{};
    QLabel* oLblTotTraspaso = nullptr;
    TNumEdit* oEdRetBase = nullptr;
    TNumEdit* oEdRetPor = nullptr;
    TNumEdit* oEdRetCuota = nullptr;
    QLabel* oLblNumero = nullptr;
    QLabel* oLblProbable = nullptr;
    QCheckBox* oChkSinAsiento = nullptr;
    TComboBox* oCboFPago = nullptr;
    TNumEdit* oEdContado = nullptr;
    QCheckBox* oChkDirecto = nullptr;
    TEdit* oEdCtaDirecto = nullptr;
    QPushButton* oBtnCtaDirecto = nullptr;
    QLabel* oLblNomDirecto = nullptr;
    std::array<TDateEdit*, 3> oDatVto{};
    std::array<TNumEdit*, 3> oEdPago{};
    QLabel* oLblTotPagos = nullptr;
    QCheckBox* oChkEvitarVto = nullptr;
    TNumEdit* oEdTiqIni = nullptr;
    TNumEdit* oEdTiqFin = nullptr;
    TEdit* oEdClaveOp = nullptr;
    QPushButton* oBtnClave = nullptr;
    QTreeWidget* oTreeEtiq = nullptr;
    QLabel* oHypEtiq = nullptr;
    QCheckBox* oChkCriterioCaja = nullptr;
    QPushButton* oBtnCriterioCaja = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    QLabel* oLblFalta = nullptr;  // what keeps "Aceptar" disabled

    // The control a check of accepting sends the user to.
    QWidget* campoDe(EditorFactura::Foco foco) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The model's fields into the controls.
    void muestra();
    // A user's edit: the model changes and the invoice counts as modified.
    void modificado();
    // "Aceptar" enabled as the model says, and the reason shown when it is not.
    void estadoAceptar();
    // Runs `accion` when the field is left (after the focus has moved on);
    // with `siEditado`, only when the user typed in it since.
    void alSalir(QWidget* campo, std::function<void()> accion, bool siEditado = true);
    void etiquetas();
    QWidget* construyeGeneral();
    QWidget* construyeImportes();
    QWidget* construyeTraspaso();
    QWidget* construyeDerecha();

    // Runs a lookup that may open a selector, unless one is open already:
    // a field left by a click on its "..." button asks once.
    void busca(const std::function<void()>& buscar);

    bool mostrando_ = false;
    bool buscando_ = false;
    std::set<QWidget*> editados_;
};

}  // namespace tallyra
