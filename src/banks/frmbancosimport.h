// The statement import dialog (TFrmBancosImport): the bank, the journal and
// the Norma 43 file to read; "Info" shows the file's account blocks, and
// "Aceptar" reads the bank's movements not posted yet into the caller's data
// set (bancos.h holds the steps). The bank-movements page runs it.
#pragma once

#include <functional>
#include <string>

#include "framework/dataset.h"
#include "framework/form.h"

class QPushButton;

namespace tallyra {

class TComboBox;
class TEdit;

class TFrmBancosImport : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103045;

    explicit TFrmBancosImport(QWidget* owner = nullptr);
    void CreateForm() override;

    // Shows the dialog and, after "Aceptar", loads the movements into `ds`
    // (into the dialog's own oMovimientos when null). True when movements
    // were loaded; the references receive the bank's name, the ledger
    // balance, the journal and the bank's ledger account. The dialog ends
    // itself in every case.
    bool Run(DataSet* ds, std::string& banco, double& saldo, std::string& diario, std::string& cuenta);

    // The file chosen: shown in its field; "Aceptar" and "Info" follow whether it exists.
    void SetFichero(const std::string& fichero);
    std::string Fichero() const { return fichero_; }
    // The open dialog, then SetFichero with what was chosen.
    void BtnFicheroClick();
    // The file's account blocks in the array dialog.
    void BtnInfoClick();

    // The open-file dialog; tests answer it.
    std::function<std::string()> EligeFichero;

    DataSet oMovimientos;
    TComboBox* oCbxBanco = nullptr;
    TComboBox* oCbxDiario = nullptr;
    TEdit* oEdFichero = nullptr;
    QPushButton* oBtnFichero = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnInfo = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string fichero_;
};

}  // namespace tallyra
