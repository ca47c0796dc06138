// The print entry points and the stored copy of every printed paycheck.
#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/documents/check_print_record.hpp"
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

// Stores one copy per page, each the one-page document of that paycheck.
Status store_page_copies(db::Database& db, const documents::PaycheckPrintRun& print,
                         const std::vector<documents::PaycheckPage>& pages) {
    auto g = db::lock_connection(db);
    for (const auto& page : pages) {
        const auto pdf = documents::render_paycheck_pages(print, {&page});
        if (!pdf) return fail(pdf.error());
        auto ins = g->execute(
            "INSERT INTO paycheck_copies (payroll_item_id, check_number, printed_at, pdf) SELECT id, check_number, "
            "datetime('now'), ?3 FROM payroll_items WHERE pay_run_id = ?1 AND employee_id = ?2",
            *print.run.id, page.item->employee_id, db::Blob{*pdf});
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

Result<std::pair<std::string, std::vector<std::uint8_t>>> paycheck_pdf_bytes(db::Database& db,
                                                                             std::int64_t pay_run_id,
                                                                             std::int64_t employee_id) {
    std::optional<std::string> number;
    std::optional<std::vector<std::uint8_t>> stored;
    {
        auto g = db::lock_connection(db);
        auto item = g->query_optional("SELECT check_number FROM payroll_items WHERE pay_run_id = ?1 AND employee_id = ?2",
                                      [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, pay_run_id,
                                      employee_id);
        if (!item) return fail(AppError::from_sqlite(item.error()));
        if (!*item) return fail(AppError::not_found("That employee isn't paid on this run."));
        number = **item;
        auto copy = g->query_optional(
            "SELECT c.pdf FROM paycheck_copies c JOIN payroll_items pi ON pi.id = c.payroll_item_id WHERE "
            "pi.pay_run_id = ?1 AND pi.employee_id = ?2 ORDER BY c.id DESC LIMIT 1",
            [](const db::Stmt& st) -> DbResult<std::vector<std::uint8_t>> {
                if (st.column_type(0) != db::ColumnType::Blob)
                    return std::unexpected(DbError{1, "A stored paycheck copy is not a PDF blob", false});
                return st.get_blob(0);
            },
            pay_run_id, employee_id);
        if (!copy) return fail(AppError::from_sqlite(copy.error()));
        stored = std::move(*copy);
    }
    if (!number || number->empty())
        return fail(AppError::business_rule("This paycheck hasn't been printed, so there's no check to show."));
    if (stored) return std::pair{*number, std::move(*stored)};
    auto fresh = documents::build_paycheck_pages(db, pay_run_id, {employee_id});
    if (!fresh) return fail(fresh.error());
    return std::pair{*number, std::move(*fresh)};
}

Result<std::pair<std::string, std::vector<std::uint8_t>>> paycheck_pdf_bytes_kept(db::Database& db,
                                                                                  std::int64_t pay_run_id,
                                                                                  std::int64_t employee_id) {
    using Out = std::pair<std::string, std::vector<std::uint8_t>>;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<Out> {
        auto copies = c.query_row(
            "SELECT COUNT(*) FROM paycheck_copies c JOIN payroll_items pi ON pi.id = c.payroll_item_id WHERE "
            "pi.pay_run_id = ?1 AND pi.employee_id = ?2",
            [](const db::Stmt& st) { return st.get_int64(0); }, pay_run_id, employee_id);
        if (!copies) return fail(AppError::from_sqlite(copies.error()));
        auto pdf = paycheck_pdf_bytes(db, pay_run_id, employee_id);
        if (!pdf || *copies > 0) return pdf;
        auto ins = c.execute(
            "INSERT INTO paycheck_copies (payroll_item_id, check_number, printed_at, pdf) SELECT id, check_number, "
            "datetime('now'), ?3 FROM payroll_items WHERE pay_run_id = ?1 AND employee_id = ?2",
            pay_run_id, employee_id, db::Blob{pdf->second});
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        return pdf;
    });
}

Result<std::pair<std::vector<models::PrintedPaycheck>, std::vector<std::uint8_t>>> print_paychecks_to_bytes(
    db::Database& db, const models::PrintPaychecksRequest& request, bool record) {
    using Out = std::pair<std::vector<models::PrintedPaycheck>, std::vector<std::uint8_t>>;
    return documents::run_check_print(db, record, [&]() -> Result<Out> {
        auto printed = assign_paycheck_numbers(db, request);
        if (!printed) return fail(printed.error());
        // The run and each paycheck's figures are read once, for the printed
        // document and for the stored copies alike.
        auto print = documents::load_paycheck_print_run(db, request.pay_run_id);
        if (!print) return fail(print.error());
        auto pages = load_pages(db, *print, copies_employee_ids(*printed));
        if (!pages) return fail(pages.error());
        std::vector<const documents::PaycheckPage*> order;
        order.reserve(pages->size());
        for (const auto& p : *pages) order.push_back(&p);
        auto pdf = documents::render_paycheck_pages(*print, order);
        if (!pdf) return fail(pdf.error());
        if (auto s = store_page_copies(db, *print, *pages); !s) return fail(s.error());
        return Out{std::move(*printed), std::move(*pdf)};
    });
}

Result<std::vector<models::PrintedPaycheck>> print_paychecks_to_file(db::Database& db,
                                                                     const models::PrintPaychecksRequest& request,
                                                                     const std::string& file_path, bool record) {
    return documents::run_check_print(db, record, [&]() -> Result<std::vector<models::PrintedPaycheck>> {
        auto out = print_paychecks_to_bytes(db, request);
        if (!out) return fail(out.error());
        if (auto w = documents::write_file_replacing(file_path, out->second); !w)
            return fail(AppError::validation("Failed to save PDF: " + w.error()));
        return std::move(out->first);
    });
}

}  // namespace qv::payroll
