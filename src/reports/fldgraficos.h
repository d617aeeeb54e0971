// The management charts page (TFldGraficos, "Graficos"): the monthly
// movements of an account or a grouping account for a year (and the year
// before) as lines or bars, and the weight of the expense or income groups of
// a year as a pie, drawn with Qt Charts; printing and preview put the chart
// on one landscape page. The main window opens a new page each time.
#pragma once

#include <optional>
#include <string>

#include "reports/graficos.h"
#include "shell/frmfolder.h"

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;

namespace tallyra {

class TEdit;
class TRadioGroup;

class TFldGraficos : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 3050;

    explicit TFldGraficos(QWidget* parent = nullptr);
    ~TFldGraficos() override;
    void CreateForm() override;
    void SetOptionLists() override;

    // Draws the chart of the selected kind.
    void GenGraf();
    void SetData() override { GenGraf(); }
    void ChartCuentaContable();
    void ChartCuentaAgrup();
    void ChartGastos() { chartGrupos(true); }
    void ChartIngresos() { chartGrupos(false); }
    // The chart on one landscape page, previewed or printed.
    void Report(bool preview);
    void PreviewReport() override { Report(true); }
    void PrintReport() override { Report(false); }
    void BtnCalcularClick() { GenGraf(); }
    void CbTipoChange();
    void EdCodigo1Exit();
    void BtnCuenta1Click();

    TipoGrafico Tipo() const;
    // Whether a chart has been drawn (and not hidden since).
    bool Dibujado() const { return oChartActual != nullptr; }
    QChart* Chart() const { return oChartActual; }

    // Tests set it: printing and preview write this PDF file instead.
    std::string cFicheroPdf;

    QComboBox* oCbTipo = nullptr;
    QPushButton* oBtnCalcular = nullptr;
    QStackedWidget* oOpciones = nullptr;
    QSplitter* oSplitter = nullptr;
    QChartView* oChartView = nullptr;
    // Kind 1.
    TEdit* oEdCodigo1 = nullptr;
    QPushButton* oBtnCuenta1 = nullptr;
    QLabel* oNoNombre1 = nullptr;
    // Kind 2.
    QComboBox* oCboCuenta2 = nullptr;
    // Per kind (index 0 to 3): year; kinds 1 and 2: previous year, lines or bars; all: 3D and values.
    QSpinBox* oEdAnio[4]{};
    QCheckBox* oChkAnterior[2]{};
    TRadioGroup* oRadEstilo[2]{};
    QCheckBox* oChk3D[4]{};
    QCheckBox* oChkValores[4]{};

private:
    void chartGrupos(bool gastos);
    void dibujaMensual(const GraficoMensual& g, int k);
    void muestra(QChart* chart);
    void oculta();
    void pinta(QPrinter& printer);
    QChart* oChartActual = nullptr;
};

}  // namespace tallyra
