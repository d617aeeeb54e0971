// What the daily journal page and the working-session page share, and how
// pages open one another: the grid of journal lines with its columns, the
// "Cuenta activa" and totals displays, adding an entry, an invoice or a
// collection or payment from the list, editing the current line's entry in
// the page that edits it, and showing its account's statement.
//
// Pages that other subsystems build (the invoice page, the collections and
// payments page, the account statement, the journal-book dialog) are opened
// by name; while a build lacks one, opening it tells the user the process is
// pending. They take what the opening page hands over through the small
// interfaces below.
#pragma once

#include <QIcon>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entries/movimientobanco.h"
#include "framework/browse.h"
#include "framework/treport.h"
#include "shell/frmfolder.h"
#include "shell/frmprint.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;

namespace tallyra {

class ListaApuntes;
class TComboBox;
class TDateEdit;
class TFldAsiento;
class TOptionList;

// A page that starts a new record in a journal on a date, opened from another
// page (the invoice page, the collections and payments page).
class AltaDesdePagina {
public:
    virtual ~AltaDesdePagina() = default;
    virtual bool AltaEn(const std::string& diario, std::int32_t fecha) = 0;
};

// A page that shows one account's statement (the account statement page).
class VisorCuenta {
public:
    virtual ~VisorCuenta() = default;
    virtual void VerCuenta(const std::string& codigo, const std::string& nombre) = 0;
};

// A page that shows one journal on one date (the daily journal page), opened
// from another page (the invoice list, the account statement).
class VisorDiario {
public:
    virtual ~VisorDiario() = default;
    virtual void VerDiario(const std::string& diario, std::int32_t fecha) = 0;
};

// A dialog that prints one journal between two dates (the journal book):
// kind 1 prints, 2 previews, 3 exports to the spreadsheet.
class ImpresionDiario {
public:
    virtual ~ImpresionDiario() = default;
    virtual void Prepara(const std::string& diario, std::int32_t desde, std::int32_t hasta) = 0;
    virtual void Imprime(int tipo) = 0;
};

// A page that builds the entry or the invoice of one bank movement inside
// the manual resolution dialog of the bank import (the entry page, the
// invoice page, the collections and payments page). It opens for the
// movement with a copy of the movement's own object when that is the kind
// it edits (an entry, an invoice; null: a new one). "Aceptar" hands its
// object to the dialog through OnDesdeBancos instead of saving it;
// "Cancelar" hands null (the dialog closes). False when it cannot open.
class PaginaDesdeBancos {
public:
    virtual ~PaginaDesdeBancos() = default;
    virtual bool AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) = 0;
    std::function<void(std::shared_ptr<Object>)> OnDesdeBancos;
};

// AbreDesdeBancos of a page whose own bank mode ends through OnBancoAceptar
// (its object) and OnBancoCancelar: both ends go to OnDesdeBancos.
template <class Objeto, class Pagina>
bool abreConBancoPropio(Pagina& p, const MovimientoBanco& m, std::shared_ptr<Object> objeto) {
    p.OnBancoAceptar = [&p](std::shared_ptr<Objeto> o) {
        if (p.OnDesdeBancos) p.OnDesdeBancos(std::move(o));
    };
    p.OnBancoCancelar = [&p] {
        if (p.OnDesdeBancos) p.OnDesdeBancos(nullptr);
    };
    return p.DesdeBancos(m, std::dynamic_pointer_cast<Objeto>(std::move(objeto)));
}

// The top of the pages that make an entry (the entry page, the collections
// and payments page): the group "Diario" with "&Tipo:" (the journals of
// the catalogue) and "&Fecha:", the group "Cuenta activa" with
// "Nombre:" and "Saldo:", and the group "Asiento" with the number (bold) and
// "Probable", side by side in `fila`.
struct CabeceraAsiento {
    QHBoxLayout* fila = nullptr;
    TComboBox* tipo = nullptr;
    TDateEdit* fecha = nullptr;
    QLabel* nombre = nullptr;
    QLabel* saldo = nullptr;
    QLabel* numero = nullptr;
    QLabel* probable = nullptr;
};
CabeceraAsiento cabeceraAsiento(QWidget* page);
// A journal list's codes: `codigos` with `diario` among them, in code order,
// when it is not (an entry of a journal since deleted shows as it is), and
// "1" when there are none.
std::vector<std::string> conDiario(std::vector<std::string> codigos, const std::string& diario);
// Shows `diario` in an entry page's journal list, which holds the
// catalogue's journals (read again) and `diario` when the catalogue lacks
// it: an entry of a journal since deleted shows as it is, and its save says
// why it is refused. An empty `diario` selects the first.
void eligeDiario(TComboBox* tipo, const std::string& diario);

// Opens a page of the main window after `desde` (its opening page); null
// when the build has no such page (the user is told) or no company is open.
TFormFolder* abrePagina(const char* nombre, TFormFolder* desde);
// A new entry page after `desde`, for a new entry in that journal and date.
TFldAsiento* nuevoAsiento(TFormFolder* desde, const std::string& diario, std::int32_t fecha);
// The entry in the page that edits it: the invoice page for an entry an
// invoice generated, the entry page otherwise.
void editaAsiento(TFormFolder* desde, std::int64_t asiento, bool factura);
// The account statement page on an account.
void verExtracto(TFormFolder* desde, const std::string& cuenta, const std::string& nombre);

// A swatch of an entry colour (white for none), for the colour menus.
QIcon iconoColor(int n);
// The "Nota" cell of a list of lines: a tag for labels, a clip for a note, both for both.
QIcon iconoNota(bool etiquetas, bool nota);

// The grid columns every list of journal lines shows alike: "Nota" (the
// labels and extra-data icons of the row's entry), "Conciliado" (a check)
// and "Color" (the entry's swatch).
BrowseColumn columnaNota(const DataSet& ds);
BrowseColumn columnaConciliado();
BrowseColumn columnaColor();
// The right-click menu of a list of journal lines on `page`'s grid: on the
// "Conciliado" column "Cambia estado conciliado" (checked when the row is
// reconciled), on the "Color" column the seven entry colours; other columns
// have none. The page's actions run through RunAction.
void menuCeldaApuntes(TFormFolder& page, const QPoint& pos, int colConciliado, int colColor, bool reconciliado,
                      const std::function<void()>& conciliar, const std::function<void(int)>& colorear);
// "Total Debe:", "Total Haber:" and "Diferencia:" in framed labels, right-aligned.
QWidget* barraTotalesApuntes(QWidget* parent, QLabel*& debe, QLabel*& haber, QLabel*& diferencia);

// The page after which a page was opened, refreshed when it is still open.
void refrescaOrigen(TFormFolder& page);

// A page's report to the printer (1), the preview (2) or the spreadsheet (3).
void sacaInforme(TFormFolder& page, TReport& informe, int tipo);

// A list of journal lines on a page: the grid over the list's data set, the
// account of the current line, the totals, and the actions both pages offer.
class TFldListaApuntes : public TFormFolder {
    Q_OBJECT
public:
    using TFormFolder::TFormFolder;

    virtual ListaApuntes& Lista() = 0;

    // Totals (blue difference when 0, red otherwise), then the account displays.
    virtual void CalculaTotales();
    // The current line's account name and balance (and what else a page shows of it).
    virtual void UpdControls();
    void SetData() override;

    void AddRecord() override { AddAsiento(); }
    void EditRecord() override;
    virtual void AddAsiento() = 0;
    void AddFactura();
    void AddCobroPago();
    void VerExtracto();

    QLabel* oNomCta = nullptr;
    QLabel* oSdoCta = nullptr;
    QLabel* oTotDebe = nullptr;
    QLabel* oTotHaber = nullptr;
    QLabel* oDiferencia = nullptr;

protected:
    // The maintenance and report lists both pages show; the "Otros" list,
    // emptied, for the page's own items (null when the page is not on the
    // main window).
    TOptionList* listasComunes();
    // The date and journal new records take.
    virtual std::string diarioAlta() const;
    virtual std::int32_t fechaAlta() const;
    // The grid's columns shared by both pages.
    static BrowseColumn columnaNumero(std::string titulo, std::string campo, std::string picture, int ancho);
    QGroupBox* grupoCuenta(const char* picture);
    QWidget* barraTotales(const char* picture);
    std::string picTotales_ = "@E 99,999,999.99";
    std::string picSaldo_ = "@E 99,999,999.99";
};

}  // namespace tallyra
