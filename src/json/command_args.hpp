// Reading a front-end command's arguments. The front end sends one JSON
// object whose top-level keys are the parameters' names in lower camel case
// (`survivorId`, `asOfDate`, `filter`); each value is read by the reader of
// the parameter's type, whose own fields keep their snake_case keys.
//
//   json::CommandArgs args("get_customers", args_json);
//   auto filter = args.optional<CustomerFilter>("filter");   // absent or null -> nullopt
//   if (!filter) return reject(filter.error());
//   auto id = args.required<std::int64_t>("customerId");
//   if (!id) return reject(id.error());
//
// Failures are AppError::json with the rejection text the front end shows:
//   missing key, or arguments not an object:
//     "invalid args `{key}` for command `{command}`: command {command} missing required key {key}"
//   a value of the wrong shape:
//     "invalid args `{key}` for command `{command}`: {reader's message}"
// Keys that no parameter names are ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "json/codec.hpp"
#include "json/value.hpp"

namespace qv::json {

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);
// The text for a required key that is missing (or arguments that are not an object).
std::string missing_key_text(std::string_view command, std::string_view key);
// The text for arguments that arrived as raw bytes instead of JSON.
std::string bytes_payload_text(std::string_view command, std::string_view key);

class CommandArgs {
public:
    // Parses `args_json`. Empty text counts as no arguments (not an object);
    // text that is not JSON makes every read fail with the parser's message
    // as the reason.
    CommandArgs(std::string_view command, std::string_view args_json);
    // Arguments that arrived already parsed.
    static CommandArgs from_value(std::string_view command, Value args);
    // The same reads as the constructor's, each argument read straight from
    // `args_json` when it is asked for (which must outlive the reads): the
    // text is checked whole once, and no value tree of it is built unless
    // find() or value() is called or a read fails, when the text is parsed and
    // the read done again on the tree (the same value or message as the
    // constructor's in every case).
    static CommandArgs over_text(std::string_view command, std::string_view args_json);

    template <class T>
    Result<T> required(std::string_view key) const {
        {
            T out{};
            if (read_in_text(key, codec_ops<T>, &out, true)) return out;
        }
        T out{};
        std::string error;
        if (!read_arg(key, codec_ops<T>, &out, true, error)) return fail(AppError::json(std::move(error)));
        return out;
    }

    // Absent when the key is missing, its value is null, or the arguments are
    // not an object.
    template <class T>
    Result<std::optional<T>> optional(std::string_view key) const {
        {
            std::optional<T> out;
            if (read_in_text(key, codec_ops<std::optional<T>>, &out, false)) return out;
        }
        std::optional<T> out;
        std::string error;
        if (!read_arg(key, codec_ops<std::optional<T>>, &out, false, error)) return fail(AppError::json(std::move(error)));
        return out;
    }

    // The value under `key`, or nullptr.
    const Value* find(std::string_view key) const { return tree().find(key); }
    const Value& value() const { return tree(); }
    const std::string& command() const { return command_; }

private:
    // A top-level member of over_text's text: its key and where its value is.
    struct TextMember {
        std::string key;
        std::size_t begin = 0, end = 0;
    };

    bool read_arg(std::string_view key, const CodecOps& ops, void* out, bool required, std::string& error) const;
    // over_text's read of `key` from the text into `out`: true when read (or,
    // not `required`, absent); false for every other case, left to read_arg.
    bool read_in_text(std::string_view key, const CodecOps& ops, void* out, bool required) const;
    // The parsed arguments (over_text's text parsed on the first call).
    const Value& tree() const;

    std::string command_;
    mutable Value args_;
    mutable std::optional<std::string> parse_error_;
    std::string_view text_;          // over_text's text, until it is parsed
    mutable bool parsed_ = true;     // args_ and parse_error_ hold the arguments
    mutable bool scanned_ = false;   // members_ was looked for
    mutable std::optional<std::vector<TextMember>> members_;  // none: the text is no object, or not JSON
};

}  // namespace qv::json
