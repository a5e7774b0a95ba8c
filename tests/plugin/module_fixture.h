// A fresh load of the built module for each test.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "host/module/module_loader.h"
#include "host/module/plugin_host.h"
#include "plugin/plugin_info.h"
#include "tests/support/table.h"

class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = std::make_unique<LoadedModule>(GF_MODULE_PATH);
        // A failed ASSERT here makes GoogleTest skip the test body, so bodies can use info_
        // without a null check.
        ASSERT_TRUE(module_->loaded()) << module_->error();
        auto entry =
            reinterpret_cast<GetFilterPluginInfoEntry>(module_->Find("GetFilterPluginInfo"));
        ASSERT_NE(entry, nullptr);
        info_ = entry();
        ASSERT_NE(info_, nullptr);
    }
    void TearDown() override { module_.reset(); }

    Table CurrentTable() const { return ReadTable(*info_); }

    std::unique_ptr<LoadedModule> module_;
    // Comes from the module's export and is not freed here; not to be used once module_ is reset.
    FilterPluginInfo* info_ = nullptr;
};
