// The daily journal page (TFldApuntes): every line of one journal on one
// date with its totals, walked day by day (the arrows, or A and S), and the
// starting point for adding, editing and deleting entries, reconciling
// lines, colouring entries and finding the dates whose entries carry notes.
// The main window opens a new one each time.
#pragma once

#include <QPointer>
#include <memory>

#include "entries/listaapuntes.h"
#include "entries/paginasapuntes.h"

class QToolButton;

namespace tallyra {

class TBrowse;
class TComboBox;
class TDateEdit;
class TForm;

class TFldApuntes : public TFldListaApuntes, public VisorDiario {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201000;
    // The grid's columns.
    enum Columna { kColNota, kColCuenta, kColDocum, kColDescrip, kColTipo, kColImporte, kColAsiento,
                   kColConciliado, kColVto, kColPago, kColColor };

    explicit TFldApuntes(QWidget* parent = nullptr);
    ~TFldApuntes() override;
    void CreateForm() override;
    void SetOptionLists() override;
    ListaApuntes& Lista() override { return *oDiario; }

    // The previous or next date with lines in the journal (A, S).
    void DiarioAnterior();
    void DiarioSiguiente();
    // Shows the journal and date of the controls.
    void Carga();
    // The journals offered: the catalogue's, those that lines carry and the one shown.
    void llenaDiarios();
    // The journals and the lines read again.
    void SetData() override;
    // Shows that journal on that date.
    void VerDiario(const std::string& diario, std::int32_t fecha) override;

    void AddAsiento() override;
    void DeleteRecord() override;
    void DeleteDiario();
    void EstadoConciliado();
    void ConciliarDiario();
    void CambiaColor(int color);
    void SetOtrosDatos();
    void BtnNotasClick();
    void Report(int tipo);
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }

    std::unique_ptr<DiarioModelo> oDiario;
    TComboBox* oCboTipo = nullptr;
    TDateEdit* oDatFecha = nullptr;
    QToolButton* oBtnAnterior = nullptr;
    QToolButton* oBtnSiguiente = nullptr;
    QToolButton* oBtnNotas = nullptr;
    QPointer<TForm> oDlgPrint;  // the journal-book dialog, made once

protected:
    std::string diarioAlta() const override;
    std::int32_t fechaAlta() const override;
    // Enter in the date shows that day and goes on to the grid; it opens no entry.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void muestraFecha();
    void menuCelda(const QPoint& pos);
    bool teclas(int key, Qt::KeyboardModifiers modifiers);
    void muevete(int direccion);
};

}  // namespace tallyra
