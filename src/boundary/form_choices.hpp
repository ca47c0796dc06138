// The lists a form chooses from that hold another area's rows: the products
// and services a sales or purchase document's lines pick, the accounts and
// bank accounts a form names, the projects a document or a pay run is for,
// the date the books are closed through. Each list still belongs to its own
// area (the command table's), and a caller who reads that area gets the
// whole list. A caller who does not, but reads an area whose forms use the
// list, gets it as those forms need it and no more: the accounts of the
// kinds those forms name, bank accounts without their balances, projects by
// name. A caller who reads neither is refused as before.
#pragma once

#include <string_view>

#include "boundary/session_actor.hpp"
#include "json/json.hpp"

namespace qv::boundary {

struct RemoteCommand;

// The areas whose forms the actor reads `command` for: none when the command
// is no form's choice list, when the actor reads the list's own area (the
// whole list then), or when it reads none of the forms' areas. An actor with
// is_local reads every list whole.
AreaSet choice_reading_areas(const SessionActor& actor, const RemoteCommand& command);

// `reply` of `command` cut to what the forms of `areas` need (a list's rows
// and fields; a reply of another shape is returned as it is).
json::Value cut_to_form_choices(std::string_view command, AreaSet areas, json::Value reply);

}  // namespace qv::boundary
