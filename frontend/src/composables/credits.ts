// Customer and vendor credits: what is left of each to use.

export interface Credit {
  id: number
  credit_number?: string
  credit_date?: string
  notes?: string | null
  amount?: number | null
  applied_amount?: number | null
  refunded_amount?: number | null
  status?: string
}

/** 0 for a void credit; else amount − applied − refunded (missing parts 0). May be negative. */
export function creditAvailable(c: Credit): number {
  if (c.status === 'void') return 0
  return (c.amount ?? 0) - (c.applied_amount ?? 0) - (c.refunded_amount ?? 0)
}

/** The sum of what each credit has left, a negative remainder counting as 0. */
export function totalCreditAvailable(credits: Credit[]): number {
  return credits.reduce((sum, c) => sum + Math.max(0, creditAvailable(c)), 0)
}
