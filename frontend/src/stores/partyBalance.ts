// The one balance of a customer or a vendor, read where the list reads it.

/**
 * A party's balance as its list row has it (`get_customers` / `get_vendors` asked with the party's id): what its
 * documents on the books leave open at home less its open credits, the figure the list, the aging and the statement
 * show. Null when the list holds no row for it.
 */
export function partyBalanceOf(rows: ReadonlyArray<{ balance_due: number }> | null | undefined): number | null {
  const row = rows && rows.length === 1 ? rows[0] : null
  return row && typeof row.balance_due === 'number' && Number.isFinite(row.balance_due) ? row.balance_due : null
}
