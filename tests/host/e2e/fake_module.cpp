// A module whose descriptor this host does not know: a header of another
// size, or another number of settings, as FAKE_HEADER_BYTES and
// FAKE_SETTING_COUNT say, or one without the export.
#include "plugin/plugin_info.h"

namespace {
std::int32_t value = 0;
std::int32_t GF_CDECL Refresh() { return 0; }
std::int32_t GF_CDECL Frame(const FrameInfo*) { return kFrameResult; }
FilterSetting rows[kSettingCount] = {
    {"A", kKindRange, 0, &value, 0, 0, 1, 1, 1, 0, "Fake", "A", nullptr},
    {"B", kKindRange, 0, &value, 0, 0, 1, 1, 1, 0, "Fake", "B", nullptr},
    {"C", kKindRange, 0, &value, 0, 0, 1, 1, 1, 0, "Fake", "C", nullptr},
    {"D", kKindRange, 0, &value, 0, 0, 1, 1, 1, 0, "Fake", "D", nullptr},
    {"E", kKindRange, 0, &value, 0, 0, 1, 1, 1, 0, "Fake", "E", nullptr},
};
FilterPluginInfo info = {
    FAKE_HEADER_BYTES,  3,    400, "Fake", "&Fake", 0,         1, Frame, 0, 1, Refresh, 0, 0,
    FAKE_SETTING_COUNT, rows, 20,  1,      1,       0x00020002};
}  // namespace

// No .def file here: on Windows the attribute exports it.
#if defined(_WIN32)
#define FAKE_EXPORT __attribute__((dllexport))
#else
#define FAKE_EXPORT GF_EXPORT
#endif
// FAKE_NO_EXPORT: the entry under another name, so a host finds none.
#if defined(FAKE_NO_EXPORT)
#define FAKE_ENTRY GetOtherPluginInfo
#else
#define FAKE_ENTRY GetFilterPluginInfo
#endif
// FAKE_NEEDS_HELPER: the module imports from fake_helper.dll beside it.
#if defined(FAKE_NEEDS_HELPER)
extern "C" __declspec(dllimport) int FakeHelperValue();
extern "C" FAKE_EXPORT FilterPluginInfo* GF_CDECL FAKE_ENTRY() {
    info.nHost3C = FakeHelperValue();
    return &info;
}
#else
extern "C" FAKE_EXPORT FilterPluginInfo* GF_CDECL FAKE_ENTRY() { return &info; }
#endif
