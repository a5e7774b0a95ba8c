/*
 * Gives LoadErrorMessage the texts of load errors with their numbers and compares the whole phrase
 * that comes back: %1, %2 and %12 turn into "the file", while %0 and a lone % stay, trailing line
 * ends and spaces go, and the number closes it in brackets.
 */
#include "host/system/dynamic_library.h"

#include <gtest/gtest.h>

namespace {

TEST(DynamicLibrary, LoadErrorMessageStandsInASentence) {
    const struct {
        const char* text;
        unsigned long code;
        const char* expected;
    } cases[] = {
        {"%1 is not a valid Win32 application.\r\n", 193,
         "the file is not a valid Win32 application. (error 193)"},
        {"The specified module could not be found.\r\n", 126,
         "The specified module could not be found. (error 126)"},
        {"%12 and %2 differ. \r\n", 1, "the file and the file differ. (error 1)"},
        {"%0 and 100% stay %", 2, "%0 and 100% stay % (error 2)"},
        {"", 5, "(error 5)"},
        {"\r\n", 5, "(error 5)"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadErrorMessage(c.text, c.code), c.expected) << c.text;
}

}  // namespace
