import { formatCurrency } from '../../composables/useMoneyFormat'

// The mileage screens' records and the rules they share: trip totals, status
// colours, vehicle labels and the reimbursement banner's sentence.

export interface MileageEntry {
  id?: number
  entry_date: string
  vehicle_id?: number | null
  vehicle_name?: string | null
  starting_location: string
  ending_location: string
  distance: number
  purpose?: string | null
  is_billable: boolean
  customer_id?: number | null
  project_id?: number | null
  expense_account_id?: number | null
  rate_per_mile: number
  total_amount: number
  status: string
  notes?: string | null
  /** The edit version the trip was read with; the save sends it back. */
  row_version?: number
}

export interface MileageFilter {
  date_from?: string
  date_to?: string
  vehicle_id?: number
  status?: string
}

export interface MileageSummary {
  total_entries: number
  total_miles: number
  total_amount: number
  pending_count: number
}

export interface MileageGroupSummary {
  group_id?: number | null
  group_name?: string | null
  total_entries: number
  total_miles: number
  total_amount: number
}

export interface Vehicle {
  id?: number
  name: string
  description?: string | null
  make?: string | null
  model?: string | null
  year?: number | null
  license_plate?: string | null
  odometer_start?: number | null
  is_active: boolean
  /** The edit version the vehicle was read with; the save sends it back. */
  row_version?: number
}

export interface MileageRate {
  id?: number
  effective_date: string
  rate_per_mile: number
  rate_type: string
  notes?: string | null
}

/** A trip's total: distance × rate per mile, unrounded; 0 when either is missing. */
export function tripTotal(distance: unknown, rate: unknown): number {
  const d = Number(distance)
  const r = Number(rate)
  return Number.isFinite(d) && Number.isFinite(r) ? d * r : 0
}

const STATUS_COLOUR: Readonly<Record<string, string>> = { pending: 'yellow', approved: 'green', reimbursed: 'blue' }

export function mileageStatusColour(status: string): string {
  return STATUS_COLOUR[status] ?? 'grey'
}

/** The filter sent to the commands: unset values left out. */
export function mileageFilter(f: { date_from: string; date_to: string; vehicle_id: number | null; status: string }): MileageFilter {
  const out: MileageFilter = {}
  if (f.date_from) out.date_from = f.date_from
  if (f.date_to) out.date_to = f.date_to
  if (f.vehicle_id) out.vehicle_id = f.vehicle_id
  if (f.status) out.status = f.status
  return out
}

/** The approved trips of the list that can be paid back. */
export function approvedTrips(entries: MileageEntry[]): MileageEntry[] {
  return entries.filter((e) => e.status === 'approved' && typeof e.id === 'number')
}

export function tripsSum(entries: MileageEntry[]): number {
  return entries.reduce((s, e) => s + (Number(e.total_amount) || 0), 0)
}

/** "2 approved trips waiting to be paid back — $17.50."; null with none. */
export function reimbursementBanner(entries: MileageEntry[]): string | null {
  const approved = approvedTrips(entries)
  if (approved.length === 0) return null
  const word = approved.length === 1 ? 'trip' : 'trips'
  return `${approved.length} approved ${word} waiting to be paid back — ${formatCurrency(tripsSum(approved))}.`
}

/** "Company Car - 2024 Toyota Camry" when the vehicle has a year or a make. */
export function vehicleOption(v: Vehicle): string {
  if (!v.year && !v.make) return v.name
  return `${v.name} - ${[v.year, v.make, v.model].filter((p) => p !== null && p !== undefined && p !== '').join(' ')}`
}

/** "2024 Toyota Camry" when any of the three is set, else "-". */
export function vehicleInfo(v: Vehicle): string {
  const parts = [v.year, v.make, v.model].filter((p) => p !== null && p !== undefined && p !== '')
  return parts.length ? parts.join(' ') : '-'
}

/** The trip form's checks, in the order they are shown. */
export function tripErrors(e: Pick<MileageEntry, 'entry_date' | 'starting_location' | 'ending_location' | 'distance' | 'rate_per_mile'>): string[] {
  const out: string[] = []
  if (!e.entry_date) out.push('Date is required')
  if (!(e.starting_location ?? '').trim()) out.push('Starting location is required')
  if (!(e.ending_location ?? '').trim()) out.push('Ending location is required')
  if (!(Number(e.distance) > 0)) out.push('Distance must be greater than zero')
  if (!(Number(e.rate_per_mile) > 0)) out.push('Rate per mile must be greater than zero')
  return out
}
