// The SMTP settings and message template commands. The password is never
// answered: every reply carries the mask in its place.
#include <vector>

#include "commands/email/register.hpp"
#include "lib/command_binding.hpp"
#include "models/email/email_settings.hpp"
#include "models/email/email_template.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "services/email/email_settings_service.hpp"
#include "services/email/template_render.hpp"
#include "util/field_checks.hpp"

namespace qv::commands::email_detail {

namespace {

Result<models::EmailSettings> get_email_settings(db::Database& db) { return email::email_settings_for_screen(db); }

// Takes the session key, which reading the settings for the screen does not, and hands the whole
// set to the service, whose reply is answered as it stands.
Result<models::EmailSettings> update_email_settings(db::Database& db, net::SessionKey& key,
                                                    lib::Arg<"settings", models::EmailSettings> settings) {
    return email::save_email_settings(db, key, std::move(*settings));
}

Result<std::vector<models::EmailTemplate>> get_email_templates(db::Database& db) {
    return repo::list_email_templates(db);
}

Result<models::EmailTemplate> get_email_template(db::Database& db, lib::Arg<"templateType", std::string> type) {
    return repo::load_email_template(db, *type);
}

// Saves the wording of one existing kind of message; a text that cannot be
// read as a template is refused, so what is stored always renders.
Status update_email_template(db::Database& db, lib::Arg<"template", models::EmailTemplate> arg) {
    const models::EmailTemplate& t = *arg;
    // The three required texts are checked first, and the first empty one ends the call. The
    // plain-text body is optional and has no such check.
    if (auto r = require_non_empty(t.template_type, "Template type"); !r) return r;
    if (auto r = require_non_empty(t.subject, "Subject"); !r) return r;
    if (auto r = require_non_empty(t.body_html, "Body HTML"); !r) return r;
    struct Part {
        const char* label;
        const std::string* text;
    };
    // The labels are worded to fit the refusal below, as in "The HTML body of the template can't
    // be read: ...". The pointers borrow from the argument, and a null one marks a template
    // without a plain-text body.
    const Part parts[] = {{"Subject", &t.subject},
                          {"HTML body", &t.body_html},
                          {"plain-text body", t.body_text ? &*t.body_text : nullptr}};
    for (const Part& p : parts) {
        if (!p.text) continue;
        // The result is the reason a text cannot be read, so a value here means failure, the
        // reverse of the checks above. Parts are tried in order and the first bad one is reported:
        // if both bodies are broken, only the HTML body is named.
        if (auto why = email::template_syntax_error(*p.text))
            return fail(AppError::validation(std::string("The ") + p.label + " of the template can't be read: " +
                                             *why));
    }
    // Reached only when every part given can be read, so a refused template leaves the stored one
    // as it was.
    return repo::store_email_template(db, t);
}

}  // namespace

void register_email_settings_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_email_settings", &get_email_settings);
    lib::add_command(r, "update_email_settings", &update_email_settings);
    lib::add_command(r, "get_email_templates", &get_email_templates);
    lib::add_command(r, "get_email_template", &get_email_template);
    lib::add_command(r, "update_email_template", &update_email_template);
}

}  // namespace qv::commands::email_detail
