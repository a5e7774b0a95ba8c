/*
 * Stops a command whose output is also one of the files it reads. RefuseSameFiles lists the
 * module, the settings file and the input with their identities, identifies the output in the same
 * way, and throws on the first match. Identities are compared rather than path strings, so
 * redirected standard streams take part too.
 */
#include "host/same_file_guard.h"

#include <string>
#include <vector>

#include "host/command_table.h"
#include "host/file_io.h"
#include "host/host_error.h"

namespace {

struct Named {
    std::string what;  // "the input path x.yuv"
    FileIdentity id;
};

Named Path(const std::string& what, const std::string& path) {
    return {what + " " + path, IdentifyPath(path)};
}

}  // namespace

void RefuseSameFiles(const Options& o) {
    std::vector<Named> read;
    read.push_back(Path("the loaded module", o.module));
    if (!o.settingsFile.empty() && !IsStandardStream(o.settingsFile))
        read.push_back(Path("the settings file", o.settingsFile));
    if (!o.input.empty() && !IsStandardStream(o.input))
        read.push_back(Path("the input path", o.input));
    else if (o.command != nullptr && o.command->name == "run")
        read.push_back({"standard input", IdentifyStream(stdin)});

    const bool toStandard = o.output.empty() || IsStandardStream(o.output);
    // Catches a redirection such as "run --input a.yuv > a.yuv", where the output has no name on
    // the command line.
    const Named written = toStandard ? Named{"standard output", IdentifyStream(stdout)}
                                     : Path("the output path", o.output);
    for (const Named& r : read) {
        if (SameRegularFile(written.id, r.id))
            throw HostError(kExitUsage, written.what + " is " + r.what +
                                            "; writing it would destroy what is read from it");
    }
}
