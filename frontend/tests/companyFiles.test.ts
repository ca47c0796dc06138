import { describe, expect, it } from 'vitest'
import {
  appPasswordProblem, backupFileName, backupLine, backupSizeText, canDelete, canSwitchTo, createdText, damagedLines,
  encryptionPasswordProblem, entriesText, exportFileName, localTimeText, passphraseLongEnough, previewAccountText, problemsSentence,
  rebuildSentence, rebuiltFileName, renameTarget, savedToText, scheduleStatusLines, sealedChangesText, tableFileName,
  titleCase, type BackupScheduleRecord, type CompanyRow, type RebuildRecord,
} from '../src/views/settings/companyFileText'

describe('company file texts', () => {
  it.each([
    ['journal_entries', 'Journal Entries'],
    ['accounts', 'Accounts'],
    ['bank_feed_rules_v2', 'Bank Feed Rules V2'],
  ])('table %s shows as %s', (table, title) => {
    expect(titleCase(table)).toBe(title)
  })

  it.each([
    [0, '1 KB'],
    [1, '1 KB'],
    [1023, '1 KB'],
    [1536, '2 KB'],
    [1_048_575, '1024 KB'],
    [1_048_576, '1.0 MB'],
    [1_572_864, '1.5 MB'],
  ])('a %d-byte backup is listed as %s', (bytes, text) => {
    expect(backupSizeText(bytes)).toBe(text)
  })

  it('default file names carry the given day', () => {
    const day = '2026-03-09'
    expect([exportFileName(day), tableFileName('accounts', day), backupFileName(day), rebuiltFileName(day)]).toEqual([
      'quorvane-export-2026-03-09.json', 'accounts-2026-03-09.csv', 'quorvane-backup-2026-03-09.db',
      'quorvane-rebuilt-2026-03-09.db',
    ])
    expect(exportFileName()).toMatch(/^quorvane-export-\d{4}-\d{2}-\d{2}\.json$/)
  })

  it.each([[0, '0 entries'], [1, '1 entry'], [2, '2 entries']])('%d counts as "%s"', (n, text) => {
    expect(entriesText(n)).toBe(text)
  })

  it('the sealed changes sentence says entry or entries', () => {
    expect(sealedChangesText('/tmp/a.quorchanges', 1)).toBe(
      "Sealed ✓ /tmp/a.quorchanges — 1 entry. The business imports it under Settings → Accountant's Copy.",
    )
    expect(sealedChangesText('/x', 3)).toContain('— 3 entries.')
  })

  it('a preview line shows the matched account, else the sent one marked', () => {
    const line = { account: '6100 Bank Fees', debit: 5, credit: 0 }
    expect(previewAccountText({ ...line, matched_account: '6100 Bank Charges' })).toBe('6100 Bank Charges')
    expect(previewAccountText({ ...line, matched_account: '' })).toBe('6100 Bank Fees (not in your chart)')
    expect(previewAccountText({ ...line, matched_account: null })).toBe('6100 Bank Fees (not in your chart)')
  })
})

describe('rebuild and health sentences', () => {
  const base: RebuildRecord = { path: '/b/r.db', integrity_ok: true, rows_copied: 12345, tables_copied: 48, damaged: [] }
  it.each<[string, RebuildRecord, string]>([
    ['sound and complete', base, 'Rebuilt with nothing lost — 12,345 records across 48 tables.'],
    ['sound with damage', { ...base, damaged: [{ table: 'journal_entries', rows_copied: 10, damaged_ranges: ['rows 11–20'] }] },
      'Rebuilt 12,345 records, but some could not be read.'],
    ['not sound', { ...base, integrity_ok: false }, 'The rebuilt file did not come out sound, so do not restore from it. Please send us this page.'],
  ])('%s', (_what, r, sentence) => {
    expect(rebuildSentence(r)).toBe(sentence)
  })

  it('damaged tables list what was recovered and what was lost', () => {
    const r: RebuildRecord = {
      ...base,
      damaged: [
        { table: 'journal_entry_lines', rows_copied: 1200, damaged_ranges: ['ids 40–55', 'ids 90–91'] },
        { table: 'invoices', rows_copied: 0, damaged_ranges: ['the whole table'] },
      ],
    }
    expect(damagedLines(r)).toEqual([
      'Journal Entry Lines — 1,200 recovered, lost: ids 40–55, ids 90–91',
      'Invoices — 0 recovered, lost: the whole table',
    ])
  })

  it('problem counts say problem or problems', () => {
    expect(problemsSentence(1)).toBe('SQLite reported 1 problem with this file.')
    expect(problemsSentence(3)).toBe('SQLite reported 3 problems with this file.')
  })
})

describe('time stamps', () => {
  it('a manifest time is local, an RFC 3339 time keeps its offset, other text shows as it is', () => {
    expect(localTimeText('2026-03-01 09:30')).toBe(new Date(2026, 2, 1, 9, 30).toLocaleString('en-US', {
      year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit',
    }))
    expect(localTimeText('2026-03-01T14:30:00Z')).toBe(new Date(Date.UTC(2026, 2, 1, 14, 30)).toLocaleString('en-US', {
      year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit',
    }))
    expect(localTimeText('not a time')).toBe('not a time')
  })
})

describe('the backup schedule card', () => {
  const schedule: BackupScheduleRecord = {
    enabled: true, frequency: 'weekly', keep_count: 3, folder: null, effective_folder: '/data/Backups',
    last_backup_at: null, last_error: null, next_due_at: null, backups: [],
  }
  const local = (t: string) =>
    new Date(t).toLocaleString('en-US', { year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' })

  it.each<[string, Partial<BackupScheduleRecord>, string[]]>([
    ['nothing yet', {}, []],
    ['a last backup', { last_backup_at: '2026-03-01T09:30:00-05:00' }, [`Last backup: ${local('2026-03-01T09:30:00-05:00')}`]],
    ['a last failure', { last_backup_at: '2026-03-01T09:30:00-05:00', last_error: 'disk full' },
      [`The last automatic backup, ${local('2026-03-01T09:30:00-05:00')}, failed: disk full`]],
    ['next due', { next_due_at: '2026-03-08T09:30:00-05:00' }, [`Next due: ${local('2026-03-08T09:30:00-05:00')}`]],
    ['next due while off', { enabled: false, next_due_at: '2026-03-08T09:30:00-05:00' }, []],
    ['a raw text', { last_backup_at: 'soon-ish' }, ['Last backup: soon-ish']],
  ])('%s', (_what, over, lines) => {
    expect(scheduleStatusLines({ ...schedule, ...over })).toEqual(lines)
  })

  it('names where the backups go and lists each file with its size', () => {
    expect(savedToText({ ...schedule, folder: '/mnt/usb' })).toBe('/mnt/usb')
    expect(savedToText(schedule)).toBe('/data/Backups')
    expect(savedToText({ ...schedule, effective_folder: null })).toBe('the Backups folder beside the company')
    expect(backupLine({ path: '/data/Backups/acme-2026-03-01.db', size_bytes: 1023, created_at: '' })).toBe('acme-2026-03-01.db · 1 KB')
  })
})

describe('enabled rules', () => {
  it('a passphrase needs 12 characters', () => {
    expect(passphraseLongEnough('a'.repeat(11))).toBe(false)
    expect(passphraseLongEnough('a'.repeat(12))).toBe(true)
  })

  const co = (id: string, is_active: boolean): CompanyRow => ({ id, name: id, is_active, created_at: '2026-03-01T10:00:00Z' })
  it('the open company offers neither switch nor delete; one company offers no delete', () => {
    const open = co('a', true)
    const other = co('b', false)
    expect([canSwitchTo(open), canDelete(open, 2)]).toEqual([false, false])
    expect([canSwitchTo(other), canDelete(other, 2)]).toEqual([true, true])
    expect(canDelete(other, 1)).toBe(false)
    expect(createdText(open)).toBe('Created Mar 1, 2026')
  })

  it.each<[string, string, string | null]>([
    ['Acme', 'Acme', null],
    ['Acme', '  Acme  ', null],
    ['Acme', '   ', null],
    ['Acme', ' Acme Two ', 'Acme Two'],
  ])('renaming %s to "%s" sends %s', (current, typed, sent) => {
    expect(renameTarget(current, typed)).toBe(sent)
  })
})

describe('password checks', () => {
  it.each<[string, string, string | null]>([
    ['short', 'other', 'Passwords do not match'],
    ['1234567', '1234567', 'Password must be at least 8 characters'],
    ['12345678', '12345678', null],
  ])('encryption %s / %s', (p, c, problem) => {
    expect(encryptionPasswordProblem(p, c)).toBe(problem)
  })

  it('the encryption change form words its checks for the new password', () => {
    expect(encryptionPasswordProblem('a', 'b', true)).toBe('New passwords do not match')
    expect(encryptionPasswordProblem('1234567', '1234567', true)).toBe('New password must be at least 8 characters')
  })

  it.each<[string, string, string | null]>([
    ['abc', 'xyz', 'Password must be at least 4 characters'],
    ['abcd', 'abce', 'Passwords do not match'],
    ['abcd', 'abcd', null],
  ])('app password %s / %s', (p, c, problem) => {
    expect(appPasswordProblem(p, c)).toBe(problem)
  })
})
