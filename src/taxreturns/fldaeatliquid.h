// The page of the tax-return models (TFldAeatLiquid): every version of every
// model, opened in the model editor to add or change one, deleted with its
// fields in one transaction, exported to a model file, and made, all of them,
// the defaults for new companies.
#pragma once

#include <memory>
#include <string>

#include "framework/dataset.h"
#include "masterdata/paginas.h"

namespace tallyra {

class TReport;

class TFldAeatLiquid : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103060;
    static constexpr const char* kSql = "SELECT * FROM Modelos ORDER BY Modelo, Version DESC";

    explicit TFldAeatLiquid(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override;

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void SetDefault() override;
    // "Exportar modelo": the current version to a model file.
    void Exportar();

    std::unique_ptr<TReport> Informe() override;

    DataSet oRSModelos{"Modelos"};
};

// The text of a data origin in the lists: "Facturas", "Retenciones", "<error>".
std::string textoOrigen(const Value& origen);

}  // namespace tallyra
