// The entry-notes dialog (TFrmObservEdi) and EDITNOTA, which opens it on the
// entry of a page's current line: the entry's note, its three document
// links (checked, uploaded, deleted, or scanned and uploaded over FTP), its
// labels and its colour. The dialog is made once per run, hidden rather
// than destroyed, and keeps its place ([Coors] "ObservCoors", written by
// EDITOBSERVSAVESTATE when the main window closes).
#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "entries/documentos.h"
#include "entries/notasasiento.h"
#include "framework/form.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace tallyra {

class DataSet;
class TEdit;
class TMemo;
class TProgressBar;

class TFrmObservEdi : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201120;
    // The rows of the colour list: no colour, then the six entry colours.
    static constexpr int kColores = 7;

    explicit TFrmObservEdi(QWidget* parent = nullptr);
    ~TFrmObservEdi() override;
    void CreateForm() override;

    // Loads the entry's data into the controls (EDITNOTA's step 2).
    void FormInitialize(std::int64_t asiento, bool iva);
    // The controls' values into the logic.
    void Recoge();
    // Uploads a local file to a slot (1 to 3); the link goes into the
    // slot's field when it arrived.
    bool UploadFile(const std::filesystem::path& fichero, int hueco);
    void EndUpload(bool subiendo);
    void OpenAndUploadFile(int hueco);
    // Answers whether the dialog may close.
    bool FormClose();
    void CheckUrl(int hueco);
    void DelFile(int hueco);
    void Escanear(int hueco);
    void HypEtiqClick();

    std::int64_t nAsientoID = 0;
    std::unique_ptr<NotasAsiento> oNotas;
    std::unique_ptr<DocumentosAsiento> oDocs;

    QTabWidget* oFld = nullptr;
    TMemo* oMemo = nullptr;
    std::array<TEdit*, 3> oUrl{};
    std::array<QPushButton*, 3> oBtnCheck{}, oBtnUpload{}, oBtnDelete{}, oBtnScan{};
    TProgressBar* oProgress = nullptr;
    QTreeWidget* oTree = nullptr;
    QLabel* oHypEtiq = nullptr;
    QListWidget* oBrwColors = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void aceptar();
};

// Opens the dialog captioned `titulo` on the entry of the current row of
// `lineas` (columns ASIENTO and IVA): true when the user accepted; `nota`
// then holds the entry's note flag and the entry's rows of `lineas` show
// the new note flag, label count and colour.
bool EDITNOTA(std::string_view titulo, DataSet& lineas, bool& nota);
// Stores the dialog's place in the user's settings when it exists.
void EDITOBSERVSAVESTATE();
// The dialog while it exists (made by the first EDITNOTA).
TFrmObservEdi* dialogoNotas();

}  // namespace tallyra
