#include "banks/fldconceptosbancos.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "banks/bancos.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"

namespace tallyra {

namespace {

std::string texto(const Value& v) { return v.isText() ? v.asText() : std::string(); }

}  // namespace

// TFldConceptosBancos -------------------------------------------------------------------------

TFldConceptosBancos::TFldConceptosBancos(QWidget* parent) : TFldMaestro(parent) { nHelpId = kHelpId; }

void TFldConceptosBancos::CreateForm() {
    SetCaption("Conceptos bancarios");
    oRSMain = &oRSConceptos;
    if (DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr) oRSConceptos.OpenTable(*c, "ConceptosBancarios");
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSConceptos);
    oBrowse->SetSortable(true);
    oBrowse->SetAlternateColor(kClrBrwSelectAlternate);
    oBrowse->SetColumns({fieldColumn(ansi(u8"Código"), "Codigo", 70, Qt::AlignCenter),
                         fieldColumn("Nombre", "Nombre", 420)});
}

void TFldConceptosBancos::AddRecord() { altaConDialogo<TFrmConceptosBancos>(*this, oRSConceptos); }

void TFldConceptosBancos::EditRecord() { edicionConDialogo<TFrmConceptosBancos>(*this, oRSConceptos); }

void TFldConceptosBancos::DeleteRecord() {
    if (SOLOLECTURA()) return;
    if (oRSConceptos.RecCount() == 0 || oRSConceptos.Eof()) return;
    borraFila(oRSConceptos, ansi(u8"¿Desea suprimir el concepto bancario seleccionado?"));
}

void TFldConceptosBancos::SetDefault() {
    estableceDefecto(*this, oRSConceptos,
                     ansi(u8"A través de esta opción se establecen los actuales conceptos bancarios como conceptos "
                          u8"por defecto para nuevas empresas"));
}

std::unique_ptr<TReport> TFldConceptosBancos::Informe() {
    DataSet& ds = oRSConceptos;
    auto rep = informeListado(*this, ds, "Listado de conceptos bancarios");
    rep->addColumn({ansi(u8"Código")}, [&ds] { return Value::text(texto(ds.FieldGet("Codigo"))); }, {}, 6).align =
        ReportAlign::Center;
    rep->addColumn({"Nombre"}, [&ds] { return Value::text(texto(ds.FieldGet("Nombre"))); }, {}, 40);
    return rep;
}

// TFrmConceptosBancos -------------------------------------------------------------------------

TFrmConceptosBancos::TFrmConceptosBancos(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Conceptos bancarios");
    nHelpId = TFldConceptosBancos::kHelpId;
}

void TFrmConceptosBancos::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCodigo = new TEdit(this, "Codigo");
    oCodigo->SetPicture("99");
    oCodigo->setFixedWidth(oCodigo->fontMetrics().horizontalAdvance(QStringLiteral("9999")) + 16);
    oCodigo->setToolTip(toQString(ansi(u8"Indique un número o letra para identificar el diario")));
    // The names of the statement standard's concepts are longer than a
    // standard description: the field takes what the column holds.
    oNombre = new TEdit(this, "Nombre");
    oNombre->SetMaxLen(60);
    oNombre->setMinimumWidth(oNombre->fontMetrics().horizontalAdvance(QString(45, QLatin1Char('x'))));
    g->addWidget(new QLabel(toQString(ansi(u8"Código:")), this), 0, 0);
    g->addWidget(oCodigo, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    g->addWidget(oNombre, 1, 1);
    v->addLayout(g);
    v->addWidget(AddOkCancelButtons());
}

bool TFrmConceptosBancos::PreAppend() {
    SetCaption("Alta de conceptos bancarios");
    return true;
}

bool TFrmConceptosBancos::PreEdit() {
    SetCaption(ansi(u8"Edición de conceptos bancarios"));
    return true;
}

void TFrmConceptosBancos::Accept() {
    if (!CheckControls()) return;
    const DataSet* ds = oRS;
    const int pos = ds ? ds->FieldPos("Codigo") : 0;
    auto existe = [ds, pos](std::string_view codigo) {
        if (pos == 0) return false;
        for (long i = 0; i < ds->viewSize(); ++i)
            if (texto(ds->viewRow(i)[static_cast<std::size_t>(pos - 1)]) == codigo) return true;
        return false;
    };
    RevisionConcepto r = revisaConcepto(oCodigo->GetText(), lAppend, existe);
    if (!r.aceptado) {
        interaction().warning(r.mensaje, "");
        oCodigo->setFocus();
        return;
    }
    oCodigo->SetText(r.codigo);
    oCodigo->StoreToField();
    TFormInput::Accept();
}

}  // namespace tallyra
