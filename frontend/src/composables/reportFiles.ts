import { invokeCommand } from '../bridge/invoke'
import { saveOutputFile } from './saveOutput'
import { rowsToCsv, type ExportRow } from './useReportExport'

// A report's rows saved as a file the user keeps: CSV text, or an
// OpenDocument spreadsheet with the figures as numbers. Each asks where to
// save under the given name; the path written, or null when cancelled.

const CSV_FILTER = { name: 'CSV', extensions: ['csv'] }
const ODS_FILTER = { name: 'OpenDocument Spreadsheet', extensions: ['ods'] }

export async function saveRowsAsCsv(fileName: string, rows: ExportRow[]): Promise<string | null> {
  const saved = await saveOutputFile(fileName, [CSV_FILTER], (path) => invokeCommand('write_text_file', { path, content: rowsToCsv(rows) }))
  return saved?.path ?? null
}

export async function saveRowsAsOds(fileName: string, rows: ExportRow[], sheetName: string): Promise<string | null> {
  const saved = await saveOutputFile(fileName, [ODS_FILTER], (path) => invokeCommand('write_ods_file', { path, sheetName, rows }))
  return saved?.path ?? null
}
