/*
 * Runs the Conta Plus import as a four-page wizard. The pages are: the root folder and the
 * company, a ledger check, a journal check with the VAT mapping grids, and the import itself. The
 * ImportacionContaPlus it owns holds the chosen folder, the company, the mappings and each check's
 * result (0 not run, above 0 passed, below 0 failed). valida reads those results to gate
 * Siguiente. Editing a grid sends the journal check back to 0. The import is one-way: once it
 * starts, Anterior is gone and Siguiente only closes the wizard.
 */
#include "maintenance/frmcontaplus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/platform.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "services/contaservicios.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

QString q(std::u8string_view s) { return toQString(ansi(s)); }

// Indexed by page number (0 to 3) in muestra.
const char8_t* const kTitulos[] = {u8"Selección de empresa", u8"Comprobación preliminar del Mayor",
                                   u8"Comprobación preliminar del Diario",
                                   u8"Ejecución  del proceso de importación"};

QPlainTextEdit* informe(QWidget* padre) {
    auto* t = new QPlainTextEdit(padre);
    t->setReadOnly(true);
    return t;
}

QWidget* grupoInforme(QWidget* padre, QPlainTextEdit*& log) {
    auto* g = new QGroupBox(QStringLiteral("Informe"), padre);
    auto* v = new QVBoxLayout(g);
    log = informe(g);
    v->addWidget(log);
    return g;
}

QString tasaTexto(double n) { return QString::number(n, 'f', 2); }

// Accepts a comma as the decimal mark, so "21,5" gives 21.5. Text that does not parse gives 0.
double tasaDe(const QString& s) {
    QString t = s.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

}  // namespace

TFrmContaPlus::TFrmContaPlus(TContaServicios& srv, QWidget* owner)
    : TForm(owner ? owner : mainForm()), imp_(std::make_unique<ImportacionContaPlus>(srv)) {
    // A process dialog: its fields are what the import runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Importación desde Conta Plus"));
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Never in the middle of the import.
    OnClose = [this](TForm&) { return !imp_->lWorking; };
}

TFrmContaPlus::~TFrmContaPlus() = default;

// Column 2 of each row holds a QComboBox rather than an item. Mapeo reads it from there. The row
// buttons are not auto-default, so Enter keeps going to Siguiente.
QWidget* TFrmContaPlus::grid(QWidget* padre, const QString& titulo, QTableWidget*& tabla, const Rows& tipos) {
    auto* g = new QGroupBox(titulo, padre);
    auto* v = new QVBoxLayout(g);
    tabla = new QTableWidget(0, 3, g);
    tabla->setHorizontalHeaderLabels({QStringLiteral("Iva %"), QStringLiteral("Rec %"), QStringLiteral("Tipo en Tallyra")});
    tabla->verticalHeader()->hide();
    tabla->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tabla->setColumnWidth(0, 60);
    tabla->setColumnWidth(1, 60);
    tabla->setProperty("tipos", QVariant::fromValue(static_cast<int>(tipos.size())));
    v->addWidget(tabla);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    auto* mas = new QPushButton(q(u8"Añadir fila"), g);
    auto* menos = new QPushButton(QStringLiteral("Suprimir fila"), g);
    mas->setAutoDefault(false);
    menos->setAutoDefault(false);
    b->addWidget(mas);
    b->addWidget(menos);
    v->addLayout(b);
    // The lambdas capture the table pointer's value. The reference parameter is only valid during
    // this call.
    QTableWidget* t = tabla;
    connect(mas, &QPushButton::clicked, this, [this, t] {
        AddFilaIva(t, 0, 0, 0);
        t->setCurrentCell(t->rowCount() - 1, 0);
        gridCambiado();
    });
    connect(menos, &QPushButton::clicked, this, [this, t] {
        if (t->currentRow() >= 0) t->removeRow(t->currentRow());
        gridCambiado();
    });
    connect(tabla, &QTableWidget::itemChanged, this, [this] { gridCambiado(); });
    return g;
}

// cargando_ keeps setItem's itemChanged signals from resetting the journal check. It is saved and
// restored, so an outer load stays marked.
void TFrmContaPlus::AddFilaIva(QTableWidget* t, double iva, double rec, std::int64_t tipo) {
    const bool antes = cargando_;
    cargando_ = true;
    const int fila = t->rowCount();
    t->insertRow(fila);
    t->setItem(fila, 0, new QTableWidgetItem(tasaTexto(iva)));
    t->setItem(fila, 1, new QTableWidgetItem(tasaTexto(rec)));
    auto* combo = new QComboBox(t);
    combo->addItem(QStringLiteral("Sin asignar"), QVariant::fromValue<qlonglong>(0));
    // The type list is chosen by comparing with oIvaSop. That pointer must already be set, which
    // is why the grids are built before the rows are loaded.
    const Rows& tipos = t == oIvaSop ? imp_->aIvaSopDef : imp_->aIvaRepDef;
    for (const Row& r : tipos)
        combo->addItem(toQString(ImportacionContaPlus::TextoTipoIva(r)), QVariant::fromValue<qlonglong>(r[0].asInteger()));
    int i = combo->findData(QVariant::fromValue<qlonglong>(tipo));
    // A type not in the list falls back to "Sin asignar" (data 0).
    combo->setCurrentIndex(i < 0 ? 0 : i);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { gridCambiado(); });
    t->setCellWidget(fila, 2, combo);
    cargando_ = antes;
}

// A missing rate cell reads as 0, and a missing combo as type 0.
std::vector<MapeoIva> TFrmContaPlus::Mapeo(QTableWidget* t) const {
    std::vector<MapeoIva> out;
    for (int f = 0; f < t->rowCount(); ++f) {
        auto* combo = qobject_cast<QComboBox*>(t->cellWidget(f, 2));
        out.push_back({t->item(f, 0) ? tasaDe(t->item(f, 0)->text()) : 0,
                       t->item(f, 1) ? tasaDe(t->item(f, 1)->text()) : 0,
                       combo ? combo->currentData().toLongLong() : 0});
    }
    return out;
}

// Returning nCheckDiario to 0 makes valida(2) demand a new check. Loading rows and an unchecked
// journal change nothing.
void TFrmContaPlus::gridCambiado() {
    // The journal check took the mappings as they were: it must run again.
    if (cargando_ || imp_->nCheckDiario == 0) return;
    imp_->nCheckDiario = 0;
    oImgDiario->clear();
}

void TFrmContaPlus::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oTitulo = new QLabel(this);
    QFont f = oTitulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    oTitulo->setFont(f);
    v->addWidget(oTitulo);
    oPaginas = new QStackedWidget(this);
    v->addWidget(oPaginas, 1);

    // 1. The company.
    auto* p1 = new QWidget(oPaginas);
    auto* v1 = new QVBoxLayout(p1);
    auto* gCarpeta = new QGroupBox(q(u8"Carpeta raíz de su programa Conta Plus"), p1);
    auto* hCarpeta = new QHBoxLayout(gCarpeta);
    oCarpeta = new QLineEdit(gCarpeta);
    // On this system the installation's own folder stands for the program's.
    oCarpeta->setText(toQString(rootDir() + "contaplus"));
    oBtnCarpeta = new QPushButton(QStringLiteral("..."), gCarpeta);
    oBtnCarpeta->setAutoDefault(false);
    oBtnCarpeta->setFixedWidth(32);
    // Part of the folder field: pressing it does not leave the field (and read a folder being replaced).
    oBtnCarpeta->setFocusPolicy(Qt::NoFocus);
    hCarpeta->addWidget(oCarpeta, 1);
    hCarpeta->addWidget(oBtnCarpeta);
    v1->addWidget(gCarpeta);
    auto* gEmpresas = new QGroupBox(QStringLiteral("Empresa a Importar"), p1);
    auto* vEmpresas = new QVBoxLayout(gEmpresas);
    oEmpresas = new QListWidget(gEmpresas);
    vEmpresas->addWidget(oEmpresas);
    v1->addWidget(gEmpresas, 1);
    oPaginas->addWidget(p1);

    // 2. The ledger.
    auto* p2 = new QWidget(oPaginas);
    auto* v2 = new QVBoxLayout(p2);
    auto* gMayor = new QGroupBox(QStringLiteral("Cuentas contables"), p2);
    auto* hMayor = new QHBoxLayout(gMayor);
    oBtnMayor = new QPushButton(QStringLiteral("Comprobar"), gMayor);
    oBtnMayor->setAutoDefault(false);
    oImgMayor = new QLabel(gMayor);
    oImgMayor->setFixedSize(24, 24);
    oBarMayor = new TProgressBar(gMayor);
    hMayor->addWidget(oBtnMayor);
    hMayor->addWidget(oImgMayor);
    hMayor->addWidget(oBarMayor, 1);
    v2->addWidget(gMayor);
    v2->addWidget(grupoInforme(p2, oLogMayor), 1);
    oPaginas->addWidget(p2);

    // 3. The journal and the VAT mappings.
    auto* p3 = new QWidget(oPaginas);
    auto* v3 = new QVBoxLayout(p3);
    auto* gDiario = new QGroupBox(QStringLiteral("Diarios contables"), p3);
    auto* hDiario = new QHBoxLayout(gDiario);
    oBtnDiario = new QPushButton(QStringLiteral("Comprobar"), gDiario);
    oBtnDiario->setAutoDefault(false);
    oImgDiario = new QLabel(gDiario);
    oImgDiario->setFixedSize(24, 24);
    oBarDiario = new TProgressBar(gDiario);
    hDiario->addWidget(oBtnDiario);
    hDiario->addWidget(oImgDiario);
    hDiario->addWidget(oBarDiario, 1);
    v3->addWidget(gDiario);
    auto* grids = new QHBoxLayout;
    grids->addWidget(grid(p3, q(u8"Transformación de tipos de IVA soportado"), oIvaSop, imp_->aIvaSopDef));
    grids->addWidget(grid(p3, q(u8"Transformación de tipos de IVA repercutido"), oIvaRep, imp_->aIvaRepDef));
    v3->addLayout(grids, 2);
    v3->addWidget(grupoInforme(p3, oLogDiario), 1);
    oPaginas->addWidget(p3);

    // 4. The import.
    auto* p4 = new QWidget(oPaginas);
    auto* v4 = new QVBoxLayout(p4);
    auto* gProceso = new QGroupBox(q(u8"Proceso de importación"), p4);
    auto* hProceso = new QHBoxLayout(gProceso);
    oBarImporta = new TProgressBar(gProceso);
    hProceso->addWidget(oBarImporta);
    v4->addWidget(gProceso);
    auto* gOpciones = new QGroupBox(QStringLiteral("Opciones"), p4);
    auto* fOpciones = new QFormLayout(gOpciones);
    oDiario = new QComboBox(gOpciones);
    // The journals of the company the books go into.
    for (const std::string& d : diariosCatalogo(imp_->Servicios())) oDiario->addItem(toQString(d));
    oDiario->setMaximumWidth(80);
    fOpciones->addRow(QStringLiteral("Diario:"), oDiario);
    oBorrar = new QCheckBox(QStringLiteral("Borrar previamente todos los datos de la empresa destino"), gOpciones);
    fOpciones->addRow(oBorrar);
    v4->addWidget(gOpciones);
    v4->addWidget(grupoInforme(p4, oLogImporta), 1);
    oPaginas->addWidget(p4);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnAnterior = new QPushButton(QStringLiteral("Anterior"), this);
    oBtnSiguiente = new QPushButton(QStringLiteral("Siguiente"), this);
    oBtnAnterior->setAutoDefault(false);
    oBtnSiguiente->setDefault(true);
    botones->addWidget(oBtnAnterior);
    botones->addWidget(oBtnSiguiente);
    v->addLayout(botones);

    // The saved mappings become rows without touching the journal check, because AddFilaIva marks
    // itself as loading.
    for (const MapeoIva& m : imp_->aIvaSopTab) AddFilaIva(oIvaSop, m.iva, m.rec, m.tipo);
    for (const MapeoIva& m : imp_->aIvaRepTab) AddFilaIva(oIvaRep, m.iva, m.rec, m.tipo);

    // Only a field left for another control of the wizard: the wizard closing
    // or losing the screen to another window reads nothing.
    connect(oCarpeta, &QLineEdit::editingFinished, this, [this] {
        if (isVisible() && isActiveWindow()) LeeCarpeta();
    });
    // An empty result from the folder dialog leaves the field and the list as they were.
    connect(oBtnCarpeta, &QPushButton::clicked, this, [this] {
        std::string c = BrowseForFolder(ansi(u8"Carpeta raíz de su programa Conta Plus"),
                                        fromQString(oCarpeta->text()), this);
        if (c.empty()) return;
        oCarpeta->setText(toQString(c));
        LeeCarpeta();
    });
    connect(oBtnMayor, &QPushButton::clicked, this, [this] { ComprobarMayor(); });
    connect(oBtnDiario, &QPushButton::clicked, this, [this] { ComprobarDiario(); });
    connect(oBtnAnterior, &QPushButton::clicked, this, [this] { BtnAnteriorClick(); });
    connect(oBtnSiguiente, &QPushButton::clicked, this, [this] { BtnSiguienteClick(); });
    // The import runs synchronously, so each report is shown and repainted at once.
    imp_->OnInforme = [this] {
        oLogImporta->setPlainText(toQString(imp_->cInforme));
        interaction().repaint();
    };
    resize(980, 600);
    muestra(0);
}

int TFrmContaPlus::Pagina() const { return oPaginas ? oPaginas->currentIndex() : 0; }

// Anterior is hidden on page 0, after the import and while work runs. After the import the
// Siguiente text is left as "Cerrar".
void TFrmContaPlus::muestra(int pagina) {
    oPaginas->setCurrentIndex(pagina);
    oTitulo->setText(q(kTitulos[pagina]));
    oBtnAnterior->setVisible(pagina > 0 && !terminado_ && !imp_->lWorking);
    if (!terminado_) oBtnSiguiente->setText(pagina == 3 ? QStringLiteral("Terminar") : QStringLiteral("Siguiente"));
}

// The same folder with companies already listed is not read again. An empty list is always read
// again. cCarpeta is recorded before reading, so a folder that failed is still remembered.
void TFrmContaPlus::LeeCarpeta() {
    const std::string carpeta = fromQString(oCarpeta->text());
    if (carpeta == imp_->cCarpeta && oEmpresas->count() > 0) return;
    imp_->cCarpeta = carpeta;
    oEmpresas->clear();
    std::string error = imp_->LeeEmpresas();
    // On error the list stays empty and focus returns to the folder field.
    if (!error.empty()) {
        interaction().stop(error, Caption());
        oCarpeta->setFocus();
        return;
    }
    for (const EmpresaContaPlus& e : imp_->aEmpresas) oEmpresas->addItem(toQString(e.texto()));
}

// A check result of 0 clears the image. A positive result shows the apply mark and a negative one
// the critical icon.
void TFrmContaPlus::resultado(QLabel* imagen, int check) {
    QStyle* s = QApplication::style();
    if (check == 0) {
        imagen->clear();
        return;
    }
    imagen->setPixmap(s->standardIcon(check > 0 ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical)
                          .pixmap(22, 22));
}

// The wait cursor's scope ends before the log is filled.
void TFrmContaPlus::ComprobarMayor() {
    {
        WaitCursor espera;
        imp_->CompruebaMayor(oBarMayor);
    }
    oLogMayor->setPlainText(toQString(imp_->cInformeMayor));
    resultado(oImgMayor, imp_->nCheckMayor);
}

void TFrmContaPlus::ComprobarDiario() {
    // The mappings as the grids show them now.
    imp_->aIvaSopTab = Mapeo(oIvaSop);
    imp_->aIvaRepTab = Mapeo(oIvaRep);
    {
        WaitCursor espera;
        imp_->CompruebaDiario(oBarDiario);
    }
    oLogDiario->setPlainText(toQString(imp_->cInformeDiario));
    resultado(oImgDiario, imp_->nCheckDiario);
}

bool TFrmContaPlus::valida(int pagina) {
    std::string error;
    switch (pagina) {
        case 0: {
            // A folder typed and not left yet.
            if (fromQString(oCarpeta->text()) != imp_->cCarpeta) LeeCarpeta();
            WaitCursor espera;
            error = imp_->AbreEmpresa(oEmpresas->currentRow());
            // Only a company that opened clears the two check pages' logs, icons and bars.
            if (error.empty()) {
                oLogMayor->clear();
                oLogDiario->clear();
                resultado(oImgMayor, 0);
                resultado(oImgDiario, 0);
                oBarMayor->setValue(0);
                oBarDiario->setValue(0);
            }
            break;
        }
        // A check not run and a failed check both keep the wizard on the page.
        case 1:
            if (imp_->nCheckMayor == 0)
                error = "Debe de comprobar la integridad del mayor antes de ir al siguiente paso";
            else if (imp_->nCheckMayor < 0)
                error = ansi(u8"Existen fallos del proceso de comprobación que debe subsanar");
            break;
        case 2:
            if (imp_->nCheckDiario == 0)
                error = "Debe de comprobar la integridad del diario antes de ir al siguiente paso";
            else if (imp_->nCheckDiario < 0)
                error = ansi(u8"Existen fallos del proceso de comprobación que debe subsanar");
            break;
        default: break;
    }
    if (error.empty()) return true;
    interaction().stop(error, Caption());
    return false;
}

void TFrmContaPlus::BtnAnteriorClick() {
    if (Pagina() > 0 && !terminado_ && !imp_->lWorking) muestra(Pagina() - 1);
}

// Once the import has run, the button closes the wizard with OK. Page 3 has no validation of its
// own, so its Siguiente starts the import.
void TFrmContaPlus::BtnSiguienteClick() {
    if (terminado_) {
        End(kResultOk);
        return;
    }
    const int p = Pagina();
    if (!valida(p)) return;
    if (p < 3) muestra(p + 1);
    else importa();
}

void TFrmContaPlus::importa() {
    // terminado_ is set first, so muestra and the buttons already treat the wizard as finished.
    // The options are locked, and the journal and the delete choice are copied from them into the
    // import.
    terminado_ = true;
    oBtnAnterior->hide();
    oDiario->setEnabled(false);
    oBorrar->setEnabled(false);
    oBtnSiguiente->setText(QStringLiteral("Cerrar"));
    oBtnSiguiente->setEnabled(false);
    imp_->cDiario = fromQString(oDiario->currentText());
    imp_->lBorrar = oBorrar->isChecked();
    {
        WaitCursor espera;
        imp_->Importa(oBarImporta);
    }
    oLogImporta->setPlainText(toQString(imp_->cInforme));
    // Cerrar comes back once Importa returns, whatever the import's outcome.
    oBtnSiguiente->setEnabled(true);
}

}  // namespace tallyra
