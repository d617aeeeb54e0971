// The backups dialog (TFrmCopiasSeg): the open company saved to and
// restored from a folder of an FTP server or a local folder, with a bar of
// the copy's progress. The work is the backups' logic (copias.h); closing
// the dialog while a copy runs asks whether to cancel it.
#pragma once

#include <memory>

#include "framework/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyra {

class CopiasSeguridad;
class TProgressBar;

class TFrmCopiasSeg : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 5020;

    explicit TFrmCopiasSeg(QWidget* owner = nullptr);
    ~TFrmCopiasSeg() override;
    void CreateForm() override;

    void FtpSalvar();
    void FtpRestaurar();
    void LocalSalvar();
    void LocalRestaurar();
    void ElegirCarpeta();

    CopiasSeguridad& logica() { return *cs_; }

    QGroupBox* oGbFTP = nullptr;
    QLineEdit* oServidor = nullptr;
    QLineEdit* oUsuario = nullptr;
    QLineEdit* oClave = nullptr;
    QLineEdit* oCarpeta = nullptr;
    QPushButton* oBtnFtpSalvar = nullptr;
    QPushButton* oBtnFtpRestaurar = nullptr;
    QGroupBox* oGbLocal = nullptr;
    QLineEdit* oCarpetaLocal = nullptr;
    QPushButton* oBtnCarpeta = nullptr;
    QPushButton* oBtnLocalSalvar = nullptr;
    QPushButton* oBtnLocalRestaurar = nullptr;
    QLabel* oConsejo = nullptr;
    QLabel* oEnlace = nullptr;
    TProgressBar* oBarra = nullptr;

private:
    // The fields into the logic, then the group's check: a refusal is told
    // and the focus goes to its field.
    bool valida(bool ftp);
    bool cerrar();

    std::unique_ptr<CopiasSeguridad> cs_;
};

}  // namespace tallyra
