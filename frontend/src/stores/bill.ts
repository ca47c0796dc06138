import { defineStore } from 'pinia'
import { ref, type Ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { fieldNumber, roundCents } from '../composables/useMoneyFormat'
import { calendarDaysBetween } from '../composables/useDates'
import { createEntityStore } from './entityStore'
import { keptCalls } from './keptCalls'
import { saveThenReload } from './savedThenReload'

// The bill area store and the rules and figures of the bill screens.

export interface BillLine {
  id?: number
  account_id: number
  account_name?: string | null
  description: string
  quantity: number
  unit_price: number
  line_total: number
  line_order: number
  class_id?: number | null
  location_id?: number | null
  product_id?: number | null
}

export interface Bill {
  id?: number
  bill_number: string
  vendor_id: number
  vendor_name?: string | null
  currency_code: string
  exchange_rate: number
  bill_date: string
  due_date: string
  status: string
  subtotal: number
  tax_amount: number
  total: number
  amount_paid: number
  balance_due: number
  reference_number?: string | null
  notes?: string | null
  /** The project whose costs the bill counts in. */
  project_id?: number | null
  purchase_order_id?: number | null
  purchase_order_number?: string | null
  journal_entry_id?: number | null
  line_items: BillLine[]
}

export interface BillSummary {
  id: number
  bill_number: string
  vendor_id: number
  vendor_name: string
  bill_date: string
  due_date: string
  status: string
  total: number
  balance_due: number
  /** The bill's own currency, which total and balance are in. */
  currency_code?: string
  /** What it leaves open in the home currency, as its postings have it (its share of Accounts Payable). */
  home_balance_due?: number
}

export interface BillPayment {
  id?: number
  bill_id: number
  payment_date: string
  amount: number
  payment_method: string
  reference_number: string
  discount_amount: number
  bank_account_id: number | null
  voided?: boolean
  voids_payment_id?: number | null
  vendor_payment_id?: number | null
  /** What left the bank, in the home currency (the posted cash line): a check is written for this. */
  bank_amount?: number | null
}

export interface BankAccountRow {
  id: number
  name: string
  account_type: string
  is_active?: boolean
}

export interface RecurringBillRow {
  is_active: boolean
  next_run_date: string
  end_date?: string | null
}

export const PAYMENT_METHODS: ReadonlyArray<[string, string]> = [
  ['check', 'Check'], ['bank_transfer', 'Bank Transfer'], ['credit_card', 'Credit Card'], ['cash', 'Cash'], ['other', 'Other'],
]

/** Bills a list page holds: the list reads this many and shows more by as many again. */
export const BILL_PAGE = 100

/** The `get_bills` filter of a bill list showing its first `shown` bills under `filter`. */
export function billPageFilter(filter: Record<string, unknown>, shown: number = BILL_PAGE): Record<string, unknown> {
  return { ...filter, page: 1, per_page: shown }
}

/**
 * The list's four figures as `get_bill_totals` answers them: over every bill the filter selects (not only the pages
 * shown), in the home currency as the bills' postings carry them, on the host's today.
 */
export interface BillListTotals {
  total_unpaid: number
  due_this_week: number
  overdue: number
  paid_this_month: number
}

/** The `get_bill_totals` filter of a list filter: the same bills, paging left out. */
export function billTotalsFilter(filter: Record<string, unknown>): Record<string, unknown> {
  const { page: _page, per_page: _perPage, ...whole } = filter
  return whole
}

export const useBillStore = defineStore('bill', () => {
  const base = createEntityStore<Bill>(
    { list: 'get_bills', get: 'get_bill', create: 'create_bill', update: 'update_bill', remove: 'delete_bill' },
    'bill',
  )
  const payments = ref<BillPayment[]>([])
  /** The list's figures for the last filter asked for; null until read, or when the read failed. */
  const totals = ref<BillListTotals | null>(null)

  const { kept, loadingWhile } = keptCalls(base.loading, base.error)

  function getNextBillNumber(): Promise<string> {
    return kept(() => invokeCommand<string>('get_next_bill_number'))
  }

  /** Records the payment, then reloads the open bill and the list; a failing reload is `NotRefreshedAfterSave`. */
  function recordPayment(payment: BillPayment): Promise<unknown> {
    return saveThenReload(
      () => loadingWhile(() => invokeCommand('record_bill_payment', { payment })),
      async () => {
        const current = base.currentItem.value
        if (current && current.id !== undefined) await base.fetchItem(current.id)
        await base.fetchItems(billPageFilter({}))
      },
      () => base.error.value,
    )
  }

  /** The list's four figures over every bill of `filter` (its paging is left out). */
  async function fetchTotals(filter: Record<string, unknown> = {}): Promise<void> {
    try {
      totals.value = await kept(() => invokeCommand<BillListTotals>('get_bill_totals', { filter: billTotalsFilter(filter) }))
    } catch (e) {
      totals.value = null
      throw e
    }
  }

  function fetchPayments(billId: number): Promise<void> {
    return kept(async () => {
      payments.value = await invokeCommand<BillPayment[]>('get_bill_payments', { billId })
    })
  }

  return {
    // The list answers summaries, not whole bills.
    bills: base.items as unknown as Ref<BillSummary[]>,
    currentBill: base.currentItem,
    payments,
    totals,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchBills: (filter: Record<string, unknown> = billPageFilter({})) => base.fetchItems(filter),
    fetchBill: (id: number) => base.fetchItem(id),
    createBill: (bill: Partial<Bill>) => base.create<number>(bill),
    updateBill: (bill: Partial<Bill>) => base.update(bill),
    deleteBill: (id: number) => base.remove(id),
    getNextBillNumber,
    recordPayment,
    fetchPayments,
    fetchTotals,
  }
})

/** A blank bill line at position `order`. */
export function blankBillLine(order = 0): BillLine {
  return { account_id: 0, description: '', quantity: 1, unit_price: 0, line_total: 0, line_order: order }
}

/**
 * The vendor's default expense account put on the lines that have none yet
 * (account 0, "Select...") or still have the previous vendor's default
 * (`replacing`); lines given another account keep it. Nothing changes
 * without a default.
 */
export function fillVendorAccount(lines: BillLine[], accountId: number | null | undefined, replacing: number | null = null): void {
  if (!accountId) return
  for (const l of lines) if (!l.account_id || (replacing !== null && l.account_id === replacing)) l.account_id = accountId
}

/** The form of a new bill dated `today`, for vendor `vendorId` (0 for none). */
export function newBillForm(today: string, vendorId = 0): Bill {
  return {
    bill_number: '', vendor_id: vendorId, bill_date: today, due_date: '', status: 'unpaid', subtotal: 0, tax_amount: 0,
    total: 0, amount_paid: 0, balance_due: 0, reference_number: '', notes: '', currency_code: 'USD', exchange_rate: 1,
    line_items: [blankBillLine(0)],
  }
}

/** A line's total: quantity × unit price, rounded to cents (2.5 × 3.333 → 8.33). */
export function lineTotal(quantity: unknown, unitPrice: unknown): number {
  return roundCents(fieldNumber(quantity) * fieldNumber(unitPrice))
}

/** Subtotal (sum of line totals), total (subtotal + tax) and balance due (total − paid), in place. */
export function recomputeTotals(bill: Bill): Bill {
  bill.subtotal = roundCents(bill.line_items.reduce((s, l) => s + fieldNumber(l.line_total), 0))
  bill.total = roundCents(bill.subtotal + fieldNumber(bill.tax_amount))
  bill.balance_due = roundCents(bill.total - fieldNumber(bill.amount_paid))
  return bill
}

/** A line that nothing was entered in: no account, no description, no amount. */
export function isBlankLine(line: BillLine): boolean {
  return !(line.account_id > 0) && (line.description ?? '').trim() === '' && fieldNumber(line.line_total) === 0 && fieldNumber(line.unit_price) === 0
}

export type SaveLines = { ok: true; lines: BillLine[] } | { ok: false; message: string }

/**
 * The lines a save sends: wholly blank lines are left out and the rest are
 * renumbered from 0; a line with something entered but without an account or
 * a description stops the save, naming its place in the form (from 1). The
 * form's own lines are never changed: the answer holds copies.
 */
export function linesForSave(lines: BillLine[]): SaveLines {
  const kept: BillLine[] = []
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]
    if (isBlankLine(line)) continue
    if (!(line.account_id > 0) || (line.description ?? '').trim() === '') {
      return { ok: false, message: `Line ${i + 1} needs an account and a description.` }
    }
    kept.push({ ...line })
  }
  if (kept.length === 0) return { ok: false, message: 'Please add at least one line item' }
  return { ok: true, lines: kept.map((l, i) => ({ ...l, line_order: i })) }
}

/** The lines a copy takes from its source, renumbered from 0. */
export function copiedLines(lines: BillLine[]): BillLine[] {
  return lines.map((l, i) => ({
    account_id: l.account_id, description: l.description, quantity: l.quantity, unit_price: l.unit_price,
    line_total: l.line_total, line_order: i, class_id: l.class_id ?? null, location_id: l.location_id ?? null,
    product_id: l.product_id ?? null,
  }))
}

/** The one line of a bill started from a receipt; null when the amount is not above zero. */
export function receiptLine(amountText: unknown, vendorName: string | null | undefined): BillLine | null {
  const amount = typeof amountText === 'string' && amountText.trim() !== '' ? Number(amountText) : NaN
  if (!Number.isFinite(amount) || amount <= 0) return null
  const name = (vendorName ?? '').trim()
  return {
    account_id: 0, description: name !== '' ? `Receipt from ${name}` : 'Receipt expense', quantity: 1, unit_price: amount,
    line_total: amount, line_order: 0,
  }
}

const open = (b: BillSummary) => b.status !== 'paid' && b.status !== 'void'

/** Whether a listed bill is overdue on `today`. */
export function isOverdue(b: BillSummary, today: string): boolean {
  return open(b) && b.due_date < today
}

/** The recurring templates due to be raised on `today`. */
export function recurringDueCount(rows: RecurringBillRow[], today: string): number {
  return rows.filter((r) => r.is_active && r.next_run_date <= today && (!r.end_date || r.next_run_date <= r.end_date)).length
}

/** The banner text of `n` due templates. */
export function recurringDueText(n: number): string {
  return n === 1 ? '1 recurring bill is due to be raised →' : `${n} recurring bills are due to be raised →`
}

/** The amount to pay after taking `discount` off `balanceDue`. */
export function discountedAmount(balanceDue: number, discount: number): number {
  return roundCents(fieldNumber(balanceDue) - fieldNumber(discount))
}

/** The bank accounts a payment can come from for `method`: card accounts for a card payment when there are any. */
export function offeredAccounts(method: string, accounts: BankAccountRow[]): BankAccountRow[] {
  const usable = accounts.filter((a) => a.is_active !== false)
  const cards = usable.filter((a) => a.account_type === 'credit_card')
  const others = usable.filter((a) => a.account_type !== 'credit_card')
  return method === 'credit_card' && cards.length > 0 ? cards : others
}

/** The starting account of the list's payment dialog: the first active account that is not a card. */
export function defaultPaymentAccount(accounts: BankAccountRow[]): number | null {
  return accounts.find((a) => a.is_active !== false && a.account_type !== 'credit_card')?.id ?? null
}

/** The default name of a schedule made from a bill: vendor and first description, cut to 80. */
export function recurringName(vendorName: string | null | undefined, firstDescription: string | null | undefined): string {
  return [vendorName ?? '', firstDescription ?? ''].map((s) => s.trim()).filter((s) => s !== '').join(' — ').slice(0, 80)
}

/** Days from the bill date to its due date, at least 0; 30 when either date does not read. */
export function dueDaysDefault(billDate: string, dueDate: string): number {
  const d = calendarDaysBetween(billDate, dueDate)
  return d === null ? 30 : Math.max(0, d)
}

/** The question before voiding a bill. */
export function voidBillQuestion(amountPaid: number, formatted: string): string {
  if (amountPaid > 0) {
    return `This bill has ${formatted} in payments recorded. Voiding it cancels the expense and records a refund of that amount (the vendor returns the cash),\n`
      + 'so the expense, payables, and cash all settle back to zero. Continue?'
  }
  return 'Void this bill? This reverses its accounting entries and marks it void. This cannot be undone.'
}

/** The label of a check in the void dialog. */
export function checkLabel(reference: string | null | undefined, amountText: string): string {
  const r = (reference ?? '').trim()
  return r !== '' ? `Check #${r} for ${amountText}` : `Check for ${amountText}`
}

/** The default file name of a printed check. */
export function checkFileName(reference: string | null | undefined): string {
  const r = (reference ?? '').trim()
  return `Check-${r !== '' ? r : 'check'}.pdf`
}

/** Whether a payment row offers its own actions (not voided, not a reversal). */
export function paymentActions(p: BillPayment): 'none' | 'pay-bills' | 'own' {
  if (p.voided || (p.voids_payment_id !== null && p.voids_payment_id !== undefined)) return 'none'
  if (p.vendor_payment_id !== null && p.vendor_payment_id !== undefined) return 'pay-bills'
  return 'own'
}
