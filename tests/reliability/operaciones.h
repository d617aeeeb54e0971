// The operations the reliability suite puts under crashes, failing disks and
// a second process: saving entries and invoices, re-keying a company,
// receiving a company archive, importing a Norma 43 statement and the
// year-end cycle. Each is what the program does, through its own objects,
// with data that tells afterwards exactly what was written: the i-th entry,
// invoice or movement is always the same.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "entries/tasientocontable.h"
#include "services/lineasfactura.h"
#include "services/contaservicios.h"

namespace tallyra::fiabilidad {

// The fiscal year of the books.
inline constexpr int kAnio = 2024;
// The bank of the statements: its account in the statement and its ledger account.
inline const std::string kCuentaBanco = "0200051332";
inline const std::string kCtaBanco = "5720000001";

// Accounts, third parties, the invoice journals and accounts and the bank,
// on a company made from the template; the year 2024 open.
void preparaEmpresa(XSQLiteDataSource& ds);

// Entries -----------------------------------------------------------------------------

// The lines of the i-th entry: a sale collected at once, four lines.
std::vector<TAsientoContable::Linea> lineasAsiento(std::int64_t i);
std::int32_t fechaAsiento(std::int64_t i);
// Saves it in its own transaction (or the caller's); its number, 0 when the
// save failed.
std::int64_t grabaAsiento(TContaServicios& srv, std::int64_t i, bool lTrans = true);
// An expense paid from the bank, so that the year has both groups 6 and 7.
std::int64_t grabaGasto(TContaServicios& srv, std::int64_t i);

// Invoices ----------------------------------------------------------------------------

// The i-th invoice: odd ones received ("A-i"), even ones issued ("F-i").
std::string docFactura(std::int64_t i);
void rellenaFactura(DatosFactura& f, std::int64_t i);
// Saves it (validated first) in its own transaction; its entry number, 0
// when it was refused or failed.
std::int64_t grabaFactura(TContaServicios& srv, std::int64_t i);
// The lines its entry must have.
std::vector<LineaFactura> lineasEsperadas(TContaServicios& srv, std::int64_t i);

// Re-keying ---------------------------------------------------------------------------

// Re-keying goes round three passwords: the installation's (k = 0), then
// two others.
std::string claveRekey(long k, const std::string& instalacion);

// Norma 43 ----------------------------------------------------------------------------

// The i-th movement (from 1): two deposits then a smaller charge, so that
// the running balance never comes back to a value it had.
bool esEntrada(long i);
std::int64_t centimosMovimiento(long i);
// The statement of movements 1 to n of the bank's account, from a zero balance.
std::string extractoN43(long n);
// The description of the entry that posts the i-th movement.
std::string conceptoMovimiento(long i);

// Posts the movements of the statement file not posted yet, one entry each in
// its own transaction, as the bank-movements page posts them: the reader
// picks the first movement whose balance before it agrees with the bank's
// ledger balance. `avisa` is told each movement posted (its index in the file
// and its entry number). Answers how many were posted, or -1 when the file
// gave none or a save failed (the failure has been reported).
//
// This stands in for the bank-movements import while it is being built: once
// its import object is on main, post through it here (load the movements
// into it, then post each ready movement with its Importa), keeping the
// index told to `avisa`.
long importaN43(TContaServicios& srv, const std::string& fichero,
                const std::function<void(long indice, std::int64_t asiento)>& avisa = {});

// The year-end cycle --------------------------------------------------------------------

// Step k (from 0) of regularize, close, undo the close, undo the
// regularization, over and over.
bool pasoCierre(TContaServicios& srv, long k);
// The state of the year after k steps: 0 open, 1 regularized, 2 closed.
int estadoTrasPasos(long k);
// The state the books are in (-1 when they are in none of them: a year-end
// entry in part, or a year that moved without its entries).
int estadoCierre(XSQLiteDataSource& ds);

// Entries of the year-end journals and how they stand, for the checks.
std::string resumenCierre(XSQLiteDataSource& ds);

}  // namespace tallyra::fiabilidad
