/*
 * Builds candidate paths from the program's folder and takes the first that is a regular file.
 * When there is none, the error depends on whether there was a folder to look in.
 */
#include "host/module/installed_module.h"

#include "host/system/dynamic_library.h"
#include "host/system/environment.h"
#include "host/system/file_identity.h"
#include "host/system/host_error.h"

std::vector<std::string> InstalledModulePlaces(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    const std::string file = std::string("GammaFilter") + kLibrarySuffix;
    std::vector<std::string> places = {JoinPath(programFolder, file)};
#if defined(GF_MODULE_DIR_IN_PREFIX)
    // Only a program installed in PREFIX/bin has the install's module folder.
    const auto slash = programFolder.find_last_of("/\\");
    // "/usr/local/bin" gives the prefix "/usr/local", to which the module folder is added. "/bin"
    // is passed over, since its only slash is at 0 and the prefix would be empty.
    if (slash != std::string::npos && slash != 0 && programFolder.substr(slash + 1) == "bin") {
        std::string folder = programFolder.substr(0, slash);
        for (char c : std::string("/") + GF_MODULE_DIR_IN_PREFIX)
            folder += c == '/' ? kDirectorySeparator : c;
        places.push_back(JoinPath(folder, file));
    }
#endif
    return places;
}

std::string FindInstalledModule() {
    const std::vector<std::string> places = InstalledModulePlaces(ProgramFolder());
    std::string looked;
    for (const std::string& place : places) {
        // A directory of that name does not count, and the search goes on.
        if (IdentifyPath(place).kind == FileIdentity::kRegular) return place;
        looked += (looked.empty() ? "" : " or ") + place;
    }
    // Nothing was looked at, which happens when the program's folder is empty.
    if (looked.empty())
        throw HostError(kExitModule,
                        "no module given, and the folder of gammahost is not known to look for "
                        "the one installed with it; name one with --module FILE");
    throw HostError(kExitModule,
                    "no module given, and none is installed with gammahost (looked for " + looked +
                        "); name one with --module FILE");
}
