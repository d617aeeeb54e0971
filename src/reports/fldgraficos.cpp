/*
 * Draws one of four accounting charts and sends the chart shown to a printer, a preview or a PDF
 * file. A combo picks the kind, a stacked widget shows that kind's options, and GenGraf sends
 * control to the matching builder. The builders get data from graficoCuenta, graficoAgrupacion or
 * graficoGrupos and build a QChart with dibujaMensual or chartGrupos. muestra then swaps the chart
 * into the view, while oculta hides the view when there is no data. oChartActual holds the chart
 * on screen and is null after oculta. Report and pinta print whatever the view holds.
 */
#include "reports/fldgraficos.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPageLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportprint.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "reports/frmlibros.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Turns a UTF-8 literal into the program's ansi string and then into a QString, so accented
// captions go through the same conversion as other text.
QString q(const char8_t* s) { return toQString(ansi(s)); }

// The chart colours as 32-bit ARGB values written as signed integers.
QColor argb(std::int64_t v) { return QColor::fromRgba(static_cast<QRgb>(static_cast<std::uint32_t>(v))); }
// argb keeps only the low 32 bits of each value, so a negative constant gives the same bits as its
// unsigned ARGB word, and fromRgba keeps the alpha byte.
const QColor kAzul = argb(-16776961);
const QColor kCarmesi = argb(-2354116);
const QColor kAzulOscuro = argb(-16777077);
const QColor kTurquesa = argb(-5247250);
const QColor kAzulClaro = argb(-5383962);
const QColor kPizarra = argb(-13676721);
const QColor kEncaje = argb(-133658);
const QColor kFondoTarta = argb(-2);

// The shaded look of the "3D" styles: a gradient from the colour to a darker one.
QBrush sombreado(const QColor& c, bool tresD) {
    // Flat styles get a solid brush; 3D styles get a diagonal gradient from lighter(140) to
    // darker(150) of the same colour.
    if (!tresD) return QBrush(c);
    QLinearGradient g(0, 0, 1, 1);
    // Bounding-box coordinates make (0,0)-(1,1) span each bar or slice's own rectangle, so one
    // brush fits shapes of any size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c.darker(150));
    return QBrush(g);
}

// Builds an empty chart with the given background, a bold Tahoma title at the given point size and
// a footer; the caller adds axes and series and hands it to muestra.
QChart* nuevoChart(const std::string& titulo, const QColor& fondo, int puntos) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(fondo);
    chart->setTitle(toQString(titulo));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(puntos);
    f.setBold(true);
    chart->setTitleFont(f);
    chart->setTitleBrush(kAzulOscuro);
    chart->setAnimationOptions(QChart::NoAnimation);
    // The company's name as the footer, kept at the bottom left.
    auto* pie = new QGraphicsSimpleTextItem(toQString(OSRV ? OSRV->Empresa() : std::string()), chart);
    QFont fp(QStringLiteral("Tahoma"));
    fp.setPointSize(8);
    pie->setFont(fp);
    pie->setBrush(kAzulOscuro);
    // The chart's height changes whenever the view resizes, so the footer is placed again on each
    // geometry change: 8 px from the left and 4 px above the bottom edge.
    QObject::connect(chart, &QChart::geometryChanged, chart, [chart, pie] {
        pie->setPos(8, chart->geometry().height() - pie->boundingRect().height() - 4);
    });
    return chart;
}

// QSpinBox clamps to its range, so a starting year of 0 (no OSRV) shows as 1.
QSpinBox* campoAnio(QWidget* parent, int anio) {
    auto* s = new QSpinBox(parent);
    s->setRange(1, 9999);
    s->setValue(anio);
    s->setMinimumWidth(80);
    return s;
}

}  // namespace

TFldGraficos::TFldGraficos(QWidget* parent) : TFormFolder(parent) {
    nImage = 26;
    nHelpId = kHelpId;
}

TFldGraficos::~TFldGraficos() = default;

// Stacked pages are added in the same order as the combo entries, so combo index n shows page n;
// the chart view stays hidden until the first chart is drawn.
void TFldGraficos::CreateForm() {
    SetCaption("Graficos contables");
    const int anio = OSRV ? OSRV->Periodo() : 0;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* barra = new QHBoxLayout;
    auto* lTipo = new QLabel(q(u8"Gráfico:"), this);
    oCbTipo = new QComboBox(this);
    for (const char8_t* t : {u8"Cuenta contable", u8"Cuenta de agrupación", u8"Peso de las distintas áreas de gasto",
                             u8"Peso de las distintas áreas de ingreso"})
        oCbTipo->addItem(q(t));
    lTipo->setBuddy(oCbTipo);
    oBtnCalcular = new QPushButton(QStringLiteral("&Calcular"), this);
    oBtnCalcular->setDefault(true);
    barra->addWidget(lTipo);
    barra->addWidget(oCbTipo);
    barra->addWidget(oBtnCalcular);
    barra->addStretch(1);
    v->addLayout(barra);

    oSplitter = new QSplitter(Qt::Vertical, this);
    oOpciones = new QStackedWidget(oSplitter);
    // oRadEstilo[k] is created only when estilo is true, that is, for pages 0 and 1; the pie pages
    // 2 and 3 never get a style group.
    auto grupoGrafico = [this](QWidget* parent, int k, bool estilo) {
        auto* g = new QGroupBox(q(u8"Gráfico"), parent);
        auto* l = new QHBoxLayout(g);
        if (estilo) {
            oRadEstilo[k] = new TRadioGroup(g, std::string(), std::vector<std::string>{"Lineas", "Barras"});
            // Starts on option 1; dibujaMensual draws bars only for option 2, so the page opens
            // with lines.
            oRadEstilo[k]->SetOption(1);
            l->addWidget(oRadEstilo[k]);
        }
        oChk3D[k] = new QCheckBox(QStringLiteral("3D"), g);
        oChk3D[k]->setChecked(true);
        oChkValores[k] = new QCheckBox(QStringLiteral("Valores"), g);
        oChkValores[k]->setChecked(true);
        l->addWidget(oChk3D[k]);
        l->addWidget(oChkValores[k]);
        return g;
    };
    // Sets oEdAnio[k] and oChkAnterior[k] for pages 0 and 1 only; pages 2 and 3 create their year
    // field directly and have no previous-year box.
    auto anioYAnterior = [this, anio](QWidget* parent, QGridLayout* l, int fila, int k) {
        oEdAnio[k] = campoAnio(parent, anio);
        l->addWidget(new QLabel(q(u8"Año:"), parent), fila, 0);
        l->addWidget(oEdAnio[k], fila, 1);
        oChkAnterior[k] = new QCheckBox(q(u8"Incluir año anterior"), parent);
        l->addWidget(oChkAnterior[k], fila, 2, 1, 2);
    };
    {  // 1: an account
        auto* p = new QWidget(oOpciones);
        auto* h = new QHBoxLayout(p);
        auto* g = new QGroupBox(QStringLiteral("Cuenta contable y periodo"), p);
        auto* l = new QGridLayout(g);
        oEdCodigo1 = new TEdit(g);
        oEdCodigo1->SetMaxLen(10);
        oEdCodigo1->SetUpper(true);
        // Wide enough for eleven digits plus 16 px for the frame, above the 10-character limit.
        oEdCodigo1->setFixedWidth(oEdCodigo1->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
        seleccionaAlEntrar(oEdCodigo1);
        oBtnCuenta1 = botonPuntos(g);
        oNoNombre1 = new QLabel(g);
        oNoNombre1->setMinimumWidth(240);
        azul(oNoNombre1);
        l->addWidget(new QLabel(q(u8"Código:"), g), 0, 0);
        l->addWidget(oEdCodigo1, 0, 1);
        l->addWidget(oBtnCuenta1, 0, 2);
        l->addWidget(oNoNombre1, 0, 3);
        anioYAnterior(g, l, 1, 0);
        h->addWidget(g, 1);
        h->addWidget(grupoGrafico(p, 0, true));
        oOpciones->addWidget(p);
    }
    {  // 2: a grouping account
        auto* p = new QWidget(oOpciones);
        auto* h = new QHBoxLayout(p);
        auto* g = new QGroupBox(q(u8"Cuenta de agrupación"), p);
        auto* l = new QGridLayout(g);
        oCboCuenta2 = new QComboBox(g);
        oCboCuenta2->setEditable(true);
        oCboCuenta2->setInsertPolicy(QComboBox::NoInsert);
        oCboCuenta2->setMinimumWidth(320);
        if (OSRV)
            for (const std::string& c : OSRV->ArrayCuentasAgrupacion()) oCboCuenta2->addItem(toQString(c));
        // Typed text matches a grouping account anywhere in its entry, not only at the start.
        oCboCuenta2->completer()->setFilterMode(Qt::MatchContains);
        oCboCuenta2->completer()->setCompletionMode(QCompleter::PopupCompletion);
        // No grouping is selected at first, so ChartCuentaAgrup returns on the empty text until
        // the user picks one.
        oCboCuenta2->setCurrentIndex(-1);
        l->addWidget(oCboCuenta2, 0, 0, 1, 4);
        anioYAnterior(g, l, 1, 1);
        h->addWidget(g, 1);
        h->addWidget(grupoGrafico(p, 1, true));
        oOpciones->addWidget(p);
    }
    for (int k = 2; k <= 3; ++k) {  // 3 and 4: expense and income groups
        auto* p = new QWidget(oOpciones);
        auto* h = new QHBoxLayout(p);
        auto* g = new QGroupBox(QStringLiteral("Periodo"), p);
        auto* l = new QGridLayout(g);
        oEdAnio[k] = campoAnio(g, anio);
        l->addWidget(new QLabel(q(u8"Año:"), g), 0, 0);
        l->addWidget(oEdAnio[k], 0, 1);
        h->addWidget(g, 1);
        h->addWidget(grupoGrafico(p, k, false));
        oOpciones->addWidget(p);
    }
    oChartView = new QChartView(oSplitter);
    oChartView->setRenderHint(QPainter::Antialiasing);
    oChartView->setVisible(false);
    oSplitter->addWidget(oOpciones);
    oSplitter->addWidget(oChartView);
    // The chart takes all extra height; the options pane keeps its natural size.
    oSplitter->setStretchFactor(1, 1);
    v->addWidget(oSplitter, 1);

    // Changing the kind only switches the page and hides the old chart; nothing is drawn until
    // Calcular or an option change.
    connect(oCbTipo, &QComboBox::currentIndexChanged, this, [this] { CbTipoChange(); });
    connect(oBtnCalcular, &QPushButton::clicked, this, [this] { RunAction("BtnCalcularClick", [this] { BtnCalcularClick(); }); });
    new FieldLeave(oEdCodigo1, nullptr, [this] { RunAction("EdCodigo1Exit", [this] { EdCodigo1Exit(); }); });
    connect(oBtnCuenta1, &QPushButton::clicked, this, [this] { RunAction("BtnCuenta1Click", [this] { BtnCuenta1Click(); }); });
    // Every option widget redraws through GenGraf, which reads the combo's current kind, so a
    // change always draws the chart of the visible page.
    auto redibuja = [this] { RunAction("GenGraf", [this] { GenGraf(); }); };
    connect(oCboCuenta2, &QComboBox::activated, this, redibuja);
    // All four pages have year, 3D and Valores widgets, but only pages 0 and 1 have the
    // previous-year box and style group, hence the second loop stops at 2.
    for (int k = 0; k < 4; ++k) {
        connect(oEdAnio[k], &QSpinBox::editingFinished, this, redibuja);
        connect(oChk3D[k], &QCheckBox::toggled, this, redibuja);
        connect(oChkValores[k], &QCheckBox::toggled, this, redibuja);
    }
    for (int k = 0; k < 2; ++k) {
        connect(oChkAnterior[k], &QCheckBox::toggled, this, redibuja);
        // Moving between the two style options toggles button 2 either way, so this one connection
        // catches both directions.
        connect(oRadEstilo[k]->button(2), &QRadioButton::toggled, this, redibuja);
    }
    oEdCodigo1->setFocus();
}

void TFldGraficos::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // The explorer bar is filled only while this page sits inside the main window.
    if (!main || !main->oExpBar || window() != main) return;
    // The maintenance list is emptied because the chart page has no records to edit.
    main->oExpBar->oOpManten->Clear();
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    r->AddItem("Pre&visualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// The combo index 0..3 is cast to the enum after adding one, so the entry order in CreateForm must
// match the enum's numbering.
TipoGrafico TFldGraficos::Tipo() const { return static_cast<TipoGrafico>(oCbTipo->currentIndex() + 1); }

void TFldGraficos::GenGraf() {
    switch (Tipo()) {
    case TipoGrafico::Cuenta: ChartCuentaContable(); break;
    case TipoGrafico::Agrupacion: ChartCuentaAgrup(); break;
    case TipoGrafico::Gastos: ChartGastos(); break;
    case TipoGrafico::Ingresos: ChartIngresos(); break;
    }
}

void TFldGraficos::CbTipoChange() {
    oOpciones->setCurrentIndex(oCbTipo->currentIndex());
    oculta();
}

// An empty field is left alone. Otherwise the typed code goes through cuentaTecleada and
// BUSCACUENTA. A found account shows its name and is drawn at once; an unknown one clears both the
// code and the name.
void TFldGraficos::EdCodigo1Exit() {
    std::string codigo = allTrim(oEdCodigo1->GetText());
    if (codigo.empty()) return;
    codigo = cuentaTecleada(codigo);
    std::string nombre;
    double saldo = 0;
    if (BUSCACUENTA(codigo, nombre, saldo)) {
        oEdCodigo1->SetText(codigo);
        oNoNombre1->setText(toQString(nombre));
        GenGraf();
    } else {
        oEdCodigo1->SetText("");
        oNoNombre1->clear();
    }
}

void TFldGraficos::BtnCuenta1Click() {
    std::string codigo = allTrim(oEdCodigo1->GetText()), nombre;
    double saldo = 0;
    // Unlike leaving the field, this lookup passes true and does not draw; the chart waits for
    // Calcular or for focus to leave the field.
    if (BUSCACUENTA(codigo, nombre, saldo, true)) {
        oEdCodigo1->SetText(codigo);
        oNoNombre1->setText(toQString(nombre));
    }
    oEdCodigo1->setFocus();
}

// The title data uses the name label's text, so the name should already have been found by
// EdCodigo1Exit or BtnCuenta1Click.
void TFldGraficos::ChartCuentaContable() {
    if (!OSRV) return;
    std::string codigo = allTrim(oEdCodigo1->GetText());
    if (codigo.empty()) return;
    std::optional<GraficoMensual> g = graficoCuenta(*OSRV, codigo, fromQString(oNoNombre1->text()),
                                                    oEdAnio[0]->value(), oChkAnterior[0]->isChecked());
    // No data hides the view rather than leaving the previous account's chart on screen.
    if (!g) return oculta();
    dibujaMensual(*g, 0);
}

void TFldGraficos::ChartCuentaAgrup() {
    if (!OSRV) return;
    std::string texto = allTrim(fromQString(oCboCuenta2->currentText()));
    // Text for which prefijoAgrupacion gives nothing is ignored, and the previous chart stays
    // visible.
    if (texto.empty() || prefijoAgrupacion(texto).empty()) return;
    std::optional<GraficoMensual> g =
        graficoAgrupacion(*OSRV, texto, oEdAnio[1]->value(), oChkAnterior[1]->isChecked());
    if (!g) return oculta();
    dibujaMensual(*g, 1);
}

// k is the options page (0 or 1) whose 3D, Valores and style widgets apply; only these two pages
// have oRadEstilo.
void TFldGraficos::dibujaMensual(const GraficoMensual& g, int k) {
    const bool tresD = oChk3D[k]->isChecked(), valores = oChkValores[k]->isChecked();
    const bool barras = oRadEstilo[k]->GetOption() == 2;
    QChart* chart = nuevoChart(g.titulo, kTurquesa, 9);
    chart->setPlotAreaBackgroundVisible(true);
    QLinearGradient fondo(0, 0, 0, 1);
    fondo.setCoordinateMode(QGradient::ObjectBoundingMode);
    fondo.setColorAt(0, kAzulClaro.lighter(115));
    fondo.setColorAt(1, kAzulClaro);
    chart->setPlotAreaBackgroundBrush(fondo);

    QStringList meses;
    for (const char* m : mesesGrafico()) meses << QString::fromLatin1(m);
    auto* ejeX = new QBarCategoryAxis;
    ejeX->append(meses);
    auto* ejeY = new QValueAxis;
    ejeY->setTickCount(11);
    ejeY->setLabelFormat(QStringLiteral("%.0f"));
    ejeY->setTitleText(toQString(g.unidad()));
    for (QAbstractAxis* e : std::initializer_list<QAbstractAxis*>{ejeX, ejeY}) {
        e->setLabelsBrush(kAzulOscuro);
        e->setLinePenColor(kPizarra);
        QPen rejilla(kPizarra);
        rejilla.setStyle(Qt::DotLine);
        e->setGridLinePen(rejilla);
    }
    chart->addAxis(ejeX, Qt::AlignBottom);
    chart->addAxis(ejeY, Qt::AlignLeft);

    // The legend text holds both series' names separated by '*'; value() gives an empty name when
    // the second part is missing.
    const QStringList leyenda = toQString(g.leyenda()).split(QLatin1Char('*'));
    struct Serie {
        const std::array<double, 12>* valores;
        QColor color;
        QString nombre;
    };
    std::vector<Serie> series{{&g.actual, kAzul, leyenda.value(0)}};
    if (g.incluyeAnterior) series.push_back({&g.anterior, kCarmesi, leyenda.value(1)});
    // Both limits start at 0, so the axis always includes zero. For values 50..200 the range is
    // 0..220 before nice numbers; for -30..100 the margin is 13 and the range is -43..113.
    double minimo = 0, maximo = 0;
    for (const Serie& s : series)
        for (double x : *s.valores) {
            minimo = std::min(minimo, x);
            maximo = std::max(maximo, x);
        }
    // All-equal values (for example all zero) would give an empty range, so one unit is added on
    // top.
    if (maximo == minimo) maximo = minimo + 1;
    // Room above the highest value (and below the lowest) for the value labels.
    const double margen = (maximo - minimo) * 0.1;
    // The 10% margin is added only on the side where values go past zero, leaving room for labels
    // outside the bar ends.
    ejeY->setRange(minimo < 0 ? minimo - margen : minimo, maximo > 0 ? maximo + margen : maximo);
    ejeY->applyNiceNumbers();

    if (barras) {
        auto* bs = new QBarSeries;
        for (const Serie& s : series) {
            auto* set = new QBarSet(s.nombre);
            for (double x : *s.valores) *set << x;
            set->setColor(s.color);
            set->setBrush(sombreado(s.color, tresD));
            set->setBorderColor(s.color.darker(130));
            set->setLabelColor(kAzulOscuro);
            bs->append(set);
        }
        bs->setLabelsVisible(valores);
        bs->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        bs->setLabelsFormat(QStringLiteral("@value"));
        chart->addSeries(bs);
        bs->attachAxis(ejeX);
        bs->attachAxis(ejeY);
    } else {
        for (const Serie& s : series) {
            auto* ls = new QLineSeries;
            ls->setName(s.nombre);
            // Line points use the month index 0..11 as x, which the category axis places on the
            // matching month label.
            for (int m = 0; m < 12; ++m) ls->append(m, (*s.valores)[static_cast<std::size_t>(m)]);
            QPen pen(s.color);
            // For lines, the 3D option only makes the pen thicker, 4 px instead of 2.
            pen.setWidth(tresD ? 4 : 2);
            ls->setPen(pen);
            ls->setPointsVisible(true);
            ls->setPointLabelsVisible(valores);
            ls->setPointLabelsFormat(QStringLiteral("@yPoint"));
            ls->setPointLabelsColor(kAzulOscuro);
            chart->addSeries(ls);
            ls->attachAxis(ejeX);
            ls->attachAxis(ejeY);
        }
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont fl = chart->legend()->font();
    fl.setBold(true);
    chart->legend()->setFont(fl);
    muestra(chart);
}

void TFldGraficos::chartGrupos(bool gastos) {
    if (!OSRV) return;
    // Page 2 holds the expense options and page 3 the income options, matching the combo order.
    const int k = gastos ? 2 : 3;
    std::optional<GraficoTarta> t = graficoGrupos(*OSRV, oEdAnio[k]->value(), gastos);
    if (!t) return oculta();
    const bool tresD = oChk3D[k]->isChecked(), valores = oChkValores[k]->isChecked();
    QChart* chart = nuevoChart(t->titulo, kFondoTarta, 10);
    auto* serie = new QPieSeries;
    // Slices cycle through these ten colours, so the eleventh group reuses the first colour.
    static const QColor paleta[] = {QColor(65, 105, 225), QColor(220, 20, 60),  QColor(50, 205, 50),
                                    QColor(255, 165, 0),  QColor(147, 112, 219), QColor(0, 206, 209),
                                    QColor(255, 215, 0),  QColor(205, 92, 92),  QColor(46, 139, 87),
                                    QColor(210, 105, 30)};
    for (std::size_t i = 0; i < t->nombres.size(); ++i) {
        QPieSlice* s = serie->append(toQString(t->nombres[i]), t->valores[i]);
        s->setBrush(sombreado(paleta[i % std::size(paleta)], tresD));
        s->setLabelVisible(valores);
    }
    serie->setPieSize(0.7);
    // Percentages depend on the total of all slices, so labels are set in a second pass after
    // every slice is appended; 30 out of 120 reads "name (25.0 %)".
    for (QPieSlice* s : serie->slices())
        s->setLabel(valores ? QStringLiteral("%1 (%2 %)").arg(s->label()).arg(s->percentage() * 100, 0, 'f', 1)
                            : s->label());
    chart->addSeries(serie);
    QLegend* l = chart->legend();
    l->setAlignment(Qt::AlignRight);
    l->setBackgroundVisible(true);
    l->setBrush(kEncaje);
    l->setLabelColor(kAzul);
    // The legend names the groups alone (the slices may carry their share).
    const QList<QLegendMarker*> marcas = l->markers(serie);
    // Markers are renamed only up to the smaller of the marker and name counts, so a size mismatch
    // cannot index past either list.
    for (qsizetype i = 0; i < marcas.size() && i < static_cast<qsizetype>(t->nombres.size()); ++i)
        marcas[i]->setLabel(toQString(t->nombres[static_cast<std::size_t>(i)]));
    muestra(chart);
}

// The view gives up its old chart without deleting it, so the old chart is freed here, and only
// after the new one is set so the view never holds a freed chart.
void TFldGraficos::muestra(QChart* chart) {
    QChart* anterior = oChartView->chart();
    oChartView->setChart(chart);
    delete anterior;
    oChartActual = chart;
    oChartView->setVisible(true);
}

// The hidden chart stays owned by the view and is deleted at the next muestra; only oChartActual
// is cleared.
void TFldGraficos::oculta() {
    oChartView->setVisible(false);
    oChartActual = nullptr;
}

void TFldGraficos::pinta(QPrinter& printer) {
    QPainter painter(&printer);
    QRect pagina = painter.viewport();
    QSize tam = oChartView->size();
    // A view that is hidden or not laid out reports a tiny size, so a 1000x640 shape is used
    // instead.
    if (tam.width() < 200 || tam.height() < 150) tam = QSize(1000, 640);
    // The chart keeps its proportions, as large as the page allows.
    QSize destino = tam.scaled(pagina.size(), Qt::KeepAspectRatio);
    // The chart is centred across the page and kept at the top; a 1000x640 view on a 10000x7000
    // page becomes 10000x6400 at x offset 0.
    QRect r(QPoint(pagina.x() + (pagina.width() - destino.width()) / 2, pagina.y()), destino);
    oChartView->render(&painter, r);
}

void TFldGraficos::Report(bool preview) {
    if (!Dibujado()) {
        interaction().warning(ansi(u8"Gráfico aún no instanciado. Imposible continuar."), "");
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tallyra Local - ") + oChartActual->title());
    printer.setPageOrientation(QPageLayout::Landscape);
    // A preset PDF file takes precedence over both printing and preview, with no dialog.
    if (!cFicheroPdf.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(toQString(cFicheroPdf));
        pinta(printer);
        return;
    }
    const std::string impresora = mainForm() ? mainForm()->cPrinter : std::string();
    // When printing goes to PDF, a print request asks for a file name; an empty answer cancels,
    // while a preview still goes on to the dialog.
    if (!preview && printsToPdf(impresora)) {
        // No printer: the chart goes to the PDF file the user names.
        std::string fichero = askPdfFile(fromQString(printer.docName()), this);
        if (fichero.empty()) return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(toQString(fichero));
        pinta(printer);
        return;
    }
    // The PDF pseudo-printer's name is never passed to QPrinter; the system default is used
    // instead.
    if (!impresora.empty() && impresora != kPdfPrinter) printer.setPrinterName(toQString(impresora));
    if (preview) {
        QPrintPreviewDialog dlg(&printer, this);
        // The preview dialog asks for a repaint whenever it needs one, for example after a page
        // setup change, and each request redraws through pinta.
        connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { pinta(*p); });
        dlg.exec();
    } else {
        pinta(printer);
    }
}

}  // namespace tallyra
