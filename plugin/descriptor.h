/*
 * Declares the one descriptor object, which descriptor.cpp defines and export.cpp hands out.
 */
#pragma once

#include "plugin/plugin_info.h"

extern FilterDescriptor g_FilterDescriptor;
