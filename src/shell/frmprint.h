// The report dialog base (TFormPrint): a centred dialog whose first-page
// field starts at the main window's last printed page + 1, so consecutive
// reports continue the page numbering. A dialog that printed stores its last
// page back (LastPagePrinted).
#pragma once

#include <QPointer>
#include <optional>

#include "framework/form.h"
#include "framework/treport.h"

class QSpinBox;

namespace tallyra {

class TFormPrint : public TForm {
    Q_OBJECT
public:
    explicit TFormPrint(QWidget* owner = nullptr);

    QPointer<QSpinBox> oEdNumPag;  // the first-page field, when the dialog has one
    bool lOpened = false;

    // The page the next report starts on (the main window's last page + 1).
    static int FirstPage();
    // Records the last page a report printed.
    static void LastPagePrinted(int page);

protected:
    void showEvent(QShowEvent* e) override;
};

// The open company as a report's header and footer show it (none without one).
std::optional<ReportCompany> empresaInforme();

}  // namespace tallyra
