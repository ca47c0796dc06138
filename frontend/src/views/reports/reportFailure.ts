import { showAlert } from '../../stores/ledgerFormat'
import { failureText, grantRefusal } from '../../composables/errorText'

// The frame's failure alert: the error is logged and the previous result stays.
// A refusal (no grant for the report's area, a date the report cannot take) is
// said in its own words; only a failure waiting may cure says to try again.
export function reportFailureText(what: string, e: unknown): string {
  return failureText(`Failed to generate the ${what}.`, e)
}

// A report the user's grant does not cover is not alerted: its refusal is
// returned, for the screen to show in place of the report (ReportFrame's
// `refusal`), and its last result is dropped. Any other failure is alerted and
// null returned; the alert is not waited for: the screen leaves "Loading
// report..." at once and shows what it showed before (its last result or its
// prompt) behind it.
export async function reportFailed(what: string, e: unknown): Promise<string | null> {
  console.error(`Failed to generate the ${what}:`, e)
  const refused = grantRefusal(e)
  if (!refused) void showAlert(reportFailureText(what, e))
  return refused
}

/**
 * A report screen's failure to read what it shows, for a screen that says other failures on its own error
 * line rather than in an alert: a refusal of the user's grant as `refusal`, for the screen to show in place
 * of the report (never with "try again"); any other failure as `text` (its reason; "try again" only when
 * waiting may cure it).
 */
export function reportReadFailure(what: string, e: unknown): { refusal: string | null; text: string } {
  console.error(`Failed to read the ${what}:`, e)
  const refusal = grantRefusal(e)
  return { refusal, text: refusal ? '' : reportFailureText(what, e) }
}

/** The query value as text, or '' when absent or repeated. */
export function queryText(v: unknown): string {
  return typeof v === 'string' ? v : ''
}
