/*
 * Reads the name of an output range and squeezes a finished table into video range.
 */
#include "host/tables/video_range.h"

bool ParseOutputRange(const std::string& name, OutputRange* range) {
    std::string word = name;
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // ffmpeg's own names too: "tv" for video range, "pc" for full.
    if (word == "full" || word == "pc")
        *range = OutputRange::kFull;
    else if (word == "video" || word == "tv")
        *range = OutputRange::kVideo;
    else
        return false;
    return true;
}

// Adding 127 before dividing by 255 rounds to nearest: 128 gives 28159 / 255 = 110, plus 16 is
// 126.
LumaTable IntoVideoRange(const LumaTable& table) {
    LumaTable out{};
    for (int i = 0; i < 256; ++i)
        out[i] = static_cast<std::uint8_t>(16 + (table[i] * 219 + 127) / 255);
    return out;
}
