// A module made ready as a host makes it before the first frame.
#pragma once

#include <memory>
#include <string>

#include "host/module/apply_settings.h"
#include "host/module/plugin_host.h"

// Loads the module, switches the filter on where asked, applies the
// settings with a note for each value worth one, says where a stored
// table comes from when it is on, and refreshes the table.
std::unique_ptr<PluginHost> OpenModule(const std::string& path, const SettingsRequest& settings,
                                       bool switchFilterOn);
