/*
 * Makes the wage file, records it as a filing with its hash and writes it to disk, so that the row
 * and the file exist together or not at all as far as the steps allow. The text is made before the
 * transaction opens, so a refusal touches neither. Inside it the filing row comes first, then the
 * audit entry that needs its id, then the file. If the transaction fails after the file was
 * written, the file is removed again.
 */
#include "services/payroll_tax/efw2_filing.hpp"

#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "repositories/payroll_tax/filing_rows.hpp"
#include "services/audit/row_audit.hpp"
#include "services/payroll_tax/efw2_file.hpp"
#include "util/replace_file.hpp"
#include "util/sha256.hpp"

namespace qv::payroll_tax {

// Hashes the text as passed in, so it must be the very text that is saved. The warnings are handed
// back to the caller and not put in the row.
Result<models::Efw2SaveResult> record_efw2_filing(db::Database& db, std::int32_t tax_year,
                                                  const std::string& file_name, std::string_view text,
                                                  double total_wages, std::vector<std::string> warnings,
                                                  std::int64_t record_count) {
    repo::NewFiling row;
    row.form_type = "efw2";
    row.tax_year = tax_year;
    row.channel = "electronic";
    row.file_name = file_name;
    row.file_sha256 = util::sha256_hex(text);
    row.record_count = record_count;
    row.total_wages = total_wages;
    auto id = repo::insert_filing_row(db, row);
    if (!id) return fail(id.error());
    models::Efw2SaveResult out;
    out.employee_count = record_count;
    out.record_count = record_count;
    out.total_wages = total_wages;
    // Moved only after the insert, which still needs the hash in the row.
    out.file_sha256 = std::move(row.file_sha256);
    out.warnings = std::move(warnings);
    out.filing_id = *id;
    return out;
}

Result<models::Efw2FileResult> save_efw2_file(db::Database& db, std::int32_t tax_year,
                                              const models::Efw2Options& options, const crypto::SessionKey* key,
                                              const std::string& file_path) {
    auto made = write_efw2_file(db, tax_year, options, key);
    if (!made) return fail(made.error());
    bool written = false;
    auto saved = db::with_transaction(db, [&]() -> Result<models::Efw2FileResult> {
        // The warnings are moved out of made, but its text is still needed for the file below.
        auto recorded = record_efw2_filing(db, tax_year, file_path, made->text, made->total_wages,
                                           std::move(made->warnings), made->employee_count);
        if (!recorded) return recorded;
        if (auto a = ledger::audit_export(db, "filings", recorded->filing_id,
                                          fmt::format("W-2 e-file for {}, with Social Security numbers", tax_year));
            !a)
            return fail(AppError::database(a.error()));
        // Last: nothing after it can fail but the commit.
        if (auto w = util::replace_file(file_path, made->text); !w) {
            // A full or read-only disk is told in the storage words naming the
            // folder; anything else (a missing folder) as the system says it.
            const std::error_code ec(w.error(), std::generic_category());
            if (db::storage_fault(ec)) {
                const std::filesystem::path target(file_path);
                // A bare name such as w2.txt has no parent folder, so the current one is named.
                return fail(db::io_failure(ec, db::StorageWork::FileOutput,
                                           target.has_parent_path() ? target.parent_path() : std::filesystem::path(".")));
            }
            return fail(AppError::validation("Failed to write file: " + db::os_error_words(ec)));
        }
        written = true;
        return recorded;
    });
    // Both hold when the commit failed. After an earlier failure written is still false, and the
    // path is left alone.
    if (!saved && written) {
        std::error_code ignored;
        std::filesystem::remove(file_path, ignored);
    }
    return saved;
}

}  // namespace qv::payroll_tax
