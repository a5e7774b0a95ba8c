// A table made outside the module, put into it through its stored-table
// path exactly as a user's gamma.ini would be.
#pragma once

#include <filesystem>
#include <string>

#include "host/module/plugin_host.h"

// gamma.ini's text for a table: section "Gamma", keys "0" to "255".
std::string StoredTableText(const LumaTable& table);

// Writes the table as gamma.ini into a private directory, switches the
// module's stored table on with that directory current (the user's current
// directory is neither read nor written), and compares the module's table
// with the table. Throws HostError(kExitData) at the first entry that
// differs; the module then holds the table it loaded.
void LoadThroughStoredTable(PluginHost& host, const LumaTable& table);

// The two halves of that, for a caller that keeps the directory current
// for longer: the table as gamma.ini in dir, and then, with dir current,
// the stored table switched on and its table compared with the one given.
void WriteStoredTable(const std::filesystem::path& dir, const LumaTable& table);
void SwitchToStoredTable(PluginHost& host, const LumaTable& table);
