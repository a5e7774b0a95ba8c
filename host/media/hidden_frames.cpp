/*
 * Finds the frames a written clip hides by way of one ffprobe run. The arguments ask for packet
 * lines and a packet count together, and two readers take their own lines from that same text:
 * packet lines hold a comma, the count is digits alone. The times found then go into the warning.
 */
#include "host/media/hidden_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/media/probe.h"
#include "host/system/child_process.h"

std::vector<std::string> PacketArguments(const std::string& program, const std::string& path) {
    // The video is the written clip's first stream: the encoder maps it first.
    return {program,
            "-v",
            "error",
            "-select_streams",
            "0",
            "-count_packets",
            "-show_entries",
            "stream=nb_read_packets:packet=pts_time,flags",
            "-of",
            "csv=p=0",
            "-pattern_type",
            "none",
            MediaPath(path)};
}

std::vector<double> DiscardedPackets(const std::string& csv) {
    std::vector<double> times;
    for (const std::string& line : TextLines(csv)) {
        const auto comma = line.find(',');
        // The search for D starts at the comma, so only the flags can match: "3.160000,_D" is
        // kept, "3.120000,K__" is not.
        if (comma == std::string::npos || line.find('D', comma) == std::string::npos) continue;
        char* end = nullptr;
        const double t = std::strtod(line.c_str(), &end);
        // A flagged packet whose time is no number, such as "N/A", is left out.
        if (end != line.c_str()) times.push_back(t);
    }
    // Packets are listed in the order they are stored, which differs from time order when frames
    // are reordered for coding.
    std::sort(times.begin(), times.end());
    return times;
}

std::int64_t ListedPacketCount(const std::string& csv) {
    // Eighteen digits at most, so the number fits 64 bits.
    for (const std::string& line : TextLines(csv))
        if (!line.empty() && line.size() <= 18 &&
            line.find_first_not_of("0123456789") == std::string::npos)
            return std::atoll(line.c_str());
    return -1;
}

std::string HiddenFramesWarning(const std::vector<double>& hidden, const std::string& name,
                                bool before51) {
    if (hidden.empty()) return "";
    std::string at;
    const std::size_t shown = std::min<std::size_t>(hidden.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        char t[32];
        std::snprintf(t, sizeof t, "%.3f s", hidden[i]);
        // Two times read "a and b", three "a, b and c"; of five, the first three are followed by
        // ", ..." and get no "and".
        at += (i == 0                                     ? ""
               : i + 1 == shown && shown == hidden.size() ? " and "
                                                          : ", ") +
              std::string(t);
    }
    if (shown < hidden.size()) at += ", ...";
    const bool one = hidden.size() == 1;
    return std::to_string(hidden.size()) + (one ? " frame" : " frames") + " of " + name + " (at " +
           at + ") " + (one ? "lies" : "lie") + " past the end of its edit list" +
           (before51 ? ", as ffmpeg before 5.1 writes it" : "") + ": players do not show " +
           (one ? "it" : "them") +
           (before51 ? " (ffmpeg 5.1 or later, or .mkv, keeps every frame)" : "");
}
