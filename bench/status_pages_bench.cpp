// What the screens that grow with the invoices ask at open, on party books
// (support/party_books.hpp) of 20,000 and 200,000 invoices (4,000 and 40,000
// customers, 6,000 and 60,000 bills) of every status in the same shares at
// both sizes ("quorvane-party-mix2-<invoices>.db" under /tmp, built on the
// first run and removed by hand to build them again), each read on a copy
// with its overdue marks written.
//
// Every case is a set of commands through the dispatch, as the window asks
// them (the "rows" shown are the replies' bytes, and the rows of a list they
// show):
// - the invoice list of each status, its first 100 and its first 300 (the
//   page after "Show more" twice), newest first;
// - the bill list of each status and its four figures, and the figures of
//   every bill;
// - the invoice list of a status in each order its columns offer (first
//   100 both ways, and the 20th page), and of every status in each order;
//   the draft and void statuses likewise, a later page and the first 300
//   by number, a searched list, the overdue filter in an order and a
//   quarter's invoices in an order;
// - each of the invoice list's cases by number again ("odd no." before its
//   name) on a second copy of each book in which twelve invoices have
//   numbers of another shape than "INV-<n>" (support/unkeyed_invoice_numbers.hpp:
//   before, between and after the others in number order);
// - the sales-order list's first 100 in each order (orders added to each
//   copy: one per hundred invoices, see support/added_sales_orders.hpp), and the vendor
//   list's first 100;
// - the dashboard's two calls (figures, then chart), accrual and cash;
// - the New Recurring Invoice and New Purchase Order forms' calls at open,
//   as the forms made them before (every active customer / vendor) and as
//   they make them now (the searching choice's first page);
// - the Receive Payment form's first call, and the New Estimate and New
//   Sales Order forms' calls (their customer choice's first page and the
//   line editor's lists), while the dashboard's two calls are still under
//   way (dispatched first, not waited for);
// - beside them, the reads as the program made them before, straight on the
//   connection: a status page sorted whole (the list's general read, which
//   a sort name other than the date still takes), the dashboard's open
//   documents in one grouped scan of each side; and the same reads as made
//   now, and the list of every status, whose read did not change; and the
//   dashboard's open credits read alone;
// - the first 300 of each status's invoice list straight on the connection,
//   the rows alone and then the rows written as the reply's text, beside
//   the same page through the dispatch: what the read, the text and the
//   dispatch each cost of a row.
// Figures: the first call and the best of the later ones (each case twice a
// round), then the large book's warm figure over the small one's, and that
// ratio per row shown (the large book's time per row over the small one's:
// a page that holds fewer rows on the small book shows here), with the rows
// each page showed; and the load average when the run ended. Both books are open at once and take
// turns, call by call, so that the machine's other work weighs on both alike.
//
// QV_BENCH_CREDITS_WHOLE=1 drops a trigger of the credits the file keeps
// (db/open_credit_totals.hpp) on both copies, so that the dashboard reads
// every credit and application as it did before that set.
//
// QV_BENCH_LAPSED=n settles the n latest marked invoices on both copies
// once their marks are written, so that those marks lapse (until the next
// refresh, which a case through the dispatch wakes) and the paid and
// partial pages have the settled marks' walk to read as well.
//
// QV_BENCH_SMALL / QV_BENCH_LARGE set other numbers of invoices,
// QV_BENCH_ROUNDS another number of rounds (7), QV_BENCH_ONLY a text that
// the names of the cases run must hold; QV_BENCH_SLOW_MS a time past which
// each statement of the large book is written to standard error with its
// time (for finding what a slow case reads).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/dispatch.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/ledger/dashboard_open_rows.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/added_sales_orders.hpp"
#include "support/bench_fixture.hpp"
#include "support/dispatch_call.hpp"
#include "support/statement_profile.hpp"
#include "support/growth_figures.hpp"
#include "support/kept_books.hpp"
#include "support/kept_party_books.hpp"
#include "support/party_books.hpp"
#include "support/unkeyed_invoice_numbers.hpp"
#include "util/dates.hpp"

namespace {

namespace fs = std::filesystem;

using Figure = qv::bench::GrowthFigure;
using Calls = std::vector<std::pair<std::string, std::string>>;

fs::path kept_book(int invoices) { return qv::bench::kept_party_book(invoices, true); }

// One case: a name and the calls it makes; with `after_dashboard`, the
// dashboard's two calls are dispatched first and the case's calls timed
// while they run. A case with `direct` runs it on the book's connection
// instead (under its lock), giving the rows it read.
// `row_key` is the key that each row of the replies has once (a case
// without one shows no rows of a list); a direct case's rows are those it
// read. A case with `odd_numbers` runs on the book's copy with a few
// invoice numbers of another shape.
struct Case {
    std::string name;
    Calls calls;
    bool after_dashboard = false;
    std::function<std::size_t(qv::db::Connection&, const std::string&)> direct = {};
    std::string_view row_key = {};
    bool odd_numbers = false;
};

// The dashboard's open documents of one side as the program read them
// before: one scan of the open ones, each due date's four standings summed
// at once (the overdue test and the date test on every row).
#define QV_BEFORE_CENTS(home) "CAST(ROUND((" home ") * 100) AS INTEGER)"
#define QV_BEFORE_INVOICE_OVERDUE                                                                               \
    "((status IN ('sent', 'viewed', 'partial', 'overdue') AND due_date < ?1 AND (balance_due > 0.005 OR "        \
    "(status = 'overdue' AND balance_due IS NULL))) OR (status = 'overdue' AND due_date >= ?1 AND "              \
    "(balance_due <= 0.005) IS NOT TRUE AND NOT (COALESCE(late_fee_amount, 0) = 0 AND late_fee_applied_at IS " \
    "NULL)))"
#define QV_BEFORE_SPLIT(overdue, later, cents)                                                                    \
    "SUM(CASE WHEN " overdue " AND " later " THEN " cents " END), SUM(CASE WHEN " overdue " AND " later          \
    " THEN 1 END), SUM(CASE WHEN " overdue " AND NOT " later " THEN " cents " END), SUM(CASE WHEN " overdue     \
    " AND NOT " later " THEN 1 END), SUM(CASE WHEN NOT " overdue " AND " later " THEN " cents " END), "          \
    "SUM(CASE WHEN NOT " overdue " AND " later " THEN 1 END), SUM(CASE WHEN NOT " overdue " AND NOT " later     \
    " THEN " cents " END), SUM(CASE WHEN NOT " overdue " AND NOT " later " THEN 1 END)"
constexpr const char* kBeforeInvoiceGroupsSql =
    "SELECT due_date, " QV_BEFORE_SPLIT("COALESCE(" QV_BEFORE_INVOICE_OVERDUE ", 0)", "COALESCE(invoice_date > ?1, 0)",
                                        QV_BEFORE_CENTS(QV_INVOICE_HOME_OPEN_SQL("invoices")))
    " FROM invoices WHERE status NOT IN ('paid', 'void', 'draft') GROUP BY due_date ORDER BY due_date";
constexpr const char* kBeforeBillGroupsSql =
    "SELECT due_date, " QV_BEFORE_SPLIT("COALESCE(due_date < ?1 AND balance_due > 0.005, 0)",
                                        "COALESCE(bill_date > ?1, 0)", QV_BEFORE_CENTS(QV_BILL_HOME_OPEN_SQL("bills")))
    " FROM bills WHERE COALESCE(status, '') NOT IN ('paid', 'void', 'draft') GROUP BY due_date ORDER BY due_date";
#undef QV_BEFORE_SPLIT
#undef QV_BEFORE_INVOICE_OVERDUE
#undef QV_BEFORE_CENTS

std::size_t grouped_rows_before(qv::db::Connection& c, const char* sql, const std::string& today) {
    auto rows = c.query_all(sql, [](qv::db::Stmt& st) { return st.get_int64(2); }, today);
    if (!rows) std::abort();
    return rows->size();
}

// The first `shown` of the invoice list of `status` through the list's
// read; `before` names a sort that is no column, which orders by date as the
// default does but takes the general read, as every status page did before.
// With `as_text`, the rows are written as the reply's text as well.
std::size_t status_page_rows(qv::db::Connection& c, const std::string& today, const char* status, bool before,
                             int shown = 100, bool as_text = false) {
    qv::models::InvoiceFilter f;
    if (status) f.status = status;
    if (before) f.sort_by = "as before";
    f.page = 1;
    f.per_page = shown;
    auto rows = qv::repo::list_invoice_rows(c, f, today);
    if (!rows) std::abort();
    if (as_text && qv::json::write(*rows).empty()) std::abort();
    return rows->size();
}

// The calls' replies' bytes; with a `row_key`, also the rows they show into
// `shown` (counted after the calls, not to be timed).
std::size_t reply_bytes(qv::lib::AppState& app, const Calls& calls, std::string_view row_key = {},
                        std::size_t* shown = nullptr) {
    std::size_t bytes = 0;
    std::vector<std::string> bodies;
    for (const auto& [name, args] : calls) {
        auto r = qv::bench::call_command(app, name, args);
        if (!r.ok) {
            std::fprintf(stderr, "%s %s failed: %s\n", name.c_str(), args.c_str(), r.body.substr(0, 200).c_str());
            std::abort();
        }
        bytes += r.body.size();
        if (shown) bodies.push_back(std::move(r.body));
    }
    if (shown) {
        *shown = 0;
        const std::string key = "\"" + std::string(row_key) + "\":";
        for (const std::string& body : bodies)
            for (auto at = body.find(key); !row_key.empty() && at != std::string::npos; at = body.find(key, at + 1))
                ++*shown;
    }
    return bytes;
}

std::vector<Case> all_cases() {
    std::vector<Case> c;
    for (const char* status : {"paid", "overdue", "sent", "partial", "viewed", "draft", "void"})
        for (int shown : {100, 300})
            c.push_back({std::string("invoices ") + status + " first " + std::to_string(shown),
                         {{"get_invoices", std::string(R"({"filter":{"status":")") + status +
                                               R"(","page":1,"per_page":)" + std::to_string(shown) + "}}"}},
                         false,
                         {},
                         "invoice_number"});
    for (const char* status : {"unpaid", "partial", "paid", "void"}) {
        const std::string filter = std::string(R"({"status":")") + status + "\"";
        c.push_back({std::string("bills ") + status + " first 100",
                     {{"get_bills", R"({"filter":)" + filter + R"(,"page":1,"per_page":100}})"}},
                     false,
                     {},
                     "bill_number"});
        c.push_back({std::string("bill figures ") + status, {{"get_bill_totals", R"({"filter":)" + filter + "}}"}}});
    }
    c.push_back({"bill figures, every bill", {{"get_bill_totals", R"({"filter":{}})"}}});
    // The invoice list of a status in each order its columns offer, both
    // ways, and a later page (the 20th of 100); the list of every status in
    // each order.
    const auto invoice_page = [](std::string status, const char* by, const char* dir, int page) {
        std::string f = R"({"filter":{)";
        if (!status.empty()) f += R"("status":")" + status + "\",";
        return f + R"("sort_by":")" + by + R"(","sort_dir":")" + dir + R"(","page":)" + std::to_string(page) +
               R"(,"per_page":100}})";
    };
    for (const char* status : {"paid", "overdue", "sent", "partial"})
        for (const char* by : {"number", "customer", "date", "due", "status", "total", "balance"})
            for (const char* dir : {"asc", "desc"})
                c.push_back({std::string("inv ") + status + " by " + by + " " + dir,
                             {{"get_invoices", invoice_page(status, by, dir, 1)}},
                             false,
                             {},
                             "invoice_number"});
    for (const char* by : {"customer", "due", "total", "balance"})
        c.push_back({std::string("inv paid by ") + by + " asc, page 20",
                     {{"get_invoices", invoice_page("paid", by, "asc", 20)}},
                     false,
                     {},
                     "invoice_number"});
    for (const char* by : {"number", "customer", "date", "due", "status", "total", "balance"})
        c.push_back({std::string("inv every status by ") + by,
                     {{"get_invoices", invoice_page("", by, "desc", 1)}},
                     false,
                     {},
                     "invoice_number"});
    // What else the invoice screen offers: the draft and void statuses in
    // each order, every status the other way and its 20th page, each status
    // by number on its 20th page and its first 300 (after "Show more"
    // twice), a searched list, and (beside the screen) the notifications'
    // overdue filter and a quarter's invoices in an order.
    for (const char* status : {"draft", "void"})
        for (const char* by : {"number", "customer", "due", "status", "total", "balance"})
            for (const char* dir : {"asc", "desc"})
                c.push_back({std::string("inv ") + status + " by " + by + " " + dir,
                             {{"get_invoices", invoice_page(status, by, dir, 1)}},
                             false,
                             {},
                             "invoice_number"});
    for (const char* by : {"number", "status"}) {
        c.push_back({std::string("inv every status by ") + by + " asc",
                     {{"get_invoices", invoice_page("", by, "asc", 1)}},
                     false,
                     {},
                     "invoice_number"});
        c.push_back({std::string("inv every status by ") + by + ", page 20",
                     {{"get_invoices", invoice_page("", by, "desc", 20)}},
                     false,
                     {},
                     "invoice_number"});
    }
    for (const char* status : {"paid", "overdue", "sent", "partial"}) {
        // A page that both books hold (the small one holds 438 partial).
        const int page = std::string_view(status) == "paid" || std::string_view(status) == "overdue" ? 20 : 4;
        c.push_back({std::string("inv ") + status + " by number asc, page " + std::to_string(page),
                     {{"get_invoices", invoice_page(status, "number", "asc", page)}},
                     false,
                     {},
                     "invoice_number"});
        c.push_back({std::string("inv ") + status + " by number, first 300",
                     {{"get_invoices", std::string(R"({"filter":{"status":")") + status +
                                           R"(","sort_by":"number","sort_dir":"desc","per_page":300}})"}},
                     false,
                     {},
                     "invoice_number"});
    }
    for (const char* by : {"number", "date"})
        c.push_back({std::string("inv searched by ") + by,
                     {{"get_invoices", std::string(R"({"filter":{"search":"12","sort_by":")") + by +
                                           R"(","sort_dir":"desc","per_page":100}})"}},
                     false,
                     {},
                     "invoice_number"});
    for (const char* by : {"date", "number", "due", "total"})
        c.push_back({std::string("inv overdue only by ") + by,
                     {{"get_invoices", std::string(R"({"filter":{"overdue_only":true,"sort_by":")") + by +
                                           R"(","sort_dir":"desc","per_page":100}})"}},
                     false,
                     {},
                     "invoice_number"});
    for (const char* status : {"", "paid"})
        for (const char* by : {"number", "status", "total", "customer"})
            c.push_back({std::string("inv ") + (*status ? status : "every status") + " in a quarter by " + by,
                         {{"get_invoices", std::string(R"({"filter":{)") +
                                               (*status ? std::string(R"("status":")") + status + R"(",)" : "") +
                                               R"("date_from":"2026-07-01","date_to":"2026-09-30","sort_by":")" +
                                               by + R"(","sort_dir":"asc","per_page":100}})"}},
                         false,
                         {},
                         "invoice_number"});
    // The sales-order list (an order per hundred invoices, two invoices made
    // from most of them: see add_sales_orders) in each order, its first 100,
    // and those with something left to invoice.
    for (const char* by : {"date", "number", "customer", "status", "total", "left"})
        c.push_back({std::string("sales orders by ") + by,
                     {{"get_sales_orders", std::string(R"({"filter":{"sort_by":")") + by +
                                               R"(","sort_dir":"asc","page":1,"per_page":100}})"}},
                     false,
                     {},
                     "order_number"});
    c.push_back({"sales orders open only",
                 {{"get_sales_orders", R"({"filter":{"open_only":true,"page":1,"per_page":100}})"}},
                 false,
                 {},
                 "order_number"});
    // The vendor list's first page of the active ones, and one searched.
    c.push_back({"vendors active first 100",
                 {{"get_vendors", R"({"filter":{"is_active":true,"page":1,"per_page":100}})"}},
                 false,
                 {},
                 "vendor_number"});
    c.push_back({"vendors searched first 100",
                 {{"get_vendors", R"({"filter":{"search":"Vendor 1","page":1,"per_page":100}})"}},
                 false,
                 {},
                 "vendor_number"});
    c.push_back({"dashboard data", {{"get_dashboard_data", R"({"basis":"accrual"})"}}});
    c.push_back({"dashboard chart", {{"get_dashboard_chart_data", R"({"basis":"accrual"})"}}});
    c.push_back({"dashboard data, cash", {{"get_dashboard_data", R"({"basis":"cash"})"}}});
    c.push_back({"dashboard chart, cash", {{"get_dashboard_chart_data", R"({"basis":"cash"})"}}});
    const Calls items = {{"get_tax_rates", "{}"},
                         {"get_services", R"({"filter":{"is_active":true}})"},
                         {"get_products", R"({"filter":{"is_active":true}})"}};
    Calls recurring_before = {{"get_customers", R"({"filter":{"is_active":true}})"}};
    Calls recurring_now = {{"search_customers", "{}"}};
    recurring_before.insert(recurring_before.end(), items.begin(), items.end());
    recurring_now.insert(recurring_now.end(), items.begin(), items.end());
    c.push_back({"recurring form, every customer", recurring_before});
    c.push_back({"recurring form, choice page", recurring_now});
    c.push_back({"order form, every vendor",
                 {{"get_vendors", R"({"filter":{"is_active":true}})"},
                  {"get_products", R"({"filter":{"is_active":true}})"},
                  {"get_next_po_number", "{}"}}});
    c.push_back({"order form, choice page",
                 {{"search_vendors", "{}"},
                  {"get_products", R"({"filter":{"is_active":true}})"},
                  {"get_next_po_number", "{}"}}});
    c.push_back({"payment form after dashboard", {{"get_bank_accounts", "{}"}}, true});
    c.push_back({"estimate/order form after dash", recurring_now, true});
    for (const char* status : {"paid", "overdue", "sent", "partial"})
        for (bool before : {true, false})
            c.push_back({std::string("list read ") + status + (before ? ", before" : ", now"), {}, false,
                         [status, before](qv::db::Connection& conn, const std::string& today) {
                             return status_page_rows(conn, today, status, before);
                         }});
    c.push_back({"list read, every status", {}, false, [](qv::db::Connection& conn, const std::string& today) {
                     return status_page_rows(conn, today, nullptr, false);
                 }});
    c.push_back({"invoices every status first 100",
                 {{"get_invoices", R"({"filter":{"page":1,"per_page":100}})"}},
                 false,
                 {},
                 "invoice_number"});
    // The first 300 of a status: the read alone, then with the reply's text
    // (beside "invoices <status> first 300", through the dispatch).
    for (const char* status : {"paid", "overdue", "sent", "partial"})
        for (bool as_text : {false, true})
            c.push_back({std::string("page ") + (as_text ? "read+text " : "read ") + status + " 300", {}, false,
                         [status, as_text](qv::db::Connection& conn, const std::string& today) {
                             return status_page_rows(conn, today, status, false, 300, as_text);
                         }});
    c.push_back({"open groups, before", {}, false, [](qv::db::Connection& conn, const std::string& today) {
                     return grouped_rows_before(conn, kBeforeInvoiceGroupsSql, today) +
                            grouped_rows_before(conn, kBeforeBillGroupsSql, today);
                 }});
    c.push_back({"open groups, now", {}, false, [](qv::db::Connection& conn, const std::string& today) {
                     auto in = qv::repo::read_open_invoice_due_groups(conn, today);
                     auto out = qv::repo::read_open_bill_due_groups(conn, today);
                     if (!in || !out) std::abort();
                     return in->size() + out->size();
                 }});
    // The dashboard's open credits of both sides, as each of its two calls
    // reads them.
    c.push_back({"open credits", {}, false, [](qv::db::Connection& conn, const std::string& today) {
                     auto in = qv::repo::read_open_customer_credit_cents(conn, today);
                     auto out = qv::repo::read_open_vendor_credit_cents(conn, today);
                     if (!in || !out) std::abort();
                     return std::size_t{2};
                 }});
    // The invoice list's cases by number, on the copies with a few numbers of
    // another shape.
    for (std::size_t k = 0, n = c.size(); k < n; ++k)
        if (c[k].name.starts_with("inv ") && c[k].name.find("by number") != std::string::npos) {
            Case odd = c[k];
            odd.name = "odd no. " + odd.name;
            odd.odd_numbers = true;
            c.push_back(std::move(odd));
        }
    if (const char* only = std::getenv("QV_BENCH_ONLY"))
        std::erase_if(c, [only](const Case& k) { return k.name.find(only) == std::string::npos; });
    return c;
}

// One book's copy, its window state and its figures; the copy with a few
// invoice numbers of another shape and its window state, when a case asks
// for them.
struct Book {
    int invoices = 0;
    std::unique_ptr<qv::bench::BookCopy> copy;
    std::unique_ptr<qv::lib::AppState> app;
    std::unique_ptr<qv::bench::BookCopy> odd_copy;
    std::unique_ptr<qv::lib::AppState> odd_app;
    std::vector<Figure> figures;
    std::vector<std::size_t> shown;  // the rows each case showed (0: none counted)
};

std::size_t run_case(Book& b, const Case& k, const std::string& today) {
    if (k.direct) {
        auto g = qv::db::lock_connection(*(k.odd_numbers ? b.odd_copy : b.copy)->db);
        return k.direct(g.conn(), today);
    }
    if (!k.after_dashboard) return reply_bytes(*(k.odd_numbers ? b.odd_app : b.app), k.calls);
    // The dashboard's calls under way, as the window leaves them when a
    // form opens: their replies are waited for after the case's own.
    std::promise<void> data_done, chart_done;
    qv::lib::dispatch_command(*b.app, "get_dashboard_data", R"({"basis":"accrual"})",
                              [&](qv::lib::CommandReply) { data_done.set_value(); });
    qv::lib::dispatch_command(*b.app, "get_dashboard_chart_data", R"({"basis":"accrual"})",
                              [&](qv::lib::CommandReply) { chart_done.set_value(); });
    const std::size_t bytes = reply_bytes(*b.app, k.calls);
    data_done.get_future().wait();
    chart_done.get_future().wait();
    return bytes;
}

}  // namespace

int main() {
    using qv::bench::env_int;
    const int sizes[2] = {env_int("QV_BENCH_SMALL", 20'000), env_int("QV_BENCH_LARGE", 200'000)};
    const int rounds = std::max(2, env_int("QV_BENCH_ROUNDS", 7));
    const std::vector<Case> cases = all_cases();
    const std::string today = qv::dates::local_today();
    Book books[2];
    const bool odd_numbers = std::any_of(cases.begin(), cases.end(), [](const Case& k) { return k.odd_numbers; });
    // A copy of the kept book of `n` invoices as each case reads it; with
    // `odd`, a few invoice numbers of another shape.
    const auto copy_book = [&](int n, bool odd) {
        auto copy = std::make_unique<qv::bench::BookCopy>(kept_book(sizes[n]),
                                                          odd ? "quorvane-status-odd" : "quorvane-status-copy",
                                                          std::to_string(sizes[n]));
        {
            auto g = qv::db::lock_connection(*copy->db);
            if (!qv::repo::mark_overdue_invoices(g.conn(), today)) std::abort();
            qv::bench::add_sales_orders(g.conn(), sizes[n]);
            if (std::getenv("QV_BENCH_CREDITS_WHOLE") &&
                !g->exec_batch("DROP TRIGGER IF EXISTS qv_perf_opencredit_row_added"))
                std::abort();
            if (const int lapsed = env_int("QV_BENCH_LAPSED", 0); lapsed > 0 &&
                !g->execute("UPDATE invoices SET balance_due = 0, amount_paid = total WHERE id IN (SELECT id FROM "
                            "invoices WHERE status = 'overdue' ORDER BY id DESC LIMIT ?1)",
                            static_cast<std::int64_t>(lapsed)))
                std::abort();
            if (odd) qv::bench::renumber_a_few_invoices(g.conn(), sizes[n]);
        }
        if (n == 1) qv::bench::log_slow_statements(*copy->db);
        return copy;
    };
    const auto app_of = [](const qv::bench::BookCopy& copy) {
        auto app = std::make_unique<qv::lib::AppState>();
        app->database = copy.db;
        app->active_dir = qv::lib::ActiveCompanyDir{copy.dir};
        app->data_root = qv::lib::DataRoot{copy.dir.parent_path()};
        return app;
    };
    for (int n = 0; n < 2; ++n) {
        Book& b = books[n];
        b.invoices = sizes[n];
        b.copy = copy_book(n, false);
        b.app = app_of(*b.copy);
        if (odd_numbers) {
            b.odd_copy = copy_book(n, true);
            b.odd_app = app_of(*b.odd_copy);
        }
        b.figures.resize(cases.size());
        b.shown.resize(cases.size());
    }
    // Each case twice in a row on each book, the books taking turns at going
    // first from one round to the next.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < cases.size(); ++k)
            for (int turn = 0; turn < 2; ++turn) {
                Book& b = books[(turn + round) % 2];
                for (int twice = 0; twice < 2; ++twice)
                    qv::bench::time_growth(b.figures[k], round == 0 && twice == 0,
                                           [&] { return run_case(b, cases[k], today); });
            }
    // The rows each case shows, from one more call of it (not timed).
    for (Book& b : books)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            if (cases[k].direct)
                b.shown[k] = b.figures[k].rows;
            else if (!cases[k].row_key.empty() && !cases[k].after_dashboard)
                reply_bytes(*(cases[k].odd_numbers ? b.odd_app : b.app), cases[k].calls, cases[k].row_key,
                            &b.shown[k]);
        }
    double load[3] = {0, 0, 0};
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("books of %d and %d invoices, %d rounds, today %s, load average %.2f %.2f %.2f\n", sizes[0],
                sizes[1], rounds, today.c_str(), load[0], load[1], load[2]);
    std::printf("%-34s %11s %11s %11s %11s %8s %8s\n", "case (ms)", "small first", "small warm", "large first",
                "large warm", "large/sm", "per row");
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Figure& s = books[0].figures[k];
        const Figure& l = books[1].figures[k];
        const std::size_t s_rows = books[0].shown[k], l_rows = books[1].shown[k];
        char per_row[16] = "       -";
        if (s_rows > 0 && l_rows > 0)
            std::snprintf(per_row, sizeof per_row, "%7.1fx",
                          (l.warm_ms / static_cast<double>(l_rows)) / (s.warm_ms / static_cast<double>(s_rows)));
        std::printf("%-34s %11.2f %11.2f %11.2f %11.2f %7.1fx %s   (%zu / %zu bytes or rows", cases[k].name.c_str(),
                    s.first_ms, s.warm_ms, l.first_ms, l.warm_ms, l.warm_ms / s.warm_ms, per_row, s.rows, l.rows);
        if (!cases[k].direct && (s_rows > 0 || l_rows > 0)) std::printf("; %zu / %zu rows shown", s_rows, l_rows);
        std::printf(")\n");
    }
    return 0;
}
