// Reads the NUT stream an ffmpeg writes of one raw video stream, as it
// comes through a pipe, and cuts it into units: every byte up to and with
// the next frame's payload. The bytes are kept exactly as they came, so a
// unit can be sent on as it is, with its frame rewritten in place (the
// checksums cover only the headers). Damaged framing is an error, never a
// frame lost or a read past what a header promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/media/stream_unit.h"

class NutReader {
  public:
    // Reads up to `size` bytes into `buffer`, fewer only at the end.
    using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;

    // Every frame must be frameBytes long: the planar frame of the stream's
    // size and format.
    NutReader(Source source, std::size_t frameBytes);

    // The next unit. True with a frame; false at the end, when the unit
    // holds what followed the last frame (perhaps nothing). Throws
    // HostError(kExitData) on damaged or unexpected framing, or a stream
    // that ends inside a header or a frame.
    bool Next(StreamUnit& unit);

    std::int64_t frames() const { return frames_; }
    // The source gave fewer bytes than a header or frame promised.
    bool ended() const { return ended_; }
    // The last frame's time in seconds, as its header and the syncpoint
    // before it give it; 0 before the first frame.
    double seconds() const { return seconds_; }

  private:
    struct FrameCode {
        std::uint32_t flags = 0;
        std::uint64_t stream = 0, sizeMul = 1, sizeLsb = 0, reserved = 0, headerIndex = 0;
        std::int64_t ptsDelta = 0;
    };
    struct TimeBase {
        std::uint64_t num = 1, den = 1;
    };

    void Fill(StreamUnit& unit, std::size_t size, const char* what);
    std::uint8_t Byte(StreamUnit& unit, const char* what);
    std::uint64_t Varlen(StreamUnit& unit, const char* what);
    void Packet(StreamUnit& unit, std::size_t start);
    void MainHeader(const std::uint8_t* body, std::size_t size);
    void StreamHeader(const std::uint8_t* body, std::size_t size);
    void Syncpoint(const std::uint8_t* body, std::size_t size);
    void FrameHeader(StreamUnit& unit, std::size_t start);
    [[noreturn]] void Fail(const std::string& why) const;

    Source source_;
    std::size_t frameBytes_;
    bool started_ = false, haveMain_ = false;
    std::uint64_t streams_ = 0, streamHeaders_ = 0;
    FrameCode codes_[256];
    std::vector<std::size_t> elision_;  // the elision headers' lengths; [0] is 0
    std::uint64_t offset_ = 0;          // of the unit's first byte in the stream
    std::int64_t frames_ = 0;
    bool ended_ = false;
    // Times, with the wrapping arithmetic of unsigned numbers, so that no
    // stream's values overflow: what they mean is ffmpeg's to check.
    std::uint64_t timeBaseCount_ = 0;
    TimeBase timeBases_[256];
    TimeBase streamTimeBase_;
    std::uint64_t msbPtsShift_ = 0;
    std::uint64_t lastPts_ = 0;
    double seconds_ = 0;
};
