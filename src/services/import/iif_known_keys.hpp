// The import keys a run of an IIF file asks about, answered from memory: the
// keys already in the books of each document table the file's blocks write,
// read once when the run starts, and those the run adds as its blocks go in.
//
// Exact while the run is the only writer of the keys. Another writer's key
// (a second import of the same file beside this one) is not seen here: the
// block that carries it then fails on the table's unique key index, which
// loses its batch, and the run writes that batch again asking the books
// block by block (find_iif_import_key), as before. A record of the run
// removed by another user while the run goes on still counts as imported
// for the rest of the run, as if it had been removed just after it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "services/import/iif_blocks.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

class IifKnownKeys {
public:
    // Reads the keys of each table one of `kinds` writes (Skip writes none),
    // those with the importer's own "iif:" start alone.
    Status read(db::Database& db, const std::vector<IifClassified>& kinds);

    // Whether a record of the kind's table carries `key`, as
    // find_iif_import_key would answer; a key without the importer's start
    // is asked of the books.
    Result<bool> has(db::Database& db, IifTransactionKind kind, const std::string& key) const;

    // A block of the kind that carries `key` went in; it is known from now on.
    void add(IifTransactionKind kind, std::string key);

    // How many keys the run has added, and those added since taken back
    // (their blocks' batch was lost).
    std::size_t mark() const { return added_.size(); }
    void take_back(std::size_t mark);

private:
    std::map<std::string_view, std::unordered_set<std::string>> tables_;
    std::vector<std::pair<std::string_view, std::string>> added_;
};

}  // namespace qv::imports
