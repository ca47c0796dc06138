import { describe, expect, it } from 'vitest'
import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { datesInText, formatTimestamp } from '../src/composables/useDates'
import { stampDate } from '../src/views/sales/serviceViews'
import { statusWord } from '../src/composables/statusWords'

// A template binding that shows a stored date or status as it is stored: a
// bare field path ending in _date, _at or .date, or in .status / _status.
// The printed documents' label sets (`labels.due_date` is the words "Due
// Date", not a date) are words already and are not counted.
const RAW_DATE = /\{\{\s*(?!labels\.)[A-Za-z_$][\w$.?]*(?:_date|_at|\.date)\s*\}\}/g
const RAW_STATUS = /\{\{\s*(?!labels\.)[A-Za-z_$][\w$.?]*(?:\.status|_status)\s*\}\}/g
// A day held in a screen's own variable ("{{ startDate }}"), a stored key shown as
// stored (a source, a stock change type), and a date written
// by a screen's own means instead of the shared formatters (formatDay,
// formatTimestamp, formatLongDate, datesInText).
const RAW_DAY_NAME = /\{\{\s*[A-Za-z_$][\w$.?]*[a-z]Date\s*\}\}/g
const RAW_KEY = /\{\{\s*[A-Za-z_$][\w$.?]*(?:source_type|adjustment_type)\s*\}\}/g
const OWN_DATE_FORM = /shortUsDate\(|toLocaleDateString\(|\.slice\(0, 10\)\s*\}\}|_(?:at|date)\)?\.slice\(0, 10\)/g

// Screens not yet moved to the date formatter and the status words. The list
// only shrinks: a file that is mended must leave it, and no other file may
// show a raw date or status.
const NOT_YET_WORDED = new Set<string>([])

function vueFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) return vueFiles(path)
    return name.endsWith('.vue') ? [path] : []
  })
}

describe('dates and statuses in words on every screen', () => {
  it('no template shows a stored date or status raw, beyond the screens not yet moved', () => {
    const root = join(__dirname, '../src')
    const raw = new Map<string, string[]>()
    for (const path of [...vueFiles(join(root, 'views')), ...vueFiles(join(root, 'components'))]) {
      const text = readFileSync(path, 'utf8')
      const at = text.indexOf('<template>')
      const template = at < 0 ? '' : text.slice(at)
      const found = [RAW_DATE, RAW_STATUS, RAW_DAY_NAME, RAW_KEY, OWN_DATE_FORM].flatMap((re) => template.match(re) ?? [])
      if (found.length > 0) raw.set(relative(root, path).split('\\').join('/'), found)
    }
    const unexpected = [...raw.entries()].filter(([file]) => !NOT_YET_WORDED.has(file))
    expect(unexpected, 'raw bindings outside the list').toEqual([])
    const mended = [...NOT_YET_WORDED].filter((file) => !raw.has(file))
    expect(mended, 'mended screens still on the list').toEqual([])
  })

  it('shows timestamps in local time in one form and statuses in words', () => {
    const stamp = formatTimestamp('2026-03-03 16:05:00')
    expect(stamp).toMatch(/^Mar \d, 2026, \d{1,2}:\d{2} (AM|PM)$/)
    expect(formatTimestamp('2026-03-03')).toBe('Mar 3, 2026')
    expect(formatTimestamp('not a time')).toBe('not a time')
    expect(datesInText('Closing entry (2026-12-01 to 2026-12-14)')).toBe('Closing entry (Dec 1, 2026 to Dec 14, 2026)')
    expect(stampDate('2026-12-17 06:45:32')).toBe('Dec 17, 2026')
    expect([statusWord('open'), statusWord('in_progress'), statusWord(''), statusWord(null)]).toEqual(['Open', 'In progress', '', ''])
  })
})

describe('phone numbers in lists', () => {
  it('keep the number whole and put an extension on its own line', async () => {
    const { phoneParts } = await import('../src/composables/phoneText')
    expect(phoneParts('(555) 020-8899 ext. 67890')).toEqual(['(555) 020-8899', 'ext. 67890'])
    expect(phoneParts('555-0100 x12')).toEqual(['555-0100', 'x12'])
    expect(phoneParts('555-0100')).toEqual(['555-0100', null])
    expect(phoneParts(null)).toEqual(['', null])
  })
})
