// Texts and rules of the Multi-User and Connect screens, kept apart from the
// views so they can be checked on their own.

export interface HostingStatus {
  hosting: boolean
  port: number | null
  address: string | null
  fingerprint: string | null
  tailscale_address: string | null
}

export const NOT_HOSTING: Readonly<HostingStatus> = Object.freeze({
  hosting: false,
  port: null,
  address: null,
  fingerprint: null,
  tailscale_address: null,
})

export interface PairedDevice {
  id: number
  device_name: string
  created_at: string | null
  last_seen_at: string | null
  revoked: boolean
}

export interface AccessLogEntry {
  id: number
  at: string
  event: string
  login: string | null
  display_name: string | null
  device_name: string | null
  address: string | null
  detail: string | null
}

export interface Grant {
  area: string
  can_read: boolean
  can_write: boolean
}

export interface CompanyUser {
  id: number
  login: string
  display_name: string
  is_admin: boolean
  is_active: boolean
  grants: Grant[]
}

export const AREAS: ReadonlyArray<{ area: string; label: string; hint: string }> = [
  { area: 'sales', label: 'Sales', hint: 'Customers, estimates, orders, invoices, payments in' },
  { area: 'purchasing', label: 'Purchasing', hint: 'Vendors, purchase orders, bills, payments out' },
  { area: 'banking', label: 'Banking', hint: 'Bank accounts, imported transactions, reconciliation' },
  { area: 'payroll', label: 'Payroll', hint: 'Employees, pay runs, payroll taxes' },
  { area: 'books', label: 'Books', hint: 'Chart of accounts, journal entries, reports, catalog' },
]

const EVENT_LABELS: Readonly<Record<string, string>> = {
  paired: 'Machine paired',
  pairing_refused: 'Pairing refused',
  signed_in: 'Signed in',
  sign_in_refused: 'Sign-in refused',
  signed_out: 'Signed out',
}

/** How long a pairing code is shown, in ms. */
export const PAIRING_WINDOW_MS = 600_000

export function eventLabel(event: string): string {
  return EVENT_LABELS[event] ?? event
}

export function isRefusal(event: string): boolean {
  return event.endsWith('refused')
}

/** "Administrator"; else each readable area's label, " (look only)" without writing; "No access". */
export function accessText(user: Pick<CompanyUser, 'is_admin' | 'grants'>): string {
  if (user.is_admin) return 'Administrator'
  const parts = user.grants
    .filter((g) => g.can_read || g.can_write)
    .map((g) => (AREAS.find((a) => a.area === g.area)?.label ?? g.area) + (g.can_write ? '' : ' (look only)'))
  return parts.length ? parts.join(', ') : 'No access'
}

export type GrantLevel = 'none' | 'read' | 'write'

export function grantLevel(grants: Grant[], area: string): GrantLevel {
  const g = grants.find((x) => x.area === area)
  if (g?.can_write) return 'write'
  if (g?.can_read) return 'read'
  return 'none'
}

/** The grants with `area` replaced by `level` (removed for "No access"). */
export function withGrant(grants: Grant[], area: string, level: GrantLevel): Grant[] {
  const rest = grants.filter((g) => g.area !== area)
  return level === 'none' ? rest : [...rest, { area, can_read: true, can_write: level === 'write' }]
}

export interface UserForm {
  id: number | null
  display_name: string
  login: string
  password: string
  is_admin: boolean
  grants: Grant[]
}

/** The command and arguments that save the user dialog; an administrator is sent with no grants. */
export function userSaveCall(form: UserForm): { name: string; args: Record<string, unknown> } {
  const grants = form.is_admin ? [] : form.grants
  if (form.id === null) {
    return {
      name: 'create_company_user',
      args: {
        login: form.login.trim(),
        displayName: form.display_name.trim(),
        password: form.password,
        isAdmin: form.is_admin,
        grants,
      },
    }
  }
  return { name: 'set_company_user_grants', args: { userId: form.id, isAdmin: form.is_admin, grants } }
}

/** What the user dialog still lacks, or null when it can be saved. */
export function userFormProblem(form: UserForm): string | null {
  if (!form.display_name.trim()) return 'Enter a display name.'
  if (!form.login.trim()) return 'Enter a sign-in name.'
  if (form.id === null && form.password.length < 8) return 'The password needs at least 8 characters.'
  return null
}

/** The `rename_device` arguments for answer `answer`, or null when nothing is to be sent. */
export function renameCall(device: PairedDevice, answer: string | null): { id: number; name: string } | null {
  if (answer === null) return null
  const name = answer.trim()
  if (!name || name === device.device_name.trim()) return null
  return { id: device.id, name }
}

/** "address:port", "this machine" without an address, no ":port" when the port is unknown. */
export function hostAddressText(address: string | null, port: number | null): string {
  return (address ?? 'this machine') + (port !== null ? `:${port}` : '')
}

export function canShowPairing(status: HostingStatus): boolean {
  return status.hosting
}
