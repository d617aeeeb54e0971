// What the company operations need of the main window, kept behind one small
// interface so that the data services stay free of widgets: the window title,
// closing the tab pages, the login dialog and a list to choose a company
// from. The shell installs its implementation on the data-services object;
// tests install a scripted one. Without one, titles and pages are left alone,
// nothing is chosen and no dialog can accept a login (a company with users
// then opens only through the silent re-login).
#pragma once

#include <string>
#include <vector>

namespace tallyra {

class TContaServicios;

class CompanyUi {
public:
    struct Column {
        std::string title;
        bool rightAligned = false;
    };

    virtual ~CompanyUi() = default;

    // The main window's title.
    virtual void setTitle(const std::string& title) = 0;
    // Closes every tab page of the main window (before another company opens);
    // false when a page refused, which stops the change of company.
    virtual bool closePages() = 0;
    // The login dialog for a company: shows its name, proposes the user name
    // and checks each attempt through srv.CheckLogin, with the attempt rule of
    // LoginAttempts (login.h). Answers whether a login was accepted.
    virtual bool login(TContaServicios& srv, const std::string& empresa, const std::string& usuario) = 0;
    // A modal list to choose one row from; answers its index, or -1.
    virtual long choose(const std::string& title, int helpId, const std::vector<Column>& columns,
                        const std::vector<std::vector<std::string>>& rows) = 0;
};

}  // namespace tallyra
