/*
 * Loads a plug-in, checks its descriptor once, then drives it through the descriptor's settings
 * rows and function pointers. The constructor refuses a wrong row count, incomplete rows and null
 * entry points, so the later methods index rows and call through without testing again. info_ is
 * the pointer the module returned, so it may be used only while module_ keeps the library loaded.
 * Settings are applied first and Refresh called after them, before frames are filtered.
 */
#include "host/module/plugin_host.h"

#include "host/module/setting_keys.h"
#include "host/system/host_error.h"

namespace {

// Folds only A to Z, whatever the locale. The loop ends with the shorter key, so the last test
// must see both ended: "Gam" does not match "Gamma".
bool SameKey(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

PluginHost::PluginHost(const std::string& modulePath)
    : module_(std::make_unique<LoadedModule>(modulePath)) {
    // A throw from here on still destroys module_, which is already built, and so unloads the
    // library.
    if (!module_->loaded())
        throw HostError(kExitModule, "cannot load module " + modulePath + ": " + module_->error());
    auto entry = reinterpret_cast<GetFilterPluginInfoEntry>(module_->Find("GetFilterPluginInfo"));
    if (entry == nullptr)
        throw HostError(kExitModule, modulePath + " does not export GetFilterPluginInfo");
    info_ = entry();
    if (info_ == nullptr)
        throw HostError(kExitModule, modulePath + ": GetFilterPluginInfo returned no descriptor");
    // Checked before the fields after it, because a descriptor of another size may lay them out
    // differently.
    if (info_->nHeaderBytes != kHeaderBytes)
        throw HostError(kExitModule, modulePath + ": descriptor header of " +
                                         std::to_string(info_->nHeaderBytes) +
                                         " bytes, this host knows " + std::to_string(kHeaderBytes));
    if (info_->nSettingCount != kSettingCount || info_->pSettingTable == nullptr)
        throw HostError(kExitModule,
                        modulePath + ": descriptor with " + std::to_string(info_->nSettingCount) +
                            " settings, this host knows " + std::to_string(kSettingCount));
    if (info_->pfnProcessFrame == nullptr || info_->pfnRefresh == nullptr)
        throw HostError(kExitModule, modulePath + ": descriptor without a frame or refresh entry");
    for (int r = 0; r < kSettingCount; ++r) {
        const FilterSetting& s = info_->pSettingTable[r];
        // The message gives the row's number, counted from 1, because the key itself may be the
        // null one.
        if (s.pCurrentValue == nullptr || s.pszKey == nullptr || s.pszLabel == nullptr)
            throw HostError(kExitModule,
                            modulePath + ": setting " + std::to_string(r + 1) + " is incomplete");
    }
}

int PluginHost::FindRow(const std::string& key) const {
    for (int r = 0; r < kSettingCount; ++r) {
        if (SameKey(key, row(r).pszKey)) return r;
    }
    return -1;
}

int PluginHost::RowOrThrow(const std::string& key) const {
    const int r = FindRow(key);
    if (r >= 0) return r;
    throw HostError(kExitUsage, "unknown setting \"" + key + "\" (known: " + KnownKeys() + ")");
}

std::string PluginHost::KnownKeys() const {
    std::string known;
    for (int i = 0; i < kSettingCount; ++i) known += (i ? ", " : "") + std::string(row(i).pszKey);
    return known;
}

// A change handler replaces the direct write, so what ends up stored is up to the handler. Neither
// the index nor the value's range is checked here.
void PluginHost::Apply(int index, std::int32_t value) {
    FilterSetting& s = info_->pSettingTable[index];
    if (s.pfnChangeHandler != nullptr)
        s.pfnChangeHandler(value);
    else
        *s.pCurrentValue = value;
}

void PluginHost::SetEnabled(bool on) {
    for (int r = 0; r < kSettingCount; ++r) {
        // The row is recognised by the address of its storage, not by its key, so a change handler
        // on it still runs. Only when no row shares bEnabled is the flag written directly.
        if (row(r).pCurrentValue == &info_->bEnabled) {
            Apply(r, on ? 1 : 0);
            return;
        }
    }
    info_->bEnabled = on ? 1 : 0;
}

void PluginHost::Refresh() { info_->pfnRefresh(); }

void PluginHost::ProcessFrame(std::uint8_t* pixels, std::uint32_t rowBytes, std::int32_t rows,
                              std::int32_t pitch) {
    // Both records live on this stack frame and are valid only during the call.
    FrameImage image{pixels};
    const FrameInfo frame = MakeFrameInfo(&image, rowBytes, rows, pitch);
    info_->pfnProcessFrame(&frame);
}

// Builds one row of 256 two-byte samples, with the luma value i at byte 2 * i and a neutral chroma
// 0x80 after it. Filtering works in place, so afterwards the byte at 2 * i is the output for input
// i: the entry for 16 is read from ramp[32].
LumaTable ReadTable(const FilterPluginInfo& info) {
    std::uint8_t ramp[512];
    for (int i = 0; i < 256; ++i) {
        ramp[2 * i] = static_cast<std::uint8_t>(i);
        ramp[2 * i + 1] = 0x80;
    }
    FrameImage image{ramp};
    const FrameInfo frame = MakeFrameInfo(&image, sizeof ramp, 1, sizeof ramp);
    info.pfnProcessFrame(&frame);
    LumaTable m;
    for (int i = 0; i < 256; ++i) m[i] = ramp[2 * i];
    return m;
}

FrameInfo MakeFrameInfo(FrameImage* image, std::uint32_t rowBytes, std::int32_t rows,
                        std::int32_t pitch) {
    // The braces zero any field that is not set below.
    FrameInfo frame{};
    frame.pImage = image;
    frame.nRowBytes = rowBytes;
    frame.nRows = rows;
    frame.nPitch = pitch;
    return frame;
}

bool StoredTableOn(const PluginHost& host) {
    const int row = host.FindRow(kUseStoredTableKey);
    // A module without the row counts as off; the test for -1 must come first, since Value indexes
    // the table unchecked.
    return row >= 0 && host.Value(row) != 0;
}
