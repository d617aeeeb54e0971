// Small dialogs that many pages reuse: a selection grid over a memory data
// set (TFrmBrwSelect), a grid over an array (MSGARRAY), a grid over any data
// set (MSGDATASET), and the open company's working date range
// (TFrmEmpFecRango), the dates between which new entries may be added.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "framework/form.h"

class QPushButton;

namespace tallyra {

class TBrowse;
class TDateEdit;

// Alternate row colour of the selection grids.
inline constexpr long kClrBrwSelectAlternate = 14408667;

class TFrmBrwSelect : public TForm {
    Q_OBJECT
public:
    explicit TFrmBrwSelect(QWidget* owner = nullptr);
    void CreateForm() override;

    // The caller opens it with its rows and column names; after a result of
    // 1 its current row is the one chosen.
    DataSet oMemDataset;
    TBrowse* oBrowse = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

class TFrmMsgArray : public TForm {
    Q_OBJECT
public:
    explicit TFrmMsgArray(QWidget* owner = nullptr);
    void CreateForm() override;
    // The rows (an array of row arrays, shown from a copy), the column
    // titles and the pictures of the columns that have one ("" none).
    void SetRows(const Value& rows, const std::vector<std::string>& titles,
                 const std::vector<std::string>& pictures = {});

    DataSet oData;
    TBrowse* oBrowse = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

class TFrmMsgDataset : public TForm {
    Q_OBJECT
public:
    TFrmMsgDataset(QWidget* owner, DataSet* ds);
    void CreateForm() override;

    DataSet* oDataSet;
    TBrowse* oBrowse = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

// Shows the rows in a grid; answers the chosen row number (from 1), 0 when
// cancelled. An empty array: "Matriz sin datos, imposible continuar" and 0.
// Rows that are not arrays are turned, in place, into one-element rows.
// Read-only: no "Aceptar", and "Cancelar" reads "Cerrar" (the answer is 0).
// `pictures` shows the columns that have one as the program's amounts show.
int MSGARRAY(Value rows, const std::vector<std::string>& titles = {},
             std::string_view title = "Tallyra: MsgArray function", bool readOnly = false,
             const std::vector<std::string>& pictures = {});

// Shows a data set in a grid; true when closed with "Aceptar".
bool MSGDATASET(DataSet& ds, std::string_view title = "Tallyra: MsgDataset function");

class TFrmEmpFecRango : public TForm {
    Q_OBJECT
public:
    explicit TFrmEmpFecRango(QWidget* owner = nullptr);
    void CreateForm() override;

    // The links: both dates within the fiscal year.
    void AnioCompleto();
    void ExcluirPrimerTrimestre();
    void ExcluirPrimerSemestre();
    void SoloCuartoTrimestre();
    // Writes both dates into the company's configuration and closes.
    void Aceptar();

    TDateEdit* oFecIni = nullptr;
    TDateEdit* oFecFin = nullptr;
    QPushButton* oBtnOk = nullptr;

private:
    void setRange(int fromMonth);
    int year_ = 0;
};

}  // namespace tallyra
