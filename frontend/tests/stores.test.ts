import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useAuthStore } from '../src/stores/auth'
import { createEntityStore } from '../src/stores/entityStore'

type Impl = (name: string, args: Record<string, unknown>) => Promise<unknown>

function stubShell(impl: Impl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}

afterEach(() => vi.unstubAllGlobals())

describe('auth store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('is not locked before the first answer, and follows the status', async () => {
    let status = { is_enabled: true, is_authenticated: false, hint: 'dog' }
    stubShell(async (name, args) => {
      if (name === 'get_auth_status') return status
      if (name === 'unlock_app') {
        if (args.password !== 'right') return false
        status = { ...status, is_authenticated: true }
        return true
      }
      throw `Command ${name} not found`
    })
    const auth = useAuthStore()
    expect(auth.isLocked).toBe(false)
    expect(auth.isAuthenticated).toBe(true)
    await auth.fetchStatus()
    expect([auth.isEnabled, auth.isLocked, auth.isAuthenticated, auth.hint]).toEqual([true, true, false, 'dog'])
    await expect(auth.unlock('wrong')).resolves.toBe(false)
    expect(auth.error).toBe('Incorrect password')
    expect(auth.isLocked).toBe(true)
    await expect(auth.unlock('right')).resolves.toBe(true)
    expect(auth.isLocked).toBe(false)
  })

  it('keeps a status it cannot read as locked, with the failure', async () => {
    stubShell(async () => {
      throw 'Quorvane stays locked because its app password settings could not be read: Database error: disk I/O error'
    })
    const auth = useAuthStore()
    await auth.fetchStatus()
    expect(auth.isLocked).toBe(true)
    expect(auth.error).toMatch(/^Quorvane stays locked/)
    await expect(auth.unlock('x')).resolves.toBe(false)
    expect(auth.error).toMatch(/^Quorvane stays locked/)
  })

  it('reads the status again after a failed read, and a program without a password then opens', async () => {
    let open = false
    stubShell(async (name) => {
      if (name !== 'get_auth_status') throw `Command ${name} not found`
      if (!open) throw 'Quorvane stays locked because its app password settings could not be read: The company database is not open.'
      return { is_enabled: false, is_authenticated: true, hint: null }
    })
    const auth = useAuthStore()
    await auth.fetchStatus()
    expect([auth.isLocked, auth.unreadable]).toEqual([true, true])
    expect(auth.error).toMatch(/could not be read/)
    open = true
    await auth.fetchStatus()
    expect([auth.isLocked, auth.isEnabled, auth.unreadable, auth.error]).toEqual([false, false, false, null])
  })

  it('sends empty hints as null, passes failures on and refreshes the status', async () => {
    const invoke = stubShell(async (name) => {
      if (name === 'get_auth_status') return { is_enabled: false, is_authenticated: true, hint: null }
      if (name === 'change_app_password') throw 'Validation error: Incorrect password'
      return null
    })
    const auth = useAuthStore()
    await auth.enable('1234', '')
    await auth.enable('1234', 'dog')
    await expect(auth.changePassword('old', 'new1', '')).rejects.toBe('Validation error: Incorrect password')
    expect(auth.error).toBe('Incorrect password')
    const calls = invoke.mock.calls.filter(([n]) => n !== 'get_auth_status')
    expect(calls).toEqual([
      ['enable_app_password', { password: '1234', hint: null }],
      ['enable_app_password', { password: '1234', hint: 'dog' }],
      ['change_app_password', { oldPassword: 'old', newPassword: 'new1', hint: null }],
    ])
    expect(invoke.mock.calls.filter(([n]) => n === 'get_auth_status')).toHaveLength(3)
  })
})

describe('createEntityStore', () => {
  const commands = { list: 'get_things', get: 'get_thing', create: 'create_thing', update: 'update_thing', remove: 'delete_thing' }

  it('removeMany goes on after a failure and reloads once with the default filter', async () => {
    const invoke = stubShell(async (name, args) => {
      if (name === 'delete_thing' && args.id === 2) throw 'Business rule violation: Thing 2 is in use'
      if (name === 'get_things') return [{ id: 9 }]
      return null
    })
    const store = createEntityStore<{ id: number }>(commands, 'thing', { is_active: true })
    const result = await store.removeMany([1, 2, 3])
    expect(result).toEqual({ deleted: 2, failed: [{ id: 2, error: 'Thing 2 is in use' }] })
    expect(store.error.value).toBeNull()
    expect(invoke.mock.calls.map(([n, a]) => [n, a])).toEqual([
      ['delete_thing', { id: 1 }],
      ['delete_thing', { id: 2 }],
      ['delete_thing', { id: 3 }],
      ['get_things', { filter: { is_active: true } }],
    ])
    expect(store.items.value).toEqual([{ id: 9 }])
  })

  it('keeps the list when a load fails, passes other failures on', async () => {
    let fail = false
    stubShell(async (name, args) => {
      if (fail) throw 'Database error: locked'
      if (name === 'get_things') return [{ id: 1 }]
      if (name === 'create_thing') return { ...(args.thing as object), id: 2, extra: args.parent }
      return null
    })
    const store = createEntityStore<{ id: number }>(commands, 'thing')
    await store.fetchItems()
    fail = true
    await store.fetchItems({ q: 'x' })
    expect(store.items.value).toEqual([{ id: 1 }])
    expect(store.error.value).toBe('locked')
    await expect(store.fetchItem(1)).rejects.toBe('Database error: locked')
    fail = false
    await expect(store.create({ id: 0 }, { parent: 5 })).resolves.toEqual({ id: 2, extra: 5 })
    expect(store.error.value).toBeNull()
  })
})

describe('company settings shared by the composables', () => {
  it('reads once for concurrent uses, again after a failure or when forgotten', async () => {
    const { cachedCompanySettings, forgetCachedCompanySettings } = await import('../src/composables/companySettings')
    const { useFiscalYear } = await import('../src/composables/useFiscalYear')
    const { useNonprofitWording } = await import('../src/composables/useNonprofitWording')
    forgetCachedCompanySettings()
    let fail = true
    const invoke = stubShell(async () => {
      if (fail) throw 'Database error: locked'
      return {
        company_name: 'Hope Shelter', entity_type: 'nonprofit', fiscal_year_start_month: 7,
        nonprofit_wording: { Customers: 'Donors' },
      }
    })
    await expect(cachedCompanySettings()).rejects.toBe('Database error: locked')
    fail = false
    const fy = useFiscalYear()
    const wording = useNonprofitWording()
    await fy.ready()
    await wording.refresh()
    expect(fy.startMonth.value).toBe(7)
    expect(fy.range(new Date(2026, 2, 1))).toEqual({ start: '2025-07-01', end: '2026-06-30' })
    expect(wording.t('Customers')).toBe('Donors')
    const callsAfterLoad = invoke.mock.calls.length
    await Promise.all([cachedCompanySettings(), cachedCompanySettings(), fy.ready()])
    expect(invoke.mock.calls.length).toBe(callsAfterLoad)
    expect(callsAfterLoad).toBeLessThanOrEqual(3)
  })
})
