/*
 * Hands one parsed file from a preview to the run, under a mutex that guards the text and its
 * reading together.
 */
#include "services/import/iif_parse_memo.hpp"

#include <utility>

namespace qv::imports {

void IifParseMemo::keep(std::string_view text, IifReading reading) {
    std::optional<IifReading> old;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        old = std::move(read_);
        // A moved-from optional still counts as filled; without the reset, a refused reading would
        // leave a hollow one behind.
        read_.reset();
        text_.clear();
        if (reading.read.refusal) return;
        text_.assign(text);
        read_ = std::move(reading);
    }
    // The old reading is freed outside the lock.
}

std::optional<IifReading> IifParseMemo::take(std::string_view text) {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (!read_ || text != text_) return std::nullopt;
    std::optional<IifReading> out = std::move(read_);
    read_.reset();
    text_.clear();
    text_.shrink_to_fit();
    return out;
}

}  // namespace qv::imports
