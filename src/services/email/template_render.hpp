// Filling a message template (subject, HTML body or text body) with the
// values gathered for one message. The language is the double-brace one the
// stored templates use: {{name}}, {{{name}}}, {{#if}}/{{else}}/{{#unless}}/
// {{#each}}/{{#with}} blocks, {{lookup a b}}, and eq ne gt gte lt lte and or
// not len as helpers or sub-expressions ("{{#if (eq a b)}}"). Truthiness: an
// absent value and "" are false, any other text (even "false") is true.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::email {

// Every value is text; a flag is a name present with the text "true".
using TemplateValues = std::map<std::string, std::string>;

// Html: {{x}} replaces & < > " ' ` = by their entities, {{{x}}} does not.
// PlainText (subjects, text bodies): nothing is escaped.
enum class TemplateEscaping { Html, PlainText };

// The rendered text. Never fails: a template that cannot be read, or that
// fails while rendering (an unknown helper, a missing partial, a helper given
// arguments it cannot take), comes back exactly as given. Absent values
// render as nothing.
std::string render_template(std::string_view text, const TemplateValues& values,
                            TemplateEscaping escaping = TemplateEscaping::Html);

// Why `text` cannot be read as a template; none when it can.
std::optional<std::string> template_syntax_error(std::string_view text);

// The seven-character HTML escaping of {{x}} (also used for attribute values).
std::string escape_html_text(std::string_view text);

}  // namespace qv::email
