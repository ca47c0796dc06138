// The header's notifications: overdue invoices and bills, pending receipts.
import { calendarDaysBetween, toIsoDate } from '../composables/useDates'
import { fieldNumber } from '../composables/useMoneyFormat'
import { joinedNames } from '../composables/useChoiceLoads'

export interface OverdueInvoice {
  id: number
  invoice_number?: string
  customer_name?: string
  balance_due?: number
  currency_code?: string | null  // the invoice's own, which its balance is in
  due_date?: string
  [key: string]: unknown
}

export interface Bill {
  id: number
  bill_number?: string
  vendor_name?: string
  balance_due?: number
  currency_code?: string | null  // the bill's own, which its balance is in
  due_date?: string | null
  status?: string
  [key: string]: unknown
}

/** Whether a document still has money owed on it: a balance of at least half a cent. */
export function stillOwed(doc: { balance_due?: number }): boolean {
  return fieldNumber(doc.balance_due) >= 0.005
}

/** Bills neither paid nor void, with money still owed, whose due date is before today (texts compared). */
export function overdueBills(bills: Bill[], today: string): Bill[] {
  return bills.filter((b) => b.status !== 'paid' && b.status !== 'void' && stillOwed(b) && !!b.due_date && b.due_date < today)
}

/** The overdue invoices the bell lists: those with money still owed. */
export function owedInvoices(invoices: OverdueInvoice[]): OverdueInvoice[] {
  return invoices.filter(stillOwed)
}

/** The bell's count: overdue invoices + overdue bills + 1 when any receipt waits. */
export function notificationCount(invoices: number, bills: number, pendingReceipts: number): number {
  return invoices + bills + (pendingReceipts > 0 ? 1 : 0)
}

/** The bell's badge: the count, "9+" above 9. */
export function badgeText(count: number): string {
  return count > 9 ? '9+' : String(count)
}

/** Calendar days from the due date to today's local date, as text. */
export function overdueText(dueDate: string | null | undefined, now: Date = new Date()): string {
  const days = calendarDaysBetween(dueDate, toIsoDate(now)) ?? 0
  if (days <= 0) return 'Due today'
  return days === 1 ? '1 day overdue' : `${days} days overdue`
}

/** The bell's title when some kinds of notice could not be read (`unread` names them), or null when none. */
export function notificationsUnreadText(unread: ReadonlyArray<string>): string | null {
  if (unread.length === 0) return null
  const names = joinedNames(unread)
  return `${names.charAt(0).toUpperCase()}${names.slice(1)} could not be read: open the panel to see why.`
}
