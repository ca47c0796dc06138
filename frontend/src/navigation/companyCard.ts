// The company card at the foot of the sidebar.

const DROPPED = new Set(['LLC', 'Inc', 'Inc.', 'Co.', 'Co', '&', 'Ltd', 'Ltd.', 'Corp', 'Corp.'])

/** Two letters for the avatar: "Acme Widgets LLC" -> "AW", "Zenith" -> "ZE", "LLC" -> "?". */
export function avatarInitials(name: string): string {
  const words = name.split(/\s+/).filter((w) => w !== '' && !DROPPED.has(w))
  if (words.length === 0) return '?'
  if (words.length === 1) return Array.from(words[0]).slice(0, 2).join('').toUpperCase()
  return (Array.from(words[0])[0] + Array.from(words[1])[0]).toUpperCase()
}

/**
 * "FY {year}": this year when the current month is at least the start month,
 * else last year, plus 1 when the year starts after January (a year that
 * starts in July 2025 is FY 2026). Without a start month, the current year.
 */
export function fiscalYearLabel(startMonth: number | null | undefined, now: Date = new Date()): string {
  const year = now.getFullYear()
  if (!startMonth || !Number.isFinite(startMonth)) return `FY ${year}`
  const m = Math.min(12, Math.max(1, Math.round(startMonth)))
  const base = now.getMonth() + 1 >= m ? year : year - 1
  return `FY ${m > 1 ? base + 1 : base}`
}

/**
 * The name a company goes by in the sidebar: the open company's own name from
 * its settings (the list of companies keeps the name it was created under),
 * else the name in the list.
 */
export function companyMenuName(entry: { name: string; is_active: boolean } | null | undefined, settingsName: string,
  hosted = false): string {
  if (entry?.is_active && !hosted && settingsName.trim() !== '') return settingsName
  return entry?.name ?? settingsName
}

/**
 * The words beside one of this computer's companies in the lists: "Current" for the open one, unless the window is
 * working in a host's books (`hosted`), when this computer's open company is only the one it goes back to.
 */
export function companyOpenBadge(entry: { is_active: boolean }, hosted: boolean): string | null {
  if (!entry.is_active) return null
  return hosted ? "This computer's open company" : 'Current'
}

/** What a window working in a host's books says above this computer's own companies. */
export function hostedBooksText(address: string | null | undefined): string {
  const where = address ? ` at ${address}` : ''
  return `This window is working in the host's books${where}. The companies below are this computer's own; none of them is open in this window.`
}
