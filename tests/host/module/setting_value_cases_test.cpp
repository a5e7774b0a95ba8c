// The shared setting-value cases, applied to the built module as --set
// applies them; the table editor page's links take the same texts.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/module/apply_settings.h"
#include "host/module/plugin_host.h"
#include "host/system/host_error.h"
#include "tests/support/case_fields.h"

namespace {

struct Case {
    int line;
    std::string name, key, text, value, words;
};

std::vector<Case> ReadCases() {
    std::vector<Case> cases;
    for (const auto& [n, f] : ReadCaseLines(GF_SETTING_VALUE_CASES, 5))
        cases.push_back({n, f[0], f[1], f[2], f[3], f[4]});
    return cases;
}

std::string Joined(const std::vector<std::string>& notes) {
    std::string all;
    for (const std::string& n : notes) all += n + "\n";
    return all;
}

TEST(SettingValueCases, AsSetTakesThem) {
    const std::vector<Case> cases = ReadCases();
    ASSERT_GE(cases.size(), 20u) << "cannot read " << GF_SETTING_VALUE_CASES;
    PluginHost host(GF_MODULE_PATH);
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.name);
        // Each case from the same start, black first as a host sets them.
        ApplySettings(host, {"", {{"Gamma", "1300"}, {"BlackLevel", "0"}, {"WhiteLevel", "255"}}});
        try {
            const std::vector<std::string> notes = ApplySettings(host, {"", {{c.key, c.text}}});
            ASSERT_NE(c.value, "-") << "taken as " << host.Value(host.RowOrThrow(c.key));
            EXPECT_EQ(std::to_string(host.Value(host.RowOrThrow(c.key))), c.value);
            if (c.words == "-")
                EXPECT_TRUE(notes.empty()) << Joined(notes);
            else
                EXPECT_NE(Joined(notes).find(c.words), std::string::npos) << Joined(notes);
        } catch (const HostError& e) {
            EXPECT_EQ(c.value, "-") << e.what();
            EXPECT_EQ(e.code(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

// Every KEY=VALUE that a note or a refusal of --set advises is itself
// taken, for every whole number the Gamma row holds.
TEST(SettingValueCases, AdviceNamesOnlyValuesThatAreTaken) {
    PluginHost host(GF_MODULE_PATH);
    const std::regex advised("Gamma=[-+0-9.]+");
    for (int n = 0; n <= 3000; ++n) {
        const std::string given = "Gamma=" + std::to_string(n);
        std::string said;
        try {
            said = Joined(ApplySettings(host, {"", {{"Gamma", std::to_string(n)}}}));
        } catch (const HostError& e) {
            said = e.what();
        }
        for (std::sregex_iterator m(said.begin(), said.end(), advised), end; m != end; ++m) {
            const std::string kv = m->str();
            if (kv == given) continue;
            SCOPED_TRACE(given + " advises " + kv);
            EXPECT_NO_THROW(ApplySettings(host, {"", {{"Gamma", kv.substr(6)}}}));
        }
    }
}

}  // namespace
