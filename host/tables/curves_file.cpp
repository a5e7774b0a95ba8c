#include "host/tables/curves_file.h"

#include <cstddef>

#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

constexpr int kMinPoints = 2, kMaxPoints = 19;
// An image editor's curves file holds a few curves of a few points: well
// under a KiB.
constexpr std::size_t kMaxCurvesFileBytes = std::size_t{1} << 20;

class Words {
  public:
    explicit Words(const std::string& bytes) : bytes_(bytes) {}
    std::size_t left() const { return (bytes_.size() - at_) / 2; }
    int Next() {
        const int v = static_cast<unsigned char>(bytes_[at_]) << 8 |
                      static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
        return v;
    }

  private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::string ParseCurvesFile(const std::string& bytes, std::vector<KeyPoint>* points) {
    points->clear();
    Words w(bytes);
    if (w.left() < 2) return "too short for a curves file";
    w.Next();  // the version: every version lays the composite curve out alike
    const int curves = w.Next();
    if (curves == 0) return "no curves in the file";
    // Only the composite curve is used, so only it is read and checked: a
    // colour curve after it, however it is made, is no reason to refuse the
    // file.
    const std::string which = "the composite curve (1 of " + std::to_string(curves) + ")";
    if (w.left() < 1) return "the file ends before " + which;
    const int count = w.Next();
    if (count < kMinPoints || count > kMaxPoints)
        return which + " has " + std::to_string(count) + (count == 1 ? " point" : " points") +
               "; a curve has " + std::to_string(kMinPoints) + " to " + std::to_string(kMaxPoints);
    if (w.left() < static_cast<std::size_t>(count) * 2) return "the file ends inside " + which;
    for (int p = 0; p < count; ++p) {
        const int output = w.Next(), input = w.Next();
        points->push_back({input, output});
    }
    return CheckKeyPoints(*points);
}

std::vector<KeyPoint> ReadCurvesFile(const std::string& path) {
    std::string bytes, why;
    if (!LoadFileBytes(path, kMaxCurvesFileBytes, &bytes, &why))
        throw HostError(kExitData, "cannot read curves file " + path + ": " + why);
    std::vector<KeyPoint> points;
    const std::string error = ParseCurvesFile(bytes, &points);
    if (!error.empty()) throw HostError(kExitData, "curves file " + path + ": " + error);
    return points;
}
