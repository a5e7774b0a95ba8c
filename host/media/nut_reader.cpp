/*
 * Cuts a NUT stream into units, each holding the packets before a frame, the frame's header and
 * its raw bytes, all kept as read so that they can be sent on. Next tells packets from frames by
 * their first byte. Packet verifies checksums and takes from the headers and syncpoints the code
 * table, time base and last time that FrameHeader needs, so the main header must come first and
 * the stream header before any frame. Damage is thrown as a HostError.
 */
#include "host/media/nut_reader.h"

#include <cmath>
#include <cstring>

#include "host/media/nut_format.h"
#include "host/system/host_error.h"

namespace {

// More than any header ffmpeg writes for one raw video stream: metadata,
// the frame-code table, the stream header.
constexpr std::uint64_t kMaxPacket = 1u << 24;
// Seven bits a byte make 63, so a value never overflows 64 bits and stays positive when cast to a
// signed type.
constexpr int kMaxVarlenBytes = 9;  // 63 bits

std::uint32_t Big32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The fields of a header already in memory, each read within its end.
class Fields {
  public:
    // The bytes are only borrowed: the unit's buffer must not be resized while a Fields reads from
    // it.
    Fields(const std::uint8_t* data, std::size_t size, const char* what)
        : p_(data), end_(data + size), what_(what) {}
    // Seven bits a byte, highest first; a set top bit says another byte follows. 0x81 0x00 is 1 *
    // 128 + 0 = 128.
    std::uint64_t V() {
        std::uint64_t v = 0;
        for (int n = 0; n < kMaxVarlenBytes; ++n) {
            if (p_ == end_) Fail("ends inside a field");
            const std::uint8_t b = *p_++;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        Fail("has a field too long");
    }
    // Signs alternate: 0, 1, 2, 3 stand for 0, 1, -1, 2. A coded 2 becomes 3, which is odd, so the
    // result is -(3 >> 1) = -1.
    std::int64_t S() {
        const std::uint64_t v = V() + 1;
        return (v & 1) ? -std::int64_t(v >> 1) : std::int64_t(v >> 1);
    }
    std::uint64_t Limited(std::uint64_t max, const char* name) {
        const std::uint64_t v = V();
        if (v > max) Fail(std::string("has ") + name + " " + std::to_string(v));
        return v;
    }
    void Skip(std::uint64_t n) {
        // Compared with what is left rather than added to the pointer first, since a huge n would
        // carry it past the end.
        if (n > std::uint64_t(end_ - p_)) Fail("ends inside a field");
        p_ += n;
    }
    std::size_t left() const { return std::size_t(end_ - p_); }
    [[noreturn]] void Fail(const std::string& why) const {
        throw HostError(kExitData, std::string("the decoder's NUT stream is damaged: its ") +
                                       what_ + " " + why);
    }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    const char* what_;
};

}  // namespace

// Elision entry 0 has length 0 and stands for a frame with nothing elided.
NutReader::NutReader(Source source, std::size_t frameBytes)
    : source_(std::move(source)), frameBytes_(frameBytes), elision_{0} {}

void NutReader::Fail(const std::string& why) const {
    // offset_ counts the bytes of the units already returned. Callers that know where in the unit
    // a bad packet began add that first; it is not restored, as the error ends the reading.
    throw HostError(kExitData, "the decoder's NUT stream is damaged at byte " +
                                   std::to_string(offset_) + ": " + why);
}

// Appends to the unit's used part. The buffer grows but is never shrunk here, so unit.size, not
// bytes.size(), says what is valid. Growing can move the bytes, so pointers into them do not
// outlast a call. The source must return fewer bytes than asked only when it has ended.
void NutReader::Fill(StreamUnit& unit, std::size_t size, const char* what) {
    if (unit.bytes.size() < unit.size + size) unit.bytes.resize(unit.size + size);
    const std::size_t got = source_(unit.bytes.data() + unit.size, size);
    unit.size += got;
    if (got != size) {
        ended_ = true;
        Fail(std::string("it ends inside ") + what);
    }
}

std::uint8_t NutReader::Byte(StreamUnit& unit, const char* what) {
    Fill(unit, 1, what);
    return unit.bytes[unit.size - 1];
}

// The same coding as Fields::V, read a byte at a time because the header's length is not known
// beforehand. Each byte stays in the unit, to be checksummed and sent on.
std::uint64_t NutReader::Varlen(StreamUnit& unit, const char* what) {
    std::uint64_t v = 0;
    for (int n = 0; n < kMaxVarlenBytes; ++n) {
        const std::uint8_t b = Byte(unit, what);
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return v;
    }
    Fail(std::string("a field too long in ") + what);
}

// True with a whole frame in the unit. False at the end of the stream, when unit.size still counts
// any packets that followed the last frame.
bool NutReader::Next(StreamUnit& unit) {
    unit.size = 0;
    unit.hasFrame = false;
    if (!started_) {
        // The name tag stays at the front of the first unit, so the sink receives it too.
        Fill(unit, nut::kFileIdBytes, "the file's name tag");
        if (std::memcmp(unit.bytes.data(), nut::kFileId, nut::kFileIdBytes) != 0)
            Fail("it does not begin as NUT does");
        started_ = true;
    }
    for (;;) {
        const std::size_t start = unit.size;
        if (unit.bytes.size() < start + 1) unit.bytes.resize(start + 1);
        // Only here, between packets and frames, may the stream end without an error; unit.size
        // has not yet counted the byte asked for.
        if (source_(unit.bytes.data() + start, 1) != 1) {
            if (!haveMain_ || streamHeaders_ < streams_) Fail("it ends before its headers");
            offset_ += unit.size;
            return false;
        }
        unit.size = start + 1;
        // One byte decides, because MainHeader keeps the code 'N' from ever standing for a frame.
        if (unit.bytes[start] == nut::kStartByte) {
            Packet(unit, start);
            continue;
        }
        FrameHeader(unit, start);
        ++frames_;
        offset_ += unit.size;
        return true;
    }
}

void NutReader::Packet(StreamUnit& unit, std::size_t start) {
    // The first of the start code's eight bytes was read by Next.
    Fill(unit, 7, "a start code");
    std::uint64_t code = 0;
    for (int i = 0; i < 8; ++i) code = (code << 8) | unit.bytes[start + i];
    if (code != nut::kMainStart && code != nut::kStreamStart && code != nut::kSyncpointStart &&
        code != nut::kIndexStart && code != nut::kInfoStart) {
        offset_ += start;
        Fail("an unknown start code");
    }
    const std::uint64_t length = Varlen(unit, "a packet header");
    // The length includes the four checksum bytes at the packet's end, so 4 is an empty body and a
    // length of 100 leaves 96 bytes to parse.
    if (length < 4 || length > kMaxPacket) {
        offset_ += start;
        Fail("a packet of " + std::to_string(length) + " bytes");
    }
    // This checksum covers the start code and the length, so a damaged long length is caught
    // before that many bytes are read.
    if (length > nut::kLongPacket) {
        const std::size_t headerEnd = unit.size;
        Fill(unit, 4, "a packet header");
        if (nut::Crc(unit.bytes.data() + start, headerEnd - start) !=
            Big32(unit.bytes.data() + headerEnd)) {
            offset_ += start;
            Fail("a packet header's checksum does not match");
        }
    }
    const std::size_t body = unit.size;
    Fill(unit, std::size_t(length), "a packet");
    // Resizing may have moved the bytes: only offsets are kept above.
    const std::uint8_t* data = unit.bytes.data() + body;
    const std::size_t size = std::size_t(length) - 4;
    if (nut::Crc(data, size) != Big32(data + size)) {
        offset_ += start;
        Fail("a packet's checksum does not match");
    }
    // Index and info packets match no branch that parses: once their checksum holds they just stay
    // in the unit.
    if (code == nut::kMainStart) {
        MainHeader(data, size);
    } else if (code == nut::kStreamStart) {
        if (!haveMain_) Fail("a stream header comes before the main header");
        StreamHeader(data, size);
    } else if (!haveMain_) {
        offset_ += start;
        Fail("a packet comes before the main header");
    } else if (code == nut::kSyncpointStart) {
        Syncpoint(data, size);
    }
}

void NutReader::MainHeader(const std::uint8_t* body, std::size_t size) {
    Fields f(body, size, "main header");
    const std::uint64_t version = f.V();
    if (version < 3 || version > 4) f.Fail("is of version " + std::to_string(version));
    if (version > 3) f.V();  // minor version
    const std::uint64_t streams = f.Limited(256, "a stream count of");
    if (streams != 1)
        f.Fail("has " + std::to_string(streams) + " streams, not the one video stream");
    if (haveMain_ && streams != streams_) f.Fail("changes the stream count");
    f.V();  // max_distance
    const std::uint64_t timeBases = f.Limited(256, "a time-base count of");
    if (timeBases == 0) f.Fail("has no time base");
    for (std::uint64_t i = 0; i < timeBases; ++i) {
        const std::uint64_t num = f.V(), den = f.V();
        // Both parts serve as divisors when times are converted, so neither may be zero.
        if (num == 0 || den == 0) f.Fail("has a time base with a zero");
        timeBases_[i] = {num, den};
    }
    // These three carry over from one run of codes to the next when a run leaves them out; the
    // values declared inside the loop start afresh.
    std::uint64_t mul = 1, stream = 0, headerIndex = 0;
    for (int i = 0; i < 256;) {
        const std::uint64_t flags = f.Limited(0xFFFF, "frame flags");
        const std::uint64_t fields = f.Limited(256, "a field count of");
        std::uint64_t lsb = 0, reserved = 0, count;
        std::int64_t ptsDelta = 0;
        if (fields > 0) ptsDelta = f.S();
        if (fields > 1) mul = f.Limited(65535, "a size multiplier of");
        if (fields > 2) stream = f.V();
        if (fields > 3) lsb = f.V();
        if (fields > 4) reserved = f.Limited(255, "a reserved count of");
        // Without a count, the run covers the remainders from lsb up to mul - 1: a mul of 10 and
        // an lsb of 4 give six codes.
        if (fields > 5)
            count = f.V();
        else
            count = mul > lsb ? mul - lsb : 0;
        if (fields > 6) f.S();  // match_time_delta
        if (fields > 7) headerIndex = f.Limited(127, "a header index of");
        // Fields beyond the eight known ones are read past, so that the next run starts at the
        // right byte.
        for (std::uint64_t j = 8; j < fields; ++j) f.V();
        if (mul == 0 && !(flags & nut::kInvalid)) f.Fail("has a size multiplier of 0");
        if (stream >= streams) f.Fail("names stream " + std::to_string(stream));
        // A count of 0 would never advance i, and a larger one than the codes left would overrun
        // the table.
        if (count == 0 || count > std::uint64_t(256 - i))
            f.Fail("has a run of " + std::to_string(count) + " frame codes");
        for (std::uint64_t j = 0; j < count && i < 256; ++j, ++i) {
            if (i == nut::kStartByte) {
                codes_[i] = FrameCode{nut::kInvalid};
                // The slot of 'N' uses up a code but none of the run. Ten codes from 70 fill 70 to
                // 77, then 79 and 80, with lsb rising by one across the gap; j may wrap below 0
                // here and ++j brings it back.
                --j;
                continue;
            }
            codes_[i] = FrameCode{std::uint32_t(flags), stream,  mul, lsb + j, reserved,
                                  headerIndex,          ptsDelta};
        }
    }
    elision_.assign(1, 0);
    if (f.left() > 0) {
        // The count leaves out entry 0: a coded 2 means two lengths follow. Only the lengths are
        // kept.
        const std::uint64_t headers = f.Limited(127, "an elision header count of") + 1;
        for (std::uint64_t i = 1; i < headers; ++i) {
            const std::uint64_t length = f.V();
            if (length == 0 || length > 255)
                f.Fail("has an elision header of " + std::to_string(length) + " bytes");
            f.Skip(length);
            elision_.push_back(std::size_t(length));
        }
    }
    // Checked last, because the codes come before the elision headers they name.
    for (const FrameCode& c : codes_)
        if (!(c.flags & nut::kInvalid) && c.headerIndex >= elision_.size())
            f.Fail("names an elision header it lacks");
    streams_ = streams;
    timeBaseCount_ = timeBases;
    haveMain_ = true;
}

void NutReader::StreamHeader(const std::uint8_t* body, std::size_t size) {
    Fields f(body, size, "stream header");
    const std::uint64_t id = f.V();
    if (id >= streams_) f.Fail("is for stream " + std::to_string(id));
    if (f.V() != 0) f.Fail("is not for video");
    // A length and then that many bytes, as for the codec data below.
    f.Skip(f.V());  // fourcc
    const std::uint64_t timeBase = f.V();
    if (timeBase >= timeBaseCount_) f.Fail("names time base " + std::to_string(timeBase));
    streamTimeBase_ = timeBases_[timeBase];
    // At most 62, so that FrameHeader can shift a 64-bit 1 by it.
    msbPtsShift_ = f.Limited(62, "a pts shift of");
    f.V();          // max_pts_distance
    f.V();          // decode_delay
    f.V();          // stream flags
    f.Skip(f.V());  // codec-specific data
    // Width, then height: the second is read only if the first is not 0.
    if (f.V() == 0 || f.V() == 0) f.Fail("gives a frame size of 0");
    // A repeated stream header renews the time base but is not counted again.
    if (streamHeaders_ < streams_) ++streamHeaders_;
}

void NutReader::Syncpoint(const std::uint8_t* body, std::size_t size) {
    Fields f(body, size, "syncpoint");
    // The time in one of the main header's time bases, its index the
    // remainder; the stream's time, rounded down.
    const std::uint64_t key = f.V();
    const TimeBase& base = timeBases_[key % timeBaseCount_];
    const std::uint64_t pts = key / timeBaseCount_;
    if (base.num == streamTimeBase_.num && base.den == streamTimeBase_.den) {
        lastPts_ = pts;
        return;
    }
    // Time 1010 in 1/1000 s becomes 1010 * 25 / 1000 = 25.25, so 25, in a stream of 1/25 s.
    // Floating point keeps the products from wrapping.
    const long double scaled =
        std::floor(static_cast<long double>(pts) * base.num * streamTimeBase_.den /
                   (static_cast<long double>(base.den) * streamTimeBase_.num));
    // The cap keeps the cast within 64 bits.
    lastPts_ = scaled < 0x1p62L ? static_cast<std::uint64_t>(scaled) : std::uint64_t(1) << 62;
}

// Fields are read in the order the stream holds them; skipping or swapping one would misread all
// that follow. The table entry gives the defaults, and the flags say which are replaced.
void NutReader::FrameHeader(StreamUnit& unit, std::size_t start) {
    if (!haveMain_ || streamHeaders_ < streams_) Fail("a frame comes before the headers");
    const std::uint8_t code = unit.bytes[start];
    const FrameCode& c = codes_[code];
    if (c.flags & nut::kInvalid) Fail("unknown frame code " + std::to_string(code));
    std::uint64_t flags = c.flags, stream = c.stream, size = c.sizeLsb, reserved = c.reserved,
                  headerIndex = c.headerIndex;
    const char* what = "a frame header";
    // Coded flags toggle the table's: a bit set in both ends up clear. The invalid flag is tested
    // again below because this can set it.
    if (flags & nut::kCoded) flags ^= Varlen(unit, what);
    if (flags & nut::kInvalid) Fail("a frame whose flags say it is invalid");
    if (flags & nut::kStreamId) stream = Varlen(unit, what);
    if (stream >= streams_) Fail("a frame of stream " + std::to_string(stream));
    // A negative delta wraps when cast, and the addition then subtracts it.
    std::uint64_t pts = lastPts_ + std::uint64_t(c.ptsDelta);
    if (flags & nut::kCodedPts) {
        // Its low bits near the last time, or the whole time above them.
        const std::uint64_t coded = Varlen(unit, what), high = std::uint64_t(1) << msbPtsShift_;
        // With a shift of 4 and a last time of 100, low is 93 and the result lies in 93 to 108: a
        // coded 3 gives 99, while a coded 20 is the whole time 4. Near 0, low wraps, and the
        // signed cast below turns the result negative again.
        const std::uint64_t mask = high - 1, low = lastPts_ - mask / 2;
        pts = coded >= high ? coded - high : ((coded - low) & mask) + low;
    }
    lastPts_ = pts;
    seconds_ = static_cast<double>(static_cast<std::int64_t>(pts)) *
               static_cast<double>(streamTimeBase_.num) / static_cast<double>(streamTimeBase_.den);
    if (flags & nut::kSizeMsb) {
        const std::uint64_t msb = Varlen(unit, what);
        // Dividing the limit avoids an overflowing product; sizeMul is not 0, as MainHeader
        // refuses that for valid codes.
        if (msb > (std::uint64_t(1) << 40) / c.sizeMul)
            Fail("a frame of more than " + std::to_string(std::uint64_t(1) << 40) + " bytes");
        // A multiplier of 1000, a remainder of 800 and a coded 460 give 460800 bytes.
        size += msb * c.sizeMul;
    }
    if (flags & nut::kMatchTime) Varlen(unit, what);
    if (flags & nut::kHeaderIndex) headerIndex = Varlen(unit, what);
    if (flags & nut::kReserved) reserved = Varlen(unit, what);
    if (reserved > 255)
        Fail("a frame header with " + std::to_string(reserved) + " reserved fields");
    for (std::uint64_t i = 0; i < reserved; ++i) Varlen(unit, what);
    if (headerIndex >= elision_.size()) Fail("a frame names an elision header it lacks");
    // Elision does not apply to frames above 4096 bytes, whatever index was named, so they pass
    // the test for it below.
    if (size > 4096) headerIndex = 0;
    if (flags & nut::kChecksum) {
        // Kept as an offset, since Fill may move the bytes; the checksum covers the header from
        // its code byte up to here.
        const std::size_t end = unit.size;
        Fill(unit, 4, what);
        if (nut::Crc(unit.bytes.data() + start, end - start) != Big32(unit.bytes.data() + end))
            Fail("a frame header's checksum does not match");
    }
    // A raw frame is sent whole: a part elided or side data before it
    // would leave the payload no longer the planar frame.
    if (headerIndex != 0) Fail("a frame with an elided header");
    if (flags & nut::kSideData) Fail("a frame with side data");
    if (size != frameBytes_)
        Fail("a frame of " + std::to_string(size) + " bytes, not " + std::to_string(frameBytes_));
    // Where the payload starts within the unit. hasFrame is set only after the whole payload has
    // arrived, so a frame cut short is never offered for work.
    unit.frame = unit.size;
    Fill(unit, frameBytes_, "a frame");
    unit.hasFrame = true;
}
