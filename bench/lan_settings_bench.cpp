// The company settings over loopback TLS, one signed-in administrator: the
// settings read, the lookup of their contents version (a host without it
// answers unknown_command), a save without a version and one at the version
// read, beside the local dispatch's settings read and a plain synchronous
// command (client_status: the dispatch and its gates alone). Each figure is
// the median, minimum and maximum in ms of `repeats` calls.
//
//   build/bench/bench_lan_settings_bench [repeats, default 200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "support/bench_fixture.hpp"
#include "support/lan_figures.hpp"

namespace {

using namespace qv;

// The name is a bare pointer, so it must outlive the figure; the string literals used here do. A
// filled note means the run broke off early.
struct Figure {
    const char* name;
    double p50 = 0, low = 0, high = 0;
    std::string note;
};

// The callback returns an empty string on success and the failure text otherwise. The first
// failure ends the run, but its time has already been added to the sample.
Figure timed(const char* name, int repeats, const std::function<std::string()>& call) {
    Figure f{name};
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = bench::LanClock::now();
        std::string failed = call();
        ms.push_back(std::chrono::duration<double, std::milli>(bench::LanClock::now() - t0).count());
        if (!failed.empty()) {
            f.note = failed.substr(0, 120);
            break;
        }
    }
    f.p50 = bench::lan_percentile(ms, 0.5);
    // min_element on an empty vector would give end(), which must not be read. main therefore
    // keeps repeats at 1 or more, and the loop stores a time before it can break.
    f.low = *std::min_element(ms.begin(), ms.end());
    f.high = *std::max_element(ms.begin(), ms.end());
    return f;
}

// Empty when the relayed call answered ok.
std::string relay_failure(bench::LanBench& b, const std::string& command, const std::string& args,
                          json::Value* ok_out = nullptr) {
    auto r = b.relay(command, args);
    // A failed transport gets a prefix; a reply without "ok" is returned whole as the failure
    // text.
    if (!r) return "transport: " + r.error();
    const json::Value* ok = r->find("ok");
    if (!ok) return json::write(*r);
    // Copied out because the pointer leads into r, which ends with this function.
    if (ok_out) *ok_out = *ok;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that isn't a number, which becomes 1 here.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const auto dir = std::filesystem::temp_directory_path() / ("quorvane-lan-settings-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto db = db::open_company_database((dir / "accounting.db").string());
    bench::fixture_check(db.has_value(), "open");
    bench::LanBench b;
    if (auto failed = b.start(dir, *db)) {
        std::fprintf(stderr, "start: %s\n", failed->c_str());
        return 1;
    }

    // Holds the settings as read from the host; the saves below send this whole object back with a
    // new name.
    json::Value settings;
    if (auto failed = relay_failure(b, "get_company_settings", "null", &settings); !failed.empty()) {
        std::fprintf(stderr, "read: %s\n", failed.c_str());
        return 1;
    }
    int n = 0;
    // Counts n up on each call, so no two saves carry the same company name: "Bench Co 1", then
    // "Bench Co 2".
    const auto save_args = [&](bool versioned) {
        settings.set("company_name", json::Value("Bench Co " + std::to_string(++n)));
        json::Value args = json::Value::object();
        args.set("settings", settings);
        if (versioned) {
            json::Value v;
            // If the host doesn't know the command or its answer has no row_version, the field is
            // left out and the save goes without a version.
            if (relay_failure(b, "get_company_settings_version", "null", &v).empty() && v.find("row_version"))
                args.set("expected_row_version", *v.find("row_version"));
        }
        return json::write(args);
    };

    std::vector<Figure> figures;
    figures.push_back(timed("LAN get_company_settings", repeats, [&] { return relay_failure(b, "get_company_settings", "null"); }));
    figures.push_back(timed("LAN get_company_settings_version", repeats,
                            [&] { return relay_failure(b, "get_company_settings_version", "null"); }));
    // save_args(false) runs inside the clock, so this figure includes building the JSON but no
    // further call to the host.
    figures.push_back(timed("LAN update_company_settings, no version", repeats,
                            [&] { return relay_failure(b, "update_company_settings", save_args(false)); }));
    // The version is asked before each save, outside its timing: this times the save alone.
    {
        // The first save needs its arguments before the loop; each later one gets them at the end
        // of the round before.
        std::string next = save_args(true);
        std::vector<double> ms;
        Figure f{"LAN update_company_settings, version read"};
        for (int i = 0; i < repeats; ++i) {
            const auto t0 = bench::LanClock::now();
            std::string failed = relay_failure(b, "update_company_settings", next);
            ms.push_back(std::chrono::duration<double, std::milli>(bench::LanClock::now() - t0).count());
            if (!failed.empty()) {
                f.note = failed.substr(0, 120);
                break;
            }
            // Runs after the clock has been read and after the save, so the version it fetches is
            // the one that save left behind.
            next = save_args(true);
        }
        f.p50 = bench::lan_percentile(ms, 0.5);
        f.low = *std::min_element(ms.begin(), ms.end());
        f.high = *std::max_element(ms.begin(), ms.end());
        figures.push_back(f);
    }
    // The local calls give the reply body as their failure text, which is what timed expects.
    figures.push_back(timed("local get_company_settings", repeats, [&] {
        auto r = bench::call_command(b.local, "get_company_settings", "{}");
        return r.ok ? std::string() : r.body;
    }));
    figures.push_back(timed("local client_status (dispatch alone)", repeats, [&] {
        auto r = bench::call_command(b.local, "client_status", "{}");
        return r.ok ? std::string() : r.body;
    }));

    std::printf("  %-44s %9s %9s %9s\n", "call", "p50 ms", "min ms", "max ms");
    for (const Figure& f : figures) {
        std::printf("  %-44s %9.3f %9.3f %9.3f", f.name, f.p50, f.low, f.high);
        if (!f.note.empty()) std::printf("  (%s)", f.note.c_str());
        std::printf("\n");
    }
    // The bench stops before its folder is deleted; the error code keeps a failed removal from
    // throwing.
    b.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
