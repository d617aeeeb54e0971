// The main window's side of the data services' company operations: the
// window title they set, the tab pages they close before another company
// opens, the login dialog they show when the silent re-login fails, and the
// selection grid of company files. The main window installs one on the data
// services when it makes them at start-up.
#pragma once

#include "services/companyui.h"

namespace tallyra {

class TFrmMainMaster;

class ShellCompanyUi : public CompanyUi {
public:
    explicit ShellCompanyUi(TFrmMainMaster& main) : main_(main) {}

    void setTitle(const std::string& title) override;
    bool closePages() override;
    bool login(TContaServicios& srv, const std::string& empresa, const std::string& usuario) override;
    long choose(const std::string& title, int helpId, const std::vector<Column>& columns,
                const std::vector<std::vector<std::string>>& rows) override;

private:
    TFrmMainMaster& main_;
};

}  // namespace tallyra
