// The DLL's entry point, found the way the Windows loader finds it: it
// returns success for every reason and leaves the module's data as it was.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin/module_fixture.h"

namespace {

using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

const IMAGE_NT_HEADERS32* Headers(HMODULE module) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

// Every writable byte of the loaded image, section by section.
std::vector<std::uint8_t> WritableData(HMODULE module) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const IMAGE_NT_HEADERS32* nt = Headers(module);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if ((section->Characteristics & IMAGE_SCN_MEM_WRITE) == 0) continue;
        const std::uint8_t* start = base + section->VirtualAddress;
        bytes.insert(bytes.end(), start, start + section->Misc.VirtualSize);
    }
    return bytes;
}

class DllEntry : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        module = GetModuleHandleA(GF_MODULE_PATH);
        ASSERT_NE(module, nullptr);
        const DWORD rva = Headers(module)->OptionalHeader.AddressOfEntryPoint;
        ASSERT_NE(rva, 0u) << "no entry point";
        entry = reinterpret_cast<Entry>(reinterpret_cast<std::uintptr_t>(module) + rva);
        // State a host would have left: a changed setting and a derived table.
        *info_->pSettingTable[0].pCurrentValue = 2200;
        ASSERT_EQ(info_->pfnRefresh(), 0);
        ASSERT_FALSE(WritableData(module).empty());
    }
    HMODULE module = nullptr;
    Entry entry = nullptr;
};

TEST_F(DllEntry, SucceedsForEveryReasonAndChangesNothing) {
    const struct {
        const char* name;
        DWORD reason;
        LPVOID reserved;
    } kCalls[] = {
        {"process attach, dynamic load", DLL_PROCESS_ATTACH, nullptr},
        {"process attach, static load", DLL_PROCESS_ATTACH, reinterpret_cast<LPVOID>(1)},
        {"thread attach", DLL_THREAD_ATTACH, nullptr},
        {"thread detach", DLL_THREAD_DETACH, nullptr},
        {"process detach, unload", DLL_PROCESS_DETACH, nullptr},
        {"process detach, process exit", DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1)},
        {"a reason this module does not know", 4, nullptr},
    };
    const std::vector<std::uint8_t> before = WritableData(module);
    const Table mapping = CurrentTable();
    for (const auto& call : kCalls) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(entry(module, call.reason, call.reserved), TRUE);
        EXPECT_EQ(WritableData(module), before);
    }
    EXPECT_EQ(CurrentTable(), mapping);
}

// The loader itself calls the entry on every thread the host starts and ends.
TEST_F(DllEntry, HostThreadsChangeNothing) {
    const std::vector<std::uint8_t> before = WritableData(module);
    for (int i = 0; i < 4; ++i) std::thread([] {}).join();
    EXPECT_EQ(WritableData(module), before);
}

}  // namespace
