#include "reports/frmdiarioprint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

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
    // The printer name is read from the main form each time lDuplex is called, so a printer
    // changed after construction is seen; with no main form an empty name is passed.
    lDuplex = [] { return printerDuplex(mainForm() ? mainForm()->cPrinter : std::string()); };
    // Starts as a preview (2), which also sets the matching caption.
    SetTipo(2);
}

void TFrmDiarioPrint::SetTipo(int tipo) {
    nTipo = tipo;
    // 1 gives the print caption, 3 the spreadsheet caption, and any other value the preview
    // caption.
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
    // Must follow the combo's creation, since llenaDiarios reads its current index; on this first
    // call the index is -1, so journal "1" is selected.
    llenaDiarios();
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
    // Colours are the only option ticked by default.
    oChkColores->setChecked(true);
    for (QCheckBox* c : {oChkSubAsiento, oChkSubFecha, oChkSaltoFecha, oChkAsiento, oChkColores}) lo->addWidget(c);
    v->addWidget(gOpc);
    QSpinBox* numPag = nullptr;
    // grupoImpresion hands back its page spin box through numPag, which is kept in oEdNumPag for
    // BtnOKClick.
    v->addWidget(grupoImpresion(this, numPag));
    oEdNumPag = numPag;
    v->addWidget(botonesDialogo(this, oBtnOk, oBtnCancel));
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmDiarioPrint::llenaDiarios() {
    // The one chosen stays chosen; "Todos" stays last.
    const int anterior = oCboDiario->currentIndex();
    const bool todos = anterior >= 0 && anterior == static_cast<int>(aDiarios.size());
    const std::string elegido = anterior >= 0 && !todos ? aDiarios[static_cast<std::size_t>(anterior)] : "1";
    // Without a service the list holds journal "1" only.
    aDiarios = OSRV ? diariosConApuntes(*OSRV) : std::vector<std::string>{"1"};
    std::vector<std::string> items;
    for (const std::string& d : aDiarios) items.push_back(textoDiario(d));
    items.push_back("Todos");
    oCboDiario->SetItems(items);
    const auto i = std::find(aDiarios.begin(), aDiarios.end(), elegido);
    oCboDiario->setCurrentIndex(todos ? static_cast<int>(aDiarios.size())
                                      : i != aDiarios.end() ? static_cast<int>(i - aDiarios.begin()) : 0);
}

std::string TFrmDiarioPrint::textoDiario(const std::string& diario) const {
    static const std::pair<const char*, const char8_t*> kSistema[] = {
        {"A", u8"A-apertura"}, {"C", u8"C-cierre"}, {"M", u8"M-amortización"}, {"R", u8"R-regularización"}};
    for (const auto& [codigo, texto] : kSistema)
        if (diario == codigo) return ansi(texto);
    // A single-digit code is shown bare, without a catalogue lookup.
    if (diario.size() == 1 && std::isdigit(static_cast<unsigned char>(diario[0]))) return diario;
    const std::string nombre = OSRV ? OSRV->GetDiarioTipo(diario) : std::string();
    // When the catalogue has no name for the code, the code is shown alone.
    return nombre.empty() ? diario : diario + "-" + nombre;
}

void TFrmDiarioPrint::Prepara(const std::string& diario, std::int32_t desde, std::int32_t hasta) {
    // Controls must exist before the dates and journal are set.
    EnsureCreated();
    oDtFecIni->SetDate(desde);
    oDtFecFin->SetDate(hasta);
    // The daily journal's journal.
    const auto i = std::find(aDiarios.begin(), aDiarios.end(), diario);
    // A journal not in the list leaves the previous selection as it was.
    if (i != aDiarios.end()) oCboDiario->setCurrentIndex(static_cast<int>(i - aDiarios.begin()));
}

void TFrmDiarioPrint::Imprime(int tipo) {
    EnsureCreated();
    // Journals added since the dialog was made.
    llenaDiarios();
    // Set before ShowModal so the caption matches the chosen output.
    SetTipo(tipo);
    ShowModal();
}

OpcionesDiario TFrmDiarioPrint::Opciones() const {
    OpcionesDiario o;
    const int i = oCboDiario->currentIndex();
    o.todos = i == static_cast<int>(aDiarios.size());
    o.diario = i >= 0 && !o.todos ? aDiarios[static_cast<std::size_t>(i)] : std::string("1");
    o.desde = fechaRango(oDtFecIni, true);
    o.hasta = fechaRango(oDtFecFin, false);
    o.subAsiento = oChkSubAsiento->isChecked();
    o.subFecha = oChkSubFecha->isChecked();
    // A page break between dates only counts when the date subtotal is on.
    o.saltoFecha = o.subFecha && oChkSaltoFecha->isChecked();
    o.conAsiento = oChkAsiento->isChecked();
    o.colores = oChkColores->isChecked();
    // The last argument says whether the output is the spreadsheet (nTipo 3).
    opcionesDialogo(o, *this, nTipo == 3);
    return o;
}

void TFrmDiarioPrint::BtnOKClick() {
    if (!OSRV) return;
    OpcionesDiario o = Opciones();
    // Duplex is never used for the spreadsheet, and the printer is asked at click time.
    const bool duplex = nTipo != 3 && lDuplex && lDuplex();
    // Reset so only this run's printing can move the page counter.
    oSalida.impreso = false;
    int siguiente = imprimeLibroDiario(
        *OSRV, o, [this](TReport& rep) { return oSalida.Saca(this, rep, nTipo); }, duplex);
    // The next page number is written back only when the output was actually printed.
    if (oSalida.impreso && oEdNumPag) oEdNumPag->setValue(siguiente);
    End(kResultOk);
}

}  // namespace tallyra
