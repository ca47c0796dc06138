import { describe, expect, it } from 'vitest'
import { NAV_GROUPS, activeEntry, builtGroups, groupsForGrant, initialExpanded } from '../src/navigation/navGroups'
import { screenReadable } from '../src/navigation/screenAreas'
import { avatarInitials, companyMenuName, companyOpenBadge, hostedBooksText } from '../src/navigation/companyCard'
import { paletteEntries, scoreEntry, searchPalette } from '../src/navigation/palette'
import { setNonprofitWording, wordLabel, wordsIn } from '../src/composables/useNonprofitWording'

const all = builtGroups(() => true)

describe('active navigation entry', () => {
  it.each([
    ['/', '/'],
    ['/bills/pay', '/bills/pay'],
    ['/bills/12', '/bills'],
    ['/bills', '/bills'],
    ['/settings/password', '/settings/password'],
    ['/settings/mileage-rates', '/settings/mileage-rates'],
    ['/settings/companies', '/settings'],
    ['/sales/receipts', '/sales/receipts'],
    ['/invoices/7/edit', '/invoices'],
  ])('at %s: %s', (path, route) => {
    expect(activeEntry(path, all)?.entry.route).toBe(route)
  })

  it('marks no entry where nothing matches, and Dashboard only on /', () => {
    expect(activeEntry('/nowhere', all)).toBeNull()
    expect(activeEntry('/x', builtGroups((r) => r === '/'))).toBeNull()
  })

  it('gives the group of the active entry', () => {
    expect(activeEntry('/bills/pay', all)?.group.id).toBe('expenses')
    expect(activeEntry('/settings/mileage-rates', all)?.group.id).toBe('mileage')
  })
})

describe('navigation groups', () => {
  it('keeps only built entries and drops empty groups', () => {
    const groups = builtGroups((r) => r === '/bills' || r === '/settings/about')
    expect(groups.map((g) => [g.id, g.entries.map((e) => e.route)])).toEqual([
      ['expenses', ['/bills']],
      ['settings', ['/settings/about']],
    ])
    expect(builtGroups(() => false)).toEqual([])
    expect(NAV_GROUPS.map((g) => g.id)).toEqual([
      'overview', 'sales', 'expenses', 'catalog', 'time', 'mileage', 'banking', 'accounting', 'payroll', 'budgets',
      'reports', 'settings',
    ])
  })

  it.each([
    ['null', 'sales', null],
    ['', 'sales', null],
    ['payroll', 'sales', 'payroll'],
    [null, 'sales', 'sales'],
    [null, null, 'overview'],
  ])('stored %j, active %j: expanded %j', (stored, activeGroup, want) => {
    expect(initialExpanded(stored, activeGroup)).toBe(want)
  })
})

describe('company avatar', () => {
  it.each([
    ['Acme Widgets LLC', 'AW'],
    ['Zenith', 'ZE'],
    ['LLC', '?'],
    ['', '?'],
    ['  smith & jones  Co. ', 'SJ'],
    ['Ltd. Inc', '?'],
    ['Émile Corp.', 'ÉM'],
  ])('%j -> %s', (name, want) => {
    expect(avatarInitials(name)).toBe(want)
  })
})

describe('command palette', () => {
  const entries = paletteEntries(all)

  it('ranks exact, starting, containing, group and in-order matches', () => {
    const bills = entries.find((e) => e.route === '/bills')!
    const pay = entries.find((e) => e.route === '/bills/pay')!
    expect(scoreEntry(bills, 'bills')).toBe(1000)
    expect(scoreEntry(bills, 'bill')).toBe(900)
    expect(scoreEntry(pay, 'bill')).toBe(600)
    const results = searchPalette(entries, '  Bill ')
    expect(results.slice(0, 3).map((e) => e.route)).toEqual(['/bills', '/bills/pay', '/expenses/recurring-bills'])
    const scores = results.map((e) => scoreEntry(e, 'bill'))
    expect(scores).toEqual([...scores].sort((a, b) => b - a))
    const invoices = entries.find((e) => e.route === '/invoices')!
    expect(scoreEntry(invoices, 'sal')).toBe(400)
    expect(scoreEntry(invoices, 'ales')).toBe(300)
    expect(scoreEntry(invoices, 'ivc')).toBe(100)
    expect(scoreEntry(invoices, 'zzz')).toBe(0)
  })

  it('lists 20 entries for an empty query and at most 30 matches', () => {
    expect(searchPalette(entries, '')).toEqual(entries.slice(0, 20))
    expect(searchPalette(entries, 'e').length).toBe(30)
    expect(searchPalette(entries, 'qqqq')).toEqual([])
  })

  it('keeps sidebar order between equal scores', () => {
    const r = searchPalette(entries, 'settings')
    const settings = r.filter((e) => e.group === 'Settings').map((e) => e.route)
    expect(settings).toEqual(entries.filter((e) => e.group === 'Settings').map((e) => e.route).slice(0, settings.length))
  })
})

describe('non-profit wording', () => {
  it('renames exact labels only, and only for a non-profit', () => {
    // The words as the company settings reply carries them.
    setNonprofitWording({
      Customers: 'Donors', 'Sales Receipts': 'Donations', 'Customer Credits': 'Donor Credits',
      'Balance Sheet': 'Statement of Financial Position', Customer: 'Donor', Broken: 7,
    })
    expect(wordLabel('Broken', true)).toBe('Broken')
    expect(wordLabel('Customers', true)).toBe('Donors')
    expect(wordLabel('Sales Receipts', true)).toBe('Donations')
    expect(wordLabel('Customer Credits', true)).toBe('Donor Credits')
    expect(wordLabel('Balance Sheet', true)).toBe('Statement of Financial Position')
    expect(wordLabel('customers', true)).toBe('customers')
    expect(wordLabel('Invoices', true)).toBe('Invoices')
    expect(wordLabel('Customers', false)).toBe('Customers')
  })

  it('renames the labels inside a longer name or sentence, the longest first, whole words only', () => {
    setNonprofitWording({
      Customer: 'Donor', Customers: 'Donors', 'Customer Credits': 'Donor Credits', Equity: 'Net Assets',
      'Profit & Loss': 'Statement of Activities', 'Sales Receipts': 'Donations',
    })
    const cases: Array<[string, string]> = [
      ['Customer Credit Lines (0)', 'Donor Credit Lines (0)'],
      ['Customer Credits (2)', 'Donor Credits (2)'],
      ['Customer payment INV-1000', 'Donor payment INV-1000'],
      ['What customers have committed to buy', 'What donors have committed to buy'],
      ['the customer, date and number', 'the donor, date and number'],
      ['Income as the Profit & Loss counts it', 'Income as the Statement of Activities counts it'],
      ['Sales Receipts | Customers', 'Donations | Donors'],
      ['CustomerPO and Customers2 and Equityholders', 'CustomerPO and Customers2 and Equityholders'],
      ['Owner equity', 'Owner net assets'],
      ['', ''],
    ]
    for (const [text, shown] of cases) expect(wordsIn(text, true), text).toBe(shown)
    expect(wordsIn('Customer Credit Lines', false)).toBe('Customer Credit Lines')
  })
})

describe('the routed screen for another record', () => {
  it('is a new screen at another path of its route, except where the screen follows its own parameters', async () => {
    const { screenKey } = await import('../src/router/screenKey')
    const cases: Array<[{ name?: string; path: string }, { name?: string; path: string }, boolean]> = [
      [{ name: 'invoice-detail', path: '/invoices/1' }, { name: 'invoice-detail', path: '/invoices/2' }, false],
      [{ name: 'product-detail', path: '/inventory/4' }, { name: 'product-detail', path: '/inventory/5' }, false],
      [{ name: 'bill-edit', path: '/bills/3/edit' }, { name: 'bill-edit', path: '/bills/9/edit' }, false],
      [{ name: 'invoices', path: '/invoices' }, { name: 'invoices', path: '/invoices' }, true],
      [{ name: 'register-check', path: '/banking/accounts/1/checks' }, { name: 'register-check', path: '/banking/accounts/1/checks/12' }, true],
    ]
    for (const [a, b, same] of cases) expect(screenKey(a) === screenKey(b), `${a.path} → ${b.path}`).toBe(same)
  })
})

describe('the company menu', () => {
  it("names the open company by its settings' name and the others by the list's", () => {
    expect(companyMenuName({ name: 'My Company', is_active: true }, 'Acme Widgets LLC')).toBe('Acme Widgets LLC')
    expect(companyMenuName({ name: 'Zenith', is_active: false }, 'Acme Widgets LLC')).toBe('Zenith')
    // Working in a host's books, the settings' name is the host's: this computer's open company keeps its own.
    expect(companyMenuName({ name: "Sam's Own Laptop Books", is_active: true }, 'Harbor Supply Co', true)).toBe("Sam's Own Laptop Books")
    expect([companyOpenBadge({ is_active: true }, false), companyOpenBadge({ is_active: true }, true), companyOpenBadge({ is_active: false }, true)])
      .toEqual(['Current', "This computer's open company", null])
    expect(hostedBooksText('192.168.1.20:7443')).toContain("working in the host's books at 192.168.1.20:7443")
    expect(companyMenuName({ name: 'My Company', is_active: true }, '')).toBe('My Company')
    expect(companyMenuName(null, 'Acme Widgets LLC')).toBe('Acme Widgets LLC')
  })
})

describe('the sidebar of a narrow grant', () => {
  // [areas read, groups offered (of those every area reads), groups left off]
  it.each([
    [['sales'], ['Overview', 'Sales', 'Reports', 'Settings'], ['Payroll', 'Expenses', 'Banking', 'Accounting', 'Catalog', 'Budgets', 'Mileage']],
    [['payroll'], ['Overview', 'Payroll', 'Reports', 'Settings'], ['Sales', 'Expenses', 'Banking', 'Accounting', 'Catalog', 'Mileage']],
    [['purchasing', 'banking'], ['Expenses', 'Banking'], ['Sales', 'Payroll', 'Accounting']],
  ])('reading %j', (areas, offered, leftOff) => {
    const groups = groupsForGrant(all, (path) => screenReadable(path, (a) => (areas as string[]).includes(a)))
    const labels = groups.map((g) => g.label)
    for (const l of offered) expect(labels).toContain(l)
    for (const l of leftOff) expect(labels).not.toContain(l)
    const routes = groups.flatMap((g) => g.entries.map((x) => x.route))
    expect(routes).toContain('/')
    if (!areas.includes('sales')) expect(routes).not.toContain('/customers')
    if (!areas.includes('payroll')) expect(routes).not.toContain('/settings/state-tax-tables')
  })

  it('keeps every group for this machine’s own books', () => {
    expect(groupsForGrant(all, () => true)).toEqual(all)
  })
})
