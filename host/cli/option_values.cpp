/*
 * Each parser turns the text given to an option into the value Options holds, or throws a usage
 * error that quotes what was wrong. The option table's store functions call them one at a time,
 * and they share no state. Whole numbers go through Digits, whose length limit rules out overflow
 * before the range checks run. Parsers that fill pointers write them only after the last check, so
 * a refused value leaves the options as they were.
 */
#include "host/cli/option_values.h"

#include <algorithm>
#include <vector>

#include "host/media/frame_limits.h"
#include "host/system/host_error.h"

namespace {

// Because this never returns, callers can go straight on to use a value after the check, such as
// the otherwise unset local in ParseInterpolationOption.
[[noreturn]] void Usage(const std::string& message) { throw HostError(kExitUsage, message); }

// Decimal digits only, at most `digits` of them; -1 for anything else.
std::int64_t Digits(const std::string& text, std::size_t digits) {
    // The callers' limits of 12 digits or fewer fit easily in 64 bits. A sign or a space is
    // refused, and leading zeros count towards the limit. No valid result is negative, which
    // leaves -1 free to mean failure.
    if (text.empty() || text.size() > digits) return -1;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

SettingAssignment ParseAssignment(const std::string& text) {
    // The split is at the first '=', so "A=B=C" gives key "A" and value "B=C". An empty value
    // passes here; an empty key does not.
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) Usage("bad --set \"" + text + "\": expected KEY=VALUE");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

void ParseSize(const std::string& text, int* width, int* height) {
    const auto x = text.find('x');
    // Nine digits always fit in an int. A missing 'x' makes both sides -1, and "1x2x3" fails on
    // its height, "2x3".
    const std::int64_t w = x == std::string::npos ? -1 : Digits(text.substr(0, x), 9);
    const std::int64_t h = x == std::string::npos ? -1 : Digits(text.substr(x + 1), 9);
    if (w < 0 || h < 0) Usage("bad --size \"" + text + "\": expected WIDTHxHEIGHT");
    if (w == 0 || h == 0) Usage("bad --size \"" + text + "\": width and height must not be zero");
    if (w % 2 != 0)
        Usage("bad --size \"" + text + "\": 4:2:2 frames need an even width; ffmpeg pads " +
              "yuyv422 rows to an even width, so a " + std::to_string(w) + " wide clip comes as " +
              std::to_string(w + 1) + "x" + std::to_string(h));
    if (w > kMaxFrameSide || h > kMaxFrameSide)
        Usage("bad --size \"" + text + "\": too large (at most " + std::to_string(kMaxFrameSide) +
              " each way)");
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}

std::int64_t ParseCount(const std::string& option, const std::string& text) {
    // Zero passes; an option that cannot use it has to refuse it itself, as --sample does.
    const std::int64_t v = Digits(text, 12);
    if (v < 0) Usage("bad " + option + " \"" + text + "\": expected a count");
    return v;
}

const std::string& NonEmpty(const std::string& option, const std::string& text) {
    // The result refers to the caller's own string, so it must be copied before that string goes;
    // the option table assigns it at once.
    if (text.empty()) Usage(option + " needs a file name");
    return text;
}

std::vector<KeyPoint> ParsePoints(const std::string& text) {
    std::vector<KeyPoint> points;
    const std::string error = ParseKeyPoints(text, &points);
    if (!error.empty()) Usage("bad --points \"" + text + "\": " + error);
    return points;
}

Interpolation ParseInterpolationOption(const std::string& text) {
    Interpolation i;
    if (!ParseInterpolation(text, &i))
        Usage("bad --interp \"" + text + "\": expected pchip, natural or linear");
    return i;
}

OutputRange ParseRangeOption(const std::string& text) {
    OutputRange r;
    if (!ParseOutputRange(text, &r))
        Usage("bad --range \"" + text + "\": expected full or video (pc or tv)");
    return r;
}

double ParseClipPercent(const std::string& text) {
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // ".5" has no whole part and counts it as 0, while "." and "5." are refused. Two digits at
    // most means "100" already fails here, and "50" fails the limit below.
    const std::int64_t w = whole.empty() && !fraction.empty() ? 0 : Digits(whole, 2);
    const std::int64_t f = fraction.empty() ? 0 : Digits(fraction, 6);
    if (w < 0 || f < 0 || (dot != std::string::npos && fraction.empty()))
        Usage("bad --clip \"" + text + "\": expected a percentage such as 0.1");
    // The added zero turns ".5" into "0.5" and leaves the value of "0.1" unchanged.
    const double v = std::stod("0" + text);
    if (v >= 50) Usage("bad --clip \"" + text + "\": must be below 50");
    return v;
}

std::string ParseClipTime(const std::string& text) {
    const auto bad = [&](const std::string& why) {
        throw HostError(kExitUsage, "bad --at \"" + text + "\": " + why);
    };
    const std::string expected = "expected seconds (12.5 or 12.5s), or HH:MM:SS.frac";
    // Seconds may carry their unit ("3s"); ffmpeg is given the number.
    const bool unit = text.size() > 1 && text.back() == 's';
    // A lone "s" is not treated as a unit and fails later as a character that is no digit.
    const std::string time = unit ? text.substr(0, text.size() - 1) : text;
    // Digits in up to three fields split by ':', a fraction only at the end,
    // as ffmpeg reads a duration: MM and SS of two digits at most, below 60.
    const auto dot = time.find('.');
    const std::string whole = time.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : time.substr(dot + 1);
    // Starting with one empty field keeps back() valid from the first character. "1:02:03.5" ends
    // as "1", "02" and "03", with fraction "5".
    std::vector<std::string> fields{""};
    for (char c : whole) {
        if (c == ':')
            fields.emplace_back();
        else if (c >= '0' && c <= '9')
            fields.back() += c;
        else
            bad(expected);
    }
    if (fraction.find_first_not_of("0123456789") != std::string::npos || fields.size() > 3 ||
        (unit && fields.size() > 1) || (time.empty() || time == "."))
        bad(expected);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // ".5" alone is half a second; an empty field anywhere else is no time.
        if (fields[i].empty() && !(fields.size() == 1 && dot != std::string::npos)) bad(expected);
        // With two fields the first is minutes, so it is limited too: "90:00" is refused, while
        // "90" and "90:00:00" pass. The length test comes before stoi and keeps it to two digits.
        if (i > 0 || fields.size() == 2) {
            if (fields[i].size() > 2 || std::stoi(fields[i]) > 59)
                bad("minutes and seconds are 0 to 59, in two digits at most");
        }
    }
    // Beyond these ffmpeg's own arithmetic overflows.
    const std::string& first = fields[0];
    // Leading zeros do not count: "0012" has two significant digits. For all zeros the search
    // finds nothing, and min turns that into the full length, giving 0.
    const std::size_t significant =
        first.size() - std::min(first.find_first_not_of('0'), first.size());
    if ((fields.size() == 1 && significant > 9) || (fields.size() == 3 && significant > 5))
        bad("too large: at most 999999999 seconds, or 99999 hours");
    // Rebuilt from its parts, so "12.5s" becomes "12.5" and ".5" becomes "0.5".
    return (whole.empty() ? "0" : whole) + (dot == std::string::npos ? "" : "." + fraction);
}

int ParseJobs(const std::string& text) {
    const std::int64_t v = Digits(text, 4);
    // The -1 of a failed parse is below 1, so one test covers bad text, zero and too large a
    // count.
    if (v < 1 || v > 1024)
        Usage("bad --jobs \"" + text + "\": expected a count of clips at once, from 1 to 1024");
    return static_cast<int>(v);
}

void ParseShard(const std::string& text, int* shard, int* shards) {
    const auto slash = text.find('/');
    const std::int64_t k = slash == std::string::npos ? -1 : Digits(text.substr(0, slash), 6);
    const std::int64_t n = slash == std::string::npos ? -1 : Digits(text.substr(slash + 1), 6);
    // k above n is left to the next check, so "9/8" gets a message of its own. The outputs are set
    // only after both.
    if (k < 1 || n < 1 || n > 100000)
        Usage("bad --shard \"" + text + "\": expected K/N, the K-th of N shards from 1/N to N/N");
    if (k > n)
        Usage("bad --shard \"" + text + "\": shard " + std::to_string(k) + " of only " +
              std::to_string(n));
    *shard = static_cast<int>(k);
    *shards = static_cast<int>(n);
}

std::string ParseFormat(const std::string& text) {
    // One leading dot is dropped, so ".MKV" gives "mkv"; "tar.gz" fails on its inner dot. Only the
    // spelling is checked, not whether such a container exists.
    std::string ext = !text.empty() && text[0] == '.' ? text.substr(1) : text;
    bool plain = !ext.empty() && ext.size() <= 16;
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    }
    if (!plain)
        Usage("bad --format \"" + text + "\": expected a file extension such as mkv or mp4");
    return ext;
}
