// Invoice documents: one invoice of 1,000 lines (about 40 pages) with a 4 MB
// PNG logo, and one-page invoices without a logo, each laid out and written
// to bytes in memory (compose_invoice_pdf: the reads of the company are left
// out). Reports milliseconds per document; peak memory (max RSS) is printed
// at the end. A fresh company in a temporary folder supplies the database
// handle the customer block asks for.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "db/connection.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/settings/company_settings.hpp"
#include "services/documents/document_builders.hpp"

namespace {

// State shared by both benchmarks and main. The company here has no logo; a benchmark that wants
// one sets it on its own copy.
struct PdfBenchFixture {
    std::filesystem::path dir;
    std::shared_ptr<qv::db::Database> db;
    qv::models::CompanySettings company;
    qv::models::Customer customer;
    qv::models::InvoiceLabels labels;
};

// A noisy RGB PNG of about 4 MB (noise does not compress).
std::string write_big_logo(const std::filesystem::path& dir) {
    const int w = 1200, h = 1100;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    // The fixed seed gives the same pixels on every run, so the logo stays comparable between
    // runs.
    std::mt19937 rng(7);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    // Rows in a pixbuf may be padded, so offsets must use the stride and not w * 3.
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < h; ++y) {
        // Three bytes per pixel, as the pixbuf has no alpha channel: 1200 x 1100 x 3 is 3,960,000
        // bytes of noise.
        for (int x = 0; x < w * 3; ++x) px[y * stride + x] = static_cast<guchar>(rng());
    }
    const auto path = (dir / "logo.png").string();
    // The first nullptr is the error slot and the second ends the option list. If no file gets
    // written, the file_size call below throws.
    gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pb);
    std::printf("logo: %ju bytes\n", static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    return path;
}

// Built on the first call and then kept until the process ends, so the benchmarks share one
// database. The process id in the folder name keeps simultaneous runs apart, and main deletes the
// folder.
PdfBenchFixture& fixture() {
    static PdfBenchFixture* fx = [] {
        auto* f = new PdfBenchFixture;
        f->dir = std::filesystem::temp_directory_path() / ("qv-pdf-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f->dir);
        f->db = *qv::db::open_company_database((f->dir / "accounting.db").string());
        f->company.company_name = "Quorvane Supply Co";
        f->company.address_line1 = "1 Main St";
        f->company.city = "Austin";
        f->company.currency_code = "USD";
        f->customer.company_name = "Acme Corp";
        f->customer.billing_address_line1 = "9 Elm Rd";
        return f;
    }();
    return *fx;
}

// Amounts agree with each other: 3 x 12.5 is 37.5 per line, so 1,000 lines total 37,500 and 8
// lines total 300. Every third line, starting with the first, also carries an attribute.
qv::models::Invoice invoice_of(int lines) {
    qv::models::Invoice inv;
    inv.invoice_number = "INV-1";
    inv.invoice_date = "2026-01-01";
    inv.due_date = "2026-01-31";
    for (int i = 0; i < lines; ++i) {
        qv::models::InvoiceLineItem l;
        l.description = "Hex bolt, zinc plated, M8 x 40 mm, box of 100 - item " + std::to_string(i);
        l.quantity = 3;
        l.unit_price = 12.5;
        l.line_total = 37.5;
        if (i % 3 == 0) l.attributes = {{"Color", "Silver"}};
        inv.line_items.push_back(l);
    }
    inv.subtotal = inv.total = inv.balance_due = 37.5 * lines;
    return inv;
}

void BM_InvoiceThousandLinesWithLogo(benchmark::State& state) {
    auto& fx = fixture();
    // A copy, so the logo path does not leak into the shared company that the invoices without a
    // logo use.
    auto company = fx.company;
    company.logo_path = write_big_logo(fx.dir);
    const auto inv = invoice_of(1000);
    std::size_t pages_bytes = 0;
    for (auto _ : state) {
        auto bytes = qv::documents::compose_invoice_pdf(*fx.db, inv, fx.customer, company, fx.labels, {}, std::nullopt);
        // A failed compose counts as 0 bytes, so a zero pdf_bytes counter means the last iteration
        // produced no document.
        pages_bytes = bytes ? bytes->size() : 0;
        benchmark::DoNotOptimize(pages_bytes);
    }
    state.counters["pdf_bytes"] = static_cast<double>(pages_bytes);
}
BENCHMARK(BM_InvoiceThousandLinesWithLogo)->Unit(benchmark::kMillisecond)->Iterations(5);

// One iteration is a batch of 200 documents, so the reported time is per batch and the counter
// below gives the time per document.
void BM_TwoHundredOnePageInvoices(benchmark::State& state) {
    auto& fx = fixture();
    const auto inv = invoice_of(8);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            auto bytes = qv::documents::compose_invoice_pdf(*fx.db, inv, fx.customer, fx.company, fx.labels, {}, std::nullopt);
            benchmark::DoNotOptimize(bytes);
        }
    }
    // kIsRate divides the document count by the measured time and kInvert flips the result into
    // seconds per document: 600 documents in 3 s give 0.005, or 5 ms. The 200.0 must match the
    // inner loop's bound.
    state.counters["ms_per_document"] = benchmark::Counter(
        200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwoHundredOnePageInvoices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rusage usage{};
    // Read after the benchmarks because the figure is the peak of the whole process, logo creation
    // included. Linux reports it in kilobytes, hence the division by 1024.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (max RSS): %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::error_code ec;
    // If a filter ran no benchmark, fixture() creates the folder here just before it is removed.
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(fixture().dir, ec);
    return 0;
}
