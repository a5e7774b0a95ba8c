// Setting values as a user writes them: the stored integer ("1300"), or the
// quantity in the setting's own unit with a decimal point ("1.3"), scaled
// by the row's divisor exactly.
#pragma once

#include <cstdint>
#include <string>

// Throws HostError when the text is no number, does not scale exactly or
// leaves the int32 range.
std::int32_t ParseSettingValue(const std::string& text, std::int32_t divisor);

// The value in its unit: 1300 with divisor 1000 is "1.300".
std::string FormatSettingValue(std::int32_t value, std::int32_t divisor);
