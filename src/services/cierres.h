// Closed years. A year before the open one (Periodo of Config) whose close
// stands (its Cierres row) is closed: its journal lines, invoices, cash-basis
// payments, withholdings and bill operations stay as its close left them,
// whoever writes (the triggers of data/reglas.sql refuse the rest). The close keeps a fingerprint of the
// year's lines in its Cierres row, so that the data verification can name
// the entries of a closed year that are no longer those it was closed with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/mydatasource.h"

namespace tallyra {

// The open year as the file holds it now, read inside the caller's
// transaction (another program may have closed a year, or undone a close,
// since this one read it); 0 without a configuration row.
int periodoGuardado(XSQLiteDataSource& db);

// Why a year-end process started on the open year `visto` may not run: the
// file holds another open year now (another program closed a year, or undid
// a close, since). Empty when it still holds that one.
std::string ejercicioCambiado(TMyDataSource& db, int visto);

// The fingerprint of the year's journal lines: a first line with the digest
// of the whole year, then one line per entry ("number digest"), each entry's
// lines taken by journal, date, account, side, amount in cents and
// description, whatever their order or ids.
std::string huellaEjercicio(XSQLiteDataSource& db, int anio);
// Stores it in the year's Cierres row, inside the caller's transaction.
void guardaHuellaCierre(TMyDataSource& db, int anio);

// Runs `cambia` inside the caller's transaction with the years from `desde`
// open (the open year moved back while it runs, and put back after), then
// takes again the fingerprint of every closed year it reached. For the two
// writers that change closed years on purpose: the reassignment of an
// account, which carries each year's closing and opening entries along, and
// the deletion of every movement. Another program sees none of it: the
// transaction commits the open year as it was.
void conEjerciciosAbiertos(TMyDataSource& db, int desde, const std::function<void()>& cambia);

// For the data verification, one sentence each: the entries of a closed
// year that differ from its close (added, changed or missing since its
// fingerprint was taken), and the accounts a closing entry no longer brings
// to zero (closes made before the fingerprints were kept are checked so).
std::vector<std::string> diferenciasEjerciciosCerrados(XSQLiteDataSource& db);
// Why the entries `lista` (placeholders bound to `p`) may not be deleted
// or changed: one of them is the opening entry of a close that stands,
// which carries the closed year's balances forward and goes only with the
// close's undo. Empty when none is.
std::string aperturaDeCierre(XSQLiteDataSource& db, const std::string& lista, const Params& p);

// The posted amortization rows whose entry does not post the row's amount
// from the type's expense account to its accumulated one, and (unless left
// to the repair that unposts them) those whose entry is missing.
// With `asiento`, only the rows that entry posts.
std::vector<std::string> cuotasAmortizacionDescuadradas(XSQLiteDataSource& db, bool sinAsientoTambien = true,
                                                        std::int64_t asiento = 0);

// Whole cents as an amount is shown ("1.234,56").
std::string importeVisible(std::int64_t centimos);

}  // namespace tallyra
