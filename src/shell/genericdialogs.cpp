/*
 * Small reusable dialogs: each builds its grid and buttons in CreateForm and ends with result 1
 * ("Aceptar") or 2 ("Cancelar"). MSGARRAY normalises the rows, fills a TFrmMsgArray through
 * SetRows, shows it modally and answers the current record number. MSGDATASET shows a caller's
 * data set in a TFrmMsgDataset and answers whether it was accepted. TFrmEmpFecRango loads the
 * company's working range from the main form's services, offers quick ranges within the fiscal
 * year and stores the range through Aceptar.
 */
#include "shell/genericdialogs.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// "Aceptar" (default, result 1) and "Cancelar" (result 2) at the lower right.
QHBoxLayout* okCancel(TForm* form, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(QStringLiteral("&Aceptar"), form);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancelar"), form);
    row->addWidget(ok);
    row->addWidget(cancel);
    // End closes the dialog with this result, which ShowModal then answers to the caller.
    QObject::connect(ok, &QPushButton::clicked, form, [form] { form->End(kResultOk); });
    QObject::connect(cancel, &QPushButton::clicked, form, [form] { form->End(kResultCancel); });
    return row;
}

// Without an owner a dialog is parented to the main form, which is null before it exists and after
// it is gone.
QWidget* ownerOrMain(QWidget* owner) { return owner ? owner : mainForm(); }

}  // namespace

// TFrmBrwSelect --------------------------------------------------------------------------

TFrmBrwSelect::TFrmBrwSelect(QWidget* owner) : TForm(ownerOrMain(owner)) {
    // A selection keeps nothing.
    lWatchAll = false;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setMinimumSize(450, 300);
}

void TFrmBrwSelect::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oBrowse = new TBrowse(this);
    oBrowse->SetHeaderHeight(40);
    oBrowse->SetAlternateColor(kClrBrwSelectAlternate);
    oBrowse->SetReadOnly(true);
    oBrowse->SetRecordSelector(false);
    oBrowse->SetSortable(true);
    oBrowse->SetDataSet(&oMemDataset);
    oBrowse->SetFilterBar(true);
    // A double-click accepts the row under it, as "Aceptar" would.
    oBrowse->OnDblClick = [this] { End(kResultOk); };
    v->addWidget(oBrowse, 1);
    v->addLayout(okCancel(this, oBtnOk, oBtnCancel));
}

// TFrmMsgArray / MSGARRAY -------------------------------------------------------------------

TFrmMsgArray::TFrmMsgArray(QWidget* owner) : TForm(ownerOrMain(owner)) {
    // A list to choose from keeps nothing.
    lWatchAll = false;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(500, 350);
}

void TFrmMsgArray::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oBrowse = new TBrowse(this);
    oBrowse->SetRecordSelector(true);
    oBrowse->SetReadOnly(true);
    oBrowse->SetDataSet(&oData);
    oBrowse->OnDblClick = [this] {
        // The read-only list hides "Aceptar", so a double-click there cannot pick a row either.
        if (oBtnOk->isVisible()) End(kResultOk);
    };
    v->addWidget(oBrowse, 1);
    v->addLayout(okCancel(this, oBtnOk, oBtnCancel));
}

void TFrmMsgArray::SetRows(const Value& rows, const std::vector<std::string>& titles,
                           const std::vector<std::string>& pictures) {
    // Builds the controls first; oBrowse is only created in CreateForm and is used below.
    EnsureCreated();
    ArrayColumns c = arrayColumns(rows, titles);
    // Pictures pair with columns by position: extra pictures are ignored, and columns beyond the
    // list keep none.
    for (std::size_t i = 0; i < c.columns.size() && i < pictures.size(); ++i) c.columns[i].cPicture = pictures[i];
    oData.SetStructure(std::move(c.fields));
    // The grid pads short rows to its columns: on a copy, the caller's rows stay as they are.
    std::vector<Value> copy;
    // Rows that are not an array leave the data set empty.
    if (rows.deref().isArray()) {
        copy.reserve(rows.deref().items().size());
        for (const Value& row : rows.deref().items())
            copy.push_back(row.deref().isArray() ? Value::array(row.deref().items()) : row);
    }
    oData.OpenArray(Value::array(std::move(copy)));
    oBrowse->SetColumns(std::move(c.columns));
    // Every column in view (a file's balances are at the right end); a
    // window wider than the screen is fitted to it when shown.
    oBrowse->setMinimumWidth(oBrowse->ColumnsWidth());
    // Starts with the first row current, so "Aceptar" without a move answers row 1.
    oData.GoTop();
}

int MSGARRAY(Value rows, const std::vector<std::string>& titles, std::string_view title, bool readOnly,
             const std::vector<std::string>& pictures) {
    const Value& a = rows.deref();
    // A value that is not an array is refused with the same message as an empty one.
    if (!a.isArray() || a.items().empty()) {
        interaction().info("Matriz sin datos, imposible continuar", "");
        return 0;
    }
    std::vector<Value>& items = a.items();
    // Decided by the first row alone: when it is not an array, every item, array or not, is
    // wrapped in a one-element row; when it is, rows are left as they are.
    if (!items.front().deref().isArray())
        for (Value& item : items) item = Value::array({item});
    TFrmMsgArray dlg(mainForm());
    dlg.SetCaption(title);
    dlg.SetRows(a, titles, pictures);
    if (readOnly) {
        dlg.oBtnOk->hide();
        dlg.oBtnCancel->setText(QStringLiteral("Cerrar"));
    }
    if (dlg.ShowModal() != kResultOk) return 0;
    // The current record number is the answer; picking the third row answers 3.
    return static_cast<int>(dlg.oData.RecNo());
}

// TFrmMsgDataset / MSGDATASET --------------------------------------------------------------------

TFrmMsgDataset::TFrmMsgDataset(QWidget* owner, DataSet* ds) : TForm(ownerOrMain(owner)), oDataSet(ds) {
    // A list to choose from keeps nothing.
    lWatchAll = false;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(600, 400);
}

void TFrmMsgDataset::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oBrowse = new TBrowse(this);
    oBrowse->SetHeaderHeight(36);
    oBrowse->SetSortable(true);
    oBrowse->SetReadOnly(true);
    oBrowse->SetDataSet(oDataSet);
    // The columns follow the data set's own fields.
    oBrowse->ColumnsFromFields();
    oBrowse->SetFilterBar(true);
    v->addWidget(oBrowse, 1);
    v->addLayout(okCancel(this, oBtnOk, oBtnCancel));
}

bool MSGDATASET(DataSet& ds, std::string_view title) {
    TFrmMsgDataset dlg(mainForm(), &ds);
    dlg.SetCaption(title);
    return dlg.ShowModal() == kResultOk;
}

// TFrmEmpFecRango ----------------------------------------------------------------------------------

TFrmEmpFecRango::TFrmEmpFecRango(QWidget* owner) : TForm(ownerOrMain(owner)) {
    SetCaption("Rango de trabajo en empresa activa");
    nHelpId = 1020;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmEmpFecRango::CreateForm() {
    // Without a main form or services the year is 0, and every date the links set falls in year 0.
    ShellServices* srv = mainForm() ? mainForm()->services() : nullptr;
    year_ = srv ? srv->Periodo() : 0;
    auto* v = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Rango de fechas"), this);
    auto* g = new QGridLayout(group);
    oFecIni = new TDateEdit(group);
    oFecFin = new TDateEdit(group);
    g->addWidget(new QLabel(QStringLiteral("Desde:"), group), 0, 0);
    g->addWidget(oFecIni, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Hasta:"), group), 1, 0);
    g->addWidget(oFecFin, 1, 1);
    // Each link goes in column 2 beside the date rows and calls its member function on this
    // dialog.
    auto link = [&](const std::string& text, int row, void (TFrmEmpFecRango::*action)()) {
        auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(toQString(text)), group);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(l, &QLabel::linkActivated, this, [this, action] { (this->*action)(); });
        g->addWidget(l, row, 2);
    };
    link(ansi(u8"Año completo"), 0, &TFrmEmpFecRango::AnioCompleto);
    link("Excluir primer trimestre", 1, &TFrmEmpFecRango::ExcluirPrimerTrimestre);
    link("Excluir primer semestre", 2, &TFrmEmpFecRango::ExcluirPrimerSemestre);
    link(ansi(u8"Sólo cuarto trimestre"), 3, &TFrmEmpFecRango::SoloCuartoTrimestre);
    v->addWidget(group);
    QPushButton *ok = nullptr, *cancel = nullptr;
    v->addLayout(okCancel(this, ok, cancel));
    oBtnOk = ok;
    // Drops the closing that okCancel connected, so "Aceptar" first checks and stores the dates
    // and closes only when they are valid and stored.
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { Aceptar(); });
    // The range is written into the company: as in the edit dialogs, a
    // read-only user sees it with "Aceptar" disabled.
    ok->setEnabled(!SOLOLECTURA(false));

    // A company without a stored range shows the whole fiscal year, from the first to the last day
    // of year_.
    std::int32_t ini = srv ? srv->FecRangoIni() : kEmptyDay;
    std::int32_t fin = srv ? srv->FecRangoFin() : kEmptyDay;
    oFecIni->SetDate(ini != kEmptyDay ? ini : dayNumber(year_, 1, 1));
    oFecFin->SetDate(fin != kEmptyDay ? fin : dayNumber(year_, 12, 31));
}

// The range always ends on the last day of the year; setRange(4) runs from day 1 of month 4,
// dropping the first quarter.
void TFrmEmpFecRango::setRange(int fromMonth) {
    oFecIni->SetDate(dayNumber(year_, fromMonth, 1));
    oFecFin->SetDate(dayNumber(year_, 12, 31));
}

void TFrmEmpFecRango::AnioCompleto() { setRange(1); }
void TFrmEmpFecRango::ExcluirPrimerTrimestre() { setRange(4); }
void TFrmEmpFecRango::ExcluirPrimerSemestre() { setRange(7); }
void TFrmEmpFecRango::SoloCuartoTrimestre() { setRange(10); }

void TFrmEmpFecRango::Aceptar() {
    std::optional<std::int32_t> ini = oFecIni->GetDate();
    std::optional<std::int32_t> fin = oFecFin->GetDate();
    if (!ini || !fin) {
        // The start date is reported first when both are invalid; the dialog stays open with the
        // focus on the bad field.
        TDateEdit* bad = !ini ? oFecIni : oFecFin;
        interaction().warning(bad->InvalidMessage(), "");
        bad->setFocus();
        return;
    }
    // Checked again, with the message, because Aceptar can be called without the disabled button.
    if (SOLOLECTURA()) return;
    ShellServices* srv = mainForm() ? mainForm()->services() : nullptr;
    // No check compares the two dates: the range is stored as typed.
    if (srv && !srv->GrabaRangoTrabajo(*ini, *fin)) return;
    End(kResultOk);
}

}  // namespace tallyra
