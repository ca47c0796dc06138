// The order importer's fields, which kinds offer them, and the
// import settings the screen sends (and reads back from a saved mapping).

export type OrderKind = 'sales_order' | 'invoice' | 'purchase_order'

export interface OrderField {
  key: string
  label: string
  required?: boolean
  only?: 'customer' | 'purchase'
  hint?: string
}

export const KINDS: { id: OrderKind; label: string }[] = [
  { id: 'sales_order', label: 'Sales Orders' },
  { id: 'invoice', label: 'Invoices' },
  { id: 'purchase_order', label: 'Purchase Orders' },
]

const party = (key: string, label: string, only?: 'customer'): OrderField => ({ key, label, only })

export const DOCUMENT_FIELDS: OrderField[] = [
  { key: 'document_number', label: 'Document number', hint: 'Blank to number automatically' },
  { key: 'document_date', label: 'Date', required: true },
  { key: 'due_date', label: 'Due date' },
  { key: 'expected_date', label: 'Expected / need-in-hand date' },
  { key: 'ship_via', label: 'Ship via' },
  { key: 'customer_name', label: 'Customer', required: true, only: 'customer' },
  { key: 'vendor_name', label: 'Vendor', required: true, only: 'purchase' },
  { key: 'customer_po_number', label: "Customer's PO number", only: 'customer' },
  { key: 'notes', label: 'Notes' },
  { key: 'terms', label: 'Terms' },
  { key: 'party_number', label: 'Customer/vendor number', hint: 'The code your other system uses — matched before the name, and enough on its own' },
  party('payment_terms', 'Payment terms (days)'),
  party('tax_exempt', 'Tax exempt (yes/no)', 'customer'),
  {
    key: 'tax_rate', label: 'Tax rate', only: 'customer',
    hint: "Used only for customers the import creates. A Tax Rate's name, or a percentage exactly one Tax Rate charges",
  },
  party('contact_name', 'Contact name'),
  party('email', 'Email'),
  party('phone', 'Phone'),
  party('billing_address_line1', 'Bill-to address'),
  party('billing_address_line2', 'Bill-to address 2'),
  party('billing_city', 'Bill-to city'),
  party('billing_state', 'Bill-to state'),
  party('billing_postal_code', 'Bill-to ZIP'),
  party('shipping_address_line1', 'Ship-to address'),
  party('shipping_address_line2', 'Ship-to address 2'),
  party('shipping_city', 'Ship-to city'),
  party('shipping_state', 'Ship-to state'),
  party('shipping_postal_code', 'Ship-to ZIP'),
  party('shipping_company', 'Ship-to company'),
  party('shipping_contact', 'Ship-to contact / attn'),
  party('shipping_phone', 'Ship-to phone'),
]

export const LINE_FIELDS: OrderField[] = [
  { key: 'description', label: 'Description', required: true },
  { key: 'quantity', label: 'Quantity', required: true },
  { key: 'unit_price', label: 'Unit price', required: true },
  { key: 'discount_percent', label: 'Discount %' },
  { key: 'product_sku', label: 'Item / SKU' },
  { key: 'vendor_item_number', label: "Vendor's item number", only: 'purchase' },
]

/** The fields a kind offers: customer-only ones unless purchase orders, purchase-only ones only for them. */
export function offeredFields(fields: OrderField[], kind: OrderKind): OrderField[] {
  const purchase = kind === 'purchase_order'
  return fields.filter((f) => !f.only || (f.only === 'purchase') === purchase)
}

export interface FieldMapping { field: string; columns: string[]; separator: string; as_attributes: boolean }

export interface GroupedImportSpec {
  group_by: string
  kind: OrderKind
  kind_column: string | null
  kind_values: string[]
  header_fields: FieldMapping[]
  line_fields: FieldMapping[]
  create_missing_customers: boolean
  create_missing_products: boolean
}

/** What the screen holds that becomes the import settings. */
export interface OrderSetup {
  groupBy: string
  kind: OrderKind
  kindColumn: string
  kindValues: string
  columns: Record<string, string[]>
  attributes: string[]
  joinText: string
  createParties: boolean
  createProducts: boolean
}

export function buildSpec(s: OrderSetup): GroupedImportSpec {
  const mapped = (fields: OrderField[]) =>
    offeredFields(fields, s.kind)
      .filter((f) => (s.columns[f.key] ?? []).length > 0)
      .map((f) => ({ field: f.key, columns: [...s.columns[f.key]], separator: s.joinText, as_attributes: false }))
  const lines = mapped(LINE_FIELDS)
  if (s.attributes.length) lines.push({ field: 'attributes', columns: [...s.attributes], separator: '; ', as_attributes: true })
  return {
    group_by: s.groupBy,
    kind: s.kind,
    kind_column: s.kindColumn || null,
    kind_values: s.kindValues.split(',').map((v) => v.trim()).filter((v) => v !== ''),
    header_fields: mapped(DOCUMENT_FIELDS),
    line_fields: lines,
    create_missing_customers: s.createParties,
    create_missing_products: s.createProducts,
  }
}

/** Saved import settings as the screen's setup; the join text from the last combined mapping. */
export function setupFromSpec(spec: GroupedImportSpec): OrderSetup {
  const columns: Record<string, string[]> = {}
  let attributes: string[] = []
  let joinText = ' '
  for (const m of [...spec.header_fields, ...spec.line_fields]) {
    if (m.as_attributes) attributes = [...m.columns]
    else columns[m.field] = [...m.columns]
    if (!m.as_attributes && m.columns.length > 1 && m.separator) joinText = m.separator
  }
  return {
    groupBy: spec.group_by,
    kind: spec.kind,
    kindColumn: spec.kind_column ?? '',
    kindValues: spec.kind_values.join(', '),
    columns,
    attributes,
    joinText,
    createParties: spec.create_missing_customers,
    createProducts: spec.create_missing_products,
  }
}
