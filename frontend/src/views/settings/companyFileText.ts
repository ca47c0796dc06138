// The texts and enabled rules of the company file screens (companies, the
// accountant's copy, export and backup, encryption, app password): pure
// functions of what the commands answer, so the screens only lay them out.
import { todayIso } from '../../composables/useDates'
import type { FileFilter } from '../../composables/useFileDialog'
import { formatDay } from '../../composables/useDates'

/** Minimum passphrase length for sealing an accountant's copy or sending entries back. */
export const MIN_PASSPHRASE = 12

export const COPY_FILTER: FileFilter = { name: "Quorvane accountant's copy", extensions: ['quoraccountant'] }
export const CHANGES_FILTER: FileFilter = { name: "Quorvane accountant's changes", extensions: ['quorchanges'] }
export const JSON_FILTER: FileFilter = { name: 'JSON', extensions: ['json'] }
export const CSV_FILTER: FileFilter = { name: 'CSV', extensions: ['csv'] }
export const DATABASE_FILTER: FileFilter = { name: 'SQLite Database', extensions: ['db', 'sqlite'] }
export const COPY_FILE_NAME = 'accountant-copy.quoraccountant'
export const CHANGES_FILE_NAME = 'accountant-entries.quorchanges'

/** "journal_entries" → "Journal Entries". */
export function titleCase(table: string): string {
  return table
    .split('_')
    .filter((w) => w !== '')
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1))
    .join(' ')
}

/** The default names of the saved files; `date` is a local "YYYY-MM-DD" (today when left out). */
export function exportFileName(date: string = todayIso()): string {
  return `quorvane-export-${date}.json`
}
export function tableFileName(table: string, date: string = todayIso()): string {
  return `${table}-${date}.csv`
}
export function backupFileName(date: string = todayIso()): string {
  return `quorvane-backup-${date}.db`
}
export function rebuiltFileName(date: string = todayIso()): string {
  return `quorvane-rebuilt-${date}.db`
}

/** A backup's size: "{x.x} MB" from 1 048 576 bytes up, else whole KB (rounded, at least 1). */
export function backupSizeText(bytes: number): string {
  const MB = 1_048_576
  if (bytes >= MB) return `${(bytes / MB).toFixed(1)} MB`
  return `${Math.max(1, Math.round(bytes / 1024))} KB`
}

/** "1 entry", "2 entries". */
export function entriesText(n: number): string {
  return `${n} ${n === 1 ? 'entry' : 'entries'}`
}

/** The last part of a path ("/a/b/c.db" → "c.db"). */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/)
  return parts[parts.length - 1] || path
}

const STAMP: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' }

/** A time stamp ("YYYY-MM-DD HH:MM" local, or RFC 3339 with its offset) in the
 * local date-and-time form, or the text itself when it is not a date. */
export function localTimeText(text: string): string {
  const t = text.trim()
  const local = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2})?$/.test(t) ? t.replace(' ', 'T') : t
  const at = new Date(local)
  if (t === '' || Number.isNaN(at.getTime())) return text
  return at.toLocaleString('en-US', STAMP)
}

/** Counts in local digit grouping. */
export function countText(n: number): string {
  return n.toLocaleString()
}

// --- companies -----------------------------------------------------------------

export interface CompanyRow {
  id: string
  name: string
  created_at?: string
  is_active: boolean
  is_accountant_copy?: boolean
}

export function canSwitchTo(c: CompanyRow): boolean {
  return !c.is_active
}

export function canDelete(c: CompanyRow, companyCount: number): boolean {
  return !c.is_active && companyCount > 1
}

/** "Created 2026-12-16" from the first ten characters of `created_at`; "" without one. */
export function createdText(c: CompanyRow): string {
  return c.created_at ? `Created ${formatDay(c.created_at)}` : ''
}

/** The trimmed new name to send, or null when a rename sends nothing (blank or unchanged). */
export function renameTarget(current: string, typed: string): string | null {
  const name = typed.trim()
  return name === '' || name === current.trim() ? null : name
}

// --- accountant's copy ---------------------------------------------------------

export function passphraseLongEnough(passphrase: string): boolean {
  return passphrase.length >= MIN_PASSPHRASE
}

export interface PreviewLineRecord {
  account: string
  matched_account?: string | null
  description?: string | null
  debit: number
  credit: number
  note?: string | null
}

/** The account a preview line shows: the matched account of this chart, or the sent one marked. */
export function previewAccountText(line: PreviewLineRecord): string {
  return line.matched_account ? line.matched_account : `${line.account} (not in your chart)`
}

export function sealedChangesText(path: string, entryCount: number): string {
  return `Sealed ✓ ${path} — ${entriesText(entryCount)}. The business imports it under Settings → Accountant's Copy.`
}

// --- export and backup ---------------------------------------------------------

export interface DamagedTableRecord {
  table: string
  rows_copied: number
  damaged_ranges: string[]
}

export interface RebuildRecord {
  path: string
  integrity_ok: boolean
  rows_copied: number
  tables_copied: number
  damaged: DamagedTableRecord[]
}

/** The rebuild's headline sentence. */
export function rebuildSentence(r: RebuildRecord): string {
  if (!r.integrity_ok) return 'The rebuilt file did not come out sound, so do not restore from it. Please send us this page.'
  if (r.damaged.length === 0) {
    return `Rebuilt with nothing lost — ${countText(r.rows_copied)} records across ${countText(r.tables_copied)} tables.`
  }
  return `Rebuilt ${countText(r.rows_copied)} records, but some could not be read.`
}

/** One line per damaged table: "{Title Name} — {n} recovered, lost: {ranges}". */
export function damagedLines(r: RebuildRecord): string[] {
  return r.damaged.map(
    (d) => `${titleCase(d.table)} — ${countText(d.rows_copied)} recovered, lost: ${d.damaged_ranges.join(', ')}`,
  )
}

/** "SQLite reported 1 problem with this file." / "… 3 problems …". */
export function problemsSentence(n: number): string {
  return `SQLite reported ${countText(n)} ${n === 1 ? 'problem' : 'problems'} with this file.`
}

export interface BackupFileRecord {
  path: string
  size_bytes: number
  created_at: string
}

export interface BackupScheduleRecord {
  enabled: boolean
  frequency: string
  keep_count: number
  folder: string | null
  effective_folder?: string | null
  last_backup_at?: string | null
  last_backup_path?: string | null
  last_error?: string | null
  next_due_at?: string | null
  backups: BackupFileRecord[]
}

/** The schedule card's status lines, in order. */
export function scheduleStatusLines(s: BackupScheduleRecord): string[] {
  const lines: string[] = []
  if (s.last_error) {
    const when = s.last_backup_at ? localTimeText(s.last_backup_at) : 'unknown time'
    lines.push(`The last automatic backup, ${when}, failed: ${s.last_error}`)
  } else if (s.last_backup_at) {
    lines.push(`Last backup: ${localTimeText(s.last_backup_at)}`)
  }
  if (s.enabled && s.next_due_at) lines.push(`Next due: ${localTimeText(s.next_due_at)}`)
  return lines
}

/** Where the schedule's backups go, for "Saved to: {where}". */
export function savedToText(s: BackupScheduleRecord): string {
  return s.folder || s.effective_folder || 'the Backups folder beside the company'
}

export function backupLine(b: BackupFileRecord): string {
  return `${fileNameOf(b.path)} · ${backupSizeText(b.size_bytes)}`
}

// --- passwords -----------------------------------------------------------------

/** The encryption password checks: a mismatch is reported before the length. Null when sound. */
export function encryptionPasswordProblem(password: string, confirm: string, changing = false): string | null {
  if (password !== confirm) return changing ? 'New passwords do not match' : 'Passwords do not match'
  if (password.length < 8) return changing ? 'New password must be at least 8 characters' : 'Password must be at least 8 characters'
  return null
}

/** The app password checks: the length is reported before a mismatch. Null when sound. */
export function appPasswordProblem(password: string, confirm: string): string | null {
  if (password.length < 4) return 'Password must be at least 4 characters'
  if (password !== confirm) return 'Passwords do not match'
  return null
}
