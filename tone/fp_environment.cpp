#include "tone/fp_environment.h"

#if defined(__i386__) || defined(__x86_64__)

// Done by hand rather than through <fenv.h>: the MinGW runtime's
// fesetenv(FE_DFL_ENV) resets only the x87 unit and leaves the caller's
// MXCSR, unmasked exceptions and rounding mode included, in force.
namespace {
constexpr std::uint16_t kDefaultX87Control = 0x037F;  // all masked, 64-bit, nearest
constexpr std::uint32_t kDefaultMxcsr = 0x1F80;       // all masked, nearest, no FTZ/DAZ
}  // namespace

void EnterDefaultFpEnvironment(FpEnvironment* saved) {
    // fnstenv also masks every x87 exception, so nothing can trap between
    // here and the fldcw that sets the default control word.
    __asm__ volatile("fnstenv %0" : "=m"(saved->x87) : : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(saved->mxcsr) : : "memory");
    const std::uint16_t control = kDefaultX87Control;
    const std::uint32_t mxcsr = kDefaultMxcsr;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

void RestoreFpEnvironment(const FpEnvironment* saved) {
    __asm__ volatile("fldenv %0" : : "m"(saved->x87) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(saved->mxcsr) : "memory");
}

#else

void EnterDefaultFpEnvironment(FpEnvironment* saved) {
    std::fegetenv(&saved->env);
    std::fesetenv(FE_DFL_ENV);
}

void RestoreFpEnvironment(const FpEnvironment* saved) { std::fesetenv(&saved->env); }

#endif
