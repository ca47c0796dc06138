import { fieldNumber, roundCents } from '../../composables/useMoneyFormat'
import type { BillLine } from '../../stores/bill'

// The rules of the Recurring Bills screen: ended and due schedules, the
// inline editor's amount field and what a save sends.

export interface RecurringBill {
  id: number
  name: string
  vendor_id: number
  vendor_name?: string | null
  frequency: string
  interval_count: number
  next_run_date: string
  end_date?: string | null
  due_days: number
  is_active: boolean
  total?: number | null
  lines: BillLine[]
  /** The edit version the schedule was read with; a save sends it back. */
  row_version?: number
}

export interface RaisedBill { bill_id: number; bill_number: string; name: string; bill_date: string; total: number }

/** Ended: it has an end date and its next run date is after it. */
export function scheduleEnded(r: Pick<RecurringBill, 'end_date' | 'next_run_date'>): boolean {
  return !!r.end_date && r.next_run_date > r.end_date
}

/** Due on `today`: active, not ended, next run date on or before today. */
export function scheduleDue(r: Pick<RecurringBill, 'end_date' | 'next_run_date' | 'is_active'>, today: string): boolean {
  return r.is_active && !scheduleEnded(r) && r.next_run_date <= today
}

/** "Raise next" is offered for an active schedule that has not ended. */
export const canRaiseNext = (r: RecurringBill) => r.is_active && !scheduleEnded(r)

export function dueHeading(n: number): string {
  return `${n} recurring bill${n === 1 ? '' : 's'} due`
}

/** The editor's copy of a schedule: deep, with an empty end date when it has none. */
export function editCopy(r: RecurringBill): RecurringBill {
  const copy = JSON.parse(JSON.stringify(r)) as RecurringBill
  copy.end_date = copy.end_date ?? ''
  return copy
}

/** The one-line amount field: its label, or null when the schedule has several lines. */
export function amountLabel(r: RecurringBill): 'Amount' | 'Unit price' | null {
  if (r.lines.length !== 1) return null
  return fieldNumber(r.lines[0].quantity) === 1 ? 'Amount' : 'Unit price'
}

/** What a save sends: end date null when empty, each line total quantity × unit price to the cent. */
export function scheduleForSave(r: RecurringBill): RecurringBill {
  return {
    ...r,
    end_date: (r.end_date ?? '') === '' ? null : r.end_date,
    lines: r.lines.map((l) => ({ ...l, line_total: roundCents(fieldNumber(l.quantity) * fieldNumber(l.unit_price)) })),
  }
}

/** The pieces of the "Raised …" line after each bill's number link. */
export function raisedTail(b: RaisedBill, money: (n: number) => string): string {
  return ` (${b.name}, ${b.bill_date}, ${money(b.total)})`
}
