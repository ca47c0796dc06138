#include "json/command_args.hpp"

#include "json/json.hpp"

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

bool CommandArgs::read_arg(std::string_view key, const CodecOps& ops, void* out, bool required,
                           std::string& error) const {
    if (parse_error_) {
        error = invalid_args_text(command_, key, *parse_error_);
        return false;
    }
    const Value* v = args_.find(key);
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
