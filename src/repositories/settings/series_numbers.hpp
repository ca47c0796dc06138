// The next number offered for a new document of a series kept in one column
// (purchase orders, bills, vendors, sales receipts, payments, deposits,
// sales orders, credits): the series of the latest
// document whose number starts with the series' prefix and ends in digits,
// counted up by one past the largest number of that series (util/
// number_series.hpp). "PO-2026-0009" is followed by "PO-2026-0010" whatever
// the date; "PO-0010" after "PO-0009" by "PO-0011". No such document: the
// prefix and the first value at the given width ("PO-0001"). The prefix is
// matched without regard to ASCII case and written as given. Reads only;
// nothing is reserved. The caller holds the connection lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Another column numbered from the same series (a payment's receipt number
// and the credit its overpayment leaves carry "PMT-" numbers alike).
struct SeriesColumn {
    std::string_view table;   // fixed in the program
    std::string_view column;  // fixed in the program
};

struct NumberSeries {
    std::string_view table;   // fixed in the program, never from outside; rows have an `id`
    std::string_view column;  // fixed in the program
    std::string_view prefix;  // e.g. "PO-"
    std::size_t width = 4;    // digits of the first number (0: as many as `first` has)
    std::uint64_t first = 1;  // the first number's value
    // Columns whose numbers of the series are taken too and count toward its
    // largest; the latest document is read from `table` alone.
    std::span<const SeriesColumn> also = {};
    // Upper-case text that marks a retired document's number ("-CANCELLED" in
    // "SO-1004-CANCELLED2"): such a number starts no series. Empty: none.
    std::string_view retired_mark = {};
};

Result<std::string> next_series_number(db::Connection& conn, const NumberSeries& series);

// Every document numbered by the program from a series of its own kind.
enum class DocumentSeries {
    PurchaseOrder,     // "PO-0001"
    Bill,              // "BILL-0001"
    Vendor,            // "V-0001"
    BillPayment,       // "BP-1000"
    SalesReceipt,      // "SR-1000"
    ReceivedPayment,   // "PMT-1000", also the numbers of the credits overpayments leave
    Deposit,           // "DEP-1000"
    SalesOrder,        // "SO-1001", a cancelled order's renamed number aside
    CreditMemo,        // "CC-1001" (customer credits)
    VendorCredit,      // "VC-1001"
    VendorPrepayment,  // "PRE-1001" (kept among the vendor credits)
};

inline constexpr DocumentSeries kEveryDocumentSeries[] = {
    DocumentSeries::PurchaseOrder,   DocumentSeries::Bill,        DocumentSeries::Vendor,
    DocumentSeries::BillPayment,     DocumentSeries::SalesReceipt, DocumentSeries::ReceivedPayment,
    DocumentSeries::Deposit,         DocumentSeries::SalesOrder,  DocumentSeries::CreditMemo,
    DocumentSeries::VendorCredit,    DocumentSeries::VendorPrepayment,
};

// The table, column, prefix and first number of a kind's series.
const NumberSeries& document_series(DocumentSeries kind);

// The next number offered for a new document of that kind.
Result<std::string> next_series_number(db::Connection& conn, DocumentSeries kind);

}  // namespace qv::repo
