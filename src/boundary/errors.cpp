/*
 * Turns refusals into BoundaryError values. The named constructors pair a fixed code with a
 * sentence, fill in its placeholder where it has one, and finish in boundary_error or
 * boundary_error_with_details, which strip kind leads from the message. Service failures come in
 * through converters that take the code from an error kind, a text prefix or the refusal itself.
 * No state is kept between calls, so their order does not matter.
 */
#include "boundary/errors.hpp"

#include "app_error.hpp"
#include "json/json.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::boundary {

std::string fill_sentence(std::string_view pattern, std::string_view text) {
    // Only the first "{}" counts, and the inserted text is not searched, so a name that itself
    // holds "{}" comes out as given. For "You can look at {}, but not change it." with "Sales",
    // `at` is 16 and the tail resumes at 18.
    const auto at = pattern.find("{}");
    // Without a placeholder the pattern is returned whole and `text` is dropped.
    if (at == std::string_view::npos) return std::string(pattern);
    std::string out;
    out.reserve(pattern.size() + text.size());
    out.append(pattern.substr(0, at));
    out.append(text);
    out.append(pattern.substr(at + 2));
    return out;
}

namespace {

// A reply's code names its kind ("validation", "not_found" …): its message is the refusal alone, in the
// words the person reads, without the program's kind lead ("Validation error: ") that a service's display
// text starts with, however many times it was put there.
std::string without_kind_lead(std::string message) {
    constexpr std::string_view kLeads[] = {"Validation error: ", "Business rule violation: ", "Not found: "};
    // Passes repeat until one drops nothing, because a lead can uncover one listed earlier: "Not
    // found: Validation error: x" loses "Not found: " in the first pass and "Validation error: "
    // in the second; the third ends the loop.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (std::string_view lead : kLeads) {
            // The strict size test keeps a message that is nothing but a lead, so stripping never
            // leaves an empty sentence.
            if (message.starts_with(lead) && message.size() > lead.size()) {
                message.erase(0, lead.size());
                dropped = true;
            }
        }
    }
    return message;
}

}  // namespace

BoundaryError boundary_error(std::string code, std::string message) {
    return BoundaryError{std::move(code), without_kind_lead(std::move(message)), std::nullopt};
}

BoundaryError boundary_error_with_details(std::string code, std::string message, json::Value details) {
    // Details are always present here, even when the value passed is JSON null; boundary_error
    // leaves them absent.
    return BoundaryError{std::move(code), without_kind_lead(std::move(message)), std::move(details)};
}

BoundaryError static_boundary_error(std::string_view code, std::string_view message) {
    return boundary_error(std::string(code), std::string(message));
}

BoundaryError invalid_args_error(std::string reader_message) {
    return boundary_error(std::string(codes::kInvalidArgs), std::move(reader_message));
}

// Takes the bare message rather than the formatted display text, so no kind lead is added.
BoundaryError invalid_args_error(const AppError& json_failure) { return invalid_args_error(json_failure.message()); }

namespace {

// The display text with its kind's words once: a message a service already
// handed back as display text ("Validation error: ...") is not prefixed again.
std::string display_text_once(const AppError& e) {
    std::string text = format_app_error(e);
    const std::string& message = e.message();
    // The lead is measured, not looked up: it is whatever the display text has beyond the
    // message's length. For the message "Validation error: Bad date" (26 characters) the text has
    // 44, so the lead is the first 18; the message already starts with it and is returned as is.
    // The size test also keeps the subtraction from wrapping around.
    if (text.size() > message.size()) {
        const std::string_view lead(text.data(), text.size() - message.size());
        if (std::string_view(message).starts_with(lead)) return message;
    }
    return text;
}

}  // namespace

BoundaryError boundary_error_from_app_error(const AppError& e) {
    std::string_view code = codes::kInternal;
    switch (e.kind()) {
        case AppError::Kind::Validation: code = codes::kValidation; break;
        case AppError::Kind::NotFound: code = codes::kNotFound; break;
        case AppError::Kind::BusinessRule: code = codes::kBusinessRule; break;
        // These kinds already match the initial value; naming them without a default label lets a
        // compiler warn when a new kind is added.
        case AppError::Kind::Database:
        case AppError::Kind::Io:
        case AppError::Kind::DamagedFile:
        case AppError::Kind::Json:
        case AppError::Kind::Storage: code = codes::kInternal; break;
    }
    // boundary_error then removes the leads in kLeads. The once-only step still matters for other
    // kinds, whose doubled lead would otherwise reach the reader.
    return boundary_error(std::string(code), display_text_once(e));
}

BoundaryError boundary_error_from_display_text(std::string text) {
    // The code must be chosen before the text is moved on, since boundary_error strips the
    // prefixes read here: "Not found: Invoice 7" becomes `not_found` with "Invoice 7". "Database
    // error: " is not in kLeads and stays in the message.
    std::string_view code = codes::kValidation;
    if (text.starts_with("Not found: ")) code = codes::kNotFound;
    else if (text.starts_with("Business rule violation: ")) code = codes::kBusinessRule;
    else if (text.starts_with("Database error: ")) code = codes::kInternal;
    return boundary_error(std::string(code), std::move(text));
}

BoundaryError boundary_error_from_row_version(const ledger::RowVersionRefusal& r) {
    json::Value details;  // JSON null when the refusal has none
    if (r.details) {
        // Details that fail to parse stay JSON null, so the refusal still goes out with its code
        // and message.
        if (auto v = json::parse(*r.details)) details = std::move(*v);
    }
    return boundary_error_with_details(r.code, r.message, std::move(details));
}

BoundaryError unknown_command_error(std::string_view name) {
    return boundary_error(std::string(codes::kUnknownCommand), fill_sentence(sentences::kUnknownCommand, name));
}

BoundaryError invalid_request_error(std::string_view reader_message) {
    return boundary_error(std::string(codes::kInvalidRequest),
                          fill_sentence(sentences::kInvalidRequest, reader_message));
}

BoundaryError no_access_error(std::string_view area) {
    return boundary_error(std::string(codes::kNotPermitted), fill_sentence(sentences::kNoAccess, area));
}

BoundaryError read_only_error(std::string_view area) {
    return boundary_error(std::string(codes::kNotPermitted), fill_sentence(sentences::kReadOnly, area));
}

BoundaryError admin_only_error() { return static_boundary_error(codes::kNotPermitted, sentences::kAdminOnly); }

namespace {
// Gives the holder as a field of its own, so a client need not pick the name out of the sentence.
json::Value holder_details_value(std::string_view holder) {
    json::Value d = json::Value::object();
    d.set("holder", json::Value(holder));
    return d;
}
}  // namespace

BoundaryError maintenance_gate_error(std::string_view holder) {
    return boundary_error_with_details(std::string(codes::kMaintenance),
                                       fill_sentence(sentences::kMaintenanceGate, holder), holder_details_value(holder));
}

BoundaryError maintenance_already_error(std::string_view holder) {
    return boundary_error_with_details(std::string(codes::kMaintenance),
                                       fill_sentence(sentences::kMaintenanceAlready, holder), holder_details_value(holder));
}

BoundaryError maintenance_handler_error() {
    return static_boundary_error(codes::kMaintenance, sentences::kMaintenanceHandler);
}

// `who` goes only into the sentence and `holders` only into the details; the two are not compared,
// and an empty list is still sent as an empty array.
BoundaryError still_editing_error(std::string_view who, const std::vector<std::string>& holders) {
    json::Value names = json::Value::array();
    for (const auto& h : holders) names.push_back(json::Value(h));
    json::Value d = json::Value::object();
    d.set("holders", std::move(names));
    return boundary_error_with_details(std::string(codes::kStillEditing), fill_sentence(sentences::kStillEditing, who),
                                       std::move(d));
}

BoundaryError record_busy_error(std::string_view holder) {
    return boundary_error_with_details(std::string(codes::kRecordBusy), fill_sentence(sentences::kRecordBusy, holder),
                                       holder_details_value(holder));
}

// The default Value is JSON null but counts as present, unlike in device_revoked_error, which
// carries no details.
BoundaryError lease_lost_error() {
    return boundary_error_with_details(std::string(codes::kLeaseLost), std::string(sentences::kLeaseLost),
                                       json::Value());
}

BoundaryError timeout_error(std::string_view service) {
    return boundary_error(std::string(codes::kTimeout), fill_sentence(sentences::kTimeout, service));
}

BoundaryError host_locked_error(std::string_view what) {
    return boundary_error(std::string(codes::kHostLocked), fill_sentence(sentences::kHostLocked, what));
}

BoundaryError device_revoked_error() {
    return static_boundary_error(codes::kDeviceRevoked, sentences::kDeviceRevoked);
}

}  // namespace qv::boundary
