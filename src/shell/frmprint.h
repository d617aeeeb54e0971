// The report dialog base (TFormPrint): a centred dialog whose first-page
// field starts at the last printed page + 1 of its book (journal, each VAT
// book, balances) or, outside the books, of the main window's counter, so
// consecutive printouts continue the page numbering. Only a report that went
// to the printer stores its last page back (LastPagePrinted): previews and
// PDF proofs use up no page numbers.
#pragma once

#include <QPointer>
#include <optional>
#include <string>

#include "framework/form.h"
#include "framework/treport.h"

class QSpinBox;

namespace tallyra {

// The books that keep their own page numbers.
inline constexpr const char* kLibroDiario = "diario";
inline constexpr const char* kLibroIvaSoportado = "iva_soportado";
inline constexpr const char* kLibroIvaRepercutido = "iva_repercutido";
inline constexpr const char* kLibroBalances = "balances";

class TFormPrint : public TForm {
    Q_OBJECT
public:
    explicit TFormPrint(QWidget* owner = nullptr);

    QPointer<QSpinBox> oEdNumPag;  // the first-page field, when the dialog has one
    bool lOpened = false;
    std::string cLibro;  // the book the dialog prints (kLibro...); empty: none

    // The page the next printout of the book starts on (its last page + 1).
    static int FirstPage(const std::string& libro = {});
    // Records the last page a report of the book printed.
    static void LastPagePrinted(int page, const std::string& libro = {});

protected:
    void showEvent(QShowEvent* e) override;
    // Whether the book's next printout starts on the front of a sheet (an odd
    // page) because it goes to a printer that prints both sides.
    virtual bool StartsOnAFront() const { return false; }
};

// The open company as a report's header and footer show it (none without one).
std::optional<ReportCompany> empresaInforme();

}  // namespace tallyra
