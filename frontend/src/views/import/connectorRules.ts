// The Web Connector screen's choices and cells: the schedules offered, the
// colour of a last status, and one sync outcome's request, link and status.

export interface QbwcConnection {
  id: number
  app_name: string
  app_url: string
  username: string
  run_every_minutes: number | null
  is_active: boolean
  last_run_at: string | null
  last_status: string | null
  last_message: string | null
}

export interface QbwcOutcome {
  request: string
  kind: string | null
  id: number | null
  label: string | null
  status_code: number
  message: string
}

export interface QbwcRun {
  message: string
  outcomes: QbwcOutcome[]
}

const SCHEDULES: { minutes: number | null; label: string }[] = [
  { minutes: null, label: 'Only when I press Sync now' },
  { minutes: 5, label: 'Every 5 minutes' },
  { minutes: 15, label: 'Every 15 minutes' },
  { minutes: 30, label: 'Every 30 minutes' },
  { minutes: 60, label: 'Every hour' },
]

/** The schedules offered for a connection; a stored value not among them is offered too ("Every {n} minutes"). */
export function scheduleOptions(current: number | null): { minutes: number | null; label: string }[] {
  if (current === null || SCHEDULES.some((s) => s.minutes === current)) return SCHEDULES
  return [...SCHEDULES, { minutes: current, label: `Every ${current} minutes` }]
}

export function lastStatusTone(status: string | null): string {
  return { ok: 'green', nothing: 'grey', error: 'red', busy: 'amber' }[status ?? ''] ?? 'grey'
}

/** The request's name as shown: without a trailing "Rq". */
export function requestName(request: string): string {
  return request.endsWith('Rq') ? request.slice(0, -2) : request
}

const OUTCOME_ROUTES: Record<string, string> = {
  invoice: '/invoices/',
  sales_order: '/sales-orders/',
  purchase_order: '/purchase-orders/',
  bill: '/bills/',
  customer: '/customers/',
  vendor: '/vendors/',
}

/** Where an outcome's label links, or null. */
export function outcomeLink(o: QbwcOutcome): string | null {
  const base = o.kind ? OUTCOME_ROUTES[o.kind] : undefined
  return base && o.id !== null && o.id !== undefined ? base + o.id : null
}

/** The status cell: "Done" (or the message) in green for code 0; else "{message} ({code})", red from 3000. */
export function outcomeStatus(o: QbwcOutcome): { text: string; tone: 'green' | 'red' | 'grey' } {
  if (o.status_code === 0) return { text: o.message === 'Status OK' ? 'Done' : o.message, tone: 'green' }
  return { text: `${o.message} (${o.status_code})`, tone: o.status_code >= 3000 ? 'red' : 'grey' }
}
