/*
 * Account selector and new-account dialog. Busca binds the selector to a services object, loads
 * the accounts, applies the request's filters, order and range, and shows it, returning the chosen
 * row's code and name or nothing when it is closed without a choice. Insert opens TFrmNuevaCuenta,
 * which proposes or checks a code through the services, enables "Aceptar" only after a valid code,
 * and creates the account with NuevaCuenta before closing. The selector then adds the new row to
 * its model and makes it current.
 */
#include "masterdata/frmselcuenta.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

// TFrmSelCuenta -------------------------------------------------------------------------------

TFrmSelCuenta::TFrmSelCuenta(QWidget* owner) : TFrmSelector(owner) {
    SetCaption("Selector de cuenta contable");
    nHelpId = 103010;
}

std::string TFrmSelCuenta::textoRango() const {
    return "Modificar rango de cuentas visible\nA para anterior\nS para siguiente";
}

void TFrmSelCuenta::columnas() {
    oBrowse->SetColumns({fieldColumn(ansi(u8"Código"), "CODIGO", 100), fieldColumn("Nombre", "NOMBRE", 420)});
}

std::optional<std::pair<std::string, std::string>> TFrmSelCuenta::Busca(TContaServicios& srv,
                                                                         const SelCuentaPeticion& p) {
    // Kept for Insert, which hands it to the new-account dialog.
    srv_ = &srv;
    EnsureCreated();
    // Read first: the first load gives the list its structure, which filters need.
    oModelo.Recarga(srv);
    reinicia();
    filtro(0, p.filtroCodigo);
    filtro(1, p.filtroNombre);
    // Order 2 sorts by name; any other value sorts by code.
    oBrowse->sortByColumn(p.orden == 2 ? 1 : 0, Qt::AscendingOrder);
    // The range is applied only when the request gives a positive one.
    if (p.rango > 0) SetRango(p.rango);
    if (!muestra()) return std::nullopt;
    // The current row's code and name, read after the dialog was accepted.
    return std::make_pair(oModelo.ds.FieldGet("CODIGO").asText(), oModelo.ds.FieldGet("NOMBRE").asText());
}

void TFrmSelCuenta::Insert() {
    TFrmNuevaCuenta dlg(this, srv_);
    if (dlg.ShowModal() != kResultOk) return;
    // The new account is the current row, even where the column filters or
    // the range would hide it: Enter then chooses it, not the row that was current.
    QuitaFiltros();
    oModelo.Anade(dlg.cCodigo, dlg.cNombre, dlg.cTipo);
    DataSet& ds = oModelo.ds;
    // If Anade left the cursor at the end or on another code, the range is reset with SetRango(1)
    // and the new code is located.
    if (ds.Eof() || ds.FieldGet("CODIGO").asText() != dlg.cCodigo) {
        SetRango(1);
        ds.Locate("CODIGO", Value::text(dlg.cCodigo));
    }
    oBrowse->setFocus();
}

// TFrmNuevaCuenta -----------------------------------------------------------------------------

TFrmNuevaCuenta::TFrmNuevaCuenta(QWidget* owner, TContaServicios* srv) : TForm(owner), srv_(srv) {
    SetCaption("Nueva cuenta contable");
    nHelpId = 103010;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

// Falls back to the shell's OSRV when the dialog was given no services; the result may still be
// null, which each caller checks.
TContaServicios* TFrmNuevaCuenta::srv() { return srv_ ? srv_ : OSRV; }

void TFrmNuevaCuenta::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCodigo = new TEdit(this);
    mascaraCuenta(oCodigo);
    // Wide enough for eleven digits plus 16 pixels.
    oCodigo->setFixedWidth(oCodigo->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
    oBtnClase = new QToolButton(this);
    oBtnClase->setText(QStringLiteral("..."));
    oBtnClase->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(oBtnClase);
    // One menu entry for each of the six classes in kClasesCuenta; the index is cast to
    // ClaseCuenta and choosing it proposes a code.
    for (int i = 0; i < 6; ++i) {
        menu->addAction(QString::fromLatin1(kClasesCuenta[i]), this,
                        [this, i] { Propone(static_cast<ClaseCuenta>(i)); });
    }
    oBtnClase->setMenu(menu);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(oCodigo);
    codigo->addWidget(oBtnClase);
    codigo->addStretch(1);
    oNombre = new TEdit(this);
    oNombre->SetMaxLen(60);
    oNombre->setMinimumWidth(360);
    g->addWidget(new QLabel(toQString(ansi(u8"Código:")), this), 0, 0);
    g->addLayout(codigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    g->addWidget(oNombre, 1, 1);
    v->addLayout(g);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* t = new QHBoxLayout(tipo);
    oDebe = new QRadioButton(QStringLiteral("Debe"), tipo);
    oHaber = new QRadioButton(QStringLiteral("Haber"), tipo);
    t->addWidget(oDebe);
    t->addWidget(oHaber);
    t->addStretch(1);
    v->addWidget(tipo);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    // Starts disabled; only ValidaCodigo enables it.
    oBtnOk->setEnabled(false);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    new FieldLeave(oCodigo, oBtnCancel, [this] { ValidaCodigo(); });
}

void TFrmNuevaCuenta::Propone(ClaseCuenta clase) {
    TContaServicios* s = srv();
    if (!s) return;
    PropuestaCuenta p = propuestaCuenta(*s, clase);
    oCodigo->SetText(p.codigo);
    (p.tipo == "D" ? oDebe : oHaber)->setChecked(true);
    // A proposal is a code like a typed one: "&Aceptar" follows its check.
    ValidaCodigo();
}

bool TFrmNuevaCuenta::ValidaCodigo() {
    TContaServicios* s = srv();
    std::string tecleado = oCodigo->GetText();
    // A blank code or missing services passes without enabling "Aceptar".
    if (!s || tecleado.find_first_not_of(' ') == std::string::npos) return true;
    CodigoCuentaRevisado r = revisaCodigoCuenta(*s, tecleado);
    // The revised code replaces the typed one even when it is refused.
    oCodigo->SetText(r.codigo);
    if (r.error) {
        interaction().warning(*r.error, "");
        oBtnOk->setEnabled(false);
        refocus(oCodigo);
        return false;
    }
    // A read-only user gets a valid code but "Aceptar" stays disabled.
    oBtnOk->setEnabled(!s->lUserReadOnly());
    return true;
}

void TFrmNuevaCuenta::Aceptar() {
    TContaServicios* s = srv();
    std::string codigo = oCodigo->GetText();
    // A blank code is refused before the services are needed.
    if (codigo.find_first_not_of(' ') == std::string::npos) {
        interaction().warning(msgCodigoInvalido(), "");
        oCodigo->setFocus();
        return;
    }
    if (!s) return;
    std::string nombre = oNombre->GetText();
    // Haber is taken whenever Debe is not checked, including when neither button is checked.
    std::string tipo = oDebe->isChecked() ? "D" : "H";
    // A refusal has been told by the data services; the dialog stays open.
    if (!s->NuevaCuenta(codigo, nombre, tipo)) return;
    // The results are set only after NuevaCuenta succeeds; Insert reads them after a kResultOk
    // close.
    cCodigo = codigo;
    cNombre = nombre;
    cTipo = tipo;
    End(kResultOk);
}

}  // namespace tallyra
