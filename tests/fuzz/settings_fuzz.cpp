// Arbitrary sequences of handler calls, direct storage writes and refreshes.
// After each: the levels obey the clamping rules, and with the stored table
// off the table is the curve of the settings as they stand.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include "plugin/settings.h"
#include "tests/support/table.h"
#include "tone/gamma_table.h"

namespace {

// The curve written out plainly: exact differences, each case spelled out.
Table ModelCurve(std::int32_t gamma, std::int32_t black, std::int32_t white) {
    // Every element is written by the loop below, since i runs over all 256 indexes, so the table
    // needs no starting value.
    Table t;
    // The subtraction is done in 64 bits because levels written directly can lie at both ends of
    // the 32-bit range, and white - black would then overflow.
    const std::int64_t range = std::int64_t{white} - black;
    // Gamma is in thousandths: 2000 gives exponent 0.5, so x = 0.25 becomes 127.5 and is cut to
    // 127. Gamma 0 divides to infinity, which sends every x between 0 and 1 to 0.
    const double exponent = 1.0 / (gamma / 1000.0);
    for (int i = 0; i < 256; ++i) {
        const std::int64_t d = i - std::int64_t{black};
        int e;
        if (range == 0) {
            e = d > 0 ? 255 : 0;
        } else {
            // With black above white both signs flip and the curve falls: for black 200 and white
            // 100, i = 150 gives -50 / -100 = 0.5, and i = 0 gives 2, which ends at 255.
            const double x = static_cast<double>(d) / static_cast<double>(range);
            if (x <= 0)
                e = 0;
            else if (x >= 1)
                e = 255;
            else {
                const double p = std::pow(x, exponent) * 255.0;
                // A negative gamma makes p exceed 255, even reach infinity, so the limit is tested
                // before the cast, which is undefined for a value int cannot hold.
                e = p >= 255.0 ? 255 : static_cast<int>(p);
            }
        }
        t[i] = static_cast<std::uint8_t>(e);
    }
    return t;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No gamma.ini here: a load gives the identity table.
    const auto dir =
        std::filesystem::temp_directory_path() / ("gf-settings-fuzz-" + std::to_string(getpid()));
    // The process id in the name keeps fuzzers that run side by side out of each other's folder.
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // libFuzzer ends a timed run through exit(): the folder goes with it.
    static const std::filesystem::path made = dir;
    // atexit takes a plain function pointer, so the lambda captures nothing and reads the static
    // path. It leaves the folder before removing it, and the error_code overloads keep a failure
    // from throwing during exit.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(made.parent_path(), ignored);
        std::filesystem::remove_all(made, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    for (int step = 0; step < 32 && in.remaining_bytes() > 0; ++step) {
        const int op = in.ConsumeIntegralInRange(0, 8);
        const std::int32_t v =
            in.ConsumeBool()
                ? in.PickValueInArray<std::int32_t>({kInt32Min, kInt32Min + 1, -1, 0, 1, 16, 254,
                                                     255, 1000, 3000, kInt32Max - 1, kInt32Max})
                : in.ConsumeIntegral<std::int32_t>();
        // Each check compares with values read just before the call, so it holds from whatever
        // state earlier steps left.
        const std::int32_t g = Gamma, b = BlackLevel, w = WhiteLevel;
        const Table before = CopyTable(GammaTable);
        bool derived = true;
        switch (op) {
            case 0:
                Check(SetGamma(v) == 0);
                Check(Gamma == v && BlackLevel == b && WhiteLevel == w);
                break;
            case 1:
                Check(SetBlackLevel(v) == 0);
                // A black level at or above white stops one below it: with white 255, 1000 becomes
                // 254. When white is already the smallest integer there is no room below, and
                // black equals it.
                Check(BlackLevel == (v < w            ? v
                                     : w == kInt32Min ? kInt32Min
                                                      : w - 1) &&
                      WhiteLevel == w && Gamma == g);
                break;
            case 2:
                Check(SetWhiteLevel(v) == 0);
                // The mirror case: with black 16, a white level of 0 becomes 17.
                Check(WhiteLevel == (v > b            ? v
                                     : b == kInt32Max ? kInt32Max
                                                      : b + 1) &&
                      BlackLevel == b && Gamma == g);
                break;
            case 3:
                Check(SetUseStoredTable(v) == 0);
                Check(bUseStoredTable == v);
                break;
            case 4:
                Check(RefreshGammaTable() == 0);
                break;
            case 5:
                Gamma = v;
                derived = false;
                break;
            case 6:
                BlackLevel = v;
                derived = false;
                break;
            case 7:
                WhiteLevel = v;
                derived = false;
                break;
            default:
                bUseStoredTable = v;
                derived = false;
                break;
        }
        // A direct write must leave the table alone until a later handler or refresh derives it.
        // With the stored table on, only cases 3 and 4 load it again, and the level and gamma
        // handlers keep the table as it was.
        if (!derived)
            Check(CopyTable(GammaTable) == before);
        else if (bUseStoredTable == 0)
            Check(CopyTable(GammaTable) == ModelCurve(Gamma, BlackLevel, WhiteLevel));
        else if (op == 3 || op == 4)
            Check(CopyTable(GammaTable) == IdentityTable());
        else
            Check(CopyTable(GammaTable) == before);
    }
    return 0;
}
