// The seven form-filling operations the payroll and 1099 pages start: gather
// the figures and the company settings, read the blank form, fill it (per
// person for the W-2 and the 1099-NEC, merged into one packet), ask where
// to save, write the file and say what comes next. A blank form that is not
// installed, or one whose fields do not all match the map, gives a notice
// and saves nothing. Any other failure rejects, and the page shows it after
// its own prefix.
import { invokeCommand } from '../bridge/invoke'
import { ask, notify } from '../composables/dialogs'
import { errorText } from '../composables/errorText'
import { saveOutputFile } from '../composables/saveOutput'
import type { FileFilter } from '../composables/useFileDialog'
import { assignFields, type FieldMap, type FormValues } from './fieldKinds'
import {
  form1096Values,
  form1099NecValues,
  form940Values,
  form941Message,
  form941Values,
  form94xValues,
  w2Employer,
  w2Values,
  w3Values,
  type Form940Reply,
  type FormCompany,
  type Report1099Reply,
  type ReturnFigures,
  type W2ReportReply,
} from './formValues'
import { FORM_940_MAP, FORM_941_MAP, FORM_943_MAP, FORM_944_MAP } from './maps/employerReturns'
import { FORM_1096_MAP, FORM_1099NEC_MAP } from './maps/infoReturns'
import { FORM_W2_MAP, FORM_W3_MAP } from './maps/wageForms'
import { base64ToBytes, bytesToBase64, fillBlankForm, mergeForms, type UnresolvedField } from './pdfFill'
import type { PDFDocument } from 'pdf-lib'

/** What the operations call outside themselves; tests hand in their own. */
export interface FillerEnv {
  invoke<T>(name: string, args?: Record<string, unknown>): Promise<T>
  notify(message: string): Promise<unknown>
  ask(message: string): Promise<boolean>
  /** Asks where to save, writes with `write` and tells where it went when the program chose; null when cancelled. */
  saveOutput(defaultName: string, filters: FileFilter[], write: (path: string) => Promise<unknown>): Promise<unknown>
  logError(message: string): void
}

export const windowEnv: FillerEnv = {
  invoke: (name, args) => invokeCommand(name, args),
  notify: (m) => notify(m),
  ask: (m) => ask(m),
  saveOutput: (n, f, w) => saveOutputFile(n, f, w),
  logError: (m) => console.error(m),
}

/** How an operation ended: written, or why nothing was. */
export type FillOutcome = 'saved' | 'cancelled' | 'nothing_to_fill' | 'blank_missing' | 'blank_mismatch'

/** The blank forms by template name, with the form's name as the IRS prints it. */
export const BLANK_FORMS = {
  f941: '941',
  f940: '940',
  f943: '943',
  f944: '944',
  fw2: 'W-2',
  fw3: 'W-3',
  f1099nec: '1099-NEC',
  f1096: '1096',
} as const
export type BlankName = keyof typeof BLANK_FORMS

export function blankMissingNotice(name: BlankName): string {
  const form = BLANK_FORMS[name]
  return (
    `The blank IRS form ${name}.pdf isn't installed. Download the fillable Form ${form} from the IRS ` +
    `and put it in the program's forms folder as ${name}.pdf, then try again.`
  )
}

export function blankMismatchNotice(name: BlankName, unresolved: UnresolvedField[]): string {
  const names = [...new Set(unresolved.map((u) => u.field))]
  const shown = names.slice(0, 5).join(', ') + (names.length > 5 ? '…' : '')
  const count = names.length === 1 ? '1 field' : `${names.length} fields`
  return (
    `${count} of Form ${BLANK_FORMS[name]} couldn't be filled (${shown}). ` +
    'The blank form in the forms folder may be a different revision than this version expects.'
  )
}

const PDF_FILTER: FileFilter[] = [{ name: 'PDF', extensions: ['pdf'] }]

/** The blank's bytes, or null after telling the user it is not installed. */
async function readBlank(env: FillerEnv, name: BlankName): Promise<Uint8Array | null> {
  let text: string
  try {
    text = await env.invoke<string>('read_form_template', { name })
  } catch (e) {
    if (/not found/i.test(errorText(e))) {
      await env.notify(blankMissingNotice(name))
      return null
    }
    throw e
  }
  return base64ToBytes(text)
}

/**
 * Fills one form per value set from one blank and merges them; null (after
 * the notice and a console line naming every field) when any field of the
 * map could not be written.
 */
async function fillAll(
  env: FillerEnv,
  name: BlankName,
  blank: Uint8Array,
  map: FieldMap,
  people: FormValues[],
): Promise<PDFDocument | null> {
  const docs: PDFDocument[] = []
  const unresolved: UnresolvedField[] = []
  for (const values of people) {
    const filled = await fillBlankForm(blank, assignFields(map, values))
    docs.push(filled.doc)
    unresolved.push(...filled.unresolved)
  }
  if (unresolved.length > 0) {
    env.logError(`${name}: ${unresolved.length} unresolved field(s): ` + unresolved.map((u) => `${u.field} (${u.error})`).join('; '))
    await env.notify(blankMismatchNotice(name, unresolved))
    return null
  }
  return docs.length === 1 ? docs[0] : mergeForms(docs)
}

/** Asks for the file and writes it; false when the dialog was cancelled. */
async function saveDocument(env: FillerEnv, doc: PDFDocument, defaultName: string): Promise<boolean> {
  const saved = await env.saveOutput(defaultName, PDF_FILTER, async (to) =>
    env.invoke('write_file_bytes', { path: to, dataBase64: bytesToBase64(await doc.save()) }))
  return saved !== null
}

interface Job {
  name: BlankName
  map: FieldMap
  people: FormValues[]
  fileName: string
  /** Shown after the file is written; "" for none. */
  closing: string
  /** Asked once the blank was read; false stops the operation. */
  confirm?: string
}

async function run(env: FillerEnv, job: Job): Promise<FillOutcome> {
  const blank = await readBlank(env, job.name)
  if (!blank) return 'blank_missing'
  if (job.confirm && !(await env.ask(job.confirm))) return 'cancelled'
  const doc = await fillAll(env, job.name, blank, job.map, job.people)
  if (!doc) return 'blank_mismatch'
  if (!(await saveDocument(env, doc, job.fileName))) return 'cancelled'
  if (job.closing) await env.notify(job.closing)
  return 'saved'
}

const settings = (env: FillerEnv) => env.invoke<FormCompany>('get_company_settings')

export async function fillForm941(year: number, quarter: number, env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [figures, company] = await Promise.all([
    env.invoke<ReturnFigures>('get_form_941', { year, quarter }),
    settings(env),
  ])
  return run(env, {
    name: 'f941',
    map: FORM_941_MAP,
    people: [form941Values(figures, company, quarter)],
    fileName: `Form941_${year}_Q${quarter}.pdf`,
    closing: form941Message(figures),
  })
}

export async function fillForm940(year: number, env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [figures, company] = await Promise.all([env.invoke<Form940Reply>('get_form_940', { year }), settings(env)])
  return run(env, {
    name: 'f940',
    map: FORM_940_MAP,
    people: [form940Values(figures, company)],
    fileName: `Form940_${year}.pdf`,
    closing: '',
  })
}

export async function fillForm94x(year: number, form: '943' | '944', env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [figures, company] = await Promise.all([env.invoke<ReturnFigures>('get_form_94x', { year }), settings(env)])
  return run(env, {
    name: form === '943' ? 'f943' : 'f944',
    map: form === '943' ? FORM_943_MAP : FORM_944_MAP,
    people: [form94xValues(figures, company)],
    fileName: `Form${form}_${year}.pdf`,
    closing: '',
  })
}

export const W2_SAVED =
  'W-2 packet saved. Copies B, C, and 2 are ready to give to employees, and Copy D is for your records. ' +
  'Do NOT mail the printed Copy A page to the SSA — submit it electronically (the E-File/EFW2 button, or ' +
  'W-2 Online in your BSO account) or on official red-ink scannable forms.'
export const W3_SAVED =
  'W-3 saved. This printout is for your records — the SSA only accepts the W-3/Copy A electronically ' +
  '(EFW2 upload or W-2 Online via your BSO account) or on official red-ink scannable forms, never a plain-paper printout.'
export const NEC_SAVED =
  '1099-NEC packet saved. Copy B is ready to give to recipients, and Copy C is for your records. Do NOT mail ' +
  'the printed Copy A page to the IRS — file it electronically through the IRIS portal or on official ' +
  'red-ink scannable forms.'
export const F1096_SAVED =
  'Form 1096 saved. This printout is for your records — the IRS only accepts the 1096/Copy A electronically ' +
  '(IRIS portal; no 1096 is needed when e-filing) or on official red-ink scannable forms, never a plain-paper printout.'

export async function fillW2Packet(year: number, env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [report, company] = await Promise.all([
    env.invoke<W2ReportReply>('get_w2_report', { taxYear: year, fullSsns: true }),
    settings(env),
  ])
  if (report.employees.length === 0) {
    await env.notify(`No W-2 data for ${year}.`)
    return 'nothing_to_fill'
  }
  const employer = w2Employer(report, company)
  return run(env, {
    name: 'fw2',
    map: FORM_W2_MAP,
    people: report.employees.map((e) => w2Values(e, employer)),
    fileName: `FormW2_${year}.pdf`,
    closing: W2_SAVED,
  })
}

export async function fillW3(year: number, env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [report, company] = await Promise.all([env.invoke<W2ReportReply>('get_w2_report', { taxYear: year }), settings(env)])
  if (report.employees.length === 0) {
    await env.notify(`No W-2 data for ${year}.`)
    return 'nothing_to_fill'
  }
  return run(env, {
    name: 'fw3',
    map: FORM_W3_MAP,
    people: [w3Values(report, company)],
    fileName: `FormW3_${year}.pdf`,
    closing: W3_SAVED,
  })
}

export function necRevisionQuestion(year: number): string {
  return (
    `The bundled 1099-NEC template is the Rev. December 2026 form. For tax year ${year}, the IRS expects ` +
    "that year's form revision — use this printout as a worksheet only, or file electronically. Generate anyway?"
  )
}

export async function fill1099NecPacket(year: number, threshold: number, env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [report, company] = await Promise.all([
    env.invoke<Report1099Reply>('get_1099_report', { taxYear: year, threshold }),
    settings(env),
  ])
  if (report.vendors.length === 0) {
    await env.notify(`No 1099-NEC recipients for ${year}.`)
    return 'nothing_to_fill'
  }
  return run(env, {
    name: 'f1099nec',
    map: FORM_1099NEC_MAP,
    people: report.vendors.map((v) => form1099NecValues(v, company, year)),
    fileName: `Form1099NEC_${year}.pdf`,
    closing: NEC_SAVED,
    confirm: year < 2026 ? necRevisionQuestion(year) : undefined,
  })
}

export async function fill1096(year: number, threshold: number, env: FillerEnv = windowEnv): Promise<FillOutcome> {
  const [report, company] = await Promise.all([
    env.invoke<Report1099Reply>('get_1099_report', { taxYear: year, threshold }),
    settings(env),
  ])
  if (report.vendors.length === 0) {
    await env.notify(`No 1099-NEC recipients for ${year}.`)
    return 'nothing_to_fill'
  }
  return run(env, {
    name: 'f1096',
    map: FORM_1096_MAP,
    people: [form1096Values(report, company)],
    fileName: `Form1096_${year}.pdf`,
    closing: F1096_SAVED,
  })
}
