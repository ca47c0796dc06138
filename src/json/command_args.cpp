/*
 * Turns a command's arguments into typed values, and failures into rejection texts. The arguments
 * are held as a value tree from the start or, after over_text, as a view of the text, from which
 * read_in_text slices out one member's value at a time. When that path returns false, the calling
 * template goes on to read_arg, which has tree() parse the text and then produces the value or the
 * message. From then on parsed_ is true and later reads use the tree alone.
 */
#include "json/command_args.hpp"

#include "json/json.hpp"
#include "json/sources.hpp"

namespace qv::json {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
    std::string m = "invalid args `";
    m += key;
    m += "` for command `";
    m += command;
    m += "`: ";
    m += reason;
    return m;
}

std::string missing_key_text(std::string_view command, std::string_view key) {
    std::string reason = "command ";
    reason += command;
    reason += " missing required key ";
    reason += key;
    return invalid_args_text(command, key, reason);
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
    std::string reason = "command ";
    reason += command;
    reason += " expected a value for key ";
    reason += key;
    reason += " but the IPC call used a bytes payload";
    return invalid_args_text(command, key, reason);
}

CommandArgs::CommandArgs(std::string_view command, std::string_view args_json) : command_(command) {
    // Blank text leaves args_ default-built and parse_error_ unset, so a required read reports a
    // missing key, not a parse failure.
    if (args_json.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
    auto parsed = parse(args_json);
    if (parsed) args_ = std::move(*parsed);
    else parse_error_ = parsed.error().message();
}

CommandArgs CommandArgs::from_value(std::string_view command, Value args) {
    CommandArgs a(command, std::string_view());
    a.args_ = std::move(args);
    return a;
}

CommandArgs CommandArgs::over_text(std::string_view command, std::string_view args_json) {
    CommandArgs a(command, std::string_view());
    if (args_json.find_first_not_of(" \t\r\n") == std::string_view::npos) return a;
    a.text_ = args_json;
    a.parsed_ = false;
    return a;
}

const Value& CommandArgs::tree() const {
    if (parsed_) return args_;
    // Set before parsing, so a text that fails to parse is not parsed again; parse_error_ keeps
    // the message for later reads.
    parsed_ = true;
    auto parsed = parse(text_);
    if (parsed) args_ = std::move(*parsed);
    else parse_error_ = parsed.error().message();
    return args_;
}

bool CommandArgs::read_in_text(std::string_view key, const CodecOps& ops, void* out, bool required) const {
    if (parsed_) return false;
    if (!scanned_) {
        // The text read through once as parse() reads it, each top-level
        // member's value only passed over: the same text parse() takes.
        scanned_ = true;
        TextSource src(text_);
        Token t;
        if (!src.next(t) || t.kind != TokenKind::Object || !src.enter_object()) return false;
        std::vector<TextMember> found;
        for (;;) {
            bool more = false;
            std::string_view k;
            if (!src.next_key(more, k)) return false;
            if (!more) break;
            TextMember m{std::string(k), src.offset(), 0};
            if (!src.skip()) return false;
            m.end = src.offset();
            found.push_back(std::move(m));
        }
        // Members are kept only once the text after the object has passed too. An earlier return
        // leaves members_ empty, and since scanned_ is already set, later calls skip the scan and
        // fall back to the tree.
        if (!src.finish()) return false;
        members_ = std::move(found);
    }
    if (!members_) return false;
    // A key written twice: its last value, as the parsed tree keeps.
    for (auto m = members_->rbegin(); m != members_->rend(); ++m) {
        if (m->key != key) continue;
        std::string reason;
        // On failure the reason is dropped, as its position would count from the start of the
        // slice; read_arg reads again and words the message.
        return detail::read_from_text(text_.substr(m->begin, m->end - m->begin), ops, out, reason);
    }
    return !required;
}

bool CommandArgs::read_arg(std::string_view key, const CodecOps& ops, void* out, bool required,
                           std::string& error) const {
    (void)tree();
    if (parse_error_) {
        error = invalid_args_text(command_, key, *parse_error_);
        return false;
    }
    // A key whose value is null is still found, so null goes to the codec: an optional becomes
    // absent, and it is not reported as a missing key.
    const Value* v = tree().find(key);
    if (!v) {
        if (!required) return true;  // out stays absent
        error = missing_key_text(command_, key);
        return false;
    }
    std::string reason;
    if (!detail::read_from_value(*v, ops, out, reason)) {
        error = invalid_args_text(command_, key, reason);
        return false;
    }
    return true;
}

}  // namespace qv::json
