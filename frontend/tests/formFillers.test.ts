import { readFileSync, writeFileSync } from 'node:fs'
import { PDFCheckBox, PDFDocument, PDFTextField } from 'pdf-lib'
import { describe, expect, it, vi } from 'vitest'
import { dialogQueue } from '../src/composables/dialogs'
import { assignFields, assignValue, mapFieldNames, type FieldMap } from '../src/forms/fieldKinds'
import { form941Values, missingStateIdText, w2Employer, w2Forms, w2Values, w3Values, type W2EmployeeReply } from '../src/forms/formValues'
import { FORM_940_MAP, FORM_941_MAP, FORM_943_MAP, FORM_944_MAP } from '../src/forms/maps/employerReturns'
import { FORM_1096_MAP, FORM_1099NEC_MAP } from '../src/forms/maps/infoReturns'
import { FORM_W2_MAP, FORM_W3_MAP } from '../src/forms/maps/wageForms'
import { applyAssignments, base64ToBytes, bytesToBase64 } from '../src/forms/pdfFill'
import {
  blankFormYear,
  blankYearNotice,
  fill1096,
  fill1099NecPacket,
  fillForm940,
  fillForm941,
  fillForm94x,
  fillW2Packet,
  fillW3,
  windowEnv,
  type FillerEnv,
} from '../src/forms/runFillers'

const P1 = 'topmostSubform[0].Page1[0].'
const F941 = (n: number) => `${P1}f1_${n}[0]`

const valueOf = (map: FieldMap, name: string, v: unknown) =>
  Object.fromEntries(assignValue(map[name], v as never).map((a) => [a.field, a.value]))

describe('field kinds', () => {
  it.each([
    ['signed line 8 keeps its sign', 'fractionsAdjustment', -12.34, { [F941(39)]: '-12', [F941(40)]: '34' }],
    ['an unsigned line writes the size', 'deposits', -12.34, { [F941(51)]: '12', [F941(52)]: '34' }],
    ['thousands and cents', 'wages', 1234567.891, { [F941(13)]: '1,234,567', [F941(14)]: '89' }],
    ['zero leaves the fields empty', 'wages', 0, {}],
    ['under half a cent is zero', 'wages', 0.004, {}],
    ['not a number', 'wages', 'abc', {}],
    ['the EIN in two pieces', 'ein', '12-3456789', {
      [`${P1}Header[0].EntityArea[0].f1_1[0]`]: '12',
      [`${P1}Header[0].EntityArea[0].f1_2[0]`]: '3456789',
    }],
    ['a blank text writes nothing', 'businessName', '', {}],
    ['the quarter box', 'quarter', 3, { [`${P1}Header[0].ReportForQuarter[0].c1_1[2]`]: true }],
    ['an unknown depositor status ticks nothing', 'depositorStatus', 'Semiweekly', {}],
  ])('941: %s', (_, name, v, expected) => {
    expect(valueOf(FORM_941_MAP, name, v)).toEqual(expected)
  })

  it('writes W-2 money with separators and 2 decimals on all six copies', () => {
    const written = valueOf(FORM_W2_MAP, 'box1Wages', 1234567.891)
    expect(Object.keys(written)).toHaveLength(6)
    expect(new Set(Object.values(written))).toEqual(new Set(['1,234,567.89']))
    expect(written['topmostSubform[0].CopyA[0].Col_Right[0].Box1_ReadOrder[0].f1_09[0]']).toBe('1,234,567.89')
    expect(written['topmostSubform[0].CopyD[0].Col_Right[0].Box1_ReadOrder[0].f2_09[0]']).toBe('1,234,567.89')
    expect(valueOf(FORM_W2_MAP, 'box13Retirement', true)['topmostSubform[0].CopyB[0].Col_Right[0].Retirement_ReadOrder[0].c2_3[0]']).toBe(true)
    expect(valueOf(FORM_W2_MAP, 'box13Retirement', false)).toEqual({})
    expect(Object.keys(valueOf(FORM_W2_MAP, 'void', '1'))).toHaveLength(2)
  })

  const employee = (over: Partial<W2EmployeeReply> = {}): W2EmployeeReply => ({
    employee_ssn: '123-45-6789',
    employee_first_name: 'Ann',
    employee_last_name: 'Lee',
    employee_address: '1 Main St',
    employee_city: 'Springfield',
    employee_state: 'IL',
    employee_zip: '62701',
    box1_wages: 1000,
    box12: [],
    state_code: 'IL',
    ...over,
  })

  it('puts the first four box 12 entries on the W-2', () => {
    const box12 = ['D', 'E', 'W', 'DD', 'AA'].map((code, i) => ({ code, amount: 10 * (i + 1) }))
    const values = w2Values(employee({ box12 }), w2Employer({ employees: [] }, { company_name: 'Acme' }))
    expect([values.box12aCode, values.box12bCode, values.box12cCode, values.box12dCode]).toEqual(['D', 'E', 'W', 'DD'])
    expect(values.box12dAmount).toBe(40)
    expect(Object.keys(values).filter((k) => k.startsWith('box12'))).toHaveLength(8)
    expect(values.employeeAddress).toBe('1 Main St\nSpringfield, IL 62701')
    expect(values.employerNameAddress).toBe('Acme')
  })

  it('sums deferrals into W-3 box 12a (any case) and marks box 15 "X" for two states', () => {
    const report = {
      employees: [
        employee({ box12: [{ code: 'd', amount: 100 }, { code: 'W', amount: 50 }], box1_wages: 1000.005 }),
        employee({ box12: [{ code: 'AA', amount: 25.5 }], state_code: 'WI', box1_wages: 2000 }),
      ],
    }
    const values = w3Values(report, { company_name: 'Acme', city: 'Springfield', state: 'IL', postal_code: '62701', address_line1: '1 Main' })
    expect(values.box12aDeferredComp).toBe(125.5)
    expect(values.box15State).toBe('X')
    expect(values.totalFormsW2).toBe('2')
    expect(values.employerAddress).toBe('1 Main, Springfield, IL 62701')
    expect(w3Values({ employees: [employee(), employee({ state_code: null })] }, {}).box15State).toBe('IL')
    // One state: box 15 carries the employer's ID with it too; several: "X" and no ID.
    const one = w3Values({ employees: [employee({ box15_employer_state_id: 'IL-42' }), employee()] }, {})
    expect([one.box15State, one.box15EmployerStateId]).toEqual(['IL', 'IL-42'])
    expect(values.box15EmployerStateId).toBe('')
  })

  // Casey moved from NJ to KY; Avery stayed in NJ. Lines as the W-2 reply gives them.
  const line = (state_code: string, state_wages: number, state_tax: number, employer_state_id: string | null = null) =>
    ({ state_code, state_wages, state_tax, employer_state_id })
  const mover = employee({
    employee_first_name: 'Casey', box1_wages: 11800, box2_federal_tax: 900, state_code: 'NJ',
    box16_state_wages: 11800, box17_state_tax: 430.9,
    state_lines: [line('NJ', 5700, 208.5, '0123456789'), line('KY', 6100, 222.4)],
    local_lines: [{ local_tax_id: 1, locality: 'Louisville Metro Occupational', local_wages: 6400, local_tax: 140.8 }],
  })
  const stayer = employee({ employee_first_name: 'Avery', box1_wages: 10000, state_code: 'NJ', box16_state_wages: 10000,
    box17_state_tax: 320.4, state_lines: [line('NJ', 10000, 320.4, '0123456789')] })

  it('puts each state and locality on its own W-2 line, further lines on another form without federal figures', () => {
    const employer = w2Employer({ employees: [] }, { company_name: 'Garden Tools' })
    const [first, ...rest] = w2Forms(mover, employer)
    expect(rest).toHaveLength(0)
    expect([first.box15State, first.box15EmployerStateId, first.box16StateWages, first.box17StateTax]).toEqual(['NJ', '0123456789', 5700, 208.5])
    expect([first.box15State2, first.box15EmployerStateId2, first.box16StateWages2, first.box17StateTax2]).toEqual(['KY', '', 6100, 222.4])
    expect([first.box18LocalWages, first.box19LocalTax, first.box20LocalityName]).toEqual([6400, 140.8, 'Louisville Metro Occupational'])
    expect(first.box18LocalWages2).toBeUndefined()

    const three = { ...mover, state_lines: [...mover.state_lines!, line('PA', 100, 3.07)] }
    const forms = w2Forms(three, employer)
    expect(forms).toHaveLength(2)
    expect([forms[1].box15State, forms[1].box16StateWages, forms[1].box17StateTax]).toEqual(['PA', 100, 3.07])
    expect(forms[1].box15State2).toBeUndefined()
    expect(forms[1].box1Wages).toBeUndefined()
    expect(forms[1].box2FederalTax).toBeUndefined()
    expect(forms[1].box20LocalityName).toBeUndefined()
    expect([forms[1].employeeFirstName, forms[1].employerNameAddress]).toEqual(['Casey', 'Garden Tools'])
  })

  it('fills the W-3 from the state lines: box 15 "X", the totals and one count per W-2 form', () => {
    const cases: Array<[string, W2EmployeeReply[], string, number, number, string]> = [
      ['a mover and a stayer', [mover, stayer], 'X', 21800, 751.3, '2'],
      ['only New Jersey', [stayer], 'NJ', 10000, 320.4, '1'],
      ['a mover with a third state', [{ ...mover, state_lines: [...mover.state_lines!, line('PA', 100, 3.07)] }], 'X', 11900, 433.97, '2'],
      ['a reply without lines', [employee({ box16_state_wages: 1000, box17_state_tax: 30 })], 'IL', 1000, 30, '1'],
    ]
    for (const [name, employees, box15, wages, tax, forms] of cases) {
      const v = w3Values({ employees }, {})
      expect([v.box15State, v.box16StateWages, v.box17StateTax, v.totalFormsW2], name).toEqual([box15, wages, tax, forms])
    }
  })

  it('says which states have no employer ID before the W-2s are filed', () => {
    expect(missingStateIdText({ employees: [], states_without_employer_id: [] })).toBe('')
    expect(missingStateIdText({ employees: [], states_without_employer_id: ['KY'] })).toContain('No employer state ID is set for KY')
    const both = missingStateIdText({ employees: [], states_without_employer_id: ['KY'], localities_without_employer_id: ['Louisville Metro'] })
    expect(both).toContain('No employer state or local ID is set for KY, Louisville Metro')
    expect(both).toContain('State and local employer IDs')
  })

  it('fills the 941 months only for a monthly depositor, totalled to cents', () => {
    const f = { monthly_liabilities: [100.004, 200, 200.03] }
    const monthly = form941Values({ ...f, depositor_status: 'monthly' }, {}, 1)
    expect([monthly.month1Liability, monthly.month3Liability, monthly.monthTotalLiability]).toEqual([100, 200.03, 500.03])
    expect(form941Values({ ...f, depositor_status: 'semiweekly' }, {}, 1).month1Liability).toBeUndefined()
  })
})

const MAPS: Array<[string, FieldMap, number]> = [
  ['f941', FORM_941_MAP, 2],
  ['f940', FORM_940_MAP, 2],
  ['f943', FORM_943_MAP, 1],
  ['f944', FORM_944_MAP, 1],
  ['fw2', FORM_W2_MAP, 6],
  ['fw3', FORM_W3_MAP, 1],
  ['f1099nec', FORM_1099NEC_MAP, 4],
  ['f1096', FORM_1096_MAP, 1],
]

/** A blank AcroForm holding exactly the map's fields (checkboxes where the map ticks), less `leaveOut`. */
// A made-up 941 blank says it is the 2026 form, as the official one names its revision in its title.
async function makeBlank(map: FieldMap, pages: number, leaveOut: string[] = [],
  title = map === FORM_941_MAP ? 'Form 941 (Rev. March 2026)' : ''): Promise<Uint8Array> {
  const doc = await PDFDocument.create()
  if (title) doc.setTitle(title)
  const form = doc.getForm()
  const sheet = Array.from({ length: pages }, () => doc.addPage([612, 792]))
  const boxes = new Set<string>()
  for (const spec of Object.values(map)) {
    if (spec.kind === 'oneOf') Object.values(spec.boxes).forEach((b) => boxes.add(b))
    if (spec.kind === 'checkFan') spec.boxes.forEach((b) => boxes.add(b))
  }
  const names = [...new Set(mapFieldNames(map))].filter((n) => !leaveOut.includes(n))
  names.forEach((name, i) => {
    const page = sheet[i % pages]
    const at = { x: 20 + (i % 4) * 140, y: 760 - (Math.floor(i / 4) % 45) * 16, width: 130, height: 14 }
    if (boxes.has(name)) form.createCheckBox(name).addToPage(page, { ...at, width: 10, height: 10 })
    else form.createTextField(name).addToPage(page, at)
  })
  return doc.save()
}

interface FakeRun {
  env: FillerEnv
  notices: string[]
  questions: string[]
  written: Array<{ path: string; bytes: Uint8Array }>
  errors: string[]
  saveAsked: string[]
}

const COMPANY = {
  company_name: 'Acme Tools',
  tax_id: '12-3456789',
  address_line1: '1 Main St',
  city: 'Springfield',
  state: 'IL',
  postal_code: '62701',
  phone: '555-0100',
  email: 'pay@acme.test',
}
const FIGURES_941 = {
  company_name: 'Acme Tools', ein: '', employee_count: 2, wages: 1234567.891, federal_income_tax: 100,
  fractions_adjustment: -12.34, total_taxes_after: 5000, depositor_status: 'monthly',
  monthly_liabilities: [100, 200, 200.03],
}
const W2_REPORT = {
  employer_name: 'Acme Tools',
  employees: [
    { employee_ssn: '123-45-6789', employee_first_name: 'Ann', employee_last_name: 'Lee', box1_wages: 50000, box13_retirement_plan: true, state_code: 'IL', box12: [] },
    { employee_ssn: '987-65-4321', employee_first_name: 'Bob', employee_last_name: 'Ray', box1_wages: 40000, state_code: 'IL', box12: [{ code: 'D', amount: 1000 }] },
  ],
}
const REPORT_1099 = {
  vendors: [
    { company_name: 'Carl Smith', tax_id: '111-22-3333', total_payments: 12345.67, address_line1: '9 Elm', city: 'Peoria', state: 'IL', postal_code: '61602' },
  ],
}

const FOLDER = '/opt/quorvane/share/quorvane/forms'

function fakeEnv(
  blanks: Record<string, Uint8Array>,
  over: { save?: string | null; answer?: boolean; figures941?: Record<string, unknown> } = {},
): FakeRun {
  const run: FakeRun = { notices: [], questions: [], written: [], errors: [], saveAsked: [], env: undefined as never }
  run.env = {
    async invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
      const reply = (v: unknown) => v as T
      switch (name) {
        case 'get_company_settings': return reply(COMPANY)
        case 'get_form_941': return reply(over.figures941 ?? FIGURES_941)
        case 'get_form_940': return reply({ total_payments: 60000, taxable_futa_wages: 7000, quarterly_futa: [42, 0, 0, 0], total_futa_after: 42 })
        case 'get_form_94x': return reply({ ...FIGURES_941, employee_count: 3 })
        case 'get_w2_report': return reply(W2_REPORT)
        case 'get_1099_report': return reply(REPORT_1099)
        case 'form_templates_folder': return reply(FOLDER)
        case 'read_form_template': {
          const blank = blanks[String(args?.name)]
          if (!blank) throw new Error(`Form template '${args?.name}' not found. It should be bundled under src/shell/forms/${args?.name}.pdf.`)
          return reply(bytesToBase64(blank))
        }
        case 'write_file_bytes':
          run.written.push({ path: String(args?.path), bytes: base64ToBytes(String(args?.dataBase64)) })
          return reply(null)
      }
      throw new Error(`unexpected command ${name}`)
    },
    async notify(m) { run.notices.push(m) },
    async ask(m) { run.questions.push(m); return over.answer ?? true },
    async saveOutput(name, _filters, write) {
      run.saveAsked.push(name)
      const path = over.save === undefined ? `/tmp/${name}` : over.save
      if (path) await write(path)
      return path
    },
    logError(m) { run.errors.push(m) },
  }
  return run
}

const fillers: Record<string, (env: FillerEnv) => Promise<unknown>> = {
  f941: (env) => fillForm941(2026, 2, env),
  f940: (env) => fillForm940(2026, env),
  f943: (env) => fillForm94x(2026, '943', env),
  f944: (env) => fillForm94x(2026, '944', env),
  fw2: (env) => fillW2Packet(2026, env),
  fw3: (env) => fillW3(2026, env),
  f1099nec: (env) => fill1099NecPacket(2026, 2000, env),
  f1096: (env) => fill1096(2026, 2000, env),
}

// Filling and flattening a whole W-2 packet takes a few seconds of pdf-lib
// work on a loaded machine: more than vitest's default 5 s.
describe('form fillers on made-up blanks', { timeout: 30_000 }, () => {
  it.each(MAPS)('%s: fills every field it has, flattens, and writes one file', async (name, map, pages) => {
    const blank = await makeBlank(map, pages)
    const run = fakeEnv({ [name]: blank })
    await expect(fillers[name](run.env)).resolves.toBe('saved')
    expect(run.errors).toEqual([])
    expect(run.written).toHaveLength(1)
    const out = await PDFDocument.load(run.written[0].bytes)
    expect(out.getForm().getFields()).toHaveLength(0)
    const people = name === 'fw2' ? 2 : 1
    expect(out.getPageCount()).toBe(pages * people)
  })

  it('reads the values back before flattening', async () => {
    const blank = await makeBlank(FORM_941_MAP, 2)
    const doc = await PDFDocument.load(blank)
    const values = form941Values(FIGURES_941, COMPANY, 2)
    expect(applyAssignments(doc.getForm(), assignFields(FORM_941_MAP, values))).toEqual([])
    const text = (n: string) => (doc.getForm().getField(n) as PDFTextField).getText()
    expect(text(F941(13))).toBe('1,234,567')
    expect(text(F941(39))).toBe('-12')
    expect(text(`${P1}Header[0].EntityArea[0].f1_2[0]`)).toBe('3456789')
    expect(text('topmostSubform[0].Page2[0].f2_7[0]')).toBe('500')
    expect(text('topmostSubform[0].Page2[0].f2_8[0]')).toBe('03')
    expect((doc.getForm().getField(`${P1}Header[0].ReportForQuarter[0].c1_1[1]`) as PDFCheckBox).isChecked()).toBe(true)
    expect((doc.getForm().getField('topmostSubform[0].Page2[0].c2_1[1]') as PDFCheckBox).isChecked()).toBe(true)
  })

  it('refuses a blank missing a field, naming it, and saves nothing', async () => {
    const missing = `${P1}f1_45[0]`
    const run = fakeEnv({ f941: await makeBlank(FORM_941_MAP, 2, [missing]) })
    await expect(fillForm941(2026, 2, run.env)).resolves.toBe('blank_mismatch')
    expect(run.saveAsked).toEqual([])
    expect(run.written).toEqual([])
    expect(run.notices).toEqual([
      `1 field of Form 941 couldn't be filled (${missing}). The blank form in the forms folder may be a different revision than this version expects.`,
    ])
    expect(run.errors[0]).toContain(missing)
  })

  it('names a blank that is not installed and writes nothing', async () => {
    const run = fakeEnv({})
    await expect(fillForm940(2026, run.env)).resolves.toBe('blank_missing')
    expect(run.notices).toEqual([
      `The blank IRS form f940.pdf isn't installed. Download the fillable Form 940 from the IRS and put it in the forms folder ${FOLDER} as f940.pdf, then try again.`,
    ])
    expect(run.saveAsked).toEqual([])
    // the W-2 button names the same folder; without it the notice still says where in words
    const w2 = fakeEnv({})
    await expect(fillW2Packet(2026, w2.env)).resolves.toBe('blank_missing')
    expect(w2.notices).toEqual([
      `The blank IRS form fw2.pdf isn't installed. Download the fillable Form W-2 from the IRS and put it in the forms folder ${FOLDER} as fw2.pdf, then try again.`,
    ])
    const noFolder = fakeEnv({})
    const env: FillerEnv = { ...noFolder.env, invoke: async <T,>(name: string, args?: Record<string, unknown>) => {
      if (name === 'form_templates_folder') throw new Error('unknown command')
      return noFolder.env.invoke<T>(name, args)
    } }
    await expect(fillW2Packet(2026, env)).resolves.toBe('blank_missing')
    expect(noFolder.notices[0]).toContain("put it in the program's forms folder as fw2.pdf")
  })

  it('writes nothing and says nothing when the file dialog is cancelled', async () => {
    const run = fakeEnv({ f941: await makeBlank(FORM_941_MAP, 2) }, { save: null })
    await expect(fillForm941(2026, 2, run.env)).resolves.toBe('cancelled')
    expect(run.saveAsked).toEqual(['Form941_2026_Q2.pdf'])
    expect(run.written).toEqual([])
    expect(run.notices).toEqual([])
  })

  it('asks about the 1099-NEC revision for an earlier year only once the blank was read', async () => {
    const none = fakeEnv({}, { answer: false })
    await expect(fill1099NecPacket(2025, 600, none.env)).resolves.toBe('blank_missing')
    expect(none.questions).toEqual([])
    const run = fakeEnv({ f1099nec: await makeBlank(FORM_1099NEC_MAP, 4) }, { answer: false })
    await expect(fill1099NecPacket(2025, 600, run.env)).resolves.toBe('cancelled')
    expect(run.questions[0]).toContain('For tax year 2025')
    expect(run.written).toEqual([])
  })

  it('tells the depositor what to attach after saving', async () => {
    const figures941 = { ...FIGURES_941, depositor_status: 'semiweekly', prior_payroll_note: 'Note.' }
    const run = fakeEnv({ f941: await makeBlank(FORM_941_MAP, 2) }, { figures941 })
    await fillForm941(2026, 2, run.env)
    expect(run.notices).toEqual([
      'You are a semiweekly schedule depositor: complete and attach Schedule B (Form 941) — it is not generated by this app.\n\nNote.',
    ])
  })
})

describe('a filled form on a desktop without a file chooser', () => {
  it('the official W-3 goes to the Documents path, and the notice comes after the write', async () => {
    const path = '/home/ann/Documents/W3_2026.pdf'
    const dialog = vi.fn(async (name: string) => {
      if (name === 'save_file_or_documents_parented') return { path, in_documents: true }
      throw new Error(`unexpected command ${name}`)
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke: dialog } })
    dialogQueue.splice(0)
    try {
      const run = fakeEnv({ fw3: await makeBlank(FORM_W3_MAP, 1) })
      let shownAtWrite = -1
      const env: FillerEnv = {
        ...run.env,
        saveOutput: windowEnv.saveOutput,
        invoke: async <T,>(name: string, args?: Record<string, unknown>) => {
          if (name === 'write_file_bytes') shownAtWrite = dialogQueue.length
          return run.env.invoke<T>(name, args)
        },
      }
      await expect(fillW3(2026, env)).resolves.toBe('saved')
      expect(run.written.map((w) => w.path)).toEqual([path])
      expect(shownAtWrite).toBe(0)
      expect(dialogQueue.map((d) => d.message)).toEqual([`This desktop has no file chooser service; the PDF was saved to ${path}`])
    } finally {
      vi.unstubAllGlobals()
      dialogQueue.splice(0)
    }
  }, 20000)
})

describe('the year of a Form 941 blank', () => {
  it('is read from its title, and no other year is filled on it', async () => {
    const table: Array<[string | undefined, number | null]> = [
      ['Form 941 (Rev. March 2024)', 2024], ['Form 941 (Rev. March 2026)', 2026], ['Form 941 (Rev. 2025)', 2025],
      ['2026 Form 941', 2026], ['Form 941', null], ['', null], [undefined, null], ['Form 941 2025 and 2026', null],
    ]
    for (const [title, year] of table) expect(blankFormYear(title), String(title)).toBe(year)

    const cases: Array<[string, Record<string, string>, number, string]> = [
      ['own year', { f941: 'Form 941 (Rev. March 2026)' }, 2026, 'saved'],
      ['another year', { f941: 'Form 941 (Rev. March 2024)' }, 2026, 'blank_wrong_year'],
      ['no year', { f941: '' }, 2026, 'blank_wrong_year'],
      ['the year\'s own file first', { f941: 'Form 941 (Rev. March 2024)', f941_2026: 'Form 941 (Rev. March 2026)' }, 2026, 'saved'],
      ['the older year still on its blank', { f941: 'Form 941 (Rev. March 2024)', f941_2026: 'Form 941 (Rev. March 2026)' }, 2024, 'saved'],
      ['a year file of the wrong year', { f941_2026: 'Form 941 (Rev. March 2025)' }, 2026, 'blank_wrong_year'],
    ]
    for (const [what, titles, year, outcome] of cases) {
      const blanks: Record<string, Uint8Array> = {}
      for (const [name, title] of Object.entries(titles)) blanks[name] = await makeBlank(FORM_941_MAP, 2, [], title || ' ')
      const run = fakeEnv(blanks)
      await expect(fillForm941(year, 4, run.env), what).resolves.toBe(outcome)
      expect(run.written.length, what).toBe(outcome === 'saved' ? 1 : 0)
      if (outcome !== 'saved') {
        expect(run.saveAsked, what).toEqual([])
        expect(run.notices, what).toEqual([blankYearNotice(year, blankFormYear(titles.f941_2026 ?? titles.f941), FOLDER)])
      }
    }
    expect(blankYearNotice(2026, 2024, FOLDER)).toBe(
      'The blank Form 941 in the forms folder is the 2024 form, and a return for 2026 is filed only on the form for 2026. ' +
      `Download the fillable Form 941 for 2026 from the IRS and put it in the forms folder ${FOLDER} as f941_2026.pdf, then try again.`)
  }, 30_000)
})

describe('the bundled Form 941', () => {
  it('is the 2024 form: refused for 2026, naming the blank needed and its folder', async () => {
    const blank = new Uint8Array(readFileSync(new URL('../../src/shell/forms/f941.pdf', import.meta.url)))
    const run = fakeEnv({ f941: blank })
    await expect(fillForm941(2026, 4, run.env)).resolves.toBe('blank_wrong_year')
    expect(run.notices).toEqual([blankYearNotice(2026, 2024, FOLDER)])
    expect(run.written).toEqual([])
  })

  it('fills with no unresolved field and keeps its three pages', async () => {
    const blank = new Uint8Array(readFileSync(new URL('../../src/shell/forms/f941.pdf', import.meta.url)))
    const run = fakeEnv({ f941: blank })
    await expect(fillForm941(2024, 2, run.env)).resolves.toBe('saved')
    expect(run.errors).toEqual([])
    const out = await PDFDocument.load(run.written[0].bytes)
    expect(out.getPageCount()).toBe(3)
    expect(out.getForm().getFields()).toHaveLength(0)
    if (process.env.QV_PDF_PAGES_DIR) writeFileSync(`${process.env.QV_PDF_PAGES_DIR}/f941-filled.pdf`, run.written[0].bytes)
  })
})
