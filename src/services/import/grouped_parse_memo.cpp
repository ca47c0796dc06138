/*
 * The mutex guards text, mapping and reading together, and a set parse_ vouches for the other two,
 * so keep sets it last and take tests it first.
 */
#include "services/import/grouped_parse_memo.hpp"

#include <utility>

#include "json/json.hpp"

namespace qv::imports {

void GroupedParseMemo::keep(std::string_view text, const models::GroupedImportSpec& spec,
                            models::GroupedParse parse) {
    std::string spec_text = json::write(spec);
    const std::lock_guard<std::mutex> guard(mutex_);
    // The old reading goes first, so two are never held at once.
    parse_.reset();
    text_.assign(text);
    spec_ = std::move(spec_text);
    parse_ = std::move(parse);
}

std::optional<models::GroupedParse> GroupedParseMemo::take(std::string_view text,
                                                           const models::GroupedImportSpec& spec) {
    const std::string spec_text = json::write(spec);
    const std::lock_guard<std::mutex> guard(mutex_);
    if (!parse_ || text != text_ || spec_text != spec_) return std::nullopt;
    // Moving out of an optional leaves it engaged, so the reset that follows is what makes a
    // second take find nothing.
    std::optional<models::GroupedParse> out = std::move(parse_);
    parse_.reset();
    text_.clear();
    text_.shrink_to_fit();
    spec_.clear();
    return out;
}

}  // namespace qv::imports
