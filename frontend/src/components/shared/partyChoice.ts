/**
 * The searching choice of a customer or a vendor: what it asks the program for and how it moves through the matches.
 * The choice never loads the whole list: it asks `search_customers` / `search_vendors` for a page of the active
 * parties whose name starts with what the person typed, and shows the form's current party by its id.
 */

export type PartyKind = 'customer' | 'vendor'

/** One match: the party's id and the name the choice shows. */
export interface PartyChoiceRow {
  id: number
  name: string
}

/** How many matches one search shows. */
export const PARTY_CHOICE_PAGE = 20

/** How long the choice waits after a keystroke before it searches (ms): a word typed quickly is one search. */
export const PARTY_CHOICE_PAUSE_MS = 150

/** The search command of a kind of party. */
export function partySearchCommand(kind: PartyKind): 'search_customers' | 'search_vendors' {
  return kind === 'customer' ? 'search_customers' : 'search_vendors'
}

/** The arguments of a search for what was typed (blanks around it aside). */
export function partySearchArgs(text: string): { text: string; limit: number } {
  return { text: text.trim(), limit: PARTY_CHOICE_PAGE }
}

/** The arguments that ask for the form's current party. */
export function partyByIdArgs(id: number): { id: number } {
  return { id }
}

/** A reply as rows (anything else is no match). */
export function partyRows(reply: unknown): PartyChoiceRow[] {
  if (!Array.isArray(reply)) return []
  return reply.filter((r): r is PartyChoiceRow => r !== null && typeof r === 'object' && typeof r.id === 'number'
    && typeof r.name === 'string')
}

/** The text a party is shown by: its name, else "(no name)" for a party without one. */
export function partyLabel(row: PartyChoiceRow | null | undefined): string {
  if (!row) return ''
  return row.name.trim() === '' ? '(no name)' : row.name
}

/** The highlighted match after an arrow key: down from none is the first; the ends stay put. */
export function movedHighlight(current: number, count: number, key: 'ArrowDown' | 'ArrowUp'): number {
  if (count <= 0) return -1
  if (key === 'ArrowDown') return current < 0 ? 0 : Math.min(current + 1, count - 1)
  return current <= 0 ? 0 : current - 1
}

/** The placeholder of the choice's text box. */
export function partyPlaceholder(kind: PartyKind): string {
  return kind === 'customer' ? 'Type a customer name' : 'Type a vendor name'
}

/** What the list says when nothing matches. */
export function noPartyText(kind: PartyKind, text: string): string {
  const t = text.trim()
  const who = kind === 'customer' ? 'customer' : 'vendor'
  return t === '' ? `No active ${who}s` : `No active ${who} name starts with "${t}"`
}

/**
 * The searches' order: each search takes a ticket, and only the reply of the latest ticket is shown, so a slow reply
 * to an earlier keystroke never replaces the matches of a later one.
 */
export class LatestReply {
  private last = 0
  /** A ticket for a search about to start. */
  take(): number {
    this.last += 1
    return this.last
  }
  /** Whether the reply of `ticket` is still the one to show. */
  current(ticket: number): boolean {
    return ticket === this.last
  }
}
