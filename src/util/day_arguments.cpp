/*
 * Decides from an argument's key and JSON type whether it should hold a day, and turns a failed
 * date check into the text of a refusal. The key is judged by its spelling alone; the text then
 * goes to the date check with a label built from that same key. A filter record is searched one
 * level deep, not into records nested inside it.
 */
#include "util/day_arguments.hpp"

#include "app_error.hpp"
#include "util/read_date.hpp"

namespace qv {

namespace {

// "asOfDate" -> "As of date"; "date_from" -> "From date"; "period_end" -> "Period end".
std::string label_of(std::string_view key) {
    // Each capital becomes a blank and a small letter, so "payPeriodStart" gives "pay period
    // start"; the first letter is raised last, once the word order is settled.
    std::string out;
    if (key.starts_with("date_")) {
        out = std::string(key.substr(5)) + " date";
    } else {
        for (char c : key) {
            if (c >= 'A' && c <= 'Z') {
                out += ' ';
                out += static_cast<char>(c - 'A' + 'a');
            } else {
                out += c == '_' ? ' ' : c;
            }
        }
    }
    for (char& c : out)
        if (c == '_') c = ' ';
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

std::optional<std::string> refusal_of(const Status& checked) {
    if (checked) return std::nullopt;
    return format_app_error(checked.error());
}

}  // namespace

bool names_a_day(std::string_view key) {
    if (key == "date" || key == "asOf" || key == "as_of") return true;
    for (std::string_view end : {"Date", "_date", "PeriodStart", "PeriodEnd", "period_start", "period_end"})
        if (key.ends_with(end)) return true;
    for (std::string_view start : {"date_", "dateFrom", "dateTo", "periodStart", "periodEnd"})
        if (key.starts_with(start)) return true;
    return false;
}

bool day_argument_may_refuse(std::string_view key) { return key == "filter" || names_a_day(key); }

std::optional<std::string> day_argument_refusal(std::string_view key, const json::Value* value) {
    if (!value) return std::nullopt;
    if (const std::string* text = value->string_if(); text && names_a_day(key))
        return refusal_of(check_read_date(*text, label_of(key)));
    if (key != "filter") return std::nullopt;
    const json::Object* members = value->object_if();
    if (!members) return std::nullopt;
    // Members are tried in the record's order and the first bad day ends the search, so one
    // refusal is reported even when several are wrong.
    for (const auto& m : *members) {
        const std::string* text = m.value.string_if();
        if (!text || !names_a_day(m.key)) continue;
        if (auto r = refusal_of(check_read_moment(*text, label_of(m.key)))) return r;
    }
    return std::nullopt;
}

}  // namespace qv
