/*
 * Converts between ffmpeg's planar frames and packed rows of Y U Y V groups, two pixels in four
 * bytes. PanarLayoutFor describes the planes, PackFrame builds the packed frame, and UnpackLuma
 * later brings only the luma back into a planar frame. Both directions take their row length from
 * PackedRowBytes, so the two buffers agree also for odd widths.
 */
#include "host/media/planar_frame.h"

#include <cstring>

namespace {

struct Format {
    const char* name;
    int shiftX, shiftY;
};

// The yuvj names have the same shifts as their yuv forms, since full range changes what the values
// mean and not where they lie.
constexpr Format kFormats[] = {
    {"yuv420p", 1, 1},  {"yuv422p", 1, 0},  {"yuv444p", 0, 0},
    {"yuvj420p", 1, 1}, {"yuvj422p", 1, 0}, {"yuvj444p", 0, 0},
};

}  // namespace

// On false *layout is left untouched. The width and height are stored as given, so the caller must
// have checked them.
bool PlanarLayoutFor(const std::string& pixFmt, int width, int height, PlanarLayout* layout) {
    for (const Format& f : kFormats) {
        if (pixFmt == f.name) {
            *layout = PlanarLayout{
                .width = width, .height = height, .shiftX = f.shiftX, .shiftY = f.shiftY};
            return true;
        }
    }
    return false;
}

int PackedWidth(const PlanarLayout& layout) { return layout.width + (layout.width & 1); }

std::size_t PackedRowBytes(const PlanarLayout& layout) {
    return std::size_t(PackedWidth(layout)) * 2;
}

// The caller provides frameBytes of planar input and height times PackedRowBytes of output. For
// yuv420p of width 5, chromaWidth is 3, pairs is 2 and a packed row has 12 bytes.
void PackFrame(const PlanarLayout& l, const std::uint8_t* planar, std::uint8_t* packed) {
    const std::uint8_t* lumaPlane = planar;
    const std::uint8_t* uPlane = planar + l.lumaBytes();
    const std::uint8_t* vPlane = uPlane + l.chromaBytes();
    const std::size_t rowBytes = PackedRowBytes(l);
    const int cw = l.chromaWidth(), pairs = l.width / 2;
    for (int y = 0; y < l.height; ++y) {
        const std::uint8_t* luma = lumaPlane + std::size_t(y) * std::size_t(l.width);
        // With shiftY 1, rows 0 and 1 share chroma row 0. In a height of 5 the last row, 4, uses
        // chroma row 2, which exists because chromaHeight rounds up to 3.
        const std::size_t chromaRow = std::size_t(y >> l.shiftY) * std::size_t(cw);
        const std::uint8_t* u = uPlane + chromaRow;
        const std::uint8_t* v = vPlane + chromaRow;
        std::uint8_t* out = packed + std::size_t(y) * rowBytes;
        // Whole pairs in loops without a test, one for each chroma width,
        // so that they vectorise; then an odd last pixel, repeated.
        if (l.shiftX) {
            for (int j = 0; j < pairs; ++j) {
                out[4 * j] = luma[2 * j];
                out[4 * j + 1] = u[j];
                out[4 * j + 2] = luma[2 * j + 1];
                out[4 * j + 3] = v[j];
            }
        } else {
            // Chroma at full width is taken from the left pixel of each pair; the right pixel's is
            // dropped, not averaged in.
            for (int j = 0; j < pairs; ++j) {
                out[4 * j] = luma[2 * j];
                out[4 * j + 1] = u[2 * j];
                out[4 * j + 2] = luma[2 * j + 1];
                out[4 * j + 3] = v[2 * j];
            }
        }
        // At width 5, x is 4: bytes 8 to 11 become Y4, U, Y4, V, with chroma column 2 when it is
        // halved and 4 when it is not.
        if (l.width & 1) {
            const int x = l.width - 1, cx = x >> l.shiftX;
            out[4 * pairs] = luma[x];
            out[4 * pairs + 1] = u[cx];
            out[4 * pairs + 2] = luma[x];
            out[4 * pairs + 3] = v[cx];
        }
    }
}

void UnpackLuma(const PlanarLayout& l, const std::uint8_t* packed, std::uint8_t* planar) {
    // The sizes in locals and the pointers restricted: a byte store may
    // alias anything, and would otherwise make the compiler reload the
    // width after every byte and keep the loop scalar.
    const int width = l.width, height = l.height;
    const std::size_t rowBytes = PackedRowBytes(l);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* __restrict in = packed + std::size_t(y) * rowBytes;
        std::uint8_t* __restrict luma = planar + std::size_t(y) * std::size_t(width);
        // Luma is at the even bytes. Only width pixels are read, so the repeated column of an odd
        // width never reaches the planar frame.
        for (int x = 0; x < width; ++x) luma[x] = in[2 * x];
    }
}

// 1919x1079 becomes 1920x1080 with the same chroma shifts. Unlike PackedWidth, this rounds the
// height as well.
PlanarLayout PaddedLayout(const PlanarLayout& l) {
    PlanarLayout p = l;
    p.width += l.width & 1;
    p.height += l.height & 1;
    return p;
}
