/*
 * Hands out a pointer into static data, so the caller must not free it.
 */
#include "plugin/descriptor.h"

extern "C" FilterPluginInfo* GF_CDECL GetFilterPluginInfo() { return &g_FilterDescriptor.header; }
