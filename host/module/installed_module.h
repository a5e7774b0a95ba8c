// The module installed with gammahost, used when no --module names one:
// found from the program's own folder, never from the current directory.
#pragma once

#include <string>
#include <vector>

// Where it may be, in the order looked at: GammaFilter.dll or .so beside
// the program (the release zip, the build tree), then, for a program in
// PREFIX/bin, the module folder `make install` fills (PREFIX/lib/gamma-filter).
// Empty when the program's folder is not known.
std::vector<std::string> InstalledModulePlaces(const std::string& programFolder);

// The first of those that is a file; throws HostError(kExitModule) saying
// where it looked and how to name a module.
std::string FindInstalledModule();
