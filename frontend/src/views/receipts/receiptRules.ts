// The receipt inbox's records and small rules.

export interface Receipt {
  id: number
  original_name: string
  file_size: number
  mime_type?: string | null
  status: string
  vendor_name?: string | null
  amount?: number | null
  receipt_date?: string | null
  category?: string | null
  notes?: string | null
  created_at?: string | null
  bill_id?: number | null
  [key: string]: unknown
}

export interface ScanResult { is_available: boolean; vendor_name?: string | null; amount?: number | null; date?: string | null }

/** The drop zone's own limit; the program refuses files above 25 MB whichever way they come. */
export const DROP_LIMIT_BYTES = 10 * 1024 * 1024

const STATUS_COLOUR: Readonly<Record<string, string>> = { pending: 'yellow', reviewed: 'blue', processed: 'green', discarded: 'grey' }

export function receiptStatusColour(status: string): string {
  return STATUS_COLOUR[status] ?? 'grey'
}

export function receiptStatusLabel(status: string): string {
  return status ? status[0].toUpperCase() + status.slice(1) : status
}

/** "PDF", "Image" or "File" by the media type. */
export function fileKind(mime: string | null | undefined): string {
  const m = mime ?? ''
  if (m.includes('pdf')) return 'PDF'
  if (m.includes('image')) return 'Image'
  return 'File'
}

/** Why a dropped file is refused, or null when it can be queued. */
export function dropRefusal(file: { name: string; size: number; type: string }): string | null {
  if (file.size > DROP_LIMIT_BYTES) return `File ${file.name} is too large (max 10MB)`
  if (!file.type.startsWith('image/') && file.type !== 'application/pdf') return `File ${file.name} is not a supported format`
  return null
}

/** The list filter: unset values left out. */
export function receiptFilter(f: { status: string; vendor_name: string; date_from: string; date_to: string }): Record<string, string> {
  const out: Record<string, string> = {}
  if (f.status) out.status = f.status
  if (f.vendor_name.trim()) out.vendor_name = f.vendor_name.trim()
  if (f.date_from) out.date_from = f.date_from
  if (f.date_to) out.date_to = f.date_to
  return out
}

export interface ReceiptForm { vendor_name: string; amount: number | '' ; receipt_date: string; category: string; notes: string }

/** Fills only the empty fields from a scan. */
export function fillFromScan(form: ReceiptForm, scan: ScanResult): ReceiptForm {
  const next = { ...form }
  if (!next.vendor_name && scan.vendor_name) next.vendor_name = scan.vendor_name
  if (next.amount === '' && scan.amount !== null && scan.amount !== undefined) next.amount = scan.amount
  if (!next.receipt_date && scan.date) next.receipt_date = scan.date
  return next
}

/** The stored record with the form's values (null when empty); a pending receipt becomes reviewed. */
export function reviewedRecord(stored: Receipt, form: ReceiptForm): Receipt {
  const text = (v: string) => (v.trim() === '' ? null : v)
  return {
    ...stored,
    vendor_name: text(form.vendor_name),
    amount: form.amount === '' ? null : Number(form.amount),
    receipt_date: text(form.receipt_date),
    category: text(form.category),
    notes: text(form.notes),
    status: stored.status === 'pending' ? 'reviewed' : stored.status,
  }
}

export const OCR_MISSING = 'OCR is not available. Please install Tesseract OCR on your system.\n\n'
  + 'Linux: sudo apt install tesseract-ocr\nmacOS: brew install tesseract\nWindows: see the Tesseract project for a Windows installer.'
