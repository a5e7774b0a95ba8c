// Prints the module's table for each line "GAMMA BLACK WHITE" read from
// standard input, 256 bytes a line, so that a test can compare many tables
// in one run. The values go straight into the settings' storage and one
// refresh derives the table, as a host does that writes a setting's value
// and then refreshes.
#include <cstdio>
#include <exception>
#include <string>

#include "host/files/staged_write.h"
#include "host/module/plugin_host.h"
#include "host/system/environment.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_tables MODULE < settings\n");
        return 2;
    }
    try {
        PluginHost host(argv[1]);
        const int gamma = host.FindRow("Gamma"), black = host.FindRow("BlackLevel"),
                  white = host.FindRow("WhiteLevel"), stored = host.FindRow("bUseStoredTable");
        *host.row(stored).pCurrentValue = 0;
        PrepareStandardStreams();
        StagedWrite out("");
        long g, b, w;
        while (std::scanf("%ld %ld %ld", &g, &b, &w) == 3) {
            *host.row(gamma).pCurrentValue = static_cast<std::int32_t>(g);
            *host.row(black).pCurrentValue = static_cast<std::int32_t>(b);
            *host.row(white).pCurrentValue = static_cast<std::int32_t>(w);
            host.Refresh();
            const LumaTable m = ReadTable(host.info());
            out.Write(m.data(), m.size());
        }
        out.Commit();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module_tables: %s\n", e.what());
        return 1;
    }
}
