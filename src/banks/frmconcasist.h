// The reconciliation assistant (TFrmConcAsist, "Asistente de conciliación"):
// the bank movement, the open journal lines of its amount that it may
// settle, and the selected line's account statement of the fiscal year.
// The entry object's reconciliation search asks it in assisted mode when it
// finds several lines; the banks' UI installs it (instalaAsistenteConciliacion).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "banks/conciliacionasistida.h"
#include "entries/conciliacion.h"
#include "framework/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyra {

class TBrowse;

class TFrmConcAsist : public TForm, public AsistenteConciliacion {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103056;
    explicit TFrmConcAsist(QWidget* owner = nullptr);
    ~TFrmConcAsist() override;
    void CreateForm() override;

    // The candidates ({ID, account} rows or plain ids) and the movement;
    // true when the user confirmed, the chosen line then in cCuenta and nId.
    // An empty list answers false at once.
    bool Run(const Rows& candidatos, const Value& movimiento, std::string& cuenta, std::int64_t& id) override;
    // The candidate list moved.
    void Selecciona();

    std::string cCuenta;
    std::int64_t nId = 0;
    std::unique_ptr<ConciliacionAsistida> oModelo;

    QLineEdit* oFecha = nullptr;
    QLineEdit* oDocumento = nullptr;
    QLineEdit* oReferencia1 = nullptr;
    QLineEdit* oReferencia2 = nullptr;
    QLineEdit* oTipo = nullptr;
    QLineEdit* oImporte = nullptr;
    QLineEdit* oConcepto1 = nullptr;
    QLineEdit* oConcepto2 = nullptr;
    TBrowse* oBrwMovim = nullptr;
    TBrowse* oBrwExtracto = nullptr;
    QLabel* oNombre = nullptr;
    QLabel* oSaldo = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    void muestraMovimiento(const Value& movimiento);
    int extractos_ = 0;
};

// Puts the assistant where the entry object asks (a new dialog each time).
void instalaAsistenteConciliacion();

}  // namespace tallyra
