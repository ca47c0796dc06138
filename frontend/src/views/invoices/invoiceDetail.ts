// The rules of the invoice page that do not need the screen: which buttons a
// state offers, what a payment row offers, the deposit target of a payment,
// and the texts of the confirmations.
import { invoiceStatusLabel, type InvoicePayment } from '../../stores/invoice'

export interface InvoiceState {
  status: string
  balance_due: number
}

/** Where the closed period stands for a document: its own date inside it, and today inside it (closed through a day not yet come). */
export interface PeriodState {
  dateClosed: boolean
  todayClosed: boolean
}

const OPEN: PeriodState = { dateClosed: false, todayClosed: false }

/**
 * The header's state buttons. None is offered that the closed period would
 * refuse: a draft dated inside it can't be sent, and a document inside it
 * can't be voided while today is closed too (its reversal posts today); a
 * write-off and a payment post today.
 */
export function headerButtons(inv: InvoiceState, period: PeriodState = OPEN): { markSent: boolean; recordPayment: boolean; writeOff: boolean; void: boolean } {
  const isVoid = inv.status === 'void'
  const owed = Number(inv.balance_due) > 0
  return {
    markSent: inv.status === 'draft' && !period.dateClosed,
    recordPayment: owed && !isVoid && !period.todayClosed,
    writeOff: owed && !isVoid && inv.status !== 'draft' && !period.todayClosed,
    void: !isVoid && !(period.dateClosed && period.todayClosed),
  }
}

export type PaymentAction = 'none' | 'part-of-larger' | 'received' | 'undo-return' | 'own'

const set = (v: unknown) => v !== null && v !== undefined

/** A received payment that paid more than this row: other invoices, or money left as a credit. */
function coversMore(p: InvoicePayment): boolean {
  if (!set(p.received_payment_amount)) return true
  return Math.round(Number(p.received_payment_amount) * 100) > Math.round(Number(p.amount) * 100)
}

/** The action group of a payment row; 'own' rows then offer Returned check and/or Remove. */
export function paymentAction(p: InvoicePayment, invoiceVoid: boolean): PaymentAction {
  if (set(p.voided_at) || invoiceVoid) return 'none'
  if (set(p.received_payment_id) && !set(p.returns_payment_id)) return coversMore(p) ? 'part-of-larger' : 'received'
  if (set(p.returns_payment_id)) return 'undo-return'
  if (p.returned || !(Number(p.amount) > 0)) return 'none'
  return 'own'
}

/** "Returned check" on a payment in a deposit, or one that did not go to undeposited funds. */
export function offersReturnedCheck(p: InvoicePayment): boolean {
  return set(p.deposit_id) || !p.to_undeposited_funds
}

/** "Remove" on a payment in no deposit. */
export function offersRemove(p: InvoicePayment): boolean {
  return !set(p.deposit_id)
}

/** The Deposit cell: the deposit number, "Waiting for deposit", or "-". */
export function depositCell(p: InvoicePayment): { text: string; waiting: boolean } {
  if ((p.deposit_number ?? '') !== '') return { text: String(p.deposit_number), waiting: false }
  if (p.to_undeposited_funds && !set(p.voided_at)) return { text: 'Waiting for deposit', waiting: true }
  return { text: '-', waiting: false }
}

export const DEPOSIT_TARGET_KEY = 'payment:deposit-target'

/** The starting deposit target: the stored one when still offered, else the first bank account, else "default". */
export function startingDepositTarget(stored: string | null, accountIds: number[]): string {
  if (stored === 'undeposited' || stored === 'default') return stored
  if (stored !== null && accountIds.some((id) => String(id) === stored)) return stored
  return accountIds.length > 0 ? String(accountIds[0]) : 'default'
}

/** The payment's deposit keys for a target. */
export function depositKeys(target: string): { to_undeposited_funds: boolean; bank_account_id?: number } {
  if (target === 'undeposited') return { to_undeposited_funds: true }
  if (target === 'default') return { to_undeposited_funds: false }
  return { to_undeposited_funds: false, bank_account_id: Number(target) }
}

/** The Void confirmation. */
export function voidInvoiceQuestion(amountPaid: number, formatted: string): string {
  if (amountPaid > 0) {
    return `This invoice has ${formatted} in payments recorded. Voiding it cancels the sale and records a refund of that amount `
      + '(returning the cash to the customer), so revenue, receivables, and cash all settle back to zero. Continue?'
  }
  return 'Void this invoice? This reverses its accounting entries and marks it void. This cannot be undone.'
}

/** A line's details as the page shows them: "{label}: {value}" (or the value alone), joined by ";  ". */
export function detailText(attributes: Array<{ label?: string; value?: string }> | undefined): string {
  return (attributes ?? [])
    .filter((a) => (a.value ?? '').trim() !== '')
    .map((a) => ((a.label ?? '').trim() !== '' ? `${a.label}: ${a.value}` : String(a.value)))
    .join(';  ')
}

/** The status as the page shows it, in words. */
export function statusLabel(status: string | null | undefined): string {
  return invoiceStatusLabel(status)
}

/** The suggested file name of the PDF download. */
export function pdfFileName(invoiceNumber: string | null | undefined): string {
  const n = (invoiceNumber ?? '').trim()
  return `${n !== '' ? n : 'invoice'}.pdf`
}

export const PAYMENT_METHOD_CHOICES: ReadonlyArray<[string, string]> = [
  ['cash', 'Cash'], ['check', 'Check'], ['credit_card', 'Credit Card'], ['bank_transfer', 'Bank Transfer'], ['other', 'Other'],
]
