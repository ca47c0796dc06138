// An invoice's standing (invoices.standing: its status, with an overdue mark
// read by the overdue rule; kept by trg_invoices_standing) written in the
// UPDATE that writes its status. The trigger then finds the standing right
// and leaves the row alone, instead of writing it, and every index holding
// the standing, a second time.
//
// `status` is the SQL of the status the statement writes (a parameter such
// as "?3", or a quoted literal), as a string literal. A status other than
// 'overdue' is its own standing; with 'overdue' the stored standing is kept
// and the trigger settles it by the rule, as for any other write.
#pragma once

#define QV_STANDING_WITH_STATUS_SQL(status) \
    "standing = CASE WHEN " status " IS 'overdue' THEN standing ELSE " status " END"
