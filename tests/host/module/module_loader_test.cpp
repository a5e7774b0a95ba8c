/*
 * Builds small ELF and PE headers in memory and checks how DescribeModuleFile judges them for a
 * Windows or a native target of a given bitness. An empty description means that the file suits
 * the target; other texts say why it does not. The second test feeds such a description to
 * LoadFailureText, which joins it with the system's own message.
 */
#include "host/module/module_loader.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The first field says whether a Windows DLL is wanted, the second is the host's bitness.
constexpr LibraryTarget kWindows32{true, 32}, kPosix64{false, 64}, kPosix32{false, 32};

Bytes ElfHead(unsigned char elfClass) {
    Bytes head(64, 0);
    head[0] = 0x7F;
    head[1] = 'E';
    head[2] = 'L';
    head[3] = 'F';
    // Byte 4 is the class: 1 for 32-bit, 2 for 64-bit. The rest of the header stays zero.
    head[4] = elfClass;
    return head;
}

// A DOS header whose e_lfanew (at 0x3C) is lfanew, with a PE signature
// and file header at peOffset: the file header ends 24 bytes later.
Bytes PeHead(std::uint16_t machine, bool dll, std::uint32_t peOffset = 0x40,
             std::uint32_t lfanew = 0) {
    // The signature and file header take 24 bytes, so peOffset may be at most 0x68 for them to fit
    // in these 0x80 bytes.
    Bytes head(0x80, 0);
    head[0] = 'M';
    head[1] = 'Z';
    // Zero means "point at the header really written". A nonzero lfanew makes the pointer and the
    // signature disagree, as the bad-offset cases need.
    if (lfanew == 0) lfanew = peOffset;
    // Little-endian, whatever the host's byte order: 0x40 is stored as 40 00 00 00.
    for (int i = 0; i < 4; ++i) head[0x3C + i] = static_cast<unsigned char>(lfanew >> (8 * i));
    unsigned char* pe = head.data() + peOffset;
    pe[0] = 'P';
    pe[1] = 'E';
    // The machine field follows the four signature bytes, "PE" and two zeros.
    pe[4] = static_cast<unsigned char>(machine);
    pe[5] = static_cast<unsigned char>(machine >> 8);
    // The two values differ only in 0x2000, the flag that marks a DLL.
    const std::uint16_t characteristics = dll ? 0x2102 : 0x0102;
    // Characteristics is the last field of the 20-byte file header: 4 for the signature plus 18.
    pe[22] = static_cast<unsigned char>(characteristics);
    pe[23] = static_cast<unsigned char>(characteristics >> 8);
    return head;
}

Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(ModuleLoader, DescribesTheFileForEitherTarget) {
    const std::string notModule = "not a module at all";
    const std::string text = "not a module";
    // The size cases sit on exact edges. A PE header at 0x04 ends at 0x1C, so 0x40 bytes are
    // enough, while 0x3F loses the last byte of e_lfanew. A header at 0x40 ends at 0x58, so 0x57
    // is one byte short. Offset 0xFFFFFFF0 plus 24 wraps to 8 in 32 bits, so a bounds check done
    // in that width would let it through. Offset 0x48 is within the file but holds zeros instead
    // of a signature.
    const struct {
        const char* name;
        Bytes head;
        LibraryTarget target;
        std::string expected;
        // How many of the bytes the file holds, when fewer than all.
        std::size_t size = SIZE_MAX;
    } cases[] = {
        {"ELF 64 natively", ElfHead(2), kPosix64, ""},
        {"ELF 32 natively", ElfHead(1), kPosix64,
         "an ELF shared object (32-bit), and this host is 64-bit"},
        {"ELF 32 on a 32-bit system", ElfHead(1), kPosix32, ""},
        {"ELF 64 on a 32-bit system", ElfHead(2), kPosix32,
         "an ELF shared object (64-bit), and this host is 32-bit"},
        {"ELF on Windows", ElfHead(1), kWindows32, "an ELF shared object, not a Windows DLL"},
        {"i386 DLL on Windows", PeHead(0x14C, true), kWindows32, ""},
        {"i386 program on Windows", PeHead(0x14C, false), kWindows32,
         "a 32-bit Windows program, and this host loads 32-bit DLLs"},
        {"x64 DLL on Windows", PeHead(0x8664, true), kWindows32,
         "a 64-bit Windows DLL, and this host loads 32-bit DLLs"},
        {"ARM64 DLL on Windows", PeHead(0xAA64, true), kWindows32,
         "an ARM64 Windows DLL, and this host loads 32-bit DLLs"},
        {"ARM DLL on Windows", PeHead(0x1C4, true), kWindows32,
         "a Windows DLL for another processor, and this host loads 32-bit DLLs"},
        {"i386 DLL natively", PeHead(0x14C, true), kPosix64,
         "a 32-bit Windows DLL, not a shared object for this system"},
        {"x64 DLL natively", PeHead(0x8664, true), kPosix64,
         "a 64-bit Windows DLL, not a shared object for this system"},
        {"i386 DLL on a 32-bit system", PeHead(0x14C, true), kPosix32,
         "a 32-bit Windows DLL, not a shared object for this system"},
        {"x64 program natively", PeHead(0x8664, false), kPosix64,
         "a 64-bit Windows program, not a shared object for this system"},
        {"ARM64 DLL natively", PeHead(0xAA64, true), kPosix64,
         "an ARM64 Windows DLL, not a shared object for this system"},
        {"text natively", Bytes(text.begin(), text.end()), kPosix64, notModule},
        {"text on Windows", Bytes(text.begin(), text.end()), kWindows32, notModule},
        {"empty", Bytes(), kWindows32, notModule},
        {"ELF magic alone", Cut(ElfHead(2), 4), kPosix64, notModule},
        {"PE header inside the DOS header", PeHead(0x14C, true, 0x04), kWindows32, "", 0x40},
        {"DOS header cut short", PeHead(0x14C, true, 0x04), kWindows32, notModule, 0x3F},
        {"PE file header cut short", Cut(PeHead(0x14C, true), 0x57), kWindows32, notModule},
        {"PE file header whole", Cut(PeHead(0x14C, true), 0x58), kWindows32, ""},
        {"PE offset past the end", PeHead(0x14C, true, 0x40, 0xFFFFFFF0u), kWindows32, notModule},
        {"no PE signature there", PeHead(0x14C, true, 0x40, 0x48), kPosix64, notModule},
    };
    for (const auto& c : cases) {
        // SIZE_MAX selects the whole head. A smaller size is only what the function is told; the
        // buffer itself is not cut.
        const std::size_t size = c.size < c.head.size() ? c.size : c.head.size();
        EXPECT_EQ(DescribeModuleFile(c.head.data(), size, c.target), c.expected) << c.name;
    }
}

TEST(ModuleLoader, SaysWhyItDidNotLoad) {
    const std::string system = "The specified module could not be found. (error 126)";
    const std::string x64 = "a 64-bit Windows DLL, and this host loads 32-bit DLLs";
    // A known description wins over notFound: the last two rows expect the same text. Only with an
    // empty description does notFound matter, and with neither the system's message stands alone.
    const struct {
        std::string what;
        bool notFound;
        std::string expected;
    } cases[] = {
        {"", false, system},
        {"", true, "a DLL it needs is missing (" + system + ")"},
        {x64, false, "it is " + x64 + " (" + system + ")"},
        {x64, true, "it is " + x64 + " (" + system + ")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadFailureText(c.what, system, c.notFound), c.expected)
            << c.what << " " << c.notFound;
    }
}

}  // namespace
