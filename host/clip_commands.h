// The commands that read clips through ffmpeg, and what they share.
#pragma once

#include <cstdio>
#include <string>

#include "host/options.h"
#include "host/plugin_host.h"
#include "host/probe.h"

void RunFilter(PluginHost& host, const Options& options);
void RunPreview(PluginHost& host, const Options& options);

// "gammahost: note: ..." on standard error, unless --quiet.
void Note(const Options& options, const std::string& text);

// The planar format to decode the clip to, with a note when it is not the
// clip's own.
std::string DecodeFormatWithNote(const Options& options, const ClipInfo& clip);

// ffmpeg reads the clip twice and writes a file it seeks in: "-" is
// refused for both. Throws HostError(kExitUsage).
void RefuseStandardStreams(const Options& options);
