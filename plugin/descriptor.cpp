// The descriptor block, complete in the module's data from the moment it is
// mapped: constant-initialised, no code runs to fill it. It is writable
// because the host writes bEnabled through row 3. The fields named nHost..
// mean something to the host only; the plug-in stores the values it wants.
#include "plugin/descriptor.h"

#include "plugin/frame_entry.h"
#include "plugin/settings.h"

namespace {
// The section name that all five rows share; their pszKey values differ, so a section and key pair
// stands for one setting. It is a constexpr array with static storage, so its address is a
// constant expression and can go into the constinit descriptor below, and the pointers stay good
// for as long as the module is mapped.
constexpr char kSection[] = "GammaFilter";
}  // namespace

// pSettingTable and the third row's pCurrentValue point back into this object, so a copy of it
// would still lead to the original's rows and bEnabled. The initial values repeat what
// settings.cpp gives the storage, 1300, 0, 0 and 255, and must change together with it. Gamma is
// stored times its divisor: 1300 / 1000 is 1.3, the limits are 0 and 3.0, and one step of 10 is
// 0.01. The on/off row needs no change handler because neither GammaTable nor ProcessFrame depends
// on bEnabled. The number of rows must agree with kSettingCount, or the host would be told of
// zeroed rows.
constinit FilterDescriptor g_FilterDescriptor = {
    .header =
        {
            .nHeaderBytes = kHeaderBytes,
            .nHost04 = 3,
            .nHost08 = 400,
            .pszFilterName = "Gamma Filter",
            .pszMenuCaption = "&Gamma",
            .bEnabled = 0,
            .nHost18 = 1,
            .pfnProcessFrame = ProcessFrame,
            .nHost20 = 0,
            .nHost24 = 1,
            .pfnRefresh = RefreshGammaTable,
            .nHost2C = 0,
            .nHost30 = 0,
            .nSettingCount = kSettingCount,
            .pSettingTable = g_FilterDescriptor.settings,
            .nHost3C = 20,
            .nHost40 = 1,
            .nHost44 = 1,
            .nHost48 = 0x00020002,
        },
    .nSeparator = 0,
    .settings =
        {
            {
                .pszLabel = "Gamma",
                .nKind = kKindRange,
                .nHost08 = 0,
                .pCurrentValue = &Gamma,
                .nInitialValue = 1300,
                .nMinimum = 0,
                .nMaximum = 3000,
                .nIncrement = 10,
                .nDivisor = 1000,
                .nHost24 = 0,
                .pszSection = kSection,
                .pszKey = "Gamma",
                .pfnChangeHandler = SetGamma,
            },
            {
                .pszLabel = "Use Stored Gamma Table",
                .nKind = kKindSwitch,
                .nHost08 = 0,
                .pCurrentValue = &bUseStoredTable,
                .nInitialValue = 0,
                .nMinimum = 0,
                .nMaximum = 1,
                .nIncrement = 1,
                .nDivisor = 1,
                .nHost24 = 0,
                .pszSection = kSection,
                .pszKey = "bUseStoredTable",
                .pfnChangeHandler = SetUseStoredTable,
            },
            {
                .pszLabel = "Gamma Filter",
                .nKind = kKindFilterOnOff,
                .nHost08 = 0,
                .pCurrentValue = &g_FilterDescriptor.header.bEnabled,
                .nInitialValue = 0,
                .nMinimum = 0,
                .nMaximum = 1,
                .nIncrement = 1,
                .nDivisor = 1,
                .nHost24 = 0,
                .pszSection = kSection,
                .pszKey = "UseGammaFilter",
                .pfnChangeHandler = nullptr,
            },
            {
                .pszLabel = "Black Level",
                .nKind = kKindRange,
                .nHost08 = 0,
                .pCurrentValue = &BlackLevel,
                .nInitialValue = 0,
                .nMinimum = 0,
                .nMaximum = 255,
                .nIncrement = 5,
                .nDivisor = 1,
                .nHost24 = 0,
                .pszSection = kSection,
                .pszKey = "BlackLevel",
                .pfnChangeHandler = SetBlackLevel,
            },
            {
                .pszLabel = "White Level",
                .nKind = kKindRange,
                .nHost08 = 0,
                .pCurrentValue = &WhiteLevel,
                .nInitialValue = 255,
                .nMinimum = 0,
                .nMaximum = 255,
                .nIncrement = 5,
                .nDivisor = 1,
                .nHost24 = 0,
                .pszSection = kSection,
                .pszKey = "WhiteLevel",
                .pfnChangeHandler = SetWhiteLevel,
            },
        },
};
