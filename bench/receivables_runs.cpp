// The collection and schedule runs on a company with 20,000 customers and
// 100,000 invoices, 20,000 of them overdue: 2,000 of those are due a late fee
// (the rest were charged 10 days ago, repeat 30) and 2,000 due a reminder
// (never reminded; the rest have a later reminder date). 5,000 recurring
// schedules, 2,000 due today. Measures the two selections and the due
// schedule list (medians of 5), and one run each of the late fees (2,000
// charges, each its own transaction), the reminders (2,000 sends to a sender
// that answers at once) and the recurring invoices (2,000 invoices, through
// the dispatch). While each run goes, a second thread keeps calling
// get_invoice through the dispatch: its slowest answer shows that no lock is
// held across invoices. Dates count from the local today.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "db/connection.hpp"
#include "lib/app_state.hpp"
#include "models/email/email_send.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/late_fee_run.hpp"
#include "services/sales/reminders.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "util/dates.hpp"

namespace {

// The loops pick rows by position: the first 20,000 invoices are overdue, and the first 2,000 of
// those are due a fee and a reminder. kRunDue must therefore not pass kRunOverdue or
// kRunSchedules.
constexpr int kRunCustomers = 20'000;
constexpr int kRunInvoices = 100'000;
constexpr int kRunOverdue = 20'000;
constexpr int kRunDue = 2'000;  // due a fee, a reminder, and due schedules
constexpr int kRunSchedules = 5'000;

struct RunsFixture {
    std::filesystem::path dir;
    qv::lib::AppState state;
    // Read once, so the rows and the selections that take this date agree even if the program runs
    // past midnight.
    std::string today;
};

// A negative offset goes back: from 2025-03-10, -10 gives 2025-02-28. today has to be a valid
// date, as the parsed value is used without a check.
std::string runs_day(const std::string& today, std::int64_t offset) {
    return qv::dates::format_civil_date(*qv::dates::add_days(*qv::dates::parse_civil_date(today), offset));
}

// Dates are set relative to today because being due depends on the day of the run; with fixed
// dates the number of due rows would change as time passes.
RunsFixture& fixture() {
    static RunsFixture* f = [] {
        auto* fx = new RunsFixture;
        fx->today = qv::dates::local_today();
        fx->dir = std::filesystem::temp_directory_path() / ("quorvane-runs-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fx->dir);
        auto db = qv::db::open_company_database((fx->dir / "accounting.db").string());
        qv::bench::fixture_check(db.has_value(), "open");
        fx->state.database = *db;
        auto g = qv::db::lock_connection(**db);
        auto& c = g.conn();
        const std::string& today = fx->today;
        qv::bench::fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
        // New invoices are numbered from 500000 with the prefix INV-, while the fixture's are B-0
        // to B-99999, so the two cannot clash. Automatic sending is off here and on each schedule.
        qv::bench::fixture_check(
            c.exec_batch("UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = 'percent', "
                         "late_fee_value = 1.5, late_fee_grace_days = 5, late_fee_repeat_days = 30, "
                         "reminder_enabled = 1, invoice_prefix = 'INV-', next_invoice_number = 500000, "
                         "default_payment_terms = 30, auto_send_recurring_invoices = 0")
                .has_value(),
            "settings");
        std::mt19937 rng(35);
        for (int i = 0; i < kRunCustomers; ++i)
            qv::bench::fixture_check(c.execute("INSERT INTO customers (company_name, email) VALUES (?1, ?2)",
                                               "Customer " + std::to_string(i),
                                               "c" + std::to_string(i) + "@example.com")
                                         .has_value(),
                                     "customer");
        // Ten days is less than the 30 of late_fee_repeat_days, so an invoice charged then is not
        // due again. In the same way a reminder date 20 days ahead is not yet reached.
        const std::string charged = runs_day(today, -10);
        const std::string later = runs_day(today, 20);
        for (int n = 0; n < kRunInvoices; ++n) {
            const std::int64_t who = 1 + static_cast<std::int64_t>(rng() % kRunCustomers);
            const double total = 10.0 + static_cast<double>(rng() % 100000) / 100.0;
            const bool overdue = n < kRunOverdue;
            const bool due = n < kRunDue;
            // Overdue invoices are 40 to 339 days past due, well beyond the 5 grace days. The draw
            // is made for each invoice, even where the value goes unused.
            const std::int64_t age = 40 + static_cast<std::int64_t>(rng() % 300);
            // An overdue invoice is dated 30 days before its due date. rng() is unsigned, so the
            // cast has to come before the minus sign, or the negated value would wrap to a huge
            // number.
            const std::string date = runs_day(today, overdue ? -age - 30 : -static_cast<std::int64_t>(rng() % 300));
            const std::string due_date = overdue ? runs_day(today, -age) : runs_day(today, 30);
            // Not overdue: three in four paid, the rest sent with a later reminder date.
            const bool paid = !overdue && n % 4 != 0;
            // By position: n = 5 is overdue, never charged and never reminded. n = 5,000 is
            // overdue, charged 10 days ago, with one reminder and the later date. n = 20,001 is
            // paid, with amount_paid equal to the total and a balance of 0. n = 20,004 is sent,
            // due in 30 days, with the later reminder date.
            auto w = c.execute(
                "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
                "balance_due, amount_paid, late_fee_applied_at, reminder_count, next_reminder_date) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, ?10, ?11)",
                "B-" + std::to_string(n), who, date, due_date,
                std::string(overdue ? "overdue" : paid ? "paid" : "sent"), total, paid ? 0.0 : total,
                paid ? total : 0.0, overdue && !due ? std::optional<std::string>(charged) : std::nullopt,
                due ? 0 : 1, due || paid ? std::optional<std::string>() : std::optional<std::string>(later));
            qv::bench::fixture_check(w.has_value(), "invoice");
        }
        const std::string tmpl = R"({"line_items":[{"description":"Monthly service","quantity":1,"unit_price":99}],"discount_percent":0,"tax_rate_id":null})";
        for (int n = 0; n < kRunSchedules; ++n) {
            const std::int64_t who = 1 + static_cast<std::int64_t>(rng() % kRunCustomers);
            // Due schedules lie 0 to 19 days back, less than a month, so one monthly step takes
            // each past today and a run makes one invoice per schedule, 2,000 in all. The others
            // start 1 to 60 days ahead.
            const std::string next = n < kRunDue ? runs_day(today, -static_cast<std::int64_t>(n % 20))
                                                 : runs_day(today, 1 + n % 60);
            qv::bench::fixture_check(
                c.execute("INSERT INTO recurring_invoices (customer_id, frequency, interval_count, start_date, "
                          "next_run_date, template_data, auto_send, is_active) VALUES (?1, 'monthly', 1, ?2, ?3, ?4, "
                          "0, 1)",
                          who, runs_day(today, -400), next, tmpl)
                    .has_value(),
                "schedule");
        }
        qv::bench::fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
        // Moves the committed pages into the main file and empties the WAL, so the benchmarks do
        // not read through a log of the whole build. It has to follow the commit.
        qv::bench::fixture_check(c.exec_batch("PRAGMA wal_checkpoint(TRUNCATE)").has_value(), "checkpoint");
        return fx;
    }();
    return *f;
}

// Wall milliseconds per item of one run (the run may work on another thread).
void per_item(benchmark::State& s, std::chrono::steady_clock::time_point t0, double items) {
    // The clock is read here, after the probe has been joined, so the time includes the wait for
    // its last call. 2,000 items in 4,000 ms give 2.0; a run with no items gives 0 and avoids
    // dividing by zero.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    s.counters["ms_per_invoice"] = items > 0 ? ms / items : 0;
}

// Calls get_invoice through the dispatch until stopped; the slowest answer.
class RunsProbe {
public:
    // The thread starts in the constructor and keeps a reference to state and the probe's own
    // address, so state must outlive the probe and the probe must stay where it is. Calls follow
    // each other without a pause, so one that has to wait for the run's lock shows up as a long
    // one.
    explicit RunsProbe(qv::lib::AppState& state)
        : thread_([this, &state] {
              while (!stop_) {
                  const auto t0 = std::chrono::steady_clock::now();
                  auto r = qv::bench::call_command(state, "get_invoice", R"({"id":1})");
                  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                  if (!r.ok) failed_ = true;
                  // Only this thread writes max_ms_, so a plain compare and store loses no value.
                  if (ms > max_ms_) max_ms_ = ms;
                  ++calls_;
              }
          }) {}
    // Has to be called once on every path before the probe goes out of scope: destroying a
    // std::thread that is still joinable ends the program. The runs therefore call it before they
    // look at their own result. After the join the counters no longer change.
    void finish(benchmark::State& s) {
        stop_ = true;
        thread_.join();
        s.counters["probe_calls"] = static_cast<double>(calls_.load());
        s.counters["probe_max_ms"] = max_ms_.load();
        if (failed_) s.SkipWithError("get_invoice failed during the run");
    }

private:
    std::atomic<bool> stop_{false}, failed_{false};
    std::atomic<double> max_ms_{0};
    std::atomic<std::uint64_t> calls_{0};
    // Declared last because members are initialized in this order: the thread uses the flags and
    // counters above as soon as it starts.
    std::thread thread_;
};

void BM_DueRecurringList(benchmark::State& s) {
    qv::bench::time_command(s, fixture().state, "get_due_recurring_invoices", "{}");
}

void BM_InvoicesDueForLateFee(benchmark::State& s) {
    auto& fx = fixture();
    std::size_t rows = 0;
    for (auto _ : s) {
        auto r = qv::sales::invoices_due_for_late_fee(*fx.state.database, fx.today);
        // SkipWithError does not leave a range-for loop by itself, so the return does, and it
        // passes over the counter below as well.
        if (!r) return s.SkipWithError("invoices_due_for_late_fee");
        rows = r->size();
    }
    s.counters["rows"] = static_cast<double>(rows);
}

void BM_InvoicesDueForReminder(benchmark::State& s) {
    auto& fx = fixture();
    std::size_t rows = 0;
    for (auto _ : s) {
        auto r = qv::sales::invoices_due_for_reminder(*fx.state.database, fx.today);
        if (!r) return s.SkipWithError("invoices_due_for_reminder");
        rows = r->size();
    }
    s.counters["rows"] = static_cast<double>(rows);
}

void BM_LateFeeRun(benchmark::State& s) {
    auto& fx = fixture();
    std::uint64_t applied = 0;
    for (auto _ : s) {
        // Started before t0 is taken, so creating the thread is not part of ms_per_invoice.
        RunsProbe probe(fx.state);
        const auto t0 = std::chrono::steady_clock::now();
        auto r = qv::sales::apply_due_late_fees(*fx.state.database, fx.today);
        probe.finish(s);
        if (!r) return s.SkipWithError("apply_due_late_fees");
        applied = r->applied;
        per_item(s, t0, static_cast<double>(applied));
    }
    s.counters["applied"] = static_cast<double>(applied);
}

void BM_ReminderRun(benchmark::State& s) {
    auto& fx = fixture();
    // Stands in for real mail: it reports success for each request without any network, so the
    // time is that of the run's own work.
    const qv::sales::ReminderSender at_once =
        [](const qv::models::SendEmailRequest& r) -> qv::Result<qv::models::EmailSendResult> {
        qv::models::EmailSendResult out;
        out.success = true;
        out.message = "Emailed to " + r.recipient_email;
        return out;
    };
    std::uint64_t sent = 0;
    for (auto _ : s) {
        RunsProbe probe(fx.state);
        const auto t0 = std::chrono::steady_clock::now();
        auto r = qv::sales::run_pending_reminders(*fx.state.database, at_once, fx.today);
        probe.finish(s);
        if (!r) return s.SkipWithError("run_pending_reminders");
        sent = r->sent;
        per_item(s, t0, static_cast<double>(sent));
    }
    s.counters["sent"] = static_cast<double>(sent);
}

void BM_ProcessRecurringInvoices(benchmark::State& s) {
    auto& fx = fixture();
    std::size_t made = 0;
    for (auto _ : s) {
        RunsProbe probe(fx.state);
        const auto t0 = std::chrono::steady_clock::now();
        auto r = qv::bench::call_command(fx.state, "process_recurring_invoices", "{}");
        probe.finish(s);
        if (!r.ok) return s.SkipWithError(r.body.c_str());
        made = 0;
        // The dispatch answers with JSON text, so the invoices made are counted by the key
        // "invoice_id" in it. Each search starts one character after the last hit, or it would
        // find the same one again.
        for (std::size_t at = r.body.find("\"invoice_id\""); at != std::string::npos;
             at = r.body.find("\"invoice_id\"", at + 1))
            ++made;
        per_item(s, t0, static_cast<double>(made));
    }
    s.counters["invoices"] = static_cast<double>(made);
}

#define QV_RUNS_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
// These only select, and they come before the runs, so their five repetitions still find the 2,000
// due rows.
QV_RUNS_BENCH(BM_DueRecurringList);
QV_RUNS_BENCH(BM_InvoicesDueForLateFee);
QV_RUNS_BENCH(BM_InvoicesDueForReminder);
// The runs change the books: one run each, in this order.
BENCHMARK(BM_LateFeeRun)->Unit(benchmark::kMillisecond)->Iterations(1);
// Iterations(1) stops the library from repeating the function to reach a minimum time; a second
// run would find the due invoices already reminded.
BENCHMARK(BM_ReminderRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProcessRecurringInvoices)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The first call of the lambda builds the fixture, and later ones return the path of the same
    // folder.
    return qv::bench::run_with_fixture(argc, argv, [] { return fixture().dir; });
}
