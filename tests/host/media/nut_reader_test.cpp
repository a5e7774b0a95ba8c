#include "host/media/nut_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"
#include "tests/support/nut_writer.h"

namespace {

using nut_test::Bytes;

constexpr std::size_t kBig = 256 * 258;  // big-*.nut's one grey frame

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(std::string(GF_NUT_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A source over `bytes`, handing out at most `chunk` bytes a call, as a
// pipe may.
NutReader::Source Over(const Bytes& bytes, std::size_t& at) {
    return [&bytes, &at](std::uint8_t* buffer, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size() - at);
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), n, buffer);
        at += n;
        return n;
    };
}

struct Read {
    Bytes sent;    // every unit's bytes, in order
    Bytes frames;  // the payloads
    int count = 0;
};

Read ReadAll(const Bytes& stream, std::size_t frameBytes) {
    std::size_t at = 0;
    NutReader reader(Over(stream, at), frameBytes);
    StreamUnit unit;
    Read r;
    for (bool more = true; more;) {
        more = reader.Next(unit);
        r.sent.insert(r.sent.end(), unit.bytes.begin(),
                      unit.bytes.begin() + std::ptrdiff_t(unit.size));
        if (more) {
            EXPECT_TRUE(unit.hasFrame);
            r.frames.insert(r.frames.end(), unit.bytes.begin() + std::ptrdiff_t(unit.frame),
                            unit.bytes.begin() + std::ptrdiff_t(unit.frame + frameBytes));
            EXPECT_EQ(unit.frame + frameBytes, unit.size);
            ++r.count;
        }
    }
    EXPECT_EQ(r.count, reader.frames());
    return r;
}

// What ffmpeg 4.1 and 5.1 write as gammahost's decoder: every frame found,
// each payload the raw frame, and every byte sent on as it came.
TEST(NutReader, StreamsFfmpegWrites) {
    for (const std::string version : {"4.1", "5.1"}) {
        SCOPED_TRACE(version);
        const Bytes raw = ReadFixture("steps-" + version + ".yuv");
        const Bytes steps = ReadFixture("steps-" + version + ".nut");
        const Read r = ReadAll(steps, 72);
        EXPECT_EQ(r.count, 10);
        EXPECT_EQ(r.frames, raw);
        EXPECT_EQ(r.sent, steps);
        // A frame longer than twice max_distance has a header checksum.
        const Bytes big = ReadFixture("big-" + version + ".nut");
        const Read b = ReadAll(big, kBig);
        EXPECT_EQ(b.count, 1);
        EXPECT_EQ(b.sent, big);
    }
}

// Each frame's time, from its header and the syncpoints, as ffprobe reads
// the same streams: 4 frames at 10/s then 6 at 30/s from 1 s, in 1/61440.
TEST(NutReader, FramesKeepTheirTimes) {
    const double want[] = {1.0, 1.1, 1.2, 1.3, 1.4, 1.433333, 1.466667, 1.5, 1.533333, 1.566667};
    for (const std::string version : {"4.1", "5.1"}) {
        SCOPED_TRACE(version);
        const Bytes steps = ReadFixture("steps-" + version + ".nut");
        std::size_t at = 0;
        NutReader reader(Over(steps, at), 72);
        StreamUnit unit;
        for (const double t : want) {
            ASSERT_TRUE(reader.Next(unit));
            EXPECT_NEAR(reader.seconds(), t, 1e-6);
        }
        EXPECT_FALSE(reader.Next(unit));
    }
}

// A stream of two 4x2 grey frames as the stand-in writes it, and the same
// with one piece damaged or cut short.
Bytes Frame(std::uint8_t value) { return Bytes(8, value); }

Bytes Good() { return nut_test::Stream(4, 2, "Y800", 25, {Frame(1), Frame(2)}, {0, 1}); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes Headers() {
    return Concat(
        {nut_test::FileId(), nut_test::MainHeader(25), nut_test::StreamHeader(4, 2, "Y800")});
}

std::string ErrorOf(const Bytes& stream, std::size_t frameBytes = 8) {
    try {
        ReadAll(stream, frameBytes);
    } catch (const HostError& e) {
        EXPECT_EQ(e.code(), kExitData);
        return e.what();
    }
    return "";
}

TEST(NutReader, TheStandInsStream) {
    const Read r = ReadAll(Good(), 8);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.frames, Concat({Frame(1), Frame(2)}));
}

TEST(NutReader, DamageIsAClearError) {
    const Bytes good = Good();
    const std::size_t mainAt = nut::kFileIdBytes;
    Bytes flippedMain = good;
    flippedMain[mainAt + 12] ^= 1;
    // ffmpeg's table leaves code 0 undefined: the first frame's code,
    // after the first syncpoint (its length in one byte), made 0.
    const Bytes steps = ReadFixture("steps-5.1.nut");
    Bytes unknownCode = steps;
    const Bytes sync = {'N', 'K', 0xE4, 0xAD, 0xEE, 0xCA, 0x45, 0x69};
    const std::size_t syncAt = std::size_t(
        std::search(steps.begin(), steps.end(), sync.begin(), sync.end()) - steps.begin());
    ASSERT_LT(syncAt + 8, steps.size());
    unknownCode[syncAt + 9 + steps[syncAt + 8]] = 0;
    Bytes flippedFrameHeader = good;
    const std::size_t frameAt = Headers().size() + nut_test::Syncpoint(0).size();
    flippedFrameHeader[frameAt + 2] ^= 0x01;
    Bytes bigBad = ReadFixture("big-5.1.nut");
    {  // a byte of the checksum just before the payload
        std::size_t at = 0;
        StreamUnit unit;
        ASSERT_TRUE(NutReader(Over(bigBad, at), kBig).Next(unit));
        bigBad[unit.frame - 2] ^= 0x10;
    }
    Bytes longLength = Headers();
    longLength.insert(longLength.end(), {'N', 'K', 0xE4, 0xAD, 0xEE, 0xCA, 0x45, 0x69});
    longLength.insert(longLength.end(), 10, 0x80);
    Bytes hugePacket = Headers();
    hugePacket.insert(hugePacket.end(),
                      {'N', 'K', 0xE4, 0xAD, 0xEE, 0xCA, 0x45, 0x69, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F});
    Bytes unknownStart = Headers();
    unknownStart.insert(unknownStart.end(), {'N', 'Q', 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0});
    const struct {
        const char* name;
        Bytes stream;
        std::size_t frameBytes;
        const char* error;
    } cases[] = {
        {"not NUT", Bytes(40, 'x'), 8, "does not begin as NUT does"},
        {"cut inside the name tag", Bytes(good.begin(), good.begin() + 10), 8,
         "ends inside the file's name tag"},
        {"a main header's checksum", flippedMain, 8, "a packet's checksum does not match"},
        {"a frame header's checksum", flippedFrameHeader, 8,
         "a frame header's checksum does not match"},
        {"a long frame's header checksum", bigBad, kBig,
         "a frame header's checksum does not match"},
        {"an unknown frame code", unknownCode, 72, "unknown frame code 0"},
        {"a length field of ten bytes", longLength, 8, "a field too long"},
        {"a packet of 4 GiB", hugePacket, 8, "a packet of 4294967295 bytes"},
        {"an unknown start code", unknownStart, 8, "an unknown start code"},
        {"frames of another size", good, 9, "a frame of 8 bytes, not 9"},
        {"a frame before the headers",
         Concat({nut_test::FileId(), nut_test::FrameHeader(0, 8), Frame(1)}), 8,
         "a frame comes before the headers"},
        {"a stream header before the main header",
         Concat({nut_test::FileId(), nut_test::StreamHeader(4, 2, "Y800")}), 8,
         "a stream header comes before the main header"},
        {"no stream header", Concat({nut_test::FileId(), nut_test::MainHeader(25)}), 8,
         "it ends before its headers"},
        {"nothing after the name tag", nut_test::FileId(), 8, "it ends before its headers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf(c.stream, c.frameBytes);
        EXPECT_NE(error.find("the decoder's NUT stream is damaged"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Cut anywhere, a stream ends cleanly between units or is an error that
// says where it ended; no cut loses a frame silently.
TEST(NutReader, EveryCutIsCaught) {
    const Bytes good = Good();
    // Clean ends: after the headers, the syncpoint, each frame.
    const std::size_t headers = Headers().size(), sync = nut_test::Syncpoint(0).size(),
                      frame = nut_test::FrameHeader(0, 8).size() + 8;
    const std::size_t ends[] = {headers, headers + sync, headers + sync + frame, good.size()};
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        const std::string error = ErrorOf(cut);
        const bool boundary = std::find(std::begin(ends), std::end(ends), n) != std::end(ends);
        if (boundary)
            EXPECT_EQ(error, "") << n;
        else
            EXPECT_NE(error.find("ends"), std::string::npos) << n << ": " << error;
    }
}

}  // namespace
