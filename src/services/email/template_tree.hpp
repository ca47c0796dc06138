// The parsed form of a message template in the double-brace language:
// text, {{value}} / {{{value}}} outputs, helper calls and sub-expressions,
// {{#block}}…{{else}}…{{/block}} sections, raw blocks, partial calls and
// inline partials. Built by parse_template, walked by the renderer.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::email::tpl {

struct Expr {
    enum class Kind { Path, String, Number, Bool, Null, Call };
    Kind kind = Kind::Null;
    std::string text;  // Path: the path as written; String: the literal; Call: the helper's name
    double number = 0;
    bool flag = false;
    std::vector<Expr> args;                              // Call only
    std::vector<std::pair<std::string, Expr>> hash;      // Call only: key=value arguments
};

struct Node {
    enum class Kind { Text, Output, Block, Partial, InlinePartial };
    Kind kind = Kind::Text;
    std::string text;     // Text: literal text; Partial / InlinePartial: the partial's name
    bool escape = true;   // Output: double braces escape, triple braces do not
    Expr expr;            // Output: a path, literal or call; Block: the call (helper and its arguments)
    std::vector<Node> body;
    std::vector<Node> inverse;  // the {{else}} part of a block
};

using Tree = std::vector<Node>;

// The tree of `text`, or the reason it cannot be read ("unclosed block
// 'if'", "unexpected '{{/each}}'", "unterminated '{{'", …).
std::expected<Tree, std::string> parse_template(std::string_view text);

}  // namespace qv::email::tpl
