// The plug-in's whole interface to its host: the descriptor records that
// GetFilterPluginInfo hands out, the entry points they point to and the
// frame record the host passes in. A host compiles against this header
// alone, so it includes nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

// Every entry point is cdecl, the platform's C convention, so the caller
// pops the arguments and a host passing one the function ignores stays
// balanced. On x86-64 there is only one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define GF_CDECL __cdecl
#else
#define GF_CDECL
#endif

// The host's image record; the filter reads only its first field.
struct FrameImage {
    std::uint8_t* pPixels;  // first byte of the first row
};

// The host's per-frame record. Only the four named fields are read; the
// rest belongs to the host and keeps its place.
struct FrameInfo {
    std::uint32_t nHost00;
    FrameImage* pImage;  // 0x04: null means nothing to do
    std::uint32_t nHost08[9];
    std::uint32_t nRowBytes;  // 0x2C: processed in whole four-byte groups
    std::uint32_t nHost30[2];
    std::int32_t nRows;  // 0x38: 0 or negative means no row
    std::uint32_t nHost3C[11];
    std::int32_t nPitch;  // 0x68: from one row's start to the next
};

// What the frame entry returns for every frame, filtered or not.
constexpr std::int32_t kFrameResult = 1000;

// The type codes in FilterSetting::nKind. What they mean is the host's
// business; these are the three this plug-in's rows carry.
enum SettingKind : std::int32_t {
    kKindFilterOnOff = 1,  // the filter's own on/off switch
    kKindSwitch = 2,       // a yes/no setting
    kKindRange = 4,        // a value between nMinimum and nMaximum
};

using FrameEntry = std::int32_t(GF_CDECL*)(const FrameInfo* frame);
using RefreshEntry = std::int32_t(GF_CDECL*)();
using ChangeHandler = std::int32_t(GF_CDECL*)(std::int32_t value);

// One setting as the host presents and stores it. Fields without a name
// belong to the host; the plug-in only stores the values they are given.
struct FilterSetting {
    const char* pszLabel;            // 0x00
    std::int32_t nKind;              // 0x04: a SettingKind
    std::int32_t nHost08;            // 0x08
    std::int32_t* pCurrentValue;     // 0x0C: the setting's storage
    std::int32_t nInitialValue;      // 0x10
    std::int32_t nMinimum;           // 0x14
    std::int32_t nMaximum;           // 0x18
    std::int32_t nIncrement;         // 0x1C
    std::int32_t nDivisor;           // 0x20: stored value / divisor = the quantity
    std::int32_t nHost24;            // 0x24
    const char* pszSection;          // 0x28
    const char* pszKey;              // 0x2C
    ChangeHandler pfnChangeHandler;  // 0x30: null for none
};

struct FilterPluginInfo {
    std::int32_t nHeaderBytes;     // 0x00: 76
    std::int32_t nHost04;          // 0x04
    std::int32_t nHost08;          // 0x08
    const char* pszFilterName;     // 0x0C
    const char* pszMenuCaption;    // 0x10
    std::int32_t bEnabled;         // 0x14: storage of the "UseGammaFilter" setting
    std::int32_t nHost18;          // 0x18
    FrameEntry pfnProcessFrame;    // 0x1C
    std::int32_t nHost20;          // 0x20
    std::int32_t nHost24;          // 0x24
    RefreshEntry pfnRefresh;       // 0x28
    std::int32_t nHost2C;          // 0x2C
    std::int32_t nHost30;          // 0x30
    std::int32_t nSettingCount;    // 0x34: 5
    FilterSetting* pSettingTable;  // 0x38
    std::int32_t nHost3C;          // 0x3C
    std::int32_t nHost40;          // 0x40
    std::int32_t nHost44;          // 0x44
    std::int32_t nHost48;          // 0x48
};

constexpr int kSettingCount = 5;
// The header's size on the 32-bit target, which its first field holds on
// every build: hosts check it to know the layout.
constexpr std::int32_t kHeaderBytes = 76;

// The block as it lies in the module: header, a zero word, the settings.
struct FilterDescriptor {
    FilterPluginInfo header;
    std::int32_t nSeparator;
    FilterSetting settings[kSettingCount];
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(FrameImage) == 4);
static_assert(offsetof(FrameInfo, pImage) == 0x04);
static_assert(offsetof(FrameInfo, nRowBytes) == 0x2C);
static_assert(offsetof(FrameInfo, nRows) == 0x38);
static_assert(offsetof(FrameInfo, nPitch) == 0x68);
static_assert(sizeof(FrameInfo) == 0x6C);

static_assert(sizeof(FilterSetting) == 52);
static_assert(offsetof(FilterSetting, pszLabel) == 0x00);
static_assert(offsetof(FilterSetting, nKind) == 0x04);
static_assert(offsetof(FilterSetting, pCurrentValue) == 0x0C);
static_assert(offsetof(FilterSetting, nInitialValue) == 0x10);
static_assert(offsetof(FilterSetting, nMinimum) == 0x14);
static_assert(offsetof(FilterSetting, nMaximum) == 0x18);
static_assert(offsetof(FilterSetting, nIncrement) == 0x1C);
static_assert(offsetof(FilterSetting, nDivisor) == 0x20);
static_assert(offsetof(FilterSetting, pszSection) == 0x28);
static_assert(offsetof(FilterSetting, pszKey) == 0x2C);
static_assert(offsetof(FilterSetting, pfnChangeHandler) == 0x30);

static_assert(sizeof(FilterPluginInfo) == kHeaderBytes);
static_assert(offsetof(FilterPluginInfo, nHeaderBytes) == 0x00);
static_assert(offsetof(FilterPluginInfo, pszFilterName) == 0x0C);
static_assert(offsetof(FilterPluginInfo, pszMenuCaption) == 0x10);
static_assert(offsetof(FilterPluginInfo, bEnabled) == 0x14);
static_assert(offsetof(FilterPluginInfo, pfnProcessFrame) == 0x1C);
static_assert(offsetof(FilterPluginInfo, pfnRefresh) == 0x28);
static_assert(offsetof(FilterPluginInfo, nSettingCount) == 0x34);
static_assert(offsetof(FilterPluginInfo, pSettingTable) == 0x38);
static_assert(offsetof(FilterPluginInfo, nHost48) == 0x48);

static_assert(sizeof(FilterDescriptor) == 340);
static_assert(offsetof(FilterDescriptor, nSeparator) == 76);
static_assert(offsetof(FilterDescriptor, settings) == 80);
#endif

// The module's one export: the address of the descriptor's header, the same
// on every call. Arguments a caller passes are ignored.
// On Windows the module's .def file exports it by name at ordinal 1.
#if defined(_WIN32)
#define GF_EXPORT
#else
#define GF_EXPORT __attribute__((visibility("default")))
#endif
using GetFilterPluginInfoEntry = FilterPluginInfo*(GF_CDECL*)();
extern "C" GF_EXPORT FilterPluginInfo* GF_CDECL GetFilterPluginInfo();
