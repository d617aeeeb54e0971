/*
 * Window-side helpers. MSGINPUT builds a small modal dialog with one editor chosen by the value's
 * type. It checks the typed value against optional bounds with MSGEDITVALID and writes it back
 * only on acceptance. The other functions open a file's folder, toggle a browse's filter bar, and
 * set or read the checked labels of a tree. They also open the entry or invoice page for an
 * accounting entry through the main window's services, and run a dialog created by name with
 * property presets, deleting it afterwards.
 */
#include "shell/windowfuncs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <filesystem>

#include "core/interaction.h"
#include "core/runinfo.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "framework/qtinteraction.h"
#include "framework/registry.h"
#include "shell/frmmainmaster.h"
#include "shell/menutable.h"
#include "shell/pagefuncs.h"

namespace tallyra {

bool MSGINPUT(Value& value, std::string_view prompt, std::string_view title, std::string_view image,
              std::string_view picture) {
    // The value and its bounds.
    Value* target = &value;
    Value minimum, maximum;
    // An array carries the value and its bounds as { value, minimum, maximum }. An empty array
    // gets a nil first item so target always points at something, and absent bounds stay nil.
    if (value.deref().isArray()) {
        std::vector<Value>& items = value.deref().items();
        if (items.empty()) items.emplace_back();
        target = &items[0];
        if (items.size() > 1) minimum = items[1];
        if (items.size() > 2) maximum = items[2];
    }
    const Value current = target->deref();
    char type = current.typeLetter();
    // Only the four types with an editor below are accepted: C text, N number, D date, L logical.
    // Any other is refused with a message, and nothing is changed.
    if (type != 'C' && type != 'N' && type != 'D' && type != 'L') {
        interaction().info(std::string("No se puede editar un valor de tipo ") + type, "");
        return false;
    }

    TForm dlg(dialogParent());
    // A question: Escape answers it.
    dlg.lWatchAll = false;
    dlg.SetCaption(title.empty() ? ansi(u8"¡ATENCIÓN!") : std::string(title));
    dlg.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dlg.resize(320, 150);
    auto* v = new QVBoxLayout(&dlg);
    QWidget* control = nullptr;
    TEdit* edit = nullptr;
    TNumEdit* num = nullptr;
    TDateEdit* date = nullptr;
    TCheckBox* check = nullptr;
    // A logical value is shown as a checkbox that carries the prompt itself, so no separate label
    // is added.
    if (type == 'L') {
        check = new TCheckBox(&dlg, {}, prompt);
        check->setChecked(current.asLogical());
        control = check;
    } else {
        v->addWidget(new QLabel(toQString(prompt), &dlg));
        if (type == 'C') {
            edit = new TEdit(&dlg);
            // The edit allows no more characters than the current text has: "ABC" can be edited to
            // at most three.
            edit->SetMaxLen(static_cast<int>(current.asText().size()));
            edit->SetText(current.asText());
            control = edit;
        } else if (type == 'N') {
            num = new TNumEdit(&dlg, {}, picture);
            num->SetValue(current.asNumber());
            control = num;
        } else {
            date = new TDateEdit(&dlg);
            date->SetDate(current.asDay());
            control = date;
        }
    }
    v->addWidget(control);
    v->addStretch(1);
    auto* row = new QHBoxLayout;
    // Any non-empty image shows the same standard question icon; the image string is not read any
    // further.
    if (!image.empty()) {
        auto* pic = new QLabel(&dlg);
        pic->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
        row->addWidget(pic);
    }
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), &dlg);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), &dlg);
    row->addWidget(ok);
    row->addWidget(cancel);
    v->addLayout(row);

    Value typed;
    // The OK handler captures locals by reference. It runs only inside ShowModal, while all of
    // them still exist.
    QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
        if (check) {
            typed = Value::logical(check->isChecked());
            // A checkbox value is always accepted and skips the bounds check.
            dlg.End(kResultOk);
            return;
        }
        bool valid = true;
        if (edit) typed = Value::text(edit->GetText());
        if (num) {
            std::optional<double> n = num->GetValue();
            valid = n.has_value();
            typed = Value::number(n.value_or(0));
        }
        if (date) {
            std::optional<std::int32_t> d = date->GetDate();
            valid = d.has_value();
            // An unreadable number or date is stored as 0 or the empty day only so that typed
            // holds something. valid stays false, and the dialog stays open.
            typed = Value::date(d.value_or(kEmptyDay));
        }
        if (valid && MSGEDITVALID(typed, minimum, maximum)) {
            dlg.End(kResultOk);
            return;
        }
        // valid is false only for a number or a date, so num or date is non-null here.
        if (!valid) interaction().info(num ? num->InvalidMessage() : date->InvalidMessage(), "Valor incorrecto");
        control->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(control)) line->selectAll();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dlg, [&] { dlg.End(kResultCancel); });
    control->setFocus();
    if (dlg.ShowModal() != kResultOk) return false;
    // A reference is written through its cell so the caller's variable sees the new value; on
    // cancel nothing is written at all.
    if (target->isRef())
        *target->refCell() = typed;
    else
        *target = typed;
    return true;
}

int VX_OPENFILEFOLDER(std::string_view ansiPath) {
    if (ansiPath.empty()) return -1;
    // Only the containing folder is opened: "a/b.txt" gives "a", and a bare file name has an empty
    // parent and returns -1.
    std::filesystem::path folder = ansiToPath(ansiPath).parent_path();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return -1;
    // Returns 1 when the desktop opened the folder, 0 when that failed, and -1 for an empty path
    // or a folder that does not exist.
    return OpenWithDesktop(pathToAnsi(folder)) ? 1 : 0;
}

void CHANGEBROWSEFILTER(TBrowse* browse) {
    if (!browse) return;
    browse->SetFilterBar(!browse->FilterBar());
    browse->setFocus();
}

void SETETIQINTREE(QTreeWidget* tree, const std::vector<std::string>& labels) {
    if (!tree || labels.empty()) return;
    // An empty list has already returned and leaves the checks as they were. Otherwise every item
    // is cleared first, so only the listed labels end up checked.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
    for (const std::string& name : labels) {
        QString text = toQString(name);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text) {
                (*it)->setCheckState(0, Qt::Checked);
                // Only the first item with that text in column 0 is checked; later items with the
                // same text stay unchecked.
                break;
            }
    }
}

std::vector<std::string> GETETIQINTREE(const QTreeWidget* tree) {
    std::vector<std::string> out;
    if (!tree) return out;
    // The iterator needs a non-const tree, though items are only read. Labels come back in tree
    // order, not in the order they were set.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked) out.push_back(fromQString((*it)->text(0)));
    return out;
}

bool asientoEnLibros(std::int64_t asiento) {
    TFrmMainMaster* main = mainForm();
    ShellServices* srv = main ? main->services() : nullptr;
    // A missing main window or missing services counts as not found and gets the same warning.
    if (srv && srv->ExisteAsiento(asiento)) return true;
    interaction().warning("Asiento no econtrado. Es posible que haya sido borrado", "");
    return false;
}

bool EDITASIENTO(std::int64_t asiento) {
    if (!asientoEnLibros(asiento)) return false;
    TFrmMainMaster* main = mainForm();
    // main is non-null here, because asientoEnLibros returns true only after reaching the services
    // through it.
    ShellServices* srv = main->services();
    // An entry with an invoice opens the invoice page; any other entry opens the entry page.
    TTabsFolderPage* page = main->OpenFolderPage(srv->ExisteFacturaEnAsiento(asiento) ? "Factura" : "Asiento", false);
    if (!page) return false;
    // A page that is not an EntryEditor still counts as success.
    if (auto* editor = dynamic_cast<EntryEditor*>(page)) editor->EditAsiento(asiento);
    return true;
}

int runDialog(std::string_view name, const Presets& presets) {
    std::string_view n = name;
    // The TFrm prefix is dropped in any letter case, so "TFrmClientes" gives "Clientes". A name
    // that is just "TFrm" is kept whole.
    if (n.size() > 4 && upperAscii(n.substr(0, 4)) == "TFRM") n.remove_prefix(4);
    QPointer<TForm> dlg(createDialog(n, mainForm()));
    if (!dlg) {
        // An unknown name returns 0 after Pendiente.
        Pendiente();
        return 0;
    }
    // Each preset sets a Qt property by name before the dialog is shown.
    for (const auto& [propiedad, valor] : presets) dlg->setProperty(propiedad.c_str(), valor);
    int result = 0;
    {
        CallSite site("TFrm" + std::string(n) + ":ShowModal");
        result = dlg->ShowModal();
    }
    // A dialog that deleted itself on closing is gone already.
    delete dlg.data();
    return result;
}

}  // namespace tallyra
