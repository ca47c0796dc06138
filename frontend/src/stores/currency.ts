import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { createCallState } from './callState'
import { versionArgs } from './entityStore'
import { roundToDecimals, setCurrencyForms } from '../composables/useMoneyFormat'

// Currencies and exchange rates, for the Currencies screen and for any screen
// that writes an amount in another currency or converts between currencies.
// The three list reads keep a failure in `error` and return; the other
// actions keep it and pass it on.

export interface CurrencyListEntry {
  id: number
  code: string
  name: string
  symbol: string
  decimal_places: number
  is_active: boolean
}

export interface Currency {
  id?: number
  code: string
  name: string
  symbol: string
  decimal_places: number
  is_active: boolean
}

export interface ExchangeRateListEntry {
  id: number
  from_currency_code: string
  to_currency_code: string
  rate: number
  effective_date: string
  source: string
  /** The edit version the rate was read with; a save sends it back. */
  row_version?: number
}

export interface ExchangeRate {
  id?: number
  from_currency_code: string
  to_currency_code: string
  rate: number
  effective_date: string
  source: string
  /** The edit version the rate was read with; a save sends it back. */
  row_version?: number
}

export interface CurrencyFilter {
  is_active?: boolean
  search?: string
}

export interface ExchangeRateFilter {
  from_currency_code?: string
  to_currency_code?: string
  date_from?: string
  date_to?: string
}

export interface CurrencyConversion {
  from_currency: string
  to_currency: string
  original_amount: number
  converted_amount: number
  rate: number
  effective_date: string
}

/** The text the rate dialog refuses equal codes with, before anything is sent. */
export const SAME_CURRENCY_TEXT = 'From and To currencies must be different'

/** The code as saved: trimmed and upper-cased ("kwd" -> "KWD"). */
export function normalizedCode(code: string): string {
  return code.trim().toUpperCase()
}

/** The line under the rate: "1 {from} = {rate} {to}", with FROM, ? and TO for empty values. */
export function rateMeaning(from: string, rate: number | '' | null, to: string): string {
  const r = rate === '' || rate === null || !Number.isFinite(Number(rate)) ? '?' : String(rate)
  return `1 ${from || 'FROM'} = ${r} ${to || 'TO'}`
}

/** A rate with 6 decimals. */
export function formatRate6(rate: number): string {
  return Number.isFinite(rate) ? rate.toFixed(6) : ''
}

/** The standard number of decimals Intl knows for a code, or 2 when it knows none. */
function standardDecimals(code: string): number {
  try {
    return new Intl.NumberFormat('en-US', { style: 'currency', currency: code }).resolvedOptions().maximumFractionDigits ?? 2
  } catch {
    return 2
  }
}

/**
 * `amount` as US-English currency text in `code`: with the listed currency's
 * decimal places, or the code's standard decimals when it is not listed.
 * Codes without a sign of their own are written before the number with a
 * plain space ("KWD 1.250"); a code Intl cannot read is written the same way.
 */
export function formatInCurrency(amount: number, code: string, currencies: CurrencyListEntry[]): string {
  const listed = currencies.find((c) => c.code === code)
  const decimals = listed ? listed.decimal_places : standardDecimals(code)
  const value = roundToDecimals(Number.isFinite(amount) ? amount : 0, decimals)
  try {
    return new Intl.NumberFormat('en-US', {
      style: 'currency', currency: code, minimumFractionDigits: decimals, maximumFractionDigits: decimals,
    })
      .format(value)
      .replace(/\u00a0/g, ' ')
  } catch {
    const plain = new Intl.NumberFormat('en-US', { minimumFractionDigits: decimals, maximumFractionDigits: decimals })
    return `${listed?.symbol || code} ${plain.format(value)}`
  }
}

export const useCurrencyStore = defineStore('currency', () => {
  const currencies = ref<CurrencyListEntry[]>([])
  const activeCurrencies = ref<CurrencyListEntry[]>([])
  const currentCurrency = ref<Currency | null>(null)
  const currentExchangeRate = ref<ExchangeRate | null>(null)
  const exchangeRates = ref<ExchangeRateListEntry[]>([])
  const { loading, error, failure, running, listing } = createCallState()

  const fetchCurrencies = (filter: CurrencyFilter = {}) =>
    listing(async () => {
      currencies.value = await invokeCommand<CurrencyListEntry[]>('get_currencies', { filter })
      setCurrencyForms(currencies.value)
    })

  const fetchActiveCurrencies = () =>
    listing(async () => {
      activeCurrencies.value = await invokeCommand<CurrencyListEntry[]>('get_currencies', { filter: { is_active: true } })
      setCurrencyForms(activeCurrencies.value)
    })

  const fetchCurrency = (id: number) =>
    running(async () => (currentCurrency.value = await invokeCommand<Currency>('get_currency', { id })))

  const fetchCurrencyByCode = (code: string) =>
    running(async () => (currentCurrency.value = await invokeCommand<Currency>('get_currency_by_code', { code })))

  async function reloadCurrencies(): Promise<void> {
    await fetchCurrencies({})
    await fetchActiveCurrencies()
  }

  async function createCurrency<R = number>(currency: Currency): Promise<R> {
    const answer = await running(() => invokeCommand<R>('create_currency', { currency }))
    await reloadCurrencies()
    return answer
  }

  async function updateCurrency<R = unknown>(currency: Currency): Promise<R> {
    const answer = await running(() => invokeCommand<R>('update_currency', { currency }))
    await reloadCurrencies()
    return answer
  }

  async function deleteCurrency(id: number): Promise<void> {
    await running(() => invokeCommand('delete_currency', { id }))
    await reloadCurrencies()
  }

  const fetchExchangeRates = (filter: ExchangeRateFilter = {}) =>
    listing(async () => {
      exchangeRates.value = await invokeCommand<ExchangeRateListEntry[]>('get_exchange_rates', { filter })
    })

  const fetchExchangeRate = (id: number) =>
    running(async () => (currentExchangeRate.value = await invokeCommand<ExchangeRate>('get_exchange_rate', { id })))

  const getExchangeRateForDate = (fromCode: string, toCode: string, date: string) =>
    running(() => invokeCommand<ExchangeRate | null>('get_exchange_rate_for_date', { fromCode, toCode, date }))

  async function createExchangeRate<R = number>(rate: ExchangeRate): Promise<R> {
    const answer = await running(() => invokeCommand<R>('create_exchange_rate', { rate }))
    await fetchExchangeRates({})
    return answer
  }

  async function updateExchangeRate<R = unknown>(rate: ExchangeRate): Promise<R> {
    const answer = await running(() => invokeCommand<R>('update_exchange_rate', { rate, ...versionArgs(rate) }))
    await fetchExchangeRates({})
    return answer
  }

  async function deleteExchangeRate(id: number): Promise<void> {
    await running(() => invokeCommand('delete_exchange_rate', { id }))
    await fetchExchangeRates({})
  }

  const convertCurrency = (fromCode: string, toCode: string, amount: number, date: string) =>
    running(() => invokeCommand<CurrencyConversion>('convert_currency', { fromCode, toCode, amount, date }))

  /** The loaded currency with `code`, if any. */
  function getCurrencyByCode(code: string): CurrencyListEntry | undefined {
    return currencies.value.find((c) => c.code === code)
  }

  /** The symbol of `code`, or the code itself when it is unknown or has no symbol. */
  function getCurrencySymbol(code: string): string {
    return getCurrencyByCode(code)?.symbol || code
  }

  /** `amount` written in `code` with that currency's decimals (see formatInCurrency). */
  function formatWithCurrency(amount: number, code: string): string {
    return formatInCurrency(amount, code, currencies.value)
  }

  return {
    currencies, activeCurrencies, currentCurrency, currentExchangeRate, exchangeRates, loading, error, failure,
    fetchCurrencies, fetchActiveCurrencies, fetchCurrency, fetchCurrencyByCode, createCurrency, updateCurrency,
    deleteCurrency, fetchExchangeRates, fetchExchangeRate, getExchangeRateForDate, createExchangeRate,
    updateExchangeRate, deleteExchangeRate, convertCurrency, getCurrencyByCode, getCurrencySymbol, formatWithCurrency,
  }
})
