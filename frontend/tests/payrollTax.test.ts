import { describe, expect, it } from 'vitest'
import {
  depositSettingsForSave, form940Lines, isOwed, localRate, maskSsn, nextBracketMin, nextWeekday, paidFromText, percentToFraction, periodRange,
  bookedTotalNote, nextDueReturnPeriod, quarterOf, routingValid, scheduleDays, showFractions, showTaxLine, STATE_CHOICES, stateAmount, stateRate, tableFileReader,
  openingW2Year, taxTypeLabel, yearChoices, lineDue, paymentKindText, type LocalLiabilityLine, type StateLiabilityLine,
} from '../src/stores/payrollTax'

describe('direct deposit rules', () => {
  it.each([
    ['', true], ['021000021', true], ['1234-5678-0', true], ['1234-5678-1', false], ['0210-0002-1', true], ['021000022', false], ['02100002', false], ['0210000210', false],
  ])('routing %j valid: %s', (text, valid) => {
    expect(routingValid(text)).toBe(valid)
  })
  it('judges a routing number typed with dashes by its nine digits', () => {
    expect(routingValid('1234-5678-0')).toBe(routingValid('123456780'))
  })
  it.each([['', null], ['   ', null], [' 123456789 ', '123456789']])('sends a typed offset account %j as %j (empty keeps the stored one)', (typed, sent) => {
    expect(depositSettingsForSave({ balanced: true, offset_routing: '021000021' }, typed)).toEqual({ balanced: true, offset_routing: '021000021', offset_account: sent })
  })
  it.each([
    ['2026-12-17', '2026-12-18'], // Thursday → Friday
    ['2026-12-18', '2026-12-21'], // Friday → Monday
    ['2026-12-19', '2026-12-21'], // Saturday → Monday
    ['2026-12-20', '2026-12-21'], // Sunday → Monday
    ['2028-02-28', '2028-02-29'],
  ])('the prenote date after %s is %s', (today, next) => {
    expect(nextWeekday(today)).toBe(next)
  })
})

describe('tax liability rules', () => {
  it.each([
    ['year', '2028-01-01', '2028-12-31'],
    ['q1', '2028-01-01', '2028-03-31'],
    ['q4', '2028-10-01', '2028-12-31'],
    ['m2', '2028-02-01', '2028-02-29'],
    ['m11', '2028-11-01', '2028-11-30'],
  ])('period %s of 2028 runs %s to %s', (choice, start, end) => {
    expect(periodRange(2028, choice)).toEqual({ start, end })
  })
  it('offers the current year and four before it; the quarter from the month', () => {
    expect(yearChoices('2026-03-05')).toEqual([2026, 2025, 2024, 2023, 2022])
    expect([quarterOf('2026-01-31'), quarterOf('2026-03-31'), quarterOf('2026-04-01'), quarterOf('2026-12-01')]).toEqual([1, 1, 2, 4])
  })

  it('opens the tax screens on the returns next due: in a quarter\'s first month the quarter before', () => {
    const cases: Array<[string, { year: number; quarter: number }]> = [
      ['2027-01-01', { year: 2026, quarter: 4 }],  // 2026's fourth-quarter 941, its 940 and W-2s fall due in January
      ['2027-01-31', { year: 2026, quarter: 4 }],
      ['2027-02-01', { year: 2027, quarter: 1 }],
      ['2027-03-31', { year: 2027, quarter: 1 }],
      ['2027-04-15', { year: 2027, quarter: 1 }],
      ['2027-05-01', { year: 2027, quarter: 2 }],
      ['2027-07-31', { year: 2027, quarter: 2 }],
      ['2027-10-01', { year: 2027, quarter: 3 }],
      ['2027-12-31', { year: 2027, quarter: 4 }],
    ]
    for (const [day, want] of cases) expect(nextDueReturnPeriod(day), day).toEqual(want)
  })
  it.each([[0.004, false], [0.005, false], [0.006, true], [null, false], [10, true]])('owed %s counts as owed: %s', (owed, shown) => {
    expect(isOwed(owed)).toBe(shown)
  })
  it('labels tax types, unknown ones as they are', () => {
    expect(taxTypeLabel('suta')).toBe('State Unemployment')
    expect(taxTypeLabel('retirement_plan')).toBe('Retirement plan')
    expect(taxTypeLabel('city_levy')).toBe('city_levy')
  })
  // Q3 of the NJ company whose employee moved to Louisville, KY, after KY's SUTA was paid.
  const states: StateLiabilityLine[] = [
    { state_code: 'KY', employee_state_tax: 111.2, employee_county_tax: 0, suta: 86.4, total: 197.6, paid_withholding: 0, paid_suta: 86.4, owed: 111.2 },
    { state_code: 'NJ', employee_state_tax: 264.45, employee_county_tax: 0, suta: 32, total: 296.45, paid_withholding: 300, paid_suta: 0, owed: -3.55 },
  ]
  const locals: LocalLiabilityLine[] = [
    { local_tax_id: 4, tax_name: 'Louisville Metro Occupational', is_employer_paid: false, taxable_wages: 3200, tax: 70.4, paid: 0, owed: 70.4 },
  ]
  it('offers what is still due of each state and local authority', () => {
    const cases: Array<[string, string, { state_code?: string; local_tax_id?: number }, number | null]> = [
      ['KY withholding', 'state_withholding', { state_code: 'KY' }, 111.2],
      ['KY SUTA, paid', 'suta', { state_code: 'KY' }, 0],
      ['NJ overpaid withholding', 'state_withholding', { state_code: 'NJ' }, 0],
      ['NJ SUTA', 'suta', { state_code: 'NJ' }, 32],
      ['a state with no pay', 'suta', { state_code: 'PA' }, null],
      ['Louisville', 'local_tax', { local_tax_id: 4 }, 70.4],
      ['another local tax', 'local_tax', { local_tax_id: 5 }, null],
      ['a federal deposit', 'federal_941', {}, null],
      ['no state named, two states paid', 'state_withholding', {}, null],
    ]
    for (const [name, type, payee, due] of cases) expect(lineDue(type, payee, states, locals), name).toBe(due)
    expect(lineDue('state_withholding', {}, [states[0]], locals), 'no state named, one state paid').toBe(111.2)
  })
  it('names whom a payment was paid to', () => {
    expect(paymentKindText({ tax_type: 'suta', state_code: 'KY' }, locals)).toBe('State Unemployment — KY')
    expect(paymentKindText({ tax_type: 'local_tax', local_tax_id: 4 }, locals)).toBe('Local Tax — Louisville Metro Occupational')
    expect(paymentKindText({ tax_type: 'local_tax', local_tax_id: 9 }, [])).toBe('Local Tax — local tax 9')
    expect(paymentKindText({ tax_type: 'state_withholding' }, locals)).toBe('State Withholding')
  })
  it('shows where a payment came from', () => {
    const accounts = [{ id: 3, name: 'Operating' }]
    expect(paidFromText({ bank_account_id: null, journal_entry_id: null }, accounts)).toBe('Not posted')
    expect(paidFromText({ bank_account_id: 3, journal_entry_id: 9 }, accounts)).toBe('Operating')
    expect(paidFromText({ bank_account_id: 8, journal_entry_id: 9 }, accounts)).toBe('Bank')
  })
})

describe('tax form display rules', () => {
  it('shows the Form 940 lines as the program worked them, without working them again', () => {
    const reply = {
      total_payments: 42302, exempt_payments: 0, excess_payments: 21302, subtotal: 21302, taxable_futa_wages: 21000,
      futa_tax: 126, total_futa_after: 126, quarterly_futa: [114.7, 11.3],
    }
    expect(form940Lines(reply)).toEqual({
      line3: 42302, line4: 0, line5: 21302, line6: 21302, line7: 21000, line8: 126, line12: 126, quarters: [114.7, 11.3, 0, 0],
    })
    expect(form940Lines(null)).toEqual({ line3: 0, line4: 0, line5: 0, line6: 0, line7: 0, line8: 0, line12: 0, quarters: [0, 0, 0, 0] })
  })
  it.each([[0.004, false], [-0.004, false], [0.005, true], [-0.01, true], [0, false]])('the fractions line at %s shows: %s', (a, shown) => {
    expect(showFractions(a)).toBe(shown)
  })
  it('says the booked figure as such beside the form\'s one total', () => {
    expect(bookedTotalNote(25299.16, 25299.16, 'line 12')).toBe("The same as the form's total (line 12).")
    const note = bookedTotalNote(25299.16, 25299.21, 'line 12')
    expect(note.startsWith("The form's total (line 12) is $25,299.16: $0.05 less, ")).toBe(true)
    expect(note.endsWith("File the form's total.")).toBe(true)
    expect(bookedTotalNote(4182.10, 4182.04, 'line 12')).toContain('$0.06 more')
  })
  it('hides 5d at 0 and shows it above', () => {
    expect([showTaxLine(0), showTaxLine(undefined), showTaxLine(0.01)]).toEqual([false, false, true])
  })
  it('lists only the pay days of a Schedule B month', () => {
    const days = Array(31).fill(0)
    days[2] = 120.5
    days[16] = 99
    expect(scheduleDays(days)).toEqual([[3, 120.5], [17, 99]])
  })
  it.each([[null, 'XXX-XX-XXXX'], ['', 'XXX-XX-XXXX'], ['123-45-6789', 'XXX-XX-6789'], ['6789', 'XXX-XX-6789'], ['789', '789']])('masks SSN %j as %s', (ssn, shown) => {
    expect(maskSsn(ssn)).toBe(shown)
  })
})

describe('state and local tax tables', () => {
  it('offers 51 states, the District of Columbia last', () => {
    expect(STATE_CHOICES).toHaveLength(51)
    expect(STATE_CHOICES[0]).toEqual(['AL', 'Alabama'])
    expect(STATE_CHOICES[50]).toEqual(['DC', 'District of Columbia'])
  })
  it('shows state rates with two decimals and amounts without forced cents', () => {
    expect([stateRate(0.035), stateRate(null), stateRate(0.0495)]).toEqual(['3.50%', '-', '4.95%'])
    expect([stateAmount(3000), stateAmount(1234.5), stateAmount(undefined)]).toEqual(['$3,000', '$1,234.5', '-'])
  })
  it.each([[3.8, 0.038], ['3.8', 0.038], ['', 0], [null, 0], ['abc', null], [Number.NaN, null], [Infinity, null], ['0.125', 0.00125]])(
    'takes a typed rate %j as the fraction %s', (typed, fraction) => {
      expect(percentToFraction(typed)).toBe(fraction)
    })
  it('lists a 3.8 % local tax as 3.800%', () => {
    expect(localRate(percentToFraction('3.8'))).toBe('3.800%')
    expect(localRate(0.00125)).toBe('0.125%')
  })
  it('starts a new bracket at the last maximum', () => {
    expect(nextBracketMin([])).toBe(0)
    expect(nextBracketMin([{ max_income: 10000 }])).toBe(10000)
    expect(nextBracketMin([{ max_income: null }])).toBe(0)
  })
  it.each([['table.csv', 'csv'], ['TABLE.XLSX', 'excel'], ['a.xls', 'excel'], ['b.ods', 'excel'], ['Rates.PDF', 'pdf'], ['notes.txt', null]])(
    'reads %s with the %s reader', (name, reader) => {
      expect(tableFileReader(name)).toBe(reader)
    })
})

describe('the year the W-2 page opens on', () => {
  const years = [2026, 2025, 2024, 2023, 2022]
  it.each([
    // years with pay, years whose report fails, the year opened, its report read once
    [[2026], [], 2026],
    [[2026, 2025], [], 2026],
    [[2024, 2022], [], 2024], // December 2026 of a company paid only in 2024 and before
    [[], [], 2025], // nothing paid: the year before this one, as ever
    [[2024], [2025], 2025], // a failed read is shown, not skipped
  ] as const)('pay in %j, failing %j: opens %i', async (paid, failing, expected) => {
    const asked: number[] = []
    const found = await openingW2Year(years, async (y) => {
      asked.push(y)
      if ((failing as readonly number[]).includes(y)) throw new Error('unreadable')
      return { employees: (paid as readonly number[]).includes(y) ? [{ employee_id: 1 }] : [] }
    })
    expect(found.year).toBe(expected)
    expect(found.failed).toBe((failing as readonly number[]).includes(expected))
    expect(new Set(asked).size).toBe(asked.length)
    if (!found.failed) expect(found.report?.employees.length).toBe((paid as readonly number[]).includes(expected) ? 1 : 0)
  })
})
