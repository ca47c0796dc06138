// The caller of every remote handler: the signed-in user of one LAN session,
// made at sign-in and fixed for the session's life. A LAN session never sets
// `is_local`; the host's own program, acting as a caller, does, and passes
// every access test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::boundary {

// The parts of the books that grants cover; the numbers are stored in grants
// and used in the remote command table.
enum class Area : std::uint8_t { Sales = 0, Purchasing = 1, Banking = 2, Payroll = 3, Books = 4 };
inline constexpr std::size_t kAreaCount = 5;

// A set of areas, one bit per Area value (bit 0 sales ... bit 4 books).
using AreaSet = std::uint8_t;
inline constexpr AreaSet kNoAreas = 0;
inline constexpr AreaSet kAllAreas = 0x1F;
constexpr AreaSet area_bit(Area a) { return static_cast<AreaSet>(1u << static_cast<unsigned>(a)); }
constexpr bool has_area(AreaSet set, Area a) { return (set & area_bit(a)) != 0; }

// "sales", "purchasing", "banking", "payroll", "books": the names in grants
// and in messages.
std::string_view area_name(Area a);
// The area named exactly `name`, or none.
std::optional<Area> area_from_name(std::string_view name);

struct SessionActor {
    std::optional<std::int64_t> user_id;
    std::string display_name;  // author columns, audit rows, the holder name others see
    bool is_local = false;
    bool is_admin = false;
    AreaSet read_areas = kNoAreas;
    AreaSet write_areas = kNoAreas;
    // The opaque tag of the session (or the host's window) the caller works
    // in: the origin of the notices its commands write; empty when none.
    std::string session_tag = {};
};

// The session tag of the hosting computer's own window.
inline constexpr std::string_view kHostWindowTag = "host";

// Who holds a lease or the maintenance state: every session of one user is
// one holder. Equal when both flags are equal and both ids are absent or
// both present and equal.
struct HolderIdentity {
    bool is_local = false;
    std::optional<std::int64_t> user_id;
    bool operator==(const HolderIdentity&) const = default;
};

inline HolderIdentity identity_of(const SessionActor& a) { return HolderIdentity{a.is_local, a.user_id}; }

}  // namespace qv::boundary
