// The remittances page (TFldRemesas, "Remesas bancarias"), the creation
// dialog (TFrmRemesaNueva), the remittance dialog (TFrmRemesaEdit) and the
// four step dialogs that collect each step's amounts (TFrmRemesasCobroGC,
// TFrmRemesasVencerGC, TFrmRemesasCobroDto, TFrmRemesasVencerDto). What
// they decide is edicionremesa.h's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/form.h"
#include "portfolio/edicionremesa.h"
#include "shell/frmfolder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tallyra {

class TDateEdit;
class TDBBrowse;
class TEdit;
class TMemo;
class TNumEdit;
class TRadioGroup;

inline constexpr int kHelpRemesas = 2050;

class TFldRemesas : public TFormFolder {
    Q_OBJECT
public:
    explicit TFldRemesas(QWidget* parent = nullptr);
    ~TFldRemesas() override;
    void CreateForm() override;
    void SetOptionLists() override;
    void SetData() override;
    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void PrintReport() override { Listado(2); }
    void PreviewReport() override { Listado(1); }
    void ExcelReport() override { Listado(3); }
    // The listing: 1 preview, 2 print, 3 spreadsheet.
    void Listado(int nOutput);
    void Filtra();

    std::unique_ptr<ListaRemesas> oLista;
    QComboBox* oCboOperacion = nullptr;
    TDateEdit* oFecIni = nullptr;
    TDateEdit* oFecFin = nullptr;
    QCheckBox* oChkVivas = nullptr;
};

class TFrmRemesaNueva : public TForm {
    Q_OBJECT
public:
    TFrmRemesaNueva(QWidget* owner, int operacion, std::int32_t desde, std::int32_t hasta);
    void CreateForm() override;
    void BtnOkClick();

    int nOperacion;
    std::int32_t dDesde, dHasta;
    TRadioGroup* oRadOperacion = nullptr;
    TDateEdit* oFecIni = nullptr;
    TDateEdit* oFecFin = nullptr;
    TDateEdit* oVtoIni = nullptr;
    TDateEdit* oVtoFin = nullptr;
    QComboBox* oCboBanco = nullptr;
    TDateEdit* oFecha = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    // The page's rows reload with the new remittance.
    ListaRemesas* oLista = nullptr;
};

class TFrmRemesaEdit : public TForm {
    Q_OBJECT
public:
    TFrmRemesaEdit(QWidget* owner, std::int64_t remesa);
    ~TFrmRemesaEdit() override;
    void CreateForm() override;
    // Loads the remittance; false when it cannot be (told), the dialog does
    // not open. Otherwise modal; answers whether it was saved with OK.
    bool Edit();
    void Refresca();
    void SubeEstado();
    void CambiaFlag();
    void AbreApunte(bool vencida);
    void Fichero();
    void Informe();
    void BtnOkClick();
    void ColorNota();
    // The step dialog of a state change (modal); nothing when cancelled.
    std::optional<DatosPaso> PideDatos(DialogoPaso d, const std::string& titulo, double total);

    std::unique_ptr<EdicionRemesa> oEdicion;
    QLineEdit* oCodigo = nullptr;
    QLineEdit* oOperacion = nullptr;
    TDateEdit* oFecha = nullptr;
    QComboBox* oCboBanco = nullptr;
    QLineEdit* oEstado = nullptr;
    QPushButton* oBtnSubir = nullptr;
    QToolButton* oBtnApunte = nullptr;
    QToolButton* oBtnDocumento = nullptr;
    QAction* oActCobrada = nullptr;
    QAction* oActVencida = nullptr;
    QTabWidget* oPaginas = nullptr;
    TDBBrowse* oEfectos = nullptr;
    QPushButton* oBtnEstado = nullptr;
    QLabel* oTotal = nullptr;
    TMemo* oNota = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    std::int64_t bancoElegido() const;
    int columnaEstado_ = -1;
};

// The step dialogs: "&Aceptar" and "&Cancelar", amounts under "@E 999,999.99"
// and dates of today.
class TFrmRemesasPaso : public TForm {
    Q_OBJECT
public:
    TFrmRemesasPaso(QWidget* owner, DialogoPaso tipo, double total = 0);
    void CreateForm() override;
    void BtnOkClick();
    DatosPaso Datos() const;
    void CalculaTotal();

    DialogoPaso nTipo;
    double nTotal;
    TNumEdit* oBase = nullptr;
    TEdit* oFactura = nullptr;
    TNumEdit* oIntereses = nullptr;
    TNumEdit* oGastos = nullptr;
    TDateEdit* oFecha = nullptr;
    QLineEdit* oIngresado = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

class TFrmRemesasCobroGC : public TFrmRemesasPaso {
    Q_OBJECT
public:
    explicit TFrmRemesasCobroGC(QWidget* owner = nullptr) : TFrmRemesasPaso(owner, DialogoPaso::CobroGC) {}
};
class TFrmRemesasVencerGC : public TFrmRemesasPaso {
    Q_OBJECT
public:
    explicit TFrmRemesasVencerGC(QWidget* owner = nullptr) : TFrmRemesasPaso(owner, DialogoPaso::VencerGC) {}
};
class TFrmRemesasCobroDto : public TFrmRemesasPaso {
    Q_OBJECT
public:
    explicit TFrmRemesasCobroDto(QWidget* owner = nullptr, double total = 0)
        : TFrmRemesasPaso(owner, DialogoPaso::CobroDto, total) {}
};
class TFrmRemesasVencerDto : public TFrmRemesasPaso {
    Q_OBJECT
public:
    explicit TFrmRemesasVencerDto(QWidget* owner = nullptr) : TFrmRemesasPaso(owner, DialogoPaso::VencerDto) {}
};

}  // namespace tallyra
