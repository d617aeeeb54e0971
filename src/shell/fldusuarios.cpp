/*
 * Shows the users table in a browse folder and edits one user in a modal form. TFldUsuarios opens
 * its query on the main window's company connection, writes rows back to Usuarios by Codigo, and
 * ticks the rights columns through derechoUsuario so they show what the login enforces. Adding,
 * editing and deleting need an administrator and open TFrmUsuarios on the same data set. The form
 * fills the record in PreAppend or PreEdit, and Accept checks it against the stored users with
 * compruebaUsuario before writing the fields, the new code and the password digest.
 */
#include "shell/fldusuarios.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "framework/treport.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "services/login.h"
#include "shell/usuarios.h"

namespace tallyra {


namespace {

// A rights column ticked as the login will enforce it, whatever is stored.
BrowseColumn columnaDerecho(const DataSet& ds, std::string titulo, std::string campo, int ancho) {
    // The cell reads ds by reference, so the data set must outlive the browse; the field's
    // position is looked up for each row.
    BrowseColumn c = fieldColumn(std::move(titulo), campo, ancho);
    c.kind = BrowseColumn::Kind::Check;
    c.bData = [&ds, campo](const DataSet::Row& fila) {
        const int pos = ds.FieldPos(campo);
        // Positions are 1-based: position 3 reads fila[2]; position 0 or one past the row's end
        // passes nil to derechoUsuario.
        const bool hay = pos > 0 && static_cast<std::size_t>(pos) <= fila.size();
        return Value::logical(derechoUsuario(campo, hay ? fila[static_cast<std::size_t>(pos - 1)] : Value()));
    };
    return c;
}

}  // namespace

// TFldUsuarios ----------------------------------------------------------------------------------

TFldUsuarios::TFldUsuarios(QWidget* parent) : TFormFolder(parent) {
    nImage = 22;
    nHelpId = kHelpId;
}

void TFldUsuarios::CreateForm() {
    SetCaption("Usuarios");
    // The folder's main data set is its own member, so the browse, the forms and the report all
    // move the same rows.
    oRSMain = &oRSUsuarios;
    // The query's rows are written back to the table by their code.
    if (DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr) {
        oRSUsuarios.OpenQuery(*c, kSql);
        oRSUsuarios.SetUpdateTable(*c, "Usuarios", {"Codigo"});
    }
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSUsuarios);
    oBrowse->SetColumns({
        fieldColumn(ansi(u8"Código"), "Codigo", 60, Qt::AlignCenter),
        fieldColumn("Nombre", "Nombre", 200),
        columnaDerecho(oRSUsuarios, "Admin.", "EsAdmin", 70),
        columnaDerecho(oRSUsuarios, "Solo lectura", "SoloLectura", 90),
        columnaDerecho(oRSUsuarios, ansi(u8"No exportación"), "Exportacion", 100),
    });
}

bool TFldUsuarios::admin() {
    TFrmMainMaster* main = oFrmMain();
    return main && main->ChkAdmin();
}

void TFldUsuarios::AddRecord() {
    if (!admin()) return;
    TFrmUsuarios dlg(this, &oRSUsuarios);
    // Only a saved new user refreshes the folder; a cancelled form leaves it as it was.
    if (dlg.Append()) SetData();
}

void TFldUsuarios::EditRecord() {
    // With no rows there is nothing to edit; the focus goes back to the browse once the form
    // closes.
    if (!admin() || oRSUsuarios.RecCount() == 0) return;
    TFrmUsuarios dlg(this, &oRSUsuarios);
    dlg.Edit();
    if (oBrowse) oBrowse->setFocus();
}

void TFldUsuarios::DeleteRecord() {
    // The read-only check comes before the administrator check.
    if (SOLOLECTURA() || !admin()) return;
    if (oRSUsuarios.RecCount() == 0 || oRSUsuarios.Eof()) return;
    DataConnection* conn = oRSUsuarios.Connection();
    if (!conn) return;
    // The users are read afresh from the connection, not from the browse's rows, so
    // compruebaBorrado judges the stored state.
    std::vector<UsuarioFila> usuarios = leeUsuarios(*conn);
    if (std::optional<std::string> no = compruebaBorrado(usuarios, textoUsuario(oRSUsuarios.FieldGet("Codigo")))) {
        interaction().stop(*no, "");
        return;
    }
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir el usuario seleccionado?"), "")) return;
    if (!oRSUsuarios.Delete()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + oRSUsuarios.LastError(), "");
        // The error is cleared after being shown so a later operation does not report it again;
        // the folder is refreshed whether or not the delete worked.
        oRSUsuarios.ClearError();
    }
    SetData();
}

std::unique_ptr<TReport> TFldUsuarios::Informe() {
    std::optional<ReportCompany> empresa;
    // The company header is filled only while a company is active; otherwise the report is built
    // without one.
    if (OSRV && OSRV->HayEmpresaActiva()) empresa = ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
    bool pijama = oFrmMain() && oFrmMain()->lReportPijama;
    auto rep = std::make_unique<TReport>(empresa, pijama);
    rep->jobName = "Listado de usuarios";
    rep->addHeader(std::string());  // the company's header
    rep->addTitle("Listado de usuarios");
    DataSet& ds = oRSUsuarios;
    // Each column reads its field from the data set's current row when the report asks, so the
    // values follow the report's own GoTop and Skip.
    auto siNo = [&ds](const char* campo) {
        return [&ds, campo] { return Value::text(derechoUsuario(campo, ds.FieldGet(campo)) ? "Si" : "No"); };
    };
    rep->addColumn({ansi(u8"Código")}, [&ds] { return Value::text(textoUsuario(ds.FieldGet("Codigo"))); }, {}, 5);
    rep->addColumn({"Nombre"}, [&ds] { return Value::text(textoUsuario(ds.FieldGet("Nombre"))); }, {}, 50);
    rep->addColumn({"Admin."}, siNo("EsAdmin")).align = ReportAlign::Center;
    rep->addColumn({ansi(u8"Sólo lectura")}, siNo("SoloLectura")).align = ReportAlign::Center;
    // The report walks oRSUsuarios itself, moving the record the browse shows.
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

void TFldUsuarios::Listado(int nTipo) {
    if (!oRSUsuarios.IsOpen()) return;
    // Held for the whole listing, while the report moves the shared data set.
    KeepPosition keep(oRSUsuarios);
    std::unique_ptr<TReport> rep = Informe();
    std::string printer = oFrmMain() ? oFrmMain()->cPrinter : std::string();
    // 1 prints, 2 previews, and any other number exports to Excel.
    switch (nTipo) {
        case 1: printReport(*rep, printer); break;
        case 2: previewReport(*rep, printer, this); break;
        default: excelReport(*rep); break;
    }
}

// TFrmUsuarios ----------------------------------------------------------------------------------

TFrmUsuarios::TFrmUsuarios(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Usuarios");
    nHelpId = TFldUsuarios::kHelpId;
}

void TFrmUsuarios::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCodigo = new TEdit(this, "Codigo");
    // The code is bound to its field but never typed: Accept assigns it to a new user.
    oCodigo->setEnabled(false);
    oNombre = new TEdit(this, "Nombre");
    oNombre->SetMaxLen(20);
    // Bound to no field: Accept stores a digest of the name and this text, never the text itself.
    oClave = new TEdit(this);
    oClave->SetMaxLen(20);
    oClave->setEchoMode(QLineEdit::Password);
    oClave->setAttribute(Qt::WA_InputMethodEnabled, false);
    // A password typed is work too, though no field holds it.
    WatchChanges(oClave);
    g->addWidget(new QLabel(toQString(ansi(u8"Código:")), this), 0, 0);
    g->addWidget(oCodigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    g->addWidget(oNombre, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Clave"), this), 2, 0);
    g->addWidget(oClave, 2, 1);
    v->addLayout(g);

    oGbOpciones = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* o = new QVBoxLayout(oGbOpciones);
    oEsAdmin = new TCheckBox(oGbOpciones, "EsAdmin", "Es administrador");
    oSoloLectura = new TCheckBox(oGbOpciones, "SoloLectura", ansi(u8"Acceso de sólo lectura"));
    oExportacion = new TCheckBox(oGbOpciones, "Exportacion", ansi(u8"Denegar envío y exportación de datos"));
    o->addWidget(oEsAdmin);
    o->addWidget(oSoloLectura);
    o->addWidget(oExportacion);
    v->addWidget(oGbOpciones);
    v->addWidget(AddOkCancelButtons());
    oCodigo->setMinimumWidth(60);
    oNombre->setMinimumWidth(200);
}

bool TFrmUsuarios::PreAppend() {
    // Every new user starts marked as administrator.
    oRS->FieldPut("EsAdmin", Value::logical(true));
    DataConnection* conn = oRS->Connection();
    // No stored users means this is the first one.
    if (conn && leeUsuarios(*conn).empty()) {
        // The first user manages the others: a full administrator who may export.
        oRS->FieldPut("Nombre", Value::text(userName()));
        oRS->FieldPut("SoloLectura", Value::logical(false));
        oRS->FieldPut("Exportacion", Value::logical(false));
        // The boxes are disabled so the first user cannot be saved without full rights.
        for (TCheckBox* c : {oEsAdmin, oSoloLectura, oExportacion}) c->setEnabled(false);
    }
    oClave->clear();
    return true;
}

bool TFrmUsuarios::PreEdit() {
    // The boxes show the rights as the login enforces them, and saving
    // writes them plainly: a value a hand edit left is never read as a
    // right the user was not given.
    for (const char* campo : {"EsAdmin", "SoloLectura", "Exportacion"})
        oRS->FieldPut(campo, Value::logical(derechoUsuario(campo, oRS->FieldGet(campo))));
    // The name is part of the stored password: it cannot change.
    oNombre->setEnabled(false);
    oClave->clear();
    return true;
}

void TFrmUsuarios::Accept() {
    if (!CheckControls()) return;
    DataConnection* conn = oRS ? oRS->Connection() : nullptr;
    if (!conn) return;
    std::vector<UsuarioFila> usuarios = leeUsuarios(*conn);
    UsuarioFila fila;
    // A new user goes to compruebaUsuario with an empty code, its code being unknown until the
    // checks pass.
    fila.codigo = lAppend ? std::string() : textoUsuario(oRS->FieldGet("Codigo"));
    fila.nombre = nombreUsuario(oNombre->GetText());
    fila.esAdmin = oEsAdmin->isChecked();
    fila.soloLectura = oSoloLectura->isChecked();
    std::string clave = oClave->GetText();
    if (std::optional<UsuarioRechazo> no = compruebaUsuario(usuarios, lAppend, fila, clave)) {
        interaction().warning(no->mensaje, "");
        // The focus goes to the field that was rejected; a rejection of any other field lands on
        // the administrator box.
        QWidget* foco = no->campo == UsuarioRechazo::Campo::Nombre  ? static_cast<QWidget*>(oNombre)
                        : no->campo == UsuarioRechazo::Campo::Clave ? static_cast<QWidget*>(oClave)
                                                                     : static_cast<QWidget*>(oEsAdmin);
        foco->setFocus();
        return;
    }
    // The new code is taken from the users read above, and only after the checks have passed.
    if (lAppend) oRS->FieldPut("Codigo", Value::text(siguienteCodigoUsuario(usuarios)));
    oRS->FieldPut("Nombre", Value::text(fila.nombre));
    // An empty password while editing keeps the stored one.
    if (!clave.empty()) oRS->FieldPut("Clave", Value::text(passwordDigest(fila.nombre, clave)));
    oRS->FieldPut("EsAdmin", Value::logical(fila.esAdmin));
    oRS->FieldPut("SoloLectura", Value::logical(fila.soloLectura));
    oRS->FieldPut("Exportacion", Value::logical(oExportacion->isChecked()));
    // The password is cleared before the form ends with kResultOk.
    oClave->clear();
    End(kResultOk);
}

}  // namespace tallyra
