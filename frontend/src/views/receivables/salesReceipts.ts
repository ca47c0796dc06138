// The rules of the sales-receipts screen: the form and its validity, the
// receipt as sent, and the list's texts.
import { isRevenueAccount, type AccountKindFields } from '../../composables/accountKinds'
import { formatCurrency, roundCents, statedAmount } from '../../composables/useMoneyFormat'
import { fieldNumber, itemTotals, linesComplete, sentItemLine, blankItemLine, type ItemLine } from './itemLines'
import type { LineTaxRule } from '../../composables/lineTaxRate'
import { startingDepositTarget } from '../invoices/invoiceDetail'

export interface AccountRow extends AccountKindFields {
  id: number
  account_number?: string | null
  name: string
}

export interface SalesReceiptRow {
  id: number
  receipt_number: string
  receipt_date: string
  customer_id: number
  customer_name?: string | null
  income_account_name?: string | null
  class_name?: string | null
  reference_number?: string | null
  bank_account_name?: string | null
  deposit_id?: number | null
  deposit_number?: string | null
  voided_at?: string | null
  amount: number
}

export const PAYMENT_METHODS: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'check', label: 'Check' },
  { value: 'cash', label: 'Cash' },
  { value: 'credit_card', label: 'Credit Card' },
  { value: 'bank_transfer', label: 'Bank Transfer' },
  { value: 'other', label: 'Other' },
]

/** The deposit target of the form: "undeposited" or a bank account id as text. */
export interface ReceiptForm {
  customer_id: number | null
  receipt_date: string
  amount: number | string
  income_account_id: number | null
  class_id: number | null
  location_id: number | null
  payment_method: string
  reference_number: string
  memo: string
  /** The value of goods or services given in return, as typed; blank: not stated (the lines say). */
  goods_in_return: string
  deposit_to: string
  itemized: boolean
  lines: ItemLine[]
}

export function newReceiptForm(today: string): ReceiptForm {
  return {
    customer_id: null,
    receipt_date: today,
    amount: 0,
    income_account_id: null,
    class_id: null,
    location_id: null,
    payment_method: 'check',
    reference_number: '',
    memo: '',
    goods_in_return: '',
    deposit_to: 'undeposited',
    itemized: false,
    lines: [],
  }
}

/** The revenue accounts in the order given. */
export function revenueAccounts(accounts: AccountRow[]): AccountRow[] {
  return accounts.filter(isRevenueAccount)
}

export function accountLabel(a: AccountRow): string {
  return `${a.account_number ?? ''} - ${a.name}`
}

/** The receipt's amount: the itemized total, else the typed amount. */
export function receiptAmount(form: ReceiptForm, rule: LineTaxRule): number {
  return form.itemized ? itemTotals(form.lines, rule).total : fieldNumber(form.amount)
}

/** Customer and income account chosen; itemized: complete lines and a total above 0; else an amount above 0. */
export function receiptValid(form: ReceiptForm, rule: LineTaxRule): boolean {
  if (form.customer_id === null || form.income_account_id === null) return false
  if (form.itemized) return linesComplete(form.lines) && itemTotals(form.lines, rule).total > 0
  return fieldNumber(form.amount) > 0
}

const orNull = (text: string): string | null => (text.trim() === '' ? null : text)

/** The `receipt` argument of create_sales_receipt. */
export function receiptForSave(form: ReceiptForm, rule: LineTaxRule) {
  return {
    customer_id: form.customer_id,
    receipt_date: form.receipt_date,
    amount: roundCents(receiptAmount(form, rule)),
    income_account_id: form.income_account_id,
    lines: form.itemized ? form.lines.map((l) => ({ ...sentItemLine(l), class_id: form.class_id })) : [],
    class_id: form.class_id,
    location_id: form.location_id,
    payment_method: form.payment_method,
    reference_number: orNull(form.reference_number),
    memo: orNull(form.memo),
    goods_services_value: statedAmount(form.goods_in_return),
    bank_account_id: form.deposit_to === 'undeposited' ? null : Number(form.deposit_to),
  }
}

/** After a recorded receipt: customer, amount, lines, reference, memo and the value in return cleared; the rest stays. */
export function clearAfterRecord(form: ReceiptForm): void {
  form.customer_id = null
  form.amount = 0
  form.lines = form.itemized ? [blankItemLine()] : []
  form.reference_number = ''
  form.memo = ''
  form.goods_in_return = ''
}

/**
 * The Deposit-to a new receipt starts with, as Receive Payment's does: the
 * last target chosen when recording a payment (the key Receive Payment and
 * Record Payment keep; a receipt reads it and leaves it), else the first bank
 * account; Undeposited Funds when there is no bank account (a receipt has no
 * "default cash account" choice).
 */
export function receiptDepositTarget(stored: string | null, bankIds: number[]): string {
  const target = startingDepositTarget(stored, bankIds)
  return target === 'default' ? 'undeposited' : target
}

/** What the screen says once a receipt is recorded: "Sales receipt of $50.00 from Harbor Bakery recorded — {where}." */
export function recordedText(kind: string, amount: number, customer: string, depositTo: string, bankName: string | null): string {
  const where = depositTo === 'undeposited' ? 'waiting in Undeposited Funds for the next deposit' : `deposited to ${bankName ?? 'the bank account'}`
  return `${kind} of ${formatCurrency(amount)}${customer ? ` from ${customer}` : ''} recorded — ${where}.`
}

/** The Deposited column: "Voided", else the bank account, else the deposit number, else waiting. */
export function depositedText(r: SalesReceiptRow): string {
  if (r.voided_at) return 'Voided'
  if (r.bank_account_name) return r.bank_account_name
  if (r.deposit_number) return r.deposit_number
  return 'Waiting for deposit'
}

/** Void only for receipts neither voided nor deposited. */
export function canVoidReceipt(r: SalesReceiptRow): boolean {
  return !r.voided_at && !r.deposit_id
}

/** "{n} receipt(s) · {sum of the receipts not voided}". */
export function receiptSummary(list: SalesReceiptRow[]): string {
  const sum = roundCents(list.filter((r) => !r.voided_at).reduce((s, r) => s + (r.amount || 0), 0))
  return `${list.length} ${list.length === 1 ? 'receipt' : 'receipts'} · ${formatCurrency(sum)}`
}

export function voidReceiptQuestion(r: SalesReceiptRow): string {
  return `Void ${r.receipt_number} (${formatCurrency(r.amount)} from ${r.customer_name ?? ''})? Its income and cash are reversed.`
}

export function emailReceiptQuestion(r: SalesReceiptRow): string {
  return `Email a receipt of giving for ${r.receipt_number} (${formatCurrency(r.amount)}) to ${r.customer_name ?? ''}?`
}
