/*
 * Hands a table to the module by way of a gamma.ini and proves that it arrived. The file is
 * written and closed in a private directory, the module is refreshed while that is the current
 * directory, and the mapping it then reports is compared entry by entry.
 */
#include "host/stored_table_check.h"

#include <cstdio>

#include "host/file_io.h"
#include "host/host_error.h"
#include "host/private_directory.h"

std::string StoredTableText(const Mapping& table) {
    std::string out = "[Gamma]\r\n";
    // One line per input; a table that sends 16 to 20 gets "16=20".
    for (int i = 0; i < 256; ++i)
        out += std::to_string(i) + "=" + std::to_string(table[i]) + "\r\n";
    return out;
}

void LoadThroughStoredTable(PluginHost& host, const Mapping& table) {
    const PrivateDirectory dir;
    {
        const std::string text = StoredTableText(table);
        const std::u8string path = (dir.path() / "gamma.ini").u8string();
        // Binary mode keeps the line ends as built; text mode on Windows would write a second
        // carriage return.
        std::FILE* out = OpenFile(std::string(path.begin(), path.end()), "wb");
        bool written =
            out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        // Closed even after a failed write, and the result counts, because buffered bytes may
        // reach the disk only here.
        if (out != nullptr && std::fclose(out) != 0) written = false;
        if (!written) throw HostError(kExitData, "cannot write gamma.ini for the module to load");
    }
    {
        const CurrentDirectoryScope inside(dir.path());
        // The switch must be on before Refresh, and both run inside the directory that holds the
        // file. Nothing here turns the switch off again.
        host.Apply(host.RowOrThrow("bUseStoredTable"), 1);
        host.Refresh();
    }
    const Mapping loaded = ReadMapping(host.info());
    for (int i = 0; i < 256; ++i) {
        if (loaded[i] != table[i])
            throw HostError(kExitData, "the module loaded gamma.ini as " +
                                           std::to_string(loaded[i]) + " for input " +
                                           std::to_string(i) + ", not " + std::to_string(table[i]));
    }
}
