// Importing one IIF transaction block: the checks every block goes through
// (date, readable amounts, balance, customer or vendor, lines) and then the
// record of its kind (iif_documents.cpp). In a preview nothing is written
// and a block that passes is Ready; in a run the writes join the
// transaction the caller opened for the block, so a failed block leaves
// nothing behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/import/iif_records.hpp"
#include "services/import/iif_blocks.hpp"
#include "services/import/iif_context.hpp"

namespace qv::db {
class Connection;
}

namespace qv::imports {

// One document line read from an SPL row.
struct IifImportLine {
    std::optional<std::int64_t> account;   // none without ACCNT or when it would be created
    std::optional<std::int64_t> class_id;
    std::optional<IifResolution> item;     // none without INVITEM
    std::string description;
    double quantity = 1;                   // above 0
    double unit_price = 0;                 // signed like the amount
    double amount = 0;                     // cents, signed by the block's sign factor
    bool taxable = false;
};

struct IifLineSet {
    std::vector<IifImportLine> lines;
    double tax_total = 0;            // the sales-tax rows, which make no line (cents)
    std::optional<double> tax_rate;  // percent, as a sales-tax row wrote it
};

// A block's outcome short of a service error.
struct IifBlockOutcome {
    enum class Is { Created, Ready, Problem };
    Is is = Is::Ready;
    models::IifCreatedRecord created;
    std::string problem;  // the sentence, for Problem

    static IifBlockOutcome ready() { return {}; }
    static IifBlockOutcome refused(std::string sentence) { return {Is::Problem, {}, std::move(sentence)}; }
};

// Whether a record of the kind's table carries `key` (false for Skip).
Result<bool> find_iif_import_key(db::Database& db, IifTransactionKind kind, std::string_view key);

// The class named by the part of `text` after its last ":"; none without a
// text or a match.
std::optional<std::int64_t> iif_class_id(db::Database& db, const std::optional<std::string>& text);

enum class IifSide { Sales, Purchase };

// Lines of the SPL rows (sign factor -1 or +1); a problem sentence instead
// when an account is not matched or no line is left. `rows_read` counts the
// rows looked at, the one with the unmatched account included.
struct IifLinesRead {
    IifLineSet set;
    std::optional<std::string> problem;
    std::size_t rows_read = 0;
};
Result<IifLinesRead> read_iif_lines(IifImportContext& ctx, const std::vector<IifLine>& rows, IifSide side,
                                    double sign);

// In a preview, resolves the ACCNT of the block's account rows from `from`
// on, so that the preview's account list names every account the file uses
// even where a problem ended a block's reading. The account rows are the SPL
// rows; for a journal entry the TRNS row (position 0) and then the SPL rows,
// those without an amount passed over as its reading does. Nothing in a run.
Status note_iif_account_uses(IifImportContext& ctx, const IifTransactionBlock& block, IifTransactionKind kind,
                             std::size_t from);

// Never called for Skip blocks. `read_well`: a preview of the same text
// found the block ready, so the checks of its text alone (readable amounts,
// balance) are not made again; its date is still read.
Result<IifBlockOutcome> import_iif_transaction(IifImportContext& ctx, const IifTransactionBlock& block,
                                               IifTransactionKind kind, std::string_view key,
                                               bool read_well = false);

// The kind's own checks and record, after the common ones (iif_documents.cpp).
struct IifBlockFacts {
    const IifTransactionBlock* block = nullptr;
    IifTransactionKind kind = IifTransactionKind::Skip;
    std::string_view key;
    std::string date;                      // the block date, "%Y-%m-%d"
    std::optional<std::int64_t> party_id;  // none when the party would be created
    IifLineSet lines;                      // customer and vendor kinds
};
Result<IifBlockOutcome> make_iif_record(IifImportContext& ctx, const IifBlockFacts& facts);

}  // namespace qv::imports
