// The Norma 34-14 transfer file (see bancoexport.h).
#include "portfolio/bancoexport.h"

#include <cmath>
#include <system_error>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/valores.h"

namespace tallyra {

namespace {

constexpr std::size_t kLargo = 600;
const char* const kVersion = "34145";

using valores::recorta;

// A 600-character record built field by field at fixed positions (from 1).
class Registro {
public:
    // A text, cut to the width. A control character would split the line
    // the bank reads, so it goes as a blank.
    void texto(std::size_t desde, std::size_t largo, std::string_view v) {
        // Positions count from 1, so desde 107 writes from index 106. Characters past largo are
        // dropped, and a shorter text leaves the record's blanks in place.
        for (std::size_t i = 0; i < largo && i < v.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(v[i]);
            linea_[desde - 1 + i] = c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
        }
    }
    // A number; one that does not fit leaves the record unusable.
    void numero(std::size_t desde, std::size_t largo, double v, int decimales = 0) {
        // When NTOB answers empty, only the first bad position is kept and nothing is written. The
        // field stays blank while fin refuses the whole record.
        const std::string n = NTOB(v, static_cast<int>(largo), decimales);
        if (n.empty() && error_.empty()) error_ = ansi(u8"Valor numérico fuera de rango en la posición ") + std::to_string(desde);
        texto(desde, largo, n);
    }
    // The record, or "" with the reason.
    std::string fin(std::string& error) const {
        if (!error_.empty()) {
            error = error_;
            return {};
        }
        return linea_;
    }

private:
    std::string linea_ = std::string(kLargo, ' ');
    std::string error_;
};

std::string msgSinNombre() { return ansi(u8"No ha indicado el nombre del fichero de exportación"); }
std::string msgCreacion() { return ansi(u8"Error de creación del fichero de exportación "); }
std::string msgGrabacion() { return ansi(u8"Error en grabación de datos en fichero de exportación"); }

std::string sufijo(const std::string& s) { return s.empty() ? std::string("001") : s; }

std::string registro02(const TBancoExport& b, const char* bloque, std::string& error) {
    Registro r;
    r.texto(1, 2, "02");
    // The SCT, OTR and CHQ blocks share registro02 and differ only in this code.
    r.texto(3, 3, bloque);
    r.texto(6, 5, kVersion);
    r.texto(11, 9, b.cCif());
    r.texto(20, 3, sufijo(b.cSufijo));
    return r.fin(error);
}

std::string registro04(const char* bloque, double centimos, double operaciones, double registros,
                       std::string& error) {
    Registro r;
    r.texto(1, 2, "04");
    r.texto(3, 3, bloque);
    r.numero(6, 17, centimos);
    r.numero(23, 8, operaciones);
    r.numero(31, 10, registros);
    return r.fin(error);
}

}  // namespace

// Formatting ----------------------------------------------------------------------------------

std::string NTOB(double valor, int largo, int decimales) {
    if (!std::isfinite(valor) || largo <= 0 || decimales < 0 || decimales > 9) return {};
    const double escala = std::pow(10.0, decimales);
    // The value is rounded to the decimals, then scaled and rounded to a whole number.
    // NTOB(1234.5, 11, 2) gives 123450, six digits, which is padded with five zeros to
    // "00000123450".
    const double n = std::llround(Round(valor, decimales) * escala);
    // Negative amounts are refused, and the 9e18 bound keeps the cast to long long in range.
    if (n < 0 || n >= 9e18) return {};
    std::string s = std::to_string(static_cast<long long>(n));
    // Too many digits is refused rather than cut, so no field spills into the next one.
    if (s.size() > static_cast<std::size_t>(largo)) return {};
    return std::string(static_cast<std::size_t>(largo) - s.size(), '0') + s;
}

std::string NTOB(const Value& valor, int largo, int decimales) {
    const Value& v = valor.deref();
    // A Value that is not a number gives "", which Registro::numero then reports as out of range.
    return v.isNumber() ? NTOB(v.asNumber(), largo, decimales) : std::string();
}

std::string DTOB(std::int32_t dia) {
    if (dia == kEmptyDay) return std::string(8, ' ');
    const Ymd f = fromDayNumber(dia);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", f.year, f.month, f.day);
    return buf;
}

std::string DTOB(const Value& fecha) {
    const Value& v = fecha.deref();
    return DTOB(v.isDate() || v.isTimestamp() ? v.asDay() : kEmptyDay);
}

std::string CTOB(std::string_view texto) {
    std::string s(texto);
    // Folding works byte by byte over single-byte text, and any byte not listed passes unchanged.
    for (char& c : s) {
        switch (static_cast<unsigned char>(c)) {
            case 0xC1: c = 'A'; break;
            case 0xC7: c = 'C'; break;
            case 0xC9: c = 'E'; break;
            case 0xCD: c = 'I'; break;
            case 0xD1: c = 'N'; break;
            case 0xD3: c = 'O'; break;
            case 0xDA: c = 'U'; break;
            case 0xE1: c = 'a'; break;
            case 0xE7: c = 'c'; break;
            case 0xE9: c = 'e'; break;
            case 0xED: c = 'i'; break;
            case 0xF1: c = 'n'; break;
            case 0xF3: c = 'o'; break;
            case 0xFA: c = 'u'; break;
            default: break;
        }
    }
    return s;
}

std::string CTOB(const Value& texto) {
    const Value& v = texto.deref();
    return v.isText() ? CTOB(v.asText()) : std::string();
}

std::string nifBanco(std::string_view nif) {
    std::string s;
    for (char c : nif)
        if (c != ' ') s += c;
    return upperAscii(s);
}

// TitularBanco ----------------------------------------------------------------------------------

std::string TitularBanco::CuentaBancaria() const {
    // The pieces are joined with no separator and the whole is padded or cut to 34. Pieces of 4,
    // 4, 4, 2 and 10 characters make 24, followed by 10 blanks.
    std::string s = recorta(cIban) + recorta(cBanco) + recorta(cOficina) + recorta(cDC) + recorta(cCuenta);
    s.resize(34, ' ');
    return s;
}

// Without a postal code only the town is given, with no leading blank.
std::string TitularBanco::cPlaza() const { return cPostal.empty() ? cPoblacion() : cPostal + " " + cPoblacion(); }

void TitularBanco::limpia() {
    cIban.clear();
    cBanco.clear();
    cOficina.clear();
    cDC.clear();
    cCuenta.clear();
    cPostal.clear();
    nombre_.clear();
    domicilio_.clear();
    poblacion_.clear();
    provincia_.clear();
    cif_.clear();
}

// TBancoExportItem -------------------------------------------------------------------------------

void TBancoExportItem::Reset() {
    // The parent stays bound, so a reset item can still write.
    limpia();
    cBic.clear();
    concepto_.clear();
    nImporte = 0;
}

void TBancoExportItem::End() {
    Reset();
    // Once the parent is dropped, Export answers false and AddImporte does nothing.
    oParent_ = nullptr;
}

bool TBancoExportItem::Export(const std::string& registro) { return oParent_ && oParent_->Export(registro); }

void TBancoExportItem::AddImporte() {
    if (oParent_) oParent_->AddImporte(nImporte);
}

std::string TBancoExportItem::Registro03(std::string& error) const {
    // An amount the field cannot hold, or no amount at all, is not a
    // transfer the bank can make: the user learns whose it is.
    const double importe = Round(nImporte, 2);
    // Zero and negative amounts fail the first test. The upper bound matches the 11-digit field
    // with 2 decimals, whose largest value is 999,999,999.99.
    if (!(importe > 0) || importe >= 1000000000.0) {
        char cifra[40];
        // Adding 0.0 turns a negative zero into 0.00, and the point becomes a comma in the
        // message.
        std::snprintf(cifra, sizeof cifra, "%.2f", importe + 0.0);
        std::string texto = cifra;
        if (auto punto = texto.find('.'); punto != std::string::npos) texto[punto] = ',';
        error = ansi(u8"Importe de transferencia inválido para el beneficiario ") + recorta(cNombre()) + ": " + texto;
        return {};
    }
    Registro r;
    r.texto(1, 2, "03");
    r.texto(3, 3, "SCT");
    r.texto(6, 5, kVersion);
    r.texto(11, 3, "002");
    r.texto(14, 35, oParent_ ? oParent_->cReferencia : std::string());
    r.texto(49, 1, "A");
    r.texto(50, 34, CuentaBancaria());
    r.numero(84, 11, importe, 2);
    r.texto(95, 1, "3");
    r.texto(96, 11, recorta(cBic));
    r.texto(107, 70, cNombre());
    r.texto(177, 50, cDomicilio());
    r.texto(227, 50, cPlaza());
    r.texto(277, 40, cProvincia());
    r.texto(317, 2, cPais());
    r.texto(319, 140, cConcepto());
    return r.fin(error);
}

bool TBancoExportItem::Norma34() {
    // An unbound item fails without setting any message.
    if (!oParent_) return false;
    std::string error;
    const std::string registro = Registro03(error);
    if (registro.empty()) {
        oParent_->cError = error;
        return false;
    }
    if (!Export(registro)) return false;
    // The amount is added only after its record is written, so the totals count written transfers
    // only.
    AddImporte();
    return true;
}

// TBancoExport ------------------------------------------------------------------------------------

TBancoExport::TBancoExport() { Reset(); }

TBancoExport::~TBancoExport() {
    if (hFile_) std::fclose(hFile_);
}

TBancoExportItem& TBancoExport::AddItem() {
    // Items are held by pointer, so a returned reference stays valid when later additions grow the
    // vector.
    aItems_.push_back(std::make_unique<TBancoExportItem>(this));
    return *aItems_.back();
}

void TBancoExport::Reset() {
    if (hFile_) std::fclose(hFile_);
    hFile_ = nullptr;
    for (auto& i : aItems_) i->End();
    aItems_.clear();
    cFile_.clear();
    nRecs_ = 0;
    nOpers_ = 0;
    nTotal_ = 0;
    limpia();
    cReferencia.clear();
    cSufijo = "001";
    dFecGen = dFecEmi = kEmptyDay;
    cError.clear();
}

void TBancoExport::AddImporte(double importe) {
    ++nOpers_;
    // Totals are kept in whole cents, so summing many amounts gathers no floating-point drift.
    nTotal_ += toCents(importe);
}

std::size_t TBancoExport::escribe(std::FILE* f, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f);
}

bool TBancoExport::cierra() {
    bool ok = true;
    // The fclose result is checked because buffered bytes are written there, so a write failure
    // may first show at closing.
    if (hFile_) ok = std::fclose(hFile_) == 0;
    hFile_ = nullptr;
    // The record count is reset along with the close, so nRecs() reads 0 after a finished file.
    nRecs_ = 0;
    if (!ok) cError = msgGrabacion();
    return ok;
}

bool TBancoExport::Export(const std::string& registro) {
    if (cFile_.empty()) {
        cError = msgSinNombre();
        return false;
    }
    if (!hFile_) {
        // The file opens on the first record, in binary mode so the CR LF reaches it unchanged.
        hFile_ = std::fopen(ansiToPath(cFile_).c_str(), "wb");
        if (!hFile_) {
            cError = msgCreacion() + cFile_;
            return false;
        }
    }
    // An empty record still opens the file first, so closing one that was never written leaves an
    // empty file.
    if (registro.empty()) return cierra();
    const std::string linea = registro + "\r\n";
    if (escribe(hFile_, linea) != linea.size()) {
        cError = msgGrabacion();
        return false;
    }
    ++nRecs_;
    return true;
}

bool TBancoExport::fallo(std::string motivo) {
    // An empty reason keeps the cError that Export or an item has already set.
    if (!motivo.empty()) cError = std::move(motivo);
    if (hFile_) std::fclose(hFile_);
    hFile_ = nullptr;
    nRecs_ = 0;
    // Half a file must never reach the bank.
    if (!cFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(ansiToPath(cFile_), ec);
    }
    return false;
}

bool TBancoExport::Norma34(const std::string& cFile, bool lDetalle) {
    cError.clear();
    if (cSufijo.empty()) cSufijo = "001";
    if (hFile_) std::fclose(hFile_);
    hFile_ = nullptr;
    nRecs_ = 0;
    nOpers_ = 0;
    nTotal_ = 0;
    cFile_ = cFile;
    if (cFile_.empty()) {
        cError = msgSinNombre();
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(ansiToPath(cFile_), ec);

    std::string error;
    auto escribeRegistro = [&](const std::string& r) {
        // An empty record means a Registro failed and left its reason in error. A failing Export
        // has set cError itself.
        if (r.empty()) return fallo(error);
        return Export(r) || fallo({});
    };

    Registro r01;
    r01.texto(1, 2, "01");
    r01.texto(3, 3, "ORD");
    r01.texto(6, 5, kVersion);
    r01.texto(11, 3, "001");
    r01.texto(14, 9, cCif());
    r01.texto(23, 3, cSufijo);
    r01.texto(26, 8, DTOB(dFecGen));
    r01.texto(34, 8, DTOB(dFecEmi));
    r01.texto(42, 1, "A");
    r01.texto(43, 34, CuentaBancaria());
    r01.texto(77, 1, lDetalle ? "1" : "0");
    r01.texto(78, 70, cNombre());
    r01.texto(148, 50, cDomicilio());
    r01.texto(198, 50, cPlaza());
    r01.texto(248, 40, cProvincia());
    r01.texto(288, 2, cPais());
    if (!escribeRegistro(r01.fin(error))) return false;
    if (!escribeRegistro(registro02(*this, "SCT", error))) return false;
    for (auto& item : aItems_)
        if (!item->Norma34()) return fallo({});
    // nRecs_ counts the records written so far. With three transfers that is 01, 02 and three 03,
    // so this 04 reports 5 records and the sum of the three amounts in cents.
    if (!escribeRegistro(registro04("SCT", static_cast<double>(nTotal_), static_cast<double>(nOpers_), nRecs_, error)))
        return false;
    for (const char* bloque : {"OTR", "CHQ"}) {
        if (!escribeRegistro(registro02(*this, bloque, error))) return false;
        // Each empty block reports no amount, no operation and 2 records: its own 02 and 04.
        if (!escribeRegistro(registro04(bloque, 0, 0, 2, error))) return false;
    }
    Registro r99;
    r99.texto(1, 2, "99");
    r99.texto(3, 3, "ORD");
    r99.numero(6, 17, static_cast<double>(nTotal_));
    r99.numero(23, 8, static_cast<double>(nOpers_));
    // With three transfers nRecs_ is 10 here (6 through the SCT block and 4 for the empty pairs),
    // so the 99 reports 11 and counts itself.
    r99.numero(31, 10, nRecs_ + 1);
    if (!escribeRegistro(r99.fin(error))) return false;
    // Closing writes out the last buffered bytes. If it fails, cierra has set the message and
    // fallo removes the file.
    if (!Export(std::string())) return fallo({});
    std::error_code existe;
    // A file that is not there after closing is reported as a creation error.
    return std::filesystem::exists(ansiToPath(cFile_), existe) || fallo(msgCreacion() + cFile_);
}

}  // namespace tallyra
