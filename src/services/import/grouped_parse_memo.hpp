// The last preview's reading of an order file, kept for the run that follows
// it: the order-import view previews a file and then runs the same file, and
// the run takes the preview's documents instead of reading the file again.
// The reading depends on the text and the mapping only (it touches no
// database), so it is handed out only for byte-identical text and an
// identical mapping, and at most once. One reading is kept per open company,
// a copy of the preview's documents held until the run takes it or the next
// preview replaces it (its memory and the copy's time are the price of the
// run's second reading).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "models/import/grouped_import.hpp"
#include "models/import/import_profile.hpp"

namespace qv::imports {

class GroupedParseMemo {
public:
    // Keeps `parse`, read from `text` with `spec` (already_imported as the
    // reading left it), in place of whatever was kept.
    void keep(std::string_view text, const models::GroupedImportSpec& spec, models::GroupedParse parse);
    // The kept reading when it was made from exactly this text and mapping,
    // given up by the memo; none otherwise (what is kept then stays).
    std::optional<models::GroupedParse> take(std::string_view text, const models::GroupedImportSpec& spec);

private:
    std::mutex mutex_;
    std::string text_;
    std::string spec_;  // the mapping as JSON text
    std::optional<models::GroupedParse> parse_;
};

}  // namespace qv::imports
