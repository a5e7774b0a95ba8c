// Constant borders around a picture (letterbox, pillarbox), found over the
// frames levels reads: a line is border where it is dark and without
// detail (its mean at most 24 and no sample above 48, as ffmpeg's
// cropdetect judges a line by its mean), and a border is the run of such
// lines from an edge in every frame. The picture's histogram leaves them
// out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/analysis/luma_levels.h"

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class PictureBorders {
  public:
    PictureBorders(int width, int height);

    // One frame's luma plane, `width` samples a row, rows packed. The whole
    // frame's histogram is the caller's.
    void AddFrame(const std::uint8_t* luma);

    // The picture inside the borders; the whole frame where there is no
    // border, or nothing but border (a black clip).
    PictureRect Picture() const;
    // `whole`, the histogram of every frame added, without the borders.
    LumaHistogram Inside(const LumaHistogram& whole) const;
    // "measured inside 1920x800 at 0,140; the borders are 26 % of the
    // frame", or "" where the picture is the whole frame.
    std::string Describe() const;

  private:
    using Counts = std::array<std::uint64_t, 256>;
    bool RowIsBorder(const std::uint8_t* luma, int row) const;
    bool ColumnIsBorder(const std::uint8_t* luma, int column) const;
    bool BorderRow(int row) const { return row < top_ || row >= height_ - bottom_; }
    bool BorderColumn(int c) const { return c < left_ || c >= width_ - right_; }

    int width_, height_;
    bool any_ = false;
    // The runs of border lines at each edge, over the frames so far; the
    // whole frame until one has been added.
    int top_, bottom_, left_, right_;
    std::vector<Counts> rows_;     // each border row's samples, every column
    std::vector<Counts> columns_;  // each border column's samples in rows that are no border
    // Samples of rows that stopped being border, from the frames when they
    // still were: split over the columns in proportion at the end.
    Counts formerRows_{};
};
