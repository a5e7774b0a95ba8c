/*
 * Chooses the pixel format to ask the decoder for and records what its values mean. A format that
 * PlanarLayoutFor accepts is kept; any other is sorted by name prefix into RGB, gray or the rest,
 * and converted accordingly.
 */
#include "host/media/decode_format.h"

#include "host/media/planar_frame.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsGray(const std::string& f) {
    for (const char* p : {"gray", "ya8", "ya16", "monow", "monob"})
        if (StartsWith(f, p)) return true;
    return false;
}

bool IsRgb(const std::string& f) {
    for (const char* p :
         {"rgb", "bgr", "argb", "abgr", "0rgb", "0bgr", "gbr", "x2rgb", "x2bgr", "pal8", "bayer_"})
        if (StartsWith(f, p)) return true;
    return false;
}

// "yuvj422p" -> "yuv422p"; other names as they are.
std::string PlainName(const std::string& f) {
    return StartsWith(f, "yuvj") ? "yuv" + f.substr(4) : f;
}

}  // namespace

DecodeFormat DecodeFormatFor(const std::string& pixFmt, const std::string& colorRange) {
    DecodeFormat d;
    PlanarLayout ignored;
    // The 2x2 size is arbitrary: only the yes or no matters here, and the layout is dropped.
    if (PlanarLayoutFor(pixFmt, 2, 2, &ignored)) {
        d.decoded = pixFmt;
        d.planar = PlainName(pixFmt);
        // The two names differ only for a yuvj format, which is full range whatever colorRange
        // says.
        d.fullRange = d.planar != pixFmt || colorRange == "pc";
        return d;
    }
    const bool rgb = IsRgb(pixFmt), gray = IsGray(pixFmt);
    d.fullRange = rgb || gray || colorRange == "pc" || StartsWith(pixFmt, "yuvj");
    d.planar = rgb ? "yuv444p" : gray ? "yuv420p" : "yuv422p";
    // Dropping "yuv" and prepending "yuvj" asks for full range by name: "rgb24" gives planar
    // "yuv444p" and decoded "yuvj444p".
    d.decoded = d.fullRange ? "yuvj" + d.planar.substr(3) : d.planar;
    if (rgb || gray) d.matrix = "bt470bg";
    d.convertedTo = d.planar + (rgb || gray   ? " (full range, BT.601, as ffmpeg converts it)"
                                : d.fullRange ? " (full range)"
                                              : "");
    return d;
}

std::string RangeNamedFormat(const DecodeFormat& format) {
    return format.fullRange ? "yuvj" + format.planar.substr(3) : format.planar;
}
