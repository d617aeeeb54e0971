// The model 347 dialog (TFrmAeat347Print), opened from the invoice list:
// for a year it previews, prints or sends to the spreadsheet the list of the
// third parties above the threshold, or writes the agency's file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/reportxlsx.h"
#include "shell/frmprint.h"
#include "taxreturns/aeat347.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tallyra {

class TReport;

// The report of the 347 rows for a year, grouped by kind of operation.
std::unique_ptr<TReport> InformeAeat347(const std::vector<Fila347>& filas, int anio,
                                        std::optional<ReportCompany> empresa, bool pijama);

class TFrmAeat347Print : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201060;
    // The outputs of the group "Salida", in their order.
    enum Salida { Previsualizacion = 0, Impresora = 1, Excel = 2, FicheroAeat = 3 };

    explicit TFrmAeat347Print(QWidget* owner = nullptr);
    void CreateForm() override;

    // "Aceptar": the report for the first three outputs; for the file, the
    // save dialog and then Exportar.
    void BtnOKClick();
    // Writes the file of the chosen year; closes the dialog once it is in place.
    bool Exportar(const std::string& fichero);
    // 1 printer, 2 preview, 3 spreadsheet; then closes the dialog.
    void Imprimir(int nTipo);

    int Anio() const;
    Salida SalidaElegida() const;
    void ElegirSalida(Salida s);

    QGroupBox* oGbPeriodo = nullptr;
    QSpinBox* oEdAnio = nullptr;
    QGroupBox* oGbImpresion = nullptr;
    QGroupBox* oGbSalida = nullptr;
    QRadioButton* oRbSalida[4] = {nullptr, nullptr, nullptr, nullptr};
    QRadioButton* oRbTelematico = nullptr;
    QRadioButton* oRbDvd = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

    // What opens the spreadsheet written for "Exportar a Excel".
    FileOpener oExcelOpener = openWithDesktop;

private:
    void ajustaSalida();
    std::vector<Fila347> filas();
};

}  // namespace tallyra
