/*
 * Hands a table to the module through a file in the current directory, then checks what the module
 * made of it. The order is fixed: write the file, make its directory current, switch the setting
 * on and refresh, then read the table back by filtering a ramp.
 */
#include "host/module/stored_table.h"

#include <cstdio>

#include "host/module/setting_keys.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "host/system/private_directory.h"
#include "tone/stored_table_file.h"

std::string StoredTableText(const LumaTable& table) {
    std::string out = std::string("[") + kStoredTableSection + "]\r\n";
    for (int i = 0; i < 256; ++i)
        out += std::to_string(i) + "=" + std::to_string(table[i]) + "\r\n";
    return out;
}

void WriteStoredTable(const std::filesystem::path& dir, const LumaTable& table) {
    const std::string text = StoredTableText(table);
    const std::u8string path = (dir / kStoredTableFile).u8string();
    // Binary mode keeps the text's own \r\n line ends unchanged.
    std::FILE* out = OpenFile(std::string(path.begin(), path.end()), "wb");
    bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Buffered bytes may reach the disk only at the close, so a failure there counts as a failed
    // write.
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written)
        throw HostError(
            kExitData, std::string("cannot write ") + kStoredTableFile + " for the module to load");
}

void SwitchToStoredTable(PluginHost& host, const LumaTable& table) {
    host.Apply(host.RowOrThrow(kUseStoredTableKey), 1);
    host.Refresh();
    const LumaTable loaded = ReadTable(host.info());
    for (int i = 0; i < 256; ++i) {
        if (loaded[i] != table[i])
            throw HostError(kExitData, "the module loaded " + std::string(kStoredTableFile) +
                                           " as " + std::to_string(loaded[i]) + " for input " +
                                           std::to_string(i) + ", not " + std::to_string(table[i]));
    }
}

void LoadThroughStoredTable(PluginHost& host, const LumaTable& table) {
    const PrivateDirectory dir;
    WriteStoredTable(dir.path(), table);
    // Locals are destroyed in reverse order, so this scope ends before the directory object does,
    // also when the comparison throws.
    const CurrentDirectoryScope inside(dir.path());
    SwitchToStoredTable(host, table);
}
