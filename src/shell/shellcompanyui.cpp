/*
 * Carries out the data services' company operations on the main window. The title goes to the
 * window. Closing pages asks the window to close its tabs and then checks what is left. Login runs
 * the login dialog modally. Choosing fills a selection dialog's in-memory data set with the given
 * rows and answers the chosen row by its position in `rows`, so callers index their own data with
 * the answer.
 */
#include "shell/shellcompanyui.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>

#include "framework/browse.h"
#include "framework/qtext.h"
#include "shell/frmlogin.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"
#include "shell/tabsfolder.h"

namespace tallyra {

void ShellCompanyUi::setTitle(const std::string& title) { main_.setWindowTitle(toQString(title)); }

bool ShellCompanyUi::closePages() {
    main_.CloseTabs();
    // True only when no tab is left after the close request, or when there is no folder at all;
    // any tab still open makes it false.
    return !main_.oFolder || main_.oFolder->count() == 0;
}

bool ShellCompanyUi::login(TContaServicios& srv, const std::string& empresa, const std::string& usuario) {
    TFrmLogin dlg(srv, &main_);
    dlg.SetEmpresa(empresa);
    dlg.SetUsuario(usuario);
    dlg.ShowModal();
    // The dialog's own success flag is the answer, whatever ShowModal returned.
    return dlg.lOk;
}

long ShellCompanyUi::choose(const std::string& title, int helpId, const std::vector<Column>& columns,
                            const std::vector<std::vector<std::string>>& rows) {
    TFrmBrwSelect dlg(&main_);
    dlg.SetCaption(title);
    dlg.nHelpId = helpId;
    // The grid may be sorted and filtered: each row keeps its position in a
    // field of its own, which is not shown.
    std::vector<FieldDef> fields;
    // Each shown column is a 200-character text field named C1, C2, ... by position; the browse
    // columns below reuse these names as their fields.
    for (std::size_t i = 0; i < columns.size(); ++i) fields.push_back({"C" + std::to_string(i + 1), 'C', 200, 0});
    fields.push_back({"NFILA", 'N', 10, 0});
    dlg.oMemDataset.SetStructure(fields);
    dlg.oMemDataset.Open();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<Value> values;
        // A row shorter than the columns gets empty texts for its missing cells; cells beyond the
        // columns are dropped.
        for (std::size_t i = 0; i < columns.size(); ++i)
            values.push_back(Value::text(i < rows[r].size() ? rows[r][i] : std::string()));
        // NFILA holds the zero-based row index (the third row stores 2), which is what the answer
        // returns.
        values.push_back(Value::integer(static_cast<std::int64_t>(r)));
        dlg.oMemDataset.AddRow(std::move(values));
    }
    dlg.oMemDataset.GoTop();
    dlg.EnsureCreated();
    // Each column as wide as its widest text, so every name shows whole.
    const QFontMetrics cells = dlg.oBrowse->fontMetrics();
    QFont headFont = dlg.oBrowse->horizontalHeader()->font();
    headFont.setBold(true);
    const QFontMetrics heads(headFont);
    std::vector<BrowseColumn> shown;
    int total = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        BrowseColumn c;
        c.cHeading = columns[i].title;
        c.cField = fields[i].name;
        int width = heads.horizontalAdvance(toQString(columns[i].title));
        for (const auto& row : rows)
            if (i < row.size()) width = std::max(width, cells.horizontalAdvance(toQString(row[i])));
        // The wider of the bold heading and the cells, plus 24 pixels, never under 60: a widest
        // text of 30 pixels gives 60, one of 100 gives 124.
        c.nWidth = std::max(width + 24, 60);
        total += c.nWidth;
        if (columns[i].rightAligned) c.nAlign = Qt::AlignRight | Qt::AlignVCenter;
        shown.push_back(std::move(c));
    }
    dlg.oBrowse->SetColumns(std::move(shown));
    // The window shows them all (it is kept on the screen when it opens).
    dlg.resize(std::max(dlg.width(), total + 60), std::max(dlg.height(), 360));
    // Cancel, or a confirm with no current row, gives -1.
    if (dlg.ShowModal() != kResultOk || dlg.oMemDataset.Eof()) return -1;
    return static_cast<long>(dlg.oMemDataset.FieldGet("NFILA").asInteger());
}

}  // namespace tallyra
