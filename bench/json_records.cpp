// Reading and writing a list of 10,000 invoice-sized records with nested
// lines, compared with nlohmann::json's parse and dump on the same text in the
// same run. (nlohmann is used here only as the yardstick.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"

namespace bench {

// The enumerators count from 0 to 4 and make_invoices casts i % 5 to this type, so adding,
// removing or reordering one changes the generated data and may leave that modulus wrong.
enum class Status { Draft, Sent, Partial, Paid, Void };
QV_JSON_ENUM_DECLARE(Status);

// In the generated data class_id and service_date stay unset on every line, so the optional
// members are measured both filled and empty.
struct InvoiceLine {
    std::int64_t id = 0;
    std::int64_t invoice_id = 0;
    std::optional<std::int64_t> item_id;
    std::string description;
    double quantity = 0;
    double rate = 0;
    double amount = 0;
    std::optional<std::int64_t> account_id;
    bool taxable = false;
    std::optional<std::int64_t> class_id;
    std::int32_t sort_order = 0;
    std::optional<std::string> service_date;
};
QV_JSON_RECORD_DECLARE(InvoiceLine);

// make_invoices leaves shipping_address, location_id, po_number and is_recurring at their initial
// values. The lines are held by value, so destroying an invoice frees them too.
struct Invoice {
    std::int64_t id = 0;
    std::string invoice_number;
    std::int64_t customer_id = 0;
    std::optional<std::string> customer_name;
    std::string invoice_date;
    std::string due_date;
    std::optional<std::string> terms;
    Status status = Status::Draft;
    double subtotal = 0;
    double tax_rate = 0;
    double tax_amount = 0;
    double total = 0;
    double amount_paid = 0;
    double balance_due = 0;
    std::optional<std::string> memo;
    std::optional<std::string> billing_address;
    std::optional<std::string> shipping_address;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::optional<std::string> po_number;
    bool is_recurring = false;
    std::int64_t row_version = 0;
    std::string created_at;
    std::string updated_at;
    std::vector<InvoiceLine> lines;
};
QV_JSON_RECORD_DECLARE(Invoice);

QV_JSON_ENUM(Status, {Self::Draft, "draft"}, {Self::Sent, "sent"}, {Self::Partial, "partial"}, {Self::Paid, "paid"},
             {Self::Void, "void"});

// Keys are spelled out by hand beside the member pointers, so a member added to the struct needs
// an entry here as well to reach the text.
QV_JSON_RECORD(InvoiceLine,
    field("id", &Self::id),
    field("invoice_id", &Self::invoice_id),
    field("item_id", &Self::item_id),
    field("description", &Self::description),
    field("quantity", &Self::quantity),
    field("rate", &Self::rate),
    field("amount", &Self::amount),
    field("account_id", &Self::account_id),
    field("taxable", &Self::taxable, defaulted),
    field("class_id", &Self::class_id),
    field("sort_order", &Self::sort_order, defaulted),
    field("service_date", &Self::service_date));

QV_JSON_RECORD(Invoice,
    field("id", &Self::id),
    field("invoice_number", &Self::invoice_number),
    field("customer_id", &Self::customer_id),
    field("customer_name", &Self::customer_name),
    field("invoice_date", &Self::invoice_date),
    field("due_date", &Self::due_date),
    field("terms", &Self::terms),
    field("status", &Self::status, defaulted),
    field("subtotal", &Self::subtotal),
    field("tax_rate", &Self::tax_rate),
    field("tax_amount", &Self::tax_amount),
    field("total", &Self::total),
    field("amount_paid", &Self::amount_paid, defaulted),
    field("balance_due", &Self::balance_due, defaulted),
    field("memo", &Self::memo),
    field("billing_address", &Self::billing_address),
    field("shipping_address", &Self::shipping_address),
    field("class_id", &Self::class_id),
    field("location_id", &Self::location_id),
    field("po_number", &Self::po_number),
    field("is_recurring", &Self::is_recurring, defaulted),
    field("row_version", &Self::row_version, defaulted),
    field("created_at", &Self::created_at),
    field("updated_at", &Self::updated_at),
    field("lines", &Self::lines, defaulted));

// Everything is derived from the index, with no random source, so each run measures the same data.
// For i = 7: id 8, number INV-10007, dates on the 17th, status Partial, class_id 0, two lines, and
// paid in full because 7 % 4 is 3. Status and amounts are chosen independently and need not agree.
std::vector<Invoice> make_invoices(std::size_t n) {
    std::vector<Invoice> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        Invoice& inv = v[i];
        inv.id = static_cast<std::int64_t>(i + 1);
        inv.invoice_number = "INV-" + std::to_string(10000 + i);
        inv.customer_id = static_cast<std::int64_t>(i % 300 + 1);
        // The quotation marks have to be escaped in JSON, so every record takes the slower string
        // path at least once.
        inv.customer_name = "Customer \"" + std::to_string(i % 300) + "\" & Sons, Inc.";
        // 10 + i % 18 stays within 10 to 27, so the day has two digits without padding and exists
        // in both months.
        inv.invoice_date = "2024-03-" + std::to_string(10 + i % 18);
        inv.due_date = "2024-04-" + std::to_string(10 + i % 18);
        inv.terms = "Net 30";
        inv.status = static_cast<Status>(i % 5);
        inv.memo = i % 3 ? std::optional<std::string>("Thank you for your business.\nPlease pay by check.") : std::nullopt;
        inv.billing_address = "1234 Main Street\nSuite " + std::to_string(i % 90) + "\nSpringfield, IL 62704";
        // Odd indexes get a value that can be 0 (i = 7), which must stay distinct from the unset
        // value of even indexes.
        inv.class_id = i % 2 ? std::optional<std::int64_t>(static_cast<std::int64_t>(i % 7)) : std::nullopt;
        inv.row_version = static_cast<std::int64_t>(i % 4);
        inv.created_at = "2024-03-10 14:22:05";
        inv.updated_at = "2024-03-11 09:01:44";
        // Gives 1 to 6 lines in turn, 34,996 over the 10,000 invoices.
        const std::size_t lines = 1 + i % 6;
        double subtotal = 0;
        for (std::size_t k = 0; k < lines; ++k) {
            InvoiceLine l;
            // k is at most 5, so a step of 10 per invoice keeps line ids from colliding: invoice
            // index 3 uses 30 to 33.
            l.id = static_cast<std::int64_t>(i * 10 + k);
            l.invoice_id = inv.id;
            l.item_id = static_cast<std::int64_t>(k + 1);
            // The dash in the odd lines' text is not ASCII, so the readers and writers also meet
            // multi-byte UTF-8.
            l.description = k % 2 ? "Consulting hours – senior accountant" : "Monthly bookkeeping";
            l.quantity = 1.5 * static_cast<double>(k + 1);
            l.rate = 125.75 + static_cast<double>(i % 13);
            l.amount = l.quantity * l.rate;
            l.account_id = 4000 + static_cast<std::int64_t>(k);
            l.taxable = k % 2 == 0;
            l.sort_order = static_cast<std::int32_t>(k);
            subtotal += l.amount;
            inv.lines.push_back(std::move(l));
        }
        inv.subtotal = subtotal;
        inv.tax_rate = 0.0825;
        inv.tax_amount = subtotal * 0.0825;
        inv.total = subtotal + inv.tax_amount;
        // Every fourth invoice copies total itself, so the subtraction below gives exactly 0 with
        // no rounding residue.
        inv.amount_paid = i % 4 == 3 ? inv.total : 0.0;
        inv.balance_due = inv.total - inv.amount_paid;
    }
    return v;
}

// Built on the first call and kept until exit, so the returned reference stays valid for all
// benchmarks.
const std::vector<Invoice>& invoices() {
    static const std::vector<Invoice> v = make_invoices(10000);
    return v;
}

// The one input of every reading benchmark, for both libraries. It comes from qv::json::write, so
// a change to that writer changes what the parsers are given.
const std::string& text() {
    static const std::string t = qv::json::write(invoices());
    return t;
}

// Call it after the loop, when iterations() holds the full count. Throughput is counted on the
// length of text() even for the writers, so the rates share one base whatever length each writer
// produces.
void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text().size()));
}

// Goes from text straight to typed records, which is more than the two parse benchmarks do. The
// result is destroyed at the end of each pass, so freeing 10,000 invoices is part of the time.
void BM_QvReadRecords(benchmark::State& state) {
    for (auto _ : state) {
        auto r = qv::json::read_text<std::vector<Invoice>>(text());
        if (!r || r->size() != 10000) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    }
    set_bytes(state);
}
BENCHMARK(BM_QvReadRecords)->Unit(benchmark::kMillisecond);

// Stops at the generic value tree without filling records, which makes it the counterpart of
// BM_NlohmannParse.
void BM_QvParseValue(benchmark::State& state) {
    for (auto _ : state) {
        auto v = qv::json::parse(text());
        benchmark::DoNotOptimize(v);
    }
    set_bytes(state);
}
BENCHMARK(BM_QvParseValue)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text());
        benchmark::DoNotOptimize(j);
    }
    set_bytes(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

// Writes from the typed records, while BM_QvWriteValue writes the same content from a parsed tree;
// the gap between them is the cost of the source form.
void BM_QvWriteRecords(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = qv::json::write(invoices());
        benchmark::DoNotOptimize(s);
    }
    set_bytes(state);
}
BENCHMARK(BM_QvWriteRecords)->Unit(benchmark::kMillisecond);

void BM_QvWriteValue(benchmark::State& state) {
    // Parsed before the loop, so only the writing is timed.
    const qv::json::Value v = *qv::json::parse(text());
    for (auto _ : state) {
        std::string s = qv::json::write(v);
        benchmark::DoNotOptimize(s);
    }
    set_bytes(state);
}
BENCHMARK(BM_QvWriteValue)->Unit(benchmark::kMillisecond);

// dump() without arguments writes compact text with no indentation. The tree is again parsed
// outside the timed loop.
void BM_NlohmannDump(benchmark::State& state) {
    const nlohmann::json j = nlohmann::json::parse(text());
    for (auto _ : state) {
        std::string s = j.dump();
        benchmark::DoNotOptimize(s);
    }
    set_bytes(state);
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace bench

// Defines main, so it has to stand outside the namespace.
BENCHMARK_MAIN();
