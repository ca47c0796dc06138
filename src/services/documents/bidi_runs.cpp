/*
 * Turns direction classes into embedding levels, and levels into a left-to-right drawing order.
 * Classes are first folded into four resolved kinds; the first strong one sets the paragraph
 * direction, then numbers and neutrals are settled against their surroundings. The ordering step
 * needs only the levels.
 */
#include "services/documents/bidi_runs.hpp"

#include <algorithm>
#include <numeric>

namespace qv::documents {

namespace bidi_runs_detail {

enum class Resolved : std::uint8_t { left, right, number, neutral };

// Marks take their base's class; a separator between two digits and signs
// touching a number become part of it.
std::vector<Resolved> resolve_weak(const std::vector<BidiClass>& in) {
    const std::size_t n = in.size();
    // The copy is rewritten from left to right, so a second mark in a row takes the class the
    // first one has just received. A leading mark has no base and becomes neutral.
    std::vector<BidiClass> c = in;
    for (std::size_t i = 0; i < n; ++i)
        if (c[i] == BidiClass::mark) c[i] = i == 0 ? BidiClass::neutral : c[i - 1];
    std::vector<Resolved> out(n, Resolved::neutral);
    for (std::size_t i = 0; i < n; ++i) {
        switch (c[i]) {
            case BidiClass::left: out[i] = Resolved::left; break;
            case BidiClass::right: out[i] = Resolved::right; break;
            case BidiClass::digit: out[i] = Resolved::number; break;
            default: break;
        }
    }
    // Tests the classes in c, not the results in out, so in "1,,2" neither comma joins. Writing i
    // + 1 < n avoids the unsigned wrap that n - 1 would give on empty input.
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (c[i] == BidiClass::number_separator && c[i - 1] == BidiClass::digit && c[i + 1] == BidiClass::digit)
            out[i] = Resolved::number;
    // Signs next to a number, on either side, through a run of signs.
    for (std::size_t i = 0; i < n; ++i) {
        if (c[i] != BidiClass::number_sign) continue;
        std::size_t j = i;
        while (j < n && c[j] == BidiClass::number_sign) ++j;
        const bool touches = (i > 0 && out[i - 1] == Resolved::number) || (j < n && out[j] == Resolved::number);
        if (touches)
            for (std::size_t k = i; k < j; ++k) out[k] = Resolved::number;
        // Together with the loop's ++i this resumes at j, just past the run of signs.
        i = j - 1;
    }
    return out;
}

}  // namespace bidi_runs_detail

std::vector<std::uint8_t> bidi_levels(const std::vector<BidiClass>& classes) {
    using bidi_runs_detail::Resolved;
    auto r = bidi_runs_detail::resolve_weak(classes);
    const std::size_t n = r.size();
    Resolved paragraph = Resolved::left;
    for (const auto x : r) {
        if (x == Resolved::left || x == Resolved::right) {
            paragraph = x;
            break;
        }
    }
    // A number after left-to-right text (or at the start of a left-to-right
    // paragraph) is plain left-to-right text.
    Resolved last_strong = paragraph;
    for (std::size_t i = 0; i < n; ++i) {
        if (r[i] == Resolved::left || r[i] == Resolved::right) last_strong = r[i];
        else if (r[i] == Resolved::number && last_strong == Resolved::left) r[i] = Resolved::left;
    }
    // Neutrals: the direction on both sides when it agrees (a number counts
    // as right-to-left here), else the paragraph's.
    const auto dir = [](Resolved x) { return x == Resolved::left ? Resolved::left : Resolved::right; };
    for (std::size_t i = 0; i < n;) {
        if (r[i] != Resolved::neutral) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && r[j] == Resolved::neutral) ++j;
        // A number still standing here follows right-to-left text or opens a right-to-left
        // paragraph, since the loop above turned the others into left; that is why dir counts it
        // as right.
        const Resolved before = i == 0 ? paragraph : dir(r[i - 1]);
        const Resolved after = j == n ? paragraph : dir(r[j]);
        const Resolved take = before == after ? before : paragraph;
        for (std::size_t k = i; k < j; ++k) r[k] = take;
        i = j;
    }
    const bool rtl = paragraph == Resolved::right;
    std::vector<std::uint8_t> levels(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!rtl) levels[i] = r[i] == Resolved::left ? 0 : r[i] == Resolved::right ? 1 : 2;
        else levels[i] = r[i] == Resolved::right ? 1 : 2;
    }
    return levels;
}

std::vector<std::size_t> bidi_visual_order(const std::vector<std::uint8_t>& levels) {
    std::vector<std::size_t> order(levels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (levels.empty()) return order;
    const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
    // 255 means no odd level was found; the text then runs wholly left to right and the order
    // stays as it is.
    std::uint8_t lowest_odd = 255;
    for (const auto l : levels)
        if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
    if (lowest_odd == 255) return order;
    // Levels 1, 2, 2 show why the highest goes first: level 2 turns 0, 1, 2 into 0, 2, 1, then
    // level 1 reverses everything into 1, 2, 0. The level 2 pair, reversed twice, reads forward
    // again.
    for (int level = highest; level >= lowest_odd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

}  // namespace qv::documents
