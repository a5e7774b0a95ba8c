/*
 * Checks the text of a batch report, from the escaping of one string, through the JSON line for
 * one clip, to the file that such lines are appended to. The last test compares the file's bytes
 * with ReportLine, whose exact form the test before it pins down.
 */
#include "host/commands/batch_report.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

TEST(BatchReport, JsonStrings) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain/a.mp4", "\"plain/a.mp4\""},
        {"C:\\clips\\\"q\".mp4", "\"C:\\\\clips\\\\\\\"q\\\".mp4\""},
        {"tab\there\nline", "\"tab\\u0009here\\u000aline\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        // Bytes that are not UTF-8: a lone continuation, an overlong '/', a cut sequence.
        {"a\x80z", "\"a\\ufffdz\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"end\xe2\x82", "\"end\\ufffd\\ufffd\""},
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json);
}

TEST(BatchReport, LineWithUnknowns) {
    ClipOutcome o;
    o.input = "a.mp4";
    o.output = "out/a.mp4";
    o.result = "skipped";
    o.reason = "already there";
    EXPECT_EQ(
        ReportLine(o),
        "{\"input\":\"a.mp4\",\"output\":\"out/a.mp4\",\"result\":\"skipped\",\"frames\":null,"
        "\"duration\":null,\"seconds\":0.00,\"reason\":\"already there\"}\n");
    o.result = "written";
    o.frames = 250;
    o.duration = 10;
    // Seconds are rounded to two decimals, so 3.456 prints as 3.46.
    o.seconds = 3.456;
    o.reason.clear();
    EXPECT_EQ(ReportLine(o),
              "{\"input\":\"a.mp4\",\"output\":\"out/a.mp4\",\"result\":\"written\",\"frames\":250,"
              "\"duration\":10.000,\"seconds\":3.46,\"reason\":null}\n");
}

// A rerun adds to the report and keeps what was there; a last line that a
// crash cut short is ended before the next.
TEST(BatchReport, AppendsAndEndsACutLine) {
    const auto path = std::filesystem::temp_directory_path() / "batch_report_test.jsonl";
    // The temporary stream closes with this statement, so the bytes are in the file before the
    // report opens it.
    std::ofstream(path, std::ios::binary) << "{\"input\":\"old\"}\n{\"input\":\"cu";
    ClipOutcome o;
    o.input = "new";
    o.result = "written";
    {
        // The inner scope destroys the report before the file is read back.
        BatchReport report(path.string());
        report.Add(o);
    }
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(text.str(), "{\"input\":\"old\"}\n{\"input\":\"cu\n" + ReportLine(o));
}

}  // namespace
