// The rules of the customer-credits screen: what is left of a credit, which
// actions it offers, the issue form's validity and the credit as sent.
import { formatCurrency, roundCents } from '../../composables/useMoneyFormat'
import { fieldNumber, itemTotals, linesComplete, parseItem, sentItemLine, type ItemLine } from './itemLines'
import type { LineTaxRule } from '../../composables/lineTaxRate'

const EPS = 0.005

export interface CreditListRow {
  id: number
  credit_number: string
  customer_id: number
  customer_name?: string | null
  credit_date: string
  amount: number
  applied_amount?: number | null
  refunded_amount?: number | null
  refund_date?: string | null
  status: string
  voided_at?: string | null
  is_write_off?: boolean
}

export function isVoidCredit(c: CreditListRow): boolean {
  return c.status === 'void' || !!c.voided_at
}

/** 0 for a void credit; else amount − applied − refunded (missing amounts 0). */
export function creditRemaining(c: CreditListRow): number {
  if (isVoidCredit(c)) return 0
  return roundCents((c.amount ?? 0) - (c.applied_amount ?? 0) - (c.refunded_amount ?? 0))
}

/** Not void, not a write-off, and less than 0.005 applied or refunded. */
export function canVoidCredit(c: CreditListRow): boolean {
  return !isVoidCredit(c) && !c.is_write_off && (c.applied_amount ?? 0) + (c.refunded_amount ?? 0) < EPS
}

export interface CreditActions {
  apply: boolean
  refund: boolean
  pdf: boolean
  email: boolean
  void: boolean
}

export function creditActions(c: CreditListRow): CreditActions {
  const open = creditRemaining(c) > EPS
  const memo = !c.is_write_off
  return { apply: open, refund: open, pdf: memo, email: memo && !isVoidCredit(c), void: memo && canVoidCredit(c) }
}

/** Badge tone of a status: green for open, red for void, grey otherwise. */
export function creditStatusTone(c: CreditListRow): string {
  if (isVoidCredit(c)) return 'red'
  return c.status === 'open' ? 'green' : 'grey'
}

export interface CreditForm {
  customer_id: number | null
  credit_date: string
  amount: number | string
  income_account_id: number | null
  location_id: number | null
  notes: string
  itemized: boolean
  lines: ItemLine[]
}

export function newCreditForm(today: string, customerId: number | null): CreditForm {
  return { customer_id: customerId, credit_date: today, amount: 0, income_account_id: null, location_id: null, notes: '', itemized: false, lines: [] }
}

export function creditAmount(form: CreditForm, rule: LineTaxRule): number {
  return form.itemized ? itemTotals(form.lines, rule).total : fieldNumber(form.amount)
}

export function creditValid(form: CreditForm, rule: LineTaxRule): boolean {
  if (form.customer_id === null) return false
  if (form.itemized) return linesComplete(form.lines) && itemTotals(form.lines, rule).total > 0
  return fieldNumber(form.amount) > 0
}

/**
 * The `credit` argument of issue_customer_credit. A blank number ('') lets the
 * books give the credit the next of the latest "CC-" series.
 */
export function creditForSave(form: CreditForm, rule: LineTaxRule, creditNumber = '') {
  return {
    credit_number: creditNumber,
    customer_id: form.customer_id,
    credit_date: form.credit_date,
    amount: roundCents(creditAmount(form, rule)),
    income_account_id: form.income_account_id,
    location_id: form.location_id,
    notes: form.notes.trim() === '' ? null : form.notes,
    lines: form.itemized
      ? form.lines.map((l) => ({ ...sentItemLine(l), restock: parseItem(l.item)?.kind === 'p' && !!l.restock }))
      : [],
  }
}

export function voidCreditQuestion(c: CreditListRow): string {
  return `Void credit ${c.credit_number} (${formatCurrency(c.amount)})? Its entry is reversed, anything restocked leaves stock again, and the tax goes back on the sales tax report.`
}

export const REFUND_METHODS: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'credit_card', label: 'Card' },
  { value: 'check', label: 'Check' },
  { value: 'bank_transfer', label: 'Bank transfer' },
  { value: 'cash', label: 'Cash' },
]

export interface BankAccountRow {
  id: number
  name: string
  account_type?: string | null
  is_active?: boolean
}

/** The first active account that is not a credit card, else null (Default Cash). */
export function defaultRefundAccount(accounts: BankAccountRow[]): number | null {
  return accounts.find((a) => a.is_active !== false && a.account_type !== 'credit_card')?.id ?? null
}

export interface InvoiceListRow {
  id: number
  invoice_number: string
  customer_id: number
  balance_due: number
  currency_code?: string | null  // the invoice's own, which its balance is in
  status?: string
}

/** The customer's invoices with more than 0.005 due that are not void. */
export function invoicesToApply(invoices: InvoiceListRow[], customerId: number): InvoiceListRow[] {
  return invoices.filter((i) => i.customer_id === customerId && (i.balance_due ?? 0) > EPS && i.status !== 'void')
}

/** The e-mail address of the credit's customer, trimmed; null when none. */
export function creditEmailAddress(customers: { id: number; email?: string | null }[], customerId: number): string | null {
  const e = customers.find((c) => c.id === customerId)?.email?.trim() ?? ''
  return e === '' ? null : e
}

export function noEmailText(customerName: string | null | undefined): string {
  return customerName ? `${customerName} has no email address on file.` : 'This customer has no email address on file.'
}
