import { formatDay } from './useDates'

// What a screen says of a document dated inside the closed period: the words
// of the notice where the document opens, and whether an action that posts on
// a given day is open. Dates are "YYYY-MM-DD"; `closedThrough` null means no
// period is closed, and every function then answers "open" (no words).

export type ClosedNoticeKind = 'posted' | 'draft' | 'new'

/** True when `date` lies on or before `closedThrough`. */
export function inClosedPeriod(date: string | null | undefined, closedThrough: string | null): boolean {
  return !!date && !!closedThrough && date.slice(0, 10) <= closedThrough
}

/**
 * The notice for a document of `noun` ("invoice", "bill", "entry") dated
 * `date`, or "" when the date is open. `posted`: its figures are on the books
 * (corrected by voiding it or a correcting entry); `draft`: saved, not posted
 * (it can't be sent on that date); `new`: a form's date for a new document.
 * `today` closed too means no correction can post now. `undo` is how the
 * document is taken back ("void it"; an entry: "reverse it").
 */
export function closedPeriodNotice(kind: ClosedNoticeKind, noun: string, date: string | null | undefined,
  closedThrough: string | null, today: string, undo = 'void it'): string {
  if (!inClosedPeriod(date, closedThrough)) return ''
  const through = formatDay(closedThrough)
  const day = formatDay(date)
  if (kind === 'new')
    return `${day} is inside the closed period (the books are closed through ${through}): nothing new can be dated there, a draft included. Date the ${noun} after ${through}.`
  if (kind === 'draft')
    return `This ${noun} is dated ${day}, inside the closed period (the books are closed through ${through}), so it can't be sent or posted on that date. Change its date to a day after ${through}.`
  const correction = inClosedPeriod(today, closedThrough)
    ? `The books are closed past today, so no correction can post now: reopen them through a day before today first.`
    : `To correct it, ${undo} (its reversal posts today, in the open period) or post a correcting entry dated after ${through}.`
  return `This ${noun} is dated ${day}, inside the closed period (the books are closed through ${through}). Its amounts, accounts and date can't be changed; its memo and notes can. ${correction}`
}
