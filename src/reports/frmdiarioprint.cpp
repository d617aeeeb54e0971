#include "reports/frmdiarioprint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportprint.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

TFrmDiarioPrint::TFrmDiarioPrint(QWidget* owner) : TFormPrint(owner) {
    nHelpId = kHelpId;
    cLibro = kLibroDiario;
    lDuplex = [] { return printerDuplex(mainForm() ? mainForm()->cPrinter : std::string()); };
    SetTipo(2);
}

void TFrmDiarioPrint::SetTipo(int tipo) {
    nTipo = tipo;
    SetCaption(tipo == 1   ? ansi(u8"Impresión de diarios")
               : tipo == 3 ? ansi(u8"Exportación a Excel de diarios")
                           : ansi(u8"Previsualización de diarios"));
}

void TFrmDiarioPrint::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gRango = new QGroupBox(toQString(ansi(u8"Rango de impresión")), this);
    auto* l = new QGridLayout(gRango);
    oDtFecIni = new TDateEdit(gRango);
    oDtFecFin = new TDateEdit(gRango);
    oCboDiario = new TComboBox(gRango);
    oCboDiario->SetItems({"1", "2", "3", "4", "5", "6", "7", "8", "9", "A-apertura", "C-cierre", ansi(u8"M-amortización"),
                          ansi(u8"R-regularización"), "Todos"});
    int fila = 0;
    for (auto [texto, w] : {std::pair<const char*, QWidget*>{"Fecha inicial:", oDtFecIni},
                            {"Fecha final:", oDtFecFin},
                            {"Tipo de diario:", oCboDiario}}) {
        auto* lab = new QLabel(QString::fromLatin1(texto), gRango);
        lab->setBuddy(w);
        l->addWidget(lab, fila, 0);
        l->addWidget(w, fila++, 1);
    }
    v->addWidget(gRango);
    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* lo = new QVBoxLayout(gOpc);
    oChkSubAsiento = new QCheckBox(QStringLiteral("Subtotal por asiento"), gOpc);
    oChkSubFecha = new QCheckBox(QStringLiteral("Subtotal por fecha"), gOpc);
    oChkSaltoFecha = new QCheckBox(toQString(ansi(u8"Salto de página entre fechas")), gOpc);
    oChkAsiento = new QCheckBox(toQString(ansi(u8"Incluir columna de nº de asiento")), gOpc);
    oChkColores = new QCheckBox(QStringLiteral("Mostrar colores de apuntes"), gOpc);
    oChkColores->setChecked(true);
    for (QCheckBox* c : {oChkSubAsiento, oChkSubFecha, oChkSaltoFecha, oChkAsiento, oChkColores}) lo->addWidget(c);
    v->addWidget(gOpc);
    QSpinBox* numPag = nullptr;
    v->addWidget(grupoImpresion(this, numPag));
    oEdNumPag = numPag;
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmDiarioPrint::Prepara(const std::string& diario, std::int32_t desde, std::int32_t hasta) {
    EnsureCreated();
    oDtFecIni->SetDate(desde);
    oDtFecFin->SetDate(hasta);
    // The daily journal's journal is the item that starts with its code.
    for (int i = 0; i < oCboDiario->count(); ++i)
        if (fromQString(oCboDiario->itemText(i)).rfind(diario, 0) == 0 && diario != "T") {
            oCboDiario->setCurrentIndex(i);
            break;
        }
}

void TFrmDiarioPrint::Imprime(int tipo) {
    EnsureCreated();
    SetTipo(tipo);
    ShowModal();
}

OpcionesDiario TFrmDiarioPrint::Opciones() const {
    OpcionesDiario o;
    std::string item = oCboDiario->GetText();
    o.diario = item.empty() ? std::string("1") : item.substr(0, 1);
    o.desde = fechaRango(oDtFecIni, true);
    o.hasta = fechaRango(oDtFecFin, false);
    o.subAsiento = oChkSubAsiento->isChecked();
    o.subFecha = oChkSubFecha->isChecked();
    o.saltoFecha = o.subFecha && oChkSaltoFecha->isChecked();
    o.conAsiento = oChkAsiento->isChecked();
    o.colores = oChkColores->isChecked();
    opcionesDialogo(o, *this, nTipo == 3);
    return o;
}

void TFrmDiarioPrint::BtnOKClick() {
    if (!OSRV) return;
    OpcionesDiario o = Opciones();
    const bool duplex = nTipo != 3 && lDuplex && lDuplex();
    oSalida.impreso = false;
    int siguiente = imprimeLibroDiario(
        *OSRV, o, [this](TReport& rep) { return oSalida.Saca(this, rep, nTipo); }, duplex);
    if (oSalida.impreso && oEdNumPag) oEdNumPag->setValue(siguiente);
    End(kResultOk);
}

}  // namespace tallyra
