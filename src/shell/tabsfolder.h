// The main window's tab control and explorer bar. The tab control holds the
// open pages: close buttons on the tabs, tabs that can be moved, a menu of
// all tabs in the corner, 24 x 24 page images. The explorer bar holds three
// groups ("Mantenimiento", "Informes", "Otros"), each one option list that
// the shown page fills with its actions.
#pragma once

#include <QListWidget>
#include <QTabWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QToolButton;

namespace tallyra {

class TTabsFolderPage;

class TTabsFolder : public QTabWidget {
    Q_OBJECT
public:
    explicit TTabsFolder(QWidget* parent = nullptr);

    // Adds a page's tab (after `after` when it is one of the pages, else at the end).
    int AddPage(TTabsFolderPage* page, TTabsFolderPage* after = nullptr);
    TTabsFolderPage* Page(int index) const;
    std::vector<TTabsFolderPage*> Pages() const;
    // Selects the previous or next tab, wrapping around.
    void SelectPrevious();
    void SelectNext();

signals:
    // A tab's close button was pressed.
    void closeTabRequested(int index);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void updateTabsMenu();
    QToolButton* tabsMenu_;
};

// One option list of the explorer bar. Items carry a caption (with its "&"
// mnemonic), an image index of the list and the action a click runs; each
// list has its own images, so every action shows its own picture.
class TOptionList : public QListWidget {
    Q_OBJECT
public:
    explicit TOptionList(std::vector<std::string> images = {}, QWidget* parent = nullptr);

    void Clear();
    void AddItem(std::string_view ansiCaption, int image, std::function<void()> action);
    void AddSeparator();
    // The captions in order ("" for separators), as given.
    std::vector<std::string> Captions() const;
    // Runs the action of the item with this caption; false when there is none.
    bool Click(std::string_view ansiCaption);
    // The picture of an image index of this list, and the name of an item's.
    QIcon ImageOf(int image) const;
    std::string ImageName(int row) const;

private:
    void fitHeight();
    std::vector<std::string> images_;
    std::vector<std::string> captions_;
    std::vector<std::function<void()>> actions_;
};

class TExplorerBar : public QWidget {
    Q_OBJECT
public:
    explicit TExplorerBar(QWidget* parent = nullptr);
    TOptionList* oOpManten = nullptr;
    TOptionList* oOpProcs = nullptr;
    TOptionList* oOpOther = nullptr;
};

}  // namespace tallyra
