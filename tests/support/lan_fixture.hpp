// A LAN host on 127.0.0.1 over a migrated temporary company (on a port below
// the ephemeral range, so a test may stop it and start it again there), with
// helpers for users, pairing, sign-in, relayed commands and a raw TLS
// client for malformed input. Time limits are short so that time-out cases
// stay fast; the clock can be stepped.
//
//   test::LanFixture lan;                    // host running
//   lan.add_user("pat", "Pat Client", {{"books", true, false}});
//   lan.pair();                              // this machine's profile saved
//   auto r = lan.sign_in("pat");             // lan.client holds the session
//   json::Value v = lan.relay("list_accounts");
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/lan/user_admin_args.hpp"
#include "net/client/client_service.hpp"
#include "net/client_state.hpp"
#include "net/host/lan_host.hpp"
#include "net/tls_stream.hpp"
#include "services/crypto/session_key.hpp"
#include "services/lan/company_users.hpp"
#include "support/company_template.hpp"
#include "support/restartable_port.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

inline constexpr const char* kLanPassword = "correct horse 1";

class LanFixture {
public:
    explicit LanFixture(net::HostTimings timings = short_timings(), net::ConnectionLimitValues limits = {}) {
        const auto path = company_dir_ / "company.db";
        copy_company_template(path);
        auto d = db::open_company_database(path.string());
        EXPECT_TRUE(d.has_value());
        if (d) db_ = std::move(*d);
        timings_ = timings;
        limits_ = limits;
        start();
    }
    // Hosts a company a test has made already (its own fixture's books).
    explicit LanFixture(std::shared_ptr<db::Database> company, net::HostTimings timings = short_timings())
        : db_(std::move(company)), timings_(timings) {
        start();
    }
    ~LanFixture() {
        client.exchange(nullptr);
        stop();
    }

    static net::HostTimings short_timings() {
        net::HostTimings t;
        t.greeting_deadline = std::chrono::milliseconds(1500);
        t.io_timeout = std::chrono::milliseconds(1500);
        t.request_read_timeout = std::chrono::milliseconds(1500);
        t.accept_pause = std::chrono::milliseconds(20);
        return t;
    }

    // Without a port, one below the ephemeral range (restartable_port); a
    // port another test took since it was found free is left for the next.
    void start(std::uint16_t port = 0) {
        for (int attempt = 0;; ++attempt) {
            net::HostStartOptions o;
            o.folder = company_dir_.path();
            o.port = port != 0 ? port : restartable_port();
            o.db = db_;
            o.session_key = &session_key_;
            o.timings = timings_;
            o.limits = limits_;
            o.now = [this] { return std::chrono::steady_clock::now() + skew_.load(); };
            auto h = net::start_lan_host(std::move(o));
            if (!h && port == 0 && attempt < 4) continue;
            ASSERT_TRUE(h.has_value()) << (h ? "" : h.error());
            host = std::move(*h);
            break;
        }
        address = "127.0.0.1:" + std::to_string(host->port());
    }
    void stop() {
        if (host) {
            EXPECT_TRUE(host->stop_and_wait(std::chrono::seconds(5)));
        }
        host.reset();
    }
    // Moves the host's clock forward.
    void advance(std::chrono::steady_clock::duration d) { skew_ = skew_.load() + d; }

    db::Database& db() { return *db_; }
    // The same company for the desktop's dispatch (lib::AppState::database).
    std::shared_ptr<db::Database> shared() const { return db_; }
    // Gives the company database away (to an AppState whose close path a test
    // runs); the fixture's SQL helpers may not be used after it.
    std::shared_ptr<db::Database> hand_over_database() { return std::move(db_); }
    // The host's own session key: setting it is entering the password on the host.
    crypto::SessionKey& host_key() { return session_key_; }
    const std::filesystem::path& client_dir() const { return client_dir_.path(); }
    const std::filesystem::path& company_folder() const { return company_dir_.path(); }

    std::int64_t add_user(const std::string& login, const std::string& display,
                          std::vector<models::GrantRecord> grants, bool admin = false,
                          const std::string& password = kLanPassword) {
        auto id = lan::add_user(*db_, login, display, password, admin, grants);
        EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().message());
        return id ? *id : 0;
    }

    // Pairs this machine with a fresh window; the profile view or the error.
    std::expected<net::HostProfileView, std::string> pair(const std::string& device = "Front desk") {
        const std::string code = host->begin_pairing();
        return net::pair_with_host(client_dir_.path(), address, code, device);
    }
    std::expected<net::SignInResult, std::string> sign_in(const std::string& login,
                                                          const std::string& password = kLanPassword) {
        return net::sign_in_to_host(client_dir_.path(), client, login, password);
    }

    // The relayed reply {"ok":..} or {"err":{..}}; a rejection as {"rejected": text}.
    json::Value relay(const std::string& command, const std::string& args = "null") {
        auto a = json::parse(args);
        EXPECT_TRUE(a.has_value()) << args;
        auto r = net::relay_command(client, command, a ? *a : json::Value());
        if (!r) {
            json::Value v = json::Value::object();
            v.set("rejected", json::Value(r.error()));
            return v;
        }
        return *r;
    }
    static std::string err_code(const json::Value& reply) {
        const auto* e = reply.find("err");
        const auto* c = e ? e->find("code") : nullptr;
        return c && c->string_if() ? *c->string_if() : std::string();
    }
    static std::string err_message(const json::Value& reply) {
        const auto* e = reply.find("err");
        const auto* m = e ? e->find("message") : nullptr;
        return m && m->string_if() ? *m->string_if() : std::string();
    }

    // A raw TLS connection (no greeting sent yet).
    std::unique_ptr<net::TlsStream> raw_connect() {
        auto c = net::connect_to_host(address, std::nullopt);
        EXPECT_TRUE(c.has_value()) << (c ? "" : c.error());
        return c ? std::move(c->stream) : nullptr;
    }

    std::int64_t count(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
        return n ? *n : -1;
    }
    std::optional<std::string> text(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        auto t = g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0); });
        return t ? *t : std::optional<std::string>("<no row>");
    }
    void exec(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        auto r = g->exec_batch(sql);
        EXPECT_TRUE(r.has_value()) << sql;
    }

    // Polls `done` for up to `limit`.
    template <class F>
    static bool eventually(F done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    std::shared_ptr<net::LanHost> host;
    std::string address;
    net::ClientState client;

private:
    TempDir company_dir_;
    TempDir client_dir_;
    std::shared_ptr<db::Database> db_;
    crypto::SessionKey session_key_;
    net::HostTimings timings_;
    net::ConnectionLimitValues limits_;
    std::atomic<std::chrono::steady_clock::duration> skew_{std::chrono::steady_clock::duration::zero()};
};

}  // namespace qv::test
