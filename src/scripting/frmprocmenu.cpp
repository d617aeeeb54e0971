/*
 * Edits the list of user-process shortcuts and stores it. TFrmProcMenu loads the current shortcuts
 * into a list widget, with captions in the widget and {file, run at once} pairs in aFiles at the
 * same indexes, and every add, edit, delete and move changes both together. Each entry is edited
 * in a TFrmUserProcEdit, whose proc field carries the entry in and out. BtnSaveClick joins the
 * pairs back into UserProc values, writes them to the user settings, ends the dialog and hands the
 * list to rehaceMenuProcesos, which gives it to the main window.
 */
#include "scripting/frmprocmenu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "scripting/atajos.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/icons.h"
#include "shell/settings.h"

namespace tallyra::scripting {

namespace {
bool existe(const std::string& f) {
    std::error_code ec;
    // An empty name is false without asking the file system, and the error_code overload turns a
    // failing check into false instead of an exception.
    return !f.empty() && std::filesystem::is_regular_file(ansiToPath(f), ec);
}

std::string carpetaProcesos() {
    // The main window's script folder when there is one, else OSRV's, else an empty folder.
    if (TFrmMainMaster* m = mainForm()) return m->cScriptDir();
    return OSRV ? OSRV->cScriptDir() : std::string();
}
}  // namespace

// The entry dialog ----------------------------------------------------------------------------------

TFrmUserProcEdit::TFrmUserProcEdit(QWidget* owner) : TForm(owner) {
    SetCaption(ansi(u8"Edición de proceso de usuario"));
    nHelpId = 4041;
    cScriptDir = carpetaProcesos();
}

void TFrmUserProcEdit::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oEdName = new TEdit(this);
    oEdName->SetMaxLen(60);
    oEdFile = new TEdit(this);
    oEdFile->setMinimumWidth(360);
    QAction* buscar = oEdFile->addAction(programIcon("buscar"), QLineEdit::TrailingPosition);
    oChkExec = new QCheckBox(toQString(ansi(u8"Ejecución inmediata ")), this);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 0, 0);
    g->addWidget(oEdName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Archivo:"), this), 1, 0);
    g->addWidget(oEdFile, 1, 1);
    g->addWidget(oChkExec, 2, 1);
    v->addLayout(g);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    h->addWidget(oBtnOk);
    h->addWidget(oBtnCancel);
    v->addLayout(h);

    // The fields are filled from proc here, so proc has to be set before the form is created.
    oEdName->SetText(proc.caption);
    oEdFile->SetText(proc.file);
    oChkExec->setChecked(proc.runAtOnce);
    connect(oEdName, &QLineEdit::textChanged, this, [this] { SetState(); });
    connect(oEdFile, &QLineEdit::textChanged, this, [this] { SetState(); });
    connect(buscar, &QAction::triggered, this, [this] { EdFileBtnClick(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] {
        // Checked again at click time, since the file can vanish after the last text change
        // enabled the button.
        if (!Validate()) return;
        proc = {oEdName->GetText(), oEdFile->GetText(), oChkExec->isChecked()};
        End(kResultOk);
    });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    SetState();
}

bool TFrmUserProcEdit::Validate() const {
    // The run-at-once box takes no part in the check: only the name and the file decide.
    UserProc p{oEdName->GetText(), oEdFile->GetText(), false};
    return existe(p.file) && atajoValido(p);
}

void TFrmUserProcEdit::SetState() {
    // Does nothing until CreateForm has made the button.
    if (oBtnOk) oBtnOk->setEnabled(Validate());
}

void TFrmUserProcEdit::EdFileBtnClick() {
    FileDialogOptions o;
    o.cTitle = "Archivo del proceso";
    o.cFilter = "Archivos de procesos de usuario ( *.prg)|*.prg|Archivos de procesos externos ( *.hrb)|*.hrb|"
                "Cualquier archivo (*.*) |*.*";
    o.cFolder = cScriptDir;
    std::string f = GetOpenFileName(o, this);
    // A cancelled file dialog leaves the typed path as it was.
    if (!f.empty()) oEdFile->SetText(f);
    SetState();
}

// The shortcuts editor ----------------------------------------------------------------------------------

TFrmProcMenu::TFrmProcMenu(QWidget* owner) : TForm(owner) {
    // Every way out saves the list: nothing is left to ask about.
    lWatchAll = false;
    SetCaption("Procesos de usuario");
    nHelpId = 4041;
    resize(520, 320);
}

void TFrmProcMenu::CreateForm() {
    auto* h = new QHBoxLayout(this);
    oLbxItems = new QListWidget(this);
    h->addWidget(oLbxItems, 1);
    auto* v = new QVBoxLayout;
    auto boton = [this, v](const QString& texto) {
        auto* b = new QPushButton(texto, this);
        // None of the side buttons takes Enter; only "Guardar" is the default, so Enter saves.
        b->setAutoDefault(false);
        v->addWidget(b);
        return b;
    };
    oBtnAdd = boton(toQString(ansi(u8"Añadir")));
    oBtnEdit = boton(QStringLiteral("Editar"));
    oBtnDel = boton(QStringLiteral("Suprimir"));
    oBtnUp = boton(QString(QChar(0x25B2)));
    oBtnUp->setToolTip(QStringLiteral("Subir"));
    oBtnDn = boton(QString(QChar(0x25BC)));
    oBtnDn->setToolTip(QStringLiteral("Bajar"));
    v->addStretch(1);
    oBtnSave = boton(QStringLiteral("Guardar"));
    oBtnSave->setDefault(true);
    oBtnSave->setAutoDefault(true);
    h->addLayout(v);

    // Each shortcut is split into its caption in the list and its file and flag in aFiles, at the
    // same row.
    const std::vector<UserProc> atajos = atajosVigentes(UserSettings().ini());
    for (const UserProc& p : atajos) {
        oLbxItems->addItem(toQString(p.caption));
        aFiles.emplace_back(p.file, p.runAtOnce);
    }
    if (oLbxItems->count() > 0) oLbxItems->setCurrentRow(0);
    connect(oLbxItems, &QListWidget::currentRowChanged, this, [this] { LbxItemsChange(); });
    connect(oLbxItems, &QListWidget::itemDoubleClicked, this, [this] { BtnEditClick(); });
    connect(oBtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(oBtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
    connect(oBtnDel, &QPushButton::clicked, this, [this] { BtnDelClick(); });
    connect(oBtnUp, &QPushButton::clicked, this, [this] { BtnUpClick(); });
    connect(oBtnDn, &QPushButton::clicked, this, [this] { BtnDnClick(); });
    connect(oBtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    // Esc saves too: "Guardar" is the cancel button.
    OnClose = [this](TForm& f) {
        // Any close without kResultOk (Esc, the title bar) becomes a save: BtnSaveClick ends the
        // dialog with kResultOk and false is returned for this close, while the close that End
        // starts carries kResultOk and returns true.
        if (f.nModalResult != kResultOk) {
            BtnSaveClick();
            return false;
        }
        return true;
    };
    oLbxItems->setFocus();
    SetState();
}

void TFrmProcMenu::SetState() {
    int row = oLbxItems->currentRow(), n = oLbxItems->count();
    bool sel = row >= 0 && row < n;
    oBtnEdit->setEnabled(sel);
    oBtnDel->setEnabled(sel);
    // For example, with three rows and row 2 selected, Up is enabled and Down is not, because 2 is
    // not below n - 1 = 2.
    oBtnUp->setEnabled(sel && row > 0);
    oBtnDn->setEnabled(sel && row < n - 1);
}

bool TFrmProcMenu::editEntry(UserProc& p) {
    TFrmUserProcEdit dlg(this);
    dlg.proc = p;
    // OnEditEntry, when set, replaces the modal run, and p changes only when the entry is
    // accepted.
    bool ok = OnEditEntry ? OnEditEntry(dlg) : dlg.ShowModal() == kResultOk;
    if (ok) p = dlg.proc;
    return ok;
}

void TFrmProcMenu::BtnAddClick() {
    UserProc p;
    if (!editEntry(p)) return;
    oLbxItems->addItem(toQString(p.caption));
    aFiles.emplace_back(p.file, p.runAtOnce);
    // The new entry goes last and becomes the selection.
    oLbxItems->setCurrentRow(oLbxItems->count() - 1);
    SetState();
}

void TFrmProcMenu::BtnEditClick() {
    int row = oLbxItems->currentRow();
    if (row < 0 || row >= static_cast<int>(aFiles.size())) return;
    // The entry is rebuilt from the caption shown in the list and the pair at the same row.
    UserProc p{fromQString(oLbxItems->item(row)->text()), aFiles[row].first, aFiles[row].second};
    if (!editEntry(p)) return;
    oLbxItems->item(row)->setText(toQString(p.caption));
    aFiles[row] = {p.file, p.runAtOnce};
    SetState();
}

void TFrmProcMenu::BtnDelClick() {
    int row = oLbxItems->currentRow();
    if (row < 0 || row >= static_cast<int>(aFiles.size())) return;
    if (!interaction().yesNo("Desea suprimir el registro seleccionado", "Procesos de usuario")) return;
    // takeItem hands the item over without deleting it, so it is deleted here; the pair is then
    // erased so both lists stay aligned.
    delete oLbxItems->takeItem(row);
    aFiles.erase(aFiles.begin() + row);
    SetState();
}

void TFrmProcMenu::BtnUpClick() {
    int row = oLbxItems->currentRow();
    if (row <= 0 || row >= static_cast<int>(aFiles.size())) return;
    // The same item is taken out and put back one row up while its pair is swapped, so with row 2
    // selected, rows 1 and 2 trade places and the selection follows to row 1.
    QListWidgetItem* it = oLbxItems->takeItem(row);
    oLbxItems->insertItem(row - 1, it);
    std::swap(aFiles[row], aFiles[row - 1]);
    oLbxItems->setCurrentRow(row - 1);
    SetState();
}

void TFrmProcMenu::BtnDnClick() {
    int row = oLbxItems->currentRow();
    if (row < 0 || row + 1 >= static_cast<int>(aFiles.size())) return;
    QListWidgetItem* it = oLbxItems->takeItem(row);
    oLbxItems->insertItem(row + 1, it);
    std::swap(aFiles[row], aFiles[row + 1]);
    oLbxItems->setCurrentRow(row + 1);
    SetState();
}

std::vector<UserProc> TFrmProcMenu::entries() const {
    std::vector<UserProc> out;
    // Stops at the shorter of the two lists.
    for (int i = 0; i < oLbxItems->count() && i < static_cast<int>(aFiles.size()); ++i)
        out.push_back({fromQString(oLbxItems->item(i)->text()), aFiles[i].first, aFiles[i].second});
    return out;
}

void TFrmProcMenu::BtnSaveClick() {
    std::vector<UserProc> procs = entries();
    UserSettings settings;
    // The dialog is never a trap: the list stays the run's, and a later
    // "Guardar" (the file writable again) stores it.
    if (!guardaAtajos(settings.ini(), procs))
        interaction().warning(msgAtajosNoGuardados(settings.ini()), "Procesos de usuario");
    // The dialog ends and the menu is rebuilt even when the write failed, so the edited list stays
    // in use.
    End(kResultOk);
    rehaceMenuProcesos(procs);
}

void rehaceMenuProcesos(const std::vector<UserProc>& procs) {
    TFrmMainMaster* main = mainForm();
    // Without a main window nothing is stored or rebuilt.
    if (!main) return;
    main->lifecycle().userProcs = procs;
    std::vector<std::string> captions;
    std::vector<ProcFile> files;
    // The main window takes captions and files as two parallel lists, split from the same UserProc
    // entries.
    splitUserProcs(procs, captions, files);
    main->setUserProcs(captions, files);
}

}  // namespace tallyra::scripting
