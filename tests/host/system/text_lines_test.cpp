/*
 * Holds Printable to writing control characters as \xNN text, while newlines, tabs, backslashes,
 * accented letters and a UTF-8 sequence cut short pass unchanged.
 */
#include "host/system/console.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, ControlsEscapedTextKept) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\x1b]0;title\x07.ttf", "a\\x1B]0;title\\x07.ttf"},
        {"\x1b[2J", "\\x1B[2J"},
        {"back\rover", "back\\x0Dover"},
        {"del\x7f", "del\\x7F"},
        {"csi \xc2\x9b"
         "2J",
         "csi \\x9B2J"},                                   // U+009B, a terminal's one-byte CSI
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},  // é and a no-break space stay
        {"two\nlines\tand a tab", "two\nlines\tand a tab"},
        {"C:\\clips\\a.mp4", "C:\\clips\\a.mp4"},
        {"cut \xc2", "cut \xc2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.in;
    // The length is given because the literal alone would end at its zero byte: 3 + 1 + 4 = 8
    // bytes.
    EXPECT_EQ(Printable(std::string("nul\0byte", 8)), "nul\\x00byte");
}

}  // namespace
