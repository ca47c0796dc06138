import { addDays, formatDay } from './useDates'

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

/**
 * What a posting form says itself when its Save is pressed: its own first
 * refusal (a missing party or line; null when none), held back while the
 * form's `date` lies in the closed period. The save then goes to the program,
 * whose first refusal of such a document names the closed period, in the
 * words every screen and the LAN give; a missing line is said once the date
 * is open.
 */
export function formRefusal(refusal: string | null, date: string | null | undefined, closedThrough: string | null): string | null {
  return inClosedPeriod(date, closedThrough) ? null : refusal
}

/** A day a void dialog offers for the void's date. */
export interface VoidDateChoice { label: string; date: string }

/**
 * The void dates offered for a check written on `checkDate`: its own day and
 * today, each only while it lies in the open period; when both lie in the
 * closed period, the first open day instead (never a day before the check:
 * a void can't come before it). The first choice is the
 * dialog's starting date (today when open), so what the dialog starts on is
 * a date the void will hold on.
 */
export function voidDateChoices(checkDate: string, closedThrough: string | null, today: string): VoidDateChoice[] {
  const out: VoidDateChoice[] = []
  if (today >= checkDate && !inClosedPeriod(today, closedThrough)) out.push({ label: 'Today', date: today })
  if (checkDate !== today && !inClosedPeriod(checkDate, closedThrough))
    out.push({ label: `The check's date (${formatDay(checkDate)})`, date: checkDate })
  if (out.length === 0 && closedThrough) {
    const open = addDays(closedThrough, 1)
    out.push({ label: `The first open day (${formatDay(open)})`, date: open })
  }
  return out
}
