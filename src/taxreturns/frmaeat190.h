// The model 190 dialog (TFrmAeat190), opened from the withholdings register:
// writes the agency's file of a year's withholdings and, when asked, also
// previews a report of the same rows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/form.h"
#include "framework/treport.h"
#include "taxreturns/aeat190.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace tallyra {

// The withholdings report of the 190 rows between two dates.
std::unique_ptr<TReport> InformeAeat190(const std::vector<Fila190>& filas, std::int32_t desde, std::int32_t hasta,
                                        std::optional<ReportCompany> empresa, bool pijama);

class TFrmAeat190 : public TForm {
    Q_OBJECT
public:
    explicit TFrmAeat190(QWidget* owner = nullptr);
    void CreateForm() override;

    // "...": the save dialog; the chosen path goes to the file field.
    void BtnFileClick();
    // "Aceptar": Exportar, then Imprimir when the report box is ticked.
    void BtnOKClick();
    // Writes the file named in the field; true when it is in place.
    bool Exportar();
    // Previews the report of the year.
    void Imprimir();

    int Anio() const;
    std::string Fichero() const;
    void SetFichero(const std::string& fichero);

    QGroupBox* oGbPeriodo = nullptr;
    QSpinBox* oEdAnio = nullptr;
    QRadioButton* oRbTelematico = nullptr;
    QRadioButton* oRbDvd = nullptr;
    QLineEdit* oEdFile = nullptr;
    QToolButton* oBtnFile = nullptr;
    QCheckBox* oChkInforme = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

}  // namespace tallyra
