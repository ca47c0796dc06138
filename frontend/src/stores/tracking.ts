import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { createCallState } from './callState'
import { versionArgs } from './entityStore'

// The tracking dimensions: the class tree and the flat location list, for the
// Classes and Locations settings screens. After every change the list is read
// again with an empty filter, so it then shows every row whatever the screen's
// filter fields show.

export interface ClassListEntry {
  id: number
  name: string
  description?: string | null
  parent_id?: number | null
  parent_name?: string | null
  is_active: boolean
  /** Number of ancestors: 0 at the top. */
  depth: number
  /** The names from the top ancestor down, joined with " > ". */
  full_name: string
  /** The stored edit version, sent back with an edit's save. */
  row_version?: number
}

export interface TrackingClass {
  id?: number
  name: string
  description?: string
  parent_id?: number
  is_active: boolean
}

export interface LocationListEntry {
  id: number
  name: string
  description?: string | null
  address?: string | null
  is_active: boolean
  /** The stored edit version, sent back with an edit's save. */
  row_version?: number
}

export interface TrackingLocation {
  id?: number
  name: string
  description?: string
  address?: string
  is_active: boolean
}

/** The Status filter of both screens. */
export type StatusChoice = 'all' | 'active' | 'inactive'

export interface TrackingFilter {
  search?: string
  is_active?: boolean
}

/** The list filter for a search text and a status: empty search and All are absent. */
export function trackingFilter(search: string, status: StatusChoice): TrackingFilter {
  const filter: TrackingFilter = {}
  const text = search.trim()
  if (text !== '') filter.search = text
  if (status !== 'all') filter.is_active = status === 'active'
  return filter
}

/** Four no-break spaces for each level below the top. */
export function classIndent(depth: number): string {
  return '\u00a0\u00a0\u00a0\u00a0'.repeat(Math.max(0, Math.floor(depth)))
}

/**
 * The classes offered as parent: the active ones of the list; when editing,
 * neither the class itself nor any class whose full name holds the dialog's
 * name followed by " > " (its descendants).
 */
export function parentChoices(classes: ClassListEntry[], editingId: number | null, dialogName: string): ClassListEntry[] {
  const below = `${dialogName} > `
  return classes.filter(
    (c) => c.is_active && (editingId === null || (c.id !== editingId && !c.full_name.includes(below))),
  )
}

export interface ClassForm {
  name: string
  description: string
  parent_id: number | null
  is_active: boolean
}

/** The record the dialog sends: `id` when editing; empty description and parent absent. */
export function classFromForm(form: ClassForm, editingId: number | null): TrackingClass {
  const record: TrackingClass = { name: form.name.trim(), is_active: form.is_active }
  if (editingId !== null) record.id = editingId
  if (form.description.trim() !== '') record.description = form.description
  if (form.parent_id !== null) record.parent_id = form.parent_id
  return record
}

export interface LocationForm {
  name: string
  description: string
  address: string
  is_active: boolean
}

/** The record the dialog sends: `id` when editing; empty texts absent. */
export function locationFromForm(form: LocationForm, editingId: number | null): TrackingLocation {
  const record: TrackingLocation = { name: form.name.trim(), is_active: form.is_active }
  if (editingId !== null) record.id = editingId
  if (form.description.trim() !== '') record.description = form.description
  if (form.address.trim() !== '') record.address = form.address
  return record
}

export const useTrackingStore = defineStore('tracking', () => {
  const classes = ref<ClassListEntry[]>([])
  const currentClass = ref<TrackingClass | null>(null)
  const locations = ref<LocationListEntry[]>([])
  const currentLocation = ref<TrackingLocation | null>(null)
  const { loading, error, failure, running, listing } = createCallState()

  /** Reads the class list; a failure is kept in `error` and the list stays as it was. */
  async function fetchClasses(filter: TrackingFilter = {}): Promise<void> {
    await listing(async () => {
      classes.value = await invokeCommand<ClassListEntry[]>('get_classes', { filter })
    })
  }

  function fetchClass(id: number): Promise<TrackingClass> {
    return running(async () => (currentClass.value = await invokeCommand<TrackingClass>('get_class', { id })))
  }

  async function createClass(record: TrackingClass): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_class', { class: record }))
    await fetchClasses()
    return id
  }

  /** Saves an edited class; `version` is the edit version it was read with (a save over a later change is refused). */
  async function updateClass(record: TrackingClass, version?: number): Promise<void> {
    await running(() => invokeCommand('update_class', { class: record, ...versionArgs({ row_version: version }) }))
    await fetchClasses()
  }

  async function deleteClass(id: number): Promise<void> {
    await running(() => invokeCommand('delete_class', { id }))
    await fetchClasses()
  }

  /** Reads the location list; a failure is kept in `error` and the list stays as it was. */
  async function fetchLocations(filter: TrackingFilter = {}): Promise<void> {
    await listing(async () => {
      locations.value = await invokeCommand<LocationListEntry[]>('get_locations', { filter })
    })
  }

  function fetchLocation(id: number): Promise<TrackingLocation> {
    return running(async () => (currentLocation.value = await invokeCommand<TrackingLocation>('get_location', { id })))
  }

  async function createLocation(record: TrackingLocation): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_location', { location: record }))
    await fetchLocations()
    return id
  }

  /** Saves an edited location; `version` is the edit version it was read with (a save over a later change is refused). */
  async function updateLocation(record: TrackingLocation, version?: number): Promise<void> {
    await running(() => invokeCommand('update_location', { location: record, ...versionArgs({ row_version: version }) }))
    await fetchLocations()
  }

  async function deleteLocation(id: number): Promise<void> {
    await running(() => invokeCommand('delete_location', { id }))
    await fetchLocations()
  }

  return {
    classes, currentClass, locations, currentLocation, loading, error, failure,
    fetchClasses, fetchClass, createClass, updateClass, deleteClass,
    fetchLocations, fetchLocation, createLocation, updateLocation, deleteLocation,
  }
})
