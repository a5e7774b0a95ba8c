// A stand-in for ffmpeg that answers the three invocations gammahost makes,
// with stand-in clips (see child_program.h):
//   decoding  -i file:CLIP ... [-vf extractplanes=y] -f rawvideo|nut [-pix_fmt P] pipe:1
//             the clip's frames (from -ss's frame on, -frames:v of them),
//             raw or in a NUT stream at 25 frames/s; with extractplanes
//             (and gray) the luma plane of each
//   encoding  -f nut -i pipe:0 -i file:CLIP ... file:OUT
//             the frames of the NUT stream read, in CLIP's size and
//             format, as a stand-in clip in OUT
//   picture   -f rawvideo ... -i pipe:0 -filter_complex ... file:OUT.png
//             the bytes read, as they are, in OUT.png
//   -version  a 5.1 build's text, or another (see fake_version.h)
// Any other option is refused, and -fps_mode where it pretends 4.1, as
// 4.1 does. $FAKE_FFMPEG_FAIL makes it fail: "decode" (exit 1 after one
// frame), "die" (ends inside the second frame; "cut" too, but exits 0),
// "encode" (exit 1 after
// reading one frame); "garble" damages the second frame's NUT header.
// "grow" adds a byte after the frames decoded without -pix_fmt, as from a
// stream whose format has changed by then.
// Others make it go on past a fault, exiting 0, as ffmpeg does: "errors"
// (the decoder writes decode errors after the first frame), "trailer" (the
// encoder writes half the frames, then says the disk is full), "short"
// (the encoder leaves out the last frame, saying nothing).
//
// $FAKE_FFMPEG_STALL=FILE keeps it running for up to 10 s where a row cuts
// a run short: the decoder after its first frame, the encoder once its
// input has ended (as a real one finishing the file). Meanwhile it appends
// a line "decode PID" or "encode PID" to FILE every 50 ms, so that a row
// sees whether it still runs on both sides (under Wine the PID means
// nothing to the shell, but the beats do).
#include <cstring>
#include <set>

#include "host/media/nut_reader.h"
#include "host/system/host_error.h"
#include "tests/host/e2e/fake_version.h"
#include "tests/support/child_program.h"
#include "tests/support/nut_writer.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(code);
}

std::string Mode() {
    const char* m = std::getenv("FAKE_FFMPEG_FAIL");
    return m ? m : "";
}

void Stall(const char* role) {
    const char* beats = std::getenv("FAKE_FFMPEG_STALL");
    if (beats == nullptr) return;
#if defined(_WIN32)
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    for (int beat = 0; beat < 200; ++beat) {
        if (std::FILE* f = std::fopen(beats, "ab")) {
            std::fprintf(f, "%s %lu\n", role, pid);
            std::fclose(f);
        }
#if defined(_WIN32)
        Sleep(50);
#else
        usleep(50000);
#endif
    }
}

std::string ReadAll(std::FILE* f) {
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    return bytes;
}

FakeClip ReadClip(const std::string& name) {
    if (name.compare(0, 5, "file:") != 0) Fail(2, "fake ffmpeg: input is not a file: " + name);
    std::FILE* f = OpenUtf8(name.substr(5), "rb");
    if (f == nullptr) Fail(1, name + ": No such file or directory");
    FakeClip clip;
    char format[32] = "", rate[32] = "";
    if (std::fscanf(f, "fakeclip %d %d %31s %31s", &clip.width, &clip.height, format, rate) != 4)
        Fail(1, name + ": Invalid data found when processing input");
    std::fgetc(f);
    clip.pixFmt = format;
    clip.rate = rate;
    clip.frames = ReadAll(f);
    std::fclose(f);
    return clip;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = StandInArguments(argc, argv);
    LogArguments(args);
    const std::string release = FakeRelease("FAKE_FFMPEG_VERSION");
    if (args.size() == 2 && args[1] == "-version") return PrintFakeVersion("ffmpeg", release);
    const std::set<std::string> flags = {"-nostdin", "-hide_banner", "-y", "-copyts"};
    const std::set<std::string> valued = {"-v",
                                          "-ss",
                                          "-i",
                                          "-map",
                                          "-fps_mode",
                                          "-vsync",
                                          "-enc_time_base",
                                          "-enc_time_base:v",
                                          "-frames:v",
                                          "-f",
                                          "-pix_fmt",
                                          "-s",
                                          "-framerate",
                                          "-itsoffset",
                                          "-c",
                                          "-map_metadata",
                                          "-map_chapters",
                                          "-color_range:v:0",
                                          "-colorspace:v:0",
                                          "-color_primaries:v:0",
                                          "-color_trc:v:0",
                                          "-aspect:v:0",
                                          "-c:v",
                                          "-crf",
                                          "-filter_complex",
                                          "-vf",
                                          "-update"};
    std::vector<std::string> inputs;
    std::string output, pixFmt, size, ss, frames, graph, vf, inFormat, outFormat;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (flags.count(a)) continue;
        if (a == "-fps_mode" && release == "4.1")
            Fail(1,
                 "Unrecognized option 'fps_mode'.\n"
                 "Error splitting the argument list: Option not found");
        const bool streamCodec = a.compare(0, 5, "-c:a:") == 0 || a.compare(0, 5, "-c:s:") == 0;
        if (valued.count(a) || streamCodec) {
            if (i + 1 >= args.size()) Fail(2, "fake ffmpeg: " + a + " needs a value");
            const std::string& v = args[++i];
            if (a == "-i") inputs.push_back(v);
            if (a == "-pix_fmt" && pixFmt.empty()) pixFmt = v;
            if (a == "-s") size = v;
            if (a == "-ss") ss = v;
            if (a == "-frames:v") frames = v;
            if (a == "-filter_complex") graph = v;
            if (a == "-vf") vf = v;
            if (a == "-f" && v != "null") (inputs.empty() ? inFormat : outFormat) = v;
            continue;
        }
        // The source's video copied to nothing, after the output.
        if (a == "-" && i + 1 == args.size() && !output.empty()) continue;
        if (a[0] == '-' || !output.empty()) Fail(2, "fake ffmpeg: unexpected argument " + a);
        output = a;
    }
    const std::string mode = Mode();

    if (output == "pipe:1") {  // decoding
        if (inputs.size() != 1) Fail(2, "fake ffmpeg: decoding takes one input");
        const FakeClip clip = ReadClip(inputs[0]);
        // The luma plane alone of the clip's own frames, or whole frames.
        const bool luma = vf == "extractplanes=y";
        if (!vf.empty() && !(luma && pixFmt == "gray"))
            Fail(2, "fake ffmpeg: only -vf extractplanes=y to gray");
        // Without -pix_fmt, in the format the clip has.
        const std::size_t frame =
            FakeFrameBytes(clip.width, clip.height, luma || pixFmt.empty() ? clip.pixFmt : pixFmt);
        const std::size_t sent = luma ? std::size_t(clip.width) * clip.height : frame;
        double rate = 25;
        long num = 0, den = 1;
        if (std::sscanf(clip.rate.c_str(), "%ld/%ld", &num, &den) == 2 && num > 0 && den > 0)
            rate = double(num) / double(den);
        std::size_t first = ss.empty() ? 0 : std::size_t(std::atof(ss.c_str()) * rate + 0.5);
        std::size_t count = clip.frames.size() / frame;
        if (!frames.empty()) count = std::min<std::size_t>(count, std::stoul(frames) + first);
        const bool timed = outFormat == "nut";
        if (timed) {
            nut_test::Bytes head = nut_test::FileId();
            for (const nut_test::Bytes& part :
                 {nut_test::MainHeader(25), nut_test::StreamHeader(clip.width, clip.height, "RAW "),
                  nut_test::Syncpoint(first)})
                head.insert(head.end(), part.begin(), part.end());
            std::fwrite(head.data(), 1, head.size(), stdout);
        }
        for (std::size_t n = first; n < count; ++n) {
            if (mode == "decode" && n == first + 1) Fail(1, "fake: decoder broke");
            if (mode == "crash" && n == first + 1) {
                std::fprintf(stderr, "fake: first words\n");
                CrashNow();
            }
            if (timed) {
                nut_test::Bytes h = nut_test::FrameHeader(n, frame);
                if (mode == "garble" && n == first + 1) h.back() ^= 1;
                std::fwrite(h.data(), 1, h.size(), stdout);
            }
            if ((mode == "die" || mode == "cut") && n == first + 1) {
                std::fwrite(clip.frames.data() + n * frame, 1, sent / 2, stdout);
                std::fflush(stdout);
                std::_Exit(mode == "die" ? 3 : 0);
            }
            std::fwrite(clip.frames.data() + n * frame, 1, sent, stdout);
            if (n == first) {
                std::fflush(stdout);
                Stall("decode");
            }
            if (mode == "errors" && n == first)
                std::fprintf(stderr,
                             "[h264 @ 0x55d0c2a8e640] error while decoding MB 2 1, bytestream -7\n"
                             "[h264 @ 0x55d0c2a8e640] concealing 12 DC, 12 AC, 12 MV errors\n"
                             "    Last message repeated 2 times\n");
        }
        // As a stream whose format changed: its own layout is larger.
        if (mode == "grow" && pixFmt.empty() && !luma && !timed) std::fputc(0, stdout);
        return 0;
    }
    if (output.compare(0, 5, "file:") != 0) Fail(2, "fake ffmpeg: output is not a file");
    if (inputs.empty() || inputs[0] != "pipe:0") Fail(2, "fake ffmpeg: frames come from pipe:0");
    std::string bytes;
    int width = 0, height = 0;
    if (graph.empty()) {  // a clip: NUT frames of the source's size and format
        if (inFormat != "nut") Fail(2, "fake ffmpeg: frames come as NUT");
        if (inputs.size() != 2) Fail(2, "fake ffmpeg: encoding takes the source as second input");
        const FakeClip source = ReadClip(inputs[1]);
        width = source.width;
        height = source.height;
        pixFmt = source.pixFmt;
        NutReader reader([](std::uint8_t* b, std::size_t n) { return std::fread(b, 1, n, stdin); },
                         FakeFrameBytes(width, height, pixFmt));
        StreamUnit unit;
        try {
            for (bool more = true; more;) {
                more = reader.Next(unit);
                if (more)
                    bytes.append(unit.bytes.begin() + std::ptrdiff_t(unit.frame),
                                 unit.bytes.begin() + std::ptrdiff_t(unit.size));
                if (mode == "encode") Fail(1, "fake: encoder broke");
            }
        } catch (const HostError& e) {
            Fail(1, std::string("fake ffmpeg: ") + e.what());
        }
    } else {  // a picture: raw frames
        if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2) Fail(2, "fake ffmpeg: no -s");
        const std::size_t frame = FakeFrameBytes(width, height, pixFmt);
        bytes = ReadAll(stdin);
        if (bytes.size() % frame != 0) Fail(1, "fake ffmpeg: a part frame came through the pipe");
    }
    Stall("encode");
    std::FILE* out = OpenUtf8(output.substr(5), "wb");
    if (out == nullptr) Fail(1, output + ": cannot write");
    if (graph.empty())  // a clip: its header first
        std::fprintf(out, "fakeclip %d %d %s 25/1\n", width, height, pixFmt.c_str());
    const std::size_t frame = FakeFrameBytes(width, height, pixFmt);
    if (graph.empty() && mode == "trailer") bytes.resize(bytes.size() / frame / 2 * frame);
    if (graph.empty() && mode == "short" && !bytes.empty()) bytes.resize(bytes.size() - frame);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    if (mode == "trailer")
        std::fprintf(stderr, "Error writing trailer of %s: No space left on device\n",
                     output.c_str());
    return 0;
}
