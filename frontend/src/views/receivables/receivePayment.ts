// The rules of the receive-payment screen: usable credits, where the chosen
// credit lands, how the amount received is spread over the open invoices
// (oldest first), manual changes, the figures, validity and what is sent.
// Money is rounded to cents with the one money rule; amounts within 0.005
// of each other are the same money.
import { formatCurrency, roundCents } from '../../composables/useMoneyFormat'
import { fieldNumber } from './itemLines'
import { formatDay } from '../../composables/useDates'
import { startingDepositTarget } from '../invoices/invoiceDetail'

const EPS = 0.005

export interface OpenInvoice {
  id: number
  invoice_number: string
  invoice_date: string
  due_date: string
  total: number
  balance_due: number
  foreign_currency?: string | null
}

export interface CustomerCreditRow {
  id: number
  credit_number: string
  credit_date: string
  amount: number
  applied_amount?: number | null
  refunded_amount?: number | null
  status?: string
  is_write_off?: boolean
  voided_at?: string | null
}

export interface InvoiceRow {
  invoice: OpenInvoice
  payment: number | string
}

export interface CreditRow {
  credit: CustomerCreditRow
  available: number
  use: number | string
}

export interface PaymentState {
  amount: number | string
  rows: InvoiceRow[]
  credits: CreditRow[]
  /** Set once a row's payment is typed or a row ticked: no more automatic spreading. */
  manual: boolean
}

const isForeign = (inv: OpenInvoice) => !!inv.foreign_currency

/** Credits that are neither write-offs nor void with more than 0.005 left, oldest first, use 0. */
export function usableCredits(list: CustomerCreditRow[]): CreditRow[] {
  return list
    .filter((c) => !c.is_write_off && c.status !== 'void' && !c.voided_at)
    .map((c) => ({ credit: c, available: roundCents((c.amount ?? 0) - (c.applied_amount ?? 0) - (c.refunded_amount ?? 0)), use: 0 }))
    .filter((c) => c.available > EPS)
    .sort((a, b) => (a.credit.credit_date < b.credit.credit_date ? -1 : a.credit.credit_date > b.credit.credit_date ? 1 : 0))
}

/** The credit chosen: the rounded sum of min(use, available) over uses above 0. */
export function creditChosen(credits: CreditRow[]): number {
  let sum = 0
  for (const c of credits) {
    const use = fieldNumber(c.use)
    if (use > 0) sum += Math.min(use, c.available)
  }
  return roundCents(sum)
}

/** The credit placed on each invoice (by id, oldest first, none on foreign-currency ones) and its total. */
export function creditPlacement(rows: InvoiceRow[], credits: CreditRow[]): { byInvoice: Map<number, number>; placed: number } {
  const byInvoice = new Map<number, number>()
  let left = creditChosen(credits)
  let placed = 0
  for (const r of rows) {
    if (left <= EPS) break
    if (isForeign(r.invoice)) continue
    const put = roundCents(Math.min(left, r.invoice.balance_due))
    if (put > 0) {
      byInvoice.set(r.invoice.id, put)
      left = roundCents(left - put)
      placed += put
    }
  }
  return { byInvoice, placed: roundCents(placed) }
}

/** What the row can still take after the credit placed on it (0 or more). */
function owedAfterCredit(r: InvoiceRow, placement: Map<number, number>): number {
  const v = roundCents(r.invoice.balance_due - (placement.get(r.invoice.id) ?? 0))
  return v > 0 ? v : 0
}

/** Spreads the amount received over the rows, oldest first; nothing once the manual flag is set. */
export function spreadPayment(state: PaymentState): void {
  if (state.manual) return
  const placement = creditPlacement(state.rows, state.credits).byInvoice
  let left = roundCents(fieldNumber(state.amount))
  for (const r of state.rows) {
    if (isForeign(r.invoice)) {
      r.payment = 0
      continue
    }
    const pay = roundCents(Math.max(0, Math.min(left, owedAfterCredit(r, placement))))
    r.payment = pay
    left = roundCents(left - pay)
  }
}

/** "Apply to the oldest first": clears the manual flag and spreads again. */
export function applyOldestFirst(state: PaymentState): void {
  state.manual = false
  spreadPayment(state)
}

export function rowTicked(r: InvoiceRow): boolean {
  return fieldNumber(r.payment) > 0
}

/**
 * Ticking a row (manual from then on): a ticked row goes to 0; an unticked one
 * gets what it still owes after its credit, and when the left-over then falls
 * below 0 the amount received is raised to the applied total.
 */
export function toggleRow(state: PaymentState, r: InvoiceRow): void {
  if (isForeign(r.invoice)) return
  state.manual = true
  if (rowTicked(r)) {
    r.payment = 0
    return
  }
  r.payment = owedAfterCredit(r, creditPlacement(state.rows, state.credits).byInvoice)
  const f = paymentFigures(state)
  if (f.leftOver < -EPS) state.amount = f.applied
}

export interface PaymentFigures {
  chosen: number
  placed: number
  applied: number
  leftOver: number
}

export function paymentFigures(state: PaymentState): PaymentFigures {
  const { placed } = creditPlacement(state.rows, state.credits)
  let applied = 0
  for (const r of state.rows) {
    const p = fieldNumber(r.payment)
    if (p > 0) applied += p
  }
  applied = roundCents(applied)
  return {
    chosen: creditChosen(state.credits),
    placed,
    applied,
    leftOver: roundCents(fieldNumber(state.amount) - applied),
  }
}

/** Whether the payment (or the credit alone) can be recorded. */
export function paymentValid(state: PaymentState, customerChosen: boolean): boolean {
  if (!customerChosen) return false
  const f = paymentFigures(state)
  if (!(fieldNumber(state.amount) > 0 || f.chosen > 0)) return false
  if (f.leftOver <= -EPS) return false
  if (f.placed + EPS < f.chosen) return false
  if (state.credits.some((c) => fieldNumber(c.use) > c.available + EPS)) return false
  const placement = creditPlacement(state.rows, state.credits).byInvoice
  return !state.rows.some((r) => fieldNumber(r.payment) + (placement.get(r.invoice.id) ?? 0) > r.invoice.balance_due + EPS)
}

export function recordButtonLabel(amount: number | string): string {
  return fieldNumber(amount) > 0 ? 'Record Payment' : 'Apply Credit'
}

/** The notes under the table, in order. */
export function paymentNotes(state: PaymentState): string[] {
  const f = paymentFigures(state)
  const notes: string[] = []
  if (f.leftOver > EPS)
    notes.push(`${formatCurrency(f.leftOver)} is kept as a credit on their account. Apply it to a later invoice, or refund it, under Customer Credits.`)
  const unplaced = roundCents(f.chosen - f.placed)
  if (unplaced > EPS) notes.push(`The invoices can't take all the credit chosen — ${formatCurrency(unplaced)} has nowhere to go.`)
  if (f.leftOver < -EPS) notes.push('The invoices take more than was received. Lower a payment, or raise the amount received.')
  return notes
}

export interface CreditUse {
  credit_id: number
  invoice_id: number
  amount: number
}

/** The credit uses sent: each credit in order over the invoices in placement order. */
export function creditUses(state: PaymentState): CreditUse[] {
  const placement = creditPlacement(state.rows, state.credits).byInvoice
  const left = [...placement.entries()].map(([invoice_id, amount]) => ({ invoice_id, amount }))
  const uses: CreditUse[] = []
  for (const c of state.credits) {
    let rest = roundCents(Math.min(fieldNumber(c.use), c.available))
    for (const slot of left) {
      if (rest <= EPS) break
      if (slot.amount <= EPS) continue
      const amount = roundCents(Math.min(rest, slot.amount))
      uses.push({ credit_id: c.credit.id, invoice_id: slot.invoice_id, amount })
      rest = roundCents(rest - amount)
      slot.amount = roundCents(slot.amount - amount)
    }
  }
  return uses
}

export interface PaymentHead {
  customer_id: number
  payment_date: string
  amount: number | string
  payment_method: string
  reference_number: string
  notes: string
  /** "undeposited", "default" or a bank account id as text. */
  deposit_to: string
}

const trimmedOrNull = (t: string) => (t.trim() === '' ? null : t.trim())

/** The `payment` argument of receive_customer_payment. */
export function paymentForSave(head: PaymentHead, state: PaymentState) {
  const target = head.deposit_to
  return {
    customer_id: head.customer_id,
    payment_date: head.payment_date,
    amount: roundCents(fieldNumber(head.amount)),
    payment_method: head.payment_method,
    reference_number: trimmedOrNull(head.reference_number),
    bank_account_id: target === 'undeposited' || target === 'default' ? null : Number(target),
    to_undeposited_funds: target === 'undeposited',
    notes: trimmedOrNull(head.notes),
    applications: state.rows
      .filter((r) => fieldNumber(r.payment) > 0)
      .map((r) => ({ invoice_id: r.invoice.id, amount: roundCents(fieldNumber(r.payment)) })),
    credit_uses: creditUses(state),
  }
}

/** The alert after recording. */
export function recordedMessage(receiptNumber: string, unapplied: number): string {
  return unapplied > EPS
    ? `${receiptNumber} recorded. ${formatCurrency(unapplied)} is kept on the customer's account.`
    : `${receiptNumber} recorded.`
}

/** The stored deposit target when it is still offered, else the first account, else "default": the invoice page's rule. */
export const initialDepositTarget = startingDepositTarget

export interface ReceivedPaymentRow {
  id: number
  receipt_number: string
  payment_date: string
  customer_name: string
  reference_number?: string | null
  amount: number
  lines: { payment_id: number; invoice_id: number; invoice_number: string; amount: number }[]
  unapplied_amount: number
  credit_remaining: number
  bounced_at?: string | null
  deposit_id?: number | null
  deposit_number?: string | null
  to_undeposited_funds?: boolean
}

/** The tail of the Paid column after the invoice lines. */
export function paidTail(p: ReceivedPaymentRow): string[] {
  const parts: string[] = []
  if (p.unapplied_amount > EPS) {
    let t = `${formatCurrency(p.unapplied_amount)} on account`
    if (p.credit_remaining < p.unapplied_amount - EPS) t += ` (${formatCurrency(p.credit_remaining)} still unused)`
    parts.push(t)
  }
  if (p.bounced_at) parts.push(`Returned by the bank ${formatDay(p.bounced_at)}`)
  else if (p.deposit_number) parts.push(`Deposited in ${p.deposit_number}`)
  else if (p.to_undeposited_funds) parts.push('Waiting in Undeposited Funds')
  return parts
}

/** "Returned check" is offered for a payment in a deposit or one that did not go to undeposited funds. */
export function canReturnCheck(p: ReceivedPaymentRow): boolean {
  return !p.bounced_at && (!!p.deposit_id || !p.to_undeposited_funds)
}

/** Why Remove is not offered: a payment in a deposit comes off only with its deposit; null when it can be removed. */
export function removeBlockedText(p: ReceivedPaymentRow): string | null {
  if (!p.deposit_id) return null
  return `In deposit ${p.deposit_number || `#${p.deposit_id}`} — delete the deposit first`
}

export function removePaymentQuestion(p: ReceivedPaymentRow): string {
  return `Remove ${p.receipt_number} (${formatCurrency(p.amount)} from ${p.customer_name})? Its posting comes off, the invoices it paid are owed again, and anything it left on account goes too.`
}

export function undoReturnQuestion(p: ReceivedPaymentRow): string {
  return `Undo the return of ${p.receipt_number}? The check counts as paid again and the bank fee comes off. A fee invoice, if one was made, stays — void it separately.`
}

export function returnCheckLabel(p: ReceivedPaymentRow): string {
  const ref = p.reference_number ? ` (check ${p.reference_number})` : ''
  return `${p.receipt_number}${ref} for ${formatCurrency(p.amount)} from ${p.customer_name}`
}

/** The line shown when nothing is open to pay but the customer has drafts. */
export function onlyDraftsText(customerName: string): string {
  return `${customerName} has only draft invoices. Send one to take a payment against it.`
}

/**
 * The rows after the customer's open invoices were read again: an invoice still open keeps the payment typed on it
 * (at most what is now left of it, the rest paid elsewhere meanwhile); an invoice paid in full elsewhere leaves, and
 * one new to the list starts at nothing.
 */
export function rowsKept(before: InvoiceRow[], invoices: OpenInvoice[]): InvoiceRow[] {
  const typed = new Map(before.map((r) => [r.invoice.id, r.payment]))
  return invoices.map((invoice) => {
    const had = typed.get(invoice.id)
    if (had === undefined) return { invoice, payment: 0 }
    const n = Number(had)
    return { invoice, payment: Number.isFinite(n) && n > invoice.balance_due ? invoice.balance_due : had }
  })
}
