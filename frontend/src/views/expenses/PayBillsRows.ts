import { fieldNumber, roundCents } from '../../composables/useMoneyFormat'

// The rules of the Pay Bills table: which rows show, choosing, discounts, the
// enabling rule, the summary line and the request a run sends.

export interface DiscountOffer { amount: number; percent: number; pay_by: string; still_available: boolean }

export interface BillToPay {
  id: number
  vendor_id: number
  vendor_name: string
  bill_number: string
  due_date: string
  balance_due: number
  /** A currency code when the bill is not in the home currency, else empty. */
  foreign_currency?: string | null
  discount?: DiscountOffer | null
}

export interface PayRow { bill: BillToPay; chosen: boolean; amount: number; discount: number }

export interface VendorPaymentLine { bill_payment_id: number; bill_id: number; bill_number: string }
export interface VendorPayment {
  id: number
  check_number?: string | null
  payment_number: string
  payment_date: string
  vendor_name: string
  bank_account_name?: string | null
  amount: number
  discount_total?: number | null
  printed_at?: string | null
  voided_at?: string | null
  lines: VendorPaymentLine[]
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`

export const PAY_METHODS: ReadonlyArray<[string, string]> = [
  ['check', 'Check'], ['bank_transfer', 'Bank Transfer / ACH'], ['credit_card', 'Credit Card'], ['cash', 'Cash'],
]

export function toRows(bills: BillToPay[]): PayRow[] {
  return bills.map((bill) => ({ bill, chosen: false, amount: 0, discount: 0 }))
}

/**
 * The rows after the bills to pay were read again: a bill still to pay keeps its tick, amount and discount (the amount
 * at most what is now left of it, the rest paid elsewhere meanwhile); a bill paid elsewhere leaves with its tick, and
 * a bill new to the list starts unticked.
 */
export function rowsKept(before: PayRow[], bills: BillToPay[]): PayRow[] {
  const had = new Map(before.map((r) => [r.bill.id, r]))
  return bills.map((bill) => {
    const r = had.get(bill.id)
    return r ? { bill, chosen: r.chosen, amount: Math.min(r.amount, bill.balance_due), discount: r.discount } : { bill, chosen: false, amount: 0, discount: 0 }
  })
}

export const isForeign = (r: PayRow) => (r.bill.foreign_currency ?? '') !== ''

export interface ShowFilter { showBy: string; vendorId: number | ''; showAll: boolean }

/** The rows shown: every row with the box ticked, else chosen or due by the show-by date; one vendor's when chosen. */
export function shownRows(rows: PayRow[], f: ShowFilter): PayRow[] {
  return rows.filter((r) => (f.showAll || r.chosen || r.bill.due_date <= f.showBy) && (f.vendorId === '' || r.bill.vendor_id === f.vendorId))
}

/** The vendors present among the rows, sorted by name. */
export function rowVendors(rows: PayRow[]): { id: number; name: string }[] {
  const seen = new Map<number, string>()
  for (const r of rows) if (!seen.has(r.bill.vendor_id)) seen.set(r.bill.vendor_id, r.bill.vendor_name)
  return [...seen].map(([id, name]) => ({ id, name })).sort((a, b) => a.name.localeCompare(b.name))
}

/** The header box: ticked when every shown row is chosen or foreign; half-ticked when some but not all are chosen. */
export function headerState(shown: PayRow[]): { checked: boolean; indeterminate: boolean } {
  const checked = shown.length > 0 && shown.every((r) => r.chosen || isForeign(r))
  return { checked, indeterminate: !checked && shown.some((r) => r.chosen) }
}

/** Chooses or unchooses a row: discount back to 0, amount the balance due (0 when unchosen). */
export function setChosen(r: PayRow, chosen: boolean): void {
  if (isForeign(r)) return
  r.chosen = chosen
  r.discount = 0
  r.amount = chosen ? fieldNumber(r.bill.balance_due) : 0
}

/** The header box's click: every shown, non-foreign row to the opposite of the box's ticked state. */
export function toggleAll(shown: PayRow[]): void {
  const to = !headerState(shown).checked
  for (const r of shown) if (!isForeign(r)) setChosen(r, to)
}

/** A typed discount: the amount becomes the balance due less it, at least 0, to the cent. */
export function setDiscount(r: PayRow, discount: number): void {
  r.discount = fieldNumber(discount)
  r.amount = roundCents(Math.max(0, fieldNumber(r.bill.balance_due) - r.discount))
}

/** The offer's button text, when the bill has an offer still available and no discount is entered; else null. */
export function offerText(r: PayRow, money: (n: number) => string): string | null {
  const o = r.bill.discount
  if (!r.chosen || !o || !o.still_available || fieldNumber(r.discount) !== 0) return null
  return `Take ${o.percent}% (${money(o.amount)}) by ${o.pay_by}`
}

/** Takes the offer: its amount as the discount, the rounded balance less it as the amount. */
export function takeOffer(r: PayRow): void {
  if (!r.bill.discount) return
  r.discount = fieldNumber(r.bill.discount.amount)
  r.amount = roundCents(fieldNumber(r.bill.balance_due) - r.discount)
}

export const chosenRows = (rows: PayRow[]) => rows.filter((r) => r.chosen)

export function payTotal(rows: PayRow[]): number {
  return roundCents(chosenRows(rows).reduce((t, r) => t + fieldNumber(r.amount), 0))
}

/** "3 bills · 2 checks" (or "payments" for a method other than check); one payment per vendor. */
export function paySummary(rows: PayRow[], method: string): string {
  const chosen = chosenRows(rows)
  const vendors = new Set(chosen.map((r) => r.bill.vendor_id)).size
  return `${plural(chosen.length, 'bill')} · ${plural(vendors, method === 'check' ? 'check' : 'payment')}`
}

/** The run may go: a row chosen, each with amount and discount ≥ 0 and their sum within the balance (+0.005), total above 0. */
export function canPay(rows: PayRow[]): boolean {
  const chosen = chosenRows(rows)
  if (chosen.length === 0) return false
  const each = chosen.every((r) => fieldNumber(r.amount) >= 0 && fieldNumber(r.discount) >= 0 && fieldNumber(r.amount) + fieldNumber(r.discount) <= fieldNumber(r.bill.balance_due) + 0.005)
  return each && payTotal(rows) > 0
}

export interface PayPanel { paymentDate: string; bankAccountId: number | null; method: string; firstCheck: string; memo: string }

/** The `pay_bills` request of the chosen rows. */
export function payRequest(rows: PayRow[], p: PayPanel) {
  const check = p.method === 'check' ? p.firstCheck.trim() : ''
  const memo = p.memo.trim()
  return {
    payment_date: p.paymentDate,
    bank_account_id: p.bankAccountId,
    payment_method: p.method,
    first_check_number: check === '' ? null : check,
    memo: memo === '' ? null : memo,
    bills: chosenRows(rows).map((r) => ({ bill_id: r.bill.id, amount: fieldNumber(r.amount), discount: fieldNumber(r.discount) })),
  }
}

/** What the bill list's Pay dialog holds of one bill's payment. */
export interface OneBillPayment {
  payment_date: string; bank_account_id: number | null; payment_method: string; reference_number: string; amount: number; discount_amount: number
}

/**
 * The run that pays one bill from the bill list: the bill chosen with the
 * dialog's amount and discount; the dialog's reference is the first check's
 * number of a check, else the run's memo.
 */
export function oneBillRun(bill: BillToPay, p: OneBillPayment): { rows: PayRow[]; panel: PayPanel } {
  const check = p.payment_method === 'check'
  return {
    rows: [{ bill, chosen: true, amount: fieldNumber(p.amount), discount: fieldNumber(p.discount_amount) }],
    panel: { paymentDate: p.payment_date, bankAccountId: p.bank_account_id, method: p.payment_method,
      firstCheck: check ? p.reference_number : '', memo: check ? '' : p.reference_number },
  }
}

/** After a run: the print question when some payments carry a check number, else the plain notice. */
export function afterPayMessage(made: VendorPayment[]): { ask: boolean; text: string; checks: number[] } {
  const checks = made.filter((p) => (p.check_number ?? '') !== '').map((p) => p.id)
  const recorded = `${plural(made.length, 'payment')} recorded.`
  if (checks.length === 0) return { ask: false, text: recorded, checks }
  return { ask: true, text: `${recorded} Print the ${plural(checks.length, 'check')} now?`, checks }
}

/** The account a run pays from at first: the first not a card, else the first, else none. */
export function defaultPayFrom(accounts: { id: number; account_type: string }[]): number | null {
  return accounts.find((a) => a.account_type !== 'credit_card')?.id ?? accounts[0]?.id ?? null
}

export type PaymentAction = 'print' | 'void' | 'remove'

/** The actions a payment row offers: none when voided; print with a check number; void when printed, remove when not. */
export function paymentRowActions(p: VendorPayment): PaymentAction[] {
  if (p.voided_at) return []
  const check = (p.check_number ?? '') !== ''
  const printed = !!p.printed_at
  const out: PaymentAction[] = []
  if (check) out.push('print')
  if (check && printed) out.push('void')
  if (!printed) out.push('remove')
  return out
}

/** The payment's label: "#{check}" or its payment number. */
export function paymentLabel(p: VendorPayment): string {
  return (p.check_number ?? '') !== '' ? `#${p.check_number}` : p.payment_number
}

/** The question before removing a payment. */
export function removeQuestion(p: VendorPayment, amount: string): string {
  const what = (p.check_number ?? '') !== '' ? `check #${p.check_number}` : p.payment_number
  return `Remove ${what} to ${p.vendor_name} (${amount})? Its posting comes off and the bills it paid are owed again. If the check was printed, destroy it.`
}
