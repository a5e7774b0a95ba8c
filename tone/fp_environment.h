// The curve must come out the same whatever floating-point state the host
// left behind: a DLL inherits the caller's x87 control word and MXCSR, and
// hosts change precision, rounding and exception masks. These two calls
// save the caller's whole state, switch to the default one and put the
// caller's back, status flags included.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
struct FpEnvironment {
    std::uint8_t x87[28];  // fnstenv image: control, status and tag words
    std::uint32_t mxcsr;
};
#else
#include <cfenv>
struct FpEnvironment {
    std::fenv_t env;
};
#endif

// Saves the current state into *saved and enters the default one: round to
// nearest, x87 at full precision, every exception masked, no flush to zero,
// no flags raised.
void EnterDefaultFpEnvironment(FpEnvironment* saved);

// Puts back a state saved by EnterDefaultFpEnvironment.
void RestoreFpEnvironment(const FpEnvironment* saved);
