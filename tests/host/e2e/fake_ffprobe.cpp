// A stand-in for ffprobe that answers gammahost's two invocations for a
// stand-in clip (see child_program.h) as ffprobe's flat output does: what
// the clip holds, and the count of its video packets (-count_packets), each
// with -pattern_type none; and
// -version (see fake_version.h). Where it pretends 4.1 it refuses the
// section stream_side_data, as 4.1 does.
#include <cstring>

#include "tests/host/e2e/fake_version.h"
#include "tests/support/child_program.h"

namespace {

// Turns "num/den" into frames per second: "30000/1001" gives about 29.97, and "25" alone gives 25
// because den keeps its 1. Text that does not parse, or a part that is zero or negative, gives 25,
// so the caller never divides by zero.
double RateValue(const char* rate) {
    long num = 0, den = 1;
    std::sscanf(rate, "%ld/%ld", &num, &den);
    return num > 0 && den > 0 ? double(num) / double(den) : 25.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = StandInArguments(argc, argv);
    LogArguments(args);
    const std::string release = FakeRelease("FAKE_FFPROBE_VERSION");
    if (args.size() == 2 && args[1] == "-version") return PrintFakeVersion("ffprobe", release);
    // Every question reads INPUT as the file it names, never as a pattern.
    const std::size_t given = args.size();
    // The length test comes first, so that given - 3 cannot wrap below zero.
    if (given < 4 || args[given - 3] != "-pattern_type" || args[given - 2] != "none") {
        std::fprintf(stderr, "fake ffprobe: not the invocation it knows (no -pattern_type none)\n");
        return 1;
    }
    // Takes out -pattern_type and none but keeps the input after them, so the positions below
    // count without the pair.
    args.erase(args.end() - 3, args.end() - 1);
    const bool count = args.size() == 11 && args[3] == "-select_streams" &&
                       args[5] == "-count_packets" && args[7] == "stream=nb_read_packets";
    if (const char* fail = std::getenv("FAKE_FFPROBE_FAIL");
        fail && std::strcmp(fail, "crash") == 0) {
        std::fprintf(stderr, "fake ffprobe: about to crash\nfake ffprobe: second line\n");
        CrashNow();
    }
    // Without -select_streams, its value and -count_packets, the 11 arguments become the 8 of the
    // plain question, and one check of the shape serves both.
    if (count) args.erase(args.begin() + 3, args.begin() + 6);
    if (args.size() != 8 || args[1] != "-v" || args[3] != "-show_entries" || args[5] != "-of" ||
        args[6] != "flat" || args[7].compare(0, 5, "file:") != 0) {
        std::fprintf(stderr, "fake ffprobe: not the invocation it knows\n");
        return 2;
    }
    // Refused before the file is opened, so the answer is the same whether or not the clip exists.
    if (release == "4.1" && args[4].find("stream_side_data=") != std::string::npos) {
        std::fprintf(stderr,
                     "No match for section 'stream_side_data'\n"
                     "Failed to set value '%s' for option 'show_entries': Invalid argument\n",
                     args[4].c_str());
        return 1;
    }
    const std::string path = args[7].substr(5);
    std::FILE* f = OpenUtf8(path, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "%s: No such file or directory\n", args[7].c_str());
        return 1;
    }
    FakeClip clip;
    char format[32] = "", rate[32] = "";
    // Each %31s leaves room for the terminator in its 32 bytes.
    if (std::fscanf(f, "fakeclip %d %d %31s %31s", &clip.width, &clip.height, format, rate) != 4) {
        std::fprintf(stderr, "%s: Invalid data found when processing input\n", args[7].c_str());
        return 1;
    }
    // The one byte after the header, which %31s leaves unread, is not frame data and must not be
    // counted.
    std::fgetc(f);
    long long bytes = 0;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes += static_cast<long long>(n);
    std::fclose(f);
    // Whole frames only: the division drops the bytes of an incomplete last one.
    const long long frames =
        bytes / static_cast<long long>(FakeFrameBytes(clip.width, clip.height, format));
    if (count) {
        std::printf("streams.stream.0.nb_read_packets=\"%lld\"\n", frames);
        return 0;
    }
    // The duration is frames over rate, so 50 frames at 25/1 print "2.000000".
    std::printf(
        "streams.stream.0.index=0\nstreams.stream.0.codec_name=\"rawvideo\"\n"
        "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=%d\n"
        "streams.stream.0.height=%d\nstreams.stream.0.pix_fmt=\"%s\"\n"
        "streams.stream.0.r_frame_rate=\"%s\"\nstreams.stream.0.avg_frame_rate=\"%s\"\n"
        "streams.stream.0.nb_frames=\"%lld\"\nstreams.stream.0.disposition.attached_pic=0\n"
        "format.duration=\"%.6f\"\n",
        clip.width, clip.height, format, rate, rate, frames, frames / RateValue(rate));
    return 0;
}
