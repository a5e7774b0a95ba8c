// The host side of the plug-in contract: loads the module by path, reads
// and checks its descriptor, applies settings, refreshes and filters
// frames. All calls into the plug-in go through here, one at a time, on the
// calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/module/module_loader.h"
#include "host/tables/luma_table.h"
#include "plugin/plugin_info.h"

// The frame record a host hands to the frame entry, for one image of
// `rows` rows `pitch` bytes apart.
FrameInfo MakeFrameInfo(FrameImage* image, std::uint32_t rowBytes, std::int32_t rows,
                        std::int32_t pitch);

// A module's current table, read the only way a host can: by filtering a
// frame that holds every value.
LumaTable ReadTable(const FilterPluginInfo& info);

class PluginHost {
  public:
    // Throws HostError when the module cannot be loaded, has no
    // GetFilterPluginInfo, or its descriptor is not the one this host knows.
    explicit PluginHost(const std::string& modulePath);

    const FilterPluginInfo& info() const { return *info_; }
    // The full path of the module loaded.
    const std::string& modulePath() const { return module_->path(); }
    const FilterSetting& row(int index) const { return info_->pSettingTable[index]; }

    // The row with this key, or -1. Keys match without regard to case, as
    // a host's settings file matches them.
    int FindRow(const std::string& key) const;
    // The row with this key; throws HostError listing the known keys.
    int RowOrThrow(const std::string& key) const;
    // "Gamma, bUseStoredTable, ...": every row's key, in row order.
    std::string KnownKeys() const;

    // Through the row's change handler, or into its storage where it has none.
    void Apply(int row, std::int32_t value);

    std::int32_t Value(int row) const { return *info_->pSettingTable[row].pCurrentValue; }
    bool enabled() const { return info_->bEnabled != 0; }
    void SetEnabled(bool on);

    void Refresh();

    // Filters one frame of packed 4:2:2 in place.
    void ProcessFrame(std::uint8_t* pixels, std::uint32_t rowBytes, std::int32_t rows,
                      std::int32_t pitch);

  private:
    std::unique_ptr<LoadedModule> module_;
    FilterPluginInfo* info_ = nullptr;
};

// Whether the module's table comes from its stored table (the
// bUseStoredTable switch is on), rather than the curve.
bool StoredTableOn(const PluginHost& host);
