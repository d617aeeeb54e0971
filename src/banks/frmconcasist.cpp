// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "banks/frmconcasist.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "banks/norma43.h"
#include "banks/reglas.h"
#include "core/date.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "scripting/scrconv.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// The amount picture used for the movement's amount, the extract's amounts and the account's
// balance.
constexpr const char* kPicImporte = "@E 999,999,999.99";

// Every field of the movement's detail is read-only; ancho is its minimum width in pixels.
QLineEdit* dato(QWidget* parent, int ancho = 110) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMinimumWidth(ancho);
    return e;
}

// The movement's fields from what the script handed over: a record object
// (or hash) with the movement's field names, or the row itself.
DataSet::Row movimientoDe(const Value& v) {
    DataSet::Row m;
    const Record r = scripting::recordOf(v);
    // With a record, each field of the movements' structure is read by name, so the row comes out
    // in that structure's order. An array is taken as the row as it is, and anything else gives an
    // empty row.
    if (!r.empty()) {
        for (const FieldDef& f : estructuraMovimientos()) m.push_back(r.FieldGet(f.name));
    } else if (v.deref().isArray()) {
        for (const Value& x : v.deref().items()) m.push_back(x.deref());
    }
    return m;
}

// Multi-line text is shown on one line. CRLF pairs are replaced first so they become one space,
// not two; then single line feeds are replaced and the ends trimmed.
QString unaLinea(const std::string& s) {
    QString t = toQString(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

}  // namespace

TFrmConcAsist::TFrmConcAsist(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    // An assistant that chooses: it keeps nothing.
    lWatchAll = false;
    SetCaption(ansi(u8"Asistente de conciliación"));
    nHelpId = kHelpId;
    // Without a connected server there is no model: Run returns false at once and the browses get
    // no data set.
    if (OSRV && OSRV->EstaConectado()) oModelo = std::make_unique<ConciliacionAsistida>(*OSRV);
}

TFrmConcAsist::~TFrmConcAsist() {
    // The member model, which owns the shown data sets, is destroyed before the base form deletes
    // its child browses. Detaching here keeps the browses from pointing at freed data sets.
    if (oBrwMovim) oBrwMovim->SetDataSet(nullptr);
    if (oBrwExtracto) oBrwExtracto->SetDataSet(nullptr);
}

void TFrmConcAsist::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gm = new QGroupBox("Detalle del movimiento bancario a conciliar", this);
    auto* g = new QGridLayout(gm);
    oFecha = dato(gm, 90);
    oDocumento = dato(gm);
    oReferencia1 = dato(gm);
    oReferencia2 = dato(gm, 140);
    oTipo = dato(gm, 30);
    oImporte = dato(gm, 120);
    oImporte->setAlignment(Qt::AlignRight);
    QFont negrita = oImporte->font();
    negrita.setBold(true);
    oImporte->setFont(negrita);
    oImporte->setStyleSheet(QStringLiteral("color: #0000ff"));
    oConcepto1 = dato(gm, 300);
    oConcepto2 = dato(gm, 300);
    auto rotulo = [gm](const char* t) { return new QLabel(QString::fromLatin1(t), gm); };
    g->addWidget(rotulo("Fecha"), 0, 0);
    g->addWidget(rotulo("Documento"), 0, 1);
    g->addWidget(rotulo("Referencia 1"), 0, 2);
    g->addWidget(rotulo("Referencia 2"), 0, 3);
    g->addWidget(rotulo("Tipo"), 0, 4);
    g->addWidget(rotulo("Importe"), 0, 5);
    g->addWidget(oFecha, 1, 0);
    g->addWidget(oDocumento, 1, 1);
    g->addWidget(oReferencia1, 1, 2);
    g->addWidget(oReferencia2, 1, 3);
    g->addWidget(oTipo, 1, 4);
    g->addWidget(oImporte, 1, 5);
    g->addWidget(rotulo("Concepto 1"), 2, 0);
    g->addWidget(oConcepto1, 2, 1, 1, 5);
    g->addWidget(rotulo("Concepto 2"), 3, 0);
    g->addWidget(oConcepto2, 3, 1, 1, 5);
    v->addWidget(gm);

    auto* gc = new QGroupBox("Movimientos encontrados por el mismo importe", this);
    auto* vc = new QVBoxLayout(gc);
    oBrwMovim = new TBrowse(gc);
    oBrwMovim->SetReadOnly(true);
    oBrwMovim->SetSortable(true);
    if (oModelo) oBrwMovim->SetDataSet(&oModelo->oRsMovim);
    oBrwMovim->SetColumns({fieldColumn("Fecha", "Fecha", 85), fieldColumn("Cuenta", "Cuenta", 95),
                           fieldColumn(ansi(u8"Descripción"), "Concepto", 320),
                           fieldColumn("Tipo", "Tipo", 40, Qt::AlignCenter),
                           fieldColumn("Vencimiento", "FecVencim", 85)});
    oBrwMovim->setMinimumSize(660, 120);
    // Moving through the candidates recomputes the selection and the extract shown below.
    oBrwMovim->OnChange = [this] { Selecciona(); };
    vc->addWidget(oBrwMovim);
    v->addWidget(gc, 1);

    auto* ge = new QGroupBox("Extracto anual de la cuenta seleccionada", this);
    auto* ve = new QVBoxLayout(ge);
    auto* hn = new QHBoxLayout;
    oNombre = new QLabel(ge);
    oSaldo = new QLabel(ge);
    hn->addWidget(new QLabel("Nombre:", ge));
    hn->addWidget(oNombre, 1);
    hn->addWidget(new QLabel("Saldo:", ge));
    hn->addWidget(oSaldo);
    ve->addLayout(hn);
    oBrwExtracto = new TBrowse(ge);
    oBrwExtracto->SetReadOnly(true);
    if (oModelo) oBrwExtracto->SetDataSet(&oModelo->oRsExtracto);
    // The "Conciliado" column shows no text; its tick comes from the row's PUNTEO field.
    BrowseColumn importe = fieldColumn("Importe", "IMPORTE", 110);
    importe.cPicture = kPicImporte;
    BrowseColumn conciliado = fieldColumn("Conciliado", "", 75, Qt::AlignCenter);
    const QIcon tick = style()->standardIcon(QStyle::SP_DialogApplyButton);
    conciliado.bData = [](const DataSet::Row&) { return Value::text(""); };
    conciliado.bImage = [tick, this](const DataSet::Row& r) {
        // FieldPos is treated as 1-based with 0 for not found, so p - 1 indexes the row. A missing
        // field or a missing model shows no tick.
        const int p = oModelo ? oModelo->oRsExtracto.FieldPos("PUNTEO") : 0;
        return p > 0 && r[static_cast<std::size_t>(p - 1)].deref().asLogical() ? tick : QIcon();
    };
    oBrwExtracto->SetColumns({fieldColumn("Fecha", "FECHA", 85), fieldColumn(ansi(u8"Descripción"), "CONCEPTO", 300),
                              fieldColumn("Tipo", "TIPO", 40, Qt::AlignCenter), importe, conciliado});
    oBrwExtracto->setMinimumSize(660, 140);
    ve->addWidget(oBrwExtracto, 1);
    v->addWidget(ge, 1);

    auto* h = new QHBoxLayout;
    h->addStretch(1);
    oBtnOk = new QPushButton("&Aceptar", this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton("&Cancelar", this);
    oBtnCancel->setAutoDefault(false);
    h->addWidget(oBtnOk);
    h->addWidget(oBtnCancel);
    v->addLayout(h);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { End(kResultOk); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmConcAsist::muestraMovimiento(const Value& movimiento) {
    const DataSet::Row m = movimientoDe(movimiento);
    // A value that is neither a record nor an array leaves the fields as they were.
    if (m.empty()) return;
    const std::int32_t fecha = fechaMov(m, mov::FECHAOP);
    // An empty date shows as an empty field rather than as a formatted empty date.
    oFecha->setText(fecha == kEmptyDay ? QString() : toQString(displayText(Value::date(fecha))));
    // The formatted numbers are padded, so trimmed removes the surrounding spaces.
    oDocumento->setText(toQString(displayText(Value::number(numeroMov(m, mov::DOCUM), 10, 0))).trimmed());
    oReferencia1->setText(toQString(displayText(Value::number(numeroMov(m, mov::REFER1), 12, 0))).trimmed());
    oReferencia2->setText(unaLinea(textoMov(m, mov::REFER2)));
    oTipo->setText(toQString(textoMov(m, mov::ENTSAL)));
    oImporte->setText(toQString(displayText(Value::number(numeroMov(m, mov::IMPORTE), 14, 2), kPicImporte)).trimmed());
    oConcepto1->setText(unaLinea(textoMov(m, mov::CONCEPTO1)));
    oConcepto2->setText(unaLinea(textoMov(m, mov::CONCEPTO2)));
}

bool TFrmConcAsist::Run(const Rows& candidatos, const Value& movimiento, std::string& cuenta, std::int64_t& id) {
    if (!oModelo) return false;
    EnsureCreated();
    // If the candidates fail to load, Run returns false without showing the dialog.
    if (!oModelo->Carga(candidatos)) return false;
    // Recording the count after the load means Selecciona refreshes the extract again only if its
    // own call leaves a different count.
    extractos_ = oModelo->nExtractos;
    oBrwExtracto->Refresh();
    oBrwMovim->Refresh();
    Selecciona();
    muestraMovimiento(movimiento);
    oBrwMovim->setFocus();
    // Accepting with no movement selected (nId 0) counts as cancelled, and the references stay
    // untouched.
    if (ShowModal() != kResultOk || oModelo->nId == 0) return false;
    cCuenta = cuenta = oModelo->cCuenta;
    nId = id = oModelo->nId;
    return true;
}

void TFrmConcAsist::Selecciona() {
    if (!oModelo) return;
    oModelo->Selecciona();
    // The extract browse is refreshed and returned to its first row only when the model's extract
    // count differs from the last one seen; otherwise its position is kept.
    if (oModelo->nExtractos != extractos_) {
        extractos_ = oModelo->nExtractos;
        oBrwExtracto->Refresh();
        oBrwExtracto->GoTop();
    }
    // cCuenta and nId follow the selection on every move, so they hold the last selection even
    // when the dialog is cancelled.
    cCuenta = oModelo->cCuenta;
    nId = oModelo->nId;
    oNombre->setText(toQString(oModelo->cNombre));
    oSaldo->setText(toQString(displayText(Value::number(oModelo->nSaldo, 14, 2), kPicImporte)).trimmed());
}

namespace {

class AsistenteDeBancos : public AsistenteConciliacion {
public:
    bool Run(const Rows& candidatos, const Value& movimiento, std::string& cuenta, std::int64_t& id) override {
        // With no candidates there is nothing to choose, so no dialog is shown.
        if (candidatos.empty()) return false;
        // The dialog is a local object destroyed when Run returns. Its owner is the active window,
        // or the main form when there is none, as the constructor decides.
        TFrmConcAsist dlg(QApplication::activeWindow());
        return dlg.Run(candidatos, movimiento, cuenta, id);
    }
};

}  // namespace

void instalaAsistenteConciliacion() {
    // A function-local static keeps the pointer given to setAsistenteConciliacion valid for the
    // rest of the program; calling this again registers the same object.
    static AsistenteDeBancos asistente;
    setAsistenteConciliacion(&asistente);
}

}  // namespace tallyra
