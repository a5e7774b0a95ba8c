/*
 * Finds out what a clip holds by running ffprobe and reading its flat "key=value" output.
 * ProbeClip leads: ParseProbe turns the first run into a ClipInfo, and further runs count the
 * packets when the file states no frame count, and read the first frame's field flags when the
 * stream is called interlaced. The argument builders and the parsers are apart from the running of
 * ffprobe, so each parser depends on the keys its builder asks for. A failed first run is an
 * error, while a failed later one leaves the clip as the first described it.
 */
#include "host/media/probe.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <utility>

#include "host/system/child_process.h"
#include "host/system/host_error.h"

namespace {

using Fields = std::map<std::string, std::string>;

// "\"a\\\"b\"" -> "a\"b"; unquoted values stay as they are.
std::string Unquote(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash is dropped and the character after it kept as it is. One right before the
        // closing quote has nothing to escape and stays.
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

// The "key=value" lines of ffprobe's flat output, in order, the values
// unquoted. A Windows ffprobe ends its lines with "\r\n".
std::vector<std::pair<std::string, std::string>> FlatLines(const std::string& flat) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& line : TextLines(flat)) {
        // Split at the first "=", so a value may hold more of them, as a file name in a tag can.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            lines.emplace_back(line.substr(0, eq), Unquote(line.substr(eq + 1)));
    }
    return lines;
}

// "30000/1001", or with sep ':' "8:9".
Rational ParseRational(const std::string& text, char sep = '/') {
    Rational r;
    const auto slash = text.find(sep);
    // Text without the separator, the empty string included, gives a default Rational; callers
    // test valid() before they use the result.
    if (slash == std::string::npos) return r;
    char* end = nullptr;
    r.num = std::strtoll(text.c_str(), &end, 10);
    r.den = std::strtoll(text.c_str() + slash + 1, &end, 10);
    // ffmpeg's rationals are of 32-bit parts; larger ones would overflow
    // the products that compare two of them.
    if (r.num > INT32_MAX || r.den > INT32_MAX || r.num < -INT32_MAX || r.den < -INT32_MAX)
        return {};
    return r;
}

// The fallback stands for an absent key, an empty value and text that is not wholly a number, such
// as "N/A".
long long Integer(const Fields& f, const std::string& key, long long fallback) {
    const auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    const long long v = std::strtoll(it->second.c_str(), &end, 10);
    return *end == '\0' ? v : fallback;
}

// "00:00:02.000000000" as Matroska's DURATION tag writes it; -1 for any
// other text.
double ClockSeconds(const std::string& text) {
    int h = 0, m = 0;
    double sec = 0;
    char end = 0;
    // The %c must find nothing: text after the seconds would make the count 4 and is refused.
    // "00:01:02.5" gives 3 conversions and 62.5.
    if (std::sscanf(text.c_str(), "%6d:%6d:%lf%c", &h, &m, &sec, &end) != 3 || h < 0 || m < 0 ||
        sec < 0)
        return -1;
    return h * 3600.0 + m * 60.0 + sec;
}

// ffprobe's rotation, counter-clockwise degrees ("-90", "90.00"); 0 for
// any other text.
double Angle(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(v) ? v : 0;
}

// As ffmpeg turns the frames: the nearest quarter turn within a degree of
// the angle (counter-clockwise, 0, 90, 180 or 270); any other angle keeps
// the size.
int QuarterTurn(double angle) {
    double clockwise = -angle;
    // Brings the angle to between -0.9 and 359.1, so that a hair below zero stays near 0 instead
    // of becoming almost 360. ffprobe's -90 is 90 clockwise and returns 270; its 90 is -90,
    // becomes 270 and returns 90.
    clockwise -= 360 * std::floor(clockwise / 360 + 0.9 / 360);
    for (const int turn : {90, 180, 270})
        if (std::fabs(clockwise - turn) < 1.0) return 360 - turn;
    return 0;
}

// -1 means not known: for an absent key, an empty value, trailing text, and also a negative time.
// Callers therefore test the sign before they calculate with it.
double Seconds(const Fields& f, const std::string& key) {
    const auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return -1;
    char* end = nullptr;
    const double v = std::strtod(it->second.c_str(), &end);
    return *end == '\0' && v >= 0 ? v : -1;
}

// ffprobe's "unknown" and an absent key both become "", so callers have one case to test.
std::string Text(const Fields& f, const std::string& key) {
    const auto it = f.find(key);
    return it == f.end() || it->second == "unknown" ? "" : it->second;
}

}  // namespace

// The reference points into streams, so it holds only while that vector is unchanged. Without a
// match it is an empty StreamInfo, never a null.
const StreamInfo& ClipInfo::video() const {
    static const StreamInfo none;
    for (const StreamInfo& s : streams)
        if (s.index == videoIndex) return s;
    return none;
}

bool ClipInfo::variableRate() const {
    // Compared by cross products, exactly and without rounding: 30000/1001 against 30/1 is 30000
    // against 30030, so they differ, while 60/2 and 30/1 are equal.
    return rate.valid() && nominalRate.valid() &&
           rate.num * nominalRate.den != nominalRate.num * rate.den;
}

// The prefix makes ffmpeg take the rest as a file's name, even where it holds a colon or begins
// with a dash.
std::string MediaPath(const std::string& path) { return "file:" + path; }

// The stream is chosen by its index in the file, so clip.videoIndex must be set before. What is
// asked goes between the selection and the input, which stays last.
std::vector<std::string> VideoStreamProbe(const std::string& program, const ClipInfo& clip,
                                          const std::string& input,
                                          std::initializer_list<const char*> asked) {
    std::vector<std::string> args = {program, "-v", "error", "-select_streams",
                                     std::to_string(clip.videoIndex)};
    args.insert(args.end(), asked.begin(), asked.end());
    args.insert(args.end(), {"-of", "flat", "-pattern_type", "none", MediaPath(input)});
    return args;
}

std::vector<std::string> ProbeArguments(const std::string& program, const std::string& input) {
    // The whole side data list: before 5.1 ffprobe cannot pick the rotation
    // out of it, and every release shows it under the same keys.
    return {program,
            "-v",
            "error",
            "-show_entries",
            "stream=index,codec_type,codec_name,codec_tag_string,width,height,pix_fmt,r_frame_rate,"
            "avg_frame_rate,"
            "nb_frames,duration,start_time,sample_aspect_ratio,color_range,color_space,"
            "color_primaries,color_transfer,field_order:"
            "stream_disposition=attached_pic:stream_side_data_list:"
            "stream_tags=DURATION,timecode,alpha_mode,filename:format=duration,"
            "start_time,format_name",
            "-of",
            "flat",
            "-pattern_type",
            "none",
            MediaPath(input)};
}

bool ReadsAsPattern(const std::string& name) {
    return name.find_first_of("%*?[]{}") != std::string::npos;
}

std::vector<std::string> InputOptions(const ClipInfo& clip, const std::string& input) {
    // Only the image2 reader expands such names. Without the option a single picture called
    // "shot[1].png" could be taken for a pattern and not be found.
    if (clip.formatName != "image2" || !ReadsAsPattern(input)) return {};
    return {"-pattern_type", "none"};
}

// Works in two passes: the lines are first gathered by stream number, as the fields come in no
// order to rely on, then the streams are built and the video one examined. Throws HostError if no
// stream qualifies as video, which ProbeClip catches to look for a better reason.
ClipInfo ParseProbe(const std::string& flat, const std::string& input) {
    std::map<int, Fields> streams;
    Fields format;
    for (const auto& [key, value] : FlatLines(flat)) {
        const std::string streamPrefix = "streams.stream.";
        if (key.compare(0, streamPrefix.size(), streamPrefix) == 0) {
            char* rest = nullptr;
            // "streams.stream.1.width" gives n = 1 and the field "width". A key with no dot after
            // the number is skipped.
            const long n = std::strtol(key.c_str() + streamPrefix.size(), &rest, 10);
            if (*rest != '.') continue;
            // Tag names come in the file's own case: TIMECODE in Matroska.
            std::string field = rest + 1;
            if (field.compare(0, 5, "tags.") == 0)
                for (char& c : field)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            streams[static_cast<int>(n)][field] = value;
        } else if (key.compare(0, 7, "format.") == 0) {
            format[key.substr(7)] = value;
        }
    }

    ClipInfo clip;
    // Points into the map above, which must not change from here on.
    const Fields* video = nullptr;
    for (const auto& [n, f] : streams) {
        StreamInfo s{static_cast<int>(Integer(f, "index", n)), Text(f, "codec_type"),
                     Text(f, "codec_name")};
        // A camera's own data tracks have no codec name, only their tag ("fdsc").
        if (const std::string tag = Text(f, "codec_tag_string");
            s.codec.empty() && tag.find('[') == std::string::npos)
            s.codec = tag;
        s.attachedPic = Integer(f, "disposition.attached_pic", 0) != 0;
        s.fieldOrder = Text(f, "field_order");
        s.timecode = Text(f, "tags.timecode");
        s.filename = Text(f, "tags.filename");
        s.alpha = Integer(f, "tags.alpha_mode", 0) != 0;
        clip.streams.push_back(s);
        // The first real video stream wins. Cover pictures are passed over, and so is a stream
        // without a size, which is how a picture too large for ffmpeg ends in the error below.
        if (video == nullptr && s.type == "video" && !s.attachedPic && Integer(f, "width", 0) > 0 &&
            Integer(f, "height", 0) > 0) {
            video = &f;
            clip.videoIndex = s.index;
        }
    }
    if (video == nullptr) throw HostError(kExitData, input + " has no video stream");
    const Fields& v = *video;
    clip.storedWidth = static_cast<int>(Integer(v, "width", 0));
    clip.storedHeight = static_cast<int>(Integer(v, "height", 0));
    // The display matrix's angle, in whichever entry of the side data it
    // comes; ffmpeg turns the frames by it alone, not by a rotate tag.
    double angle = 0;
    const std::string sideData = "side_data_list.side_data.", rotation = ".rotation";
    // The map is sorted, so the side data keys lie together from lower_bound on, and the loop ends
    // at the first key without the prefix or once an angle other than 0 is found. A key looks like
    // "side_data_list.side_data.0.rotation".
    for (auto it = v.lower_bound(sideData);
         angle == 0 && it != v.end() && it->first.compare(0, sideData.size(), sideData) == 0; ++it)
        if (it->first.size() > rotation.size() &&
            it->first.compare(it->first.size() - rotation.size(), rotation.size(), rotation) == 0)
            angle = Angle(it->second);
    clip.rotation = QuarterTurn(angle);
    const bool quarter = clip.rotation == 90 || clip.rotation == 270;
    // 1920x1080 stored with a rotation of 90 is shown as 1080x1920. The stored size is kept beside
    // it, for frames not yet turned.
    clip.width = quarter ? clip.storedHeight : clip.storedWidth;
    clip.height = quarter ? clip.storedWidth : clip.storedHeight;
    clip.pixFmt = Text(v, "pix_fmt");
    clip.rate = ParseRational(Text(v, "avg_frame_rate"));
    clip.nominalRate = ParseRational(Text(v, "r_frame_rate"));
    // The video's own span: Matroska states only where it ends, in a tag;
    // the container's duration, the last resort, spans the sound too.
    const double videoStart = Seconds(v, "start_time"), fileStart = Seconds(format, "start_time");
    clip.duration = Seconds(v, "duration");
    const double end = ClockSeconds(Text(v, "tags.duration"));
    // An end of 10.5 s with a start of 0.5 s gives 10 s. An unknown start (-1) counts as 0, and
    // one past the end is cut to it, so the result is never negative.
    if (clip.duration < 0 && end >= 0)
        clip.duration = end - std::min(std::max(videoStart, 0.0), end);
    if (clip.duration < 0) clip.duration = Seconds(format, "duration");
    // Set only if both starts are known and the video begins later than the file; otherwise
    // clip.start keeps its default.
    if (videoStart >= 0 && fileStart >= 0 && videoStart > fileStart)
        clip.start = videoStart - fileStart;
    clip.frames = Integer(v, "nb_frames", -1);
    // Taken before the estimate below, so that it is true only for a count the file itself states.
    // ProbeClip relies on this to decide whether to count.
    clip.framesStated = clip.frames > 0;
    const Rational& rate = clip.rate.valid() ? clip.rate : clip.nominalRate;
    // 10 s at 30000/1001 is 299.7, rounded to 300. The estimate remains only if counting the
    // packets fails too.
    if (clip.frames <= 0 && clip.duration > 0 && rate.valid())
        clip.frames = std::llround(clip.duration * rate.value());
    // A quarter turn turns the pixels too.
    const Rational sar = ParseRational(Text(v, "sample_aspect_ratio"), ':');
    // A square ratio is not stored. 8:9 becomes 9:8 after a quarter turn, as width and height
    // change places.
    if (sar.valid() && sar.num != sar.den)
        clip.pixelAspect = quarter ? Rational{sar.den, sar.num} : sar;
    clip.colorRange = Text(v, "color_range");
    clip.colorSpace = Text(v, "color_space");
    clip.colorPrimaries = Text(v, "color_primaries");
    clip.colorTransfer = Text(v, "color_transfer");
    clip.formatName = Text(format, "format_name");
    return clip;
}

// Anything else is taken as not interlaced, "progressive" and the empty string included.
bool IsInterlaced(const std::string& fieldOrder) {
    return fieldOrder == "tt" || fieldOrder == "bb" || fieldOrder == "tb" || fieldOrder == "bt";
}

// The interval "%+#1" stops after one packet from the start, so that the answer does not cost
// decoding the whole clip.
std::vector<std::string> FieldArguments(const std::string& program, const ClipInfo& clip,
                                        const std::string& input) {
    return VideoStreamProbe(
        program, clip, input,
        {"-read_intervals", "%+#1", "-show_entries", "frame=interlaced_frame,top_field_first"});
}

// Corrects the stream's stated field order by what its first decoded frame says. The keys are
// those FieldArguments asks for.
void UseFirstFrameFields(ClipInfo& clip, const std::string& flat) {
    bool interlaced = false, topFirst = false;
    for (const auto& [key, value] : FlatLines(flat)) {
        if (key == "frames.frame.0.interlaced_frame") interlaced = value == "1";
        if (key == "frames.frame.0.top_field_first") topFirst = value == "1";
    }
    // Output without a frame ends here too, and the stated order stays.
    if (!interlaced) return;
    for (StreamInfo& s : clip.streams) {
        if (s.index != clip.videoIndex) continue;
        const char first = topFirst ? 't' : 'b';
        // An order that already begins with the right field is kept whole: with the top field
        // first "tb" stays, while "bt" becomes "tt". The braces make a string of the two
        // characters.
        if (s.fieldOrder.empty() || s.fieldOrder[0] != first) s.fieldOrder = {first, first};
    }
}

std::vector<std::string> CountArguments(const std::string& program, const ClipInfo& clip,
                                        const std::string& input) {
    return VideoStreamProbe(program, clip, input,
                            {"-count_packets", "-show_entries", "stream=nb_read_packets"});
}

// Reads the first key that ends in the field's name, whatever stream number precedes it. -1 means
// no usable count: CheckWrittenClip takes it for a missing video stream, and UseCountedFrames
// ignores it.
std::int64_t CountedPackets(const std::string& flat) {
    const std::string field = ".nb_read_packets";
    for (const auto& [key, value] : FlatLines(flat)) {
        if (key.size() < field.size() ||
            key.compare(key.size() - field.size(), field.size(), field) != 0)
            continue;
        // At most 18 digits always fit 64 bits, so the conversion below cannot overflow.
        if (value.empty() || value.size() > 18 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::atoll(value.c_str());
    }
    return -1;
}

// Replaces the estimated frame count with the counted one, then checks the stated rate against it.
// No count, or an empty stream, changes nothing.
void UseCountedFrames(ClipInfo& clip, std::int64_t packets) {
    if (packets <= 0) return;
    clip.frames = packets;
    // Without a duration there is no average to form, and only the count is taken over.
    if (clip.duration <= 0) return;
    // Microsecond steps, reduced: 36 frames in 2.023 s is 36000000/2023000.
    Rational average{packets * 1000000, std::llround(clip.duration * 1e6)};
    // A duration under half a microsecond rounds to 0 and cannot be divided by.
    if (average.den <= 0) return;
    const std::int64_t g = std::gcd(average.num, average.den);
    average = {average.num / g, average.den / g};
    const Rational& stated = clip.nominalRate.valid() ? clip.nominalRate : clip.rate;
    // 36 frames in 2.023 s average about 17.8 a second. Against a nominal 30 that is some 41
    // percent off, so the average becomes the rate and variableRate() turns true. 300 frames in
    // 10.01 s agree with 30000/1001, and the rates stay as read.
    if (!stated.valid() || std::fabs(average.value() / stated.value() - 1) > 0.01) {
        clip.rate = average;
        if (!clip.nominalRate.valid()) clip.nominalRate = stated.valid() ? stated : average;
    }
}

// Gives only the reason, as callers put the clip's name before it. "file:a.mp4: Invalid data" is
// cut to "Invalid data", and silence becomes "ffprobe failed".
std::string FfprobeReason(const ChildProcess& probe, const std::string& input) {
    if (const std::string by = probe.EndedBy(); !by.empty())
        return "ffprobe was ended by " + by + ", which gammahost did not send";
    std::string reason = probe.ErrorTail(1);
    const std::string prefix = MediaPath(input) + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return reason.empty() ? "ffprobe failed" : reason;
}

// "" means no crash, so callers use the result as the test and then fall back to FfprobeReason.
// The child's first lines of errors follow, indented, where it wrote any.
std::string CrashReport(const ChildProcess& child, const std::string& program,
                        const std::string& doing) {
    const std::string crash = child.Crash();
    if (crash.empty()) return "";
    std::string message = program + " crashed (" + crash + ") " + doing;
    const std::string head = child.ErrorHead(4);
    if (head.empty()) return message;
    message += ":";
    for (const std::string& line : TextLines(head)) message += "\n  " + line;
    return message;
}

// The child must have been waited for before its exit, crash or error text is asked for, so each
// run here goes ReadAll, Wait, then the verdict.
ClipInfo ProbeClip(const MediaTools& tools, const std::string& input) {
    ChildProcess probe(tools.ffprobe, ProbeArguments("ffprobe", input), ChildProcess::kPipeOutput);
    const std::string flat = probe.ReadAll();
    if (probe.Wait() != 0) {
        if (const std::string crash = CrashReport(probe, "ffprobe", "reading " + input);
            !crash.empty())
            throw HostError(kExitData, crash);
        throw HostError(kExitData, "cannot read " + input + ": " + FfprobeReason(probe, input));
    }
    ClipInfo clip;
    try {
        clip = ParseProbe(flat, input);
    } catch (const HostError&) {
        // A picture too large for ffmpeg is a video stream of no size, and
        // ffprobe says why: "Picture size 30000x30000 is invalid".
        const std::string tail = probe.ErrorTail();
        // The 13 used below is the length of this text, so what is cut out is the size alone,
        // "30000x30000". If " is invalid" does not follow, the rest of the tail is shown.
        const auto at = tail.find("Picture size ");
        // A stream that opened but gave nothing: ffprobe's reason, where it says one.
        if (at == std::string::npos && !probe.ErrorTail(1).empty())
            throw HostError(kExitData, "cannot read " + input + ": " + FfprobeReason(probe, input));
        // ffprobe said nothing at all, so ParseProbe's own "has no video stream" goes on to the
        // caller.
        if (at == std::string::npos) throw;
        const auto end = tail.find(" is invalid", at);
        throw HostError(
            kExitData,
            input + ": its frames are " +
                tail.substr(at + 13, end == std::string::npos ? std::string::npos : end - at - 13) +
                ", larger than ffmpeg decodes");
    }
    if (!clip.framesStated) {
        ChildProcess count(tools.ffprobe, CountArguments("ffprobe", clip, input),
                           ChildProcess::kPipeOutput);
        const std::string counted = count.ReadAll();
        // A failed count is no error: the estimate from duration and rate then stands.
        if (count.Wait() == 0) UseCountedFrames(clip, CountedPackets(counted));
    }
    // Only a stream stated as interlaced is worth the extra run, so a progressive one is never
    // decoded here.
    if (IsInterlaced(clip.video().fieldOrder)) {
        ChildProcess fields(tools.ffprobe, FieldArguments("ffprobe", clip, input),
                            ChildProcess::kPipeOutput);
        const std::string flat = fields.ReadAll();
        if (fields.Wait() == 0) UseFirstFrameFields(clip, flat);
    }
    return clip;
}
