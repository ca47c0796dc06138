/*
 * Turns a drafted ACH file into a recorded one inside a single transaction, and finds a recorded
 * file's row again by id in the repository's list.
 */
#include "services/payroll_tax/direct_deposit_recording.hpp"

#include <filesystem>

#include "db/connection.hpp"
#include "repositories/payroll/direct_deposit_rows.hpp"
#include "services/documents/pdf_files.hpp"

namespace qv::payroll_tax {

Result<std::int64_t> record_ach_file(db::Database& db, AchFile& file, std::string& text,
                                     const std::optional<std::string>& file_path,
                                     const std::function<Result<std::int64_t>(const std::string& text)>& record) {
    bool written = false;
    auto id = db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto modifier = ach_file_id_modifier(db, file.created);
        if (!modifier) return fail(modifier.error());
        // `text` was drawn with the old modifier, so it is redrawn only when the modifier differs;
        // both are references, so the caller ends up with the text that was recorded.
        if (*modifier != file.file_id_modifier) {
            file.file_id_modifier = *modifier;
            text = ach_file_text(file);
        }
        auto id = record(text);
        if (!id) return id;
        if (file_path) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            if (auto w = documents::write_file_replacing(*file_path, {bytes, text.size()}); !w)
                return fail(AppError::validation("Couldn't save the file: " + w.error()));
            written = true;
        }
        return id;
    });
    // The write is the transaction's last step, so a failure with `written` set came after it, and
    // the file on disk would have no row. The removal's own error is dropped so that the caller
    // gets the transaction's error.
    if (!id && written) {
        std::error_code ignored;
        std::filesystem::remove(*file_path, ignored);
    }
    return id;
}

Result<models::DirectDepositFile> listed_file_row(db::Database& db, std::optional<std::int64_t> pay_run_id,
                                                  std::int64_t file_id, const char* what) {
    auto files = repo::list_direct_deposit_files(db, pay_run_id);
    if (!files) return fail(files.error());
    for (auto& f : *files)
        if (f.id == file_id) return std::move(f);
    return fail(AppError::not_found(what));
}

}  // namespace qv::payroll_tax
