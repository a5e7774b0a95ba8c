/*
 * Finds dark borders and takes their samples back out of a histogram counted over whole frames.
 * Each AddFrame shortens the four edge runs to what the new frame still allows, then counts the
 * samples in the border that remains; Picture turns the runs into a rectangle, and Inside
 * subtracts the counts. The runs never grow, so a line once found to hold picture stays picture.
 */
#include "host/analysis/picture_borders.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint64_t kBorderMean = 24, kBorderMaximum = 48;

}  // namespace

// The runs start at full size so that the first frame can only shorten them; the rows it drops
// have no counts yet.
PictureBorders::PictureBorders(int width, int height)
    : width_(width),
      height_(height),
      top_(height),
      bottom_(height),
      left_(width),
      right_(width),
      rows_(static_cast<std::size_t>(height)),
      columns_(static_cast<std::size_t>(width)) {}

bool PictureBorders::RowIsBorder(const std::uint8_t* luma, int row) const {
    const std::uint8_t* p = luma + std::size_t(row) * std::size_t(width_);
    std::uint64_t sum = 0;
    for (int c = 0; c < width_; ++c) {
        if (p[c] > kBorderMaximum) return false;
        sum += p[c];
    }
    // Comparing sums avoids a truncated mean: at 1920 columns a sum of 46080 passes and 46081 does
    // not.
    return sum <= kBorderMean * std::uint64_t(width_);
}

bool PictureBorders::ColumnIsBorder(const std::uint8_t* luma, int column) const {
    std::uint64_t sum = 0;
    for (int r = 0; r < height_; ++r) {
        const std::uint8_t v = luma[std::size_t(r) * std::size_t(width_) + std::size_t(column)];
        if (v > kBorderMaximum) return false;
        sum += v;
    }
    return sum <= kBorderMean * std::uint64_t(height_);
}

void PictureBorders::AddFrame(const std::uint8_t* luma) {
    // This frame's own runs, never longer than those of the frames before.
    int top = 0, bottom = 0, left = 0, right = 0;
    while (top < top_ && RowIsBorder(luma, top)) ++top;
    while (bottom < bottom_ && RowIsBorder(luma, height_ - 1 - bottom)) ++bottom;
    while (left < left_ && ColumnIsBorder(luma, left)) ++left;
    while (right < right_ && ColumnIsBorder(luma, width_ - 1 - right)) ++right;
    // Must run before the runs are updated below, as BorderRow still answers for the earlier
    // frames. A row that leaves the border moves its counts to formerRows_, because its samples in
    // border columns were never entered in columns_.
    for (int r = 0; r < height_; ++r) {
        const bool was = BorderRow(r);
        const bool still = r < top || r >= height_ - bottom;
        if (was && !still) {
            for (int v = 0; v < 256; ++v) formerRows_[v] += rows_[r][v];
            rows_[r] = {};
        }
    }
    // These counts are dropped: the column is picture now, so Inside must not subtract them.
    for (int c = 0; c < width_; ++c)
        if (BorderColumn(c) && !(c < left || c >= width_ - right)) columns_[c] = {};
    top_ = top, bottom_ = bottom, left_ = left, right_ = right;
    any_ = true;

    for (int r = 0; r < height_; ++r) {
        const std::uint8_t* p = luma + std::size_t(r) * std::size_t(width_);
        if (BorderRow(r)) {
            for (int c = 0; c < width_; ++c) ++rows_[r][p[c]];
            continue;
        }
        for (int c = 0; c < left_ && c < width_; ++c) ++columns_[c][p[c]];
        // Starting no earlier than left_ keeps a column from being counted twice where the two
        // runs overlap.
        for (int c = std::max(left_, width_ - right_); c < width_; ++c) ++columns_[c][p[c]];
    }
}

PictureRect PictureBorders::Picture() const {
    if (!any_ || top_ + bottom_ >= height_ || left_ + right_ >= width_)
        return {0, 0, width_, height_};
    return {left_, top_, width_ - left_ - right_, height_ - top_ - bottom_};
}

LumaHistogram PictureBorders::Inside(const LumaHistogram& whole) const {
    const PictureRect p = Picture();
    if (p.width == width_ && p.height == height_) return whole;
    LumaHistogram in = whole;
    const int borderColumns = width_ - p.width;
    for (int v = 0; v < 256; ++v) {
        std::uint64_t out = 0;
        for (int r = 0; r < height_; ++r) out += rows_[r][v];
        for (int c = 0; c < width_; ++c) out += columns_[c][v];
        // The border columns' share of the former rows, rounded to nearest: 1000 samples with 240
        // of 1920 columns in the border give 125.
        out += (formerRows_[v] * std::uint64_t(borderColumns) + std::uint64_t(width_) / 2) /
               std::uint64_t(width_);
        // The share is an estimate and could exceed what the histogram holds, which would wrap the
        // unsigned count.
        out = std::min(out, in.counts[v]);
        in.counts[v] -= out;
        in.total -= out;
    }
    return in;
}

std::string PictureBorders::Describe() const {
    const PictureRect p = Picture();
    if (p.width == width_ && p.height == height_) return "";
    const double share =
        100.0 * (1.0 - double(p.width) * double(p.height) / (double(width_) * double(height_)));
    char text[160];
    std::snprintf(text, sizeof text,
                  "measured inside %dx%d at %d,%d; the borders are %.*f %% of the frame "
                  "(--whole-frame counts them)",
                  p.width, p.height, p.x, p.y, share < 1 ? 1 : 0, share);
    return text;
}
