/*
 * Reads a whole dBase file into memory and answers field values of the current record in a chosen
 * order. Open checks the header, parses the field descriptors into campos_ and copies each record
 * that is not marked deleted into registros_, keeping its file number in numeros_. SetOrder
 * rebuilds orden_, an index over registros_, and pos_ walks orden_, so RecNo and FieldGet always
 * go through orden_. Values are cut from the stored bytes when they are read: numbers, dates and
 * logicals are parsed then, and text is converted from code page 850 to Windows-1252 then.
 */
#include "framework/dbfdataset.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <numeric>

#include "core/date.h"
#include "core/text.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// Unicode of the bytes 0x80 to 0xFF of code page 850.
constexpr char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Little-endian read: bytes 0x10 0x27 0x00 0x00 give 10000. The caller must make sure at+3 is
// inside b; Open does this by rejecting files shorter than 32 bytes first.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint32_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// Only spaces are trimmed; an all-space or empty input gives an empty view.
std::string_view trimmed(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// std::from_chars does not accept a leading '+', so it is removed first. A blank or unreadable
// field gives 0, and text after a number is ignored: " +12.50 " gives 12.5 and "12abc" gives 12.
double numero(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double n = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    return r.ec == std::errc() ? n : 0.0;
}

// Expects YYYYMMDD in the first eight bytes. Each part must be all digits with nothing left over,
// so an embedded space makes the date empty, and so does a date that isValidDate rejects.
std::int32_t fecha(std::string_view s) {
    if (trimmed(s).empty() || s.size() < 8) return kEmptyDay;
    int y = 0, m = 0, d = 0;
    auto digits = [](std::string_view t, int& out) {
        auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    };
    if (!digits(s.substr(0, 4), y) || !digits(s.substr(4, 2), m) || !digits(s.substr(6, 2), d)) return kEmptyDay;
    return isValidDate(y, m, d) ? dayNumber(y, m, d) : kEmptyDay;
}

}  // namespace

// Bytes below 0x80 are copied as they are. A higher byte is looked up in the table by b - 0x80 and
// then mapped to Windows-1252, with '?' where that has no character.
std::string cp850ToAnsi(std::string_view dos) {
    std::string out;
    out.reserve(dos.size());
    for (char c : dos) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        int a = unicodeToAnsi(kCp850[b - 0x80]);
        out += a < 0 ? '?' : static_cast<char>(a);
    }
    return out;
}

// This reverses cp850ToAnsi with a linear search of the table; the index of the hit plus 0x80 is
// the byte. A character the table lacks becomes '?'.
std::string ansiToCp850(std::string_view ansiText) {
    std::string out;
    out.reserve(ansiText.size());
    for (char c : ansiText) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        char32_t u = ansiToUnicode(b);
        const char16_t* hit = std::find(std::begin(kCp850), std::end(kCp850), static_cast<char16_t>(u));
        out += hit == std::end(kCp850) ? '?' : static_cast<char>(0x80 + (hit - std::begin(kCp850)));
    }
    return out;
}

// An exact name is tried first, then the folder is scanned for an upper-case match, and the first
// entry in directory order wins. Any error while iterating ends the scan and gives an empty path.
fs::path findNoCase(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    fs::path exact = folder / ansiToPath(name);
    if (fs::exists(exact, ec)) return exact;
    const std::string wanted = upperAscii(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (upperAscii(pathToAnsi(it->path().filename())) == wanted) return it->path();
    return {};
}

// Close comes first, so a failed open leaves the data set empty and closed. danado also clears
// campos_, and the record vectors are only filled once every check has passed.
bool TDbfDataSet::Open(const fs::path& file, std::string& error) {
    Close();
    const std::string nombre = pathToAnsi(file.filename());
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "No se pudo abrir el fichero " + nombre;
        return false;
    }
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto danado = [&](const std::string& por) {
        error = ansi(u8"Fichero dBase dañado o incompleto: ") + nombre + " (" + por + ")";
        campos_.clear();
        return false;
    };
    if (b.size() < 32) return danado("sin cabecera");
    const std::uint32_t count = le32(b, 4);
    const std::size_t headerLen = le16(b, 8);
    const std::size_t recLen = le16(b, 10);
    // The header must hold at least one field descriptor and fit in the file.
    if (headerLen < 33 || headerLen > b.size() || recLen < 1) return danado("cabecera");

    // Byte 0 of each record is the deletion flag, so the first field starts at offset 1.
    int offset = 1;
    // Field descriptors are 32 bytes each, starting at byte 32. They end at headerLen or at a
    // descriptor that starts with byte 0x0D.
    for (std::size_t at = 32; at + 32 <= headerLen && b[at] != '\x0D'; at += 32) {
        Campo c;
        std::string n = b.substr(at, 11);
        n = n.substr(0, n.find('\0'));
        c.nombre = upperAscii(std::string(trimmed(n)));
        c.tipo = static_cast<char>(std::toupper(static_cast<unsigned char>(b[at + 11])));
        c.len = static_cast<unsigned char>(b[at + 16]);
        c.dec = static_cast<unsigned char>(b[at + 17]);
        // Long character fields keep the high byte of their length in the decimals.
        if (c.tipo == 'C') {
            // A length byte of 44 with a decimals byte of 1 gives 300.
            c.len += c.dec * 256;
            c.dec = 0;
        }
        c.offset = offset;
        offset += c.len;
        if (c.nombre.empty() || c.len == 0) return danado("campo " + std::to_string(campos_.size() + 1));
        campos_.push_back(std::move(c));
    }
    if (campos_.empty()) return danado("sin campos");
    // If the fields together are longer than the record, the substr calls in valor and SetOrder
    // could read past a field's bytes, so the file is refused.
    if (static_cast<std::size_t>(offset) > recLen) return danado("longitud de registro");
    // The records must all be there (the end-of-file mark is optional).
    if (static_cast<std::uint64_t>(headerLen) + static_cast<std::uint64_t>(count) * recLen > b.size())
        return danado("faltan registros");
    // More whole records after the counted ones than the header says: reading
    // only the count would drop them without a word.
    const std::size_t fin = headerLen + static_cast<std::size_t>(count) * recLen;
    // With count 10, recLen 50, headerLen 300 and a file of 850 bytes: fin is 800, and 50 bytes
    // remain. If byte 800 is not 0x1A, the message reports 11 records. b[fin] is only read once at
    // least recLen (which is at least 1) bytes remain.
    if (b.size() - fin >= recLen && b[fin] != '\x1A')
        return danado("la cabecera declara " + std::to_string(count) + " registros y el fichero contiene " +
                      std::to_string(count + (b.size() - fin) / recLen));

    registros_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t at = headerLen + static_cast<std::size_t>(i) * recLen;
        // Deleted records are left out of registros_, but numeros_ keeps their gaps, so RecNo
        // still gives the position in the file.
        if (b[at] == '*') continue;  // deleted
        registros_.push_back(b.substr(at, recLen));
        numeros_.push_back(static_cast<long>(i) + 1);
    }
    orden_.resize(registros_.size());
    std::iota(orden_.begin(), orden_.end(), std::size_t{0});
    pos_ = 0;
    open_ = true;
    return true;
}

void TDbfDataSet::Close() {
    campos_.clear();
    registros_.clear();
    numeros_.clear();
    orden_.clear();
    pos_ = 0;
    open_ = false;
}

int TDbfDataSet::FieldPos(std::string_view nombre) const {
    const std::string n = upperAscii(trimmed(nombre));
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].nombre == n) return static_cast<int>(i) + 1;
    return 0;
}

// Names the table lacks are dropped silently. With none left, the order goes back to file order.
void TDbfDataSet::SetOrder(const std::vector<std::string>& campos) {
    std::vector<const Campo*> claves;
    for (const std::string& n : campos)
        if (int p = FieldPos(n)) claves.push_back(&campos_[static_cast<std::size_t>(p) - 1]);
    // Resetting to file order before the stable sort is what makes equal keys fall back to record
    // number.
    std::iota(orden_.begin(), orden_.end(), std::size_t{0});
    if (!claves.empty()) {
        std::stable_sort(orden_.begin(), orden_.end(), [&](std::size_t a, std::size_t b) {
            for (const Campo* c : claves) {
                std::string_view x = std::string_view(registros_[a]).substr(static_cast<std::size_t>(c->offset), c->len);
                std::string_view y = std::string_view(registros_[b]).substr(static_cast<std::size_t>(c->offset), c->len);
                // N and F fields compare by value, so " 9" comes before "10". Every other kind
                // compares its stored bytes.
                if (c->tipo == 'N' || c->tipo == 'F') {
                    double nx = numero(x), ny = numero(y);
                    if (nx != ny) return nx < ny;
                } else if (x != y) {
                    // Dates stored as YYYYMMDD sort as their text.
                    return x < y;
                }
            }
            return false;  // stable: file order breaks ties
        });
    }
    // Any reorder goes back to the first record.
    pos_ = 0;
}

// pos_ is mapped through orden_ to the record's file number.
long TDbfDataSet::RecNo() const { return Eof() ? 0 : numeros_[orden_[static_cast<std::size_t>(pos_)]]; }

const std::string* TDbfDataSet::registro() const {
    return Eof() ? nullptr : &registros_[orden_[static_cast<std::size_t>(pos_)]];
}

Value TDbfDataSet::FieldGet(std::string_view nombre) const { return FieldGet(FieldPos(nombre)); }

Value TDbfDataSet::FieldGet(int pos) const {
    const std::string* r = registro();
    // A position of 0 from FieldPos for an unknown name ends here as nil.
    if (!r || pos < 1 || pos > static_cast<int>(campos_.size())) return Value();
    return valor(*r, campos_[static_cast<std::size_t>(pos) - 1]);
}

Value TDbfDataSet::valor(const std::string& reg, const Campo& c) const {
    std::string_view raw = std::string_view(reg).substr(static_cast<std::size_t>(c.offset), c.len);
    switch (c.tipo) {
        case 'N':
        case 'F': return Value::number(numero(raw), c.len, c.dec);
        case 'D': return Value::date(fecha(raw));
        case 'L': {
            std::string_view t = trimmed(raw);
            char v = t.empty() ? ' ' : t.front();
            // Only the first non-space byte counts; a blank field is false.
            return Value::logical(v == 'T' || v == 't' || v == 'Y' || v == 'y');
        }
        default: return Value::text(cp850ToAnsi(raw));
    }
}

}  // namespace tallyra
