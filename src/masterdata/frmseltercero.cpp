/*
 * Specializes the shared selector for third parties with three grid columns: code, name, and an
 * account worked out per row by the model, hidden in range 1. Busca runs one lookup: it reloads,
 * resets, seeds the code and name filters, applies the requested range with its account filter,
 * shows the dialog, and copies the chosen row into a Record. Insert creates a third party through
 * TFrmTerceros on a query of its own. It then appends the new row to the model and makes it
 * current, leaving a range that hides it.
 */
#include "masterdata/frmseltercero.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/qtext.h"
#include "masterdata/fldterceros.h"
#include "masterdata/paginas.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {
// Index of the grid's third column, the account. It is shown and filtered only while a range other
// than the first is active.
constexpr int kColumnaCuenta = 2;
}

TFrmSelTercero::TFrmSelTercero(QWidget* owner) : TFrmSelector(owner) {
    SetCaption("Selector de tercero");
    nHelpId = TFldTerceros::kHelpId;
}

std::string TFrmSelTercero::textoRango() const {
    return "Modificar rango de cuentas visible\nA para anterior\nS para siguiente";
}

void TFrmSelTercero::columnas() {
    BrowseColumn cuenta = fieldColumn("Cuenta contable", "", 110);
    // The account is not a dataset field: oModelo.CuentaDe computes it for each row, so the column
    // is given no field name.
    cuenta.bData = [this](const DataSet::Row& r) { return Value::text(oModelo.CuentaDe(r)); };
    oBrowse->SetColumns({fieldColumn(ansi(u8"Código"), "Codigo", 70, Qt::AlignRight),
                         fieldColumn("Nombre", "Nombre", 360), cuenta});
    oBrowse->setColumnHidden(kColumnaCuenta, true);
}

void TFrmSelTercero::botones(QHBoxLayout* barra) {
    oBtnAyuda = new QToolButton(this);
    oBtnAyuda->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    const QString texto = toQString(ansi(u8"Mostrar ayuda sobre posibilidades de búsqueda"));
    oBtnAyuda->setToolTip(texto);
    oBtnAyuda->setAccessibleName(texto);
    oBtnAyuda->setAutoRaise(true);
    barra->addWidget(oBtnAyuda);
    // Help opens only when a main window exists.
    connect(oBtnAyuda, &QToolButton::clicked, this, [] {
        if (TFrmMainMaster* main = mainForm()) main->ShowHelp(kHelpBusqueda);
    });
}

void TFrmSelTercero::SetRango(int rango) {
    TFrmSelector::SetRango(rango);
    bool todos = oModelo.Rango() == 1;
    // Range 1 clears the account filter before hiding the column, so a hidden column never narrows
    // the list.
    if (todos) oBrowse->SetColumnFilter(kColumnaCuenta, "");
    oBrowse->setColumnHidden(kColumnaCuenta, todos);
    // An account looked up is filtered once a range shows the accounts.
    if (!todos && !cFilterCuenta.empty()) oBrowse->SetColumnFilter(kColumnaCuenta, cFilterCuenta);
    oBrowse->viewport()->update();
}

Record TFrmSelTercero::Busca(TContaServicios& srv, const SelTerceroPeticion& p) {
    srv_ = &srv;
    EnsureCreated();
    oModelo.Recarga(srv);
    // cFilterCuenta is cleared before reinicia, because reinicia calls this class's SetRango(1),
    // which would otherwise apply the previous lookup's account.
    cFilterCuenta.clear();
    reinicia();
    cFilterCodigo = p.filtroCodigo;
    cFilterNombre = p.filtroNombre;
    // cFilterCuenta is set before SetRango(p.rango) so the override filters the account column. It
    // is cleared right after, so later range changes inside the dialog do not apply it again.
    cFilterCuenta = p.filtroCuenta;
    filtro(0, cFilterCodigo);
    filtro(1, cFilterNombre);
    cFilterCodigo.clear();
    cFilterNombre.clear();
    // A rango of 0 or below keeps range 1 from reinicia.
    if (p.rango > 0) SetRango(p.rango);
    cFilterCuenta.clear();
    if (!muestra()) return {};
    const DataSet& ds = oModelo.ds;
    std::vector<std::string> nombres;
    std::vector<Value> valores;
    // Fields are numbered from 1. The Record holds every field of the current row, by name.
    for (int i = 1; i <= ds.FCount(); ++i) {
        nombres.push_back(ds.FieldName(i));
        valores.push_back(ds.FieldGet(i));
    }
    return Record(std::move(nombres), std::move(valores));
}

void TFrmSelTercero::Insert() {
    TFrmMainMaster* main = mainForm();
    DataConnection* conn = main ? main->oDSEmp() : nullptr;
    if (!conn) return;
    DataSet q("Terceros");
    // The query gives TFrmTerceros the table's columns and an update target keyed by Codigo. The
    // row it appends is read back from this query.
    q.OpenQuery(*conn, "SELECT * FROM Terceros WHERE Codigo = 0");
    q.SetUpdateTable(*conn, "Terceros", {"Codigo"});
    TFrmTerceros dlg(this, &q);
    if (dlg.Append()) {
        // Column filters go first, so they cannot hide the new row.
        QuitaFiltros();
        // The appended row is taken as the last row of the query.
        q.GoBottom();
        std::vector<std::string> nombres;
        std::vector<Value> valores;
        for (int i = 1; i <= q.FCount(); ++i) {
            nombres.push_back(q.FieldName(i));
            valores.push_back(q.FieldGet(i));
        }
        oModelo.Anade(nombres, valores);
        // A range that hides the new third party is left, so that Enter chooses it and not the row that was current.
        DataSet& ds = oModelo.ds;
        const Value codigo = q.FieldGet("Codigo");
        // When Anade leaves the list past its end or on another code, the first range is set and
        // the new code is located.
        if (ds.Eof() || ds.FieldGet("Codigo").asInteger() != codigo.asInteger()) {
            SetRango(1);
            ds.Locate("Codigo", codigo);
        }
        oBrowse->setFocus();
    } else if (!q.LastError().empty()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + conn->lastError(), "");
        conn->clearErrors();
    }
}

}  // namespace tallyra
