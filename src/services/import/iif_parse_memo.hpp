// The last IIF preview's reading of its file, kept for the run that follows
// it: the import view previews a file and then runs the same file, and the
// run takes the preview's reading instead of reading the file again (about a
// twelfth of a large run). The reading depends on the text only (it touches
// no database), so it is handed out only for byte-identical text, and at
// most once. One reading is kept per open company, held from the preview
// until the run takes it or the next preview replaces it (its memory is the
// price of the run's second reading; the preview moves its own reading in,
// so it costs the preview one copy of the text).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "services/import/iif_blocks.hpp"
#include "services/import/iif_reader.hpp"

namespace qv::imports {

// A file's reading with what is worked out from its blocks alone, each in
// file order: its import key (iif_import_keys) and its kind
// (classify_iif_transaction), and whether a preview found it ready (its
// date, amounts and balance then read well: checks of the text alone, which
// a run need not make again). Empty lists when not worked out.
struct IifReading {
    IifRead read;
    std::vector<std::string> keys;
    std::vector<IifClassified> kinds;
    std::vector<bool> ready;
};

class IifParseMemo {
public:
    // Keeps `reading`, read from `text` (a refused reading is not kept), in
    // place of whatever was kept.
    void keep(std::string_view text, IifReading reading);
    // The kept reading when it was made from exactly this text, given up by
    // the memo; none otherwise (what is kept then stays).
    std::optional<IifReading> take(std::string_view text);

private:
    std::mutex mutex_;
    std::string text_;
    std::optional<IifReading> read_;
};

}  // namespace qv::imports
