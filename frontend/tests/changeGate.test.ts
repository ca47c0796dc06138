import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createSSRApp, defineComponent, h, withDirectives, type Component, type ObjectDirective } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { changeGate, hostOnlyGate } from '../src/composables/useCanChange'
import { vChange } from '../src/directives/change'
import { useGrantsStore, type HostGrants } from '../src/stores/grants'
import { BridgeError, hostOnlyWords } from '../src/bridge/bridgeError'
import { failureKind, failureText, TRY_AGAIN_TEXT } from '../src/composables/errorText'
import { reportFailureText } from '../src/views/reports/reportFailure'
import { screenNeed } from '../src/navigation/screenAreas'

const NARROW: HostGrants = { is_admin: false, read_areas: ['sales', 'books'], write_areas: [] }
const SALES_CLERK: HostGrants = { is_admin: false, read_areas: ['sales', 'books', 'purchasing'], write_areas: ['sales'] }

describe('a change control of an area’s screen', () => {
  beforeEach(() => setActivePinia(createPinia()))

  // [screen, grants (null: this machine's own books), allowed, hint]
  const cases: Array<[string, HostGrants | null, boolean, string]> = [
    ['/bills/4', null, true, ''],
    ['/invoices/7', NARROW, false, 'You can look at sales, but not change it.'],
    ['/customers', NARROW, false, 'You can look at sales, but not change it.'],
    ['/ledger/journal-entries', NARROW, false, 'You can look at books, but not change it.'],
    ['/inventory/products/3', NARROW, false, 'You can look at books, but not change it.'],
    ['/bills', NARROW, false, "You don't have access to purchasing."],
    ['/payroll/pay-runs/2', NARROW, false, "You don't have access to payroll."],
    ['/banking/accounts', NARROW, false, "You don't have access to banking."],
    ['/invoices/7', SALES_CLERK, true, ''],
    ['/estimates', SALES_CLERK, true, ''],
    ['/vendors/9', SALES_CLERK, false, 'You can look at purchasing, but not change it.'],
    ['/mileage', SALES_CLERK, false, 'You can look at books, but not change it.'],
    // Outside every area (the dashboard, settings) the screen decides for itself: nothing is withheld here.
    ['/', NARROW, true, ''],
    ['/settings', NARROW, true, ''],
  ]
  it.each(cases)('on %s', (path, grants, allowed, reason) => {
    const g = useGrantsStore()
    if (grants) g.setFromHost(grants)
    expect(changeGate(g, undefined, path)).toEqual({ allowed, reason })
  })

  it('follows the area it names over the screen’s', () => {
    const g = useGrantsStore()
    g.setFromHost(SALES_CLERK)
    expect(changeGate(g, 'purchasing', '/invoices').allowed).toBe(false)
    expect(changeGate(g, 'sales', '/bills').allowed).toBe(true)
  })

  // A link component as RouterLink is: it renders an <a>.
  const Link = defineComponent({ render: () => h('a', { href: '/bills/pay' }, 'Pay Bills') })

  async function rendered(path: string, grants: HostGrants, tag: 'button' | 'a' | 'link'): Promise<string> {
    const pinia = createPinia()
    const control = () => tag === 'link' ? h(Link) : h(tag, { type: tag === 'button' ? 'button' : undefined, href: '#' }, 'Void')
    const Screen = defineComponent({ render: () => withDirectives(control(), [[vChange]]) })
    const app = createSSRApp(Screen as Component)
    app.use(pinia)
    app.config.globalProperties.$route = { path } as never
    setActivePinia(pinia)
    useGrantsStore().setFromHost(grants)
    return renderToString(app)
  }

  it('disables a refused button with the refusal as its hint, hides a refused link, leaves an allowed one', async () => {
    const refused = await rendered('/invoices/7', NARROW, 'button')
    expect(refused).toContain('disabled')
    expect(refused).toContain('title="You can look at sales, but not change it."')
    expect(await rendered('/invoices/7', NARROW, 'a')).toContain('display:none')
    expect(await rendered('/bills', SALES_CLERK, 'link')).toContain('display:none')
    expect(await rendered('/invoices', SALES_CLERK, 'link')).not.toContain('display:none')
    const allowed = await rendered('/invoices/7', SALES_CLERK, 'button')
    expect(allowed).not.toContain('disabled')
    expect(allowed).not.toContain('title=')
  })
})

describe('a change control whose need changes', () => {
  beforeEach(() => setActivePinia(createPinia()))

  // A control as the page has it, enough for the directive: its attributes, data and style.
  function control(tag = 'BUTTON') {
    const attrs: Record<string, string> = {}
    return {
      tagName: tag, attrs, dataset: {} as Record<string, string>, style: {} as Record<string, string>,
      setAttribute(k: string, v: string) { attrs[k] = v },
      removeAttribute(k: string) { delete attrs[k] },
    }
  }
  type Hook = (el: unknown, binding: unknown, vnode: unknown) => void
  const mountedHook = (vChange as ObjectDirective).mounted as Hook
  const updatedHook = (vChange as ObjectDirective).updated as Hook
  const need = (value: string | null) => ({ value, instance: { $route: { path: '/reports/builder' } } })

  // [the control's own disabled binding, disabled once the need is covered]
  it.each([[false, false], [true, true]])('lifts the refusal and keeps the control’s own state (its own disabled: %s)', (own, after) => {
    useGrantsStore().setFromHost(SALES_CLERK)
    const el = control()
    const vnode = { props: { disabled: own } }
    mountedHook(el, need('books'), vnode)
    expect(el.attrs).toMatchObject({ disabled: '', title: 'You can look at books, but not change it.' })
    updatedHook(el, need('sales'), vnode)
    expect('disabled' in el.attrs).toBe(after)
    expect(el.attrs.title).toBeUndefined()
    expect(el.dataset.refused).toBeUndefined()
    updatedHook(el, need('purchasing'), vnode)
    expect(el.attrs.title).toBe('You can look at purchasing, but not change it.')
  })

  it('shows a hidden link again once its need is covered', () => {
    useGrantsStore().setFromHost(SALES_CLERK)
    const link = control('A')
    mountedHook(link, need('books'), { props: {} })
    expect(link.style.display).toBe('none')
    updatedHook(link, need(null), { props: {} })
    expect(link.style.display).toBe('')
  })
})

describe('what the screen withholds, said once above it', () => {
  beforeEach(() => setActivePinia(createPinia()))
  const el = (tag: string) => ({ tagName: tag, attrs: {} as Record<string, string>, dataset: {} as Record<string, string>,
    style: {} as Record<string, string>, setAttribute() {}, removeAttribute() {} })
  const hook = (name: 'mounted' | 'updated' | 'unmounted') => (vChange as ObjectDirective)[name] as (e: unknown, b?: unknown, v?: unknown) => void
  const on = (value: string | null, path: string) => ({ value, instance: { $route: { path } } })

  it('collects each refusal once, follows a lifted need and forgets an unmounted control', () => {
    const g = useGrantsStore()
    g.setFromHost(SALES_CLERK)
    const [edit, del, newLink, sales] = [el('BUTTON'), el('BUTTON'), el('A'), el('BUTTON')]
    hook('mounted')(edit, on('books', '/settings/classes'), { props: {} })
    hook('mounted')(del, on('books', '/settings/classes'), { props: {} })
    hook('mounted')(newLink, on(null, '/vendors'), { props: {} })
    hook('mounted')(sales, on('sales', '/invoices'), { props: {} })
    expect(g.withheldReasons).toEqual(['You can look at books, but not change it.',
      'You can look at purchasing, but not change it.'])
    hook('updated')(newLink, on('sales', '/vendors'), { props: {} })
    hook('unmounted')(edit)
    expect(g.withheldReasons).toEqual(['You can look at books, but not change it.'])
    hook('unmounted')(del)
    expect(g.withheldReasons).toEqual([])
  })

  it('withholds nothing on this machine’s own books', () => {
    const g = useGrantsStore()
    hook('mounted')(el('BUTTON'), on('payroll', '/payroll/pay-runs'), { props: {} })
    expect(g.withheldReasons).toEqual([])
  })
})

describe('the opening balances', () => {
  it('are a screen of the books: who may not read the books is shown the refusal in their place', () => {
    expect(screenNeed('/settings/opening-balances')).toEqual({ area: 'books', change: false })
  })
})

describe('what only the machine keeping the company file does', () => {
  // [command, in a window working in a host's books, allowed]
  it.each([
    ['create_database_backup', false, true], ['create_database_backup', true, false], ['save_json_export', true, false],
    ['save_csv_export', true, false], ['restore_database_backup', true, false],
  ])('%s (client window: %s)', (command, fromHost, allowed) => {
    const gate = hostOnlyGate({ fromHost }, command)
    expect(gate).toEqual({ allowed, reason: allowed ? '' : hostOnlyWords(command) })
    expect(gate.reason).not.toContain(command)
    if (!allowed && command.includes('backup')) expect(gate.reason).toContain('on the host machine')
  })
})

describe('a failure says to try again only when waiting may cure it', () => {
  const WAIT = TRY_AGAIN_TEXT
  // [failure, kind, the text shown after the lead "Failed to save vehicle."]
  const cases: Array<[string, unknown, string, string]> = [
    ['no grant', new BridgeError('not_permitted', "You can look at books, but not change it."), 'refusal',
      "You can look at books, but not change it. An administrator of the host can grant it under Hosting → Users on the host machine."],
    ['a wrong value from the host', new BridgeError('validation', 'Name is required.'), 'refusal', 'Name is required.'],
    ['a rule of the books', new BridgeError('business_rule', 'The period is closed.'), 'refusal', 'The period is closed.'],
    ['a record gone', new BridgeError('not_found', 'That vehicle is no longer there.'), 'refusal', 'That vehicle is no longer there.'],
    ['a stale save', new BridgeError('stale', 'This record changed while you were editing — someone else saved it first.'), 'refusal',
      'This record changed while you were editing — someone else saved it first.'],
    ['the books closed', new BridgeError('maintenance', 'The books are closed for maintenance.'), 'refusal', 'The books are closed for maintenance.'],
    ['this machine’s refusal', 'Validation error: Validation error: Rate must be positive', 'refusal', 'Validation error: Rate must be positive'],
    ['this machine’s rule', new Error('Business rule violation: A paid trip is locked'), 'refusal', 'A paid trip is locked'],
    ['the host out of reach', new BridgeError('transport', 'The connection to the host was lost.'), 'passing',
      `Failed to save vehicle.\nThe connection to the host was lost. ${WAIT}`],
    ['the host too slow', new BridgeError('timeout', 'The host did not answer in time.'), 'passing',
      `Failed to save vehicle.\nThe host did not answer in time. ${WAIT}`],
    ['a record someone holds', new BridgeError('record_busy', 'Ann is editing this vehicle.'), 'passing',
      `Failed to save vehicle.\nAnn is editing this vehicle. ${WAIT}`],
    ['the file held a moment', 'Database error: database is locked', 'passing', `Failed to save vehicle.\ndatabase is locked ${WAIT}`],
    ['a fault of the host', new BridgeError('internal', 'Something went wrong on the host.'), 'fault',
      'Failed to save vehicle.\nSomething went wrong on the host.'],
    ['a fault without words', new Error(''), 'fault', 'Failed to save vehicle.'],
  ]
  it.each(cases)('%s', (_what, e, kind, text) => {
    expect(failureKind(e)).toBe(kind)
    expect(failureText('Failed to save vehicle.', e)).toBe(text)
    if (kind !== 'passing') expect(failureText('Failed to save vehicle.', e).toLowerCase()).not.toContain('try again')
  })

  it('a report refused for its area says so instead of asking to try again', () => {
    const refused = new BridgeError('not_permitted', "You don't have access to books.")
    expect(reportFailureText('profit and loss', refused)).toMatch(/^You don't have access to books\. An administrator/)
    expect(reportFailureText('profit and loss', new BridgeError('transport', 'Lost.'))).toBe(
      `Failed to generate the profit and loss.\nLost. ${WAIT}`)
  })
})
