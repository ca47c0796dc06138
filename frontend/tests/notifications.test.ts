import { describe, expect, it } from 'vitest'
import {
  badgeText, notificationCount, notificationsUnreadText, overdueBills, overdueText, owedInvoices,
} from '../src/navigation/notifications'

describe('notifications', () => {
  it('lists bills due before today that are neither paid nor void', () => {
    const bills = [
      { id: 1, due_date: '2026-03-04', status: 'open' },
      { id: 2, due_date: '2026-03-05', status: 'open' },
      { id: 3, due_date: '2026-01-01', status: 'void' },
      { id: 4, due_date: '2026-01-01', status: 'paid' },
      { id: 5, due_date: '2025-12-31', status: 'partial' },
      { id: 6, due_date: null, status: 'open' },
    ]
    expect(overdueBills(bills.map((b) => ({ ...b, balance_due: 10 })), '2026-03-05').map((b) => b.id)).toEqual([1, 5])
  })

  it('lists no document with nothing owed on it as overdue', () => {
    const owing = [0, 0.004, -0.004, 0.005, 12.5, -3]
    const bills = owing.map((balance_due, i) => ({ id: i, due_date: '2025-11-05', status: 'open', balance_due }))
    expect(overdueBills(bills, '2026-03-05').map((b) => b.id)).toEqual([3, 4])
    expect(overdueBills([{ id: 9, due_date: '2025-11-05', status: 'open' }], '2026-03-05')).toEqual([])
    const invoices = owing.map((balance_due, i) => ({ id: i, due_date: '2025-11-05', balance_due }))
    expect(owedInvoices(invoices).map((v) => v.id)).toEqual([3, 4])
  })

  it('counts pending receipts once and caps the badge at 9+', () => {
    expect(notificationCount(10, 0, 0)).toBe(10)
    expect(badgeText(notificationCount(10, 0, 0))).toBe('9+')
    expect(notificationCount(2, 1, 7)).toBe(4)
    expect(notificationCount(0, 0, 1)).toBe(1)
    expect(badgeText(9)).toBe('9')
  })

  it.each([
    ['2026-03-05', '2026-03-05T18:00:00Z', 'Due today'],
    ['2026-03-06', '2026-03-05T18:00:00Z', 'Due today'],
    ['2026-03-04', '2026-03-05T18:00:00Z', '1 day overdue'],
    ['2026-03-01', '2026-03-05T00:00:00Z', '4 days overdue'],
    ['', '2026-03-05T00:00:00Z', 'Due today'],
  ])('due %s at %s: %s', (due, now, want) => {
    const at = new Date(now)
    // Counted from the local calendar date, whatever the time zone.
    expect(overdueText(due, new Date(at.getUTCFullYear(), at.getUTCMonth(), at.getUTCDate(), at.getUTCHours()))).toBe(want)
  })

  it('counts from the local date at either end of the day', () => {
    for (const hour of [0, 1, 12, 23]) {
      expect(overdueText('2026-03-04', new Date(2026, 2, 5, hour, 30)), `${hour}:30`).toBe('1 day overdue')
      expect(overdueText('2026-03-05', new Date(2026, 2, 5, hour, 30)), `${hour}:30`).toBe('Due today')
      expect(overdueText('2026-02-26', new Date(2026, 2, 5, hour, 59)), `${hour}:59`).toBe('7 days overdue')
    }
  })
})

describe('the bell when some notices could not be read', () => {
  it.each([
    [[], null],
    [['the overdue bills'], 'The overdue bills could not be read: open the panel to see why.'],
    [['the overdue invoices', 'the overdue bills', 'the receipts waiting for review'],
      'The overdue invoices, the overdue bills and the receipts waiting for review could not be read: open the panel to see why.'],
  ])('%j', (unread, title) => {
    expect(notificationsUnreadText(unread)).toBe(title)
  })
})
