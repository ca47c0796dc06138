// Field maps of the employer returns: Forms 941 (with its page 2), 940 (with
// page 2), 943 and 944, by the field names of the IRS fill-in forms.
import type { FieldMap, FieldSpec } from '../fieldKinds'

const P1 = 'topmostSubform[0].Page1[0].'
const P2 = 'topmostSubform[0].Page2[0].'

/** f{page}_{n}[0] under `prefix`. */
const f = (prefix: string, page: number, n: number) => `${prefix}f${page}_${n}[0]`

/** A money target f_N with its cents in f_(N+1). */
function money(prefix: string, page: number, n: number, signed = false): FieldSpec {
  return { kind: 'money', dollars: f(prefix, page, n), cents: f(prefix, page, n + 1), signed }
}

/** The EIN as two fields of 2 and 7 characters. */
function ein(prefix: string, first: number, page = 1): FieldSpec {
  return {
    kind: 'split',
    parts: [
      { field: f(prefix, page, first), size: 2 },
      { field: f(prefix, page, first + 1), size: 7 },
    ],
  }
}

/** The return's header under its entity area (the EIN fields may sit elsewhere). */
function header(area: string, einArea = area): FieldMap {
  return {
    ein: ein(einArea, 1),
    businessName: { kind: 'text', field: f(area, 1, 3) },
    tradeName: { kind: 'text', field: f(area, 1, 4) },
    addressStreet: { kind: 'text', field: f(area, 1, 5) },
    addressSuite: { kind: 'text', field: f(area, 1, 6) },
    city: { kind: 'text', field: f(area, 1, 9) },
    state: { kind: 'text', field: f(area, 1, 10) },
    zip: { kind: 'text', field: f(area, 1, 11) },
  }
}

type Line = [value: string, kind: 'text' | 'money' | 'signed', f941: number | null, f943: number | null, f944: number | null]

// The lines shared by the three quarterly/annual returns; null: not on that form.
const LINES: Line[] = [
  ['employeeCount', 'text', 12, 12, null],
  ['wages', 'money', 13, null, 12],
  ['federalIncomeTax', 'money', 15, 25, 14],
  ['ssWages', 'money', 17, 13, 16],
  ['ssTax', 'money', 19, 15, 18],
  ['ssTips', 'money', 21, null, 20],
  ['ssTipsTax', 'money', 23, null, 22],
  ['medicareWages', 'money', 25, 17, 24],
  ['medicareTax', 'money', 27, 19, 26],
  ['addlMedicareWages', 'money', 29, 21, 28],
  ['addlMedicareTax', 'money', 31, 23, 30],
  ['totalSsMedicare', 'money', 33, null, 32],
  ['totalTaxesBefore', 'money', 37, 27, 34],
  ['fractionsAdjustment', 'signed', 39, null, null],
  ['sickPayAdjustment', 'signed', 41, null, null],
  ['tipsGtlAdjustment', 'signed', 43, null, null],
  ['totalTaxesAfter', 'money', 45, 31, 38],
  ['totalTaxesAfterCredits', 'money', 49, 35, 42],
  ['deposits', 'money', 51, 37, 44],
  ['balanceDue', 'money', 53, 39, 46],
  ['overpayment', 'money', 55, 41, 48],
]

function lines(column: 2 | 3 | 4): FieldMap {
  const map: FieldMap = {}
  for (const line of LINES) {
    const n = line[column]
    if (n === null) continue
    map[line[0]] =
      line[1] === 'text' ? { kind: 'text', field: f(P1, 1, n) } : money(P1, 1, n, line[1] === 'signed')
  }
  return map
}

const QUARTER = `${P1}Header[0].ReportForQuarter[0].`

export const FORM_941_MAP: FieldMap = {
  ...header(`${P1}Header[0].EntityArea[0].`),
  ...lines(2),
  quarter: {
    kind: 'oneOf',
    boxes: { 1: `${QUARTER}c1_1[0]`, 2: `${QUARTER}c1_1[1]`, 3: `${QUARTER}c1_1[2]`, 4: `${QUARTER}c1_1[3]` },
  },
  namePage2: { kind: 'text', field: `${P2}Name_ReadOrder[0].f1_3[0]` },
  einPage2: ein(`${P2}EIN_Number[0].`, 1),
  depositorStatus: {
    kind: 'oneOf',
    boxes: { under_2500: `${P2}c2_1[0]`, monthly: `${P2}c2_1[1]`, semiweekly: `${P2}c2_1[2]` },
  },
  month1Liability: money(P2, 2, 1),
  month2Liability: money(P2, 2, 3),
  month3Liability: money(P2, 2, 5),
  monthTotalLiability: money(P2, 2, 7),
}

export const FORM_943_MAP: FieldMap = {
  ...header(`${P1}EntityArea_ReadOrder[0].EntityArea[0].`),
  ...lines(3),
}

export const FORM_944_MAP: FieldMap = {
  ...header(`${P1}EntityArea[0].`, `${P1}EntityArea[0].EIN_F944[0].`),
  ...lines(4),
}

export const FORM_940_MAP: FieldMap = {
  ...header(`${P1}EntityArea[0].`),
  totalPayments: money(P1, 1, 14),
  exemptPayments: money(P1, 1, 16),
  excessPayments: money(P1, 1, 18),
  subtotal: money(P1, 1, 20),
  taxableFutaWages: money(P1, 1, 22),
  futaTaxBefore: money(P1, 1, 24),
  adjAllExcluded: money(P1, 1, 26),
  adjSomeExcluded: money(P1, 1, 28),
  creditReduction: money(P1, 1, 30),
  totalFutaAfter: money(P1, 1, 32),
  deposits: money(P1, 1, 34),
  balanceDue: money(P1, 1, 36),
  overpayment: money(P1, 1, 48),
  einPage2: ein(P2, 1),
  businessNamePage2: { kind: 'text', field: f(P2, 1, 3) },
  futaQ1: money(P2, 2, 1),
  futaQ2: money(P2, 2, 3),
  futaQ3: money(P2, 2, 5),
  futaQ4: money(P2, 2, 7),
  futaTotal: money(P2, 2, 9),
}
