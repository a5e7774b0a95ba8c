#include "host/cli/dispatch.h"

#include <memory>

#include "host/files/replace_policy.h"
#include "host/files/same_file_guard.h"
#include "host/module/installed_module.h"
#include "host/module/open_module.h"
#include "host/module/stored_table_note.h"
#include "host/system/console.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

namespace {

// The files the row says the command reads and writes, named as the user
// gave them.
FileRoles RolesOf(const CommandEntry& c, const Options& o) {
    FileRoles roles;
    for (FileRole r : c.reads) {
        switch (r) {
            case FileRole::kModule:
                if (!o.module.empty()) roles.reads.push_back({"the loaded module", o.module});
                break;
            case FileRole::kSettings:
                if (!o.settings.file.empty())
                    roles.reads.push_back({"the settings file", o.settings.file});
                break;
            case FileRole::kInput:
                if (!o.input.empty() || c.defaultsToStandardInput)
                    roles.reads.push_back({"the input path", o.input.empty() ? "-" : o.input});
                break;
            case FileRole::kCurves:
                if (!o.curvesFile.empty()) roles.reads.push_back({"the curves file", o.curvesFile});
                break;
            default:
                break;
        }
    }
    for (FileRole r : c.writes) {
        if (r == FileRole::kOutput)
            roles.writes.push_back({"the output path", o.output.empty() ? "-" : o.output});
        else if (r == FileRole::kPlot && !o.plot.empty())
            roles.writes.push_back({"the plot path", o.plot});
    }
    return roles;
}

}  // namespace

void RunCommand(const CommandEntry& command, const Options& given) {
    SetQuiet(given.quiet);
    Options options = given;
    // Found before the files are compared, so that the default module is
    // guarded as a named one is.
    if (command.module == ModuleUse::kLoaded && options.module.empty())
        options.module = FindInstalledModule();
    const FileRoles roles = RolesOf(command, options);
    RefuseSameFiles(roles);
    // Asked once every refusal of a file read as written has had its say.
    std::vector<std::string> written;
    std::string interrupted = "interrupted";
    for (const RoleFile& w : roles.writes) {
        written.push_back(w.path);
        if (IsStandardStream(w.path) || IdentifyPath(w.path).kind == FileIdentity::kOther) continue;
        interrupted += "; " + w.path +
                       (IdentifyPath(w.path).kind == FileIdentity::kRegular ? " left as it was"
                                                                            : " not written");
    }
    SetInterruptMessage(interrupted);
    if (command.module == ModuleUse::kNone) {
        DecideReplacing(written, options.replace);
        command.run(nullptr, options);
        return;
    }
    // With the stored table on, the module reads gamma.ini from the current
    // directory: a command must not write over it. Whether it is on is
    // known once the settings are applied; the files are compared before
    // the module has had the file open.
    FileRoles stored = RolesOf(command, options);
    stored.reads = {{"the stored table", StoredTablePath()}};
    const std::string overStored = SameFileProblem(stored);
    const std::unique_ptr<PluginHost> host =
        OpenModule(options.module, options.settings, command.switchesFilterOn);
    if (!overStored.empty() && StoredTableOn(*host)) throw HostError(kExitUsage, overStored);
    DecideReplacing(written, options.replace);
    command.run(host.get(), options);
}
