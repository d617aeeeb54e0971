// The fixed-width record: what each member type writes (a table of cases),
// AEATFORMAT, the layout check's messages, the refusals of AddMember, the
// run-time errors of unknown members and types, a value too wide for its
// field, and the layouts of the three returns passing their check.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "taxreturns/aeat190.h"
#include "taxreturns/aeat340.h"
#include "taxreturns/aeat347.h"
#include "taxreturns/taeatrecord.h"

namespace tallyra {
namespace {

// The text one member of that type, width and value writes.
std::string formatted(const char* type, int width, Value value) {
    // The record is exactly as wide as its one member, so ExportValue returns the whole field with
    // no padding from other members.
    TAeatRecord r(width);
    // A refused member makes this check fail here. Otherwise it would surface later as a thrown
    // error from SetValue or ExportValue.
    EXPECT_NE(r.AddMember("X", type, 1, width), nullptr);
    r.SetValue("X", std::move(value));
    return r.ExportValue("X");
}

// Worked cases. For D, -1234.56 becomes 123456 cents behind an "N" sign in 14 places, and a
// non-negative amount gets a blank sign. For A, 21 is written as 2100 cents zero-padded to 5
// places, with no sign. For N, 8.5 rounds to 9.
TEST(AeatRecord, EachMemberTypeWritesExactlyItsWidth) {
    struct Case {
        const char* type;
        int width;
        Value value;
        std::string expected;
    } cases[] = {
        {"D", 14, Value::number(-1234.56), "N0000000123456"},
        {"D", 14, Value::number(0), " 0000000000000"},
        {"D", 16, Value::number(4000), " 000000000400000"},
        {"D", 14, Value::number(0.999), " 0000000000100"},  // rounded to cents first, never "100 cents"
        {"D", 14, Value::number(-0.001), " 0000000000000"},  // nothing left to be negative
        {"D", 14, Value::number(2.675), " 0000000000268"},
        {"A", 13, Value::number(1234.56), "0000000123456"},
        {"A", 13, Value::number(-1234.56), "0000000123456"},
        {"A", 5, Value::number(21), "02100"},
        {"N", 9, Value::number(-12), "000000012"},
        {"N", 2, Value::number(8.5), "09"},
        {"N", 4, Value(), "0000"},  // a missing number is 0
        {"C", 5, Value::text(ansi(u8"Peña")), ansi(u8"PEÑA ")},
        {"C", 3, Value::text("abcdef"), "ABC"},
        {"C", 4, Value::text(ansi(u8"àb")), ansi(u8"àB  ")},
        {"C", 3, Value(), "   "},  // a missing text is blank
        {"F", 8, Value::emptyDate(), "        "},
        {"F", 8, Value::date(dayNumber(2024, 3, 5)), "20240305"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.width) + " -> " + c.expected);
        EXPECT_EQ(formatted(c.type, c.width, c.value), c.expected);
    }
    // Checks that ansi gives one byte for the third character. That is what lets "PEÑA " fill
    // exactly 5 positions and "àB  " fill exactly 4.
    EXPECT_EQ(ansi(u8"PEÑA ")[2], '\xD1');
}

TEST(AeatRecord, AeatFormatUpperCasesAndDropsAccentsButKeepsOtherLetters) {
    // Only the accented vowels lose their accents; ñ and ç become upper case, while the lower-case
    // ü is expected back unchanged.
    EXPECT_EQ(AEATFORMAT(ansi(u8"áéíóúÁÉÍÓÚñçü")), ansi(u8"AEIOUAEIOUÑÇü"));
    EXPECT_EQ(AEATFORMAT("Calle Mayor, 3 - 2a"), "CALLE MAYOR, 3 - 2A");
    // The text is cut at the embedded NUL, so "cd" never reaches the output.
    EXPECT_EQ(AEATFORMAT(std::string("ab\0cd", 5)), "AB");
}

TEST(AeatRecord, DefaultsResetAndAccessByAnyCase) {
    TAeatRecord r(30);
    r.AddMember("Texto", "C", 1, 5);
    r.AddMember("Numero", "N", 6, 9);
    r.AddMember("Importe", "D", 10, 20);
    r.AddMember("Fecha", "F", 21, 28);
    r.AddMember("Fijo", "C", 29, 30, Value::text("XY"));
    // Member names are stored in upper case. That is why every lookup below matches whatever case
    // the caller uses.
    EXPECT_EQ(r.aMembers[0].name, "TEXTO");
    // The answer is 3 for the third member added, so the position counts from 1 in order of
    // addition.
    EXPECT_EQ(r.GetMember("importe"), 3);
    EXPECT_EQ(r.GetValue("fijo").asText(), "XY");
    EXPECT_EQ(r.GetValue("NUMERO").asNumber(), 0);
    EXPECT_TRUE(r.GetValue("Fecha").isDate());
    EXPECT_NE(r.GetValue("Fecha").asDay(), kEmptyDay);  // today
    r.SetValue("texto", "uno");
    r.SetValue("FIJO", "ZZ");
    // Reset puts every member back to its default. That is blank for a plain text and "XY" for the
    // member given one, not what SetValue last wrote.
    r.Reset();
    EXPECT_EQ(r.GetValue("Texto").asText(), "");
    EXPECT_EQ(r.GetValue("Fijo").asText(), "XY");
}

TEST(AeatRecord, CheckReportsOverlapsGapsAndMembersPastTheEnd) {
    TAeatRecord overlap(20);
    overlap.AddMember("A", "C", 1, 10);
    overlap.AddMember("B", "C", 10, 12);
    overlap.AddMember("C", "C", 11, 20);
    // Each position claimed twice is reported once under the later member. B takes 10 from A, and
    // C takes 11 and 12 from B, which gives three lines.
    EXPECT_EQ(overlap.Check(), ansi(u8"Exportación doble en misma zona: B (sobre ord# 10)\r\n"
                                    u8"Exportación doble en misma zona: C (sobre ord# 11)\r\n"
                                    u8"Exportación doble en misma zona: C (sobre ord# 12)\r\n"));

    TAeatRecord gap(500);
    gap.AddMember("A", "C", 1, 200);
    gap.AddMember("B", "C", 301, 500);
    // A covers 1-200 and B starts at 301, so the free run 201-300 is named by its first and last
    // position.
    EXPECT_EQ(gap.Check(), ansi(u8"Zona vacía en exportación desde posición 201 hasta posición 300\r\n"));

    TAeatRecord past(500);
    past.AddMember("A", "C", 1, 498);
    past.AddMember("LARGO", "C", 499, 503);
    // The message gives the start and width, 499 and 5, of a member that would end at 503 in a
    // 500-byte record.
    EXPECT_EQ(past.Check(), ansi(u8"Offset de exportación incorrecto: LARGO (499,5)\r\n"));

    // A free run that reaches the end is no gap.
    TAeatRecord tail(500);
    tail.AddMember("A", "C", 1, 225);
    // Positions 226-500 are empty but run to the record's end, so Check returns an empty string.
    EXPECT_EQ(tail.Check(), "");
}

TEST(AeatRecord, ExportOfABadLayoutShowsTheProblemsAndAnswersNothing) {
    // Collects the messages Export and AddMember raise, so the test can read their kind, title and
    // text.
    ScopedRecordingInteraction ui;
    TAeatRecord r(20);
    r.AddMember("A", "C", 1, 10);
    r.AddMember("B", "C", 10, 20);
    // Export refuses to build a record whose layout fails Check. It shows Check's text as a "stop"
    // message and returns an empty string.
    EXPECT_EQ(r.Export(), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "stop");
    EXPECT_EQ(ui.messages[0].title, "Errores de consistencia en registro AEAT");
    EXPECT_EQ(ui.messages[0].text, ansi(u8"Exportación doble en misma zona: B (sobre ord# 10)\r\n"));

    TAeatRecord ok(12);
    ok.AddMember("A", "C", 1, 3, Value::text("abc"));
    ok.AddMember("B", "N", 4, 12, Value::integer(7));
    // "abc" is upper-cased into 1-3, and 7 is zero-padded into the 9 places 4-12.
    EXPECT_EQ(ok.Export(), "ABC000000007");
}

TEST(AeatRecord, AddMemberRefusesBadArgumentsWithAnAlert) {
    ScopedRecordingInteraction ui;
    TAeatRecord r(500);
    EXPECT_EQ(r.AddMember("Cero", "C", 0, 5), nullptr);
    EXPECT_EQ(r.AddMember("Reves", "C", 10, 5), nullptr);
    EXPECT_EQ(r.AddMember("Raro", "X", 1, 5), nullptr);
    // A default must match the member's kind. A text for an N member, or a number or logical for a
    // C member, is refused.
    EXPECT_EQ(r.AddMember("Mal", "N", 1, 5, Value::text("7")), nullptr);
    EXPECT_EQ(r.AddMember("Mal2", "C", 1, 5, Value::integer(7)), nullptr);
    EXPECT_EQ(r.AddMember("Mal3", "C", 1, 5, Value::logical(true)), nullptr);
    // A refused member leaves nothing behind in aMembers.
    EXPECT_TRUE(r.aMembers.empty());
    const std::string metodo = ansi(u8" en método AddMember(");
    std::vector<std::string> expected = {
        "Incorrecto valor de <nFrom>" + metodo + "CERO).",
        "<nTo> no puede ser menor que <nFrom>" + metodo + "REVES).",
        "Incorrecto valor de <cType> (X)" + metodo + "RARO).",
        "Incorrecto tipo de valor de <xDef>" + metodo + "MAL).",
        "Incorrecto tipo de valor de <xDef>" + metodo + "MAL2).",
        "Incorrecto tipo de valor de <xDef>" + metodo + "MAL3).",
    };
    ASSERT_EQ(ui.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ui.messages[i].text, expected[i]);
        EXPECT_EQ(ui.messages[i].title, "TAeatRecord:AddMember()");
    }
    // The end position defaults to the first.
    AeatMember* m = r.AddMember("Uno", "N", 7);
    ASSERT_NE(m, nullptr);
    // With no end position, the member is one byte wide, at position 7 only.
    EXPECT_EQ(m->width, 1);
}

TEST(AeatRecord, UnknownMembersAndTypesRaiseRunTimeErrors) {
    TAeatRecord r(10);
    r.AddMember("A", "C", 1, 5);
    r.AddMember("B", "F", 6, 10, Value::emptyDate());
    r.aMembers[1].type = 'Q';  // only a broken layout gets here
    try {
        r.GetMember("NOPE");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.info().subSystem, "TAeatRecord");
        EXPECT_EQ(e.info().severity, ErrorSeverity::Error);
        EXPECT_EQ(e.info().description, "No existe el miembro en registro AEAT");
        EXPECT_EQ(e.info().operation, "NOPE");
    }
    // The index overload throws for 3 when only two members exist.
    EXPECT_THROW(r.GetMember(3), RuntimeError);
    EXPECT_THROW(r.SetValue("Nope", "x"), RuntimeError);
    try {
        // The member exists, but its type letter has no format, and the error names both as "B
        // (Q)".
        r.ExportValue("B");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.info().description, "No existe el TIPO de miembro en registro AEAT");
        EXPECT_EQ(e.info().operation, "B (Q)");
    }
}

TEST(AeatRecord, AValueTooWideForItsFieldIsRefusedNamingTheMember) {
    TAeatRecord r(30);
    r.AddMember("Importe", "D", 1, 16);
    r.AddMember("Numero", "N", 17, 18);
    r.SetValue("Importe", 9999999999999.99);  // the widest that fits
    std::string out, error;
    bool layout = true;
    // The largest amount, 999999999999999 cents, fills the 15 places after the sign in the 16-wide
    // field.
    ASSERT_TRUE(r.Build(out, error, layout));
    EXPECT_EQ(out.substr(0, 16), " 999999999999999");

    // 1e13 is 1000000000000000 cents, which needs 16 digits plus a sign, one more than the field
    // holds.
    r.SetValue("Importe", 1e13);
    EXPECT_FALSE(r.Build(out, error, layout));
    // Build also clears the layout flag and leaves out empty. The error gives the value with two
    // decimals, the member, its width and its positions.
    EXPECT_FALSE(layout);
    EXPECT_EQ(out, "");
    EXPECT_EQ(error, "El valor 10000000000000.00 del campo IMPORTE no cabe en sus 16 posiciones (1-16) del registro AEAT.");
    // ExportValue throws rather than return a truncated field.
    EXPECT_THROW(r.ExportValue("Importe"), RuntimeError);

    r.SetValue("Importe", 0.0);
    // 100 needs three digits, but NUMERO spans only 17-18.
    r.SetValue("Numero", 100);
    EXPECT_FALSE(r.Build(out, error, layout));
    EXPECT_NE(error.find("NUMERO"), std::string::npos);
}

// A layout's members that a record of that group writes, as one record.
TAeatRecord grupo(const TAeatRecord& r, const std::string& g) {
    // The copy keeps the source's length and every member with no group or the named group. It
    // adds nothing of its own, so Check sees only that group's layout.
    TAeatRecord out(r.nLen);
    for (const AeatMember& m : r.aMembers)
        if (m.group.empty() || m.group == g) out.aMembers.push_back(m);
    return out;
}

TEST(AeatRecord, TheReturnsLayoutsPassTheirCheck) {
    EXPECT_EQ(TAeatRec347_1().Check(), "");
    EXPECT_EQ(TAeatRec347_2().Check(), "");
    EXPECT_EQ(TAeatRec190_1().Check(), "");
    EXPECT_EQ(TAeatRec190_2().Check(), "");
    EXPECT_EQ(TAeatRec340_1().Check(), "");
    // This layout's members are split into groups E and R, and each group is checked as its own
    // record together with the ungrouped members.
    TAeatRec340_2 libro;
    EXPECT_EQ(grupo(libro, "E").Check(), "");
    EXPECT_EQ(grupo(libro, "R").Check(), "");
}

}  // namespace
}  // namespace tallyra
