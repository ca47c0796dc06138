// LAN load over loopback, host and clients in one process: 30 clients (source
// addresses 127.0.0.1-4, at most 8 each; the host at 127.0.0.1), one paired
// device token, 30 users with books write. Each client signs in (all at once:
// Argon2id time reported) and sends 1,000 mixed commands: 60 % reads
// (list_accounts, list_journal_entries for one month (first page of 50),
// get_company_settings,
// catch_up), 30 % two-line create_journal_entry, 10 % lease commands.
// Reports total time, commands per second, median/95th/99th percentile
// latency per command, sign-in time and peak memory, then checks that every
// acknowledged entry exists with its lines, no id is duplicated, the trial
// balance balances and no unacknowledged entry was stored.
//
// Then, on a second company of 20,000 customers and 100,000 invoices (the
// customer benchmark's fixture), one signed-in client: median and 95th
// percentile of list_customers (first page), list_invoices for one month,
// get_invoice, create_invoice of 5 lines, render_invoice_pdf,
// get_accounts_receivable_aging and get_profit_loss for a year, beside the
// same through the local dispatch; and the largest customer page whose reply
// fits one frame (a larger one must be answered with the host's too-large
// refusal on a session that goes on, never a dropped connection).
//
//   build/bench/bench_lan_load [commands per client, default 1000] [figure repeats, default 30]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "net/client/client_service.hpp"
#include "net/client_state.hpp"
#include "net/host/lan_host.hpp"
#include "services/crypto/session_key.hpp"
#include "services/lan/company_users.hpp"
#include "support/customer_books.hpp"
#include "support/lan_figures.hpp"

namespace {

using namespace qv;
using BenchClock = std::chrono::steady_clock;

// Sets the number of users, client folders and threads alike. Raising it above 32 would bring in a
// fifth source address, as addresses are handed out in groups of eight.
constexpr int kLoadClients = 30;
constexpr const char* kLoadPassword = "bench password 1";

// Returns the first column of the first row as an integer, or -1 when the query gives no result.
// No real count is -1, so a failed query makes the comparisons in main fail instead of pass. It
// takes the connection lock itself, so the caller must not already hold it.
std::int64_t bench_count(db::Database& d, const std::string& sql) {
    auto g = db::lock_connection(d);
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Reads the highest resident memory of the process so far from Linux's /proc, where the unit is
// kB. The prefix is six characters long, and stoll skips the blanks after it and stops at the
// unit. Returns -1 where the file or line does not exist. Host and clients share the process, so
// the figure covers both.
long long peak_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
    return -1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Always returns 1, so main can print and leave in one statement.
int fail(const std::string& what) {
    std::fprintf(stderr, "lan_load: %s\n", what.c_str());
    return 1;
}

// A create_invoice of five lines for customer 77 (remote keys; the local
// command reads the same record under "invoice").
std::string five_line_invoice() {
    // Quantity 2 at prices 20 to 24, so the five lines add up to 220.
    std::string lines;
    for (int k = 0; k < 5; ++k)
        lines += std::string(k ? "," : "") + R"({"description":"Work","quantity":2,"unit_price":)" +
                 std::to_string(20 + k) + "}";
    return R"({"invoice":{"invoice_number":"","customer_id":77,"invoice_date":"2025-03-20","due_date":"2025-04-19",)"
           R"("status":"sent","line_items":[)" + lines + "]}}";
}

// The sales figures on the many-customer company; false when it could not run.
bool run_sales_figures(const std::filesystem::path& dir, int repeats) {
    std::filesystem::create_directories(dir);
    auto opened = db::open_company_database((dir / "company.db").string());
    // fail returns 1, so comparing it with 0 yields the false this function reports.
    if (!opened) return fail("open: " + opened.error().message) == 0;
    std::shared_ptr<db::Database> company = std::move(*opened);
    // The building time is measured apart and only printed; it is in none of the call figures.
    const auto built = BenchClock::now();
    (void)bench::build_customer_books(*company);
    const double build_s = std::chrono::duration<double>(BenchClock::now() - built).count();
    bench::LanBench b;
    if (auto e = b.start(dir, company)) return fail(*e) == 0;
    // Read before create_invoice has run, so get_invoice and the PDF use the last invoice of the
    // fixture and not one added by the timing.
    const std::string invoice = std::to_string(bench_count(*company, "SELECT MAX(id) FROM invoices"));
    std::vector<bench::LanFigure> figures;
    // Pairs a remote command with its local counterpart. Names and argument keys can differ
    // between the two, as in list_customers and get_customers or invoice_id and invoiceId, so both
    // sides are spelled out and must ask for the same work.
    const auto add = [&](const std::string& name, const std::string& remote_args, const std::string& local_name,
                         const std::string& local_args) {
        // Each figure is measured at once, in the order of the calls below. create_invoice dates
        // its invoices in March 2025, the month list_invoices reads, so the listing is timed
        // before they are added.
        figures.push_back(bench::time_lan_command(b, name, remote_args, local_name, local_args, repeats));
    };
    add("list_customers", R"({"filter":{"page":1,"per_page":50}})", "get_customers",
        R"({"filter":{"page":1,"per_page":50}})");
    add("list_invoices", R"({"filter":{"date_from":"2025-03-01","date_to":"2025-03-31","page":1,"per_page":50}})",
        "get_invoices", R"({"filter":{"date_from":"2025-03-01","date_to":"2025-03-31","page":1,"per_page":50}})");
    add("get_invoice", R"({"id":)" + invoice + "}", "get_invoice", R"({"id":)" + invoice + "}");
    add("create_invoice", five_line_invoice(), "create_invoice", five_line_invoice());
    add("render_invoice_pdf", R"({"invoice_id":)" + invoice + "}", "generate_invoice_pdf",
        R"({"invoiceId":)" + invoice + "}");
    add("get_accounts_receivable_aging", R"({"as_of_date":"2025-06-30"})", "get_accounts_receivable_aging",
        R"({"asOfDate":"2025-06-30"})");
    add("get_profit_loss", R"({"start_date":"2025-01-01","end_date":"2025-12-31"})", "get_profit_loss",
        R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    std::printf("Sales over loopback TLS: %d customers, %d invoices (built in %.1f s), %d calls each, ms\n",
                bench::kBookCustomers, bench::kBookInvoices, build_s, repeats);
    bench::print_lan_figures(figures);

    // Pages of customers until one no longer fits a frame.
    int fits = 0;
    // The sizes must ascend: the loop ends at the first page that fails, and fits keeps the last
    // one that passed. The result is therefore a step of this list; if 2000 passes and 5000 is
    // refused, 2000 is printed though the true limit lies between them.
    for (int per_page : {100, 500, 1000, 2000, 5000, 10000, 20000}) {
        auto r = b.relay("list_customers", R"({"filter":{"page":1,"per_page":)" + std::to_string(per_page) + "}}");
        // No reply at all, as opposed to a reply carrying "err", which is handled further down.
        if (!r) {
            std::printf("  list_customers per_page %d: connection dropped (%s)\n", per_page, r.error().c_str());
            break;
        }
        if (const auto* ok = r->find("ok")) {
            fits = per_page;
            // The size is that of the "ok" part written out again, so whatever surrounds it in the
            // frame is not counted.
            std::printf("  list_customers per_page %5d: %zu bytes, fits\n", per_page, json::write(*ok).size());
            continue;
        }
        const auto* err = r->find("err");
        const auto* message = err ? err->find("message") : nullptr;
        // Falls back to the whole reply when it has no message text. The temporary string from
        // write lives until printf returns, so its c_str() is valid here.
        std::printf("  list_customers per_page %5d: refused: %s\n", per_page,
                    message && message->string_if() ? message->string_if()->c_str() : json::write(*r).c_str());
        // A small command on the same session right after the refusal shows whether the connection
        // survived it.
        auto after = b.relay("get_company_settings", "null");
        std::printf("  the session goes on after the refusal: %s\n", after && after->find("ok") ? "yes" : "NO");
        break;
    }
    std::printf("  largest customer page that fits one frame: %d\n", fits);
    b.stop();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering makes each result appear as soon as it is printed, even when the output goes
    // to a pipe or file. It has to be set before the first output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi turns an argument that is not a number into 0, which here means no commands at all.
    const int per_client = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int figure_repeats = argc > 2 ? std::atoi(argv[2]) : 30;
    // The process id keeps runs at the same time out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvane-lan-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "client");
    auto opened = db::open_company_database((dir / "company.db").string());
    if (!opened) return fail("open: " + opened.error().message);
    std::shared_ptr<db::Database> company = std::move(*opened);
    // The host is given this key's address, so the key must outlive it; the host is released near
    // the end of main, while the key is still in scope.
    crypto::SessionKey key;
    net::HostStartOptions options;
    options.folder = dir;
    // Port 0 lets the system pick a free one, which is read back from the host below for the
    // address.
    options.port = 0;
    options.db = company;
    options.session_key = &key;
    auto started_host = net::start_lan_host(std::move(options));
    if (!started_host) return fail(started_host.error());
    auto host = *started_host;
    const std::string address = "127.0.0.1:" + std::to_string(host->port());
    // Pairing happens once. The profile it leaves in this folder is loaded and then saved into
    // each client's own folder, so all clients act as the same paired device.
    auto paired = net::pair_with_host(dir / "client", address, host->begin_pairing(), "bench");
    if (!paired) return fail("pair: " + paired.error());
    auto profile = net::load_host_profile(dir / "client");
    for (int i = 0; i < kLoadClients; ++i) {
        // The names load0, load1 and so on must match those used at sign-in.
        auto u = lan::add_user(*company, "load" + std::to_string(i), "Load " + std::to_string(i), kLoadPassword,
                                     false, {{"books", true, true}});
        if (!u) return fail("user: " + u.error().message());
    }
    // The accounts are looked up by number because the entries refer to them by row id.
    const auto cash = bench_count(*company, "SELECT id FROM accounts WHERE account_number = '1010'");
    const auto sales = bench_count(*company, "SELECT id FROM accounts WHERE account_number = '4000'");

    struct Client {
        std::filesystem::path dir;
        net::ClientState state;
        net::ClientTimeouts timeouts;
    };
    // Held by pointer, so growing the vector never moves a Client, whose state the threads use by
    // reference.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kLoadClients; ++i) {
        auto c = std::make_unique<Client>();
        c->dir = dir / ("c" + std::to_string(i));
        std::filesystem::create_directories(c->dir);
        c->timeouts.source_ip = "127.0.0." + std::to_string(1 + i / 8);
        (void)net::save_host_profile(c->dir, *profile);
        clients.push_back(std::move(c));
    }

    // Guards latency_ms, acked and failures while threads run. sign_in_ms needs no lock: it is
    // sized beforehand and each thread writes only its own element.
    std::mutex m;
    std::map<std::string, std::vector<double>> latency_ms;
    std::vector<std::int64_t> acked;
    std::vector<std::string> failures;
    std::vector<double> sign_in_ms(kLoadClients);

    const auto sign_in_start = BenchClock::now();
    {
        std::vector<std::thread> threads;
        // The thread takes i by value because the loop goes on changing it; the rest is taken by
        // reference, which holds because all threads are joined inside this block.
        for (int i = 0; i < kLoadClients; ++i)
            threads.emplace_back([&, i] {
                const auto t0 = BenchClock::now();
                auto r = net::sign_in_to_host(clients[i]->dir, clients[i]->state, "load" + std::to_string(i),
                                              kLoadPassword, clients[i]->timeouts);
                sign_in_ms[i] = std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
                if (!r) {
                    std::lock_guard l(m);
                    failures.push_back("sign-in: " + r.error());
                }
            });
        for (auto& t : threads) t.join();
    }
    const double sign_in_total = std::chrono::duration<double>(BenchClock::now() - sign_in_start).count();
    // Read without the lock, as every thread has been joined. A single failed sign-in ends the
    // run, since the load needs all clients signed in.
    if (!failures.empty()) return fail(failures.front());

    // The clock starts after the sign-ins, so password hashing does not weigh on the commands per
    // second.
    const auto load_start = BenchClock::now();
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kLoadClients; ++i)
            threads.emplace_back([&, i] {
                // A fixed seed per client gives each one its own mix of commands, the same on
                // every run.
                std::mt19937 rng(static_cast<unsigned>(1000 + i));
                // Times and ids are collected per thread and merged once at the end, so clients do
                // not wait for each other's lock between commands.
                std::map<std::string, std::vector<double>> mine;
                std::vector<std::int64_t> my_ids;
                for (int k = 0; k < per_client; ++k) {
                    // 0 to 59 are reads, 15 numbers for each of the four commands; 60 to 89 create
                    // an entry; 90 to 99 are lease commands. The branches test upper bounds only,
                    // so their order matters.
                    const int roll = static_cast<int>(rng() % 100);
                    std::string command, args = "null";
                    if (roll < 15) command = "list_accounts";
                    else if (roll < 30) {
                        command = "list_journal_entries";
                        args = R"({"filter":{"date_from":"2026-03-01","date_to":"2026-03-31","page":1,"per_page":50}})";
                    } else if (roll < 45) command = "get_company_settings";
                    else if (roll < 60) {
                        command = "catch_up";
                        args = R"({"seen":0})";
                    } else if (roll < 90) {
                        command = "create_journal_entry";
                        // Runs from 1.75 to 90.75; k = 95 gives 6.75. The same text goes into the
                        // debit and the credit line, so every entry balances exactly.
                        const std::string amount = std::to_string(1 + (k % 90)) + ".75";
                        // Client and command index make the number unique in the run, and the BL-
                        // prefix is what the check after the load counts by.
                        args = R"({"entry":{"entry_number":"BL-)" + std::to_string(i) + "-" + std::to_string(k) +
                               R"(","entry_date":"2026-03-15","is_posted":true,"lines":[{"account_id":)" +
                               std::to_string(cash) + R"(,"debit_amount":)" + amount +
                               R"(,"line_order":1},{"account_id":)" + std::to_string(sales) + R"(,"credit_amount":)" +
                               amount + R"(,"line_order":2}]}})";
                    } else {
                        static const char* kLeaseKinds[] = {"acquire_lease", "renew_lease", "release_lease"};
                        // The kind follows k, not the previous lease command, and only about one k
                        // in ten comes here. A renewal can therefore arrive with no lease held.
                        command = kLeaseKinds[k % 3];
                        // Each client uses a record id of its own, so the clients do not compete
                        // for one lease.
                        args = R"({"table":"journal_entries","id":)" + std::to_string(5000 + i) + "}";
                    }
                    // The arguments are parsed after this point, so their parsing is part of the
                    // latency.
                    const auto t0 = BenchClock::now();
                    auto r = net::relay_command(clients[i]->state, command, *json::parse(args));
                    // Recorded before the reply is looked at, so refused and failed commands count
                    // in the figures too.
                    mine[command].push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
                    // Without a reply this client stops sending, while the others carry on.
                    if (!r) {
                        std::lock_guard l(m);
                        failures.push_back(command + ": " + r.error());
                        break;
                    }
                    if (const auto* ok = r->find("ok")) {
                        // Only an unsigned id counts as an acknowledgement. An entry stored under
                        // any other reply makes the stored count exceed acked, and the check then
                        // fails.
                        if (command == "create_journal_entry" && ok->unsigned_if())
                            my_ids.push_back(static_cast<std::int64_t>(*ok->unsigned_if()));
                    } else if (command != "renew_lease") {
                        // A refusal is a failure for every command but renew_lease, which may be
                        // refused when no lease is held. The client goes on with its next command.
                        std::lock_guard l(m);
                        failures.push_back(command + ": " + json::write(*r));
                    }
                }
                std::lock_guard l(m);
                for (auto& [name, v] : mine) latency_ms[name].insert(latency_ms[name].end(), v.begin(), v.end());
                acked.insert(acked.end(), my_ids.begin(), my_ids.end());
            });
        for (auto& t : threads) t.join();
    }
    const double total = std::chrono::duration<double>(BenchClock::now() - load_start).count();
    // Counted from the recorded times, so commands a stopped client never sent are left out of the
    // rate.
    std::size_t commands = 0;
    for (const auto& [name, v] : latency_ms) commands += v.size();

    std::printf("LAN load: %d clients x %d commands over loopback TLS\n", kLoadClients, per_client);
    std::printf("  total %.2f s, %zu commands, %.0f commands/s\n", total, commands, static_cast<double>(commands) / total);
    std::printf("  %-24s %8s %8s %8s %8s\n", "command", "count", "p50 ms", "p95 ms", "p99 ms");
    for (const auto& [name, v] : latency_ms)
        std::printf("  %-24s %8zu %8.2f %8.2f %8.2f\n", name.c_str(), v.size(), percentile(v, 0.5), percentile(v, 0.95),
                    percentile(v, 0.99));
    std::printf("  %d simultaneous sign-ins: %.2f s in all, each p50 %.0f ms, max %.0f ms\n", kLoadClients, sign_in_total,
                percentile(sign_in_ms, 0.5), percentile(sign_in_ms, 1.0));
    std::printf("  peak memory %lld KiB\n", peak_kib());

    // A set drops repeated ids, so a smaller size than acked means that the same id was
    // acknowledged twice.
    std::set<std::int64_t> unique(acked.begin(), acked.end());
    bool sound = failures.empty() && unique.size() == acked.size();
    // With distinct ids, each shown below to have its two lines, equal counts leave no room for a
    // stored entry that nobody was told about. Once sound is false, the remaining queries are
    // skipped.
    sound = sound && bench_count(*company, "SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE 'BL-%'") ==
                         static_cast<std::int64_t>(acked.size());
    for (std::int64_t id : acked)
        sound = sound && bench_count(*company, "SELECT COUNT(*) FROM journal_entry_lines WHERE journal_entry_id = " +
                                                   std::to_string(id)) == 2;
    // Rounding to cents removes the residue of adding binary fractions. Multiplying by 100 keeps a
    // small imbalance visible to the integer read: 0.01 becomes 1, where it would otherwise be cut
    // to 0.
    sound = sound && bench_count(*company, "SELECT ROUND(SUM(debit_amount) - SUM(credit_amount), 2) * 100 FROM "
                                           "journal_entry_lines") == 0;
    std::printf("  check: %zu acknowledged entries, %s\n", acked.size(),
                sound ? "all stored with their lines, no duplicate, balanced, nothing unacknowledged"
                      : "FAILED");
    if (!failures.empty()) std::printf("  first failure: %s\n", failures.front().c_str());

    // The clients let go of their sessions before the host is stopped.
    for (auto& c : clients) c->state.exchange(nullptr);
    (void)host->stop_and_wait(std::chrono::seconds(5));
    // Host and first company are released before the second company is opened, so the sales
    // figures do not run beside them.
    host.reset();
    company.reset();
    // The call stands on the left of && so that the sales figures run even when the load check has
    // failed.
    sound = run_sales_figures(dir / "sales", figure_repeats) && sound;
    std::error_code ec;
    // The error_code form does not throw, so leftovers in the temporary folder do not change the
    // exit code.
    std::filesystem::remove_all(dir, ec);
    return sound ? 0 : 1;
}
