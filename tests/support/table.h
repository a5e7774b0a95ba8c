// Whole 256-entry tables as values, the identity table, and the ends of the
// int32 range that tests hand the module as settings.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

using Table = std::array<std::uint8_t, 256>;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Entry i is i, except for the listed {entry, value} pairs.
inline Table IdentityTable(std::initializer_list<std::pair<int, int>> changes = {}) {
    Table t;
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    for (auto [i, v] : changes) t[i] = static_cast<std::uint8_t>(v);
    return t;
}

// A copy of a table the module fills in place, to compare whole tables.
inline Table CopyTable(const std::uint8_t (&table)[256]) {
    Table t;
    std::memcpy(t.data(), table, t.size());
    return t;
}
