// How a document save treats the tax its lines carry; the rule itself is
// line_tax_charge (services/sales_tax/line_tax_rate.hpp).
#pragma once

namespace qv::sales {

// How a save treats the tax its lines carry (the rule: line_tax_charge):
//   Checked   - a line whose tax is more than half a cent from the rule's is
//               refused by name ("Line item 2 carries ..."), nothing stored;
//               the lines take the rule's rate and tax (invoices, estimates
//               and sales orders saved by the commands, on the desktop and
//               over the LAN);
//   AsCharged - kept as the source says and recorded as charged: the IIF,
//               qbXML, grouped and column-mapped imports, whose files carry
//               their own tax figures, and invoices made from a stored
//               document (a recurring template, which applies the rule's
//               chain itself; a sales order or an estimate, whose lines are
//               repriced by the rule first, reprice_line_taxes).
enum class LineTaxes { Checked, AsCharged };

}  // namespace qv::sales
