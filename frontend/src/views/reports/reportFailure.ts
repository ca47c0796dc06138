import { showAlert } from '../../stores/ledgerFormat'

// The frame's failure alert: the error is logged and the previous result stays.
export const REPORT_FAILED = 'Failed to generate report. Please try again.'

export async function reportFailed(what: string, e: unknown): Promise<void> {
  console.error(`Failed to generate the ${what}:`, e)
  await showAlert(REPORT_FAILED)
}

/** The query value as text, or '' when absent or repeated. */
export function queryText(v: unknown): string {
  return typeof v === 'string' ? v : ''
}
