/*
 * Converts between setting text and stored integers in whole-number arithmetic, so nothing is
 * rounded. A decimal point decides the reading: with divisor 1000, "1300" is stored as it stands,
 * while "1.3" becomes 1 * 1000 + 3 * 100 = 1300. Text that cannot be converted exactly ends in a
 * HostError from Bad.
 */
#include "host/module/setting_value.h"

#include <cstdlib>

#include "host/system/host_error.h"

namespace {

[[noreturn]] void Bad(const std::string& text, const std::string& why) {
    throw HostError(kExitUsage, "bad setting value \"" + text + "\": " + why);
}

}  // namespace

// Accepts a sign, digits and a point; "1." and ".5" pass the syntax, but "", "-" and "." do not.
std::int32_t ParseSettingValue(const std::string& text, std::int32_t divisor) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    // Kept in 64 bits and checked against the int32 range after every digit.
    std::int64_t whole = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        whole = whole * 10 + (text[i++] - '0');
        // This limit is 2^32, wider than int32; it keeps whole * divisor within 64 bits. The exact
        // range is tested at the end.
        if (whole > (std::int64_t{1} << 32)) Bad(text, "out of range");
    }
    const bool hasWhole = i > digitsStart;
    if (i == text.size()) {
        if (!hasWhole) Bad(text, "not a number");
    } else if (text[i] != '.') {
        Bad(text, "not a number");
    }

    // Fraction digits: each step scales the remaining divisor by 10; the
    // value is exact only while the divisor is still a whole number of tens.
    std::int64_t value = whole * divisor;
    bool hasFraction = false;
    if (i < text.size()) {
        if (divisor < 1) Bad(text, "the setting has no divisor for a decimal value");
        ++i;
        std::int64_t scale = divisor;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            const int digit = text[i++] - '0';
            hasFraction = true;
            // With divisor 1000 the digits of "1.305" weigh 100, 10 and 1, giving 1305. After that
            // only zeros fit: "1.3000" passes and "1.3001" is refused.
            if (scale % 10 != 0) {
                if (digit != 0) Bad(text, "finer than 1/" + std::to_string(divisor) + " of a unit");
                continue;
            }
            scale /= 10;
            value += digit * scale;
        }
        if (i != text.size() || (!hasWhole && !hasFraction)) Bad(text, "not a number");
    } else {
        value = whole;  // an integer is the stored value itself
    }
    // Negated last, so the fraction adds to the magnitude and -2147483648 still fits.
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) Bad(text, "out of range");
    return static_cast<std::int32_t>(value);
}

std::string FormatSettingValue(std::int32_t value, std::int32_t divisor) {
    if (divisor <= 1) return std::to_string(value);
    int places = 0;
    std::int64_t d = divisor;
    for (; d % 10 == 0; d /= 10) ++places;
    // 1000 reduces to 1 with three places; 60 stops at 6, so the value is shown as a quotient.
    if (d != 1) return std::to_string(value) + "/" + std::to_string(divisor);  // no decimal form

    const std::int64_t v = value;
    const std::int64_t magnitude = v < 0 ? -v : v;
    // The sign is written separately because -300 / 1000 has a whole part of 0, which would lose
    // it.
    std::string out = v < 0 ? "-" : "";
    out += std::to_string(magnitude / divisor);
    const std::string digits = std::to_string(magnitude % divisor);
    out += '.';
    // For 1005 with divisor 1000 the remainder "5" is padded to "005", giving "1.005". A remainder
    // below the divisor never has more digits than places.
    out.append(static_cast<std::size_t>(places) - digits.size(), '0');
    out += digits;
    return out;
}
