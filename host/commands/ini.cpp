// gammahost ini: the table as a gamma.ini.
#include "host/commands/commands.h"

#include "host/commands/table_source.h"
#include "host/files/staged_write.h"
#include "host/module/stored_table.h"

void RunIni(PluginHost& host, const Options& given) {
    Options options = given;
    // A table from key points is checked through the module before a byte
    // of the output is written.
    WriteText(options.output, StoredTableText(ChooseTable(host, options, TableUse::kLoad).table()));
}
