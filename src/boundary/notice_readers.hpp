// Who may see a change notice of a table: the users who may read the table's
// rows through its commands. A table every screen shows (tax jurisdictions
// and rates, settings, classes, locations, currencies) is announced to every
// signed-in user; a table of one area to the readers of that area (the
// leasable documents by boundary/leases.hpp table_area, the rest listed
// here). A table listed nowhere (attachments, whose area is that of the
// record they hang on) reaches no LAN user.
#pragma once

#include <optional>
#include <string_view>

#include "boundary/session_actor.hpp"

namespace qv::boundary {

struct NoticeReaders {
    bool everyone = false;     // any signed-in user
    Area area = Area::Books;   // otherwise the readers of this area
};

// The readers of `table`'s notices (compared exactly), or none.
std::optional<NoticeReaders> notice_readers(std::string_view table);

}  // namespace qv::boundary
