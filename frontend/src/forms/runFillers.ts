// The seven form-filling operations the payroll and 1099 pages start: gather
// the figures and the company settings, read the blank form, fill it (per
// person for the W-2 and the 1099-NEC, merged into one packet), ask where
// to save, write the file and say what comes next. A blank form that is not
// installed, one whose fields do not all match the map, or a Form 941 blank
// of another year than the return's, gives a notice naming the forms folder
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
  w2Forms,
  missingStateIdText,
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
import { base64ToBytes, blankTitle, bytesToBase64, fillBlankForm, mergeForms, type UnresolvedField } from './pdfFill'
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
export type FillOutcome = 'saved' | 'cancelled' | 'nothing_to_fill' | 'blank_missing' | 'blank_mismatch' | 'blank_wrong_year'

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

/** Where the notices tell the user to put a blank: the forms folder by its path, when the program could say it. */
function folderPhrase(folder: string | null): string {
  return folder ? `the forms folder ${folder}` : "the program's forms folder"
}

/** The folder blank forms go in, as the program looks for them; null when it cannot be told. */
export async function formsFolder(env: FillerEnv): Promise<string | null> {
  try {
    const folder = await env.invoke<string>('form_templates_folder')
    return typeof folder === 'string' && folder !== '' ? folder : null
  } catch {
    return null
  }
}

export function blankMissingNotice(name: BlankName, folder: string | null = null): string {
  const form = BLANK_FORMS[name]
  return (
    `The blank IRS form ${name}.pdf isn't installed. Download the fillable Form ${form} from the IRS ` +
    `and put it in ${folderPhrase(folder)} as ${name}.pdf, then try again.`
  )
}

/**
 * The tax year a blank Form 941 is for, from the title of its document
 * information: the year of its revision ("Form 941 (Rev. March 2024)" is the
 * 2024 form), else the one year the title names; null when it names none or
 * several.
 */
export function blankFormYear(title: string | null | undefined): number | null {
  const text = title ?? ''
  const rev = /\bRev\.?\s+(?:[A-Za-z]+\.?\s+)?((?:19|20)\d\d)\b/.exec(text)
  if (rev) return Number(rev[1])
  const years = [...new Set([...text.matchAll(/\b((?:19|20)\d\d)\b/g)].map((m) => m[1]))]
  return years.length === 1 ? Number(years[0]) : null
}

/** The name a Form 941 blank of one year is looked for under first ("f941_2026"). */
export const form941BlankName = (year: number) => `f941_${year}`

export function blankYearNotice(year: number, blankYear: number | null, folder: string | null): string {
  const found = blankYear === null
    ? "The blank Form 941 in the forms folder doesn't say which year it is for"
    : `The blank Form 941 in the forms folder is the ${blankYear} form`
  return (
    `${found}, and a return for ${year} is filed only on the form for ${year}. Download the fillable Form 941 ` +
    `for ${year} from the IRS and put it in ${folderPhrase(folder)} as ${form941BlankName(year)}.pdf, then try again.`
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

/** The bytes of the blank named `name`, or null when it is not installed. */
async function findBlank(env: FillerEnv, name: string): Promise<Uint8Array | null> {
  let text: string
  try {
    text = await env.invoke<string>('read_form_template', { name })
  } catch (e) {
    if (/not found/i.test(errorText(e))) return null
    throw e
  }
  return base64ToBytes(text)
}

/** The blank's bytes, or null after telling the user it is not installed. */
async function readBlank(env: FillerEnv, name: BlankName): Promise<Uint8Array | null> {
  const blank = await findBlank(env, name)
  if (!blank) await env.notify(blankMissingNotice(name, await formsFolder(env)))
  return blank
}

/**
 * The Form 941 blank of `year`: "f941_{year}" when installed, else "f941".
 * After a notice, 'missing' when neither is installed and 'wrong_year' when
 * the one found is for another year or names none: no return goes out on
 * another year's form.
 */
async function read941Blank(env: FillerEnv, year: number): Promise<Uint8Array | 'missing' | 'wrong_year'> {
  const blank = (await findBlank(env, form941BlankName(year))) ?? (await findBlank(env, 'f941'))
  if (!blank) {
    await env.notify(blankMissingNotice('f941', await formsFolder(env)))
    return 'missing'
  }
  const blankYear = blankFormYear(await blankTitle(blank))
  if (blankYear !== year) {
    await env.notify(blankYearNotice(year, blankYear, await formsFolder(env)))
    return 'wrong_year'
  }
  return blank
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
  /** The blank already read and checked; read by `name` when absent. */
  blank?: Uint8Array
  map: FieldMap
  people: FormValues[]
  fileName: string
  /** Shown after the file is written; "" for none. */
  closing: string
  /** Asked once the blank was read; false stops the operation. */
  confirm?: string
}

async function run(env: FillerEnv, job: Job): Promise<FillOutcome> {
  const blank = job.blank ?? (await readBlank(env, job.name))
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
  const blank = await read941Blank(env, year)
  if (blank === 'missing') return 'blank_missing'
  if (blank === 'wrong_year') return 'blank_wrong_year'
  return run(env, {
    name: 'f941',
    blank,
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
  const missingIds = missingStateIdText(report)
  if (missingIds) await env.notify(missingIds)
  return run(env, {
    name: 'fw2',
    map: FORM_W2_MAP,
    people: report.employees.flatMap((e) => w2Forms(e, employer)),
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
