import { describe, expect, it } from 'vitest'
import { lineTaxRule } from '../src/composables/lineTaxRate'
import { blankItemLine, itemTotals, pickItem, sentItemLine, type ItemLine, type TaxRateRow } from '../src/views/receivables/itemLines'
import {
  canVoidReceipt, depositedText, newReceiptForm, receiptForSave, receiptSummary, receiptValid, revenueAccounts, type SalesReceiptRow,
} from '../src/views/receivables/salesReceipts'
import {
  applyOldestFirst, creditUses, paymentFigures, paymentForSave, paymentNotes, paymentValid, recordButtonLabel, spreadPayment,
  toggleRow, usableCredits, rowsKept, initialDepositTarget, paidTail, canReturnCheck, type CustomerCreditRow, type OpenInvoice, type PaymentState,
  type ReceivedPaymentRow,
} from '../src/views/receivables/receivePayment'
import { canVoidCredit, creditActions, creditForSave, creditRemaining, newCreditForm, type CreditListRow } from '../src/views/receivables/customerCredits'
import {
  calendarYear, donorFooter, emailGivingAllQuestion, givingBatchFileName, givingFileName, lastMonth, shownStatementRows, statementsFileName, thisMonth,
  withRouteCustomer,
  type StatementCustomer,
} from '../src/views/receivables/statements'
import { customerFromQuery } from '../src/views/receivables/routeCustomer'

const rates: TaxRateRow[] = [
  { id: 1, name: 'State 8.25%', rate: 8.25, is_default: true, is_active: true },
  { id: 2, name: 'Old', rate: 5, is_default: false, is_active: false },
]
const line = (over: Partial<ItemLine>): ItemLine => ({ ...blankItemLine(), ...over })
// A customer without a rate of their own: the chain's rate is the default.
const rule = lineTaxRule(null, null, rates)

describe('itemized totals', () => {
  it.each([
    ['2 × 9.99 at 8.25 % and 1 × 5.00 untaxed', [line({ quantity: 2, unit_price: 9.99, tax_rate_id: 1 }), line({ quantity: 1, unit_price: 5 })], [24.98, 1.65, 26.63]],
    ['text that is no number counts as 0', [line({ quantity: 'abc', unit_price: 10, tax_rate_id: 1 }), line({ quantity: '3', unit_price: '1.10' })], [3.3, 0, 3.3]],
    ['per-line rounding before the sum', [line({ quantity: 1, unit_price: 0.333, tax_rate_id: 1 }), line({ quantity: 1, unit_price: 0.333, tax_rate_id: 1 })], [0.66, 0.06, 0.72]],
    ['no lines', [], [0, 0, 0]],
  ])('%s', (_name, lines, [subtotal, tax, total]) => {
    expect(itemTotals(lines as ItemLine[], rule)).toEqual({ subtotal, tax, total })
  })

  // The commands price each line by the rule and read no tax from the form: the totals shown are the ones stored.
  it.each<[string, { tax_rate_id?: number | null; tax_exempt?: boolean } | null, number | null, [number, number, number]]>([
    ['a tax-exempt customer is charged no tax on a line given a rate', { tax_rate_id: 1, tax_exempt: true }, 1, [19.98, 0, 19.98]],
    ['a retired rate on a line gives way to the chain\'s', null, 2, [19.98, 1.65, 21.63]],
    ['a rate that is gone gives way to the chain\'s', null, 99, [19.98, 1.65, 21.63]],
    ['no rate: untaxed', null, null, [19.98, 0, 19.98]],
  ])('%s', (_name, customer, rateId, [subtotal, tax, total]) => {
    const lines = [line({ quantity: 2, unit_price: 9.99, tax_rate_id: rateId })]
    expect(itemTotals(lines, lineTaxRule(null, customer, rates))).toEqual({ subtotal, tax, total })
  })

  it('picking a product sets name, price and the default rate when taxable; a service keeps the rate', () => {
    const products = [
      { id: 4, name: 'Mug', unit_price: 9.99, is_taxable: true, track_inventory: true },
      { id: 5, name: 'Gift card', unit_price: 25, is_taxable: false, track_inventory: false },
    ]
    const services = [{ id: 7, name: 'Gift wrap', default_price: 3 }]
    const l = line({ item: 'p:4' })
    l.restock = false
    pickItem(l, products, services, rule)
    expect([l.description, l.unit_price, l.tax_rate_id, l.restock]).toEqual(['Mug', 9.99, 1, true])
    l.item = 's:7'
    pickItem(l, products, services, rule)
    expect([l.description, l.unit_price, l.tax_rate_id, l.restock]).toEqual(['Gift wrap', 3, 1, false])
    l.item = 'p:5'
    pickItem(l, products, services, rule)
    expect([l.tax_rate_id, l.restock]).toEqual([null, false])
    expect(sentItemLine({ ...l, description: '  Card ', quantity: '2' })).toEqual({
      product_id: 5, service_id: null, description: 'Card', quantity: 2, unit_price: 25, tax_rate_id: null,
    })
  })
})

describe('sales receipts', () => {
  it('validity: customer and income account, then a positive amount or complete lines with a total', () => {
    const f = newReceiptForm('2026-03-15')
    const cases: [Partial<typeof f>, boolean][] = [
      [{ amount: 50 }, false],
      [{ customer_id: 3, amount: 50 }, false],
      [{ customer_id: 3, income_account_id: 12, amount: 50 }, true],
      [{ customer_id: 3, income_account_id: 12, amount: 0 }, false],
      [{ customer_id: 3, income_account_id: 12, itemized: true, lines: [] }, false],
      [{ customer_id: 3, income_account_id: 12, itemized: true, lines: [line({ description: ' ', unit_price: 5 })] }, false],
      [{ customer_id: 3, income_account_id: 12, itemized: true, lines: [line({ description: 'X', quantity: 0, unit_price: 5 })] }, false],
      [{ customer_id: 3, income_account_id: 12, itemized: true, lines: [line({ description: 'X', unit_price: 0 })] }, false],
      [{ customer_id: 3, income_account_id: 12, itemized: true, lines: [line({ description: 'X', unit_price: 5 })] }, true],
    ]
    for (const [over, valid] of cases) expect(receiptValid({ ...f, ...over }, rule), JSON.stringify(over)).toBe(valid)
  })

  it('the receipt sent: total of the lines, form class on each line, nulls for empty texts and undeposited funds', () => {
    const f = { ...newReceiptForm('2026-03-15'), customer_id: 3, income_account_id: 12, class_id: 9, itemized: true, amount: 999,
      lines: [line({ item: 'p:4', description: ' Mug ', quantity: 2, unit_price: 9.99, tax_rate_id: 1 }), line({ description: 'Wrap', unit_price: 5 })] }
    const sent = receiptForSave(f, rule)
    expect(sent).toMatchObject({ amount: 26.63, reference_number: null, memo: null, bank_account_id: null, class_id: 9 })
    expect(sent.lines.map((l) => [l.product_id, l.description, l.class_id])).toEqual([[4, 'Mug', 9], [null, 'Wrap', 9]])
    expect(receiptForSave({ ...f, itemized: false, amount: '50', deposit_to: '6' }, rule)).toMatchObject({ amount: 50, lines: [], bank_account_id: 6 })
  })

  it.each([
    ['blank: not stated', '', null],
    ['white space: not stated', '  ', null],
    ['a stated nothing', '0', 0],
    ['a dinner of 60', '60', 60],
    ['rounded to the cent', '12.345', 12.35],
  ])('the value given in return sent: %s', (_name, typed, sent) => {
    const f = { ...newReceiptForm('2026-05-04'), customer_id: 3, income_account_id: 12, amount: 600, goods_in_return: typed }
    expect(receiptForSave(f, rule).goods_services_value).toBe(sent)
  })

  it('revenue accounts by category, else account types 12 and 13', () => {
    const accounts = [
      { id: 1, name: 'Sales', category: 'revenue' }, { id: 2, name: 'Rent', category: 'expense' },
      { id: 3, name: 'Other', category: null, account_type_id: 13 }, { id: 4, name: 'Cash', account_type_id: 1 },
    ]
    expect(revenueAccounts(accounts).map((a) => a.id)).toEqual([1, 3])
  })

  it('list texts: deposited column, void offer and the summary without voided amounts', () => {
    const r = (over: Partial<SalesReceiptRow>): SalesReceiptRow => ({ id: 1, receipt_number: 'SR-1000', receipt_date: '2026-03-01', customer_id: 1, amount: 26.63, ...over })
    const rows = [r({}), r({ id: 2, amount: 50, voided_at: '2026-03-02' }), r({ id: 3, amount: 10, deposit_id: 4, deposit_number: 'DEP-1' }), r({ id: 4, amount: 5, bank_account_name: 'Checking' })]
    expect(rows.map(depositedText)).toEqual(['Waiting for deposit', 'Voided', 'DEP-1', 'Checking'])
    expect(rows.map(canVoidReceipt)).toEqual([true, false, false, true])
    expect(receiptSummary(rows.slice(0, 2))).toBe('2 receipts · $26.63')
    expect(receiptSummary(rows.slice(0, 1))).toBe('1 receipt · $26.63')
  })
})

const inv = (id: number, balance: number, over: Partial<OpenInvoice> = {}): OpenInvoice => ({
  id, invoice_number: `INV-${id}`, invoice_date: '2026-01-01', due_date: '2026-02-01', total: balance, balance_due: balance, ...over,
})
const credit = (id: number, amount: number, over: Partial<CustomerCreditRow> = {}): CustomerCreditRow => ({
  id, credit_number: `CC-${id}`, credit_date: '2026-01-05', amount, applied_amount: 0, refunded_amount: 0, status: 'open', ...over,
})
function paymentState(amount: number, invoices: OpenInvoice[], credits: CustomerCreditRow[] = [], uses: number[] = []): PaymentState {
  const state: PaymentState = {
    amount, manual: false, rows: invoices.map((invoice) => ({ invoice, payment: 0 })),
    credits: usableCredits(credits).map((c, i) => ({ ...c, use: uses[i] ?? 0 })),
  }
  spreadPayment(state)
  return state
}
const payments = (s: PaymentState) => s.rows.map((r) => r.payment)

describe('receive payment', () => {
  it.each([
    ['500 over 300 and 400', 500, [inv(1, 300), inv(2, 400)], [], [], [300, 200], 0, []],
    ['1000 over 300 and 400 keeps 300', 1000, [inv(1, 300), inv(2, 400)], [], [], [300, 400], 300,
      ['$300.00 is kept as a credit on their account. Apply it to a later invoice, or refund it, under Customer Credits.']],
    ['a 100 credit lands on the first, 500 pays 200 and 300', 500, [inv(1, 300), inv(2, 400)], [credit(8, 100)], [100], [200, 300], 0, []],
    ['a foreign-currency invoice gets no money and no credit', 500, [inv(1, 200, { foreign_currency: 'EUR' }), inv(2, 400)], [credit(8, 50)], [50], [0, 350], 150,
      ['$150.00 is kept as a credit on their account. Apply it to a later invoice, or refund it, under Customer Credits.']],
    ['150 credit against one invoice of 100', 0, [inv(1, 100)], [credit(8, 150)], [150], [0], 0,
      ["The invoices can't take all the credit chosen — $50.00 has nowhere to go."]],
  ])('%s', (_name, amount, invoices, credits, uses, want, leftOver, notes) => {
    const s = paymentState(amount as number, invoices as OpenInvoice[], credits as CustomerCreditRow[], uses as number[])
    expect(payments(s)).toEqual(want)
    expect(paymentFigures(s).leftOver).toBe(leftOver)
    expect(paymentNotes(s)).toEqual(notes)
  })

  it('the 150-credit case cannot be recorded; credit alone reads "Apply Credit" and sends its uses', () => {
    expect(paymentValid(paymentState(0, [inv(1, 100)], [credit(8, 150)], [150]), true)).toBe(false)
    const s = paymentState(0, [inv(1, 100), inv(2, 80)], [credit(8, 50)], [50])
    expect(recordButtonLabel(s.amount)).toBe('Apply Credit')
    expect(recordButtonLabel('12.5')).toBe('Record Payment')
    expect(paymentValid(s, true)).toBe(true)
    expect(paymentValid(s, false)).toBe(false)
    expect(creditUses(s)).toEqual([{ credit_id: 8, invoice_id: 1, amount: 50 }])
  })

  it('credit uses follow the placement across credits and invoices, oldest credit first', () => {
    const credits = [credit(8, 70, { credit_date: '2026-02-01' }), credit(9, 60, { credit_date: '2026-01-01', applied_amount: 10 }),
      credit(10, 40, { is_write_off: true }), credit(11, 30, { status: 'void' })]
    const s = paymentState(0, [inv(1, 80), inv(2, 100)], credits, [50, 70])
    expect(s.credits.map((c) => [c.credit.id, c.available])).toEqual([[9, 50], [8, 70]])
    expect(creditUses(s)).toEqual([
      { credit_id: 9, invoice_id: 1, amount: 50 },
      { credit_id: 8, invoice_id: 1, amount: 30 },
      { credit_id: 8, invoice_id: 2, amount: 40 },
    ])
  })

  it('ticking an unticked 250 row with 100 received raises the amount received; unticking sets 0', () => {
    const s = paymentState(100, [inv(1, 100), inv(2, 250)])
    expect(payments(s)).toEqual([100, 0])
    toggleRow(s, s.rows[1])
    expect([payments(s), s.amount, s.manual]).toEqual([[100, 250], 350, true])
    toggleRow(s, s.rows[0])
    s.amount = 500
    spreadPayment(s) // manual: no spreading
    expect(payments(s)).toEqual([0, 250])
    applyOldestFirst(s)
    expect([payments(s), s.manual]).toEqual([[100, 250], false])
  })

  it('a foreign-currency row cannot be ticked; an overpaid row or an over-used credit blocks recording', () => {
    const s = paymentState(100, [inv(1, 100, { foreign_currency: 'CAD' }), inv(2, 100)])
    toggleRow(s, s.rows[0])
    expect([payments(s), s.manual]).toEqual([[0, 100], false])
    s.rows[1].payment = 120
    s.amount = 120
    expect(paymentValid(s, true)).toBe(false)
    const c = paymentState(0, [inv(1, 100)], [credit(8, 40)], [45])
    expect(paymentValid(c, true)).toBe(false)
    const under = paymentState(100, [inv(1, 300)])
    under.rows[0].payment = 150
    expect([paymentValid(under, true), paymentNotes(under)]).toEqual([false, ['The invoices take more than was received. Lower a payment, or raise the amount received.']])
  })

  it('the payment sent: deposit target, trimmed texts and applications above 0', () => {
    const s = paymentState(500, [inv(1, 300), inv(2, 400), inv(3, 50)])
    const head = { customer_id: 4, payment_date: '2026-03-15', amount: 500, payment_method: 'check', reference_number: ' 2041 ', notes: ' ', deposit_to: 'undeposited' }
    expect(paymentForSave(head, s)).toEqual({
      customer_id: 4, payment_date: '2026-03-15', amount: 500, payment_method: 'check', reference_number: '2041', bank_account_id: null,
      to_undeposited_funds: true, notes: null, applications: [{ invoice_id: 1, amount: 300 }, { invoice_id: 2, amount: 200 }], credit_uses: [],
    })
    expect(paymentForSave({ ...head, deposit_to: 'default' }, s)).toMatchObject({ bank_account_id: null, to_undeposited_funds: false })
    expect(paymentForSave({ ...head, deposit_to: '7' }, s)).toMatchObject({ bank_account_id: 7, to_undeposited_funds: false })
  })

  it.each([
    ['undeposited', [3], 'undeposited'], ['default', [], 'default'], ['3', [3, 4], '3'], ['9', [3, 4], '3'], [null, [], 'default'],
  ])('stored deposit target %s with accounts %j gives %s', (stored, ids, want) => {
    expect(initialDepositTarget(stored as string | null, ids as number[])).toBe(want)
  })

  it('received payments: the Paid tail and the returned-check offer', () => {
    const p = (over: Partial<ReceivedPaymentRow>): ReceivedPaymentRow => ({
      id: 1, receipt_number: 'PMT-1000', payment_date: '2026-03-15', customer_name: 'Ann', amount: 500, lines: [],
      unapplied_amount: 0, credit_remaining: 0, to_undeposited_funds: true, ...over,
    })
    expect(paidTail(p({ unapplied_amount: 300, credit_remaining: 300 }))).toEqual(['$300.00 on account', 'Waiting in Undeposited Funds'])
    expect(paidTail(p({ unapplied_amount: 300, credit_remaining: 100, deposit_id: 2, deposit_number: 'DEP-3' }))).toEqual(['$300.00 on account ($100.00 still unused)', 'Deposited in DEP-3'])
    expect(paidTail(p({ bounced_at: '2026-03-20', deposit_number: 'DEP-3' }))).toEqual(['Returned by the bank Mar 20, 2026'])
    expect([p({}), p({ deposit_id: 2 }), p({ to_undeposited_funds: false }), p({ bounced_at: 'x', deposit_id: 2 })].map(canReturnCheck)).toEqual([false, true, true, false])
  })
})

describe('customer credits', () => {
  const c = (over: Partial<CreditListRow>): CreditListRow => ({ id: 1, credit_number: 'CC-1', customer_id: 1, credit_date: '2026-03-01', amount: 100, applied_amount: 0, refunded_amount: 0, status: 'open', ...over })
  it.each([
    ['open', c({}), 100, { apply: true, refund: true, pdf: true, email: true, void: true }],
    ['partly applied: refund the rest, no void', c({ applied_amount: 40 }), 60, { apply: true, refund: true, pdf: true, email: true, void: false }],
    ['write-off: no pdf, email or void', c({ is_write_off: true }), 100, { apply: true, refund: true, pdf: false, email: false, void: false }],
    ['void', c({ status: 'void' }), 0, { apply: false, refund: false, pdf: true, email: false, void: false }],
    ['voided_at set', c({ voided_at: '2026-03-02', status: 'applied' }), 0, { apply: false, refund: false, pdf: true, email: false, void: false }],
  ])('%s', (_name, credit, remaining, actions) => {
    expect(creditRemaining(credit)).toBe(remaining)
    expect(creditActions(credit)).toEqual(actions)
    expect(canVoidCredit(credit)).toBe(actions.void)
  })

  it('the credit sent: its number (blank: the books number it), restock only on ticked product lines, null notes', () => {
    expect(creditForSave(newCreditForm('2026-03-15', 7), rule).credit_number).toBe('')
    const f = { ...newCreditForm('2026-03-15', 7), itemized: true,
      lines: [{ ...line({ item: 'p:4', description: 'Mug', unit_price: 10, tax_rate_id: 1 }), restock: true },
        { ...line({ item: 's:2', description: 'Fee', unit_price: 5 }), restock: true }] }
    const sent = creditForSave(f, rule, 'CC-000001')
    expect(sent).toMatchObject({ credit_number: 'CC-000001', customer_id: 7, amount: 15.83, notes: null, income_account_id: null })
    expect(sent.lines.map((l) => l.restock)).toEqual([true, false])
  })
})

describe('statements and giving statements', () => {
  it.each([
    ['2026-03-15', ['2026-02-01', '2026-02-28'], ['2026-03-01', '2026-03-15']],
    ['2026-01-31', ['2025-12-01', '2025-12-31'], ['2026-01-01', '2026-01-31']],
    ['2024-03-01', ['2024-02-01', '2024-02-29'], ['2024-03-01', '2024-03-01']],
  ])('period buttons on %s', (today, last, current) => {
    expect(lastMonth(today)).toEqual({ from: last[0], to: last[1] })
    expect(thisMonth(today)).toEqual({ from: current[0], to: current[1] })
  })

  it('this year and last year', () => {
    expect(calendarYear('2026-03-15')).toEqual({ from: '2026-01-01', to: '2026-12-31' })
    expect(calendarYear('2026-03-15', -1)).toEqual({ from: '2025-01-01', to: '2025-12-31' })
  })

  it('only customers who owe: above 0.005, the route customer alone when named', () => {
    const row = (id: number, closing: number): StatementCustomer => ({ customer_id: id, customer_name: `C${id}`, opening_balance: 0, activity: 1, past_due_30: 0, closing_balance: closing })
    const rows = [row(1, 0.005), row(2, 0.006), row(3, -20), row(7, 0)]
    expect(shownStatementRows(rows, null, true).map((r) => r.customer_id)).toEqual([2])
    expect(shownStatementRows(rows, null, false).map((r) => r.customer_id)).toEqual([1, 2, 3, 7])
    expect(shownStatementRows(rows, 7, false).map((r) => r.customer_id)).toEqual([7])
    expect(statementsFileName([rows[0]], '2026-02-28')).toBe('Statement-C1-2026-02-28.pdf')
    expect(statementsFileName(rows, '2026-02-28')).toBe('Statements-2026-02-28.pdf')
  })

  it("the route's customer without activity is shown at its statement's zero balance", () => {
    const listed: StatementCustomer = { customer_id: 2, customer_name: 'Owes', opening_balance: 5, activity: 1, past_due_30: 0, closing_balance: 5 }
    const quiet = {
      customer_id: 9, customer_name: 'Quiet Co', email: 'q@example.com', opening_balance: 0, closing_balance: 0, lines: [],
      aging: { days_31_60: 0, days_61_90: 0, over_90: 0 },
    }
    const rows = withRouteCustomer([listed], quiet)
    expect(shownStatementRows(rows, 9, false)).toEqual([
      { customer_id: 9, customer_name: 'Quiet Co', email: 'q@example.com', opening_balance: 0, activity: 0, past_due_30: 0, closing_balance: 0 },
    ])
    // A listed customer keeps its own row; a statement that failed adds none.
    expect(withRouteCustomer([listed], { ...quiet, customer_id: 2 })).toEqual([listed])
    expect(withRouteCustomer([listed], null)).toEqual([listed])
    const late = withRouteCustomer([], { ...quiet, aging: { days_31_60: 10.004, days_61_90: 0, over_90: 5.003 } })
    expect(late[0].past_due_30).toBe(15.01)
    // A statement in the customer's own currency gives its row that currency.
    const euros = withRouteCustomer([], { ...quiet, closing_balance: 500, currency_code: 'EUR' })
    expect(euros[0].currency_code).toBe('EUR')
    expect(euros[0].closing_balance).toBe(500)
  })

  it.each([
    ["O'Brien & Sons, Inc.", 'Giving-O-Brien-Sons-Inc--Jan-1-2026-to-Dec-31-2026.pdf'],
    ['Ann Lee', 'Giving-Ann-Lee-Jan-1-2026-to-Dec-31-2026.pdf'],
    ['Zoë  Müller', 'Giving-Zo-M-ller-Jan-1-2026-to-Dec-31-2026.pdf'],
  ])('giving file name for %s', (name, want) => {
    expect(givingFileName(name, '2026-01-01', '2026-12-31')).toBe(want)
  })

  it('names a batch of giving statements by its days as the screens write them', () => {
    expect(givingBatchFileName('2026-01-01', '2026-12-31')).toBe('Giving-Statements-Jan-1-2026-to-Dec-31-2026.pdf')
  })

  it('batch texts and the donors footer', () => {
    expect(emailGivingAllQuestion(1, 0, 'A', 'B')).toBe('Email 1 statement for A to B?')
    expect(emailGivingAllQuestion(3, 2, 'A', 'B')).toBe('Email 3 statements for A to B? 2 donors have no email address and will be listed to print.')
    expect(emailGivingAllQuestion(2, 1, 'A', 'B')).toBe('Email 2 statements for A to B? 1 donor has no email address and will be listed to print.')
    expect(donorFooter([{ customer_id: 1, customer_name: 'A', gift_count: 2, total: 0.1 }, { customer_id: 2, customer_name: 'B', gift_count: 1, total: 0.2 }]))
      .toEqual({ label: '2 donors', gifts: 3, total: 0.3 })
  })
})

describe('the customer a page is opened for', () => {
  it.each([
    ['a whole number above 0', { customer: '42' }, 42],
    ['no ?customer=', {}, null],
    ['empty', { customer: '' }, null],
    ['0', { customer: '0' }, null],
    ['a fraction', { customer: '1.5' }, null],
    ['no number', { customer: 'abc' }, null],
    ['negative', { customer: '-3' }, null],
  ])('%s', (_name, query, expected) => {
    expect(customerFromQuery(query)).toBe(expected)
  })
})

describe('Receive Payment read again after another user\'s change', () => {
  it('keeps what was typed on each invoice still open, at most what is left of it', () => {
    const inv = (id: number, balance_due: number) => ({ id, invoice_number: `I${id}`, invoice_date: '2026-03-01', due_date: '2026-03-31', total: 100, balance_due }) as OpenInvoice
    // [typed: id, payment; read again: id, balance; kept: id, payment]
    const cases: Array<[Array<[number, number | string]>, Array<[number, number]>, Array<[number, number | string]>]> = [
      [[[1, 40]], [[1, 100]], [[1, 40]]],
      [[[1, 90]], [[1, 25]], [[1, 25]]],
      [[[1, 40], [2, 5]], [[2, 60], [3, 10]], [[2, 5], [3, 0]]],
      [[[1, '']], [[1, 100]], [[1, '']]],
    ]
    for (const [typed, read, kept] of cases) {
      const rows = typed.map(([id, payment]) => ({ invoice: inv(id, 100), payment }))
      expect(rowsKept(rows, read.map(([id, b]) => inv(id, b))).map((r) => [r.invoice.id, r.payment]), JSON.stringify(typed)).toEqual(kept)
    }
  })
})
