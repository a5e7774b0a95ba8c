// A fresh load of the built module for each test, and its mapping read back
// the only way a host can: by filtering a frame that holds every value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "host/module_loader.h"
#include "plugin/plugin_info.h"

using Table = std::array<std::uint8_t, 256>;

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = std::make_unique<LoadedModule>(GF_MODULE_PATH);
        ASSERT_TRUE(module_->loaded()) << module_->error();
        auto entry = reinterpret_cast<GetFilterPluginInfoEntry>(module_->Find("GetFilterPluginInfo"));
        ASSERT_NE(entry, nullptr);
        info_ = entry();
        ASSERT_NE(info_, nullptr);
    }
    void TearDown() override { module_.reset(); }

    Table Mapping() const {
        std::uint8_t ramp[512];
        for (int i = 0; i < 256; ++i) {
            ramp[2 * i] = static_cast<std::uint8_t>(i);
            ramp[2 * i + 1] = 0x80;
        }
        FrameImage image{ramp};
        FrameInfo frame{};
        frame.pImage = &image;
        frame.nRowBytes = sizeof ramp;
        frame.nRows = 1;
        frame.nPitch = sizeof ramp;
        EXPECT_EQ(info_->pfnProcessFrame(&frame), 1000);
        Table t;
        for (int i = 0; i < 256; ++i) t[i] = ramp[2 * i];
        return t;
    }

    std::unique_ptr<LoadedModule> module_;
    FilterPluginInfo* info_ = nullptr;
};
