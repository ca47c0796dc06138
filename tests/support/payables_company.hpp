// A purchases company with the pieces the payment tests share: a vendor, an
// operating bank account, bills one call away, and the posting of a source
// read back as (account, debit, credit) lines.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/purchases_company.hpp"

namespace qv::test {

using PostedLine = std::tuple<std::int64_t, double, double>;  // account, debit, credit

class PayablesCompany : public PurchasesCompany {
public:
    std::int64_t acme = 0, expense = 0, checking = 0, bank = 0, ap = 0;

    PayablesCompany() {
        acme = vendor("Acme Supply");
        expense = account("6400");
        checking = account("1010");
        ap = account("2000");
        bank = bank_account("Operating", "checking", checking);
    }

    std::int64_t open_bill(std::int64_t vendor_id, const std::string& number, double total,
                           const std::string& date = "2026-03-01") {
        return bill(bill_record(vendor_id, number, total, {bill_line(expense, total)}, date));
    }

    // The lines of the entries of (source_type, source_id), in entry then line order.
    std::vector<PostedLine> posted(const std::string& source_type, std::int64_t source_id) {
        std::vector<PostedLine> out;
        auto g = db::lock_connection(db());
        (void)g->query_all(
            "SELECT l.account_id, l.debit_amount, l.credit_amount FROM journal_entry_lines l JOIN journal_entries e "
            "ON e.id = l.journal_entry_id WHERE e.source_type = ?1 AND e.source_id = ?2 ORDER BY e.id, l.line_order",
            [&](db::Stmt& s) {
                out.emplace_back(s.get_int64(0), s.get_double(1), s.get_double(2));
                return true;
            },
            source_type, source_id);
        return out;
    }

    std::int64_t count(const std::string& sql) { return scalar_int("SELECT COUNT(*) FROM " + sql); }
};

template <class T>
std::string refusal_of(const T& result) {
    return result ? std::string("<accepted>") : format_app_error(result.error());
}

}  // namespace qv::test
