// Data verification and repair of the open company's fiscal year: journal
// lines on accounts or in journals that do not exist, entries whose sides do not balance,
// the account balances (Saldos) against the journal lines, invoices and
// bills whose third party or payment method does not exist, amortization
// rows of assets posted by entries that no longer exist, every other rule
// between the tables of the books, and the compaction of the file. What the checks
// find goes to a log, one line each ending with CRLF; Saldos is rebuilt from
// the lines, in one transaction, when it disagrees or when asked, and the
// amortization rows are unposted. No windows here: the dialog shows the
// steps and opens the log.
#pragma once

#include <string>

namespace tallyra {

class TMyDataSource;

class Reparacion {
public:
    // The checks work on the company connection for the fiscal year `periodo`
    // (1 January to 31 December).
    Reparacion(TMyDataSource& ds, int periodo);

    // The log: what the checks found, in the order they found it.
    std::string cErrorLog;

    // Each check answers true when it found something (its lines are in the log).
    // 1. Lines whose account is not in the chart: one log line per line;
    // the journals of the catalogue that lines or the company's settings
    // name (DiariosInexistentes); then the bills of the year, and the unpaid
    // ones of earlier years, whose payment method does not exist; then
    // CarteraYPunteos, CuotasSinAsiento and CuotasDescuadradas.
    bool ApuntesHuerfanos();
    // The amortization rows of any year whose entry number names no entry:
    // one log line each (entry, year, asset), then, in one transaction,
    // their entry number set to 0, their amount kept; the log tells how
    // that went (a failure leaves them as they were).
    bool CuotasSinAsiento();
    // What the portfolio and the settlements count on and an earlier
    // version let go, of any year: bill operations and remittance steps
    // whose entry is gone, and lines an entry settled twice (a bill the
    // portfolio collected or paid that an entry settled too), one log line
    // each, left as they are (undoing that state in Cartera, or deleting one
    // of the entries, is the user's choice); lines settled by an entry that
    // is gone, one line each, then opened again in one transaction as that
    // entry's deletion opens them, the log telling how that went.
    bool CarteraYPunteos();
    // The posted amortization rows whose entry does not post the row's
    // amount from the type's expense account to its accumulated one.
    bool CuotasDescuadradas();
    // The entries of the closed years that differ from their closes, and
    // the accounts a closing entry no longer brings to zero.
    bool EjerciciosCerrados();
    // The journals the catalogue lacks: one log line per journal of the
    // year's lines (with how many entries use it), and one per journal
    // setting of the company's configuration.
    bool DiariosInexistentes();
    // 2. Entries whose debit and credit differ once rounded to cents; then
    // EjerciciosCerrados.
    bool DiariosIncompletos();
    // 3. Saldos against the lines summed per account, journal, year and
    // month, every row of the year compared (one with no lines behind it
    // against nothing); the balances are rebuilt when a difference was found or when
    // `forzar`, and the log tells how that went. A forced rebuild alone is
    // not a finding.
    bool SaldosCuentas(bool forzar);
    // 4. Invoices whose third party does not exist; then the bills of the
    // year, and the unpaid ones of earlier years, whose third party does not.
    bool Terceros();
    // 5. Every rule between the tables of the books (services/comprobacion.h)
    // over the whole file, each breach one log line naming what is broken;
    // what the steps before told (unbalanced entries, balances, accounts
    // and journals that do not exist of the year; bill operations and
    // remittance steps whose entry is gone, bills collected twice,
    // amortization rows their entry does not post, closed years that
    // differ from their close) is not told again. Nothing is repaired
    // here: what is safe to repair the steps before repair.
    bool ReglasLibros();
    // 6. Compaction of the file; a failure is logged (and is a finding).
    bool Compacta();

    // Saldos of the year rebuilt from the lines in one transaction; false
    // (Saldos as it was) on any error.
    bool RegeneraSaldos();

    // Writes the log to `ruta`, replacing an earlier one; false when it cannot.
    bool GrabaLog(const std::string& ruta) const;

private:
    void anota(const std::string& linea);
    // Logs the bills whose `columna` names no row of `tabla` (by `clave`),
    // one line each starting with `texto`; true when there was any.
    bool efectosSin(const char* tabla, const char* columna, const char* clave, const std::string& texto);
    std::string desde() const;
    std::string hasta() const;

    TMyDataSource& ds_;
    int periodo_;
};

// The log's file in the data folder.
std::string rutaReparaLog(const std::string& cDataDir);

}  // namespace tallyra
