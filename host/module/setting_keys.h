// The keys of the plug-in's five settings, as a host stores their values
// and finds their rows (without regard to case).
#pragma once

constexpr char kGammaKey[] = "Gamma";
constexpr char kUseStoredTableKey[] = "bUseStoredTable";
constexpr char kUseGammaFilterKey[] = "UseGammaFilter";
constexpr char kBlackLevelKey[] = "BlackLevel";
constexpr char kWhiteLevelKey[] = "WhiteLevel";
