/*
 * Defines the shared lookup table, constant-initialised so it is ready before dynamic initialisers
 * run.
 */
#include "tone/gamma_table.h"

constinit LumaTable GammaTable = {};
