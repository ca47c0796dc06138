import { showAlert } from '../../stores/ledgerFormat'
import { failureText } from '../../composables/errorText'

// The frame's failure alert: the error is logged and the previous result stays.
// A refusal (no grant for the report's area, a date the report cannot take) is
// said in its own words; only a failure waiting may cure says to try again.
export function reportFailureText(what: string, e: unknown): string {
  return failureText(`Failed to generate the ${what}.`, e)
}

// The alert is not waited for: the screen leaves "Loading report..." at once
// and shows what it showed before (its last result or its prompt) behind it.
export async function reportFailed(what: string, e: unknown): Promise<void> {
  console.error(`Failed to generate the ${what}:`, e)
  void showAlert(reportFailureText(what, e))
}

/** The query value as text, or '' when absent or repeated. */
export function queryText(v: unknown): string {
  return typeof v === 'string' ? v : ''
}
