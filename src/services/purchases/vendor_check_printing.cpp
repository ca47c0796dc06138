/*
 * Prints vendor checks as bytes or to a file by handing documents::run_check_print a callback that
 * lays out the pages and marks the payments. Both ways share that callback body, and the file way
 * adds the write as its last step.
 */
#include "services/purchases/vendor_check_printing.hpp"

#include "db/connection.hpp"
#include "services/documents/check_print_record.hpp"
#include "services/documents/pdf_files.hpp"

namespace qv::purchases {

namespace {

// The pages, then the marks, in the caller's transaction.
Result<documents::CheckPdfBytes> marked_vendor_checks(db::Database& db, const std::vector<std::int64_t>& ids) {
    auto bytes = documents::build_vendor_checks_pdf(db, ids);
    if (!bytes) return bytes;
    // Marking comes after the layout, so a refused layout returns before any payment is touched.
    if (auto m = documents::mark_vendor_payments_printed(db, ids); !m) return fail(m.error());
    return bytes;
}

}  // namespace

Result<documents::CheckPdfBytes> print_vendor_checks(db::Database& db, const std::vector<std::int64_t>& ids,
                                                     bool record) {
    return documents::run_check_print(db, record, [&] { return marked_vendor_checks(db, ids); });
}

Status print_vendor_checks_to_file(db::Database& db, const std::vector<std::int64_t>& ids,
                                   const std::string& file_path, bool record) {
    return documents::run_check_print(db, record, [&]() -> Status {
        auto bytes = marked_vendor_checks(db, ids);
        if (!bytes) return fail(bytes.error());
        // A failed write is returned from inside the callback, so run_check_print sees it as a
        // failed print, marks included.
        if (auto w = documents::write_file_replacing(file_path, *bytes); !w)
            return fail(AppError::validation("Failed to save PDF: " + w.error()));
        return {};
    });
}

}  // namespace qv::purchases
