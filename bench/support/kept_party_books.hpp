// The party books (party_books.hpp) of the list and status pages' and the
// overdue marks' benchmarks, built once per number of invoices and kept
// under the system's temporary folder (kept_books.hpp) as
// "quorvane-party-mix2-<invoices>.db". The name changes with the books'
// make-up, so that books kept by an earlier build are never taken for
// these; removed by hand to build them again.
#pragma once

#include <filesystem>
#include <string>

#include "kept_books.hpp"
#include "party_books.hpp"

namespace qv::bench {

inline std::filesystem::path kept_party_book(int invoices) {
    return kept_book("quorvane-party-mix2-" + std::to_string(invoices) + ".db",
                     [invoices](const std::filesystem::path& part) {
                         auto books = build_party_books(growth_party_book_size(invoices), "lists");
                         books->state.database.reset();
                         std::filesystem::copy_file(books->dir / "accounting.db", part,
                                                    std::filesystem::copy_options::overwrite_existing);
                     });
}

}  // namespace qv::bench
