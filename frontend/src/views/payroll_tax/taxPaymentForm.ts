// The tax-payment form's own check before it is sent: the first required
// field left empty, named as its label is, so the person knows what to fill.
export interface TaxPaymentFields {
  payment_date: string
  amount: unknown
  period_start: string
  period_end: string
}

/** The refusal for the first empty required field, in the form's order; null when all are filled. */
export function missingTaxPaymentField(p: TaxPaymentFields): string | null {
  if (!p.payment_date) return 'Enter the Payment Date.'
  const amount = Number(p.amount)
  if (!(Number.isFinite(amount) && amount > 0)) return 'Enter the Amount paid (more than $0.00).'
  if (!p.period_start) return 'Enter the Period Start: the first day of the period this payment covers.'
  if (!p.period_end) return 'Enter the Period End: the last day of the period this payment covers.'
  return null
}
