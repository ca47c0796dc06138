// Calendar dates. Dates travel as "YYYY-MM-DD" texts and name a calendar day:
// they are read and written with the local year, month and day, never through
// UTC, so a stored date is never shifted by the time zone. "Today" is the
// local calendar date.

function pad(n: number, width = 2): string {
  return String(n).padStart(width, '0')
}

/** "YYYY-MM-DD" from the date's local year, month and day. */
export function toIsoDate(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
}

/** Today's local calendar date as "YYYY-MM-DD". */
export function todayIso(): string {
  return toIsoDate(new Date())
}

/** Whole calendar days from the date text `from` to `to` (negative when `to` is earlier); null when either is no date. */
export function calendarDaysBetween(from: string | null | undefined, to: string | null | undefined): number | null {
  const day = (t: string | null | undefined) => {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(t ?? '')
    return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : Number.NaN
  }
  const a = day(from), b = day(to)
  return Number.isNaN(a) || Number.isNaN(b) ? null : Math.round((b - a) / 86_400_000)
}

/** Year, month (1-12) and day of a date text; missing parts are 1970, 1, 1. */
function isoParts(text: string): [number, number, number] {
  const [y, m, d] = (text ?? '').slice(0, 10).split('-').map((p) => Number.parseInt(p, 10))
  return [Number.isFinite(y) ? y : 1970, Number.isFinite(m) ? m : 1, Number.isFinite(d) ? d : 1]
}

/** A local date at midnight from the first 10 characters of a date text. */
export function parseIsoDate(text: string): Date {
  const [y, m, d] = isoParts(text)
  const date = new Date(2000, m - 1, d)
  date.setFullYear(y)
  return date
}

/** The first day of the month after the text's year and month (2026-12-15 -> 2027-01-01). */
export function firstOfNextMonth(text: string): string {
  const [y, m] = isoParts(text)
  return m >= 12 ? `${pad(y + 1, 4)}-01-01` : `${pad(y, 4)}-${pad(m + 1)}-01`
}

/** The first and last day of the month before the one holding the date text
 * `today` (in January: December of the year before). */
export function previousMonth(today: string): { from: string; to: string } {
  const [y, m] = isoParts(today)
  return { from: toIsoDate(new Date(y, m - 2, 1)), to: toIsoDate(new Date(y, m - 1, 0)) }
}

/** December 31 of the year before the one holding the date text `today`. */
export function endOfPreviousYear(today: string): string {
  return `${pad(isoParts(today)[0] - 1, 4)}-12-31`
}

/** The date in US English, by default "March 5, 2026"; "" for an empty date. */
export function formatLongDate(text: string | null | undefined, options?: Intl.DateTimeFormatOptions): string {
  if (!text) return ''
  const opts = options ?? { year: 'numeric', month: 'long', day: 'numeric' }
  return parseIsoDate(text).toLocaleDateString('en-US', opts)
}

const SHORT_DAY: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', year: 'numeric' }

/** A stored calendar day as "Mar 5, 2026", read from the text's first ten
 * characters and never shifted by the time zone; "" for an empty text, and a
 * text that is no "YYYY-MM-DD" day unchanged. */
export function formatDay(text: string | null | undefined): string {
  if (!text) return ''
  const day = text.slice(0, 10)
  return /^\d{4}-\d{2}-\d{2}$/.test(day) ? formatLongDate(day, SHORT_DAY) : text
}

/** The calendar day `days` after the "YYYY-MM-DD" day `iso` (before it when
 * negative), counted in local days; `iso` unchanged when it is no such day. */
export function addDays(iso: string, days: number): string {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(iso ?? '')) return iso
  const date = parseIsoDate(iso)
  date.setDate(date.getDate() + days)
  return toIsoDate(date)
}

/** A stored date text as the field shows it, "MM/DD/YYYY"; "" unless it has three parts. */
export function isoToUsDate(value: string | null | undefined): string {
  if (!value) return ''
  const parts = value.split('-')
  if (parts.length !== 3) return ''
  const [y, m, d] = parts
  return `${m}/${d}/${y}`
}

/**
 * A typed date as "YYYY-MM-DD": month/day/year (1 or 2 digits for month and
 * day, 4 for the year) or year-month-day; month and day get a leading zero.
 * The parts are not checked against the calendar (13/45/2026 gives
 * 2026-13-45). Null for any other text.
 */
export function parseTypedDate(text: string): string | null {
  const t = text.trim()
  let m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(t)
  if (m) return `${m[3]}-${m[1].padStart(2, '0')}-${m[2].padStart(2, '0')}`
  m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(t)
  if (m) return `${m[1]}-${m[2].padStart(2, '0')}-${m[3].padStart(2, '0')}`
  return null
}

/** A text with every "YYYY-MM-DD" day in it written as formatDay writes it: a stored
 * description "Closing (2026-12-01 to 2026-12-14)" reads "Closing (Dec 1, 2026 to Dec 14, 2026)". */
export function datesInText(text: string | null | undefined): string {
  return (text ?? '').replace(/\b\d{4}-\d{2}-\d{2}\b/g, (day) => formatDay(day))
}

export function useDates() {
  return { toIsoDate, todayIso, firstOfNextMonth, parseIsoDate, formatLongDate, formatDay, addDays, previousMonth, endOfPreviousYear }
}

/**
 * A stored timestamp ("YYYY-MM-DD HH:MM:SS" in UTC, as the database writes it, or ISO text with its own zone) in
 * local time, one form for every screen: "Mar 3, 2026, 4:05 PM". A bare date is shown as formatDay shows it.
 */
export function formatTimestamp(text: string | null | undefined): string {
  if (!text) return ''
  const t = text.trim()
  if (/^\d{4}-\d{2}-\d{2}$/.test(t)) return formatDay(t)
  const iso = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?$/.test(t) ? `${t.replace(' ', 'T')}Z` : t
  const at = new Date(iso)
  if (Number.isNaN(at.getTime())) return text
  return at.toLocaleString('en-US', { year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' })
}

/** A quarter as the screens write it: "2026-Q4" as "Q4 2026"; any other text unchanged. */
export function formatQuarter(period: string): string {
  const m = /^(\d{4})-Q([1-4])$/.exec(period)
  return m ? `Q${m[2]} ${m[1]}` : period
}
