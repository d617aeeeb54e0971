/*
 * Checks conversion between the program's single-byte text and UTF-8. Every byte from 1 to 255
 * round-trips, characters outside the code page and cut sequences become ?, case changes touch
 * ASCII letters only, and paths convert both ways.
 */
#include "core/text.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(Text, FullTableRoundTrips) {
    for (int c = 1; c < 256; ++c) {
        std::string a(1, static_cast<char>(c));
        ASSERT_EQ(fromUtf8(toUtf8(a)), a) << c;
    }
}

TEST(Text, KnownCharacters) {
    EXPECT_EQ(toUtf8("\x80"), "\xE2\x82\xAC");  // euro
    EXPECT_EQ(ansi(u8"Página ñ €"), "P\xE1gina \xF1 \x80");
    EXPECT_EQ(fromUtf8("\xE4\xB8\xAD"), "?");  // outside the code page
    EXPECT_EQ(fromUtf8("a\xC3"), "a?");  // cut sequence
    EXPECT_EQ(upperAscii("a\xF1o"), "A\xF1O");
    EXPECT_EQ(lowerAscii("A\xD1O"), "a\xD1o");
}

TEST(Text, Paths) {
    auto p = ansiToPath("Compa\xF1\xED" "a.db");
    EXPECT_TRUE(p.u8string() == u8"Compañía.db");
    EXPECT_EQ(pathToAnsi(p), "Compa\xF1\xED" "a.db");
}
