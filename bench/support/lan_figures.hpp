// What the LAN benchmarks share: a host over loopback TLS on an open company
// with one signed-in administrator, and timing one command both through the
// host (request, handler, reply over TLS) and through the local dispatch.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "net/client/client_service.hpp"
#include "net/client_state.hpp"
#include "net/host/lan_host.hpp"
#include "services/crypto/session_key.hpp"
#include "services/lan/company_users.hpp"
#include "dispatch_call.hpp"

namespace qv::bench {

using LanClock = std::chrono::steady_clock;

inline double lan_percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A started host on `company` and one client folder signed in as an
// administrator ("bench").
struct LanBench {
    std::filesystem::path dir;
    std::shared_ptr<db::Database> company;
    crypto::SessionKey key;
    std::shared_ptr<net::LanHost> host;
    net::ClientState state;
    net::ClientTimeouts timeouts;
    lib::AppState local;

    // An error text, or none when the client is signed in.
    std::optional<std::string> start(const std::filesystem::path& folder, std::shared_ptr<db::Database> db) {
        dir = folder;
        company = std::move(db);
        local.database = company;
        std::filesystem::create_directories(dir / "client");
        net::HostStartOptions options;
        options.folder = dir;
        options.port = 0;
        options.db = company;
        options.session_key = &key;
        auto started = net::start_lan_host(std::move(options));
        if (!started) return started.error();
        host = *started;
        const std::string address = "127.0.0.1:" + std::to_string(host->port());
        auto paired = net::pair_with_host(dir / "client", address, host->begin_pairing(), "bench");
        if (!paired) return "pair: " + paired.error();
        auto u = lan::add_user(*company, "bench", "Bench User", "bench password 1", true, {});
        if (!u) return "user: " + u.error().message();
        timeouts.source_ip = "127.0.0.1";
        auto in = net::sign_in_to_host(dir / "client", state, "bench", "bench password 1", timeouts);
        if (!in) return "sign-in: " + in.error();
        return std::nullopt;
    }

    void stop() {
        state.exchange(nullptr);
        if (host) (void)host->stop_and_wait(std::chrono::seconds(5));
        host.reset();
    }

    // One remote call: {"ok": ...} or {"err": ...}; a transport failure as text.
    std::expected<json::Value, std::string> relay(const std::string& command, const std::string& args) {
        auto parsed = json::parse(args);
        if (!parsed) return std::unexpected("bad bench args for " + command);
        return net::relay_command(state, command, std::move(*parsed));
    }
};

struct LanFigure {
    std::string name;
    double remote_p50 = 0, remote_p95 = 0, local_p50 = 0, local_p95 = 0;
    std::size_t reply_bytes = 0;
    std::string note;  // the refusal when the host answered an error
};

// `repeats` remote calls, then `repeats` local ones (an empty local name
// skips them); latencies in milliseconds.
inline LanFigure time_lan_command(LanBench& b, const std::string& name, const std::string& remote_args,
                                  const std::string& local_name, const std::string& local_args, int repeats) {
    LanFigure f;
    f.name = name;
    std::vector<double> remote, local;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = LanClock::now();
        auto r = b.relay(name, remote_args);
        remote.push_back(std::chrono::duration<double, std::milli>(LanClock::now() - t0).count());
        if (!r) {
            f.note = "transport: " + r.error();
            break;
        }
        if (const auto* ok = r->find("ok")) {
            f.reply_bytes = json::write(*ok).size();
        } else {
            const auto* err = r->find("err");
            f.note = err ? json::write(*err) : json::write(*r);
            break;
        }
    }
    for (int i = 0; !local_name.empty() && i < repeats; ++i) {
        const auto t0 = LanClock::now();
        auto r = call_command(b.local, local_name, local_args);
        local.push_back(std::chrono::duration<double, std::milli>(LanClock::now() - t0).count());
        if (!r.ok) {
            f.note += std::string(f.note.empty() ? "" : "; ") + "local: " + r.body.substr(0, 120);
            break;
        }
    }
    f.remote_p50 = lan_percentile(remote, 0.5);
    f.remote_p95 = lan_percentile(remote, 0.95);
    f.local_p50 = lan_percentile(local, 0.5);
    f.local_p95 = lan_percentile(local, 0.95);
    return f;
}

inline void print_lan_figures(const std::vector<LanFigure>& figures) {
    std::printf("  %-34s %9s %9s %9s %9s %11s\n", "command", "LAN p50", "LAN p95", "local p50", "local p95",
                "reply B");
    for (const auto& f : figures) {
        std::printf("  %-34s %9.2f %9.2f %9.2f %9.2f %11zu", f.name.c_str(), f.remote_p50, f.remote_p95, f.local_p50,
                    f.local_p95, f.reply_bytes);
        if (!f.note.empty()) std::printf("  (%s)", f.note.substr(0, 140).c_str());
        std::printf("\n");
    }
}

}  // namespace qv::bench
