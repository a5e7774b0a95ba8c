#pragma once

#include "host/commands/options.h"
#include "host/module/plugin_host.h"

// One function per command, each in its file of that name.

// Each command with its host ready: module loaded, settings applied, table
// refreshed. Output goes to standard output or options.output.
void RunInfo(PluginHost& host, const Options& options);
void RunTable(PluginHost& host, const Options& options);
void RunIni(PluginHost& host, const Options& options);
void RunPlot(PluginHost& host, const Options& options);
void RunFrames(PluginHost& host, const Options& options);
void RunBench(PluginHost& host, const Options& options);
void RunFilter(PluginHost& host, const Options& options);
void RunPreview(PluginHost& host, const Options& options);
// Each clip through filter, run as a child process of its own.
void RunBatch(PluginHost& host, const Options& options);
// Needs no module unless --plot is given.
void RunLevels(const Options& options);
