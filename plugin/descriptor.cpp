// The descriptor block, complete in the module's data from the moment it is
// mapped: constant-initialised, no code runs to fill it. It is writable
// because the host writes bEnabled through row 3.
#include "plugin/descriptor.h"
#include "plugin/settings.h"

namespace {
constexpr char kSection[] = "GammaFilter";
}  // namespace

constinit FilterDescriptor g_FilterDescriptor = {
    {
        kHeaderBytes,
        3,
        400,
        "Gamma Filter",
        "&Gamma",
        0,  // bEnabled
        1,
        ProcessFrame,
        0,
        1,
        RefreshGammaTable,
        0,
        0,
        kSettingCount,
        g_FilterDescriptor.settings,
        20,
        1,
        1,
        0x00020002,
    },
    0,
    {
        {"Gamma", 4, 0, &Gamma, 1300, 0, 3000, 10, 1000, 0, kSection, "Gamma", SetGamma},
        {"Use Stored Gamma Table", 2, 0, &bUseStoredTable, 0, 0, 1, 1, 1, 0, kSection,
         "bUseStoredTable", SetUseStoredTable},
        {"Gamma Filter", 1, 0, &g_FilterDescriptor.header.bEnabled, 0, 0, 1, 1, 1, 0, kSection,
         "UseGammaFilter", nullptr},
        {"Black Level", 4, 0, &BlackLevel, 0, 0, 255, 5, 1, 0, kSection, "BlackLevel",
         SetBlackLevel},
        {"White Level", 4, 0, &WhiteLevel, 255, 0, 255, 5, 1, 0, kSection, "WhiteLevel",
         SetWhiteLevel},
    },
};
