// A long IIF file for tests of an import's run beside other work: `blocks`
// transaction blocks (invoices, bills and general journal entries in turn)
// to 40 customers and 20 vendors of its lists, naming two accounts of its own
// ACCNT list that a fresh company's chart lacks ("Widget Sales", income, and
// "Shop Supplies", expense) beside the chart's own Accounts Receivable,
// Accounts Payable and Checking Account. Unmatched, every block is a
// problem; with `iif_long_file_map` every block imports.
#pragma once

#include <cstdint>
#include <string>

#include "db/connection.hpp"
#include "models/import/iif_records.hpp"

namespace qv::test {

inline std::string iif_long_file(int blocks) {
    std::string t =
        "!ACCNT\tNAME\tACCNTTYPE\n"
        "ACCNT\tWidget Sales\tINC\n"
        "ACCNT\tShop Supplies\tEXP\n"
        "!CUST\tNAME\n"
        "!VEND\tNAME\n";
    for (int c = 0; c < 40; ++c) t += "CUST\tLong Customer " + std::to_string(c) + "\n";
    for (int v = 0; v < 20; ++v) t += "VEND\tLong Vendor " + std::to_string(v) + "\n";
    t += "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
         "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n"
         "!ENDTRNS\n";
    for (int b = 0; b < blocks; ++b) {
        const std::string d = std::to_string(1 + b % 12) + "/" + std::to_string(1 + b % 28) + "/2024";
        const std::string doc = std::to_string(700000 + b);
        const std::string amount = std::to_string(10 + b % 90);
        if (b % 3 == 0) {
            t += "TRNS\tINVOICE\t" + d + "\tAccounts Receivable\tLong Customer " + std::to_string(b % 40) + "\t" +
                 amount + "\t" + doc + "\n";
            t += "SPL\tINVOICE\t" + d + "\tWidget Sales\t\t-" + amount + "\tWidgets\n";
        } else if (b % 3 == 1) {
            t += "TRNS\tBILL\t" + d + "\tAccounts Payable\tLong Vendor " + std::to_string(b % 20) + "\t-" + amount +
                 "\t" + doc + "\n";
            t += "SPL\tBILL\t" + d + "\tShop Supplies\t\t" + amount + "\tParts\n";
        } else {
            t += "TRNS\tGENERAL JOURNAL\t" + d + "\tShop Supplies\t\t" + amount + "\t" + doc + "\tTools\n";
            t += "SPL\tGENERAL JOURNAL\t" + d + "\tChecking Account\t\t-" + amount + "\n";
        }
        t += "ENDTRNS\n";
    }
    return t;
}

// The file's two accounts matched to the fresh chart's 4100 (income) and
// 6400 (expense); the customers and vendors created from the lists.
inline models::IifImportOptions iif_long_file_map(db::Database& db) {
    models::IifImportOptions o;
    o.create_missing_customers = true;
    o.create_missing_vendors = true;
    const auto id = [&](const char* number) {
        auto g = db::lock_connection(db);
        return g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                            [](db::Stmt& s) { return s.get_int64(0); }, std::string(number))
            .value_or(0);
    };
    o.account_map["Widget Sales"] = id("4100");
    o.account_map["Shop Supplies"] = id("6400");
    return o;
}

// The same file left unmatched: the lists' customers and vendors created,
// the two accounts neither matched nor created.
inline models::IifImportOptions iif_long_file_unmatched() {
    models::IifImportOptions o;
    o.create_missing_customers = true;
    o.create_missing_vendors = true;
    return o;
}

}  // namespace qv::test
