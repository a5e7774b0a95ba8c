#include "host/cli/command_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/cli/help.h"
#include "host/cli/parse_options.h"

namespace {

// A command that names an option, a group or a positional argument the
// parser does not know would fail only when someone used it.
TEST(CommandTable, EveryNameItUsesExists) {
    for (const CommandEntry& c : Commands()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(FindCommand(c.name), &c);
        EXPECT_NE(c.run, nullptr);
        for (std::string_view n : c.options) {
            bool known = FindOption(n) != nullptr;
            for (const OptionEntry& o : OptionTable()) known = known || o.group == n;
            EXPECT_TRUE(known) << n;
        }
        for (std::string_view r : c.required) {
            const OptionEntry* o = FindOption(r);
            ASSERT_NE(o, nullptr) << r;
            EXPECT_TRUE(Takes(c, *o)) << r;
            EXPECT_FALSE(o->value.empty()) << r << " is a flag";
        }
        bool optional = false;
        for (std::string_view p : c.positionals) {
            const bool thisOptional = p.front() == '[';
            EXPECT_FALSE(optional && !thisOptional) << p << " follows an optional one";
            optional = optional || thisOptional;
        }
        // Every positional argument has a home: a full line parses.
        std::vector<std::string> line{std::string(c.name)};
        for (std::size_t i = 0; i < c.positionals.size(); ++i)
            line.push_back("p" + std::to_string(i));
        for (std::string_view r : c.required) {
            line.push_back(std::string(r));
            line.push_back(r == "--size" ? "8x2" : "v");
        }
        if (c.encoderOptions) line.insert(line.end(), {"--", "-c:v", "ffv1"});
        EXPECT_NO_THROW(ParseCommandLine(line));
        EXPECT_NE(CommandHelp(c).find(UsageLine(c)), std::string::npos);
    }
    for (const OptionEntry& o : OptionTable()) EXPECT_NE(o.store, nullptr) << o.name;
}

// The rules name options and groups the command takes: a rule about an
// option it cannot be given would never fire.
TEST(CommandTable, RulesNameWhatTheCommandTakes) {
    for (const CommandEntry& c : Commands()) {
        SCOPED_TRACE(std::string(c.name));
        for (const OptionRule& rule : c.rules) {
            std::vector<std::string_view> names = rule.others;
            names.push_back(rule.option);
            for (std::string_view n : names) {
                bool taken = false;
                for (std::string_view o : c.options) taken = taken || o == n;
                EXPECT_TRUE(taken) << n;
            }
            EXPECT_FALSE(rule.message.empty());
        }
    }
}

// Each command's help says what its row says: every option it takes on a
// line of its own, a required one as required and never with what holds
// without it (plot's --output once promised standard output).
TEST(CommandTable, HelpSaysWhatTheRowSays) {
    for (const CommandEntry& c : Commands()) {
        SCOPED_TRACE(std::string(c.name));
        const std::string help = CommandHelp(c);
        for (const OptionEntry& o : OptionTable()) {
            if (o.name == "--help") continue;
            const std::string head = "\n  " + std::string(o.name) + " ";
            const auto at = help.find(head);
            EXPECT_EQ(at != std::string::npos, Takes(c, o)) << o.name;
            if (at == std::string::npos) continue;
            const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
            const bool required = line.find("(required)") != std::string::npos;
            EXPECT_EQ(required, Requires(c, o)) << line;
            EXPECT_EQ(line.find("when not given") != std::string::npos,
                      !required && !AbsentMeaning(c, o).empty())
                << line;
        }
    }
    const std::string plot = CommandHelp(*FindCommand("plot"));
    EXPECT_EQ(plot.find("standard output"), std::string::npos) << plot;
    EXPECT_NE(CommandHelp(*FindCommand("bench")).find("200 when not given"), std::string::npos);
}

}  // namespace
