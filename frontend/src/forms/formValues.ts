// The values each IRS form is filled with, built from the program's figures
// and the company settings. Pure: the replies come in, the named values of
// the form's map go out (figure replies keep their snake_case keys).
import { roundCents } from '../composables/useMoneyFormat'
import { moneyText, type FormValues } from './fieldKinds'

/** The company settings fields the forms use. */
export interface FormCompany {
  tax_id?: string | null
  company_name?: string | null
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  phone?: string | null
  email?: string | null
}

/** A federal employer return's figures (941 by quarter, 943/944 for the year). */
export interface ReturnFigures {
  company_name?: string | null
  ein?: string | null
  employee_count?: number
  wages?: number
  federal_income_tax?: number
  ss_wages?: number
  ss_tax?: number
  ss_tips_wages?: number
  ss_tips_tax?: number
  medicare_wages?: number
  medicare_tax?: number
  addl_medicare_wages?: number
  addl_medicare_tax?: number
  total_ss_medicare?: number
  total_taxes_before?: number
  fractions_adjustment?: number
  sick_pay_adjustment?: number
  tips_gtl_adjustment?: number
  total_taxes_after?: number
  total_deposits?: number
  balance_due?: number
  overpayment?: number
  depositor_status?: string | null
  monthly_liabilities?: number[]
  prior_payroll_note?: string | null
}

export interface Form940Reply {
  company_name?: string | null
  ein?: string | null
  total_payments?: number
  exempt_payments?: number
  excess_payments?: number
  subtotal?: number
  taxable_futa_wages?: number
  futa_tax?: number
  total_futa_after?: number
  deposits?: number
  balance_due?: number
  overpayment?: number
  quarterly_futa?: number[]
}

/** One state's boxes 15 to 17 of a W-2. */
export interface W2StateLineReply {
  state_code: string
  employer_state_id?: string | null
  state_wages: number
  state_tax: number
}

/** One locality's boxes 18 to 20 of a W-2. */
export interface W2LocalLineReply {
  local_tax_id?: number
  locality: string
  local_wages: number
  local_tax: number
  employer_local_id?: string | null
}

export interface W2EmployeeReply {
  employee_ssn?: string | null
  employee_first_name?: string
  employee_last_name?: string
  employee_address?: string | null
  employee_city?: string | null
  employee_state?: string | null
  employee_zip?: string | null
  box1_wages?: number
  box2_federal_tax?: number
  box3_ss_wages?: number
  box4_ss_tax?: number
  box5_medicare_wages?: number
  box6_medicare_tax?: number
  box7_ss_tips?: number
  box12?: Array<{ code: string; amount: number }>
  box13_retirement_plan?: boolean
  box14?: Array<{ label: string; amount: number }>
  state_code?: string | null
  box15_employer_state_id?: string | null
  box16_state_wages?: number
  box17_state_tax?: number
  box18_local_wages?: number
  box19_local_tax?: number
  box20_locality?: string | null
  state_lines?: W2StateLineReply[]
  local_lines?: W2LocalLineReply[]
}

export interface W2ReportReply {
  employer_ein?: string | null
  employer_name?: string | null
  employer_address?: string | null
  employees: W2EmployeeReply[]
  states_without_employer_id?: string[]
  localities_without_employer_id?: string[]
}

/** The employee's state lines; a reply without them gives its flat boxes as one line. */
export function w2StateLines(e: W2EmployeeReply): W2StateLineReply[] {
  if (e.state_lines && e.state_lines.length > 0) return e.state_lines
  if (!e.state_code && !e.box16_state_wages && !e.box17_state_tax) return []
  return [{ state_code: txt(e.state_code), employer_state_id: e.box15_employer_state_id, state_wages: e.box16_state_wages ?? 0, state_tax: e.box17_state_tax ?? 0 }]
}

/** The employee's local lines; a reply without them gives its flat boxes as one line when there is local tax. */
export function w2LocalLines(e: W2EmployeeReply): W2LocalLineReply[] {
  if (e.local_lines && e.local_lines.length > 0) return e.local_lines
  if (!((e.box19_local_tax ?? 0) > 0.005)) return []
  return [{ locality: txt(e.box20_locality), local_wages: e.box18_local_wages ?? 0, local_tax: e.box19_local_tax ?? 0 }]
}

/** The states of a W-2 report's lines, upper-cased, without repeats. */
function reportStates(report: W2ReportReply): Set<string> {
  const states = new Set<string>()
  for (const e of report.employees) for (const l of w2StateLines(e)) if (l.state_code) states.add(l.state_code.toUpperCase())
  return states
}

export interface Vendor1099Reply {
  company_name: string
  address_line1?: string | null
  address_line2?: string | null
  city?: string | null
  state?: string | null
  postal_code?: string | null
  tax_id?: string | null
  total_payments: number
}

export interface Report1099Reply {
  vendors: Vendor1099Reply[]
}

const txt = (v: string | null | undefined) => v ?? ''
/** The first of the texts that is not empty, else "". */
const firstOf = (...v: Array<string | null | undefined>) => v.find((x) => x !== null && x !== undefined && x !== '') ?? ''

/** "Springfield, IL 62701": the city with a comma (when there is one), state and ZIP. */
export function cityLine(city?: string | null, state?: string | null, zip?: string | null): string {
  return [city ? `${city},` : '', txt(state), txt(zip)].filter((p) => p !== '').join(' ')
}

/** The header every employer return starts with. */
export function returnHeader(figures: { ein?: string | null; company_name?: string | null }, company: FormCompany): FormValues {
  return {
    ein: firstOf(figures.ein, company.tax_id),
    businessName: firstOf(figures.company_name, company.company_name),
    tradeName: '',
    addressStreet: txt(company.address_line1),
    addressSuite: '',
    city: txt(company.city),
    state: txt(company.state),
    zip: txt(company.postal_code),
  }
}

/** The lines of 941, 943 and 944 by the map's names (each form's map keeps its own). */
function returnLines(f: ReturnFigures): FormValues {
  return {
    employeeCount: f.employee_count,
    wages: f.wages,
    federalIncomeTax: f.federal_income_tax,
    ssWages: f.ss_wages,
    ssTax: f.ss_tax,
    ssTips: f.ss_tips_wages,
    ssTipsTax: f.ss_tips_tax,
    medicareWages: f.medicare_wages,
    medicareTax: f.medicare_tax,
    addlMedicareWages: f.addl_medicare_wages,
    addlMedicareTax: f.addl_medicare_tax,
    totalSsMedicare: f.total_ss_medicare,
    totalTaxesBefore: f.total_taxes_before,
    fractionsAdjustment: f.fractions_adjustment,
    sickPayAdjustment: f.sick_pay_adjustment || undefined,
    tipsGtlAdjustment: f.tips_gtl_adjustment || undefined,
    totalTaxesAfter: f.total_taxes_after,
    totalTaxesAfterCredits: f.total_taxes_after,
    deposits: f.total_deposits,
    balanceDue: f.balance_due,
    overpayment: f.overpayment,
  }
}

export function form941Values(f: ReturnFigures, company: FormCompany, quarter: number): FormValues {
  const head = returnHeader(f, company)
  const values: FormValues = {
    ...head,
    ...returnLines(f),
    quarter,
    namePage2: head.businessName,
    einPage2: head.ein,
    depositorStatus: f.depositor_status ?? undefined,
  }
  if (f.depositor_status === 'monthly') {
    const months = (f.monthly_liabilities ?? []).map((m) => roundCents(m || 0))
    values.month1Liability = months[0] ?? 0
    values.month2Liability = months[1] ?? 0
    values.month3Liability = months[2] ?? 0
    values.monthTotalLiability = roundCents(months.reduce((a, b) => a + b, 0))
  }
  return values
}

export const NO_DEPOSITOR_STATUS =
  'Part 2 line 16 (deposit schedule) was left blank — set your federal depositor status in Settings → Company, then re-download.'
export const SEMIWEEKLY_NOTE =
  'You are a semiweekly schedule depositor: complete and attach Schedule B (Form 941) — it is not generated by this app.'

/** The 941's closing message, or "" when there is nothing to say. */
export function form941Message(f: ReturnFigures): string {
  const parts: string[] = []
  if (!f.depositor_status) parts.push(NO_DEPOSITOR_STATUS)
  if (f.depositor_status === 'semiweekly') parts.push(SEMIWEEKLY_NOTE)
  if (f.prior_payroll_note) parts.push(f.prior_payroll_note)
  return parts.join('\n\n')
}

/** 943 or 944: the header and the lines; the form's map drops what it does not have. */
export function form94xValues(f: ReturnFigures, company: FormCompany): FormValues {
  return { ...returnHeader(f, company), ...returnLines(f) }
}

export function form940Values(f: Form940Reply, company: FormCompany): FormValues {
  const head = returnHeader(f, company)
  const q = f.quarterly_futa ?? []
  return {
    ...head,
    totalPayments: f.total_payments,
    exemptPayments: f.exempt_payments,
    excessPayments: f.excess_payments,
    subtotal: f.subtotal,
    taxableFutaWages: f.taxable_futa_wages,
    futaTaxBefore: f.futa_tax,
    totalFutaAfter: f.total_futa_after,
    deposits: f.deposits,
    balanceDue: f.balance_due,
    overpayment: f.overpayment,
    einPage2: head.ein,
    businessNamePage2: head.businessName,
    futaQ1: q[0],
    futaQ2: q[1],
    futaQ3: q[2],
    futaQ4: q[3],
    futaTotal: f.total_futa_after,
  }
}

/** The employer of the W-2s and the W-3: name, address lines and EIN. */
export function w2Employer(report: W2ReportReply, company: FormCompany) {
  const name = firstOf(report.employer_name, company.company_name)
  const lines = report.employer_address
    ? [report.employer_address]
    : [txt(company.address_line1), cityLine(company.city, company.state, company.postal_code)].filter((l) => l !== '')
  return { name, lines, ein: firstOf(report.employer_ein, company.tax_id) }
}

const BOX12_LETTERS = ['a', 'b', 'c', 'd'] as const

/** The lines of boxes 15 to 20 one W-2 form has room for. */
const LINES_PER_FORM = 2
const LINE_SUFFIX = ['', '2'] as const

/**
 * One employee's W-2 forms: the first carries every box, the first four box 12
 * entries as a to d, box 14 as one line per entry, and the first two state and
 * local lines; each further two state or local lines go on another form of the
 * same employee and employer that repeats no federal figure.
 */
export function w2Forms(e: W2EmployeeReply, employer: ReturnType<typeof w2Employer>): FormValues[] {
  const states = w2StateLines(e)
  const locals = w2LocalLines(e)
  const count = Math.max(1, Math.ceil(Math.max(states.length, locals.length) / LINES_PER_FORM))
  const forms: FormValues[] = []
  for (let f = 0; f < count; f++) {
    const values = f === 0 ? w2FederalValues(e, employer) : w2Identity(e, employer)
    for (let i = 0; i < LINES_PER_FORM; i++) {
      const n = LINE_SUFFIX[i]
      const st = states[f * LINES_PER_FORM + i]
      if (st) {
        values[`box15State${n}`] = st.state_code
        values[`box15EmployerStateId${n}`] = txt(st.employer_state_id)
        values[`box16StateWages${n}`] = st.state_wages
        values[`box17StateTax${n}`] = st.state_tax
      }
      const lo = locals[f * LINES_PER_FORM + i]
      if (lo) {
        values[`box18LocalWages${n}`] = lo.local_wages
        values[`box19LocalTax${n}`] = lo.local_tax
        values[`box20LocalityName${n}`] = lo.locality
      }
    }
    forms.push(values)
  }
  return forms
}

/** The employee's first W-2 form (see w2Forms). */
export function w2Values(e: W2EmployeeReply, employer: ReturnType<typeof w2Employer>): FormValues {
  return w2Forms(e, employer)[0]
}

/** Who the form is for and from. */
function w2Identity(e: W2EmployeeReply, employer: ReturnType<typeof w2Employer>): FormValues {
  const address = [txt(e.employee_address), cityLine(e.employee_city, e.employee_state, e.employee_zip)]
    .filter((l) => l !== '')
    .join('\n')
  return {
    employeeSsn: txt(e.employee_ssn),
    employeeFirstName: txt(e.employee_first_name),
    employeeLastName: txt(e.employee_last_name),
    employeeAddress: address,
    ein: employer.ein,
    employerNameAddress: [employer.name, ...employer.lines].filter((l) => l !== '').join('\n'),
  }
}

function w2FederalValues(e: W2EmployeeReply, employer: ReturnType<typeof w2Employer>): FormValues {
  const values: FormValues = {
    ...w2Identity(e, employer),
    box1Wages: e.box1_wages,
    box2FederalTax: e.box2_federal_tax,
    box3SsWages: e.box3_ss_wages,
    box4SsTax: e.box4_ss_tax,
    box5MedicareWages: e.box5_medicare_wages,
    box6MedicareTax: e.box6_medicare_tax,
    box7SsTips: e.box7_ss_tips,
    box13Retirement: e.box13_retirement_plan === true,
    box14Other: (e.box14 ?? []).map((b) => `${b.label} ${moneyText(b.amount) ?? '0.00'}`).join('\n'),
  }
  ;(e.box12 ?? []).slice(0, 4).forEach((entry, i) => {
    const letter = BOX12_LETTERS[i]
    values[`box12${letter}Code`] = entry.code
    values[`box12${letter}Amount`] = entry.amount
  })
  return values
}

/** Box 12 codes of elective deferrals, summed into the W-3's 12a. */
const DEFERRAL_CODES = new Set(['D', 'E', 'F', 'G', 'H', 'S', 'Y', 'AA', 'BB', 'EE'])

/**
 * The W-3: the totals of every employee's W-2, the number of W-2 forms (an
 * employee with more than two state or local lines has more than one), and
 * box 15 the one state reported, or "X" when more than one is.
 */
export function w3Values(report: W2ReportReply, company: FormCompany): FormValues {
  const employer = w2Employer(report, company)
  const sum = (pick: (e: W2EmployeeReply) => number | undefined) =>
    roundCents(report.employees.reduce((t, e) => t + (pick(e) || 0), 0))
  const lineSum = (pick: (l: W2StateLineReply) => number) =>
    roundCents(report.employees.reduce((t, e) => t + w2StateLines(e).reduce((u, l) => u + (pick(l) || 0), 0), 0))
  const states = reportStates(report)
  const forms = report.employees.reduce((n, e) => n + w2Forms(e, employer).length, 0)
  let deferred = 0
  for (const e of report.employees)
    for (const b of e.box12 ?? []) if (DEFERRAL_CODES.has(b.code.trim().toUpperCase())) deferred += b.amount || 0
  return {
    totalFormsW2: String(forms),
    ein: employer.ein,
    employerName: employer.name,
    employerAddress: employer.lines.join(', '),
    box1Wages: sum((e) => e.box1_wages),
    box2FederalTax: sum((e) => e.box2_federal_tax),
    box3SsWages: sum((e) => e.box3_ss_wages),
    box4SsTax: sum((e) => e.box4_ss_tax),
    box5MedicareWages: sum((e) => e.box5_medicare_wages),
    box6MedicareTax: sum((e) => e.box6_medicare_tax),
    box7SsTips: sum((e) => e.box7_ss_tips),
    box12aDeferredComp: roundCents(deferred),
    box15State: states.size > 1 ? 'X' : states.size === 1 ? [...states][0] : '',
    box15EmployerStateId: states.size === 1 ? stateIdOf(report, [...states][0]) : '',
    box16StateWages: lineSum((l) => l.state_wages),
    box17StateTax: lineSum((l) => l.state_tax),
    contactPerson: txt(company.company_name),
    phone: txt(company.phone),
    email: txt(company.email),
  }
}

/** The employer's ID with `state` as the report's lines carry it ("" when none has one). */
function stateIdOf(report: W2ReportReply, state: string): string {
  for (const e of report.employees)
    for (const l of w2StateLines(e)) if (l.state_code === state && l.employer_state_id) return l.employer_state_id
  return ''
}

/**
 * The words to say before W-2s are filed when some state or local line has no
 * employer ID for its state or locality; "" when every line has one.
 */
export function missingStateIdText(report: W2ReportReply): string {
  const states = report.states_without_employer_id ?? []
  const localities = report.localities_without_employer_id ?? []
  const missing = [...states, ...localities]
  if (missing.length === 0) return ''
  const list = missing.join(', ')
  const kind = states.length > 0 && localities.length > 0 ? 'state or local' : states.length > 0 ? 'state' : 'local'
  return (
    `No employer ${kind} ID is set for ${list}: the W-2 lines of ${missing.length > 1 ? 'those' : 'that one'} ` +
    'are printed without one. Enter your withholding account number for each under Settings → Company → ' +
    'State and local employer IDs before filing.'
  )
}

export function form1099NecValues(v: Vendor1099Reply, company: FormCompany, year: number): FormValues {
  return {
    calendarYear: String(year),
    payerName: txt(company.company_name),
    payerStreet: txt(company.address_line1),
    payerCity: txt(company.city),
    payerState: txt(company.state),
    payerZip: txt(company.postal_code),
    payerPhone: txt(company.phone),
    payerTin: txt(company.tax_id),
    recipientTin: txt(v.tax_id),
    recipientName: v.company_name,
    recipientStreet: [txt(v.address_line1), txt(v.address_line2)].filter((l) => l !== '').join(' '),
    recipientCity: txt(v.city),
    recipientState: txt(v.state),
    recipientZip: txt(v.postal_code),
    box1aNonemployeeComp: v.total_payments,
  }
}

export function form1096Values(report: Report1099Reply, company: FormCompany): FormValues {
  return {
    filerName: txt(company.company_name),
    street: txt(company.address_line1),
    suite: txt(company.address_line2),
    city: txt(company.city),
    state: txt(company.state),
    zip: txt(company.postal_code),
    contactPerson: txt(company.company_name),
    phone: txt(company.phone),
    email: txt(company.email),
    box1Ein: txt(company.tax_id),
    box3TotalForms: String(report.vendors.length),
    box5TotalAmount: roundCents(report.vendors.reduce((t, v) => t + (v.total_payments || 0), 0)),
    form1099NEC: true,
  }
}
