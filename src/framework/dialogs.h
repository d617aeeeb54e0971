// The desktop's dialogs and hand-offs: open and save file dialogs taking the
// program's filter strings ("Base de datos (*.db)|*.db"), the folder browser,
// and opening a file or address with the desktop's program (handed over as
// a URL, never through a shell command line). Paths are Windows-1252 text.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

class QWidget;

namespace tallyra {

// "Text (*.a)|*.a|All|*.*" -> "Text (*.a);;All (*)": pairs of description
// and patterns; a description without its patterns in parentheses gets them.
// "*.*" means every file, as the program's filters mean it, with or without
// an extension.
QString qtFileFilter(std::string_view filter);

struct FileDialogOptions {
    std::string cTitle;
    std::string cFilter;    // the program's form, see qtFileFilter
    std::string cDefExt;    // added to a saved name typed without extension (an opened file is taken as named)
    std::string cFolder;    // where the dialog starts
    std::string cFileName;  // proposed name
};

// The chosen path, or "" when the user cancelled. Null parent: the active window.
std::string GetOpenFileName(const FileDialogOptions& options, QWidget* parent = nullptr);
// The same as the system names the file, for a file that is only read: its
// name may hold characters the program's text cannot.
std::filesystem::path GetOpenFilePath(const FileDialogOptions& options, QWidget* parent = nullptr);
std::string GetSaveFileName(const FileDialogOptions& options, QWidget* parent = nullptr);
std::string BrowseForFolder(std::string_view ansiTitle, std::string_view ansiStartFolder, QWidget* parent = nullptr);

// The user's desktop folder (program text, no trailing separator), where
// sent companies, plain copies and downloads go.
std::string desktopFolder();
// Points it at another folder (tests); empty restores the desktop's own.
void setDesktopFolder(std::filesystem::path dir);

// Opens a file (path) or an address (http, https, ftp, mailto) with the
// desktop's program. False when there is nothing to open or the desktop refused.
bool OpenWithDesktop(std::string_view ansiTarget);

}  // namespace tallyra
