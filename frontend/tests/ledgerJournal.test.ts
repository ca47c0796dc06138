import { describe, expect, it } from 'vitest'
import {
  applyBankQuery, canSave, emptyLine, entryFromForm, filterArgs, formLines, isBalanced, isEditable, newEntryNumber,
  outOfBalanceBy, renumber, showsImbalance, sourceLabel, type EntryForm, type FormLine,
} from '../src/stores/ledgerJournal'
import { endOfLastFiscalYear, endOfLastMonth, firstOfNextMonth, formatDay } from '../src/stores/ledgerFormat'

function line(account: number | '', debit: number | '', credit: number | '', order = 0): FormLine {
  return { ...emptyLine(order), account_id: account, debit_amount: debit, credit_amount: credit }
}

describe('balance rule', () => {
  it('100.00 against 99.99 is out of balance by 0.01', () => {
    const lines = [line(1, 100, 0), line(2, 0, 99.99)]
    expect(isBalanced(lines)).toBe(false)
    expect(outOfBalanceBy(lines)).toBe(0.01)
    expect(canSave('2026-03-01', lines)).toBe(false)
  })

  it('sums of binary fractions still balance: 0.1 + 0.2 against 0.3', () => {
    expect(isBalanced([line(1, 0.1, 0), line(1, 0.2, 0), line(2, 0, 0.3)])).toBe(true)
  })

  it('250.00 against 249.99 is out of balance by 0.01 and cannot be saved', () => {
    const lines = [line(1, 250, 0), line(2, 0, 249.99)]
    expect(isBalanced(lines)).toBe(false)
    expect(showsImbalance(lines)).toBe(true)
    expect(outOfBalanceBy(lines)).toBe(0.01)
    expect(canSave('2026-03-01', lines)).toBe(false)
  })

  it('an untouched form shows no imbalance; amounts beyond the limit cannot be saved', () => {
    expect(showsImbalance([emptyLine(0), emptyLine(1)])).toBe(false)
    expect(canSave('2026-03-01', [line(1, 1e13, 0), line(2, 0, 1e13)])).toBe(false)
    expect(canSave('2026-03-01', [line(1, 9999999999999.99, 0), line(2, 0, 9999999999999.99)])).toBe(true)
  })

  it('an all-zero entry is never balanced; empty amounts count as 0', () => {
    expect(isBalanced([line(1, 0, 0), line(2, '', '')])).toBe(false)
  })

  it.each([
    ['balanced with accounts and a date', '2026-03-01', [line(1, 50, 0), line(2, 0, 50)], true],
    ['no date', '', [line(1, 50, 0), line(2, 0, 50)], false],
    ['a line without an account', '2026-03-01', [line('', 50, 0), line(2, 0, 50)], false],
    ['a third line with an account but no amount', '2026-03-01', [line(1, 50, 0), line(2, 0, 50), line(3, 0, 0)], false],
  ])('saving: %s', (_label, date, lines, ok) => {
    expect(canSave(date, lines)).toBe(ok)
  })

  it('removing a line renumbers from 0', () => {
    const lines = [line(1, 1, 0, 0), line(2, 0, 1, 1), line(3, 0, 0, 2)]
    lines.splice(1, 1)
    renumber(lines)
    expect(lines.map((l) => l.line_order)).toEqual([0, 1])
  })
})

describe('saved records', () => {
  const form: EntryForm = { entry_date: '2026-03-05', description: '', is_adjusting: true, lines: [line(7, 25, ''), { ...line(8, '', 25, 1), class_id: 4 }] }

  it('a new entry gets a JE number, nulls for empty texts and numbers for amounts', () => {
    const e = entryFromForm(form, null, 1700000000000)
    expect(e).toMatchObject({ id: null, entry_number: newEntryNumber(1700000000000), description: null, source_type: null, is_posted: true, is_adjusting: true, is_closing: false })
    expect(newEntryNumber(1700000000000)).toBe('JE-' + (1700000000000).toString(36).toUpperCase())
    expect(e.lines).toEqual([
      { id: null, account_id: 7, description: null, debit_amount: 25, credit_amount: 0, line_order: 0, class_id: null, location_id: null },
      { id: null, account_id: 8, description: null, debit_amount: 0, credit_amount: 25, line_order: 1, class_id: 4, location_id: null },
    ])
  })

  it('an edited entry keeps its id, number, source and line ids', () => {
    const stored = { id: 12, entry_number: 'JE-7', source_type: 'adjustment' }
    const lines = formLines({ entry_number: 'JE-7', entry_date: '2026-01-01', lines: [
      { id: 31, account_id: 2, debit_amount: 0, credit_amount: 10, line_order: 1 },
      { id: 30, account_id: 1, debit_amount: 10, credit_amount: 0, line_order: 0, description: null },
    ] })
    expect(lines.map((l) => l.id)).toEqual([30, 31])
    const e = entryFromForm({ ...form, lines }, stored)
    expect(e).toMatchObject({ id: 12, entry_number: 'JE-7', source_type: 'adjustment' })
    expect(e.lines.map((l) => l.id)).toEqual([30, 31])
  })

  it('a bank transaction of 250 debited to an account fills both lines', () => {
    const f: EntryForm = { entry_date: '2026-01-01', description: '', is_adjusting: false, lines: [emptyLine(0), emptyLine(1)] }
    const txn = applyBankQuery(f, { bank_transaction_id: '77', amount: '250', is_debit: 'true', account_id: '5', description: 'Fee', date: '2026-02-02' })
    expect(txn).toBe(77)
    expect(f.entry_date).toBe('2026-02-02')
    expect(f.lines[0]).toMatchObject({ account_id: 5, debit_amount: 250, credit_amount: 0, description: 'Fee' })
    expect(f.lines[1]).toMatchObject({ account_id: '', debit_amount: 0, credit_amount: 250, description: 'Fee' })
    expect(applyBankQuery(f, { bank_transaction_id: 'x1' })).toBeNull()
  })
})

describe('journal list', () => {
  it.each([
    [null, 'Manual', true],
    ['invoice', 'Invoice', false],
    ['adjustment', 'Adjustment', true],
    ['bank_register', 'Bank register', true],
    ['reversal', 'Reversal', false],
    ['bank_transaction', 'Bank transaction', false],
    ['vendor_payment', 'Vendor payment', false],
    ['received_payment', 'Received payment', false],
  ])('source %s reads %s (editable: %s)', (source, label, editable) => {
    expect(sourceLabel(source)).toBe(label)
    expect(isEditable({ source_type: source })).toBe(editable)
  })

  it('sends only the filter fields that are set', () => {
    expect(filterArgs({ date_from: '', date_to: '', is_posted: '' }, 100)).toEqual({ per_page: 100 })
    expect(filterArgs({ date_from: '2026-01-01', date_to: '2026-01-31', is_posted: 'false' }, 200)).toEqual({ per_page: 200, date_from: '2026-01-01', date_to: '2026-01-31', is_posted: false })
  })

  it('shows the stored day whatever the zone', () => {
    expect(formatDay('2026-03-01')).toBe('Mar 1, 2026')
    expect(formatDay('2026-12-31')).toBe('Dec 31, 2026')
  })

  it.each([
    ['2026-03-15', 1, '2025-12-31', '2026-02-28'],
    ['2026-09-30', 10, '2025-09-30', '2026-08-31'],
    ['2026-10-01', 10, '2026-09-30', '2026-09-30'],
  ])('on %s with the year starting in month %d the last year ended %s, last month %s', (today, m, fy, lm) => {
    expect(endOfLastFiscalYear(today, m)).toBe(fy)
    expect(endOfLastMonth(today)).toBe(lm)
  })

  it('first of the next month', () => {
    expect(firstOfNextMonth('2026-12-15')).toBe('2027-01-01')
    expect(firstOfNextMonth('2026-01-31')).toBe('2026-02-01')
  })
})
