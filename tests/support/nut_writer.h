// A small NUT writer for tests and the stand-in ffmpeg: one raw video
// stream, every frame behind frame code 0 with its time, size and a
// header checksum, a syncpoint before the first. Each piece can be asked
// for on its own, so that a test can damage or leave out one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/media/nut_format.h"

namespace nut_test {

using Bytes = std::vector<std::uint8_t>;

inline void PutV(Bytes& b, std::uint64_t v) {
    int n = 1;
    while (n < 9 && (v >> (7 * n)) != 0) ++n;
    for (int i = n - 1; i >= 0; --i)
        b.push_back(std::uint8_t(((v >> (7 * i)) & 0x7F) | (i ? 0x80 : 0)));
}

inline void Put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

// A packet: start code, length, a header checksum when long, the body and
// its checksum.
inline Bytes Packet(std::uint64_t code, const Bytes& body) {
    Bytes b;
    for (int s = 56; s >= 0; s -= 8) b.push_back(std::uint8_t(code >> s));
    PutV(b, body.size() + 4);
    if (body.size() + 4 > nut::kLongPacket) Put32(b, nut::Crc(b.data(), b.size()));
    b.insert(b.end(), body.begin(), body.end());
    Put32(b, nut::Crc(body.data(), body.size()));
    return b;
}

constexpr std::uint32_t kFrameFlags = nut::kKey | nut::kCodedPts | nut::kSizeMsb | nut::kChecksum;

// Version 3, one stream, one time base 1/rate; codes 0 to 255 but 'N' all
// the one kind.
inline Bytes MainHeader(std::uint64_t rate) {
    Bytes b;
    PutV(b, 3);      // version
    PutV(b, 1);      // streams
    PutV(b, 32768);  // max_distance
    PutV(b, 1);      // time bases
    PutV(b, 1);
    PutV(b, rate);
    PutV(b, kFrameFlags);
    PutV(b, 6);  // fields: pts, mul, stream, size, reserved, count
    PutV(b, 0);  // pts_delta 0, as s
    PutV(b, 1);
    PutV(b, 0);
    PutV(b, 0);
    PutV(b, 0);
    PutV(b, 255);
    return Packet(nut::kMainStart, b);
}

inline Bytes StreamHeader(int width, int height, const std::string& fourcc) {
    Bytes b;
    PutV(b, 0);  // stream id
    PutV(b, 0);  // video
    PutV(b, fourcc.size());
    b.insert(b.end(), fourcc.begin(), fourcc.end());
    PutV(b, 0);   // time base
    PutV(b, 62);  // msb_pts_shift: every time coded whole
    PutV(b, 0);   // max_pts_distance
    PutV(b, 0);   // decode_delay
    PutV(b, 0);   // stream flags
    PutV(b, 0);   // no codec data
    PutV(b, std::uint64_t(width));
    PutV(b, std::uint64_t(height));
    PutV(b, 0);
    PutV(b, 0);
    PutV(b, 0);
    return Packet(nut::kStreamStart, b);
}

inline Bytes Syncpoint(std::uint64_t pts) {
    Bytes b;
    PutV(b, pts);
    PutV(b, 0);
    return Packet(nut::kSyncpointStart, b);
}

// A frame's header; its payload follows it.
inline Bytes FrameHeader(std::uint64_t pts, std::uint64_t size) {
    Bytes b = {0};
    PutV(b, pts + (std::uint64_t(1) << 62));
    PutV(b, size);
    Put32(b, nut::Crc(b.data(), b.size()));
    return b;
}

inline Bytes FileId() { return Bytes(nut::kFileId, nut::kFileId + nut::kFileIdBytes); }

// A whole stream of frames, each `frame` bytes, at the times given.
inline Bytes Stream(int width, int height, const std::string& fourcc, std::uint64_t rate,
                    const std::vector<Bytes>& frames, const std::vector<std::uint64_t>& times) {
    Bytes b = FileId();
    for (const Bytes& part : {MainHeader(rate), StreamHeader(width, height, fourcc)})
        b.insert(b.end(), part.begin(), part.end());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i == 0) {
            const Bytes s = Syncpoint(times[0]);
            b.insert(b.end(), s.begin(), s.end());
        }
        const Bytes h = FrameHeader(times[i], frames[i].size());
        b.insert(b.end(), h.begin(), h.end());
        b.insert(b.end(), frames[i].begin(), frames[i].end());
    }
    return b;
}

}  // namespace nut_test
