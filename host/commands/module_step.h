#pragma once

#include <cstdint>
#include <vector>

#include "host/media/planar_frame.h"
#include "host/module/plugin_host.h"

// One planar frame through the module as a host hands it over: packed to
// 4:2:2, filtered, and its luma put back; its chroma is untouched. Nothing
// happens while the filter is switched off.
class ModuleStep {
  public:
    ModuleStep(PluginHost& host, const PlanarLayout& layout);
    void Filter(std::uint8_t* planar);

  private:
    PluginHost& host_;
    PlanarLayout layout_;
    std::vector<std::uint8_t> packed_;
};
