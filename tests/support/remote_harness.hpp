// Remote commands in process: a migrated temporary company, callers with
// chosen grants, and requests served in the host session's order (lookup,
// access check, maintenance gate, handler) with the reply as the wire
// carries it. Handler tests of every family go through it.
//
//   test::RemoteHarness h;
//   auto reply = h.call(test::RemoteHarness::user(kNoAreas, kNoAreas), "get_classes", R"({"filter":{}})");
//   auto v = h.ok(actor, "get_company_settings");        // fails the test on an error reply
//   auto e = h.err(actor, "get_classes", "null");        // fails the test on an ok reply
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "boundary/maintenance.hpp"
#include "boundary/messages.hpp"
#include "boundary/remote_call.hpp"
#include "boundary/session_actor.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

class RemoteHarness {
public:
    RemoteHarness() {
        const auto path = dir_ / "company.db";
        copy_company_template(path);
        auto d = db::open_company_database(path.string());
        EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message);
        if (d) db_ = std::move(*d);
    }

    db::Database& db() { return *db_; }
    // The same company for the local dispatch (lib::AppState::database).
    std::shared_ptr<db::Database> shared() const { return db_; }
    // Runs fixture SQL that must succeed.
    void exec(const std::string& sql) {
        auto g = db::lock_connection(*db_);
        if (auto r = g->exec_batch(sql); !r) ADD_FAILURE() << sql << ": " << r.error().message;
    }

    // A signed-in LAN user (is_local false) with these grants.
    static boundary::SessionActor user(boundary::AreaSet read, boundary::AreaSet write, bool admin = false,
                                       std::string name = "Pat Client", std::int64_t id = 2) {
        boundary::SessionActor a;
        a.user_id = id;
        a.display_name = std::move(name);
        a.is_admin = admin;
        a.read_areas = read;
        a.write_areas = write;
        return a;
    }
    // An administrator: all areas in both sets, as sign-in gives one.
    static boundary::SessionActor admin(std::string name = "Alex Admin", std::int64_t id = 1) {
        return user(boundary::kAllAreas, boundary::kAllAreas, true, std::move(name), id);
    }

    // Closes the books for maintenance under `holder` for callers other than
    // the holder's identity (until cleared with std::nullopt). Without it the
    // gate asks the Database's maintenance state, as the host session does.
    void set_maintenance(std::optional<std::pair<boundary::HolderIdentity, std::string>> holder) {
        maintenance_holder_ = std::move(holder);
    }

    // One request frame body in, the reply frame body out.
    std::string send(const boundary::SessionActor& actor, std::string_view body) {
        const boundary::MaintenanceQuestion question = [this](const boundary::SessionActor& a) {
            std::optional<std::string> holder;
            if (!maintenance_holder_) return boundary::maintenance_block(db(), a);  // the Database's own state
            if (!(maintenance_holder_->first == boundary::identity_of(a))) holder = maintenance_holder_->second;
            return holder;
        };
        return boundary::write_boundary_reply(boundary::serve_request_body(actor, db(), body, question));
    }

    // `command` with `args` (JSON text) as request `id`; the reply text.
    std::string call(const boundary::SessionActor& actor, std::string_view command, std::string_view args = "null",
                     std::uint64_t id = 1) {
        std::string body = "{\"id\":" + std::to_string(id) + ",\"command\":\"" + std::string(command) +
                           "\",\"args\":" + std::string(args) + "}";
        return send(actor, body);
    }

    // The reply read back as the client reads it.
    boundary::BoundaryReply reply(const boundary::SessionActor& actor, std::string_view command,
                                  std::string_view args = "null") {
        const std::string text = call(actor, command, args);
        auto r = json::read_text_unique_keys<boundary::BoundaryReply>(text);
        EXPECT_TRUE(r) << text;
        return r ? std::move(*r) : boundary::BoundaryReply{};
    }

    json::Value ok(const boundary::SessionActor& actor, std::string_view command, std::string_view args = "null") {
        auto r = reply(actor, command, args);
        if (const auto* e = std::get_if<boundary::BoundaryError>(&r.outcome)) {
            ADD_FAILURE() << command << " answered " << e->code << ": " << e->message;
            return {};
        }
        return std::get<json::Value>(r.outcome);
    }

    boundary::BoundaryError err(const boundary::SessionActor& actor, std::string_view command,
                                std::string_view args = "null") {
        auto r = reply(actor, command, args);
        if (const auto* e = std::get_if<boundary::BoundaryError>(&r.outcome)) return *e;
        ADD_FAILURE() << command << " answered ok: " << json::write(std::get<json::Value>(r.outcome));
        return {};
    }

private:
    TempDir dir_;
    std::shared_ptr<db::Database> db_;
    std::optional<std::pair<boundary::HolderIdentity, std::string>> maintenance_holder_;
};

}  // namespace qv::test
