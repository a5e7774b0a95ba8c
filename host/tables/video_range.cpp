#include "host/tables/video_range.h"

bool ParseOutputRange(const std::string& name, OutputRange* range) {
    if (name == "full")
        *range = OutputRange::kFull;
    else if (name == "video")
        *range = OutputRange::kVideo;
    else
        return false;
    return true;
}

LumaTable IntoVideoRange(const LumaTable& table) {
    LumaTable out{};
    for (int i = 0; i < 256; ++i)
        out[i] = static_cast<std::uint8_t>(16 + (table[i] * 219 + 127) / 255);
    return out;
}
