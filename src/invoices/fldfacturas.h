// The invoice list page (TFldFacturas): the received or issued invoices of a
// date range, the way into the invoice page, and the starting point of the
// VAT books, the VAT reports and the VAT tax returns. The main window opens
// a new instance each time.
//
// The dialogs it opens belong to the books, reports and tax returns; they
// are opened by name, and find what the list hands them set as properties
// before they are built (shell/windowfuncs.h):
//   TFrmFacturasPrint (VAT book), TFrmInformeIva (VAT report):
//       "nRadTipo" 1 received / 2 issued, "dFecIni", "dFecFin" (day numbers);
//   TFrmResumenIvaPrint (VAT summary): "dFecIni", "dFecFin";
//   TFrmRunAeatLiquid (tax returns): "nDataType" 1 (invoices), "nPeriodo";
//   TFrmAeat340, TFrmAeat347Print: "nPeriodo".
// The pages it opens are handed what they show through the entry pages'
// interfaces (the daily journal VisorDiario, the account statement
// VisorCuenta).
#pragma once

#include <cstdint>
#include <memory>

#include "invoices/listafacturas.h"
#include "shell/frmfolder.h"

class QHBoxLayout;
class QRadioButton;

namespace tallyra {

class TDateEdit;

// The top of the invoice and withholding lists: the group "Tipo" with two
// radios (the first one checked) and the group "Rango de fechas" with
// "Desde:" and "Hasta:" showing the range, side by side in `fila`.
struct CabeceraLista {
    QHBoxLayout* fila = nullptr;
    QRadioButton* primero = nullptr;
    QRadioButton* segundo = nullptr;
    TDateEdit* desde = nullptr;
    TDateEdit* hasta = nullptr;
};
CabeceraLista cabeceraLista(QWidget* page, const char* primero, const char* segundo, std::int32_t desde,
                            std::int32_t hasta);

class TFldFacturas : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201011;

    explicit TFldFacturas(QWidget* parent = nullptr);
    ~TFldFacturas() override;
    void CreateForm() override;
    void SetOptionLists() override;
    void SetData() override;

    void AddRecord() override { AddFactura(); }
    void EditRecord() override { EditFactura(); }
    void DeleteRecord() override { DeleteFactura(); }

    void AddFactura();
    void EditFactura();
    void DeleteFactura();
    void Report();
    void Informe();
    void Resumen();
    void AeatLiquid();
    void Aeat340();
    void Aeat347();
    void Aeat390();
    void VerExtracto();
    void VerDiario();

    std::unique_ptr<ListaFacturas> oLista;
    QRadioButton* oRadSoportado = nullptr;
    QRadioButton* oRadRepercutido = nullptr;
    TDateEdit* oDatDesde = nullptr;
    TDateEdit* oDatHasta = nullptr;

private:
    // The type and dates of the controls, then the list again.
    void filtro();
};

}  // namespace tallyra
