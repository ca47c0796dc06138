// The many-customer company shared by the customer list benchmark and the
// LAN load benchmark: customers (a quarter retired, a third with two
// contacts) and invoices over them in mixed statuses, all dated in March
// 2025, written with plain SQL in one transaction.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "db/connection.hpp"
#include "bench_fixture.hpp"

namespace qv::bench {

// Writes the customers first and the invoices after them, because an invoice picks its customer as
// a row id from 1 to the customer count; that holds when the customers table starts empty. One
// generator with a fixed seed makes the random choices, so the same two counts give the same rows
// on every run. A statement that fails stops the program through fixture_check before the commit,
// so a partly filled book is not taken for a finished one.
inline constexpr int kBookCustomers = 20'000;
inline constexpr int kBookInvoices = 100'000;

// Fills an open company; gives a customer (past the middle of the list) that
// has two contacts.
inline std::int64_t build_customer_books(db::Database& db, int customers = kBookCustomers,
                                         int invoices = kBookInvoices) {
    static const char* const kLast[] = {"Smith", "Jones",    "Garcia", "Smithers", "Brown",   "Miller",
                                        "Davis", "Wilson",   "Moore",  "Taylor",   "Anderson", "Thomas",
                                        "Jackson", "White",  "Harris", "Martin"};
    static const char* const kFirst[] = {"Mara", "John", "Ana", "Li", "Omar", "Zoe", "Ivan", "Priya", "Sam", "Eve"};
    static const char* const kStatus[] = {"draft", "sent", "paid", "paid", "void", "partial", "overdue", "viewed"};
    std::int64_t contact_customer = 0;
    auto g = db::lock_connection(db);
    auto& c = g.conn();
    fixture_check(c.exec_batch("BEGIN").has_value(), "begin");
    std::mt19937 rng(11);
    for (int i = 0; i < customers; ++i) {
        // Even numbers are businesses; the retired ones (i % 4 == 3) are odd, so they are people
        // without a company name. Customer 3 is a retired person with two contacts, customer 4 an
        // active business with none.
        const bool business = i % 2 == 0;
        const std::string last = kLast[rng() % std::size(kLast)];
        const std::string first = kFirst[rng() % std::size(kFirst)];
        const std::string company = business ? last + " & Sons " + std::to_string(i) : std::string();
        fixture_check(c.execute("INSERT INTO customers (customer_number, company_name, first_name, last_name, email, "
                                "phone, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                "C-" + std::to_string(i), business ? std::optional<std::string>(company) : std::nullopt,
                                first, last + std::to_string(i), first + "." + std::to_string(i) + "@example.com",
                                "555-" + std::to_string(1000 + i % 9000), i % 4 == 3 ? 0 : 1)
                          .has_value(),
                      "customer");
        // Read before the contacts go in, since their inserts would move last_insert_rowid on to a
        // contact's id.
        const std::int64_t id = c.last_insert_rowid();
        if (i % 3 == 0) {
            for (int k = 0; k < 2; ++k)
                fixture_check(c.execute("INSERT INTO customer_contacts (customer_id, name, email, is_primary) "
                                        "VALUES (?1, ?2, ?3, ?4)",
                                        id, std::string(kFirst[(i + k) % std::size(kFirst)]) + " " + last,
                                        "contact" + std::to_string(k) + "@example.com", k == 0 ? 1 : 0)
                                  .has_value(),
                              "contact");
            // Keeps the first match only: with 20,000 customers that is i = 10,002, the first
            // multiple of 3 above 10,000. With three customers or fewer nothing matches and the
            // function gives 0.
            if (!contact_customer && i > customers / 2) contact_customer = id;
        }
    }
    for (int n = 0; n < invoices; ++n) {
        // `customers` must be above 0 when invoices are asked for, as it is the divisor here.
        const std::int64_t customer = 1 + static_cast<std::int64_t>(rng() % customers);
        const std::string status = kStatus[rng() % std::size(kStatus)];
        const double total = 50.0 + static_cast<double>(rng() % 500000) / 100.0;
        // A draw of 20000 gives a total of 250.00: nothing is owed when paid or void, 125.00 when
        // partial, and 250.00 in the other statuses, drafts included.
        const double balance = status == "paid" || status == "void" ? 0.0 : status == "partial" ? total / 2 : total;
        fixture_check(c.execute("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, "
                                "subtotal, total, balance_due) VALUES (?1, ?2, '2025-03-01', '2025-03-31', ?3, ?4, ?4, ?5)",
                                "INV-" + std::to_string(n), customer, status, total, balance)
                          .has_value(),
                      "invoice");
    }
    fixture_check(c.exec_batch("COMMIT").has_value(), "commit");
    return contact_customer;
}

}  // namespace qv::bench
