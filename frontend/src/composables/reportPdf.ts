import { invokeCommand } from '../bridge/invoke'
import { getCompanySettings } from './companySettings'
import { todayIso } from './useDates'
import { errorText, isDesktopSentence } from './errorText'
import { tellingMissingLetters } from './missingLetters'
import { printOwnPdf } from './printOwnPdf'
import { saveOutputFile, showSaveNotice } from './saveOutput'
import { collectReportRows, CSV_LINE_ATTR, type ExportRow } from './useReportExport'

// A report screen's own PDF: the rows its CSV and spreadsheet exports write
// (collectReportRows of the report's element), each table led by its heading, under the report's title and
// subtitle, on the company's paper, laid out by the `write_report_pdf`
// command on this machine. Export PDF saves it where the user chooses; Print
// sends the very same file to the print dialog (printOwnPdf), a few
// kilobytes a page instead of a picture of the screen.

const PDF_FILTERS = [{ name: 'PDF', extensions: ['pdf'] }]

export const NOTHING_TO_PRINT = 'Nothing to print yet — generate the report first.'

/** What names the report on paper. */
export interface ReportPaperHead {
  title: string
  subtitle?: string
  /** The export's file-name stem: "{stem}-{today}.pdf". */
  stem: string
}

/** The arguments of `write_report_pdf` but the path. */
export interface ReportPdfArgs {
  title: string
  subtitle: string
  country: string | null
  rows: ExportRow[]
}

/** The report element with something to put on paper (a table or a marked line), or null. */
export function reportWithRows(targetId: string): Element | null {
  const el = document.getElementById(targetId)
  if (!el || (!el.querySelector('table') && !el.querySelector(`[${CSV_LINE_ATTR}]`))) return null
  return el
}

/**
 * Where a report's rows come from: the id of the element the exports read,
 * or, for a report laid out in panels rather than tables, the rows the
 * screen builds itself from its figures.
 */
export type ReportRowSource = string | (() => ExportRow[])

/** The company's name (leading the rows read from the page) and its country (choosing the paper). */
async function companyOnPaper(): Promise<{ name: string | null; country: string | null }> {
  try {
    const company = await getCompanySettings()
    return { name: company.company_name || null, country: typeof company.country === 'string' ? company.country : null }
  } catch {
    // Paper without the company's name, on Letter: the report is still the report.
    return { name: null, country: null }
  }
}

/** The command's arguments but the path; null when the page shows nothing to put on paper yet. */
export async function reportPdfArgs(source: ReportRowSource, head: ReportPaperHead): Promise<ReportPdfArgs | null> {
  const el = typeof source === 'string' ? reportWithRows(source) : null
  if (typeof source === 'string' && !el) return null
  const company = await companyOnPaper()
  const rows = el ? collectReportRows(el, company.name, true) : (source as () => ExportRow[])()
  if (rows.length === 0) return null
  return { title: head.title, subtitle: head.subtitle ?? '', country: company.country, rows }
}

export function reportPdfFileName(stem: string): string {
  return `${stem}-${todayIso()}.pdf`
}

function led(failure: string, e: unknown): string {
  const text = errorText(e)
  return isDesktopSentence(text) || text.startsWith(`${failure}: `) ? text : `${failure}: ${text}`
}

/** Export PDF: the report's PDF saved where the user chooses; failures and "nothing yet" go to `report`. */
export async function saveReportPdf(source: ReportRowSource, head: ReportPaperHead, report: (text: string) => unknown = showSaveNotice): Promise<void> {
  try {
    const args = await reportPdfArgs(source, head)
    if (!args) {
      await report(NOTHING_TO_PRINT)
      return
    }
    await saveOutputFile(reportPdfFileName(head.stem), PDF_FILTERS, (path) => tellingMissingLetters(() => invokeCommand('write_report_pdf', { ...args, path }), report), report)
  } catch (e) {
    await report(led('Failed to save PDF', e))
  }
}

/** Print: the same PDF Export PDF writes, sent to the print dialog. */
export async function printReportPdf(source: ReportRowSource, head: ReportPaperHead, report: (text: string) => unknown = showSaveNotice): Promise<void> {
  try {
    const args = await reportPdfArgs(source, head)
    if (!args) {
      await report(NOTHING_TO_PRINT)
      return
    }
    await printOwnPdf(reportPdfFileName(head.stem), (path) => tellingMissingLetters(() => invokeCommand('write_report_pdf', { ...args, path }), report), report)
  } catch (e) {
    await report(led('Printing failed', e))
  }
}
