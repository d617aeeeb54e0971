// The report's own PDF writer (see reportpdf.h).
#include "framework/reportpdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "framework/reportprint.h"

namespace tallyra {

namespace {

// Texts are shaped at this pixel size, so their positions come in the
// thousandths of an em a PDF font's glyph space counts in.
constexpr int kEm = 1000;

// Appends a number in hundredths as a PDF number ("12.5", "-3", "0.07").
void appendHundredths(std::string& out, std::int64_t v) {
    if (v < 0) {
        out += '-';
        v = -v;
    }
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    std::int64_t whole = v / 100;
    int cents = static_cast<int>(v % 100);
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    out.append(p, end);
    if (cents) {
        out += '.';
        out += static_cast<char>('0' + cents / 10);
        if (cents % 10) out += static_cast<char>('0' + cents % 10);
    }
}

std::int64_t hundredths(double v) { return std::llround(v * 100); }

void appendNumber(std::string& out, double v) { appendHundredths(out, hundredths(v)); }

// A glyph code of an Identity-H font: two bytes in a literal string.
void appendCode(std::string& out, quint32 gid) {
    for (char c : {static_cast<char>((gid >> 8) & 0xFF), static_cast<char>(gid & 0xFF)}) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
}

std::uint16_t be16(const QByteArray& t, int at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]));
}
std::uint32_t be32(const QByteArray& t, int at) { return (std::uint32_t{be16(t, at)} << 16) | be16(t, at + 2); }
// How a face's glyphs are drawn, and so how it is embedded.
enum class Outlines { None, TrueType, Cff };

// Whether a variable face is drawn at its default instance, the one its
// tables hold: its glyphs have the advances of its metrics table.
bool atDefaultInstance(const QRawFont& raw) {
    const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), hmtx = raw.fontTable("hmtx");
    const int unitsPerEm = head.size() >= 20 ? be16(head, 18) : 0;
    const int metrics = hhea.size() >= 36 ? be16(hhea, 34) : 0;
    if (unitsPerEm <= 0 || metrics <= 0 || hmtx.size() < 4 * metrics) return false;
    const QString probe = QStringLiteral("HOnmo0A");  // stems that an instance widens
    std::vector<quint32> glyphs(static_cast<std::size_t>(probe.size()));
    int n = static_cast<int>(glyphs.size());
    if (!raw.glyphIndexesForChars(probe.constData(), static_cast<int>(probe.size()), glyphs.data(), &n)) return false;
    std::vector<QPointF> advances(static_cast<std::size_t>(n));
    raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), n, QRawFont::UseDesignMetrics);
    for (int i = 0; i < n; ++i) {
        const int g = std::min(static_cast<int>(glyphs[static_cast<std::size_t>(i)]), metrics - 1);
        const double own = be16(hmtx, 4 * g) * raw.pixelSize() / unitsPerEm;
        if (std::abs(advances[static_cast<std::size_t>(i)].x() - own) > 0.05) return false;
    }
    return true;
}

Outlines outlinesOf(const QRawFont& raw) {
    if (raw.fontTable("head").size() < 54) return Outlines::None;
    // A variable face's tables hold its default instance: another instance
    // (a bold one) is drawn by the painter.
    if (!raw.fontTable("fvar").isEmpty() && !atDefaultInstance(raw)) return Outlines::None;
    if (!raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty()) return Outlines::TrueType;
    if (!raw.fontTable("CFF ").isEmpty()) return Outlines::Cff;
    return Outlines::None;
}

// The CID of each glyph of a CID-keyed CFF face (the codes a PDF shows such
// a face's glyphs by), from its charset; empty for a face keyed by glyph
// names, whose codes are its glyph numbers.
std::vector<std::uint16_t> cffCids(const QByteArray& cff, int glyphCount) {
    const auto size = static_cast<std::size_t>(cff.size());
    auto u8 = [&](std::size_t at) -> std::uint32_t { return at < size ? static_cast<unsigned char>(cff[at]) : 0; };
    auto u16 = [&](std::size_t at) { return (u8(at) << 8) | u8(at + 1); };
    auto offsetAt = [&](std::size_t at, std::uint32_t bytes) {
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < bytes; ++k) v = (v << 8) | u8(at + k);
        return v;
    };
    // An INDEX: where its first item's data start and end, and where it ends.
    struct Index {
        std::size_t first = 0, firstEnd = 0, end = 0;
    };
    auto index = [&](std::size_t at) {
        Index ix;
        const std::uint32_t count = u16(at);
        if (count == 0) {
            ix.end = at + 2;
            return ix;
        }
        const std::uint32_t offSize = u8(at + 2);
        const std::size_t base = at + 2 + (count + 1) * offSize;  // offsets count from 1
        ix.first = base + offsetAt(at + 3, offSize);
        ix.firstEnd = base + offsetAt(at + 3 + offSize, offSize);
        ix.end = base + offsetAt(at + 3 + count * offSize, offSize);
        return ix;
    };
    const Index names = index(u8(2));
    const Index top = index(names.end);
    // The top dictionary: whether it names a registry (a CID-keyed face)
    // and where the charset is.
    bool cidKeyed = false;
    std::int64_t charset = 0;
    std::vector<std::int64_t> operands;
    for (std::size_t at = top.first; at < top.firstEnd && at < size;) {
        const std::uint32_t b = u8(at);
        if (b <= 21) {
            std::uint32_t op = b;
            if (b == 12) op = 1200 + u8(++at);
            ++at;
            if (op == 1230) cidKeyed = true;
            if (op == 15 && !operands.empty()) charset = operands.back();
            operands.clear();
        } else if (b == 28) {
            operands.push_back(static_cast<std::int16_t>(u16(at + 1)));
            at += 3;
        } else if (b == 29) {
            operands.push_back(static_cast<std::int32_t>((u16(at + 1) << 16) | u16(at + 3)));
            at += 5;
        } else if (b == 30) {  // a real: nibbles up to an 0xF
            operands.push_back(0);
            for (++at; at < top.firstEnd && (u8(at) & 0x0F) != 0x0F && (u8(at) >> 4) != 0x0F; ++at) {
            }
            ++at;
        } else if (b >= 32 && b <= 246) {
            operands.push_back(static_cast<std::int64_t>(b) - 139);
            ++at;
        } else if (b >= 247 && b <= 250) {
            operands.push_back((static_cast<std::int64_t>(b) - 247) * 256 + u8(at + 1) + 108);
            at += 2;
        } else if (b >= 251 && b <= 254) {
            operands.push_back(-(static_cast<std::int64_t>(b) - 251) * 256 - u8(at + 1) - 108);
            at += 2;
        } else {
            ++at;
        }
    }
    if (!cidKeyed || charset <= 2 || static_cast<std::size_t>(charset) >= size) return {};
    std::vector<std::uint16_t> cids(static_cast<std::size_t>(std::max(glyphCount, 1)), 0);
    auto at = static_cast<std::size_t>(charset);
    const std::uint32_t format = u8(at++);
    for (std::size_t g = 1; g < cids.size() && at < size;) {
        if (format == 0) {
            cids[g++] = static_cast<std::uint16_t>(u16(at));
            at += 2;
            continue;
        }
        const std::uint32_t first = u16(at);
        const std::uint32_t left = format == 1 ? u8(at + 2) : u16(at + 2);
        at += format == 1 ? 3 : 4;
        for (std::uint32_t k = 0; k <= left && g < cids.size(); ++k) cids[g++] = static_cast<std::uint16_t>(first + k);
    }
    return cids;
}

// One face as embedded: the glyphs used and the characters they stand for.
struct PdfFace {
    PdfFace(const QRawFont& r, Outlines o) : raw(r), outlines(o) {
        if (o == Outlines::Cff) {
            const QByteArray maxp = raw.fontTable("maxp");
            cids = cffCids(raw.fontTable("CFF "), maxp.size() >= 6 ? be16(maxp, 4) : 0);
        }
        // A style asked of a face that lacks it is made up, as the painter
        // makes it up: bold by widening the outlines (not for a face of fixed
        // pitch, whose columns would not stay put), italic by slanting them.
        // The face's own style is in its head and OS/2 tables.
        const QByteArray head = raw.fontTable("head"), os2 = raw.fontTable("OS/2"), post = raw.fontTable("post");
        const std::uint16_t macStyle = head.size() >= 46 ? be16(head, 44) : 0;
        const std::uint16_t selection = os2.size() >= 64 ? be16(os2, 62) : 0;
        const bool fixedPitch = post.size() >= 16 && be32(post, 12) != 0;
        const bool bold = (macStyle & 1) || (selection & 0x20);
        const bool italic = (macStyle & 2) || (selection & 1);
        emboldened = raw.weight() >= QFont::Bold && !bold && !fixedPitch;
        slanted = raw.style() != QFont::StyleNormal && !italic;
    }
    QRawFont raw;
    Outlines outlines = Outlines::None;
    bool emboldened = false, slanted = false;  // a bold or italic made up
    std::vector<std::uint16_t> cids;  // a CID-keyed face's CID of each glyph; empty: the glyph's number
    std::vector<double> widths;  // advance of each glyph in thousandths of an em (-1: not yet asked)
    std::set<quint32> used;
    std::map<quint32, std::u16string> unicode;

    double width(quint32 gid) {
        if (gid >= widths.size()) widths.resize(gid + 1, -1);
        if (widths[gid] < 0) {
            QPointF advance;
            quint32 g = gid;
            raw.advancesForGlyphIndexes(&g, &advance, 1, QRawFont::UseDesignMetrics);
            widths[gid] = std::round(advance.x() * 100) / 100;  // as written in the font's widths
        }
        return widths[gid];
    }
    // The glyph's code in the page's texts.
    quint32 code(quint32 gid) const { return gid < cids.size() ? cids[gid] : gid; }
};

// A text as the page writes it: runs of glyphs of one face, each with its
// offset from the text's origin and its show operator.
struct ShapedText {
    struct Run {
        int face = 0;
        double dx = 0, dy = 0;  // thousandths of an em
        std::string show;       // "(...)Tj" or "[...]TJ"
    };
    std::vector<Run> runs;
    double width = 0, height = 0, ascent = 0;  // thousandths of an em
};

class Writer {
public:
    explicit Writer(const ReportDocument& doc) : doc_(doc) {
        for (const ReportFont& f : doc.fonts) {
            QFont font = reportQFont(f);
            font.setPixelSize(kEm);
            fonts_.push_back(font);
        }
        if (fonts_.empty()) {
            QFont font = reportQFont(ReportFont{});
            font.setPixelSize(kEm);
            fonts_.push_back(font);
        }
        shaped_.resize(fonts_.size());
        shapers_.resize(fonts_.size());
        buffer_ = hb_buffer_create();
    }
    ~Writer() { hb_buffer_destroy(buffer_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool supported() const { return supported_; }
    const std::vector<PdfFace>& faces() const { return faces_; }

    // The content stream of a page, in points from the bottom-left corner.
    std::string page(std::size_t index, double pageHeight) {
        std::string out;
        out.reserve(64 * 1024);
        const double hs = doc_.hscale < 1 && doc_.hscale > 0 ? doc_.hscale : 1.0;
        // The page is compressed as a whole, as the painter's page is, so
        // texts, rules and fills keep their places and only narrow.
        out += "q\n";
        if (hs < 1) {
            char scale[24];
            std::snprintf(scale, sizeof scale, "%.6f", hs);  // to the full width of a page
            out += scale;
            out += " 0 0 1 0 0 cm\n";
        }
        out += "2 J 0 j\n";
        bool inText = false;
        int currentFace = -1;
        double currentSize = -1;
        std::int64_t lastX = 0, lastY = 0;  // the text line's origin, in hundredths
        int textMode = 0;                   // 0 fill, 2 fill and stroke (a made-up bold)
        double strokeWidth = -1;            // the line width set, when it is the text's
        bool slanting = false;              // the text matrix is slanted
        static const std::vector<ReportItem> blank;
        for (const ReportItem& it : index < doc_.pages.size() ? doc_.pages[index].items : blank) {
            if (it.kind != ReportItem::Kind::Text && inText) {
                out += "ET\n";
                inText = false;
            }
            switch (it.kind) {
            case ReportItem::Kind::Fill: {
                const std::int32_t c = it.color;
                appendHundredths(out, std::llround((c & 0xFF) * 100 / 255.0));
                out += ' ';
                appendHundredths(out, std::llround(((c >> 8) & 0xFF) * 100 / 255.0));
                out += ' ';
                appendHundredths(out, std::llround(((c >> 16) & 0xFF) * 100 / 255.0));
                out += " rg ";
                appendNumber(out, it.x / hs);
                out += ' ';
                appendNumber(out, pageHeight - it.y - it.h);
                out += ' ';
                appendNumber(out, it.w / hs);
                out += ' ';
                appendNumber(out, it.h);
                out += " re f 0 g\n";
                break;
            }
            case ReportItem::Kind::Rule:
                strokeWidth = -1;
                out += "0.5 w 0 G ";
                appendNumber(out, it.x / hs);
                out += ' ';
                appendNumber(out, pageHeight - it.y);
                out += " m ";
                appendNumber(out, (it.x + it.w) / hs);
                out += ' ';
                appendNumber(out, pageHeight - it.y - it.h);
                out += " l S\n";
                break;
            case ReportItem::Kind::Text: {
                if (it.text.empty()) break;
                const std::size_t f =
                    it.font >= 1 && it.font <= static_cast<int>(fonts_.size()) ? it.font - 1 : 0;
                const ShapedText& s = shape(f, it.text);
                const double size = doc_.fonts.empty() ? ReportFont{}.size : doc_.fonts[f].size;
                const double k = size / kEm;
                double x = it.x / hs;
                if (it.align == ReportAlign::Right) x = (it.x + it.w) / hs - s.width * k;
                else if (it.align == ReportAlign::Center) x += (it.w / hs - s.width * k) / 2;
                const double baseline = it.y + (it.h - s.height * k) / 2 + s.ascent * k;
                if (!inText) {
                    out += "BT\n";
                    inText = true;
                    currentFace = -1;
                    lastX = lastY = 0;
                    slanting = false;
                }
                for (const ShapedText::Run& run : s.runs) {
                    const PdfFace& face = faces_[static_cast<std::size_t>(run.face)];
                    if (run.face != currentFace || size != currentSize) {
                        out += "/F";
                        out += std::to_string(run.face + 1);
                        out += ' ';
                        appendNumber(out, size);
                        out += " Tf ";
                        currentFace = run.face;
                        currentSize = size;
                    }
                    // A made-up bold is filled and stroked, as wide as the
                    // painter widens it (a 24th of an em).
                    const int mode = face.emboldened ? 2 : 0;
                    if (mode == 2 && size / 24 != strokeWidth) {
                        appendNumber(out, size / 24);
                        out += " w ";
                        strokeWidth = size / 24;
                    }
                    if (mode != textMode) {
                        out += mode == 2 ? "2 Tr " : "0 Tr ";
                        textMode = mode;
                    }
                    const std::int64_t px = hundredths(x + run.dx * k);
                    const std::int64_t py = hundredths(pageHeight - baseline - run.dy * k);
                    if (face.slanted || slanting) {
                        // A made-up italic: the glyphs slanted by the
                        // painter's shear, placed by a whole text matrix.
                        out += face.slanted ? "1 0 0.2126 1 " : "1 0 0 1 ";
                        appendHundredths(out, px);
                        out += ' ';
                        appendHundredths(out, py);
                        out += " Tm";
                        slanting = face.slanted;
                    } else {
                        // Moves are relative to the last text's origin, from
                        // positions rounded once, so no error builds up.
                        appendHundredths(out, px - lastX);
                        out += ' ';
                        appendHundredths(out, py - lastY);
                        out += " Td";
                    }
                    out += run.show;
                    out += '\n';
                    lastX = px;
                    lastY = py;
                }
                break;
            }
            }
        }
        if (inText) out += "ET\n";
        out += "Q\n";
        return out;
    }

private:
    int faceOf(const QRawFont& raw) {
        for (std::size_t i = 0; i < faces_.size(); ++i)
            if (faces_[i].raw == raw) return static_cast<int>(i);
        const Outlines outlines = outlinesOf(raw);
        if (outlines == Outlines::None) supported_ = false;
        faces_.emplace_back(raw, outlines);
        return static_cast<int>(faces_.size() - 1);
    }

    // A report font shaped directly: its face's tables handed to the shaper
    // Qt's own layout uses, without the layout's per-text cost.
    struct Shaper {
        QRawFont raw;
        hb_font_t* font = nullptr;
        int face = -1;
        double ascent = 0, height = 0;  // thousandths of an em, as the layout gives them
        ~Shaper() {
            if (font) hb_font_destroy(font);
        }
    };

    static hb_blob_t* table(hb_face_t*, hb_tag_t tag, void* user) {
        const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                              static_cast<char>(tag), 0};
        auto* data = new QByteArray(static_cast<const QRawFont*>(user)->fontTable(name));
        if (data->isEmpty()) {
            delete data;
            return nullptr;
        }
        return hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY, data,
                              [](void* p) { delete static_cast<QByteArray*>(p); });
    }

    Shaper& shaper(std::size_t font) {
        std::unique_ptr<Shaper>& s = shapers_[font];
        if (s) return *s;
        s = std::make_unique<Shaper>();
        s->raw = QRawFont::fromFont(fonts_[font]);
        if (s->raw.isValid() && outlinesOf(s->raw) != Outlines::None) {
            hb_face_t* face = hb_face_create_for_tables(table, &s->raw, nullptr);
            s->font = hb_font_create(face);
            hb_face_destroy(face);
            hb_ot_font_set_funcs(s->font);
            hb_font_set_scale(s->font, kEm * 64, kEm * 64);
            s->face = faceOf(s->raw);
        }
        QTextLayout layout(QStringLiteral("X"), fonts_[font]);
        QTextLine line = layOutOneLine(layout);
        s->ascent = line.ascent();
        s->height = line.height();
        return *s;
    }

    const ShapedText& shape(std::size_t font, const std::string& text) {
        auto& cache = shaped_[font];
        auto it = cache.find(text);
        if (it != cache.end()) return it->second;
        if (cache.size() >= kMaxShaped) cache.clear();
        const QString q = QString::fromStdString(toUtf8(text));
        ShapedText s;
        if (!shapeDirect(font, q, s)) {
            s = ShapedText{};
            shapeByLayout(font, q, s);
        }
        return cache.emplace(text, std::move(s)).first->second;
    }

    // The shaper straight on the font's tables; false when a character is
    // not in the face (the layout then finds another face for it).
    bool shapeDirect(std::size_t font, const QString& q, ShapedText& s) {
        Shaper& sh = shaper(font);
        if (!sh.font) return false;
        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf16(buffer_, reinterpret_cast<const uint16_t*>(q.utf16()), static_cast<int>(q.size()), 0,
                            static_cast<int>(q.size()));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(sh.font, buffer_, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
        for (unsigned i = 0; i < n; ++i)
            if (info[i].codepoint == 0) return false;
        s.ascent = sh.ascent;
        s.height = sh.height;
        PdfFace& pf = faces_[static_cast<std::size_t>(sh.face)];
        std::vector<quint32> glyphs(n);
        std::vector<QPointF> at(n);
        double pen = 0, inked = 0;
        for (unsigned i = 0; i < n; ++i) {
            glyphs[i] = info[i].codepoint;
            at[i] = QPointF((pen + pos[i].x_offset) / 64.0, s.ascent - pos[i].y_offset / 64.0);
            pen += pos[i].x_advance;
            // The characters of the glyph's cluster; trailing spaces take no
            // width, as in the layout's lines.
            const unsigned end = i + 1 < n ? info[i + 1].cluster : static_cast<unsigned>(q.size());
            std::u16string chars;
            bool blank = true;
            for (unsigned c = info[i].cluster; c < end && c < static_cast<unsigned>(q.size()); ++c) {
                chars += static_cast<char16_t>(q[c].unicode());
                if (!q[c].isSpace()) blank = false;
            }
            if (!blank) inked = pen / 64.0;
            if (!chars.empty()) pf.unicode.try_emplace(glyphs[i], std::move(chars));
        }
        s.width = inked;
        addRuns(s, sh.face, glyphs.data(), at.data(), n);
        return true;
    }

    void shapeByLayout(std::size_t font, const QString& q, ShapedText& s) {
        QTextLayout layout(q, fonts_[font]);
        QTextLine line = layOutOneLine(layout);
        if (!line.isValid()) return;
        s.width = line.naturalTextWidth();
        s.height = line.height();
        s.ascent = line.ascent();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> pos = run.positions();
            if (glyphs.isEmpty()) continue;
            const int face = faceOf(run.rawFont());
            noteCharacters(faces_[static_cast<std::size_t>(face)], q, glyphs, runs.size() == 1);
            addRuns(s, face, glyphs.constData(), pos.constData(), static_cast<std::size_t>(glyphs.size()));
        }
    }

    // Glyphs at their places (from the text's top-left, in thousandths of an
    // em) as show operators; glyphs off the baseline start runs of their own.
    void addRuns(ShapedText& s, int face, const quint32* glyphs, const QPointF* pos, std::size_t n) {
        PdfFace& pf = faces_[static_cast<std::size_t>(face)];
        std::size_t i = 0;
        while (i < n) {
            ShapedText::Run r;
            r.face = face;
            r.dx = pos[i].x();
            r.dy = s.ascent - pos[i].y();
            std::string codes;
            bool adjusted = false;
            double pen = r.dx;
            std::size_t j = i;
            for (; j < n && pos[j].y() == pos[i].y(); ++j) {
                const double gap = pos[j].x() - pen;
                if (j > i && std::abs(gap) >= 0.005) {
                    codes += ')';
                    appendNumber(codes, -gap);
                    codes += '(';
                    adjusted = true;
                }
                appendCode(codes, pf.code(glyphs[j]));
                pf.used.insert(glyphs[j]);
                pen = pos[j].x() + pf.width(glyphs[j]);
            }
            r.show = adjusted ? "[(" + codes + ")]TJ" : "(" + codes + ")Tj";
            s.runs.push_back(std::move(r));
            i = j;
        }
    }

    // What each glyph stands for, so the PDF's text can be searched and
    // copied: the text's characters when they map one to one.
    static void noteCharacters(PdfFace& pf, const QString& text, const QList<quint32>& glyphs, bool wholeText) {
        if (wholeText && glyphs.size() == text.size()) {
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                if (!text[i].isSurrogate()) pf.unicode.try_emplace(glyphs[i], 1, static_cast<char16_t>(text[i].unicode()));
            return;
        }
        std::vector<quint32> direct(static_cast<std::size_t>(text.size()) + 1);
        int n = static_cast<int>(direct.size());
        if (!pf.raw.glyphIndexesForChars(text.constData(), static_cast<int>(text.size()), direct.data(), &n)) return;
        for (qsizetype i = 0, g = 0; i < text.size() && g < n; ++i, ++g) {
            if (text[i].isHighSurrogate() && i + 1 < text.size()) {
                pf.unicode.try_emplace(direct[g], std::u16string{static_cast<char16_t>(text[i].unicode()),
                                                                 static_cast<char16_t>(text[i + 1].unicode())});
                ++i;
            } else {
                pf.unicode.try_emplace(direct[g], 1, static_cast<char16_t>(text[i].unicode()));
            }
        }
    }

    static constexpr std::size_t kMaxShaped = 200000;
    const ReportDocument& doc_;
    std::vector<QFont> fonts_;
    std::vector<std::unordered_map<std::string, ShapedText>> shaped_;
    std::vector<PdfFace> faces_;
    std::vector<std::unique_ptr<Shaper>> shapers_;
    hb_buffer_t* buffer_ = nullptr;
    bool supported_ = true;
};

// The face's program with only the used glyphs' outlines, cut by the
// shaper's subsetter from the tables the glyphs need: glyph numbers kept as
// shaped, and .notdef's outline kept (the box drawn for a character the face
// lacks). Empty when there is none.
std::string fontProgram(const PdfFace& face) {
    static constexpr const char* kTrueType[] = {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cvt ", "fpgm", "prep"};
    static constexpr const char* kCff[] = {"head", "hhea", "hmtx", "maxp", "CFF ", "OS/2", "post"};
    using Face = std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)>;
    using Blob = std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)>;
    std::vector<QByteArray> tables;  // alive while the builder reads them
    Face builder(hb_face_builder_create(), hb_face_destroy);
    auto add = [&](const char* tag) {
        tables.push_back(face.raw.fontTable(tag));
        const QByteArray& t = tables.back();
        if (t.isEmpty()) return;
        Blob blob(hb_blob_create(t.constData(), static_cast<unsigned>(t.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                 nullptr),
                  hb_blob_destroy);
        hb_face_builder_add_table(builder.get(), hb_tag_from_string(tag, 4), blob.get());
    };
    if (face.outlines == Outlines::Cff)
        for (const char* tag : kCff) add(tag);
    else
        for (const char* tag : kTrueType) add(tag);
    Blob whole(hb_face_reference_blob(builder.get()), hb_blob_destroy);
    Face source(hb_face_create(whole.get(), 0), hb_face_destroy);
    std::unique_ptr<hb_subset_input_t, decltype(&hb_subset_input_destroy)> input(hb_subset_input_create_or_fail(),
                                                                                 hb_subset_input_destroy);
    if (!input) return {};
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphs, 0);
    for (quint32 g : face.used) hb_set_add(glyphs, g);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    Face subset(hb_subset_or_fail(source.get(), input.get()), hb_face_destroy);
    // A face the subsetter cannot cut goes in whole.
    Blob out(subset ? hb_face_reference_blob(subset.get()) : hb_blob_reference(whole.get()), hb_blob_destroy);
    unsigned length = 0;
    const char* data = hb_blob_get_data(out.get(), &length);
    return data ? std::string(data, length) : std::string();
}

// Empty when it fails (compressed data never is).
std::string deflate(std::string_view data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out;
    try {
        out.resize(size);
    } catch (const std::bad_alloc&) {
        return {};  // on a compressing thread an exception would end the program
    }
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// A PDF text string: UTF-16 with its byte-order mark, in hex.
std::string textString(const std::string& ansiText) {
    const QString q = QString::fromStdString(toUtf8(ansiText));
    std::string out = "<FEFF";
    char buf[8];
    for (QChar c : q) {
        std::snprintf(buf, sizeof buf, "%04X", c.unicode());
        out += buf;
    }
    return out + ">";
}

std::string postScriptName(const QRawFont& raw) {
    std::string name;
    for (QChar c : raw.familyName() + "-" + raw.styleName())
        if (c.unicode() > 32 && c.unicode() < 127 && std::string_view("[](){}<>/%#").find(static_cast<char>(c.unicode())) ==
                                                          std::string_view::npos)
            name += static_cast<char>(c.unicode());
    return name.empty() ? std::string("Font") : name;
}

class PdfFile {
public:
    explicit PdfFile(std::FILE* f) : f_(f) { write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n"); }
    int reserve() {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size());
    }
    void object(int n, std::string_view body) {
        offsets_[static_cast<std::size_t>(n - 1)] = pos_;
        write(std::to_string(n) + " 0 obj\n");
        write(body);
        write("\nendobj\n");
    }
    void stream(int n, std::string_view dict, std::string_view data) {
        offsets_[static_cast<std::size_t>(n - 1)] = pos_;
        write(std::to_string(n) + " 0 obj\n<<");
        write(dict);
        write(" /Length " + std::to_string(data.size()) + " >>\nstream\n");
        write(data);
        write("\nendstream\nendobj\n");
    }
    bool finish(int root, int info) {
        const long long xref = pos_;
        std::string x = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        char buf[24];
        for (long long o : offsets_) {
            std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", o);
            x += buf;
        }
        x += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + std::to_string(root) +
             " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        write(x);
        return ok_;
    }

private:
    void write(std::string_view s) {
        if (ok_ && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) ok_ = false;
        pos_ += static_cast<long long>(s.size());
    }
    std::FILE* f_;
    std::vector<long long> offsets_;
    long long pos_ = 0;
    bool ok_ = true;
};

std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// The face's font dictionaries: a composite font over its TrueType glyphs,
// addressed by glyph number, with the widths and characters of those used.
// False when its streams cannot be compressed.
bool writeFace(PdfFile& pdf, const PdfFace& face, int index, int fontObj) {
    const QByteArray head = face.raw.fontTable("head");
    const double unitsPerEm = be16(head, 18) > 0 ? be16(head, 18) : 1000;
    auto fu = [&](int at) { return static_cast<std::int16_t>(be16(head, at)) * 1000.0 / unitsPerEm; };
    std::string tag = "AAAAAA";
    for (int i = 5, v = index; i >= 0 && v; --i, v /= 26) tag[static_cast<std::size_t>(i)] = static_cast<char>('A' + v % 26);
    const std::string name = tag + "+" + postScriptName(face.raw);
    const int cid = pdf.reserve(), descriptor = pdf.reserve(), program = pdf.reserve(), toUnicode = pdf.reserve();

    const bool cff = face.outlines == Outlines::Cff;
    const std::string fontData = fontProgram(face);
    const std::string packedFont = deflate(fontData, Z_DEFAULT_COMPRESSION);
    if (fontData.empty() || packedFont.empty()) return false;
    pdf.stream(program,
               (cff ? std::string("/Subtype /OpenType") : "/Length1 " + std::to_string(fontData.size())) +
                   " /Filter /FlateDecode",
               packedFont);
    const bool italic = face.raw.style() != QFont::StyleNormal;
    std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(italic ? 96 : 32) +
                    " /FontBBox [";
    for (int at : {36, 38, 40, 42}) {
        appendNumber(d, fu(at));
        d += ' ';
    }
    d += "] /ItalicAngle " + std::string(italic ? "-12" : "0") + " /Ascent ";
    appendNumber(d, face.raw.ascent() * 1000.0 / face.raw.pixelSize());
    d += " /Descent ";
    appendNumber(d, -face.raw.descent() * 1000.0 / face.raw.pixelSize());
    d += " /CapHeight ";
    appendNumber(d, face.raw.capHeight() * 1000.0 / face.raw.pixelSize());
    d += " /StemV " + std::string(face.raw.weight() >= QFont::Bold ? "120" : "80") + (cff ? " /FontFile3 " : " /FontFile2 ") +
         ref(program) + " >>";
    pdf.object(descriptor, d);

    // Widths and characters by the glyphs' codes.
    std::map<quint32, double> widths;
    std::vector<std::pair<quint32, std::u16string>> entries;
    for (quint32 g : face.used) {
        widths.emplace(face.code(g), face.widths[g]);  // asked when the glyph was placed
        auto u = face.unicode.find(g);
        if (u != face.unicode.end() && !u->second.empty()) entries.emplace_back(face.code(g), u->second);
    }
    std::sort(entries.begin(), entries.end());
    std::string w = " /W [";
    for (auto it = widths.begin(); it != widths.end();) {
        quint32 next = it->first;
        w += std::to_string(next) + " [";
        for (; it != widths.end() && it->first == next; ++it, ++next) {
            appendNumber(w, it->second);
            w += ' ';
        }
        w += "] ";
    }
    w += "]";
    pdf.object(cid, "<< /Type /Font /Subtype /" + std::string(cff ? "CIDFontType0" : "CIDFontType2") +
                        " /BaseFont /" + name +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                        ref(descriptor) + " /DW 0" + w + (cff ? " >>" : " /CIDToGIDMap /Identity >>"));

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    char buf[16];
    for (std::size_t i = 0; i < entries.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            std::snprintf(buf, sizeof buf, "<%04X> <", entries[k].first);
            cmap += buf;
            for (char16_t c : entries[k].second) {
                std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
                cmap += buf;
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const std::string packedCmap = deflate(cmap, Z_DEFAULT_COMPRESSION);
    if (packedCmap.empty()) return false;
    pdf.stream(toUnicode, " /Filter /FlateDecode", packedCmap);
    pdf.object(fontObj, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                            " /Encoding /Identity-H /DescendantFonts [" + ref(cid) + "] /ToUnicode " + ref(toUnicode) +
                            " >>");
    return true;
}

}  // namespace

PdfWriteResult writeReportPdf(const ReportDocument& doc, const std::filesystem::path& path, double pageWidth,
                              double pageHeight) {
    Writer writer(doc);
    std::filesystem::path part = path;
    part += ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return PdfWriteResult::Failed;
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    PdfFile pdf(f);
    const int catalog = pdf.reserve(), pages = pdf.reserve(), resources = pdf.reserve(), info = pdf.reserve();
    std::string box = "[0 0 ";
    appendNumber(box, pageWidth);
    box += ' ';
    appendNumber(box, pageHeight);
    box += ']';
    std::vector<int> pageObjects;

    // Pages are laid out here in order (shaping fills one cache) and their
    // streams compressed on the machine's other cores, a batch at a time.
    // A document without pages still makes a file: one blank page.
    const std::size_t count = std::max<std::size_t>(1, doc.pages.size());
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const std::size_t batch = 64;
    for (std::size_t first = 0; first < count && writer.supported(); first += batch) {
        const std::size_t n = std::min(batch, count - first);
        std::vector<std::string> contents(n), packed(n);
        for (std::size_t i = 0; i < n; ++i) contents[i] = writer.page(first + i, pageHeight);
        if (!writer.supported()) break;
        // Each thread takes the next page left; when no helper can be
        // started this thread compresses them all.
        std::atomic<std::size_t> next{0};
        auto pack = [&] {
            for (std::size_t i; (i = next++) < n;) packed[i] = deflate(contents[i], Z_DEFAULT_COMPRESSION);
        };
        std::vector<std::thread> workers;
        const unsigned helpers = static_cast<unsigned>(std::min<std::size_t>(threads, n)) - 1;
        for (unsigned t = 0; t < helpers; ++t) {
            try {
                workers.emplace_back(pack);
            } catch (const std::system_error&) {
                break;
            }
        }
        pack();
        for (std::thread& t : workers) t.join();
        if (std::any_of(packed.begin(), packed.end(), [](const std::string& p) { return p.empty(); })) {
            std::fclose(f);
            std::error_code ec;
            std::filesystem::remove(part, ec);
            return PdfWriteResult::Failed;  // out of memory compressing
        }
        for (std::size_t i = 0; i < n; ++i) {
            const int page = pdf.reserve(), content = pdf.reserve();
            pdf.stream(content, " /Filter /FlateDecode", packed[i]);
            pdf.object(page, "<< /Type /Page /Parent " + ref(pages) + " /MediaBox " + box + " /Resources " +
                                 ref(resources) + " /Contents " + ref(content) + " >>");
            pageObjects.push_back(page);
        }
    }
    if (!writer.supported()) {
        std::fclose(f);
        std::error_code ec;
        std::filesystem::remove(part, ec);
        return PdfWriteResult::Unsupported;
    }

    std::string fonts = "<< /ProcSet [/PDF /Text] /Font <<";
    bool facesWritten = true;
    for (std::size_t i = 0; i < writer.faces().size() && facesWritten; ++i) {
        const int font = pdf.reserve();
        facesWritten = writeFace(pdf, writer.faces()[i], static_cast<int>(i), font);
        fonts += " /F" + std::to_string(i + 1) + " " + ref(font);
    }
    pdf.object(resources, fonts + " >> >>");
    std::string kids = "<< /Type /Pages /Count " + std::to_string(pageObjects.size()) + " /Kids [";
    for (int p : pageObjects) kids += ref(p) + " ";
    pdf.object(pages, kids + "] >>");
    pdf.object(catalog, "<< /Type /Catalog /Pages " + ref(pages) + " >>");
    const std::string now = QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toStdString();
    pdf.object(info, "<< /Title " + textString(doc.jobName) + " /Creator (Tallyra) /Producer (Tallyra) /CreationDate (D:" +
                         now + ") >>");
    const bool ok = pdf.finish(catalog, info);
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!ok || !closed || !facesWritten) {
        std::filesystem::remove(part, ec);
        return PdfWriteResult::Failed;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return PdfWriteResult::Failed;
    }
    return PdfWriteResult::Written;
}

}  // namespace tallyra
