/*
 * Turns the program's "description|patterns" filter strings into Qt's ";;" form and runs the file
 * dialogs for opening, saving and choosing a folder. Open and save share one dialog runner; they
 * differ only in accept mode, file mode and default suffix. Cancelling yields "" or an empty path.
 * The desktop folder can be redirected through a function-local static. OpenWithDesktop turns its
 * target into a URL and hands it to QDesktopServices: either an address with a listed scheme or an
 * existing local file made absolute.
 */
#include "framework/dialogs.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "core/text.h"
#include "framework/qtext.h"
#include "framework/qtinteraction.h"

namespace tallyra {

QString qtFileFilter(std::string_view filter) {
    QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Stepping by pairs with "i + 1 < size" leaves a lone last item out: "A|*.a|B" splits into
    // three parts, giving one pair here and "B" on its own at the end.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        // Qt separates patterns with spaces, so "*.a;*.b" becomes "*.a *.b".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('('))) description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        // Qt reads the patterns from the description's parentheses.
        static const QRegularExpression todos(QStringLiteral("(^|[\\s(])\\*\\.\\*(?=$|[\\s)])"));
        // \1 keeps the delimiter matched before "*.*", so "All (*.*)" becomes "All (*)" and also
        // matches names without an extension.
        description.replace(todos, QStringLiteral("\\1*"));
        out << description;
    }
    // A trailing description with no patterns is passed through unchanged; an empty one is
    // dropped.
    if (parts.size() % 2 == 1 && !parts.back().trimmed().isEmpty()) out << parts.back().trimmed();
    return out.join(QStringLiteral(";;"));
}

namespace {
QString runFileDialog(const FileDialogOptions& o, QWidget* parent, bool save) {
    QFileDialog dialog(parent ? parent : dialogParent(), toQString(o.cTitle), pathToQString(o.cFolder),
                       qtFileFilter(o.cFilter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Opening, a name without extension is a file of its own: the suffix
    // would make it one that is not there.
    if (save && !o.cDefExt.empty()) dialog.setDefaultSuffix(toQString(o.cDefExt));
    if (!o.cFileName.empty()) dialog.selectFile(pathToQString(o.cFileName));
    UserWait espera;
    // Cancelling, or accepting with nothing selected, returns an empty QString; the callers map it
    // to "" or an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}
}  // namespace

std::string GetOpenFileName(const FileDialogOptions& options, QWidget* parent) {
    return pathFromQString(runFileDialog(options, parent, false));
}

std::filesystem::path GetOpenFilePath(const FileDialogOptions& options, QWidget* parent) {
    const QString elegido = runFileDialog(options, parent, false);
    // QFile::encodeName keeps the name in the file system's own bytes instead of converting it to
    // program text.
    return elegido.isEmpty() ? std::filesystem::path() : std::filesystem::path(QFile::encodeName(elegido).toStdString());
}

std::string GetSaveFileName(const FileDialogOptions& options, QWidget* parent) {
    return pathFromQString(runFileDialog(options, parent, true));
}

std::string BrowseForFolder(std::string_view ansiTitle, std::string_view ansiStartFolder, QWidget* parent) {
    QFileDialog dialog(parent ? parent : dialogParent(), toQString(ansiTitle), pathToQString(ansiStartFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    UserWait espera;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return pathFromQString(dialog.selectedFiles().first());
}

namespace {
std::filesystem::path& desktopOverride() {
    // Empty means no override; setDesktopFolder fills or clears it.
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

std::string desktopFolder() {
    if (!desktopOverride().empty()) return pathToAnsi(desktopOverride());
    return pathFromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void setDesktopFolder(std::filesystem::path dir) { desktopOverride() = std::move(dir); }

bool OpenWithDesktop(std::string_view ansiTarget) {
    QString target = toQString(ansiTarget).trimmed();
    if (target.isEmpty()) return false;
    // An address names its scheme; a drive letter ("C:") is not one.
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp|mailto):"),
                                           QRegularExpression::CaseInsensitiveOption);
    QUrl url;
    // "C:\x.txt" does not match and is handled as a path; "MAILTO:a@b" matches because the check
    // ignores case. In strict mode a malformed address gives an invalid URL and a false result.
    if (scheme.match(target).hasMatch()) {
        url = QUrl(target, QUrl::StrictMode);
    } else {
        QString path = pathToQString(ansiTarget);
        // A path that does not exist returns false without asking the desktop.
        if (!QFileInfo::exists(path)) return false;
        url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    }
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace tallyra
