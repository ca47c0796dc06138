/*
 * Runs the update check against a local HTTPS server that serves a manifest chosen by each test.
 * The fixture points the service addresses at that server and the packaging paths into a temporary
 * directory, so the machine's own setup does not decide the outcome. The tests cover version
 * comparison, the choice of download link and error text, and the detection of Flatpak and package
 * repositories.
 */
#include "services/settings/update_check.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "services/settings/service_addresses.hpp"
#include "support/https_stand_in.hpp"
#include "support/temp_dir.hpp"

namespace qv {
namespace {

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no check runs without its
        // server.
        ASSERT_TRUE(server.running());
        settings::ServiceAddresses a;
        a.update_server = server.base();
        a.product_page = "https://maker.test/quorvane";
        settings::set_service_addresses(a);
        // Only the sources directory is created below; the other paths start out missing, and the
        // check has to cope with that.
        env.flatpak_info = dir / "flatpak-info";
        env.apt_sources = dir / "sources.list";
        env.apt_sources_dir = dir / "sources.list.d";
        env.yum_repos_dir = dir / "yum.repos.d";
        std::filesystem::create_directories(env.apt_sources_dir);
    }
    // The addresses are set outside the fixture and would outlive it, leaving later tests pointed
    // at a server that is gone.
    void TearDown() override { settings::set_service_addresses({}); }
    void manifest(const std::string& body, int status = 200, const std::string& type = "application/json") {
        server.set_routes({{"GET", "/quorvane/latest.json", status, body, type}});
    }

    test::HttpsStandIn server;
    test::TempDir dir;
    settings::UpdateCheckEnvironment env;
};

TEST_F(UpdateCheck, ComparesVersionNumbersAgainstTheRunningOne) {
    const std::pair<const char*, bool> cases[] = {
        {"2.2.4", true},  {"v2.3", true},        {"2.2.3.0", true}, {"2.10.0", true},
        {"2.2.3", false}, {" V2.2.3 ", false},   {"2.2.3-beta", false}, {"2.2", false},
    };
    for (const auto& [version, newer] : cases) {
        manifest(std::string(R"({"version":")") + version + R"(","url":"https://dl.test/q","notes":"Fixes"})");
        auto r = settings::check_for_update(env);
        ASSERT_TRUE(r) << version << ": " << format_app_error(r.error());
        EXPECT_EQ(r->update_available, newer) << version;
        // The version comes back as the manifest wrote it, spaces and V included; only the
        // comparison uses the parsed numbers.
        EXPECT_EQ(r->latest_version, version);
        EXPECT_EQ(r->current_version, "2.2.3");
        EXPECT_EQ(r->download_url, "https://dl.test/q");
        EXPECT_EQ(r->notes, "Fixes");
        EXPECT_FALSE(r->managed_externally);
    }
    EXPECT_GT(settings::parse_version_numbers("2.10.0"), settings::parse_version_numbers("2.9.9"));
    // Text after a part's digits is dropped, an empty part counts as 0, and so does a number too
    // large for 64 bits.
    EXPECT_EQ(settings::parse_version_numbers("vV12rc1..99999999999999999999"),
              (std::vector<std::uint64_t>{12, 0, 0}));
    EXPECT_EQ(server.requests().back().headers.at("user-agent"), "Quorvane/2.2.3");
}

TEST_F(UpdateCheck, ManifestUrlAndFailuresAreValidationErrors) {
    struct Case {
        std::string body;
        int status;
        std::string url_or_error;  // download_url, or the error text (prefix) when it starts "Validation error: "
    };
    // A missing link, or one that is not https, falls back to the product page, but an empty
    // string is kept as given. The version must be a JSON string, so the number 2.3 is refused.
    const std::vector<Case> cases = {
        {R"({"version":"2.3"})", 200, "https://maker.test/quorvane"},
        {R"({"version":"2.3","url":""})", 200, ""},
        {R"({"version":"2.3","url":"http://dl.test/q"})", 200, "https://maker.test/quorvane"},
        {R"x({"version":"2.3","url":"javascript:alert(1)"})x", 200, "https://maker.test/quorvane"},
        {R"({"version":2.3})", 200, "Validation error: Update manifest is missing a version."},
        {R"(["2.3"])", 200, "Validation error: Update manifest is missing a version."},
        {"<html>hi</html>", 200, "Validation error: Unexpected update response: "},
        {"<html>down</html>", 503, "Validation error: Update check failed (HTTP 503)."},
    };
    for (const auto& c : cases) {
        manifest(c.body, c.status);
        auto r = settings::check_for_update(env);
        if (c.url_or_error.starts_with("Validation error: ")) {
            ASSERT_FALSE(r) << c.body;
            // Only the start is compared, because the message for an unreadable body goes on after
            // the colon.
            EXPECT_TRUE(format_app_error(r.error()).starts_with(c.url_or_error)) << format_app_error(r.error());
        } else {
            ASSERT_TRUE(r) << c.body;
            EXPECT_EQ(r->download_url, c.url_or_error) << c.body;
            EXPECT_EQ(r->notes, std::nullopt);
        }
    }
}

TEST_F(UpdateCheck, FlatpakAnswersWithoutARequestAndRepositoriesAreScanned) {
    manifest(R"({"version":"9.9.9"})");
    // An empty id still counts as Flatpak: what matters is that the optional is set.
    env.flatpak_id = "";
    auto flat = settings::check_for_update(env);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->managed_externally);
    EXPECT_FALSE(flat->update_available);
    EXPECT_EQ(flat->latest_version, "2.2.3");
    // The manifest offers 9.9.9, yet nothing may be fetched.
    EXPECT_EQ(server.request_count(), 0u);
    env.flatpak_id.reset();
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next line looks for it.
    std::ofstream(env.flatpak_info) << "[Application]";
    EXPECT_TRUE(settings::detect_flatpak(env));
    // Left in place, this file would make the checks below answer as Flatpak again.
    std::filesystem::remove(env.flatpak_info);

    std::ofstream(env.apt_sources_dir / "bad.list") << "deb https://TESSARINE.example/\xff\xfe stable main";
    std::ofstream(env.apt_sources_dir / "other.list") << "deb https://deb.debian.org stable main";
    auto none = settings::check_for_update(env);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->via_repo);  // the maker's name sits only in a non-UTF-8 file
    // The host is in capitals, so this match also shows that case is ignored.
    std::ofstream(env.apt_sources_dir / "maker.list") << "deb https://APT.TESSARINE.COM stable main";
    auto repo = settings::check_for_update(env);
    ASSERT_TRUE(repo);
    EXPECT_TRUE(repo->via_repo);
    EXPECT_TRUE(repo->update_available);
}

}  // namespace
}  // namespace qv
