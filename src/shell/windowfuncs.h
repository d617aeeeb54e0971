// Page functions that open a window or act on a grid, a tree or a page: the
// value prompt (MSGINPUT), showing a file in its folder, the grid's filter
// bar, the label trees of entries, and opening an entry in the page that
// edits it (the invoice page when it carries an invoice).
#pragma once

#include <QVariant>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"

class QTreeWidget;

namespace tallyra {

class TBrowse;

// A value prompt: a modal dialog with the prompt and one control for the
// value's type (text, number under `picture`, date, logical). `value` may be
// an array {value, minimum, maximum}: the bounds are checked with
// MSGEDITVALID and the value is its first element. An empty title is
// "¡ATENCIÓN!". With an image name an image shows at the lower left.
// Answers whether the user accepted; then `value` holds what was typed.
bool MSGINPUT(Value& value, std::string_view prompt = "Introduzca un valor", std::string_view title = {},
              std::string_view image = {}, std::string_view picture = "@E 999,999.99");

// Opens the folder that holds a file with the desktop's file manager.
// Answers 1 when the desktop took it, 0 when it refused, -1 when the path
// names no existing folder.
int VX_OPENFILEFOLDER(std::string_view ansiPath);

// Toggles a grid's filter bar and gives the grid the focus (null: nothing).
void CHANGEBROWSEFILTER(TBrowse* browse);

// Unchecks every item of the tree, then checks, for each name, the first
// item whose text equals it exactly; an empty list changes nothing.
void SETETIQINTREE(QTreeWidget* tree, const std::vector<std::string>& labels);
// The texts of the checked items, in tree order.
std::vector<std::string> GETETIQINTREE(const QTreeWidget* tree);

// A page that edits a journal entry given its number (the entry page, the
// invoice page).
class EntryEditor {
public:
    virtual ~EntryEditor() = default;
    virtual bool EditAsiento(std::int64_t asiento) = 0;
};

// Opens an entry: "Asiento no econtrado. Es posible que haya sido borrado"
// and false when it does not exist; otherwise a new invoice page when the
// entry carries an invoice, else a new entry page, editing it. Answers true
// once the page opened.
bool EDITASIENTO(std::int64_t asiento);
// Whether the entry is in the books; when it is not (deleted meanwhile) the
// user is told so, as EDITASIENTO tells it.
bool asientoEnLibros(std::int64_t asiento);

// What a dialog opened by name finds set as its Qt properties before it is
// built, as the dialogs of the menus find "nPeriodo": dates as day numbers,
// texts as QString. A dialog reads those it knows.
using Presets = std::vector<std::pair<std::string, QVariant>>;

// Shows the dialog "TFrm" + name (the prefix may be given) modally, over the
// main window, with the presets set before it is built; the pending message
// when the build has no such dialog. Answers its modal result (0 when it
// was not shown).
int runDialog(std::string_view name, const Presets& presets = {});

}  // namespace tallyra
