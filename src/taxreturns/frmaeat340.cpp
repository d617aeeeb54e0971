/*
 * Holds the model 340 dialog and the read-only list of optional invoice operation keys. In
 * TFrmAeat340, BtnOKClick requires a file name, and Exportar fetches the chosen year's and month's
 * rows from OSRV under a wait cursor. It then passes them to GrabaAeat340 with the declarant, the
 * presentation number and a progress bar, keeping the dialog disabled while writing.
 * TFrmClaveOpInfo fills its browse from the general database, using a connection of its own when
 * the service has none. When nothing could be read, it falls back to an empty set with the same
 * two columns.
 */
#include "taxreturns/frmaeat340.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/qtext.h"
#include "framework/sqliteconnection.h"
#include "services/mydatasource.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "taxreturns/aeat340.h"
#include "taxreturns/aeatdatos.h"
#include "taxreturns/aeatdialogos.h"

namespace tallyra {

// TFrmAeat340 ---------------------------------------------------------------------------------

TFrmAeat340::TFrmAeat340(QWidget* owner) : TFormPrint(owner) {
    SetCaption("Modelo AEAT - 340");
    nHelpId = kHelpId;
}

void TFrmAeat340::CreateForm() {
    auto* v = new QVBoxLayout(this);

    QHBoxLayout* p = nullptr;
    // grupoPeriodoAeat hands back its row layout through p, and the month picker is added to that
    // row beside the year.
    QGroupBox* periodo = grupoPeriodoAeat(this, oEdAnio, &p);
    oCbMes = new QComboBox(periodo);
    for (const char* mes : {"01 - Enero", "02 - Febrero ", "03 - Marzo", "04 - Abril", "05 - Mayo", "06 - Junio",
                            "07 - Julio", "08 - Agosto", "09 - Septiembre", "10 - Octubre", "11 - Noviembre",
                            "12 - Diciembre"})
        oCbMes->addItem(QString::fromLatin1(mes));
    oCbMes->setCurrentIndex(0);
    auto* mesLabel = new QLabel(QStringLiteral("Mes:"), periodo);
    mesLabel->setBuddy(oCbMes);
    p->addWidget(mesLabel);
    p->addWidget(oCbMes, 1);
    v->addWidget(periodo);

    auto* fila = new QHBoxLayout;
    auto* salida = new QGroupBox(QStringLiteral("Salida"), this);
    auto* s = new QHBoxLayout(salida);
    oRbTelematica = new QRadioButton(toQString(ansi(u8"Telemática")), salida);
    oRbDvd = new QRadioButton(QStringLiteral("DVD"), salida);
    oRbTelematica->setChecked(true);
    s->addWidget(oRbTelematica);
    s->addWidget(oRbDvd);
    fila->addWidget(salida);
    auto* numero = new QGroupBox(toQString(ansi(u8"Número de presentación")), this);
    auto* n = new QHBoxLayout(numero);
    oEdPresentacion = new QSpinBox(numero);
    // The presentation number is kept between 1 and 99.
    oEdPresentacion->setRange(1, 99);
    oEdPresentacion->setValue(1);
    n->addWidget(oEdPresentacion);
    fila->addWidget(numero);
    v->addLayout(fila);

    auto* fichero = new QGroupBox(QStringLiteral("Fichero"), this);
    auto* f = new QHBoxLayout(fichero);
    oEdFile = new QLineEdit(fichero);
    oEdFile->setMinimumWidth(320);
    oBtnFile = new QToolButton(fichero);
    oBtnFile->setText(QStringLiteral("..."));
    f->addWidget(oEdFile, 1);
    f->addWidget(oBtnFile);
    v->addWidget(fichero);

    oProgress = new QProgressBar(this);
    // The bar starts empty with a range of 0 to 1, until BarraProgreso drives it during the write.
    oProgress->setRange(0, 1);
    oProgress->setValue(0);
    oProgress->setTextVisible(false);
    v->addWidget(oProgress);

    v->addLayout(botonesAeat(this, oBtnOk, oBtnCancel));
    connect(oBtnFile, &QToolButton::clicked, this, [this] { EdFileBtnClick(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

int TFrmAeat340::Anio() const { return oEdAnio ? oEdAnio->value() : 0; }
// The combo index is 0-based, so January is index 0 and gives month 1. Without the combo the month
// is 1.
int TFrmAeat340::Mes() const { return oCbMes ? oCbMes->currentIndex() + 1 : 1; }
int TFrmAeat340::Presentacion() const { return oEdPresentacion ? oEdPresentacion->value() : 1; }

void TFrmAeat340::EdFileBtnClick() {
    std::string fichero = pideFicheroAeat(this, "Modelos exportados Aeat", "340");
    if (!fichero.empty()) oEdFile->setText(toQString(fichero));
}

void TFrmAeat340::BtnOKClick() {
    // A name made only of blanks is refused like an empty one.
    std::string fichero = fromQString(oEdFile->text().trimmed());
    if (fichero.empty()) {
        interaction().warning("Debe indicar el nombre del archivo", "");
        oEdFile->setFocus();
        return;
    }
    Exportar(fichero);
}

bool TFrmAeat340::Exportar(const std::string& fichero) {
    if (!OSRV) return false;
    std::vector<Fila340> filas;
    {
        WaitCursor wait;
        // All rows are fetched before writing starts, under the wait cursor only.
        filas = filasAeat340(*OSRV->Aeat340(Anio(), Mes()));
    }
    BarraProgreso barra(oProgress);
    // Nothing else may start while the file is written.
    setEnabled(false);
    bool ok = GrabaAeat340(fichero, Anio(), Mes(), Presentacion(), declaranteAeat(*OSRV, oRbDvd->isChecked()), filas,
                           &barra);
    // Re-enabled on both outcomes, so a failed write leaves the dialog usable.
    setEnabled(true);
    // The dialog closes only when the file is in place; otherwise it stays open for another try.
    if (ok) End(kResultOk);
    return ok;
}

// TFrmClaveOpInfo ------------------------------------------------------------------------------

TFrmClaveOpInfo::TFrmClaveOpInfo(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    // It only shows.
    lWatchAll = false;
    SetCaption(ansi(u8"Información sobre claves opcionales de operación de facturas (pueden ser necesasrias para "
                    u8"informe Aeat-340)"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(720, 420);
}

void TFrmClaveOpInfo::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oBrowse = new TBrowse(this);
    oBrowse->SetReadOnly(true);
    v->addWidget(oBrowse, 1);

    // The keys live in the general database, opened for the query only
    // when it is not open already.
    const char* const sql = "SELECT Letra, Descrip FROM FacturasClaveOperacion ORDER BY Letra";
    TMyDataSource* general = OSRV ? OSRV->oDSGeneral() : nullptr;
    std::unique_ptr<TMyDataSource> propia;
    // A connection to General.db in the data folder is created only when the service offers no
    // general database. It is released when this method returns.
    if (!general && OSRV) {
        propia = OSRV->NuevaConexion(OSRV->cDataDir() + "General.db");
        general = propia.get();
    }
    if (general) {
        bool estaba = general->lConnected();
        // Connects only if needed, and disconnects afterwards only when this method did the
        // connecting, so a shared connection stays as it was found.
        if (estaba || general->Connect()) {
            SQLiteConnection conn(*general);
            oRSClaves.Fill(conn, sql);
            if (!estaba) general->Disconnect();
        }
    }
    // When no query filled the set, an empty set with the same two columns keeps the browse
    // usable.
    if (!oRSClaves.IsOpen()) {
        oRSClaves.SetStructure({{"Letra", 'C', 1, 0}, {"Descrip", 'C', 250, 0}});
        oRSClaves.Open();
    }
    oBrowse->SetDataSet(&oRSClaves);
    BrowseColumn clave;
    clave.cHeading = "Clave";
    clave.cField = "Letra";
    clave.nWidth = 50;
    clave.nAlign = Qt::AlignCenter;
    BrowseColumn descripcion;
    descripcion.cHeading = ansi(u8"Descripción");
    descripcion.cField = "Descrip";
    descripcion.nWidth = 620;
    oBrowse->SetColumns({clave, descripcion});
    // Four lines of text per row: the longest descriptions wrap.
    oBrowse->setWordWrap(true);
    // The row height is four text lines plus 4 pixels.
    oBrowse->verticalHeader()->setDefaultSectionSize(oBrowse->fontMetrics().lineSpacing() * 4 + 4);
    oBrowse->horizontalHeader()->setStretchLastSection(true);
    // The list starts at the first key.
    oRSClaves.GoTop();
}

}  // namespace tallyra
