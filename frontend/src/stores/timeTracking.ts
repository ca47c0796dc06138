import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { roundCents, roundToDecimals } from '../composables/useMoneyFormat'
import { formatDay } from '../composables/useDates'
import { createCallState } from './callState'
import { versionArgs } from './entityStore'
import { withWhatChanged } from './staleSaveWords'

// Projects, their team, time entries and running timers, for the project,
// timer and time-entry screens; with the display rules those screens share
// (durations, billing badges, entry amounts) and the one way a time entry
// becomes an invoice line.

export type ProjectStatus = 'active' | 'completed' | 'on_hold' | 'cancelled'

export interface Project {
  id?: number
  customer_id?: number | null
  name: string
  description?: string | null
  status: ProjectStatus | string
  budget_hours?: number | null
  budget_amount?: number | null
  hourly_rate?: number | null
  start_date?: string | null
  end_date?: string | null
  /** The service the project's time is billed as. */
  service_id?: number | null
  is_billable: boolean
  created_at?: string
  updated_at?: string
  customer_name?: string | null
  total_hours?: number | null
  total_amount?: number | null
}

export interface ProjectEmployee {
  id?: number
  project_id: number
  employee_id: number
  hourly_rate?: number | null
  is_active: boolean
  assigned_at?: string
  employee_name?: string | null
  project_name?: string | null
}

export interface TimeEntry {
  id?: number
  project_id?: number | null
  customer_id?: number | null
  employee_id?: number | null
  entry_date: string
  start_time?: string | null
  end_time?: string | null
  duration_minutes: number
  description?: string | null
  is_billable: boolean
  is_billed: boolean
  hourly_rate?: number | null
  invoice_id?: number | null
  invoice_line_item_id?: number | null
  project_name?: string | null
  customer_name?: string | null
  employee_name?: string | null
  /** As read: the rate it bills at (its own, else its employee's on the project, else the project's). */
  billing_rate?: number | null
  /** As read: the service the entry is billed as (its project's), else none. */
  billing_service_id?: number | null
}

export interface ActiveTimer {
  id: number
  project_id?: number | null
  employee_id?: number | null
  description?: string | null
  status: 'running' | 'paused' | string
  started_at: string
  paused_at?: string | null
  total_paused_seconds: number
  is_billable: boolean
  project_name?: string | null
  employee_name?: string | null
  elapsed_seconds?: number | null
}

/**
 * Why an edited time entry can't be saved as it stands, or '' when it can: a
 * date (a real "YYYY-MM-DD" day; an emptied or half-typed date field gives
 * "") and a whole number of minutes of at least 1.
 */
export function timeEntryRefusal(entry: Pick<TimeEntry, 'entry_date' | 'duration_minutes'>): string {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(entry.entry_date ?? '')) return 'Enter the day the work was done (the Date field is empty or not a whole date).'
  const minutes = Number(entry.duration_minutes)
  if (!Number.isInteger(minutes) || minutes < 1) return 'Enter how long the work took, in whole minutes (at least 1).'
  return ''
}

/**
 * The minutes of the hours typed on the New Time Entry form ("4.5" is 270), to the nearest minute; null when the
 * text is not a number of hours above 0 (at most 24 in one entry).
 */
export function typedHoursMinutes(text: string | number | null | undefined): number | null {
  const t = String(text ?? '').trim()
  if (!/^\d*\.?\d+$|^\d+\.$/.test(t)) return null
  const minutes = Math.round(Number(t) * 60)
  return minutes >= 1 && minutes <= 24 * 60 ? minutes : null
}

/** The form's refusal of a typed entry, in words, or '' when it may be saved. */
export function newTimeEntryRefusal(entry: Pick<TimeEntry, 'entry_date' | 'project_id' | 'customer_id'>, hours: string): string {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(entry.entry_date ?? '')) return 'Enter the day the work was done (the Date field is empty or not a whole date).'
  if (typedHoursMinutes(hours) === null) return 'Enter the hours worked as a number above 0 and at most 24, such as 4.5.'
  if (!entry.project_id && !entry.customer_id) return 'Choose the project or the customer the time was for.'
  return ''
}

export interface TimeEntryFilter {
  project_id?: number
  employee_id?: number
  customer_id?: number
  date_from?: string
  date_to?: string
  is_billable?: boolean
  is_billed?: boolean
  per_page?: number
}

export interface StartTimerForm {
  project_id?: number | null
  employee_id?: number | null
  description?: string
  is_billable?: boolean
}

const STATUS_COLOUR: Readonly<Record<string, string>> = { active: 'green', completed: 'blue', on_hold: 'yellow' }

/** "On Hold" from "on_hold": the first underscore a space, each word capitalised. */
export function projectStatusLabel(status: string): string {
  return (status ?? '')
    .replace('_', ' ')
    .split(' ')
    .map((w) => (w ? w[0].toUpperCase() + w.slice(1) : w))
    .join(' ')
}

export function projectStatusColour(status: string): string {
  return STATUS_COLOUR[status] ?? 'grey'
}

/** Hours with one decimal and "h" (12.5h); "0h" when absent. */
export function formatHours(hours: number | null | undefined): string {
  if (hours === null || hours === undefined || !Number.isFinite(hours)) return '0h'
  return `${hours.toFixed(1)}h`
}

/** "2h 5m" with at least one whole hour, else "45m". */
export function formatMinutes(minutes: number | null | undefined): string {
  const m = Math.max(0, Math.round(minutes ?? 0))
  const h = Math.floor(m / 60)
  return h > 0 ? `${h}h ${m % 60}m` : `${m}m`
}

export interface BillingBadge { label: 'Billed' | 'Unbilled' | 'Non-billable'; colour: 'green' | 'yellow' | 'grey' }

export function billingBadge(entry: Pick<TimeEntry, 'is_billed' | 'is_billable'>): BillingBadge {
  if (entry.is_billed) return { label: 'Billed', colour: 'green' }
  if (entry.is_billable) return { label: 'Unbilled', colour: 'yellow' }
  return { label: 'Non-billable', colour: 'grey' }
}

/**
 * The rate an entry bills at: the server's `billing_rate` (its own rate, else
 * its employee's on the project, else the project's, else 0), or its own rate
 * on a record that does not carry one (0 when absent).
 */
export function entryRate(entry: Pick<TimeEntry, 'hourly_rate' | 'billing_rate'>): number {
  return entry.billing_rate ?? entry.hourly_rate ?? 0
}

/** Minutes / 60 × the entry's billing rate, unrounded. */
export function entryAmount(entry: Pick<TimeEntry, 'duration_minutes' | 'hourly_rate' | 'billing_rate'>): number {
  return ((entry.duration_minutes ?? 0) / 60) * entryRate(entry)
}

/** Billable and not yet billed. */
export function isUnbilled(entry: Pick<TimeEntry, 'is_billed' | 'is_billable'>): boolean {
  return entry.is_billable && !entry.is_billed
}

/** "{h}:{mm}:{ss}" with a whole hour, else "{m}:{ss}". */
export function formatElapsedTime(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds))
  const h = Math.floor(s / 3600)
  const m = Math.floor((s % 3600) / 60)
  const ss = String(s % 60).padStart(2, '0')
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${ss}` : `${m}:${ss}`
}

/** Hours, minutes and seconds, each at least two digits: "00:55:00". */
export function clockText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds))
  const two = (n: number) => String(n).padStart(2, '0')
  return `${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`
}

/** A stored timer time as an instant: text with "T" unchanged, else "YYYY-MM-DD HH:MM:SS" read as UTC. */
export function timerInstant(text: string): number {
  const iso = text.includes('T') ? text : `${text.replace(' ', 'T')}Z`
  return new Date(iso).getTime()
}

/** Seconds a timer has run at `now` (ms): a running one counts from `started_at` less its pauses; a paused one shows its last elapsed time. */
export function timerSeconds(timer: Pick<ActiveTimer, 'status' | 'started_at' | 'total_paused_seconds' | 'elapsed_seconds'>, now: number): number {
  if (timer.status !== 'running') return timer.elapsed_seconds ?? 0
  const start = timerInstant(timer.started_at)
  if (!Number.isFinite(start)) return 0
  return Math.max(0, Math.floor((now - start) / 1000) - (timer.total_paused_seconds ?? 0))
}

export interface TimeInvoiceLine {
  line_order: number
  service_id: number | null
  description: string
  quantity: number
  unit_price: number
  discount_percent: number
  tax_amount: number
  line_total: number
}

/**
 * One invoice line per entry, the same from every screen: the item is the service the entry is billed as (its
 * income account takes the line), the day is written as the screens write dates, quantity is the
 * hours to four decimals (50 minutes: 0.8333), the rate is the entry's billing rate, and
 * the line total is the entry's unrounded amount rounded to cents (83.33 for
 * 50 minutes at 100 per hour), so the invoice agrees with the entry.
 * `projectName` gives each line's leading project name (none on the project page).
 */
export function timeEntryLines(entries: TimeEntry[], projectName: (e: TimeEntry) => string | null | undefined = () => null): TimeInvoiceLine[] {
  return entries.map((e, i) => {
    const rate = entryRate(e)
    const parts = [projectName(e) ?? '', e.description ?? '', `(${formatMinutes(e.duration_minutes)} on ${formatDay(e.entry_date)})`]
    return {
      line_order: i + 1,
      service_id: e.billing_service_id ?? null,
      description: parts.filter((p) => p.trim() !== '').join(' — '),
      quantity: roundToDecimals(e.duration_minutes / 60, 4),
      unit_price: rate,
      discount_percent: 0,
      tax_amount: 0,
      line_total: roundCents(entryAmount(e)),
    }
  })
}

/** The one customer every entry with a customer shares, else none. */
export function sharedCustomer(entries: TimeEntry[]): number | null {
  const ids = new Set(entries.map((e) => e.customer_id).filter((c): c is number => typeof c === 'number'))
  return ids.size === 1 ? [...ids][0] : null
}

export const TIME_HANDOFF_KEY = 'timeEntryInvoiceData'

/** Stores the invoice hand-off the invoice form takes over. */
export function storeTimeHandOff(customerId: number | null | undefined, entries: TimeEntry[], projectName?: (e: TimeEntry) => string | null | undefined): void {
  const projects = new Set(entries.map((e) => e.project_id ?? null))
  const data = {
    customer_id: customerId ?? null,
    // The invoice belongs to the project when all its time does.
    project_id: projects.size === 1 ? [...projects][0] : null,
    line_items: timeEntryLines(entries, projectName),
    time_entry_ids: entries.map((e) => e.id),
  }
  sessionStorage.setItem(TIME_HANDOFF_KEY, JSON.stringify(data))
}

/** The command filter of the time-entry list for a billing choice. */
export function timeEntryFilter(base: { date_from?: string; date_to?: string; project_id?: number | null }, billing: 'all' | 'unbilled' | 'billed'): TimeEntryFilter {
  const f: TimeEntryFilter = {}
  if (base.date_from) f.date_from = base.date_from
  if (base.date_to) f.date_to = base.date_to
  if (base.project_id) f.project_id = base.project_id
  if (billing === 'unbilled') {
    f.is_billed = false
    f.is_billable = true
  } else if (billing === 'billed') f.is_billed = true
  return f
}

export const useTimeTrackingStore = defineStore('timeTracking', () => {
  const projects = ref<Project[]>([])
  const currentProject = ref<Project | null>(null)
  const projectEmployees = ref<ProjectEmployee[]>([])
  const timeEntries = ref<TimeEntry[]>([])
  const activeTimers = ref<ActiveTimer[]>([])
  const { loading, error, failure, running, listing } = createCallState()

  const runningTimers = computed(() => activeTimers.value.filter((t) => t.status === 'running'))
  const pausedTimers = computed(() => activeTimers.value.filter((t) => t.status === 'paused'))
  const activeProjects = computed(() => projects.value.filter((p) => p.status === 'active'))

  function fetchProjects(filter: Record<string, unknown> = {}): Promise<void> {
    return listing(async () => {
      projects.value = await invokeCommand<Project[]>('get_projects', { filter })
    })
  }
  function fetchProject(id: number): Promise<Project> {
    return running(async () => (currentProject.value = await invokeCommand<Project>('get_project', { id })))
  }
  async function createProject(project: Project): Promise<unknown> {
    const reply = await running(() => invokeCommand('create_project', { project }))
    await fetchProjects()
    return reply
  }
  async function updateProject(project: Project): Promise<unknown> {
    const reply = await running(() => invokeCommand('update_project', { project, ...versionArgs(project) }))
    await fetchProjects()
    return reply
  }
  async function deleteProject(id: number): Promise<void> {
    await running(() => invokeCommand('delete_project', { id }))
    await fetchProjects()
  }
  function fetchProjectEmployees(projectId: number): Promise<ProjectEmployee[]> {
    return running(async () => (projectEmployees.value = await invokeCommand<ProjectEmployee[]>('get_project_employees', { projectId })))
  }
  function fetchEmployeeProjects(employeeId: number): Promise<ProjectEmployee[]> {
    return running(() => invokeCommand<ProjectEmployee[]>('get_employee_projects', { employeeId }))
  }
  async function assignEmployee(assignment: ProjectEmployee): Promise<void> {
    await running(() => invokeCommand('assign_employee_to_project', { assignment }))
    await fetchProjectEmployees(assignment.project_id)
  }
  async function unassignEmployee(projectId: number, employeeId: number): Promise<void> {
    await running(() => invokeCommand('unassign_employee_from_project', { projectId, employeeId }))
    await fetchProjectEmployees(projectId)
  }
  function fetchTimeEntries(filter: TimeEntryFilter = { per_page: 10 }): Promise<void> {
    return listing(async () => {
      timeEntries.value = await invokeCommand<TimeEntry[]>('get_time_entries', { filter })
    })
  }
  async function createTimeEntry(entry: TimeEntry): Promise<unknown> {
    const reply = await running(() => invokeCommand('create_time_entry', { entry }))
    await fetchTimeEntries()
    return reply
  }
  /** Saves `entry`; refused over a later change, the refusal says what changed since `read`, the entry as its form read it. */
  async function updateTimeEntry(entry: TimeEntry, read: TimeEntry | null = null): Promise<unknown> {
    let reply: unknown
    try {
      reply = await running(() => invokeCommand('update_time_entry', { entry, ...versionArgs(entry) }))
    } catch (e) {
      const id = entry.id
      throw await withWhatChanged(e, id == null ? null : read, () => invokeCommand('get_time_entry', { id }), 'time_entry')
    }
    await fetchTimeEntries()
    return reply
  }
  async function deleteTimeEntry(id: number): Promise<void> {
    await running(() => invokeCommand('delete_time_entry', { id }))
    await fetchTimeEntries()
  }
  function fetchActiveTimers(employeeId?: number | null): Promise<void> {
    return listing(async () => {
      activeTimers.value = await invokeCommand<ActiveTimer[]>('get_active_timers', { employeeId: employeeId ?? null })
    })
  }
  async function startTimer(form: StartTimerForm): Promise<unknown> {
    const timer = {
      project_id: form.project_id ?? null,
      employee_id: form.employee_id ?? null,
      description: form.description || '',
      status: 'running',
      started_at: new Date().toISOString(),
      total_paused_seconds: 0,
      is_billable: form.is_billable ?? true,
    }
    const reply = await running(() => invokeCommand('start_timer', { timer }))
    await fetchActiveTimers()
    return reply
  }
  async function pauseTimer(id: number): Promise<void> {
    await running(() => invokeCommand('pause_timer', { timerId: id }))
    await fetchActiveTimers()
  }
  async function resumeTimer(id: number): Promise<void> {
    await running(() => invokeCommand('resume_timer', { timerId: id }))
    await fetchActiveTimers()
  }
  async function stopTimer(id: number): Promise<unknown> {
    const reply = await running(() => invokeCommand('stop_timer', { timerId: id }))
    await fetchActiveTimers()
    await fetchTimeEntries()
    return reply
  }
  async function discardTimer(id: number): Promise<void> {
    await running(() => invokeCommand('discard_timer', { timerId: id }))
    await fetchActiveTimers()
  }
  async function updateTimer(timer: ActiveTimer): Promise<void> {
    await running(() => invokeCommand('update_timer', { timer }))
    await fetchActiveTimers()
  }

  return {
    projects, currentProject, projectEmployees, timeEntries, activeTimers, loading, error, failure,
    runningTimers, pausedTimers, activeProjects,
    fetchProjects, fetchProject, createProject, updateProject, deleteProject,
    fetchProjectEmployees, fetchEmployeeProjects, assignEmployee, unassignEmployee,
    fetchTimeEntries, createTimeEntry, updateTimeEntry, deleteTimeEntry,
    fetchActiveTimers, startTimer, pauseTimer, resumeTimer, stopTimer, discardTimer, updateTimer,
  }
})
