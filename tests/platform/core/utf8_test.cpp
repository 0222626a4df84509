/*
 * Runs a table of byte strings through DecodeUtf8 and compares each result with the code points
 * expected. A malformed sequence gives one BAD however long it is, so the four bytes F4 90 80 80
 * yield a single mark, and decoding goes on with the text after it.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

namespace {

using engine::DecodeUtf8;
constexpr char32_t BAD = engine::REPLACEMENT_CHARACTER;

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
};

TEST(DecodeUtf8, DecodesValidTextAndMarksEachBadSequenceOnce) {
    // Some literals are split because a hex escape takes every hex digit that follows: "\x80b"
    // would be one escape.
    const Utf8Case cases[] = {
        {"ascii", "FPS: 30.00", U"FPS: 30.00"},
        {"two-byte", "\xC3\xBC", U"\u00FC"},
        {"three-byte", "\xE2\x82\xAC", U"\u20AC"},
        {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"mixed",
         "a\xC5\x9F"
         "b",
         U"a\u015Fb"},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', BAD, U'b'}},
        {"truncated before ascii",
         "\xE2\x82"
         "A",
         {BAD, U'A'}},
        {"truncated at end", "A\xF0\x9F", {U'A', BAD}},
        {"overlong slash", "\xC0\xAF", {BAD}},
        {"surrogate", "\xED\xA0\x80", {BAD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {BAD}},
        {"invalid lead byte",
         "\xFF"
         "x",
         {BAD, U'x'}},
        {"empty", "", U""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
}

}  // namespace
