// The planar 8-bit frames ffmpeg hands gammahost (yuv420p, yuv422p,
// yuv444p and their full-range forms), and the packed 4:2:2 frames built
// from them for the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PlanarLayout {
    int width = 0, height = 0;
    int shiftX = 0, shiftY = 0;  // chroma subsampling, as powers of two

    int chromaWidth() const { return (width + (1 << shiftX) - 1) >> shiftX; }
    int chromaHeight() const { return (height + (1 << shiftY) - 1) >> shiftY; }
    std::size_t lumaBytes() const { return std::size_t(width) * std::size_t(height); }
    std::size_t chromaBytes() const {
        return std::size_t(chromaWidth()) * std::size_t(chromaHeight());
    }
    std::size_t frameBytes() const { return lumaBytes() + 2 * chromaBytes(); }
};

// False for any format but the six above.
bool PlanarLayoutFor(const std::string& pixFmt, int width, int height, PlanarLayout* layout);

// The packed frame handed to the module: an odd width is made one column
// wider (the last luma repeated), so that every pixel lies in a whole
// group and is mapped.
int PackedWidth(const PlanarLayout& layout);
std::size_t PackedRowBytes(const PlanarLayout& layout);

// planar -> yuyv422 rows of PackedRowBytes, chroma taken from the planes.
void PackFrame(const PlanarLayout& layout, const std::uint8_t* planar, std::uint8_t* packed);
// The module's luma back into the planar frame; its chroma is not touched.
void UnpackLuma(const PlanarLayout& layout, const std::uint8_t* packed, std::uint8_t* planar);

// The even size an encoder that takes only even sizes is given, an odd
// width or height one larger (the encoder's ffmpeg pads the frames).
PlanarLayout PaddedLayout(const PlanarLayout& layout);
