import { describe, expect, it } from 'vitest'
import {
  certificateState, employeeErrors, employeeForSave, failureWithReason, monthlyPayrollNote, newEmployee, payPreview, rosterFigures, routingNumberOk,
  stateFilingStatuses, type Employee, type StateCertificate, namesOutsideFiles, nameFitsFiles,
} from '../src/stores/payrollEmployees'
import { garnishmentPreset, localTaxRate, quarterAdvice, rateOverride } from '../src/stores/payrollEmployeePanels'
import {
  allocationsToSend, frequencyButtons, hoursSourceNote, newAllocation, notListed, offeredEmployees, payrollInput, presetDates, splitTotals, visibleColumns,
  type PayrollItem,
} from '../src/stores/payRunForm'
import {
  canVoidOnePaycheck, initialPrintSelection, isWeekend, printCounts, printNumbers, printablePaychecks, printedMessage, reclassProposal,
  rowActions, yearFigures, type PayRunRow,
} from '../src/stores/payRuns'

const emp = (over: Partial<Employee>): Employee => ({ ...newEmployee(), id: 1, full_name: 'A B', ...over })
const item = (over: Partial<PayrollItem>): PayrollItem => ({
  employee_id: 1, employee_name: 'A', regular_hours: 0, overtime_hours: 0, double_time_hours: 0, vacation_hours: 0, sick_hours: 0,
  bonus_pay: 0, commission_pay: 0, tips: 0, cash_tips: 0, reimbursements: 0, advance_amount: 0, advance_repayment: 0,
  gross_pay: 0, total_deductions: 0, net_pay: 100, ...over,
})

describe('employee roster and form', () => {
  it('monthly payroll is salary ÷ 12 plus full-time hourly × 173.33 over active rows; a part-time hourly person is said apart', () => {
    const rows = [
      emp({ pay_type: 'salary', pay_rate: 60000 }),
      emp({ pay_type: 'hourly', pay_rate: 20 }),
      emp({ pay_type: 'hourly', pay_rate: 30, employment_type: 'part_time' }),
      emp({ pay_type: 'salary', pay_rate: 99999, is_active: false }),
    ]
    const figures = rosterFigures(rows)
    expect(figures).toEqual({ total: 4, active: 3, fullTime: 2, monthlyPayroll: 5000 + 3466.6, hoursUnknown: 1 })
    expect(monthlyPayrollNote(figures)).toBe('Gross: salaries ÷ 12, full-time hourly at 173.33 h a month. Not counted: 1 part-time hourly person, paid by the hours worked.')
    expect(monthlyPayrollNote({ hoursUnknown: 0 })).toBe('Gross: salaries ÷ 12, full-time hourly at 173.33 h a month.')
  })

  it.each([
    ['hourly', 20, 'semimonthly', { perPeriod: 1733.4, monthly: 3466.8, annual: 41600 }],
    ['salary', 52000, 'biweekly', { perPeriod: 2000, monthly: 4333.33, annual: 52000 }],
    ['salary', 52000, 'unknown', { perPeriod: 2000, monthly: 4333.33, annual: 52000 }],
    ['hourly', 10, 'monthly', { perPeriod: 1733.3, monthly: 1733.3, annual: 20800 }],
  ])('pay preview of %s %d %s', (type, rate, freq, expected) => {
    expect(payPreview(type, rate, freq)).toEqual(expected)
  })

  it.each([
    ['011000015', true], ['011000016', false], ['', true], ['0110-0001-5', true], ['12345', false], ['abc', true],
  ])('routing number %j passes: %s', (entry, ok) => {
    expect(routingNumberOk(entry)).toBe(ok)
  })

  it('the certificate state is the work state, else the residence state, upper case', () => {
    expect(certificateState({ work_state: 'ny', state: 'NJ' })).toBe('NY')
    expect(certificateState({ work_state: null, state: 'nj' })).toBe('NJ')
    expect(certificateState({ work_state: '', state: '' })).toBe('')
  })

  it('a stored state filing status missing from the offered list is still offered', () => {
    const cert = { filing_statuses: [{ value: 'a', label: 'Status A' }] } as StateCertificate
    expect(stateFilingStatuses(cert, 'zz').map((c) => c.value)).toEqual(['a', 'zz'])
    expect(stateFilingStatuses(null, 'head_of_household').length).toBe(4)
    expect(stateFilingStatuses(cert, 'head_of_household').at(-1)).toEqual({ value: 'head_of_household', label: 'Head of household' })
  })

  it('messages come in order; secret numbers are sent only when typed', () => {
    expect(employeeErrors(emp({ first_name: ' ', last_name: '', pay_rate: 0 }))).toEqual([
      'First name is required', 'Last name is required', 'State is required (needed for tax withholding calculations)',
      'Hire date is required', 'Pay rate must be greater than zero',
    ])
    const sent = employeeForSave(emp({ ssn: '', bank_account_number: '  ', bank_routing_number: '011000015' }))
    expect('ssn' in sent || 'bank_account_number' in sent).toBe(false)
    expect(sent.bank_routing_number).toBe('011000015')
  })

  it('a failure shows its generic line and the command text on a second line', () => {
    expect(failureWithReason('Failed to process pay run.', 'Pay run must be approved before processing')).toBe(
      'Failed to process pay run.\nPay run must be approved before processing',
    )
    expect(failureWithReason('Failed to approve pay run.', 'Business rule violation: Pay run must be in draft status to approve')).toBe(
      'Failed to approve pay run.\nPay run must be in draft status to approve',
    )
    expect(failureWithReason('Failed to approve pay run.', new Error(''))).toBe('Failed to approve pay run.')
  })
})

describe('employee panels', () => {
  it('garnishment types preset the ceiling and priority', () => {
    expect(garnishmentPreset('tax_levy')).toEqual({ max_percent: 100, priority: 2 })
    expect(garnishmentPreset('creditor')).toEqual({ max_percent: 25, priority: 100 })
    expect(garnishmentPreset('child_support')).toEqual({ max_percent: 50, priority: 1 })
  })

  it.each([
    ['2026-06-30', 'green', 'Q3 2026'],
    ['2026-12-31', 'green', 'Q1 2027'],
    ['2026-05-15', 'amber', '2026-06-30'],
  ])('quarter advice for %s', (date, tone, names) => {
    const a = quarterAdvice(date)!
    expect(a.tone).toBe(tone)
    expect(a.text).toContain(names)
  })

  it('quarter advice needs a whole date', () => {
    expect(quarterAdvice('2026-06')).toBeNull()
    expect(quarterAdvice('0000-06-30')).toBeNull()
    expect(quarterAdvice('2026-13-01')).toBeNull()
  })

  it('local tax rates: an override wins, a custom 0 or empty uses the default', () => {
    expect(localTaxRate({ rate_override: 0.0125, default_rate: 0.01 })).toBe('1.250%')
    expect(localTaxRate({ rate_override: null, default_rate: null })).toBe('0.000%')
    expect([rateOverride(''), rateOverride(0), rateOverride('1.5')]).toEqual([null, null, 0.015])
  })
})

describe('pay run form', () => {
  const wed = new Date(2026, 2, 11) // Wednesday, March 11, 2026
  const sun = new Date(2026, 2, 15) // Sunday
  it.each([
    ['This Week', wed, { start: '2026-03-09', end: '2026-03-15', payDate: '2026-03-20' }],
    ['This Week', sun, { start: '2026-03-16', end: '2026-03-22', payDate: '2026-03-27' }],
    ['Last Week', wed, { start: '2026-03-02', end: '2026-03-08', payDate: '2026-03-13' }],
    ['Current Biweekly', wed, { start: '2026-03-09', end: '2026-03-22', payDate: '2026-03-27' }],
    ['Current Biweekly', new Date(2026, 2, 18), { start: '2026-03-09', end: '2026-03-22', payDate: '2026-03-27' }],
    ['Current Biweekly', new Date(2026, 2, 25), { start: '2026-03-23', end: '2026-04-05', payDate: '2026-04-10' }],
    ['This Month', wed, { start: '2026-03-01', end: '2026-03-31', payDate: '2026-04-05' }],
    ['1st-15th', wed, { start: '2026-03-01', end: '2026-03-15', payDate: '2026-03-20' }],
    ['16th-End', new Date(2026, 11, 20), { start: '2026-12-16', end: '2026-12-31', payDate: '2027-01-05' }],
  ] as const)('preset %s', (preset, today, expected) => {
    expect(presetDates(preset, today)).toEqual(expected)
  })

  it('a leaver is offered only on an off-cycle run, and named under Not listed on a regular one', () => {
    const all = [
      emp({ id: 1, full_name: 'Stays' }),
      emp({ id: 2, full_name: 'Left', termination_date: '2026-02-20' }),
      emp({ id: 3, full_name: 'Gone', is_active: false, termination_date: '2026-01-10' }),
      emp({ id: 4, full_name: 'Contractor', employment_type: 'contractor' }),
      emp({ id: 5, full_name: 'Inactive', is_active: false }),
    ]
    const regular = offeredEmployees(all, false, '2026-03-01')
    expect(regular.map((e) => e.full_name)).toEqual(['Stays'])
    expect(notListed(all, regular)).toEqual(['Left', 'Gone', 'Contractor'])
    expect(offeredEmployees(all, true, '2026-03-01').map((e) => e.full_name)).toEqual(['Stays', 'Left', 'Gone'])
  })

  it('frequency buttons show only with more than one frequency, in order', () => {
    expect(frequencyButtons([emp({ pay_frequency: 'monthly' }), emp({ pay_frequency: '' })]).map((b) => b.label)).toEqual(['Biweekly only', 'Monthly only'])
    expect(frequencyButtons([emp({ pay_frequency: 'biweekly' }), emp({ pay_frequency: '' })])).toEqual([])
  })

  it('a hidden Bonus column shows again while an item has a bonus', () => {
    const keys = (items: PayrollItem[]) => visibleColumns(['bonus', 'tips'], items).map((c) => c.key)
    expect(keys([item({})])).not.toContain('bonus')
    expect(keys([item({}), item({ bonus_pay: 50 })])).toContain('bonus')
    expect(keys([item({ bonus_pay: 0 })])).not.toContain('bonus')
  })

  it('split totals differ (amber) when they do not match the hours worked', () => {
    expect(splitTotals([{ class_id: 1, account_id: null, hours: 30 }], 40)).toEqual({ total: 30, worked: 40, differs: true })
    expect(splitTotals([{ class_id: 1, account_id: null, hours: '25' }, { class_id: null, account_id: null, hours: 15 }], 40).differs).toBe(false)
  })

  it('an allocation with hours but a base rate of 0 is not sent', () => {
    const zero = { ...newAllocation(), hours: 8, base_rate: 0 }
    const good = { ...newAllocation(), hours: 8, base_rate: 45 }
    expect(allocationsToSend([zero, good])).toEqual([good])
    const input = payrollInput(item({ bonus_pay: 10, work_state: '' }), true, [zero, good])
    expect(input).toMatchObject({ bonus: 10, supplemental_flat: true, ytd_gross_wages: 0, work_state: null, wage_allocations: [good] })
  })
})

describe('where a paycheck\'s hours came from', () => {
  const hours = (regular: number, overtime = 0) => ({ regular_hours: regular, overtime_hours: overtime, double_time_hours: 0 })
  const partTimer = { id: 1, pay_type: 'hourly', pay_frequency: 'monthly', employment_type: 'part_time' }
  const fullTimer = { id: 2, pay_type: 'hourly', pay_frequency: 'biweekly', employment_type: 'full_time' }
  const tracked = { employee_id: 1, days_worked: 10, split: { regular: 40, overtime: 2, double_time: 0 } }
  it.each([
    ['tracked hours as filled', hours(40, 2), partTimer, tracked, 'From time entries on 10 days'],
    ['one tracked day', hours(4), partTimer, { ...tracked, days_worked: 1, split: { regular: 4, overtime: 0, double_time: 0 } }, 'From time entries on 1 day'],
    ['tracked hours changed by hand', hours(38, 2), partTimer, tracked, ''],
    ['a part-timer without entries', hours(0), partTimer, undefined, 'Enter the hours worked'],
    ['a full-timer without entries', hours(80), fullTimer, undefined, "Their full-time schedule's 80 h (no time entries in the period)"],
    ['a full-timer\'s hours typed in', hours(72), fullTimer, undefined, ''],
    ['a salaried paycheck', hours(80), { ...fullTimer, pay_type: 'salary' }, undefined, ''],
    ['an employee not read', hours(0), undefined, undefined, ''],
  ])('%s', (_name, item, employee, t, note) => {
    expect(hoursSourceNote(item, employee, t)).toBe(note)
  })
})

describe('pay run list and detail', () => {
  it.each([
    [50, 20, { state: 20, federal: 30 }],
    [50, -5, { state: 0, federal: 50 }],
    [50, 80, { state: 50, federal: 0 }],
  ])('reclass split of %d with extra %d', (amount, extra, expected) => {
    expect(reclassProposal({ amount, state_extra_now: extra })).toEqual(expected)
  })

  it('a processed run has no Delete; a void one has', () => {
    expect(rowActions('processed')).toEqual(['View'])
    expect(rowActions('void')).toEqual(['View', 'Delete'])
    expect(rowActions('draft')).toEqual(['Edit', 'Approve', 'View', 'Delete'])
    expect(rowActions('approved')).toEqual(['Process', 'View', 'Delete'])
  })

  it('a void run counts in the year but not in YTD payroll', () => {
    const row = (status: string, pay_date: string, net: number): PayRunRow => ({
      id: 1, pay_run_number: 'P', pay_period_start: pay_date, pay_period_end: pay_date, pay_date, status, total_gross_pay: net, total_net_pay: net, employee_count: 1,
    })
    const year = [row('processed', '2026-03-20', 100), row('void', '2026-03-05', 500), row('processed', '2026-02-20', 50)]
    expect(yearFigures(year, [row('draft', '2026-01-01', 0)], [], '2026-03-25')).toEqual({ thisMonth: 100, ytd: 150, pending: 1, runsThisYear: 3 })
  })

  it('print numbering pads to the typed length; renumbering off keeps printed numbers', () => {
    const fresh = [item({ employee_id: 1 }), item({ employee_id: 2 }), item({ employee_id: 3 })]
    expect(printNumbers(fresh, '0099', false)).toEqual(['0099', '0100', '0101'])
    const mixed = [item({ employee_id: 1, check_number: '1001' }), item({ employee_id: 2 }), item({ employee_id: 3, check_number: '1002' })]
    expect(printNumbers(mixed, '0099', false)).toEqual(['1001', '0099', '1002'])
    expect(printNumbers(mixed, '0099', true)).toEqual(['0099', '0100', '0101'])
    expect(printedMessage(['1001', '1002'], 'Sent.')).toBe('Checks #1001 to #1002: Sent.')
    expect(printedMessage(['7'], 'Sent.')).toBe('Check #7: Sent.')
  })

  it('the print selection starts with the unnumbered checks, or all when each has a number', () => {
    expect(initialPrintSelection([item({ employee_id: 1, check_number: '5' }), item({ employee_id: 2 })])).toEqual([2])
    expect(initialPrintSelection([item({ employee_id: 1, check_number: '5' }), item({ employee_id: 2, check_number: '6' })])).toEqual([1, 2])
  })

  it('a net pay of 0.004 counts under no net pay and does not print', () => {
    const items = [item({ employee_id: 1, net_pay: 0.004 }), item({ employee_id: 2, direct_deposit_file_id: 9 }), item({ employee_id: 3 })]
    expect(printablePaychecks(items).map((i) => i.employee_id)).toEqual([3])
    expect(printCounts(items)).toEqual({ directDeposit: 1, noNetPay: 1 })
  })

  it('Void per paycheck needs a processed run of posting version 2 or more with more than one item', () => {
    const two = [item({}), item({ employee_id: 2 })]
    expect(canVoidOnePaycheck({ status: 'processed', posting_version: 2, items: two })).toBe(true)
    expect(canVoidOnePaycheck({ status: 'processed', posting_version: 1, items: two })).toBe(false)
    expect(canVoidOnePaycheck({ status: 'processed', posting_version: 3, items: [item({})] })).toBe(false)
    expect(canVoidOnePaycheck({ status: 'void', posting_version: 2, items: two })).toBe(false)
  })

  it.each([['2026-03-14', true], ['2026-03-15', true], ['2026-03-16', false], ['', false]])('%s is a weekend: %s', (d, w) => {
    expect(isWeekend(d)).toBe(w)
  })
})

describe('names the wage and bank files can carry', () => {
  it('takes Latin letters with marks and refuses a name in another script', () => {
    for (const name of ['Ann', 'Łukasz', 'Groß', 'Øyvind', 'Þór', 'Đorđe', "O'Brien", 'Kaʻiulani', 'José-María'])
      expect(nameFitsFiles(name), name).toBe(true)
    for (const name of ['Αλέξης', 'Παπαδόπουλος', '王芳', '王', 'Anna 王', '123', ''])
      expect(nameFitsFiles(name), name).toBe(false)
  })
  it('names the parts that cannot go in', () => {
    expect(namesOutsideFiles({ first_name: 'Αλέξης', last_name: 'Παπαδόπουλος' })).toEqual(['first name', 'last name'])
    expect(namesOutsideFiles({ first_name: '芳', last_name: 'Wang' })).toEqual(['first name'])
    expect(namesOutsideFiles({ first_name: '', last_name: 'Lee' })).toEqual([])
  })
})
