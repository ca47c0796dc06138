// The text a screen shows for a failure: the command bridge rejects with the
// program's message text, which starts with its kind ("Validation error: ",
// "Not found: " …). Every screen shows a failure through `errorText` (or the
// shared `RefusalMessage` / `FormErrorBanner`, and `LoadFailure` where a list
// or figure failed to load, which use it), so the kind is
// dropped here, once, and never per screen. An Error thrown on the page shows
// its message without the "Error: " prefix.
import { WHO_GRANTS_TEXT } from '../stores/grants'

/** The kinds a refusal's text starts with; a screen shows the sentence after them. */
const REFUSAL_KINDS: ReadonlyArray<string> = [
  'Validation error: ', 'Business rule violation: ', 'Not found: ', 'Database error: ', 'IO error: ',
]

/** A message without its leading kind, once ("Validation error: Validation error: x" keeps the second). */
export function withoutKind(text: string): string {
  const kind = REFUSAL_KINDS.find((k) => text.startsWith(k))
  return kind ? text.slice(kind.length) : text
}

/** What the desktop lacks, said plainly instead of the system's own text ("No such file or directory"). */
export const NO_PDF_VIEWER_TEXT =
  'This desktop has no PDF viewer to open it with. Use Download PDF to save it, then open the file with any PDF program.'
export const NO_PRINT_SERVICE_TEXT =
  'This desktop has neither a print service nor a PDF viewer. Use Download PDF to save it, then print the file from any PDF program.'

const DESKTOP_FAILURES: ReadonlyArray<[string, string]> = [
  ['Could not print (no print service on this desktop) or open a PDF viewer', NO_PRINT_SERVICE_TEXT],
  ['Could not open a PDF viewer', NO_PDF_VIEWER_TEXT],
]

// The program checks stored dates in their stored form ("YYYY-MM-DD"), but
// every date field of the window asks for MM/DD/YYYY: its refusal of a date
// that is not on the calendar is said in the form the field asks for.
const STORED_DATE_WORDS: ReadonlyArray<[RegExp, string]> = [
  [/ must be a valid date in YYYY-MM-DD format/g, ' must be a real date, entered as MM/DD/YYYY'],
  [/ must be in YYYY-MM-DD format/g, ' must be a date entered as MM/DD/YYYY'],
]

/** Whether a failure text is one of the plain sentences about the desktop (it needs no lead of the screen's). */
export function isDesktopSentence(text: string): boolean {
  return DESKTOP_FAILURES.some(([, plain]) => plain === text)
}

/** The text of a rejected command call or a thrown error, as the user reads it. */
export function errorText(e: unknown): string {
  const text = STORED_DATE_WORDS.reduce((t, [stored, field]) => t.replace(stored, field),
    withoutKind(e instanceof Error ? e.message : String(e)))
  return DESKTOP_FAILURES.find(([lead]) => text.startsWith(lead))?.[1] ?? text
}

/** A refusal as the user reads it: the message without its kind ("Validation error: " …), once. */
export function refusalText(e: unknown): string {
  return errorText(e)
}

/** The host's codes of failures that waiting cures: the connection to the host, a host too busy to
 * answer in time, a record someone else is working on. */
const PASSING_CODES: ReadonlySet<string> = new Set(['transport', 'timeout', 'record_busy', 'still_editing', 'host_locked'])

/** The host's codes of faults of its own: neither the user's doing nor cured by waiting. */
const FAULT_CODES: ReadonlySet<string> = new Set(['internal', 'unknown', 'bad_answer'])

/** The kinds of this machine's own texts that refuse what was asked (it cannot pass by waiting). */
const LOCAL_REFUSAL_KINDS: ReadonlyArray<string> = ['Validation error: ', 'Business rule violation: ', 'Not found: ']

/** This machine's own texts of a file another program holds for the moment. */
const LOCAL_PASSING = /database is locked|database table is locked|\bbusy\b/i

export type FailureKind = 'refusal' | 'passing' | 'fault'

/**
 * What a failure is to the person who met it. A refusal (a grant, a rule, a wrong value, a closed book, a
 * record changed by someone else) stays what it is however long they wait; a passing failure (the host out
 * of reach or busy) may go by waiting; a fault is neither.
 */
export function failureKind(e: unknown): FailureKind {
  const code = (e as { code?: unknown } | null | undefined)?.code
  if (typeof code === 'string' && code !== '') {
    if (PASSING_CODES.has(code)) return 'passing'
    return FAULT_CODES.has(code) ? 'fault' : 'refusal'
  }
  const raw = e instanceof Error ? e.message : String(e)
  if (LOCAL_REFUSAL_KINDS.some((k) => raw.startsWith(k))) return 'refusal'
  if (errorText(e).startsWith('This record changed while you were editing')) return 'refusal'
  return LOCAL_PASSING.test(raw) ? 'passing' : 'fault'
}

/**
 * The host's refusal of a grant (what the user's grant does not cover, in its words: "You don't have access
 * to payroll."), or null for any other failure. A screen shows it where the refused content would be, with
 * who can grant it (AccessRefusal), instead of an alert or an empty list.
 */
export function grantRefusal(e: unknown): string | null {
  const code = (e as { code?: unknown } | null | undefined)?.code
  return code === 'not_permitted' ? errorText(e) : null
}

/** Whether a failure is a refusal: waiting does not lift it. */
export function isRefusal(e: unknown): boolean {
  return failureKind(e) === 'refusal'
}

/** Said after a failure that waiting may cure, and after no other. */
export const TRY_AGAIN_TEXT = 'Try again in a moment.'

/**
 * A failure as a screen says it: a refusal as itself (a missing grant with who can grant it), never
 * "try again"; a passing failure as `lead`, its reason and "try again in a moment"; a fault as `lead` with
 * its reason on the next line. `lead` says what failed ("Failed to save the vehicle.") and nothing more.
 */
export function failureText(lead: string, e: unknown): string {
  const reason = e === undefined || e === null ? '' : errorText(e).trim()
  const kind = failureKind(e)
  if (kind === 'refusal' && reason) {
    const code = (e as { code?: unknown }).code
    return code === 'not_permitted' ? `${reason} ${WHO_GRANTS_TEXT}` : reason
  }
  if (kind === 'passing') return reason ? `${lead}\n${reason} ${TRY_AGAIN_TEXT}` : `${lead} ${TRY_AGAIN_TEXT}`
  return reason ? `${lead}\n${reason}` : lead
}

/**
 * What a list or figure that failed to load says where it would be shown (`what` names it as a sentence
 * does: "the vendors"): "The vendors could not be loaded." with the reason, "try again" only after a failure
 * waiting may cure; a refusal as itself. Never the list's empty text.
 */
export function loadFailureText(what: string, e: unknown): string {
  const named = what.charAt(0).toUpperCase() + what.slice(1)
  return failureText(`${named} could not be loaded.`, e)
}

/** Whether a failed read of one record says it is not in the books (deleted, here or by another user). */
export function isRecordGone(e: unknown): boolean {
  const code = (e as { code?: unknown } | null | undefined)?.code
  if (typeof code === 'string' && code !== '') return code === 'not_found'
  return (e instanceof Error ? e.message : String(e)).startsWith('Not found: ')
}
