/**
 * The searching choice of a customer or a vendor: what it asks the program for and how it moves through the matches.
 * The choice never loads the whole list: it asks `search_customers` / `search_vendors` for a page of the active
 * parties whose name, or a later word of it, starts with what the person typed (those whose name starts with it
 * first), and shows the form's current party by its id. The payment
 * form's customer choice (`owing`) also offers the retired customers who still owe something, marked as inactive.
 */

export type PartyKind = 'customer' | 'vendor'

/** One match: the party's id, the name the choice shows and whether it is active (absent: active). */
export interface PartyChoiceRow {
  id: number
  name: string
  is_active?: boolean
}

/** How many matches one search shows. */
export const PARTY_CHOICE_PAGE = 20

/** How long the choice waits after a keystroke before it searches (ms): a word typed quickly is one search. */
export const PARTY_CHOICE_PAUSE_MS = 150

/** The search command of a kind of party. */
export function partySearchCommand(kind: PartyKind): 'search_customers' | 'search_vendors' {
  return kind === 'customer' ? 'search_customers' : 'search_vendors'
}

/**
 * The arguments of a search for what was typed (blanks around it aside); with `owing`, retired customers who still
 * owe something are asked for beside the active ones.
 */
export function partySearchArgs(text: string, owing = false): { text: string; limit: number; owing?: true } {
  const args: { text: string; limit: number; owing?: true } = { text: text.trim(), limit: PARTY_CHOICE_PAGE }
  if (owing) args.owing = true
  return args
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

/** A match as the list shows it: its name, and "(inactive)" after a retired party's. */
export function partyOptionLabel(row: PartyChoiceRow): string {
  return row.is_active === false ? `${partyLabel(row)} (inactive)` : partyLabel(row)
}

/** The highlighted match after an arrow key: down from none is the first; the ends stay put. */
export function movedHighlight(current: number, count: number, key: 'ArrowDown' | 'ArrowUp'): number {
  if (count <= 0) return -1
  if (key === 'ArrowDown') return current < 0 ? 0 : Math.min(current + 1, count - 1)
  return current <= 0 ? 0 : current - 1
}

/** The placeholder of the choice's text box. */
/** `customer`: the word the company calls a customer by, lower case ("donor" for a nonprofit). */
export function partyPlaceholder(kind: PartyKind, customer = 'customer'): string {
  return kind === 'customer' ? `Type a ${customer} name` : 'Type a vendor name'
}

/** What the list says when nothing matches (`owing`: the search also asked for retired customers who owe). */
export function noPartyText(kind: PartyKind, text: string, owing = false, customer = 'customer'): string {
  const t = text.trim()
  const who = kind === 'customer' ? customer : 'vendor'
  if (owing && kind === 'customer')
    return t === '' ? `No active ${customer}s, nor retired ones who owe` : `No active ${customer}, nor retired one who owes, has a name with a word starting with "${t}"`
  return t === '' ? `No active ${who}s` : `No active ${who} name has a word starting with "${t}"`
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
