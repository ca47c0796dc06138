// The four messages of the LAN protocol, each the JSON body of one frame
// (boundary/frame.hpp): the client's greeting, the host's answer to it, and
// then requests and replies.
//
// Read every message from the frame's text with
//   json::read_text_unique_keys<T>(body)        (json/json.hpp)
// or, where std::expected is not available, json::detail::read_from_text_unique_keys:
// a member given twice anywhere in the frame, `args` included, makes the frame
// unreadable, so no handler ever sees a collapsed duplicate.
//
// Kept free of std::expected (see frame.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "boundary/errors.hpp"
#include "boundary/frame.hpp"
#include "json/codec.hpp"
#include "json/declare.hpp"
#include "json/tagged.hpp"
#include "json/value.hpp"

namespace qv::boundary {

// Pairing a new device: its own name and the lower-case hex pairing proof.
struct PairGreeting {
    static constexpr std::string_view json_tag = "pair";
    std::string device_name;
    std::string proof;
    bool operator==(const PairGreeting&) const = default;
};
QV_JSON_RECORD_DECLARE(PairGreeting);

// Signing in on a paired device.
struct HelloGreeting {
    static constexpr std::string_view json_tag = "hello";
    std::string login;
    std::string password;
    std::string device_token;
    bool operator==(const HelloGreeting&) const = default;
};
QV_JSON_RECORD_DECLARE(HelloGreeting);

// The client's first frame: {"pair":{..}} or {"hello":{..}}.
using ClientHello = std::variant<PairGreeting, HelloGreeting>;

struct PairedGreeting {
    static constexpr std::string_view json_tag = "paired";
    std::string device_token;
    bool operator==(const PairedGreeting&) const = default;
};
QV_JSON_RECORD_DECLARE(PairedGreeting);

struct WelcomeGreeting {
    static constexpr std::string_view json_tag = "welcome";
    std::string display_name;
    bool operator==(const WelcomeGreeting&) const = default;
};
QV_JSON_RECORD_DECLARE(WelcomeGreeting);

// The text is shown to the user unchanged.
struct RefusedGreeting {
    static constexpr std::string_view json_tag = "refused";
    std::string message;
    bool operator==(const RefusedGreeting&) const = default;
};
QV_JSON_RECORD_DECLARE(RefusedGreeting);

// The host's answer to a ClientHello, variants in this order.
using HostGreeting = std::variant<PairedGreeting, WelcomeGreeting, RefusedGreeting>;

// Every frame after the greeting. Object form by key, or an array of the
// three values (`args` may be left out). `id`: a non-negative 64-bit integer;
// `args`: any JSON value, null when absent, kept as received.
struct BoundaryRequest {
    std::uint64_t id = 0;
    std::string command;
    json::Value args;
    bool operator==(const BoundaryRequest&) const = default;
};
QV_JSON_RECORD_DECLARE(BoundaryRequest);

// The host's answer to one request: `id` (0 when the request could not be
// read) and exactly one of the handler's value (`ok`) or its error (`err`),
// and the letters a document the command made could not draw (no installed
// font of the host has them; services/documents/missing_letters.hpp), UTF-8
// separated by spaces, empty when none or when nothing was drawn.
struct BoundaryReply {
    std::uint64_t id = 0;
    std::variant<json::Value, BoundaryError> outcome;
    std::string missing_letters;
    bool operator==(const BoundaryReply&) const = default;
};

// The compact text of a greeting: {"paired":{"device_token":".."}} and so on.
std::string write_host_greeting(const HostGreeting& greeting);
// Sends HostGreeting `refused` with `message`; write_frame's result.
std::optional<FrameError> send_refusal(ByteStream& stream, std::string_view message);
// The compact text of a reply: `id` first, then `ok` (objects inside with
// their keys in ascending byte order, as json::Value keeps them) or `err`
// {code, message[, details]} (details written only when present), then
// `missing_letters` when there are any.
std::string write_boundary_reply(const BoundaryReply& reply);

}  // namespace qv::boundary

namespace qv::json {

// {code, message, details?}: `details` absent is not written; present, even
// as null, is. Reading: `code` and `message` required, unknown keys skipped.
template <>
struct Codec<boundary::BoundaryError> {
    static bool read(Source& s, void* p);
    static void write(Writer& w, const void* p);
    static void build(Value& v, const void* p);
    static void sample(Sampler& sm, void* p);
};

// {id, ok} or {id, err}: `id` required, exactly one of `ok` and `err`
// ("a reply carries exactly one of `ok` and `err`"), `missing_letters` (a
// text) optional; unknown keys skipped.
template <>
struct Codec<boundary::BoundaryReply> {
    static bool read(Source& s, void* p);
    static void write(Writer& w, const void* p);
    static void build(Value& v, const void* p);
    static void sample(Sampler& sm, void* p);
};

}  // namespace qv::json
