// Account kinds by category, or by the seeded account types when an account
// carries no category.

export interface AccountKindFields {
  category?: string | null
  account_type_id?: number | null
}

/** Revenue: category "revenue"; else the types Sales Revenue (12) and Other Revenue (13). */
export function isRevenueAccount(a: AccountKindFields): boolean {
  if (a.category) return a.category === 'revenue'
  return a.account_type_id === 12 || a.account_type_id === 13
}

/** Expense: category "expense"; else Cost of Goods Sold (14), Operating (15) and Payroll Expenses (16). */
export function isExpenseAccount(a: AccountKindFields): boolean {
  if (a.category) return a.category === 'expense'
  return a.account_type_id === 14 || a.account_type_id === 15 || a.account_type_id === 16
}
