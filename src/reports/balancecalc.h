// The balance sheet and the profit-and-loss statement computed from their
// layout rows: account rows sum the balances of the accounts their formula
// names (a list of account prefixes), total rows add other rows by Id, pass
// by pass. The rows live in the page's memory data set (DatasetBalSituacion /
// DatasetPyG); the balances come from the trial balance of the year and the
// year before up to a month. Also the integrity checks of a layout, the
// description and colours a row shows, and the restore of a layout from the
// general database. No widgets here: the pages bind to it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyra {

class DataSet;
class TContaServicios;
class TMyDataSource;

// One row of the trial balance as the calculation reads it (BalComprobacion).
struct SaldoCuenta {
    std::string cuenta;
    std::string nombre;
    double debe = 0;    // the year's debits up to the month
    double haber = 0;   // the year's credits up to the month
    double sdoant = 0;  // the previous year's balance up to the same month
};

// The rows of a BalComprobacion data set, in its (account) order.
std::vector<SaldoCuenta> leeSaldos(const DataSet& balance);

// The month list of the pages: "enero" ... "diciembre" and the thirteenth
// item, December after the regularization and closing entries.
std::vector<std::string> mesesLista();
struct MesCalculo {
    int mes = 12;
    bool sinCierre = true;  // leave out the regularization and closing journals
};
// Position 1 to 12 is that month without the year-end journals; 13 is
// December with every journal.
MesCalculo mesCalculo(int posicion);

// What an account row adds up, N and N-1, with (balance sheet) the accounts
// that made up each amount.
struct ImportesCuenta {
    double act = 0;
    double ant = 0;
    std::string detAct;
    std::string detAnt;
};

// The balance sheet's account formula: prefixes split at commas, parentheses
// ignored, a trailing "+" (debit balances only) or "-" (credit balances
// only), applied to each year on its own. `saldos` must be in account order.
ImportesCuenta GetSaldosBalance(const std::vector<SaldoCuenta>& saldos, std::string_view cuentas);
// The profit-and-loss account formula: the same prefixes without sign
// suffixes, every amount turned (credits minus debits), no detail texts.
ImportesCuenta GetSaldosPyG(const std::vector<SaldoCuenta>& saldos, std::string_view cuentas);

// The pieces of a formula as the integrity checks compare them: split at
// commas, parentheses removed, blanks trimmed, sign suffixes kept.
std::vector<std::string> GETCUENTAS(std::string_view cuentas);

// The description column of the page (`balance`: the balance sheet's rule,
// else the profit and loss one).
std::string descripcionFila(std::string_view id, std::string_view descrip, bool balance);
// The printed descriptions.
std::string BALDESCRIP(std::string_view id, std::string_view descrip);
std::string PYGDESCRIP(std::string_view id, std::string_view descrip);

// The colours of a row on the page (Windows colour values; -1: the grid's own).
struct ColoresFila {
    long fondo = -1;
    long texto = -1;
    bool negrita = false;
};
// `importes`: the row's two amounts; the difference row ("DIF") is red only
// while one of them is not 0 at the cent.
ColoresFila coloresFila(std::string_view id, int calculo, std::string_view cuentas, bool balance,
                        std::pair<double, double> importes = {});

// The calculation over the page's data set (fields CODIGO, ID, CALCULO,
// CUENTAS, IMPACT, IMPANT and, on the balance sheet, DETACT and DETANT).
class TCalculoBalance {
public:
    TCalculoBalance(DataSet& ds, bool balance) : lBalance(balance), ds_(ds) {}

    // Messages of the last calculation ("No se encontró la información de la Cuenta: ...").
    std::string cErrorLog;
    // The amounts are up to date: set by a full calculation; the page clears
    // it when the year or the month changes, after the configuration dialog
    // and after a restore.
    bool lCalc = false;
    // Told after every row of pass 1 and every level of pass 2 (done, of total).
    std::function<void(int hecho, int total)> OnProgress;

    bool lBalance;
    // True while a calculation runs: a second one is refused until it ends.
    bool running() const { return running_; }

    // Full calculation: reads the trial balance of `anio` up to the month of
    // the list position `posMes` (with the previous year) and runs both passes.
    // On the balance sheet an account with a balance that no line reaches is
    // named after the calculation and in the details of the row "DIF".
    bool Calcular(TContaServicios& srv, int anio, int posMes);
    // The same over trial-balance rows already read.
    bool Calcular(const std::vector<SaldoCuenta>& saldos);
    // The totals only, from the amounts the rows hold now (after a typed amount).
    bool CalcularTotales();

    // A total formula: "+"-separated row Ids, a leading "-" subtracts; an
    // unknown Id counts 0 and is logged in cErrorLog.
    void GetTotal(std::string_view cuentas, double& act, double& ant);

    // The balance sheet's check: pieces used by two account rows. Answers the
    // text shown ("No se enontró ningún error" when there is nothing).
    std::string CheckIntegridadBalance() const;
    // The profit-and-loss check: runs a full calculation and lists the
    // accounts of groups 6 and 7 with movements in year N that no account row
    // reaches.
    std::string CheckIntegridadPyG(const std::vector<SaldoCuenta>& saldos);
    std::string CheckIntegridadPyG(TContaServicios& srv, int anio, int posMes);

    // The trial balance of the last full calculation.
    const std::vector<SaldoCuenta>& saldos() const { return saldos_; }

private:
    struct Fila;
    std::vector<Fila> filas() const;
    void pasada2(std::vector<Fila>& f, int hecho, int total);
    // The balance sheet's accounts with a balance that no account row
    // reaches: listed in cErrorLog and in the detail texts of the row "DIF".
    void sinLinea(const std::vector<Fila>& f);
    void escribe(const Fila& f, double act, double ant, const std::string* detAct, const std::string* detAnt);
    void termina();

    DataSet& ds_;
    bool running_ = false;
    std::vector<SaldoCuenta> saldos_;
};

// Saves a row's formula and note through `guarda` (SetBalSitConfig or
// SetPyGConfig, given the row's Codigo, formula and note). The page's current
// row takes the trimmed texts; when the save fails it shows its previous
// formula and note again and the user is told "No se pudo actualizar la tabla
// de configuración". Answers whether it was saved.
bool guardaConfigFila(DataSet& ds, std::string_view cuentas, std::string_view nota,
                      const std::function<bool(long long codigo, const std::string& cuentas,
                                               const std::string& nota)>& guarda);

// Puts the default rows of a layout table back from the general database,
// attached to the company connection (its file name bound as a value) for the
// copy and always detached again. Answers false after a failure, with the
// table as it was.
bool restauraLayout(TMyDataSource& empresa, const std::string& ficheroGeneral, const std::string& tabla);

}  // namespace tallyra
