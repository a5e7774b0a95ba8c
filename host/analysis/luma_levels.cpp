#include "host/analysis/luma_levels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/module/setting_value.h"
#include "host/tables/rounding.h"

namespace {

// The value of the sample at this rank (0 the darkest) in sorted order.
int ValueAtRank(const LumaHistogram& h, std::uint64_t rank) {
    std::uint64_t below = 0;
    for (int v = 0; v < 256; ++v) {
        below += h.counts[v];
        if (rank < below) return v;
    }
    return 255;
}

// "17" or "17.4".
std::string Level(double v) {
    char b[32];
    if (v == std::floor(v))
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

std::string Percent(double p) {
    char b[32];
    std::snprintf(b, sizeof b, "%g %%", p);
    return b;
}

}  // namespace

namespace {

// Counting into one array makes each increment wait for the last when
// neighbouring samples are alike, as they are in footage: eight arrays,
// one for each sample of an 8-byte word, keep eight increments in flight.
// The counts are 16-bit, so that the eight arrays stay small in the cache,
// and are summed before any of them could overflow.
class Counter {
  public:
    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kWordsPerFlush = 65535;
    static_assert(std::endian::native == std::endian::little,
                  "a word's low byte is its first sample");

    explicit Counter(LumaHistogram& h) : h_(h) {}

    // Every `step`th byte of `data` from byte 0, for `samples` samples.
    template <std::size_t step>
    void Count(const std::uint8_t* data, std::size_t samples) {
        constexpr std::size_t perWord = kLanes / step;
        for (std::size_t words = samples / perWord; words > 0;) {
            const std::size_t run = words < kWordsPerFlush ? words : kWordsPerFlush;
            for (std::size_t w = 0; w < run; ++w, data += kLanes) {
                std::uint64_t word;
                std::memcpy(&word, data, sizeof word);
                // Spelled out, one increment a sample: a loop here stays a loop.
                [&]<std::size_t... k>(std::index_sequence<k...>) {
                    ((++lanes_[k][(word >> (8 * step * k)) & 255]), ...);
                }
                (std::make_index_sequence<perWord>{});
            }
            Flush();
            words -= run;
        }
        for (std::size_t k = 0; k < samples % perWord; ++k) ++h_.counts[data[step * k]];
    }

  private:
    void Flush() {
        for (auto& lane : lanes_) {
            for (int v = 0; v < 256; ++v) h_.counts[v] += lane[v];
            lane.fill(0);
        }
    }

    LumaHistogram& h_;
    std::array<std::uint16_t, 256> lanes_[kLanes] = {};
};

}  // namespace

void LumaHistogram::Add(const std::uint8_t* luma, std::size_t samples) {
    Counter(*this).Count<1>(luma, samples);
    total += samples;
}

void LumaHistogram::AddPacked(const std::uint8_t* yuyv, std::size_t bytes) {
    // Bytes 0 and 2 of each whole group: every other byte, two a group.
    Counter(*this).Count<2>(yuyv, bytes / 4 * 2);
    total += bytes / 4 * 2;
}

double Percentile(const LumaHistogram& h, double percent) {
    const double rank = percent / 100.0 * static_cast<double>(h.total - 1);
    const auto low = static_cast<std::uint64_t>(std::floor(rank));
    const auto high = static_cast<std::uint64_t>(std::ceil(rank));
    const int a = ValueAtRank(h, low), b = ValueAtRank(h, high);
    return a + (b - a) * (rank - static_cast<double>(low));
}

SuggestedSettings SuggestSettings(const LumaHistogram& h, double clipPercent) {
    SuggestedSettings s;
    s.blackLevel = RoundHalfAway(Percentile(h, clipPercent));
    s.whiteLevel = RoundHalfAway(Percentile(h, 100.0 - clipPercent));
    s.median = Percentile(h, 50.0);
    if (s.whiteLevel <= s.blackLevel) {
        // Flat footage: the module keeps black below white.
        if (s.blackLevel == 255) s.blackLevel = 254;
        s.whiteLevel = s.blackLevel + 1;
        s.note = "the footage is flat: white set one above black";
    }
    const double t = (s.median - s.blackLevel) / (s.whiteLevel - s.blackLevel);
    if (t <= 0 || t >= 1) {
        s.gamma = 1000;
        if (s.note.empty())
            s.note = std::string("the median lies at or ") +
                     (t <= 0 ? "below black" : "above white") + ", where no gamma moves it";
        return s;
    }
    // The curve maps t to t^(1000/Gamma); half of full scale needs
    // Gamma = 1000 ln t / ln 0.5.
    const int gamma = RoundHalfAway(1000.0 * std::log(t) / std::log(0.5));
    s.gamma = gamma < kGammaMinimum ? kGammaMinimum : gamma > kGammaMaximum ? kGammaMaximum : gamma;
    if (s.gamma != gamma)
        s.note = "the median needs a Gamma of " + FormatSettingValue(gamma, 1000) +
                 ", outside the setting's range";
    return s;
}

std::string LevelsReport(const LumaHistogram& h, const SuggestedSettings& s, double clipPercent,
                         const std::string& what, const std::string& more) {
    int minimum = 0, maximum = 255;
    while (h.counts[minimum] == 0) ++minimum;
    while (h.counts[maximum] == 0) --maximum;
    std::string out = what + "\n";
    auto line = [&](const std::string& label, const std::string& value) {
        std::string l = "  " + label;
        l.resize(12, ' ');
        out += l + value + "\n";
    };
    line("minimum", std::to_string(minimum));
    for (double p : {0.1, 1.0}) line(Percent(p), Level(Percentile(h, p)));
    line("median", Level(s.median));
    for (double p : {99.0, 99.9}) line(Percent(p), Level(Percentile(h, p)));
    line("maximum", std::to_string(maximum));
    if (minimum >= 16 && maximum <= 235) {
        out += "video range: nothing below 16 or above 235\n";
    } else {
        std::uint64_t below = 0, above = 0;
        for (int v = 0; v < 16; ++v) below += h.counts[v];
        for (int v = 236; v < 256; ++v) above += h.counts[v];
        char b[128];
        std::snprintf(b, sizeof b,
                      "outside 16..235: %llu samples below (%.3f %%), %llu above (%.3f %%)\n",
                      static_cast<unsigned long long>(below), 100.0 * below / h.total,
                      static_cast<unsigned long long>(above), 100.0 * above / h.total);
        out += b;
    }
    out += "suggested settings: black and white at " + Percent(clipPercent) + " and " +
           Percent(100.0 - clipPercent) + ", the median at mid-grey\n";
    if (!s.note.empty()) out += "  (" + s.note + ")\n";
    // One value that holds much of the footage (a flat background, a border
    // --whole-frame counts, clipped highlights) weighs on every percentile.
    const int mode =
        static_cast<int>(std::max_element(h.counts.begin(), h.counts.end()) - h.counts.begin());
    if (const double share = 100.0 * h.counts[mode] / h.total; share >= kLargeShare) {
        char b[160];
        std::snprintf(b, sizeof b,
                      "  (luma %d alone holds %.0f %% of the samples, and these settings follow "
                      "it)\n",
                      mode, share);
        out += b;
    }
    const std::string gamma = FormatSettingValue(s.gamma, 1000);
    out += "  --set BlackLevel=" + std::to_string(s.blackLevel) +
           " --set WhiteLevel=" + std::to_string(s.whiteLevel) + " --set Gamma=" + gamma + "\n";
    out += more;
    out += "settings file lines:\n[GammaFilter]\nBlackLevel=" + std::to_string(s.blackLevel) +
           "\nWhiteLevel=" + std::to_string(s.whiteLevel) + "\nGamma=" + std::to_string(s.gamma) +
           "\n";
    return out;
}
