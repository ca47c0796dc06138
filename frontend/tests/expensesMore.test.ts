import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  afterPayMessage, canPay, headerState, offerText, payRequest, paySummary, paymentRowActions, setChosen, setDiscount, shownRows,
  takeOffer, toRows, toggleAll, rowsKept, type BillToPay, type VendorPayment,
} from '../src/views/expenses/PayBillsRows'
import {
  canRecordCredit, creditActions, creditRemaining, issueCredit, type VendorCredit,
} from '../src/views/expenses/VendorCreditsRules'
import {
  amountLabel, canRaiseNext, editCopy, scheduleDue, scheduleEnded, scheduleForSave, type RecurringBill,
} from '../src/views/expenses/RecurringBillsRules'

afterEach(() => vi.unstubAllGlobals())

const money = (n: number) => `$${n.toFixed(2)}`
const toPay = (id: number, vendor: number, over: Partial<BillToPay> = {}): BillToPay => ({
  id, vendor_id: vendor, vendor_name: `V${vendor}`, bill_number: `BILL-${id}`, due_date: '2026-03-10', balance_due: 100, foreign_currency: '',
  discount: null, ...over,
})

describe('Pay Bills rows', () => {
  it('choosing sets the amount to the balance and unchoosing back to 0; a typed discount lowers the amount to the cent', () => {
    const [r] = toRows([toPay(1, 1, { balance_due: 100.5 })])
    setChosen(r, true)
    expect([r.chosen, r.amount, r.discount]).toEqual([true, 100.5, 0])
    setDiscount(r, 2.015)
    expect(r.amount).toBe(98.49)
    setDiscount(r, 500)
    expect(r.amount).toBe(0)
    setChosen(r, false)
    expect([r.chosen, r.amount, r.discount]).toEqual([false, 0, 0])
  })

  it('offers a still-available discount only on a chosen row with no discount entered, and taking it sets both figures', () => {
    const offer = { amount: 2, percent: 2, pay_by: '2026-03-05', still_available: true }
    const [r, gone] = toRows([toPay(1, 1, { discount: offer }), toPay(2, 1, { discount: { ...offer, still_available: false } })])
    expect(offerText(r, money)).toBeNull()
    setChosen(r, true)
    setChosen(gone, true)
    expect(offerText(r, money)).toBe('Take 2% ($2.00) by 2026-03-05')
    expect(offerText(gone, money)).toBeNull()
    takeOffer(r)
    expect([r.discount, r.amount, offerText(r, money)]).toEqual([2, 98, null])
  })

  it.each([
    [98.0, 2, true], [98.01, 2, false], [98.004, 2, true], [0, 0, false], [-1, 0, false], [50, -1, false],
  ])('amount %s with discount %s on a 100.00 balance may be paid: %s', (amount, discount, ok) => {
    const [r] = toRows([toPay(1, 1)])
    setChosen(r, true)
    r.amount = amount
    r.discount = discount
    expect(canPay([r])).toBe(ok)
  })

  it('nothing chosen cannot be paid', () => {
    expect(canPay(toRows([toPay(1, 1)]))).toBe(false)
  })

  it('sums two vendors and three bills as "3 bills · 2 checks", or payments for a transfer', () => {
    const rows = toRows([toPay(1, 1), toPay(2, 1), toPay(3, 2), toPay(4, 3)])
    rows.slice(0, 3).forEach((r) => setChosen(r, true))
    expect(paySummary(rows, 'check')).toBe('3 bills · 2 checks')
    expect(paySummary(rows, 'bank_transfer')).toBe('3 bills · 2 payments')
    setChosen(rows[1], false)
    setChosen(rows[2], false)
    expect(paySummary(rows, 'check')).toBe('1 bill · 1 check')
  })

  it('shows chosen rows and rows due by the date, one vendor when chosen, all with the box ticked', () => {
    const rows = toRows([toPay(1, 1, { due_date: '2026-03-01' }), toPay(2, 2, { due_date: '2026-04-01' }), toPay(3, 2, { due_date: '2026-05-01' })])
    const ids = (f: Parameters<typeof shownRows>[1]) => shownRows(rows, f).map((r) => r.bill.id)
    expect(ids({ showBy: '2026-03-17', vendorId: '', showAll: false })).toEqual([1])
    setChosen(rows[2], true)
    expect(ids({ showBy: '2026-03-17', vendorId: '', showAll: false })).toEqual([1, 3])
    expect(ids({ showBy: '2026-03-17', vendorId: 2, showAll: true })).toEqual([2, 3])
  })

  it('the header box counts a foreign bill as chosen, never chooses it, and toggles the rest', () => {
    const rows = toRows([toPay(1, 1), toPay(2, 1, { foreign_currency: 'EUR' })])
    expect(headerState(rows)).toEqual({ checked: false, indeterminate: false })
    setChosen(rows[1], true)
    expect(rows[1].chosen).toBe(false)
    setChosen(rows[0], true)
    expect(headerState(rows)).toEqual({ checked: true, indeterminate: false })
    toggleAll(rows)
    expect(rows.map((r) => r.chosen)).toEqual([false, false])
    toggleAll(rows)
    expect(rows.map((r) => r.chosen)).toEqual([true, false])
    const three = toRows([toPay(1, 1), toPay(2, 1), toPay(3, 1)])
    setChosen(three[0], true)
    expect(headerState(three)).toEqual({ checked: false, indeterminate: true })
  })

  it('the request trims the check number and memo, sending null when empty or not a check', () => {
    const rows = toRows([toPay(1, 1), toPay(2, 2)])
    setChosen(rows[0], true)
    setDiscount(rows[0], 2)
    const panel = { paymentDate: '2026-03-10', bankAccountId: 4, method: 'check', firstCheck: ' 0998 ', memo: '  ' }
    expect(payRequest(rows, panel)).toEqual({
      payment_date: '2026-03-10', bank_account_id: 4, payment_method: 'check', first_check_number: '0998', memo: null,
      bills: [{ bill_id: 1, amount: 98, discount: 2 }],
    })
    expect(payRequest(rows, { ...panel, method: 'bank_transfer', memo: ' Inv 7 ' })).toMatchObject({ first_check_number: null, memo: 'Inv 7' })
  })

  it('after a run it asks to print the checks, or only says how many transfers were recorded', () => {
    const made = (check: string | null, id: number) => ({ id, check_number: check, payment_number: `VP-${id}` }) as VendorPayment
    expect(afterPayMessage([made('0998', 1), made('0999', 2)])).toEqual({ ask: true, text: '2 payments recorded. Print the 2 checks now?', checks: [1, 2] })
    expect(afterPayMessage([made(null, 1), made(null, 2)])).toEqual({ ask: false, text: '2 payments recorded.', checks: [] })
    expect(afterPayMessage([made('1', 1)]).text).toBe('1 payment recorded. Print the 1 check now?')
  })

  it.each([
    [{ check_number: '0998', printed_at: null }, ['print', 'remove']],
    [{ check_number: '0998', printed_at: '2026-03-10' }, ['print', 'void']],
    [{ check_number: null, printed_at: null }, ['remove']],
    [{ check_number: '0998', printed_at: '2026-03-10', voided_at: '2026-03-11' }, []],
  ])('a payment %o offers %o', (over, actions) => {
    expect(paymentRowActions({ id: 1, payment_number: 'VP-1', lines: [], ...over } as unknown as VendorPayment)).toEqual(actions)
  })
})

const credit = (over: Partial<VendorCredit>): VendorCredit => ({
  id: 1, credit_number: 'VC-1', vendor_id: 1, credit_date: '2026-03-01', amount: 100, applied_amount: 0, refunded_amount: 0, status: 'open', ...over,
})

describe('Vendor Credits', () => {
  it('what is left: amount less applied and refunded, 0 once void; absent amounts read as 0', () => {
    expect(creditRemaining(credit({ applied_amount: 30, refunded_amount: 10 }))).toBe(60)
    expect(creditRemaining(credit({ applied_amount: undefined, refunded_amount: null }))).toBe(100)
    expect(creditRemaining(credit({ status: 'void' }))).toBe(0)
  })

  it.each([
    ['an open credit', {}, { apply: true, refund: true, void: false }],
    ['a used-up credit', { applied_amount: 99.996 }, { apply: false, refund: false, void: false }],
    ['an unused prepayment', { is_prepayment: true }, { apply: true, refund: true, void: true }],
    ['a prepayment with some applied', { is_prepayment: true, applied_amount: 0.01 }, { apply: true, refund: true, void: false }],
    ['a refunded prepayment', { is_prepayment: true, refunded_amount: 100 }, { apply: false, refund: false, void: false }],
    ['a void prepayment', { is_prepayment: true, status: 'void' }, { apply: false, refund: false, void: false }],
  ])('%s offers %o', (_what, over, actions) => {
    expect(creditActions(credit(over as Partial<VendorCredit>))).toEqual(actions)
  })

  it('an itemised credit needs every line described with a quantity above 0; a plain one an amount above 0', () => {
    const line = { product_id: null, description: 'Widget', quantity: 2, unit_cost: 5 }
    expect(canRecordCredit(1, true, 0, [line])).toBe(true)
    expect(canRecordCredit(1, true, 0, [line, { ...line, description: ' ' }])).toBe(false)
    expect(canRecordCredit(1, true, 0, [{ ...line, quantity: 0 }])).toBe(false)
    expect(canRecordCredit(1, false, 25, [])).toBe(true)
    expect(canRecordCredit('', false, 25, [])).toBe(false)
    expect(canRecordCredit(1, false, 0, [])).toBe(false)
  })

  it('sends a credit without a number, so the books give it the next of their "VC-" series', async () => {
    const sent: string[] = []
    const invoke = vi.fn(async (_name: string, args: { credit: { credit_number: string } }) => {
      sent.push(args.credit.credit_number)
      return 9
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    await expect(issueCredit({ vendor_id: 1, credit_number: 'VC-123456' })).resolves.toBe(9)
    expect(sent).toEqual([''])

    sent.length = 0
    invoke.mockImplementation(async (_n, args) => {
      sent.push(args.credit.credit_number)
      throw 'Validation error: Amount must be above zero'
    })
    await expect(issueCredit({ vendor_id: 1 })).rejects.toBe('Validation error: Amount must be above zero')
    expect(sent).toHaveLength(1)
  })
})

const schedule = (over: Partial<RecurringBill>): RecurringBill => ({
  id: 1, name: 'Rent', vendor_id: 1, frequency: 'monthly', interval_count: 1, next_run_date: '2025-03-01', end_date: null, due_days: 30,
  is_active: true, total: 500, lines: [{ account_id: 5, description: 'Rent', quantity: 1, unit_price: 500, line_total: 500, line_order: 0 }], ...over,
})

describe('Recurring Bills', () => {
  it('a schedule past its end date has ended, is not due and offers no "Raise next"', () => {
    const ended = schedule({ next_run_date: '2025-03-01', end_date: '2025-02-28' })
    expect([scheduleEnded(ended), scheduleDue(ended, '2025-03-05'), canRaiseNext(ended)]).toEqual([true, false, false])
    const last = schedule({ next_run_date: '2025-03-01', end_date: '2025-03-01' })
    expect([scheduleEnded(last), scheduleDue(last, '2025-03-01'), canRaiseNext(last)]).toEqual([false, true, true])
    const paused = schedule({ is_active: false })
    expect([scheduleDue(paused, '2025-03-05'), canRaiseNext(paused)]).toEqual([false, false])
    expect(scheduleDue(schedule({}), '2025-02-28')).toBe(false)
  })

  it('a one-line schedule of quantity 2 is edited as "Unit price" and saves 2 × price to the cent', () => {
    const s = schedule({ lines: [{ account_id: 5, description: 'Licence', quantity: 2, unit_price: 10, line_total: 20, line_order: 0 }] })
    const copy = editCopy(s)
    expect(amountLabel(copy)).toBe('Unit price')
    expect(copy.end_date).toBe('')
    copy.lines[0].unit_price = 10.125
    const saved = scheduleForSave(copy)
    expect([saved.end_date, saved.lines[0].line_total]).toEqual([null, 20.25])
    expect(s.lines[0].unit_price).toBe(10)
    expect(amountLabel(schedule({}))).toBe('Amount')
    expect(amountLabel(schedule({ lines: [...s.lines, ...s.lines] }))).toBeNull()
  })
})

import { oneBillRun } from '../src/views/expenses/PayBillsRows'

describe("the bill list's Pay", () => {
  it('sends the Pay Bills request of the one bill: a check\'s number as the first check, else the reference as memo', () => {
    const bill = { id: 12, vendor_id: 3, vendor_name: 'Mill Flour Co', bill_number: 'MF-1223', due_date: '2027-01-10', balance_due: 40 }
    const base = { payment_date: '2027-01-04', bank_account_id: 2, amount: 39.2, discount_amount: 0.8 }
    const cases: Array<[string, string, { first_check_number: string | null; memo: string | null }]> = [
      ['check', ' 1043 ', { first_check_number: '1043', memo: null }],
      // Blank: a check written by hand, numbered by no one.
      ['check', '', { first_check_number: null, memo: null }],
      ['bank_transfer', ' ACH 778 ', { first_check_number: null, memo: 'ACH 778' }],
    ]
    for (const [method, reference, want] of cases) {
      const { rows, panel } = oneBillRun(bill, { ...base, payment_method: method, reference_number: reference })
      expect(payRequest(rows, panel), method).toEqual({
        payment_date: '2027-01-04', bank_account_id: 2, payment_method: method, ...want,
        bills: [{ bill_id: 12, amount: 39.2, discount: 0.8 }],
      })
    }
  })
})

describe('Pay Bills read again after another user\'s change', () => {
  it('keeps the tick, amount and discount of each bill still to pay, the amount at most what is left', () => {
    const bill = (id: number, balance_due: number) => ({ id, vendor_id: 1, vendor_name: 'V', bill_number: `B${id}`, due_date: '2026-03-01', balance_due }) as BillToPay
    // [before: id, chosen, amount, discount; bills read again: id, balance; after: id, chosen, amount, discount]
    const cases: Array<[Array<[number, boolean, number, number]>, Array<[number, number]>, Array<[number, boolean, number, number]>]> = [
      [[[1, true, 50, 2]], [[1, 100]], [[1, true, 50, 2]]],
      [[[1, true, 80, 0]], [[1, 30]], [[1, true, 30, 0]]],
      [[[1, true, 50, 0], [2, true, 10, 0]], [[2, 10], [3, 5]], [[2, true, 10, 0], [3, false, 0, 0]]],
    ]
    for (const [before, read, after] of cases) {
      const rows = before.map(([id, chosen, amount, discount]) => ({ bill: bill(id, 100), chosen, amount, discount }))
      const kept = rowsKept(rows, read.map(([id, b]) => bill(id, b)))
      expect(kept.map((r) => [r.bill.id, r.chosen, r.amount, r.discount]), JSON.stringify(before)).toEqual(after)
    }
  })
})
