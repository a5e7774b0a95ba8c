/*
 * Computes the checksum a byte at a time through a table built on first use.
 */
#include "host/media/nut_format.h"

#include <array>

namespace nut {

namespace {

std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int b = 0; b < 8; ++b) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        // Entry 1 is the polynomial itself: its bit reaches the top after seven shifts and is
        // replaced on the eighth.
        table[i] = c;
    }
    return table;
}

}  // namespace

std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = MakeTable();
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[(crc >> 24) ^ data[i]];
    return crc;
}

}  // namespace nut
