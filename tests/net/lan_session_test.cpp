// Pairing, sign-in and the request loop over real TLS on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "boundary/errors.hpp"
#include "boundary/leases.hpp"
#include "boundary/maintenance.hpp"
#include "net/host/host_session.hpp"
#include "net/identity.hpp"
#include "net/link_words.hpp"
#include "net/pairing_proof.hpp"
#include "util/sha256.hpp"
#include "support/time_bound.hpp"
#include "services/auth/password_hash.hpp"
#include "support/lan_fixture.hpp"

namespace qv {
namespace {

using test::LanFixture;

// Opens in binary mode so the bytes come back exactly as stored, which the exact-layout checks on
// the profile file depend on. A file that can't be opened gives an empty string, not an error.
std::string file_text_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LanPairing, ProofIgnoresSeparatorsAndDummyHashIsAWellFormedArgon2Hash) {
    const std::vector<std::uint8_t> cert = {1, 2, 3, 4};
    const auto p = net::compute_pairing_proof("123 456 789", cert);
    EXPECT_EQ(p, net::compute_pairing_proof("123-456-789", cert));
    EXPECT_EQ(p, net::compute_pairing_proof("123456789", cert));
    // The length is pinned as well as the equality, because two empty or cut-short proofs would
    // also compare equal.
    EXPECT_EQ(p.size(), 64u);
    EXPECT_NE(p, net::compute_pairing_proof("123456788", cert));
    // check_password keeps "this hash can't be used" (an error) apart from "the password is wrong"
    // (Mismatch). Getting Mismatch shows that the dummy hash parses and goes through a real
    // comparison.
    auto check = auth::check_password("anything", net::kDummyPasswordHash);
    ASSERT_TRUE(check.has_value()) << check.error();
    EXPECT_EQ(*check, auth::PasswordCheck::Mismatch);
}

// Follows one device from pairing to its first request. The order matters: the queries on
// paired_devices have no WHERE clause and rely on this being the only pairing, and the sign-in
// uses the profile that pairing wrote.
TEST(LanPairing, PairsOnceStoresOnlyTheTokenHashAndSignsIn) {
    LanFixture lan;
    const std::string code = lan.host->begin_pairing();
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{3} [0-9]{3} [0-9]{3}"))) << code;
    // The blank device name is deliberate. Below, the device row holds the fallback "Unnamed
    // device", while the 'paired' log row keeps the three spaces as sent.
    auto view = net::pair_with_host(lan.client_dir(), lan.address, code, "   ");
    ASSERT_TRUE(view.has_value()) << view.error();
    EXPECT_EQ(view->address, lan.address);
    EXPECT_EQ(view->fingerprint, lan.host->fingerprint());
    EXPECT_EQ(view->last_login, "");
    // The view is what callers get to display, so the token must not appear in it even though the
    // same call has just saved the token to disk.
    EXPECT_EQ(json::write(*view).find("device_token"), std::string::npos);

    const auto profile_path = lan.client_dir() / net::kHostProfileFile;
    struct stat st{};
    ASSERT_EQ(::stat(profile_path.c_str(), &st), 0);
    // The mask drops the file-type bits and leaves the permissions. 0600 lets only the owner read
    // or write, which matters because this file holds the device token in clear.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string file = file_text_of(profile_path);
    // Pins the layout on disk: two-space indentation, address as the first key and, with the next
    // check, no newline after the closing brace.
    EXPECT_TRUE(file.starts_with("{\n  \"address\": ")) << file;
    EXPECT_NE(file.back(), '\n');
    auto profile = net::load_host_profile(lan.client_dir());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->device_token.size(), 64u);
    // The host stores the SHA-256 of the token and the client keeps the token itself, so the
    // host's table alone is not enough to sign in as this device.
    EXPECT_EQ(lan.text("SELECT token_hash FROM paired_devices"), util::sha256_hex(profile->device_token));
    EXPECT_EQ(lan.text("SELECT device_name FROM paired_devices"), "Unnamed device");
    EXPECT_EQ(lan.text("SELECT device_name FROM access_log WHERE event = 'paired'"), "   ");

    // The window admitted one pairing.
    auto again = net::pair_with_host(lan.client_dir() / "other", lan.address, code, "x");
    ASSERT_FALSE(again.has_value());
    // The code is still the right one, so the wording matters: a used window reports that pairing
    // is over, not that the code was wrong.
    EXPECT_EQ(again.error(), "The host is not pairing right now.");

    lan.add_user("Pat", "Pat Client", {{"books", true, true}});
    // The user was added as "Pat", so this login matches only if surrounding spaces and letter
    // case are ignored. The saved last_login still keeps the text as typed.
    auto signed_in = lan.sign_in("  pAT ");
    ASSERT_TRUE(signed_in.has_value()) << signed_in.error();
    EXPECT_EQ(signed_in->display_name, "Pat Client");
    EXPECT_EQ(net::load_host_profile(lan.client_dir())->last_login, "  pAT ");
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM paired_devices WHERE last_seen_at IS NOT NULL"), 1);
    // The sign-in row takes its device name from the stored pairing, hence the fallback name here
    // and not the blanks that the 'paired' row kept.
    EXPECT_EQ(lan.text("SELECT device_name FROM access_log WHERE event = 'signed_in'"), "Unnamed device");
    auto status = net::client_status_of(lan.client_dir(), lan.client);
    // Comparing the whole string fixes the key order too, and requires cut_off_words to be present
    // as null while the link is up.
    EXPECT_EQ(json::write(status), "{\"connected\":true,\"display_name\":\"Pat Client\",\"address\":\"" +
                                       lan.address + "\",\"cut_off\":false,\"cut_off_words\":null}");
    const auto reply = lan.relay("list_accounts");
    ASSERT_NE(reply.find("ok"), nullptr) << json::write(reply);
    EXPECT_GT(reply.find("ok")->size(), 10u);
}

TEST(LanPairing, WrongCodesExpiryAndReplacedWindowsAreRefused) {
    LanFixture lan;
    const auto dir = lan.client_dir();
    auto attempt = [&](const std::string& code) { return net::pair_with_host(dir, lan.address, code, "pc"); };

    constexpr const char* kWrongCode = "Pairing was refused. Check the code on the host screen and try again.";
    const std::string first = lan.host->begin_pairing();
    // Two random codes can coincide. The loop reopens pairing until they differ, since otherwise
    // the first code would still be valid and the next check would fail by chance.
    std::string second = lan.host->begin_pairing();
    while (second == first) second = lan.host->begin_pairing();
    EXPECT_EQ(attempt(first).error(), kWrongCode);  // replaced by the second window
    EXPECT_EQ(attempt("000-000-000").error(), second == "000 000 000" ? "" : kWrongCode);
    EXPECT_EQ(attempt(first).error(), kWrongCode);  // the third attempt closes the window
    // The correct code fails too: wrong attempts are counted against the window, and the third one
    // closed it for everybody.
    EXPECT_EQ(attempt(second).error(), "The host is not pairing right now.");
    // Three wrong codes plus the try after closing make 4, so an attempt made while no window is
    // open is logged as a refusal as well.
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'pairing_refused'"), 4);

    const std::string code = lan.host->begin_pairing();
    // One second past ten minutes, to land just beyond the life of the code.
    lan.advance(std::chrono::seconds(601));
    EXPECT_EQ(attempt(code).error(), "That pairing code has expired. Start pairing again on the host.");
    // The late attempt also shuts the window, so the same code is reported as expired once and
    // after that meets a host that isn't pairing.
    EXPECT_EQ(attempt(code).error(), "The host is not pairing right now.");
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM paired_devices"), 0);
}

TEST(LanSignIn, NothingButAGreetingIsReadBeforeTheWelcome) {
    LanFixture lan;
    auto raw = lan.raw_connect();
    ASSERT_TRUE(raw);
    // write_frame and read_frame return an optional error, so an empty result means success.
    // ASSERT_FALSE on them therefore reads as "this worked", and has_value() as "this failed".
    ASSERT_FALSE(boundary::write_frame(*raw, R"({"id":1,"command":"list_accounts","args":null})"));
    auto greeting = net::read_host_greeting(*raw);
    ASSERT_TRUE(greeting.has_value()) << greeting.error();
    ASSERT_TRUE(std::holds_alternative<boundary::RefusedGreeting>(*greeting));
    EXPECT_EQ(std::get<boundary::RefusedGreeting>(*greeting).message, "That was not a greeting this host can read.");
    std::string body;
    // The refusal is the last thing sent. This read fails because the host has hung up, so the
    // command can't be retried on the same connection.
    EXPECT_TRUE(boundary::read_frame(*raw, body).has_value());  // closed
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM access_log"), 0);
}

// Counts failures in order: "nobody" once, "pat" twice in the loop and once after it. The fifth
// try has the right password and is still refused, which shows that the throttle is applied
// whatever the password.
TEST(LanSignIn, WrongPasswordsAreThrottledAndUnknownLoginsCountToo) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("pat", "Pat Client", {});
    for (int i = 0; i < 3; ++i) {
        auto r = lan.sign_in(i == 0 ? "nobody" : "pat", "wrong password");
        ASSERT_FALSE(r.has_value());
        // An unknown login and a wrong password get the same sentence, so the answer doesn't
        // reveal which names exist.
        EXPECT_EQ(r.error(), "That name and password don't match.");
    }
    // "nobody" counted against the address; pat has two failures, the third comes now.
    auto r = lan.sign_in("pat", "wrong password");
    ASSERT_FALSE(r.has_value());
    r = lan.sign_in("pat");
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().starts_with("Too many attempts. Try again in ")) << r.error();
    // Three from the loop, one more wrong guess and the throttled try make 5: an attempt turned
    // away by the throttle is logged like the others.
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'sign_in_refused'"), 5);
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'sign_in_refused' AND login = 'nobody'"), 1);
}

TEST(LanSignIn, ARebuiltHostIsNotTrustedAndHearsNoHello) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("pat", "Pat Client", {});
    const std::string old_fp = lan.host->fingerprint();
    const auto port = lan.host->port();
    lan.stop();
    // With its certificate file gone, the host makes a new one at the next start and so gets a new
    // fingerprint. Reusing the old port keeps the address in the client's profile valid, leaving
    // the certificate as the only difference.
    std::filesystem::remove(lan.company_folder() / net::kHostCertFile);
    lan.start(port);
    ASSERT_NE(lan.host->fingerprint(), old_fp);
    // Taken after the restart, so the later comparison covers the sign-in attempt alone.
    const auto rows = lan.count("SELECT COUNT(*) FROM access_log");
    auto r = lan.sign_in("pat");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "This is not the host this machine was paired with. Expected certificate " + old_fp +
                             ", got " + lan.host->fingerprint() + ". If the host was rebuilt, pair this machine again.");
    // No new row means the host never saw a login: the client compares certificates before it
    // sends its greeting, which carries the password and device token.
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM access_log"), rows);

    // A saved fingerprint differing only in case is a mismatch too.
    auto c = net::connect_to_host(lan.address, [&] {
        std::string up = lan.host->fingerprint();
        // std::toupper is undefined for negative values, hence the cast through unsigned char.
        for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return up;
    }());
    ASSERT_FALSE(c.has_value());
    EXPECT_TRUE(c.error().starts_with("This is not the host")) << c.error();
}

TEST(LanRequests, AccessChecksAndMaintenanceGateOverTls) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    // The two flags after the area name are look and change. {"books", true, false} can list
    // accounts but not create one, as the next checks show.
    const auto reader = lan.add_user("reader", "Rea Der", {{"books", true, false}});
    (void)reader;
    ASSERT_TRUE(lan.sign_in("reader").has_value());
    const std::string account = R"({"account":{"account_number":"6991","name":"Misc","account_type_id":15}})";
    auto r = lan.relay("create_account", account);
    EXPECT_EQ(LanFixture::err_code(r), "not_permitted");
    EXPECT_EQ(LanFixture::err_message(r), "You can look at books, but not change it.");
    r = lan.relay("create_user", R"({"login":"x","display_name":"X","password":"12345678"})");
    EXPECT_EQ(LanFixture::err_message(r), "Only an administrator can do that.");
    // Command names are matched with case: the capital L alone makes this unknown, while
    // "list_accounts" succeeds for the same user just below.
    r = lan.relay("List_accounts");
    EXPECT_EQ(LanFixture::err_code(r), "unknown_command");
    EXPECT_EQ(LanFixture::err_message(r), "'List_accounts' is not a command this host understands.");
    EXPECT_NE(lan.relay("list_accounts").find("ok"), nullptr);

    // Maintenance by another user: writes and leases wait, reads and catch_up do not.
    lan.add_user("boss", "Bo Ss", {}, true);
    lan.add_user("writer", "Wri Ter", {{"books", true, true}});
    // Signing in again on the same client replaces the reader's session. Later relays run as the
    // writer, which the created_by check at the end confirms.
    ASSERT_TRUE(lan.sign_in("writer").has_value());
    boundary::SessionActor boss;
    boss.user_id = 1;
    boss.display_name = "Bo Ss";
    boss.is_admin = true;
    (void)boundary::maintenance_hold(lan.db()).take(boundary::identity_of(boss), boss.display_name);
    r = lan.relay("create_account", account);
    EXPECT_EQ(LanFixture::err_code(r), "maintenance") << json::write(r);
    r = lan.relay("acquire_lease", R"({"table":"accounts","id":1})");
    EXPECT_EQ(LanFixture::err_code(r), "maintenance");
    EXPECT_NE(lan.relay("list_accounts").find("ok"), nullptr);
    EXPECT_NE(lan.relay("catch_up", R"({"seen":0})").find("ok"), nullptr);
    (void)boundary::maintenance_hold(lan.db()).clear();
    // The same request that was held back now goes through on the same session, so the hold delays
    // work without ending the sign-in.
    r = lan.relay("create_account", account);
    ASSERT_NE(r.find("ok"), nullptr) << json::write(r);
    EXPECT_EQ(lan.text("SELECT created_by FROM accounts WHERE account_number = '6991'"), "Wri Ter");
}

TEST(LanRequests, UnreadableAndOversizedFramesAndTooLargeAnswers) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("pat", "Pat Client", {{"books", true, true}});
    auto profile = net::load_host_profile(lan.client_dir());
    ASSERT_TRUE(profile);
    // Opens a connection and brings it past the welcome, so the checks can write raw frames that
    // the normal client would never send. It uses EXPECT because ASSERT returns without a value,
    // which doesn't compile in a lambda that returns the connection.
    auto hello = [&]() {
        auto raw = lan.raw_connect();
        const boundary::ClientHello h = boundary::HelloGreeting{"pat", test::kLanPassword, profile->device_token};
        EXPECT_FALSE(boundary::write_frame(*raw, json::write(h)));
        auto g = net::read_host_greeting(*raw);
        EXPECT_TRUE(g && std::holds_alternative<boundary::WelcomeGreeting>(*g));
        return raw;
    };
    auto raw = hello();
    std::string body;
    ASSERT_FALSE(boundary::write_frame(*raw, "{not json"));
    ASSERT_FALSE(boundary::read_frame(*raw, body));
    // No id can be read from broken JSON, so the reply carries 0. The session stays open: the next
    // request, with id 7, is answered normally.
    EXPECT_TRUE(body.starts_with(R"({"id":0,"err":{"code":"invalid_request")")) << body;
    ASSERT_FALSE(boundary::write_frame(*raw, R"({"id":7,"command":"period_closed_through","args":null})"));
    ASSERT_FALSE(boundary::read_frame(*raw, body));
    EXPECT_EQ(body, R"({"id":7,"ok":null})");

    // Three accounts of 3 MB descriptions: list_accounts cannot be framed.
    lan.exec("UPDATE accounts SET description = printf('%.*c', 3000000, 'x') WHERE id IN "
             "(SELECT id FROM accounts ORDER BY id LIMIT 3)");
    // Three descriptions of 3,000,000 bytes make 9,000,000, over the 8,388,608-byte frame limit,
    // while two would still fit. SQLite's printf builds them by repeating one character up to the
    // given precision.
    ASSERT_FALSE(boundary::write_frame(*raw, R"({"id":8,"command":"list_accounts","args":null})"));
    ASSERT_FALSE(boundary::read_frame(*raw, body));
    // Only the start is compared, up to the opening bracket. The error keeps id 8, so the client
    // can match it to its request.
    EXPECT_TRUE(body.starts_with(R"({"id":8,"err":{"code":"internal","message":"The answer to this request is too large to send over the network ()"))
        << body.substr(0, 200);
    // An answer that is too large costs just that answer; this request proves the session and its
    // framing are still intact.
    ASSERT_FALSE(boundary::write_frame(*raw, R"({"id":9,"command":"period_closed_through","args":null})"));
    ASSERT_FALSE(boundary::read_frame(*raw, body));
    EXPECT_EQ(body, R"({"id":9,"ok":null})");

    // A prefix over 8 MiB ends the session without a reply.
    const char big[4] = {0, static_cast<char>(0x80), 0, 1};  // 8,388,609
    std::string error;
    // Only the prefix is sent, with no body behind it, so the host has to decide on the announced
    // length alone.
    ASSERT_TRUE(raw->write_all(big, 4, error));
    EXPECT_TRUE(boundary::read_frame(*raw, body).has_value());
    // Polled because the client can see the connection close before the host has written its log
    // row. A null detail means the sign-out was recorded without a reason.
    EXPECT_TRUE(LanFixture::eventually([&] {
        return lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'signed_out' AND detail IS NULL") == 1;
    }));

    // Before the greeting a 70,000-byte prefix is dropped silently.
    const auto rows = lan.count("SELECT COUNT(*) FROM access_log");
    auto pre = lan.raw_connect();
    // 0x00011170 is 65,536 + 4,464 = 70,000. A signed-in session would accept that length, so this
    // shows that a much smaller limit applies before the greeting.
    const char mid[4] = {0, 1, 0x11, 0x70};  // 70,000
    ASSERT_TRUE(pre->write_all(mid, 4, error));
    EXPECT_TRUE(boundary::read_frame(*pre, body).has_value());
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM access_log"), rows);
}

// Each byte arrives 100 ms after the last, so a time-out on single reads would never fire. The
// full 68 bytes would take about 6.8 s; the host has to hang up earlier because the bound covers
// the greeting as a whole.
TEST(LanRequests, ATricklingPeerIsDroppedWithinTheGreetingBound) {
    LanFixture lan;  // greeting bound 1.5 s
    auto raw = lan.raw_connect();  // the handshake is done; now a greeting, one byte at a time
    // The explicit length 4 is needed because the literal starts with a zero byte and would
    // otherwise give an empty string. The prefix announces 64 bytes, matching the 64 spaces that
    // follow.
    const std::string frame = std::string("\0\0\0\x40", 4) + std::string(64, ' ');
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    bool closed = false;
    for (char c : frame) {
        if (!raw->write_all(&c, 1, error)) {
            closed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(4)) break;
    }
    std::string body;
    // A write can succeed locally after the peer has closed, so a loop that ends without a write
    // error proves nothing. The read settles whether the host hung up.
    if (!closed) closed = boundary::read_frame(*raw, body).has_value();
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// Both cut-offs follow the same three steps on the client: the host's own error code first, then
// "transport" with the same sentence, then a "rejected" reply built by cut_off_words. The checks
// depend on that order, so an extra relay in between would shift them.
TEST(LanRequests, RevokedDevicesAndDeactivatedUsersAreStopped) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    const auto pat = lan.add_user("pat", "Pat Client", {{"books", true, true}});
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    EXPECT_NE(lan.relay("list_accounts").find("ok"), nullptr);
    // Changed straight in the database while the session is live, so the refusal below shows that
    // the pairing is checked again for each request and not just at sign-in.
    lan.exec("UPDATE paired_devices SET revoked = 1");
    auto r = lan.relay("list_accounts");
    EXPECT_EQ(LanFixture::err_code(r), "device_revoked");
    // The host closed its side: the failure and every call after it say why, not that the host stopped answering.
    const std::string revoked(boundary::sentences::kDeviceRevoked);
    EXPECT_EQ(LanFixture::err_message(r), revoked);
    r = lan.relay("list_accounts");
    EXPECT_EQ(LanFixture::err_code(r), "transport");
    EXPECT_EQ(LanFixture::err_message(r), revoked);
    r = lan.relay("list_accounts");
    EXPECT_EQ(*r.find("rejected")->string_if(), net::cut_off_words(revoked));
    EXPECT_TRUE(LanFixture::eventually([&] {
        return lan.text("SELECT detail FROM access_log WHERE event = 'signed_out'") ==
               std::optional<std::string>("the machine's pairing was revoked");
    }));
    auto again = lan.sign_in("pat");
    ASSERT_FALSE(again.has_value());
    // A revoked pairing is treated as no pairing, so the device has to pair again before the
    // second half of the test can sign in.
    EXPECT_EQ(again.error(), "This machine is not paired with the host. Pair it first.");

    // A user turned off mid-session is refused at the next request.
    ASSERT_TRUE(lan.pair().has_value());
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    ASSERT_TRUE(lan::set_user_active_flag(lan.db(), pat, false).has_value());
    r = lan.relay("list_accounts");
    EXPECT_EQ(LanFixture::err_code(r), "not_permitted");
    EXPECT_EQ(LanFixture::err_message(r), net::kUserTurnedOffText);
    EXPECT_TRUE(LanFixture::eventually([&] {
        return lan.count("SELECT COUNT(*) FROM access_log WHERE detail = 'the user was deactivated'") == 1;
    }));
    // The host answered and ended the sign-in: every later call says so, not
    // that the host stopped answering.
    r = lan.relay("list_accounts");
    EXPECT_EQ(LanFixture::err_code(r), "transport");
    EXPECT_EQ(LanFixture::err_message(r), net::kUserTurnedOffText);
    r = lan.relay("list_accounts");
    ASSERT_NE(r.find("rejected"), nullptr);
    EXPECT_EQ(*r.find("rejected")->string_if(), net::cut_off_words(net::kUserTurnedOffText));
    // Signing in again while turned off: told so with the right password,
    // and as any wrong guess with a wrong one.
    auto turned_off = lan.sign_in("pat");
    ASSERT_FALSE(turned_off.has_value());
    EXPECT_EQ(turned_off.error(), net::kUserTurnedOffText);
    auto guessed = lan.sign_in("pat", "wrong password");
    ASSERT_FALSE(guessed.has_value());
    // Only someone who knows the password learns that the account is turned off; a wrong guess
    // gets the ordinary mismatch sentence.
    EXPECT_EQ(guessed.error(), "That name and password don't match.");
    // Grants changed mid-session apply at once.
    ASSERT_TRUE(lan::set_user_active_flag(lan.db(), pat, true).has_value());
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    ASSERT_TRUE(lan::replace_user_grants(lan.db(), pat, false, {}).has_value());
    // There is no new sign-in between the change and this call. Unlike deactivation, losing the
    // grants refuses the command for lack of access to books.
    EXPECT_EQ(LanFixture::err_message(lan.relay("list_accounts")), "You don't have access to books.");
}

TEST(LanHosting, StoppingEndsSignedInSessionsAtOnce) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("pat", "Pat Client", {{"books", true, true}});
    net::ClientState second;
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    // A second ClientState on the same profile folder gives two live sessions for one user and one
    // device, which is why two 'signed_out' rows are expected.
    ASSERT_TRUE(net::sign_in_to_host(lan.client_dir(), second, "pat", test::kLanPassword).has_value());
    const auto started = std::chrono::steady_clock::now();
    lan.host->stop();
    EXPECT_TRUE(LanFixture::eventually(
        [&] { return lan.count("SELECT COUNT(*) FROM access_log WHERE event = 'signed_out'") == 2; },
        test::time_bound(std::chrono::milliseconds(1000))));
    // Measured from before stop(), so time spent inside stop() counts too, which the polling limit
    // above doesn't cover.
    EXPECT_LT(std::chrono::steady_clock::now() - started, test::time_bound(std::chrono::milliseconds(1000)));
    // The client is told in words that the host stopped answering and how to reconnect.
    const auto lost = lan.relay("list_accounts");
    EXPECT_EQ(LanFixture::err_code(lost), "transport");
    const std::string message = LanFixture::err_message(lost);
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with this sentence.
    EXPECT_EQ(message.rfind("The host stopped answering: the connection to it was lost.", 0), 0u) << message;
    EXPECT_NE(message.find("sign in to the host again from the company menu"), std::string::npos) << message;
    // Low-level socket wording must not reach the user, whichever way the broken connection was
    // noticed.
    for (const char* raw : {"os error", "Connection reset", "the connection closed"}) {
        EXPECT_EQ(message.find(raw), std::string::npos) << message;
    }
    // Every command after it keeps saying so (nothing is sent), not the plain "sign in first".
    for (const char* command : {"list_accounts", "create_customer"}) {
        // One read and one write are tried, since a lost link has to turn both away. The reply has
        // "rejected" in place of "err" because the client itself produces it.
        const auto later = lan.relay(command, R"({"name":"Northwind Wholesale Distribution Partners LLC"})");
        ASSERT_NE(later.find("rejected"), nullptr) << command;
        EXPECT_EQ(*later.find("rejected")->string_if(), net::cut_off_words(net::still_lost_words(net::LinkFault::Ended)))
            << command;
    }
    // The host back on its port: signing in again works; after a disconnect the plain text is back.
    const auto port = lan.host->port();
    lan.stop();
    // Starts on the same port so that the address saved at pairing still leads to the host.
    lan.start(port);
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    EXPECT_NE(lan.relay("list_accounts").find("ok"), nullptr);
    // A deliberate disconnect clears the remembered loss, so the next command gets the plain
    // not-connected text and no longer the lost-link words.
    net::disconnect_client(lan.client);
    const auto plain = lan.relay("list_accounts");
    ASSERT_NE(plain.find("rejected"), nullptr);
    EXPECT_EQ(*plain.find("rejected")->string_if(), net::kNotConnectedText);
}

TEST(LanHosting, AStartOnAPortInUseSaysSoInWords) {
    LanFixture lan;
    net::HostStartOptions o;
    o.folder = lan.company_folder();
    o.port = lan.host->port();
    auto second = net::start_lan_host(std::move(o));
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "could not bind 0.0.0.0:" + std::to_string(lan.host->port()) +
                                  ": another program, or a host stopped a moment ago, is using that port. Try again "
                                  "in a moment, or close the program that uses it.");
}

}  // namespace
}  // namespace qv
