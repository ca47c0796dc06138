// The party books (party_books.hpp) of the list and status pages' and the
// overdue marks' benchmarks, built once per number of invoices and kept
// under the system's temporary folder (kept_books.hpp): the plain books as
// "quorvane-list-pages-<invoices>.db", the books of every status (the status
// pages') as "quorvane-party-mix2-<invoices>.db". A name changes with its
// books' make-up, so that books kept by an earlier build are never taken for
// these; removed by hand to build them again.
#pragma once

#include <filesystem>
#include <string>

#include "kept_books.hpp"
#include "party_books.hpp"

namespace qv::bench {

inline std::filesystem::path kept_party_book(int invoices, bool every_status = false) {
    return kept_book(std::string(every_status ? "quorvane-party-mix2-" : "quorvane-list-pages-") +
                         std::to_string(invoices) + ".db",
                     [invoices, every_status](const std::filesystem::path& part) {
                         PartyBookSize n = growth_party_book_size(invoices);
                         n.every_status = every_status;
                         auto books = build_party_books(n, "lists");
                         books->state.database.reset();
                         std::filesystem::copy_file(books->dir / "accounting.db", part,
                                                    std::filesystem::copy_options::overwrite_existing);
                     });
}

}  // namespace qv::bench
