// The condition of qv_perf_invoices_standing_as_of (the invoices by standing
// and due day, with the overdue rule's columns; db/speed_indexes), which a
// statement must hold for the planner to walk that partial index. It holds
// for every invoice, so it changes no answer.
//
// `p` is the column prefix with its dot ("i." or ""), a string literal.
#pragma once

#define QV_STANDING_AS_OF_HELD_SQL(p) "(" p "due_date IS NULL OR " p "due_date IS NOT NULL)"
