// The PDF side of the form fillers, on pdf-lib: open a blank form from its
// bytes, drop its XFA part, write the assignments by full field name,
// regenerate the appearances, flatten, and merge filled forms into one file.
import { PDFCheckBox, PDFDocument, PDFTextField, type PDFForm } from 'pdf-lib'
import type { FieldAssignment } from './fieldKinds'

/** A field of the map the blank form lacks or refused, with the reason. */
export interface UnresolvedField {
  field: string
  error: string
}

export interface FilledForm {
  doc: PDFDocument
  unresolved: UnresolvedField[]
}

function reason(e: unknown): string {
  return e instanceof Error ? e.message : String(e)
}

/**
 * Writes the assignments into `form` by full field name: a true/false value
 * ticks or clears the checkbox of that name, text sets the text field. A
 * field that cannot be found or set is collected with its error and the rest
 * goes on.
 */
export function applyAssignments(form: PDFForm, assignments: FieldAssignment[]): UnresolvedField[] {
  const unresolved: UnresolvedField[] = []
  for (const { field, value } of assignments) {
    try {
      const target = form.getField(field)
      if (typeof value === 'boolean') {
        if (!(target instanceof PDFCheckBox)) throw new Error('not a checkbox')
        if (value) target.check()
        else target.uncheck()
      } else {
        if (!(target instanceof PDFTextField)) throw new Error('not a text field')
        target.setText(value)
      }
    } catch (e) {
      unresolved.push({ field, error: reason(e) })
    }
  }
  return unresolved
}

/**
 * Fills one copy of the blank form and flattens it; the caller decides what
 * unresolved fields mean. Fails only when the bytes are not a PDF pdf-lib can
 * open or the flattened form cannot be built.
 */
export async function fillBlankForm(blank: Uint8Array, assignments: FieldAssignment[]): Promise<FilledForm> {
  const doc = await PDFDocument.load(blank, { updateMetadata: false })
  const form = doc.getForm()
  form.deleteXFA()
  const unresolved = applyAssignments(form, assignments)
  try {
    form.updateFieldAppearances()
  } catch {
    // Appearances the library cannot rebuild keep the blank's own; the
    // values are in the fields either way.
  }
  form.flatten({ updateFieldAppearances: false })
  return { doc, unresolved }
}

/** The title in the blank form's document information ("Form 941 (Rev. March 2024)"); "" when it has none. */
export async function blankTitle(blank: Uint8Array): Promise<string> {
  const doc = await PDFDocument.load(blank, { updateMetadata: false })
  return doc.getTitle() ?? ''
}

/** One document holding every page of `docs`, in order. */
export async function mergeForms(docs: PDFDocument[]): Promise<PDFDocument> {
  const out = await PDFDocument.create()
  for (const doc of docs) {
    const pages = await out.copyPages(doc, doc.getPageIndices())
    for (const page of pages) out.addPage(page)
  }
  return out
}

/** Base64 of `bytes`, read in slices of 32,768 bytes so no call gets a huge argument list. */
export function bytesToBase64(bytes: Uint8Array): string {
  const SLICE = 32_768
  let binary = ''
  for (let at = 0; at < bytes.length; at += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(at, at + SLICE))
  }
  return btoa(binary)
}

/** The bytes of strict Base64 text. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text)
  const out = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i)
  return out
}
