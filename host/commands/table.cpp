// gammahost table: the table as 256 lines "input output".
#include "host/commands/commands.h"

#include "host/commands/table_source.h"
#include "host/files/staged_write.h"

void RunTable(PluginHost& host, const Options& given) {
    Options options = given;
    // Copied out of the TableSource, which is a temporary here and ends with this statement, so a
    // reference to its table would dangle.
    const LumaTable m = ChooseTable(host, options, TableUse::kLoad).table();
    std::string out;
    for (int i = 0; i < 256; ++i) out += std::to_string(i) + " " + std::to_string(m[i]) + "\n";
    WriteText("", out);
}
