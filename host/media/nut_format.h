// The NUT container's framing, as far as gammahost reads it: the start
// codes, the frame flags and the CRC its checksums use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nut {

constexpr char kFileId[] = "nut/multimedia container";  // and its terminating zero
constexpr std::size_t kFileIdBytes = sizeof kFileId;

constexpr std::uint64_t kMainStart = 0x4E4D7A561F5F04ADull;
constexpr std::uint64_t kStreamStart = 0x4E5311405BF2F9DBull;
constexpr std::uint64_t kSyncpointStart = 0x4E4BE4ADEECA4569ull;
constexpr std::uint64_t kIndexStart = 0x4E58DD672F23E64Eull;
constexpr std::uint64_t kInfoStart = 0x4E49AB68B596BA78ull;

// A byte 'N' where a frame could start begins a start code instead.
constexpr std::uint8_t kStartByte = 'N';

enum FrameFlag : std::uint32_t {
    kKey = 1,
    kEndOfRelevance = 2,
    kCodedPts = 8,
    kStreamId = 16,
    kSizeMsb = 32,
    kChecksum = 64,
    kReserved = 128,
    kSideData = 256,
    kHeaderIndex = 1024,
    kMatchTime = 2048,
    kCoded = 4096,
    kInvalid = 8192,
};

// Packets longer than this carry a checksum of their own header.
constexpr std::uint64_t kLongPacket = 4096;

// CRC-32 with the polynomial 0x04C11DB7, most significant bit first,
// starting from 0, as NUT's checksums are.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace nut
