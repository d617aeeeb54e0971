/*
 * Builds and runs the Norma 43 import dialog. The constructor sets the caption and a file-choosing
 * callback, and CreateForm lays out the bank and journal combos, the read-only file field with its
 * "..." button, a note and the buttons, filling the combos from the connected server. Choosing a
 * file goes through SetFichero, which enables "Aceptar" and "Info" only when the path names an
 * existing regular file. Run shows the dialog modally and, after "Aceptar", hands the bank's code,
 * the file and the journal to cargaMovimientos, then copies the load's bank, balance, journal and
 * account into the caller's references.
 */
#include "banks/frmbancosimport.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <filesystem>

#include "banks/bancos.h"
#include "banks/norma43.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"

namespace tallyra {

TFrmBancosImport::TFrmBancosImport(QWidget* owner) : TForm(owner ? owner : mainForm()) {
    // A process dialog: its fields are what the load runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Importación de archivos bancarios"));
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // EligeFichero is a replaceable member, so the file choice can be answered without the system
    // dialog. By default it opens in the desktop folder with the .cmf filter first and returns the
    // chosen path, which BtnFicheroClick treats as cancelled when it is empty.
    EligeFichero = [this] {
        FileDialogOptions o;
        o.cTitle = "Archivo a importar";
        o.cDefExt = "cmf";
        o.cFolder = fromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        o.cFilter = "Archivos bancarios norma 43 (*.cmf)|*.cmf|Archivos de texto (*.txt)|*.txt|"
                    "Cualquier archivo (*.*)|*.*";
        return GetOpenFileName(o, this);
    };
}

void TFrmBancosImport::CreateForm() {
    auto* v = new QVBoxLayout(this);

    auto* gbBanco = new QGroupBox(QStringLiteral("Banco"), this);
    auto* hb = new QHBoxLayout(gbBanco);
    oCbxBanco = new TComboBox(gbBanco);
    oCbxBanco->setMinimumWidth(300);
    hb->addWidget(oCbxBanco, 1);

    auto* gbDiario = new QGroupBox(QStringLiteral("Diario"), this);
    auto* hd = new QHBoxLayout(gbDiario);
    oCbxDiario = new TComboBox(gbDiario);
    hd->addWidget(oCbxDiario);
    hd->addStretch(1);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(gbBanco, 1);
    arriba->addWidget(gbDiario);
    v->addLayout(arriba);

    auto* gbFichero = new QGroupBox(toQString(ansi(u8"Fichero de importación Norma 43")), this);
    auto* hf = new QHBoxLayout(gbFichero);
    oEdFichero = new TEdit(gbFichero);
    oEdFichero->setReadOnly(true);
    oEdFichero->setMinimumWidth(380);
    // The filter lets a click on the read-only field open the file dialog too (see eventFilter).
    oEdFichero->installEventFilter(this);
    oBtnFichero = new QPushButton(QStringLiteral("..."), gbFichero);
    oBtnFichero->setAutoDefault(false);
    oBtnFichero->setFixedWidth(oBtnFichero->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    hf->addWidget(oEdFichero, 1);
    hf->addWidget(oBtnFichero);
    v->addWidget(gbFichero);

    auto* gbNota = new QGroupBox(QStringLiteral("Nota importante"), this);
    auto* hn = new QVBoxLayout(gbNota);
    auto* nota = new QLabel(
        toQString(ansi(u8"El saldo actual de la cuenta bancaria ha de coincidir obligatoriamente con algún saldo "
                       u8"parcial en el fichero de importación.  En caso contrario no se podrá hacer la importación.") +
                  "\n\n" +
                  ansi(u8"Tallyra descartará automáticametne todos aquellos registros importados que ya tengan su "
                       u8"reflejo contable y sólo importará los registros posteriores.")),
        gbNota);
    nota->setWordWrap(true);
    hn->addWidget(nota);
    v->addWidget(gbNota);

    auto* botones = new QHBoxLayout;
    oBtnInfo = new QPushButton(QStringLiteral("&Info"), this);
    oBtnInfo->setAutoDefault(false);
    botones->addWidget(oBtnInfo);
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);

    connect(oBtnFichero, &QPushButton::clicked, this, [this] { BtnFicheroClick(); });
    connect(oBtnInfo, &QPushButton::clicked, this, [this] { BtnInfoClick(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { End(kResultOk); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });

    // Without a connected server both combos stay empty, so Run later stops with the no-banks
    // message.
    if (OSRV && OSRV->EstaConectado()) {
        oCbxBanco->SetItems(listaBancos(*OSRV));
        oCbxDiario->SetItems(listaDiarios(*OSRV));
    }
    // Selects the first bank when there is one; -1 leaves an empty combo with no current item.
    oCbxBanco->setCurrentIndex(oCbxBanco->count() > 0 ? 0 : -1);
    oCbxDiario->setCurrentIndex(0);
    // An empty file name keeps "Aceptar" and "Info" disabled until a file is chosen.
    SetFichero({});
    oCbxBanco->setFocus();
}

bool TFrmBancosImport::eventFilter(QObject* watched, QEvent* event) {
    // The read-only file field opens the dialog when clicked.
    if (watched == oEdFichero && event->type() == QEvent::MouseButtonPress) {
        BtnFicheroClick();
        // Returning true consumes the press, so it is not passed on to the field.
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFrmBancosImport::SetFichero(const std::string& fichero) {
    // The controls must exist before the field and buttons are touched, because callers may set
    // the file before the dialog is shown.
    EnsureCreated();
    fichero_ = fichero;
    oEdFichero->SetText(fichero);
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing;
    // an empty name is rejected before any filesystem call.
    bool existe = !fichero.empty() && std::filesystem::is_regular_file(ansiToPath(fichero), ec);
    oBtnOk->setEnabled(existe);
    oBtnInfo->setEnabled(existe);
}

void TFrmBancosImport::BtnFicheroClick() {
    std::string f = EligeFichero ? EligeFichero() : std::string();
    // An empty answer, as from a cancelled dialog, keeps the file already chosen.
    if (!f.empty()) SetFichero(f);
}

void TFrmBancosImport::BtnInfoClick() {
    if (fichero_.empty()) return;
    DataSet resumen;
    // Any non-empty return is an error text; it is shown as a warning and the array dialog is
    // skipped.
    std::string error = leeResumenN43(fichero_, sigloEmpresa(), resumen);
    if (!error.empty()) {
        interaction().warning(error, tituloErrorImportacion());
        return;
    }
    // The balances and totals as the program shows amounts (9.130,77).
    const std::string importe = "@E 999,999,999,999.99";
    // The eleven headers pair by position with the eleven pictures. Only the balances and totals
    // get the amount picture; the dates, codes and counts show as they are.
    MSGARRAY(resumen.Rows(),
             {"Entidad", "Oficina", "Cuenta", "Fecha Inicial", "Fecha final", "Saldo inicial", "Apuntes Debe",
              "Total Debe", "Apuntes Haber", "Total Haber", "Saldo final"},
             ansi(u8"Información del fichero de importación de registros bancarios"), false,
             {"", "", "", "", "", importe, "", importe, "", importe, importe});
}

bool TFrmBancosImport::Run(DataSet* ds, std::string& banco, double& saldo, std::string& diario, std::string& cuenta) {
    EnsureCreated();
    // Without a bank the dialog would offer an empty list and load nothing.
    if (oCbxBanco->count() == 0) {
        interaction().info(msgSinBancos(), ansi(u8"Importación de archivos bancarios"));
        return false;
    }
    // hide follows ShowModal so the dialog leaves the screen, whichever button ended it, before
    // the load runs.
    const bool aceptado = ShowModal() == kResultOk;
    hide();
    if (!aceptado || !OSRV) return false;
    // The combo shows the bank's text, which is turned back into the bank's code for the load.
    const std::int64_t codigo = codigoBancoDe(oCbxBanco->GetText());
    CargaBancaria carga;
    // A null ds loads into the dialog's own oMovimientos. A failed load returns false and leaves
    // the references untouched.
    if (!cargaMovimientos(*OSRV, codigo, fichero_, oCbxDiario->GetText(), ds ? *ds : oMovimientos, carga))
        return false;
    banco = carga.banco;
    saldo = carga.saldo;
    diario = carga.diario;
    cuenta = carga.cuenta;
    return true;
}

}  // namespace tallyra
