// A stored status word as a screen shows it: "open" is "Open", "in_progress"
// is "In progress". Screens with their own words for a status (the invoice's
// "Partially paid", the purchase order's badges) keep those.

/** The stored status in words: first letter upper-cased, underscores as spaces; "" for none. */
export function statusWord(status: string | null | undefined): string {
  const s = (status ?? '').trim().replace(/_/g, ' ')
  return s === '' ? '' : s.charAt(0).toUpperCase() + s.slice(1)
}
