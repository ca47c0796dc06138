// The print entry points and the stored copy of every printed paycheck.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/change_mark.hpp"
#include "db/connection.hpp"
#include "db/undone_changes.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/documents/paycheck_pages.hpp"
#include "services/documents/pdf_files.hpp"
#include "services/payroll/paycheck_service.hpp"

namespace qv::payroll {

namespace {

std::vector<std::int64_t> copies_employee_ids(const std::vector<models::PrintedPaycheck>& printed) {
    std::vector<std::int64_t> ids;
    ids.reserve(printed.size());
    for (const auto& p : printed) ids.push_back(p.employee_id);
    return ids;
}

// One paycheck's own document and the letters it could not draw, noted in
// a record of its own (on whichever thread lays it out).
struct PageCopy {
    std::vector<std::uint8_t> pdf;
    std::string missing_letters;
};

Result<PageCopy> render_page_copy(const documents::PaycheckPrintRun& print, const documents::PaycheckPage& page) {
    const documents::MissingLetters missing;
    auto pdf = documents::render_paycheck_pages(print, {&page});
    if (!pdf) return fail(pdf.error());
    return PageCopy{std::move(*pdf), missing.text()};
}

constexpr const char* kInsertCopy =
    "INSERT INTO paycheck_copies (payroll_item_id, check_number, printed_at, pdf, missing_letters) SELECT id, "
    "check_number, datetime('now'), ?3, ?4 FROM payroll_items WHERE pay_run_id = ?1 AND employee_id = ?2";

// Stores one copy per page, each the one-page document of that paycheck.
Status store_page_copies(db::Database& db, const documents::PaycheckPrintRun& print,
                         const std::vector<documents::PaycheckPage>& pages) {
    auto g = db::lock_connection(db);
    for (const auto& page : pages) {
        const auto copy = render_page_copy(print, page);
        if (!copy) return fail(copy.error());
        auto ins = g->execute(kInsertCopy, *print.run.id, page.item->employee_id, db::Blob{copy->pdf},
                              copy->missing_letters);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
    }
    return {};
}

Result<std::vector<documents::PaycheckPage>> load_pages(db::Database& db, const documents::PaycheckPrintRun& print,
                                                        const std::vector<std::int64_t>& employee_ids) {
    std::vector<documents::PaycheckPage> pages;
    pages.reserve(employee_ids.size());
    for (const auto employee : employee_ids) {
        auto page = documents::load_paycheck_page(db, print, employee);
        if (!page) return fail(page.error());
        pages.push_back(std::move(*page));
    }
    return pages;
}

}  // namespace

Status store_paycheck_copies(db::Database& db, std::int64_t pay_run_id, const std::vector<std::int64_t>& employee_ids) {
    auto print = documents::load_paycheck_print_run(db, pay_run_id);
    if (!print) return fail(print.error());
    auto pages = load_pages(db, *print, employee_ids);
    if (!pages) return fail(pages.error());
    return store_page_copies(db, *print, *pages);
}

Result<PaycheckCopy> paycheck_pdf_bytes(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id) {
    std::optional<std::string> number;
    std::optional<PaycheckCopy> stored;
    {
        auto g = db::lock_connection(db);
        auto item = g->query_optional("SELECT check_number FROM payroll_items WHERE pay_run_id = ?1 AND employee_id = ?2",
                                      [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, pay_run_id,
                                      employee_id);
        if (!item) return fail(AppError::from_sqlite(item.error()));
        if (!*item) return fail(AppError::not_found("That employee isn't paid on this run."));
        number = **item;
        auto copy = g->query_optional(
            "SELECT c.pdf, c.missing_letters FROM paycheck_copies c JOIN payroll_items pi ON pi.id = "
            "c.payroll_item_id WHERE pi.pay_run_id = ?1 AND pi.employee_id = ?2 ORDER BY c.id DESC LIMIT 1",
            [](const db::Stmt& st) -> DbResult<PaycheckCopy> {
                if (st.column_type(0) != db::ColumnType::Blob)
                    return std::unexpected(DbError{1, "A stored paycheck copy is not a PDF blob", false});
                return PaycheckCopy{{}, st.get_blob(0), st.get_text(1)};
            },
            pay_run_id, employee_id);
        if (!copy) return fail(AppError::from_sqlite(copy.error()));
        stored = std::move(*copy);
    }
    if (!number || number->empty())
        return fail(AppError::business_rule("This paycheck hasn't been printed, so there's no check to show."));
    if (stored) {
        stored->check_number = *number;
        return std::move(*stored);
    }
    const documents::MissingLetters missing;
    auto fresh = documents::build_paycheck_pages(db, pay_run_id, {employee_id});
    if (!fresh) return fail(fresh.error());
    return PaycheckCopy{*number, std::move(*fresh), missing.text()};
}

Result<PaycheckCopy> paycheck_pdf_bytes_kept(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<PaycheckCopy> {
        auto copies = c.query_row(
            "SELECT COUNT(*) FROM paycheck_copies c JOIN payroll_items pi ON pi.id = c.payroll_item_id WHERE "
            "pi.pay_run_id = ?1 AND pi.employee_id = ?2",
            [](const db::Stmt& st) { return st.get_int64(0); }, pay_run_id, employee_id);
        if (!copies) return fail(AppError::from_sqlite(copies.error()));
        auto pdf = paycheck_pdf_bytes(db, pay_run_id, employee_id);
        if (!pdf || *copies > 0) return pdf;
        auto ins = c.execute(kInsertCopy, pay_run_id, employee_id, db::Blob{pdf->pdf}, pdf->missing_letters);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        return pdf;
    });
}

namespace {

// What a print numbers and reads: the printed paychecks, the run and each
// page's figures (the pages point into the run).
struct PreparedPrint {
    std::vector<models::PrintedPaycheck> printed;
    documents::PaycheckPrintRun print;
    std::vector<documents::PaycheckPage> pages;
};

Result<std::unique_ptr<PreparedPrint>> prepare_print(db::Database& db, const models::PrintPaychecksRequest& request) {
    auto out = std::make_unique<PreparedPrint>();
    auto printed = assign_paycheck_numbers(db, request);
    if (!printed) return fail(printed.error());
    out->printed = std::move(*printed);
    // The run and each paycheck's figures are read once, for the printed
    // document and for the stored copies alike.
    auto print = documents::load_paycheck_print_run(db, request.pay_run_id);
    if (!print) return fail(print.error());
    out->print = std::move(*print);
    auto pages = load_pages(db, out->print, copies_employee_ids(out->printed));
    if (!pages) return fail(pages.error());
    out->pages = std::move(*pages);
    return out;
}

// The print's document and, with `copies`, each page's one-page document.
struct RenderedPrint {
    std::vector<std::uint8_t> pdf;
    std::vector<PageCopy> copies;  // by page
};

// Each page's one-page document, by page. Every copy lays out its own
// fonts (its own glyphs subset and packed), nearly all of a recorded
// print's time, so the pages are laid out on a few threads at once: they
// share only the immutable faces and the kept shapes and font files, which
// are made to be shared. The first failure, in page order, is the answer.
Result<std::vector<PageCopy>> render_page_copies(const PreparedPrint& prepared) {
    const std::size_t n = prepared.pages.size();
    std::vector<std::optional<Result<PageCopy>>> made(n);
    const auto lay_out = [&](std::size_t first, std::size_t step) {
        for (std::size_t k = first; k < n; k += step) made[k] = render_page_copy(prepared.print, prepared.pages[k]);
    };
    constexpr std::size_t kMostThreads = 4;
    constexpr std::size_t kPagesPerThread = 8;
    const std::size_t threads =
        std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), n / kPagesPerThread), 1,
                                kMostThreads);
    {
        std::vector<std::jthread> others;
        for (std::size_t t = 1; t < threads; ++t) others.emplace_back(lay_out, t, threads);
        lay_out(0, threads);
    }
    std::vector<PageCopy> copies;
    copies.reserve(n);
    for (auto& one : made) {
        if (!*one) return fail(one->error());
        copies.push_back(std::move(**one));
    }
    return copies;
}

Result<RenderedPrint> render_print(const PreparedPrint& prepared, bool copies) {
    RenderedPrint out;
    std::vector<const documents::PaycheckPage*> order;
    order.reserve(prepared.pages.size());
    for (const auto& p : prepared.pages) order.push_back(&p);
    auto pdf = documents::render_paycheck_pages(prepared.print, order);
    if (!pdf) return fail(pdf.error());
    out.pdf = std::move(*pdf);
    if (!copies) return out;
    auto each = render_page_copies(prepared);
    if (!each) return fail(each.error());
    out.copies = std::move(*each);
    return out;
}

Status insert_page_copies(db::Connection& c, const PreparedPrint& prepared, const RenderedPrint& rendered) {
    for (std::size_t i = 0; i < prepared.pages.size(); ++i) {
        const PageCopy& copy = rendered.copies.at(i);
        auto ins = c.execute(kInsertCopy, *prepared.print.run.id, prepared.pages[i].item->employee_id,
                             db::Blob{copy.pdf}, copy.missing_letters);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
    }
    return {};
}

// Every print of paychecks: the numbering and the reads run under the
// connection lock with their changes undone, the pages are laid out with the
// lock let go (the window answers other commands meanwhile), and a recorded
// print then numbers them again, stores the copies and delivers in one
// transaction. Where the books changed in between (another write, on any
// thread or connection), that transaction reads and lays out the pages again
// under the lock, so what is kept is always what was delivered. Unrecorded,
// the pages are delivered and nothing is kept.
template <class Deliver>
Result<std::vector<models::PrintedPaycheck>> run_paycheck_print(db::Database& db,
                                                                const models::PrintPaychecksRequest& request,
                                                                bool record, Deliver&& deliver) {
    std::unique_ptr<PreparedPrint> prepared;
    db::ChangeMark mark;
    {
        auto g = db::lock_connection(db);
        auto read = db::with_changes_undone(db, [&]() { return prepare_print(db, request); });
        if (!read) return fail(read.error());
        prepared = std::move(*read);
        mark = db::change_mark(g.conn());
    }
    auto rendered = render_print(*prepared, record);
    if (!rendered) return fail(rendered.error());
    if (!record) {
        if (auto d = deliver(rendered->pdf); !d) return fail(d.error());
        return std::move(prepared->printed);
    }
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::vector<models::PrintedPaycheck>> {
        if (db::change_mark(c) == mark) {
            auto printed = assign_paycheck_numbers(db, request);
            if (!printed) return fail(printed.error());
            prepared->printed = std::move(*printed);
        } else {
            auto again = prepare_print(db, request);
            if (!again) return fail(again.error());
            prepared = std::move(*again);
            auto drawn = render_print(*prepared, true);
            if (!drawn) return fail(drawn.error());
            rendered = std::move(drawn);
        }
        if (auto s = insert_page_copies(c, *prepared, *rendered); !s) return fail(s.error());
        if (auto d = deliver(rendered->pdf); !d) return fail(d.error());
        return std::move(prepared->printed);
    });
}

}  // namespace

Result<std::pair<std::vector<models::PrintedPaycheck>, std::vector<std::uint8_t>>> print_paychecks_to_bytes(
    db::Database& db, const models::PrintPaychecksRequest& request, bool record) {
    std::vector<std::uint8_t> bytes;
    auto printed = run_paycheck_print(db, request, record, [&](const std::vector<std::uint8_t>& pdf) -> Status {
        bytes = pdf;
        return {};
    });
    if (!printed) return fail(printed.error());
    return std::pair{std::move(*printed), std::move(bytes)};
}

Result<std::vector<models::PrintedPaycheck>> print_paychecks_to_file(db::Database& db,
                                                                     const models::PrintPaychecksRequest& request,
                                                                     const std::string& file_path, bool record) {
    return run_paycheck_print(db, request, record, [&](const std::vector<std::uint8_t>& pdf) -> Status {
        if (auto w = documents::write_file_replacing(file_path, pdf); !w)
            return fail(AppError::validation("Failed to save PDF: " + w.error()));
        return {};
    });
}

}  // namespace qv::payroll
