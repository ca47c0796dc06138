// What each IIF transaction block becomes, its import key, its preview row
// and the reading of its dates. Pure (no database, no std::expected), so the
// fuzz build compiles it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/import/iif_records.hpp"
#include "services/import/iif_reader.hpp"

namespace qv::imports {

enum class IifTransactionKind { Invoice, Bill, VendorCredit, CustomerCredit, PurchaseOrder, SalesOrder, JournalEntry, Skip };

// "invoice", ..., "skip": the preview's and the created record's `becomes`.
std::string_view iif_kind_text(IifTransactionKind kind);
// The document table the kind's records (and import keys) live in; "" for Skip.
std::string_view iif_kind_table(IifTransactionKind kind);
bool iif_customer_kind(IifTransactionKind kind);
bool iif_vendor_kind(IifTransactionKind kind);

struct IifClassified {
    IifTransactionKind kind = IifTransactionKind::Skip;
    std::string_view reason;  // why a Skip block is not imported; empty otherwise
};
IifClassified classify_iif_transaction(const IifTransactionBlock& block);

// The start of every key iif_import_keys makes.
inline constexpr std::string_view kIifImportKeyStart = "iif:";
// One key per block in file order: "iif:{TYPE}:{DOCNUM}", or for a block
// without DOCNUM "iif:{TYPE}:{DATE}:{NAME}:{AMOUNT}:{n}" with n counting the
// blocks of that base so far, so identical blocks keep distinct keys that
// come out the same when the file is read again.
std::vector<std::string> iif_import_keys(const std::vector<IifTransactionBlock>& blocks);

// The preview row of the block at `position` (from 1); status and message empty.
models::IifTransactionPreview build_iif_preview_row(const IifTransactionBlock& block, std::uint64_t position,
                                                    IifTransactionKind kind);

// "{TRNSTYPE} {DOCNUM}", or "{TRNSTYPE} #{position}" without DOCNUM.
std::string iif_block_label(const models::IifTransactionPreview& row);

// A date of the file as "%Y-%m-%d": "2024-03-31", or month/day/year split at
// "/", "-" or "." with two-digit years below 70 in the 2000s ("12/31/24",
// "1.5.1999"). Always a real day of the years 0..9999; none otherwise.
std::optional<std::string> read_iif_date(const std::optional<std::string>& text);

// A "%Y-%m-%d" date plus `days`; none when the date is unreadable or the
// result falls outside the years 0..9999.
std::optional<std::string> add_days_to_date(std::string_view date, std::int64_t days);

// DUEDATE read as a date, else SHIPDATE, else none.
std::optional<std::string> iif_expected_date(const IifRow& trns);

// Upper-cased trimmed TRNSTYPE, "" when absent.
std::string iif_trns_type(const IifRow& trns);

}  // namespace qv::imports
