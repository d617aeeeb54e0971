// The Norma 34-14 credit-transfer file (AEB, SEPA transfers, version
// "34145"): the ordering party and the file (TBancoExport) with one
// TBancoExportItem per transfer, and the field formatting of the standard
// (NTOB, DTOB, CTOB). Records are 600 characters followed by CR LF, in the
// program's Windows-1252 text: 01 ORD, 02 SCT, one 03 SCT per transfer,
// 04 SCT, the empty 02/04 OTR and CHQ pairs, 99 ORD.
//
// Every field is laid at its fixed place: a text is cut to its width, a
// number that does not fit is refused, so no field ever moves another. The
// writer stops at the first record it cannot make or write, answers false
// with the reason in cError and leaves no partial file behind.
//
// Plain objects: nothing here touches the database.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

// Formatting -------------------------------------------------------------------------------

// The number with `decimales` decimals, without the decimal point, zero-filled
// on the left to exactly `largo` digits: NTOB(1234.5, 11, 2) = "00000123450".
// A value that does not fit, a negative one or one that is not a number is
// refused: the answer is "".
std::string NTOB(double valor, int largo, int decimales = 0);
std::string NTOB(const Value& valor, int largo, int decimales = 0);
// YYYYMMDD; the empty date gives eight blanks.
std::string DTOB(std::int32_t dia);
std::string DTOB(const Value& fecha);
// The text with the accented capitals and small letters Á É Í Ó Ú Ñ Ç (and
// their small forms) written without their marks; every other byte as it
// is. A value that is not a text gives "".
std::string CTOB(std::string_view texto);
std::string CTOB(const Value& texto);
// A tax id as the file writes it: upper case, blanks removed.
std::string nifBanco(std::string_view nif);

class TBancoExport;

// A party of the file, the ordering one or a beneficiary: its account in
// pieces, its tax id, name and address.
class TitularBanco {
public:
    // The account in pieces and the postal code, kept as given.
    std::string cIban, cBanco, cOficina, cDC, cCuenta;
    std::string cPostal;

    // Folded texts: stored as given, read through CTOB.
    std::string cNombre() const { return CTOB(nombre_); }
    void cNombre(std::string_view v) { nombre_ = v; }
    std::string cDomicilio() const { return CTOB(domicilio_); }
    void cDomicilio(std::string_view v) { domicilio_ = v; }
    std::string cPoblacion() const { return CTOB(poblacion_); }
    void cPoblacion(std::string_view v) { poblacion_ = v; }
    std::string cProvincia() const { return CTOB(provincia_); }
    void cProvincia(std::string_view v) { provincia_ = v; }
    // Stored upper case without blanks.
    const std::string& cCif() const { return cif_; }
    void cCif(std::string_view v) { cif_ = nifBanco(v); }

    // The 34 characters of the account: IBAN prefix, bank, branch, check
    // digits and number, blank-filled or cut.
    std::string CuentaBancaria() const;
    // Postal code, a blank when there is one, town.
    std::string cPlaza() const;
    std::string cPais() const { return "ES"; }

protected:
    // Every text empty.
    void limpia();

private:
    std::string nombre_, domicilio_, poblacion_, provincia_, cif_;
};

// One transfer: the beneficiary, the amount and the concept.
class TBancoExportItem : public TitularBanco {
public:
    explicit TBancoExportItem(TBancoExport* parent) : oParent_(parent) {}

    TBancoExport* oParent() const { return oParent_; }

    std::string cBic;
    double nImporte = 0;
    std::string cConcepto() const { return CTOB(concepto_); }
    void cConcepto(std::string_view v) { concepto_ = v; }

    // Texts empty, amount 0.
    void Reset();
    // Reset, and the parent dropped.
    void End();
    // Forwarded to the parent.
    bool Export(const std::string& registro);
    void AddImporte();
    // Writes this transfer's 03 record (and adds its amount to the totals).
    bool Norma34();
    // The 03 record; "" with the reason in `error` when a field cannot be written.
    std::string Registro03(std::string& error) const;

private:
    TBancoExport* oParent_;
    std::string concepto_;
};

// The ordering party, its transfers and the file.
class TBancoExport : public TitularBanco {
public:
    TBancoExport();
    virtual ~TBancoExport();
    TBancoExport(const TBancoExport&) = delete;
    TBancoExport& operator=(const TBancoExport&) = delete;

    // The ordering party's suffix (three characters; "001" when empty), the
    // reference every transfer carries, the creation and the execution dates.
    std::string cSufijo = "001";
    std::string cReferencia;
    std::int32_t dFecGen = kEmptyDay;
    std::int32_t dFecEmi = kEmptyDay;
    std::string cError;

    // The transfers in order of addition.
    const std::vector<std::unique_ptr<TBancoExportItem>>& aItems() const { return aItems_; }
    // A new transfer bound to this object, appended.
    TBancoExportItem& AddItem();
    void End() { Reset(); }
    // Closes an open file, drops the transfers, empties the texts and the
    // dates, the suffix back to "001".
    void Reset();

    // Writes the whole file (an existing one of that name is replaced).
    // False with cError at the first record that cannot be made or written;
    // no file is left then.
    bool Norma34(const std::string& cFile, bool lDetalle = false);
    // Writes one record followed by CR LF, creating the file on the first;
    // an empty record closes the file.
    bool Export(const std::string& registro);

    // One more transfer and its amount (rounded to the cent) in the totals.
    void AddImporte(double importe);

    // Totals so far, for the 04 and 99 records.
    int nRecs() const { return nRecs_; }
    std::int64_t nOpers() const { return nOpers_; }
    std::int64_t nTotalCentimos() const { return nTotal_; }

protected:
    // The bytes of one record go to the open file through here (a test puts
    // a failing output in its place); answers how many were written.
    virtual std::size_t escribe(std::FILE* f, const std::string& bytes);

private:
    bool fallo(std::string motivo);
    bool cierra();

    std::vector<std::unique_ptr<TBancoExportItem>> aItems_;
    std::string cFile_;
    std::FILE* hFile_ = nullptr;
    int nRecs_ = 0;
    std::int64_t nOpers_ = 0;
    std::int64_t nTotal_ = 0;  // cents
};

}  // namespace tallyra
