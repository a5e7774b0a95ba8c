#include "host/commands/module_step.h"

ModuleStep::ModuleStep(PluginHost& host, const PlanarLayout& layout)
    : host_(host), layout_(layout), packed_(PackedRowBytes(layout) * std::size_t(layout.height)) {}

void ModuleStep::Filter(std::uint8_t* planar) {
    // The switch is the host's: while it is off, frames pass untouched.
    if (!host_.enabled()) return;
    const auto rowBytes = static_cast<std::uint32_t>(PackedRowBytes(layout_));
    PackFrame(layout_, planar, packed_.data());
    host_.ProcessFrame(packed_.data(), rowBytes, layout_.height,
                       static_cast<std::int32_t>(rowBytes));
    UnpackLuma(layout_, packed_.data(), planar);
}
