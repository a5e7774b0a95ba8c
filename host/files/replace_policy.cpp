/*
 * Remembers, for the whole process, which existing files may be overwritten. DecideReplacing fills
 * one shared record from the mode or from the user's answers, and MayReplace looks paths up in it
 * later; until a decision is made, it answers no.
 */
#include "host/files/replace_policy.h"

#include <set>

#include "host/system/environment.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

struct Decided {
    bool all = false;
    std::set<std::string> files;  // absolute, links followed
};

Decided& State() {
    static Decided decided;
    return decided;
}

// A link and its target come to one key, and so do a relative and an absolute name, so a yes given
// for one holds for the other.
std::string Key(const std::string& path) { return AbsolutePath(LinkTarget(path)); }

}  // namespace

void DecideReplacing(const std::vector<std::string>& names, Replace mode) {
    Decided& decided = State();
    decided = {};
    decided.all = mode == Replace::kYes;
    if (decided.all) return;
    for (const std::string& name : names) {
        if (IsStandardStream(name) || IsDevicePath(name) ||
            IdentifyPath(name).kind != FileIdentity::kRegular)
            continue;
        if (mode == Replace::kNo)
            throw HostError(kExitUsage, "File '" + name + "' already exists; -n keeps it");
        const Answer answer =
            AskOnTerminal("File '" + name + "' already exists. Overwrite? [y/N] ");
        if (answer == Answer::kYes) {
            decided.files.insert(Key(name));
            continue;
        }
        throw HostError(kExitUsage,
                        "File '" + name + "' already exists; " +
                            (answer == Answer::kNo ? "not replaced" : "-y replaces it"));
    }
}

bool MayReplace(const std::string& path) {
    const Decided& decided = State();
    return decided.all || decided.files.count(Key(path)) != 0;
}
