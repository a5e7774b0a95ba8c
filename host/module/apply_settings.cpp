/*
 * Turns setting texts into stored integers, passes them to the plug-in host and reports what came
 * of it. The settings file goes first and the command line second, so the command line wins where
 * both name a key. Each value is parsed, checked for range and for a doubtful reading, applied,
 * and then compared with what the host holds. An error ends the run of assignments at once, and
 * the values applied before it stay applied.
 */
#include "host/module/apply_settings.h"

#include <array>

#include "host/module/setting_keys.h"
#include "host/module/setting_value.h"
#include "host/system/console.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "platform/profile.h"

namespace {

// A host's settings file holds a few sections of a few keys.
constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

struct Applier {
    PluginHost& host;
    bool unchecked;
    std::vector<std::string> notes;

    std::string Format(int r, std::int32_t v) const {
        return FormatSettingValue(v, host.row(r).nDivisor);
    }

    // Takes 64 bits so that a stored value multiplied by its divisor can be tested without
    // overflow.
    bool InRange(int r, std::int64_t v) const {
        return v >= host.row(r).nMinimum && v <= host.row(r).nMaximum;
    }

    // An integer for a scaled setting is its stored value. A host's settings
    // file holds nothing else, so there it is only explained; typed by hand
    // it is refused where the unit reads as plausibly (Gamma=2) or where it
    // would leave the picture almost black (Gamma=9 is 0.009).
    void CheckStoredInteger(int r, std::int32_t v, const std::string& text,
                            const std::string& where) {
        const FilterSetting& row = host.row(r);
        const std::string key = row.pszKey;
        const std::string name = key + "=" + text;
        const std::string stored = key + "=" + Format(r, v);
        // v times the divisor is what would be stored had the text been meant in the unit: with a
        // divisor of 1000, "2" would become 2000.
        const bool unitInRange = InRange(r, std::int64_t{v} * row.nDivisor);
        // True for a gamma below 0.1: with a divisor of 1000, 99 gives 990 and is caught, while
        // 100 gives 1000 and is not.
        const bool nearBlack = key == kGammaKey && std::int64_t{v} * 10 < row.nDivisor;
        if (!where.empty()) {
            if (nearBlack)
                notes.push_back(where + name + " is the stored integer, a gamma of " +
                                Format(r, v) + ", which leaves the picture almost black");
            return;
        }
        // Apply has already refused a v outside the range unless unchecked is set. With it, v may
        // be out of range; then only the unit reading is plausible and this error does not apply.
        if (unitInRange && InRange(r, v))
            throw HostError(kExitUsage, name + " reads two ways: write " + key + "=" + text +
                                            ".0 for " + text + " in its unit, or " + stored +
                                            " for the stored integer " + text);
        if (nearBlack)
            throw HostError(kExitUsage,
                            name + " is the stored integer, a gamma of " + Format(r, v) +
                                ", which leaves the picture almost black: write " + stored +
                                " to mean that (" + text + " in its unit is outside " +
                                Format(r, row.nMinimum) + " to " + Format(r, row.nMaximum) + ")");
        notes.push_back(
            name + " is the stored integer, which is " + Format(r, v) +
            (unitInRange ? "; for " + text + " in its unit write " + key + "=" + text + ".0" : ""));
    }

    // where: "" for --set, "FILE: " for a settings file.
    void Apply(int r, const std::string& text, const std::string& where) {
        const FilterSetting& row = host.row(r);
        const std::string name = std::string(row.pszKey) + "=" + text;
        std::int32_t v;
        try {
            v = ParseSettingValue(text, row.nDivisor);
        } catch (const HostError& e) {
            // Keeps the exit code and puts the file's name in front of the reason.
            throw HostError(e.code(), where + e.what());
        }
        if (!unchecked && (v < row.nMinimum || v > row.nMaximum))
            throw HostError(kExitUsage, where + name + " is outside " + Format(r, row.nMinimum) +
                                            " to " + Format(r, row.nMaximum) +
                                            " (--unchecked passes it to the plug-in)");
        // Only a whole number from 1 to just under the divisor is doubtful. With a divisor of
        // 1000, "500" is checked; "1300" and "0.5" pass without remark, and 0 means the same in
        // both readings.
        if (row.nDivisor > 1 && text.find('.') == std::string::npos && v >= 1 && v < row.nDivisor)
            CheckStoredInteger(r, v, text, where);

        // A row's change handler may move other rows, so all values are recorded first and
        // compared afterwards.
        std::array<std::int32_t, kSettingCount> before;
        for (int i = 0; i < kSettingCount; ++i) before[i] = host.Value(i);
        host.Apply(r, v);
        if (host.Value(r) != v)
            notes.push_back(where + name + " became " + Format(r, host.Value(r)) +
                            ": the plug-in moved it");
        for (int i = 0; i < kSettingCount; ++i) {
            if (i != r && host.Value(i) != before[i])
                notes.push_back(where + name + " also moved " + host.row(i).pszKey + " from " +
                                Format(i, before[i]) + " to " + Format(i, host.Value(i)));
        }
    }

    void ApplyFile(const std::string& file) {
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadFileBytes(file, kMaxSettingsFileBytes);
        } catch (const HostError& e) {
            throw HostError(e.code(), std::string("settings file: ") + e.what());
        }
        const unsigned char* data = bytes.data();
        const std::string where = file + ": ";

        // Every section a row is stored under must be there; keys in it
        // that no row has are most likely misspelt.
        for (int r = 0; r < kSettingCount; ++r) {
            const char* section = host.row(r).pszSection;
            if (section == nullptr) continue;
            bool seenBefore = false;
            // Rows can share a section; it is visited only at the first row that names it, so its
            // warnings are not repeated.
            for (int q = 0; q < r; ++q) {
                const char* s = host.row(q).pszSection;
                seenBefore = seenBefore || (s != nullptr && std::string(s) == section);
            }
            if (seenBefore) continue;
            // The callback captures nothing and gets its data through the context pointer. visit
            // is a local, so that pointer holds only during the call.
            struct Visit {
                Applier* self;
                const char* section;
                const std::string* where;
            } visit{this, section, &where};
            const bool found = ForEachProfileKey(
                data, bytes.size(), section,
                [](void* context, const char* key) {
                    auto* v = static_cast<Visit*>(context);
                    const int row = v->self->host.FindRow(key);
                    const char* s = row < 0 ? nullptr : v->self->host.row(row).pszSection;
                    // A key that has a row but stands in another row's section is warned about as
                    // well.
                    if (s == nullptr || std::string(s) != v->section)
                        Warn(*v->where + "[" + v->section + "] " + key +
                             " is no setting of this plug-in (known: " + v->self->host.KnownKeys() +
                             "); ignored");
                },
                &visit);
            // Thrown before the loop that applies values, so a file lacking a section changes no
            // setting.
            if (!found)
                throw HostError(kExitUsage, where + "no [" + std::string(section) +
                                                "] section, so no setting of this plug-in");
        }
        for (int r = 0; r < kSettingCount; ++r) {
            const FilterSetting& row = host.row(r);
            char value[32];
            // A row missing from the file keeps its present value. Values go in by row order, not
            // file order, so a row moved by an earlier row's handler is set again from its own
            // entry.
            if (row.pszSection == nullptr || !LookupProfileValue(data, bytes.size(), row.pszSection,
                                                                 row.pszKey, value, sizeof value))
                continue;
            Apply(r, value, where);
        }
    }
};

}  // namespace

std::vector<std::string> ApplySettings(PluginHost& host, const SettingsRequest& request) {
    Applier a{host, request.unchecked, {}};
    if (!request.file.empty()) a.ApplyFile(request.file);
    // The empty where selects the stricter rules for integers typed by hand.
    for (const SettingAssignment& s : request.sets) a.Apply(host.RowOrThrow(s.key), s.value, "");
    return a.notes;
}

std::string DescribeSettings(const PluginHost& host, std::initializer_list<const char*> keys) {
    std::vector<int> rows;
    for (const char* key : keys) rows.push_back(host.RowOrThrow(key));
    // With no keys given, rows is still empty here and gets every row.
    if (keys.size() == 0)
        for (int r = 0; r < kSettingCount; ++r) rows.push_back(r);
    std::string out;
    for (int r : rows) {
        if (!out.empty()) out += ' ';
        out += std::string(host.row(r).pszKey) + "=" +
               FormatSettingValue(host.Value(r), host.row(r).nDivisor);
    }
    return out;
}
