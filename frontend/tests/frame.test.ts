import { describe, expect, it, vi } from 'vitest'
import { ROUTE_TABLE } from '../src/router/routeTable'
import { createMemoryHistory, createRouter } from 'vue-router'
import { NOT_FOUND_TITLE, NOT_IN_TABLE, fillParams, isBuiltRoute, pageTitle, routeRecords } from '../src/router'
import { offersSetup, openingForm, setupSettings, type SetupForm } from '../src/components/welcomeSetup'
import { BACKUP_INTERVAL_MS, startPeriodicCalls } from '../src/navigation/periodic'

describe('route table', () => {
  it('holds every screen once', () => {
    expect(ROUTE_TABLE).toHaveLength(145)
    const paths = ROUTE_TABLE.map((r) => r.path)
    expect(new Set(paths).size).toBe(paths.length)
    const names = ROUTE_TABLE.filter((r) => r.name).map((r) => r.name)
    expect(new Set(names).size).toBe(names.length)
    expect(ROUTE_TABLE.filter((r) => !r.redirect).every((r) => r.name && r.title)).toBe(true)
  })

  it('routes only built screens; a redirect only to a built one; the rest is caught', () => {
    const view = async () => ({ default: {} })
    const table = [
      { path: '/bills', name: 'bills', title: 'Bills & Expenses', view },
      { path: '/bills/pay', name: 'pay-bills', title: 'Pay Bills', view: null },
      { path: '/payroll/employees/:id', redirect: '/payroll/employees/:id/edit' },
      { path: '/x/:id', redirect: '/bills' },
    ]
    const records = routeRecords(table)
    expect(records.map((r) => [r.path, r.name ?? null])).toEqual([
      ['/bills', 'bills'],
      ['/x/:id', null],
      ['/:pathMatch(.*)*', NOT_IN_TABLE],
    ])
    expect(records[0].meta).toEqual({ title: 'Bills & Expenses' })
    // a path without a screen says so, with a way home, instead of a blank page
    const unknown = records[records.length - 1]
    expect(unknown.meta).toEqual({ title: NOT_FOUND_TITLE })
    expect(typeof unknown.component).toBe('function')
  })

  it('a redirect keeps the parameters of the path it came from', async () => {
    const view = async () => ({ default: { render: () => null } })
    const table = [
      { path: '/payroll/employees/:id/edit', name: 'employee-edit', title: 'Edit Employee', view },
      { path: '/payroll/employees/:id', redirect: '/payroll/employees/:id/edit' },
    ]
    const router = createRouter({ history: createMemoryHistory(), routes: routeRecords(table) })
    await router.push('/payroll/employees/7')
    expect(router.currentRoute.value.fullPath).toBe('/payroll/employees/7/edit')
    expect(fillParams('/a/:id/b/:other', { id: '3' })).toBe('/a/3/b/:other')
  })

  it('says which paths lead to a built screen, as resolving them does', () => {
    const view = async () => ({ default: { render: () => null } })
    const table = [
      { path: '/', name: 'dashboard', title: 'Dashboard', view },
      { path: '/bills', name: 'bills', title: 'Bills', view },
      { path: '/bills/:id', name: 'bill-detail', title: 'Bill', view },
      { path: '/bills/pay', name: 'pay-bills', title: 'Pay Bills', view: null },
      { path: '/estimates', name: 'estimates', title: 'Estimates', view: null },
      { path: '/old-bills', redirect: '/bills' },
      { path: '/old-estimates', redirect: '/estimates' },
    ]
    const router = createRouter({ history: createMemoryHistory(), routes: routeRecords(table) })
    const cases: Array<[string, boolean]> = [
      ['/', true],
      ['/bills', true],
      ['/bills/', true], // the router's trailing slash is optional
      ['/BILLS', true], // and its paths are not case-sensitive
      ['/bills/7', true],
      ['/bills/pay', true], // no screen of its own, but the bill's detail takes it
      ['/estimates', false],
      ['/old-bills', true],
      ['/old-estimates', false], // its redirect leads to no screen, so it is no route
      ['/nowhere', false],
      ['/bills/7/edit', false],
    ]
    for (const [path, built] of cases) {
      const resolved = router.resolve(path)
      const byResolving = resolved.matched.length > 0 && resolved.matched[0].name !== NOT_IN_TABLE
      expect([path, isBuiltRoute(router, path)]).toEqual([path, built])
      expect([path, byResolving]).toEqual([path, built])
    }
    // asked again (answered from what the first question found), the same
    expect(cases.map(([path]) => isBuiltRoute(router, path))).toEqual(cases.map(([, built]) => built))
  })

  it('titles pages', () => {
    expect(pageTitle('Pay Bills')).toBe('Pay Bills - Quorvane')
    expect(pageTitle(undefined)).toBe('Quorvane')
    expect(pageTitle('')).toBe('Quorvane')
  })
})

describe('first-run set-up', () => {
  const form: SetupForm = {
    company_name: '  Acme Widgets LLC ',
    address_line1: '',
    city: 'Springfield',
    state: '',
    postal_code: '',
    phone: '',
    email: 'ap@acme.test',
    tax_id: '',
    entity_type: 'nonprofit',
    nonprofit_chart: false,
    default_reporting_basis: 'cash',
  }

  it('keeps stored values for empty fields and the rest of the settings as they are', () => {
    const current = { id: 1, company_name: 'My Company', address_line1: '1 Main St', city: null, currency_code: 'USD', next_invoice_number: 1001 }
    expect(setupSettings(current, form)).toEqual({
      id: 1,
      company_name: 'Acme Widgets LLC',
      address_line1: '1 Main St',
      city: 'Springfield',
      email: 'ap@acme.test',
      currency_code: 'USD',
      next_invoice_number: 1001,
      entity_type: 'nonprofit',
      default_reporting_basis: 'cash',
    })
  })

  it('is offered for this machine\'s own new company only, never while the window works in a hosted one', () => {
    const cases: Array<[string, { company_name?: string } | null, { connected?: boolean; cut_off?: boolean } | null, boolean]> = [
      ['own new company', { company_name: 'My Company' }, { connected: false }, true],
      ['no session answer', { company_name: 'My Company' }, null, true],
      ['own named company', { company_name: 'Acme' }, { connected: false }, false],
      ['signed in to a host', { company_name: 'My Company' }, { connected: true }, false],
      ['cut off from a host', { company_name: 'My Company' }, { connected: false, cut_off: true }, false],
    ]
    for (const [name, settings, client, expected] of cases) expect(offersSetup(settings, client), name).toBe(expected)
  })

  it('opens on the choices the books hold and leaves an untouched choice as the books hold it at save', () => {
    const held = { company_name: 'My Company', entity_type: 'llc', default_reporting_basis: 'cash', row_version: 4 }
    const shown = openingForm(held)
    expect([shown.entity_type, shown.default_reporting_basis]).toEqual(['llc', 'cash'])
    expect([openingForm(null).entity_type, openingForm(null).default_reporting_basis]).toEqual(['sole_proprietorship', 'accrual'])
    const typed = { ...shown, company_name: 'Harbor Bakery' }
    // Untouched: what the books hold at save stays, also when it changed after the form opened.
    const later = { ...held, entity_type: 's_corp' }
    const saved = setupSettings(later, typed, shown)
    expect([saved.company_name, saved.entity_type, saved.default_reporting_basis]).toEqual(['Harbor Bakery', 's_corp', 'cash'])
    // Changed on the form: the form's choice.
    const changed = setupSettings(later, { ...typed, default_reporting_basis: 'accrual' }, shown)
    expect([changed.entity_type, changed.default_reporting_basis]).toEqual(['s_corp', 'accrual'])
  })
})

describe('periodic calls', () => {
  it('runs due Web Connector exchanges every minute and the backup check every 30 minutes, never twice at once', async () => {
    vi.useFakeTimers()
    const calls: string[] = []
    const pending: Array<() => void> = []
    let client = false
    const stop = startPeriodicCalls({
      invoke: (name) => {
        calls.push(name)
        return new Promise<void>((resolve) => pending.push(resolve))
      },
      isClientMode: () => client,
    })
    await vi.advanceTimersByTimeAsync(59_999)
    expect(calls).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(calls).toEqual(['run_due_qbwc_connections', 'run_scheduled_backup_if_due'])
    await vi.advanceTimersByTimeAsync(60_000) // both still running: skipped
    expect(calls).toHaveLength(2)
    pending.splice(0).forEach((r) => r())
    await vi.advanceTimersByTimeAsync(60_000)
    expect(calls.filter((c) => c === 'run_due_qbwc_connections')).toHaveLength(2)
    pending.splice(0).forEach((r) => r())
    await vi.advanceTimersByTimeAsync(BACKUP_INTERVAL_MS - 180_000)
    expect(calls.filter((c) => c === 'run_scheduled_backup_if_due')).toHaveLength(2)
    client = true
    pending.splice(0).forEach((r) => r())
    const before = calls.length
    await vi.advanceTimersByTimeAsync(BACKUP_INTERVAL_MS)
    expect(calls).toHaveLength(before)
    stop()
    client = false
    await vi.advanceTimersByTimeAsync(BACKUP_INTERVAL_MS)
    expect(calls).toHaveLength(before)
    vi.useRealTimers()
  })

  it('keeps a failing command quiet', async () => {
    vi.useFakeTimers()
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {})
    const error = vi.spyOn(console, 'error')
    const stop = startPeriodicCalls({
      invoke: async (name) => {
        throw `Command ${name} not found`
      },
      isClientMode: () => false,
    })
    await vi.advanceTimersByTimeAsync(60_000)
    expect(error).not.toHaveBeenCalled()
    expect(debug).toHaveBeenCalledTimes(2)
    stop()
    vi.useRealTimers()
    debug.mockRestore()
  })
})
