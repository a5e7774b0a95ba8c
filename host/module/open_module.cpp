#include "host/module/open_module.h"

#include "host/module/stored_table_note.h"
#include "host/system/console.h"

std::unique_ptr<PluginHost> OpenModule(const std::string& path, const SettingsRequest& settings,
                                       bool switchFilterOn) {
    auto host = std::make_unique<PluginHost>(path);
    if (switchFilterOn) host->SetEnabled(true);
    for (const std::string& note : ApplySettings(*host, settings)) Note(note);
    if (StoredTableOn(*host)) {
        const StoredTableSource source = ExplainStoredTable();
        Note("the stored table is read from " + source.file);
        if (!source.problem.empty()) Warn(source.file + " cannot give a table: " + source.problem);
    }
    // Before the first frame the table must be derived: until then it is
    // all zero.
    host->Refresh();
    return host;
}
