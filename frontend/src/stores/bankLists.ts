import { invokeCommand } from '../bridge/invoke'
import type { ChoiceFailure } from '../composables/useChoiceLoads'
import { isExpenseAccount, isRevenueAccount } from '../composables/accountKinds'
import type { BankAccount } from './bankAccounts'
import type { CustomerLite, RegisterEntry, RegisterEntryDetail, VendorLite } from './bankRegister'

// The side lists the register and the Write Checks page load. A failed class
// or location read gives an empty picker, and what failed is kept so the page
// says so beside it (never taken for "there are none").

export interface Named {
  id: number
  name: string
}

export interface ChartRow {
  id: number
  account_number: string
  name: string
  category?: string | null
  account_type_id?: number | null
  is_active?: boolean
}

export async function quietList<T>(name: string, args: Record<string, unknown>): Promise<T[]> {
  try {
    return await invokeCommand<T[]>(name, args)
  } catch {
    return []
  }
}

/** The active classes and locations to tag lines with; a list that fails is empty, and `failed` says which and why. */
export async function loadTracking(): Promise<{ classes: Named[]; locations: Named[]; failed: ChoiceFailure[] }> {
  const failed: ChoiceFailure[] = []
  const read = (what: string, name: string) =>
    invokeCommand<Named[]>(name, { filter: { is_active: true } }).then((rows) => rows ?? [], (failure: unknown) => {
      failed.push({ what, failure })
      return [] as Named[]
    })
  const [classes, locations] = await Promise.all([read('the classes', 'get_classes'), read('the locations', 'get_locations')])
  return { classes, locations, failed }
}

export interface RegisterLists {
  bankAccounts: BankAccount[]
  accounts: ChartRow[]
  vendors: VendorLite[]
  customers: CustomerLite[]
}

/** The bank accounts, chart, vendors and active customers; the chart and bank accounts must load. */
export async function loadRegisterLists(): Promise<RegisterLists> {
  const [bankAccounts, accounts, vendors, customers] = await Promise.all([
    invokeCommand<BankAccount[]>('get_bank_accounts'),
    invokeCommand<ChartRow[]>('get_accounts'),
    quietList<VendorLite>('get_vendors', { filter: { is_active: true } }),
    quietList<CustomerLite>('get_customers', { filter: { is_active: true } }),
  ])
  return { bankAccounts, accounts, vendors, customers }
}

/** The other-side accounts of an entry: not the bank's own account; no expenses for a deposit, no revenue otherwise. */
export function categoryChoices(accounts: ChartRow[], bankLedgerId: number | null | undefined, deposit: boolean): ChartRow[] {
  return accounts.filter((a) => a.id !== bankLedgerId && a.is_active !== false && (deposit ? !isExpenseAccount(a) : !isRevenueAccount(a)))
}

export async function payeeNames(): Promise<string[]> {
  try {
    return await invokeCommand<string[]>('get_register_payees')
  } catch {
    return []
  }
}

/** The words beside a check number field whose next number could not be read (the field is left empty). */
export const CHECK_NUMBER_LACKING = 'No number is offered: type the number of the check in the printer.'

/**
 * The next check number of a bank account, as the number field offers it, or null when the account has none
 * yet; a read that fails answers null and its failure, so the form says so and offers no guessed number.
 */
export async function readNextCheckNumber(bankAccountId: number): Promise<{ number: string | null; failure: unknown }> {
  try {
    const n = await invokeCommand<string | number | null>('get_next_check_number', { bankAccountId })
    return { number: n === null || n === undefined ? null : String(n), failure: null }
  } catch (e) {
    return { number: null, failure: e }
  }
}

/**
 * The last entry to this payee (by name, or by vendor when one is given) that
 * goes the same way as the one being written — a deposit for a deposit, a
 * payment for a payment; null when there is none or the read fails. `deposit`
 * is asked when the answer arrives, so a type changed meanwhile counts.
 */
export async function lastEntryForPayee(payee: string, vendorId: number | null, deposit: () => boolean): Promise<RegisterEntry | null> {
  let found: RegisterEntryDetail | null = null
  try {
    found = await invokeCommand<RegisterEntryDetail | null>('get_last_register_entry_for_payee', { payee: payee.trim() || null, vendorId })
  } catch {
    return null
  }
  const e = found?.entry
  if (!e || (e.entry_type === 'deposit') !== deposit()) return null
  return e
}

export const customerName = (c: CustomerLite) => c.display_name || c.company_name || `#${c.id}`
