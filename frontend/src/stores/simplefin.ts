import { invokeCommand } from '../bridge/invoke'

// The SimpleFIN bank feed as the banking screens see it: the connection (its
// access address is never shown, only "configured"), the feed's accounts, the
// mappings to bank accounts, and the sentences a sync reports.

export interface SimplefinConnection { access_url?: string | null; is_active?: boolean; last_synced_at?: string | null }

export interface SimplefinAccount {
  id: string
  name: string
  org_name?: string | null
  currency?: string | null
  balance: number
  balance_date?: string | null
  is_mapped: boolean
  mapped_bank_account_id?: number | null
  mapped_bank_account_name?: string | null
}

export interface SimplefinMapping {
  id?: number
  simplefin_account_id: string
  simplefin_account_name?: string | null
  simplefin_org_name?: string | null
  simplefin_currency?: string | null
  bank_account_id: number
  bank_account_name?: string | null
  is_active: boolean
  last_synced_at?: string | null
}

export interface SyncResult {
  accounts_synced: number
  transactions_imported: number
  transactions_skipped: number
  errors: string[]
  rules?: { categorized: number; suggested: number; failed: string[] } | null
}

/** Connected only while active with an access address stored. */
export function isConnected(c: SimplefinConnection | null | undefined): boolean {
  return !!c && c.is_active === true && c.access_url === 'configured'
}

/** The connection (null: none set up); a failed read rejects, for the screen to say so in place. */
export function fetchConnection(): Promise<SimplefinConnection | null> {
  return invokeCommand<SimplefinConnection | null>('get_simplefin_connection')
}

function ruleSuffix(r: SyncResult): string {
  const n = r.rules?.categorized ?? 0
  return n > 0 ? ` ${n} categorized by bank rules.` : ''
}

/** After "Sync All" on the account list. */
export function syncAllLine(r: SyncResult): string {
  return `Sync complete: ${r.transactions_imported} new transactions imported across ${r.accounts_synced} accounts.${ruleSuffix(r)}`
}

/** After syncing one account. */
export function syncAccountLine(r: SyncResult): string {
  return `Synced: ${r.transactions_imported} new transactions imported.${ruleSuffix(r)}`
}

/** After "Sync Now" on the set-up screen. */
export function syncNowLine(r: SyncResult): string {
  return `Sync complete: ${r.transactions_imported} transactions imported, ${r.transactions_skipped} skipped.${ruleSuffix(r)}`
}

/** The mapping a save sends: the existing one for that feed account updated, else a new one. */
export function mappingToSave(account: SimplefinAccount, bankAccountId: number, existing: SimplefinMapping[]): { command: string; mapping: SimplefinMapping } {
  const found = existing.find((m) => m.simplefin_account_id === account.id)
  if (found) return { command: 'update_simplefin_mapping', mapping: { ...found, bank_account_id: bankAccountId, is_active: true } }
  return {
    command: 'create_simplefin_mapping',
    mapping: {
      simplefin_account_id: account.id, bank_account_id: bankAccountId, simplefin_account_name: account.name,
      simplefin_org_name: account.org_name ?? null, simplefin_currency: account.currency ?? null, is_active: true,
    },
  }
}
