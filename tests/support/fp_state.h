// Reads and sets the x87 and SSE floating-point state directly, as a host
// that changed it would have left it.
#pragma once

#include <cstdint>
#include <cstring>

struct FpState {
    std::uint16_t x87Control;
    std::uint16_t x87Status;
    std::uint32_t mxcsr;

    bool operator==(const FpState&) const = default;
};

inline FpState ReadFpState() {
    FpState s{};
    __asm__ volatile("fnstcw %0" : "=m"(s.x87Control));
    __asm__ volatile("fnstsw %0" : "=m"(s.x87Status));
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
    return s;
}

// Loads the control words and the x87 status flags. Flags of unmasked
// exceptions must not be set here, or the next x87 instruction traps.
inline void LoadFpState(const FpState& s) {
    std::uint8_t env[28];
    __asm__ volatile("fnstenv %0" : "=m"(env));
    std::memcpy(env + 0, &s.x87Control, 2);
    std::memcpy(env + 4, &s.x87Status, 2);
    __asm__ volatile("fldenv %0" : : "m"(env) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(s.mxcsr) : "memory");
}

constexpr FpState kDefaultFpState{0x037F, 0x0000, 0x1F80};
