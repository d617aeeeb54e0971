/*
 * Lets the person pick a tax-return model of one data origin, plus a year, a period and a
 * presentation date, then runs it. SetDataType fills the model list and proposes the design valid
 * for the year. Changing the year proposes the design again. Each change of the chosen model
 * rebuilds the period list through the currentIndexChanged connection. OK hands the choice to
 * ejecutaModelo under a progress box and closes the dialog. The data origin and the year can also
 * arrive as the dynamic properties nDataType and nPeriodo, which are read at the end of
 * CreateForm.
 */
#include "taxreturns/frmrunaeatliquid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/datefuncs.h"
#include "taxreturns/runmodelo.h"

namespace tallyra {

TFrmRunAeatLiquid::TFrmRunAeatLiquid(QWidget* owner) : TFormPrint(owner) {
    SetCaption(ansi(u8"Liquidación con AEAT"));
    nHelpId = kHelpId;
}

void TFrmRunAeatLiquid::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* gModelo = new QGroupBox(QStringLiteral("Modelo"), this);
    auto* lm = new QVBoxLayout(gModelo);
    oModelos = new QComboBox(gModelo);
    oModelos->setMinimumWidth(360);
    lm->addWidget(oModelos);
    v->addWidget(gModelo);

    auto* gPeriodo = new QGroupBox(QString::fromUtf8(u8"Periodo de cálculo"), this);
    auto* lp = new QGridLayout(gPeriodo);
    oEjercicio = new QSpinBox(gPeriodo);
    oEjercicio->setRange(0, 9999);
    // The year starts at 2000 until the nPeriodo property or SetEjercicio sets it. Each change
    // calls ProponDiseno, which may switch to another version of the same model.
    oEjercicio->setValue(2000);
    connect(oEjercicio, &QSpinBox::valueChanged, this, [this] { ProponDiseno(); });
    oPeriodo = new QComboBox(gPeriodo);
    for (const std::string& p : periodosLiquidacion()) oPeriodo->addItem(toQString(p));
    oPeriodo->setCurrentIndex(0);
    // This is connected before SetDataType fills the list, so clearing the list and each
    // setCurrentIndex in ProponDiseno refresh the periods. When the index is -1, the generic
    // period list is used.
    connect(oModelos, &QComboBox::currentIndexChanged, this, [this] { PeriodosDelModelo(); });
    lp->addWidget(new QLabel(QStringLiteral("Ejercicio:"), gPeriodo), 0, 0);
    lp->addWidget(oEjercicio, 0, 1, Qt::AlignLeft);
    lp->addWidget(new QLabel(QStringLiteral("Periodo:"), gPeriodo), 1, 0);
    lp->addWidget(oPeriodo, 1, 1);
    v->addWidget(gPeriodo);

    auto* gFecha = new QGroupBox(QString::fromUtf8(u8"Fecha de presentación"), this);
    auto* lf = new QHBoxLayout(gFecha);
    oFecha = new TDateEdit(gFecha);
    oFecha->SetDate(todayDay());
    lf->addWidget(new QLabel(QStringLiteral("Fecha:"), gFecha));
    lf->addWidget(oFecha);
    lf->addStretch();
    v->addWidget(gFecha);

    auto* gNota = new QGroupBox(QStringLiteral("Nota importante"), this);
    auto* ln = new QVBoxLayout(gNota);
    auto* nota = new QLabel(toQString(ansi(u8"Recuerde que desde la opción de menú:") + "\r\n\r\n" +
                                      "Archivo->Tablas auxiliares->Liquidaciones Aeat " + "\r\n\r\n" +
                                      ansi(u8"Podrá modificar o crear nuevos modelos de autoliquidación."))
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                            gNota);
    QPalette pal = nota->palette();
    pal.setColor(QPalette::WindowText, fromColorRef(32896));
    nota->setPalette(pal);
    nota->setWordWrap(true);
    ln->addWidget(nota);
    v->addWidget(gNota);

    auto* botones = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botones->addStretch();
    botones->addWidget(ok);
    botones->addWidget(cancelar);
    v->addLayout(botones);
    connect(ok, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    // What the opening page hands over: the origin of the data and the year.
    if (!nDataType_ && property("nDataType").isValid()) nDataType_ = property("nDataType").toInt();
    if (nDataType_) SetDataType(nDataType_);
    if (property("nPeriodo").isValid()) oEjercicio->setValue(property("nPeriodo").toInt());
}

void TFrmRunAeatLiquid::SetDataType(int origen) {
    nDataType_ = origen;
    if (!oModelos) return;
    oModelos->clear();
    // Without services or an active company the list stays empty, and ProponDiseno returns at once
    // because the index is -1.
    if (OSRV && OSRV->HayEmpresaActiva())
        for (const std::string& m : OSRV->ArrayAeatModelos(origen)) oModelos->addItem(toQString(m));
    oModelos->setCurrentIndex(oModelos->count() > 0 ? 0 : -1);
    ProponDiseno();
}

void TFrmRunAeatLiquid::ProponDiseno() {
    if (!oModelos || !oEjercicio || oModelos->currentIndex() < 0) return;
    const int anio = oEjercicio->value();
    // Only the model number of the current text matters. The loop then looks at every design of
    // that same number.
    const std::int64_t modelo = modeloDeTexto(fromQString(oModelos->currentText())).modelo;
    int vigente = -1, primero = -1;
    double versionVigente = 0, versionPrimero = 0;
    for (int i = 0; i < oModelos->count(); ++i) {
        const ModeloElegido m = modeloDeTexto(fromQString(oModelos->itemText(i)));
        if (m.modelo != modelo) continue;
        // The whole part of the version is compared with the year. With designs 2019, 2021 and
        // 2023 and year 2022, design 2021 is proposed. With year 2018 none qualifies, so the
        // earliest, 2019, is proposed.
        if (static_cast<int>(m.version) <= anio && (vigente < 0 || m.version > versionVigente)) {
            vigente = i;
            versionVigente = m.version;
        }
        if (primero < 0 || m.version < versionPrimero) {
            primero = i;
            versionPrimero = m.version;
        }
    }
    oModelos->setCurrentIndex(vigente >= 0 ? vigente : primero);
}

void TFrmRunAeatLiquid::PeriodosDelModelo() {
    if (!oPeriodo || !oModelos) return;
    std::vector<std::string> items = periodosLiquidacion();
    if (OSRV && OSRV->HayEmpresaActiva() && oModelos->currentIndex() >= 0)
        items = periodosDeModelo(*OSRV, modeloDeTexto(fromQString(oModelos->currentText())));
    // The period chosen stays when the model has it.
    const std::string antes = periodoDeTexto(fromQString(oPeriodo->currentText()));
    oPeriodo->clear();
    int sel = 0;
    for (const std::string& p : items) {
        // Periods are matched by the key periodoDeTexto extracts, not by the full text. If several
        // match, the last one is selected. If none matches, the first item is selected.
        if (periodoDeTexto(p) == antes) sel = oPeriodo->count();
        oPeriodo->addItem(toQString(p));
    }
    oPeriodo->setCurrentIndex(sel);
}

void TFrmRunAeatLiquid::SetEjercicio(int anio) {
    // Makes sure the form exists so the spinner does too. Setting the value fires ProponDiseno.
    EnsureCreated();
    oEjercicio->setValue(anio);
}

void TFrmRunAeatLiquid::BtnOKClick() {
    // An invalid date leaves the dialog open with nothing run.
    if (!OSRV || !oFecha->IsValidInput()) return;
    ModeloElegido m = modeloDeTexto(fromQString(oModelos->currentText()));
    std::string periodo = periodoDeTexto(fromQString(oPeriodo->currentText()));
    TProgressBox caja(this, toQString(ansi(u8"Calculando el modelo...")));
    // The progress box lets the run be cancelled and is told when the run is done. A date that
    // cannot be read falls back to today. The dialog closes with OK once ejecutaModelo returns.
    ejecutaModelo(
        *OSRV, m, oEjercicio->value(), periodo, oFecha->GetDate().value_or(todayDay()),
        [&caja] { return caja.cancelled(); }, [&caja] { caja.done(); });
    End(kResultOk);
}

}  // namespace tallyra
