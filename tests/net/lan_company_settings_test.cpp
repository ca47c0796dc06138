// The company settings saved over the LAN at the contents version the client
// read: the settings travel in their fixed 36-key form (with the nonprofit words beside them), the version by a
// lookup of its own asked before them, and a save over another person's save
// is refused in the desktop's words and changes nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "services/ledger/row_version.hpp"
#include "support/dispatch_call.hpp"
#include "support/lan_fixture.hpp"
#include "support/temp_dir.hpp"

namespace qv {
namespace {

using test::LanFixture;

// A second program copy paired with the same host, signed in as `login`.
struct SecondClient {
    test::TempDir dir;
    net::ClientState state;

    SecondClient(LanFixture& lan, const std::string& login) {
        auto paired = net::pair_with_host(dir.path(), lan.address, lan.host->begin_pairing(), "Back office");
        EXPECT_TRUE(paired.has_value()) << (paired ? "" : paired.error());
        auto signed_in = net::sign_in_to_host(dir.path(), state, login, test::kLanPassword);
        EXPECT_TRUE(signed_in.has_value()) << (signed_in ? "" : signed_in.error());
    }
};

// The whole number at `v` (a reply's "row_version"); none when it is not one.
std::optional<std::int64_t> number_at(const json::Value* v) {
    if (v && v->signed_if()) return *v->signed_if();
    if (v && v->unsigned_if()) return static_cast<std::int64_t>(*v->unsigned_if());
    return std::nullopt;
}

json::Value relayed(net::ClientState& client, const std::string& command, const json::Value& args) {
    auto r = net::relay_command(client, command, args);
    EXPECT_TRUE(r.has_value()) << command << ": " << (r ? "" : r.error());
    return r ? *r : json::Value();
}

// What a client holds after reading the settings form: the version (asked
// first), then the 36-key settings.
struct SettingsRead {
    std::optional<std::int64_t> version;
    json::Value settings;
};

SettingsRead read_settings(net::ClientState& client) {
    SettingsRead out;
    const json::Value v = relayed(client, "get_company_settings_version", json::Value::object());
    const json::Value* ok = v.find("ok");
    out.version = number_at(ok ? ok->find("row_version") : nullptr);
    const json::Value s = relayed(client, "get_company_settings", json::Value::object());
    if (const json::Value* settings = s.find("ok")) out.settings = *settings;
    return out;
}

// The relayed save of `read` with its company name changed to `name`, sent
// with the version it read (when `versioned`).
json::Value save_settings(net::ClientState& client, SettingsRead read, const std::string& name, bool versioned = true) {
    read.settings.set("company_name", json::Value(name));
    json::Value args = json::Value::object();
    args.set("settings", read.settings);
    if (versioned && read.version) args.set("expected_row_version", json::Value(*read.version));
    return relayed(client, "update_company_settings", args);
}

std::int64_t stored_version(LanFixture& lan) {
    auto g = db::lock_connection(lan.db());
    return ledger::contents_version(g.conn(), "company_settings", 1).value_or(-1);
}

// The desktop's own words for a settings save over another's save.
std::string desktop_stale_words() {
    test::CompanyDb company;
    lib::AppState state;
    state.database = company.shared();
    const auto read = test::dispatch_and_wait(state, "get_company_settings");
    auto settings = json::parse(read.body);
    EXPECT_TRUE(read.ok && settings.has_value()) << read.body;
    if (!settings) return {};
    const auto version = number_at(settings->find("row_version"));
    EXPECT_TRUE(version.has_value()) << read.body;
    if (!version) return {};
    json::Value args = json::Value::object();
    args.set("settings", *settings);
    args.set("expectedRowVersion", json::Value(*version + 1));
    const auto saved = test::dispatch_and_wait(state, "update_company_settings", json::write(args));
    EXPECT_FALSE(saved.ok) << saved.body;
    return saved.body;
}

TEST(LanCompanySettings, TheVersionLookupAnswersAnyUserTheStoredRowsVersion) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("nob", "Nob Nogrants", {});
    ASSERT_TRUE(lan.sign_in("nob").has_value());
    for (const char* args : {"null", "{}", "[1]"}) {
        const json::Value v = lan.relay("get_company_settings_version", args);
        EXPECT_EQ(json::write(v), R"({"ok":{"row_version":)" + std::to_string(stored_version(lan)) + "}}") << args;
    }
    const std::int64_t before = stored_version(lan);
    lan.exec("UPDATE company_settings SET city = 'Dayton' WHERE id = 1");
    EXPECT_NE(stored_version(lan), before);
    const json::Value again = lan.relay("get_company_settings_version");
    const json::Value* ok = again.find("ok");
    EXPECT_EQ(number_at(ok ? ok->find("row_version") : nullptr), stored_version(lan)) << json::write(again);
    // The settings themselves keep their fixed form (36 settings and the
    // nonprofit words), with no version in it.
    const json::Value read = lan.relay("get_company_settings");
    ASSERT_NE(read.find("ok"), nullptr) << json::write(read);
    const json::Value settings = *read.find("ok");
    EXPECT_EQ(settings.size(), 37u);
    EXPECT_NE(settings.find("nonprofit_wording"), nullptr);
    EXPECT_EQ(settings.find("row_version"), nullptr);
}

TEST(LanCompanySettings, TwoClientsReadAndTheSecondSaveIsRefusedInTheDesktopsWords) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("ann", "Ann Admin", {}, true);
    lan.add_user("bo", "Bo Admin", {}, true);
    ASSERT_TRUE(lan.sign_in("ann").has_value());
    SecondClient bo(lan, "bo");

    const SettingsRead ann_read = read_settings(lan.client);
    const SettingsRead bo_read = read_settings(bo.state);
    ASSERT_TRUE(ann_read.version && bo_read.version);
    EXPECT_EQ(*ann_read.version, *bo_read.version);

    const json::Value first = save_settings(lan.client, ann_read, "First Save Co");
    ASSERT_NE(first.find("ok"), nullptr) << json::write(first);
    EXPECT_EQ(first.find("ok")->size(), 36u);
    const auto after_first = lan.text("SELECT json_object('name', company_name, 'city', city, 'phone', phone) "
                                      "FROM company_settings WHERE id = 1");
    const std::int64_t version_after_first = stored_version(lan);
    const auto audits = lan.count("SELECT COUNT(*) FROM audit_log");

    const json::Value second = save_settings(bo.state, bo_read, "Second Save Co");
    EXPECT_EQ(LanFixture::err_code(second), "stale") << json::write(second);
    EXPECT_EQ(LanFixture::err_message(second), desktop_stale_words());
    EXPECT_EQ(lan.text("SELECT company_name FROM company_settings WHERE id = 1"), "First Save Co");
    EXPECT_EQ(lan.text("SELECT json_object('name', company_name, 'city', city, 'phone', phone) "
                       "FROM company_settings WHERE id = 1"),
              after_first);
    EXPECT_EQ(stored_version(lan), version_after_first);
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM audit_log"), audits);

    // Read again, the second client's save goes through.
    const json::Value again = save_settings(bo.state, read_settings(bo.state), "Second Save Co");
    ASSERT_NE(again.find("ok"), nullptr) << json::write(again);
    EXPECT_EQ(lan.text("SELECT company_name FROM company_settings WHERE id = 1"), "Second Save Co");
}

// Whether a save lands depends on when the other person's save came: before
// both reads it was seen; between the version and the settings, or after
// both, the version read is older than the row, so the save is refused (the
// version is asked first so that no order lets an unseen change be lost).
// A save without a version, as a client that predates the lookup sends, is
// not checked.
TEST(LanCompanySettings, ASaveLandsOnlyWhenNoOtherSaveCameAfterItsVersionWasRead) {
    enum class When { BeforeBothReads, BetweenTheReads, AfterBothReads };
    struct Case {
        const char* name;
        When other;
        bool versioned;
        bool lands;
    };
    const Case cases[] = {
        {"other save before both reads", When::BeforeBothReads, true, true},
        {"other save between version and settings", When::BetweenTheReads, true, false},
        {"other save after both reads", When::AfterBothReads, true, false},
        {"unversioned save after another's", When::AfterBothReads, false, true},
    };
    for (const Case& c : cases) {
        LanFixture lan;
        ASSERT_TRUE(lan.pair().has_value());
        lan.add_user("ann", "Ann Admin", {}, true);
        lan.add_user("bo", "Bo Admin", {}, true);
        ASSERT_TRUE(lan.sign_in("ann").has_value());
        SecondClient bo(lan, "bo");
        const auto other_save = [&] {
            ASSERT_NE(save_settings(lan.client, read_settings(lan.client), "Other Save Co").find("ok"), nullptr);
        };

        if (c.other == When::BeforeBothReads) other_save();
        SettingsRead read;
        const json::Value v = relayed(bo.state, "get_company_settings_version", json::Value::object());
        read.version = number_at(v.find("ok") ? v.find("ok")->find("row_version") : nullptr);
        ASSERT_TRUE(read.version.has_value()) << c.name << ": " << json::write(v);
        if (c.other == When::BetweenTheReads) other_save();
        const json::Value shown = relayed(bo.state, "get_company_settings", json::Value::object());
        ASSERT_NE(shown.find("ok"), nullptr) << c.name << ": " << json::write(shown);
        read.settings = *shown.find("ok");
        if (c.other == When::AfterBothReads) other_save();

        const json::Value saved = save_settings(bo.state, read, "Bo's Save Co", c.versioned);
        EXPECT_EQ(saved.find("ok") != nullptr, c.lands) << c.name << ": " << json::write(saved);
        EXPECT_EQ(lan.text("SELECT company_name FROM company_settings WHERE id = 1"),
                  c.lands ? "Bo's Save Co" : "Other Save Co")
            << c.name;
    }
}

}  // namespace
}  // namespace qv
