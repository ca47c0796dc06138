// The contract of every remote handler, and the helpers that shape answers.
//
// A handler receives the session's actor (read-only), the open company's
// Database (shared with the host's own window and the other sessions) and the
// request's `args` (its own to consume), and answers the JSON value for `ok`
// (null for commands that return nothing) or a BoundaryError. In this order:
//   1. read the argument record from `args` (read_remote_args); a failure is
//      invalid_args with the reader's description. Handlers without
//      arguments ignore `args`;
//   2. for a change to a record clients can hold: check_record_not_held
//      (leases), answering its record_busy unchanged;
//   3. for an update of a row with a row_version: the save through
//      remote_at_row_version (boundary/versioned_save.hpp), the version
//      check and the writes in one transaction;
//   4. for changes by an any-user command: the maintenance check;
//   5. call the same service as the local command; map its error with
//      boundary_error_from_app_error;
//   6. after a change, the change bookkeeping (audit, notice, lease release);
//   7. answer: records by their JSON builders (keys sorted), new ids with
//      integer_result, file bytes as base64 text (bytes_result).
// Handlers run on the session's thread, one request at a time per session.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "boundary/errors.hpp"
#include "boundary/session_actor.hpp"
#include "json/json.hpp"
#include "json/sample.hpp"
#include "util/read_date.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

using RemoteResult = std::expected<json::Value, BoundaryError>;
using RemoteHandler = RemoteResult(const SessionActor& actor, db::Database& db, json::Value args);

// What a walk over every command's arguments learns from the handlers: while
// a thread has one set (remote_args_seen), each read_remote_args<T> on that
// thread adds the maker of a sample record of T (json::Sampler, by seed).
struct RemoteArgsSeen {
    std::vector<json::Value (*)(std::uint64_t seed)> records;
};
inline thread_local RemoteArgsSeen* remote_args_seen = nullptr;

template <class T>
json::Value sample_remote_args(std::uint64_t seed) {
    return json::build(json::sampled<T>(seed));
}

// Reads the handler's argument record T from `args` (object by key or array
// by position); a failure is invalid_args with the reader's text.
template <class T>
std::expected<T, BoundaryError> read_remote_args(const json::Value& args) {
    if (remote_args_seen) [[unlikely]]
        remote_args_seen->records.push_back(&sample_remote_args<T>);
    auto r = json::read<T>(args);
    if (!r) return std::unexpected(invalid_args_error(r.error()));
    return std::move(*r);
}

// A service result mapped to the remote error of its kind.
template <class T>
std::expected<T, BoundaryError> remote(Result<T> r) {
    if (!r) return std::unexpected(boundary_error_from_app_error(r.error()));
    return std::move(*r);
}
inline std::expected<void, BoundaryError> remote(Status r) {
    if (!r) return std::unexpected(boundary_error_from_app_error(r.error()));
    return {};
}

// A report's argument record T read as read_remote_args reads it, then its
// dates checked as the window's commands check theirs (util/read_date.hpp):
// an `as_of_date` by check_read_date ("As of date"), a `start_date` and
// `end_date` by check_read_period. A date that is no real day, or a period
// that ends before it starts, is the validation error in those words.
template <class T>
std::expected<T, BoundaryError> read_report_args(const json::Value& args) {
    auto a = read_remote_args<T>(args);
    if (!a) return a;
    if constexpr (requires { std::string_view(a->as_of_date); })
        if (auto r = remote(check_read_date(a->as_of_date, "As of date")); !r) return std::unexpected(std::move(r.error()));
    if constexpr (requires { std::string_view(a->start_date), std::string_view(a->end_date); })
        if (auto r = remote(check_read_period(a->start_date, a->end_date)); !r) return std::unexpected(std::move(r.error()));
    return a;
}

// One 64-bit integer: a new record's id, a count.
inline json::Value integer_result(std::int64_t n) { return json::Value(n); }

// A handler's plain result as JSON: an integer, a text, a list of texts.
inline json::Value to_json_result(std::int64_t n) { return json::Value(n); }
inline json::Value to_json_result(std::string s) { return json::Value(std::move(s)); }
json::Value to_json_result(const std::vector<std::string>& texts);

// A record (or list of records) through its JSON builder: object keys in
// ascending byte order.
template <class T>
json::Value record_result(const T& x) {
    return json::build(x);
}

// File bytes as one base64 text (standard alphabet, padded, no line breaks):
// how every rendered document and every file travels in a reply.
json::Value bytes_result(std::span<const std::uint8_t> bytes);
// A rendered PDF document: the whole `ok` value is its base64 text.
inline json::Value pdf_result_json(std::span<const std::uint8_t> pdf) { return bytes_result(pdf); }

// A service's result answered: its record through record_result, or the
// remote error of its kind. Every handler that answers one record (or one
// list) ends with this.
template <class T>
RemoteResult remote_record(Result<T> r) {
    auto v = remote(std::move(r));
    if (!v) return std::unexpected(std::move(v.error()));
    return record_result(*v);
}

// A service's change that answers nothing: null, or the remote error of its
// kind.
inline RemoteResult remote_null(Status s) {
    if (auto r = remote(std::move(s)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

// A service's rendered PDF answered as its base64 text, or the remote error of
// its kind.
inline RemoteResult remote_pdf(Result<std::vector<std::uint8_t>> r) {
    auto v = remote(std::move(r));
    if (!v) return std::unexpected(std::move(v.error()));
    return pdf_result_json(*v);
}

// Upload bytes: a base64 text (strictly decoded) or, where a command allows it,
// an array of integers 0..255. Failures are invalid_args naming `key`.
std::expected<std::vector<std::uint8_t>, BoundaryError> bytes_from_json(const json::Value& v, std::string_view key,
                                                                        bool allow_byte_array);

}  // namespace qv::boundary
