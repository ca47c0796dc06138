import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'
import { trackingFilter, type StatusChoice, type TrackingFilter } from '../stores/tracking'
import { errorText } from '../stores/ledgerFormat'
import { keepRead } from '../stores/staleSaveWords'

// The page logic the classes and locations screens share: a list filtered by
// a search text (read again 300 ms after the last key) and a status (Active
// at first), one dialog for a new or an edited record, and a delete
// confirmation. A failed save keeps the dialog open with the form as typed; a
// failed delete keeps the confirmation open; both show the error.
export interface TrackingListActions<Entry, Form> {
  fetch: (filter: TrackingFilter) => Promise<void>
  emptyForm: () => Form
  formOf: (entry: Entry) => Form
  /** Creates (id null) or updates the record `id`, read at edit version `version`, from the form. */
  save: (form: Form, id: number | null, version?: number) => Promise<unknown>
  remove: (id: number) => Promise<unknown>
  /** The record's kind (its argument name) and its read by id: a save refused over a later change says what changed. */
  kind: string
  readAgain: (id: number) => Promise<unknown>
}

export function useTrackingList<Entry extends { id: number; row_version?: number }, Form>(actions: TrackingListActions<Entry, Form>) {
  const search = ref('')
  const status = ref<StatusChoice>('active')
  let searchTimer: ReturnType<typeof setTimeout> | null = null

  const dialogOpen = ref(false)
  const editingId = ref<number | null>(null)
  let editingVersion: number | undefined
  // The entry as the dialog opened it: a save refused over a later change says what changed since.
  const read = keepRead(actions.kind)
  const form = ref(actions.emptyForm()) as Ref<Form>
  const saving = ref(false)
  const saveError = ref('')

  const deleting = ref(null) as Ref<Entry | null>
  const deleteBusy = ref(false)
  const deleteError = ref('')

  function load() {
    return actions.fetch(trackingFilter(search.value, status.value))
  }
  function onSearch() {
    if (searchTimer) clearTimeout(searchTimer)
    searchTimer = setTimeout(() => {
      searchTimer = null
      void load()
    }, 300)
  }
  onMounted(load)
  onBeforeUnmount(() => {
    if (searchTimer) clearTimeout(searchTimer)
  })

  function openNew() {
    editingId.value = null
    editingVersion = undefined
    read.keep(null)
    form.value = actions.emptyForm()
    saveError.value = ''
    dialogOpen.value = true
  }
  function openEdit(entry: Entry) {
    editingId.value = entry.id
    editingVersion = entry.row_version
    read.keep(entry)
    form.value = actions.formOf(entry)
    saveError.value = ''
    dialogOpen.value = true
  }
  function closeDialog() {
    dialogOpen.value = false
  }
  async function save() {
    saving.value = true
    saveError.value = ''
    try {
      await actions.save(form.value, editingId.value, editingVersion)
      dialogOpen.value = false
    } catch (e) {
      const id = editingId.value
      saveError.value = errorText(id === null ? e : await read.said(e, () => actions.readAgain(id)))
    } finally {
      saving.value = false
    }
  }

  function askDelete(entry: Entry) {
    deleting.value = entry
    deleteError.value = ''
  }
  async function confirmDelete() {
    if (!deleting.value) return
    deleteBusy.value = true
    deleteError.value = ''
    try {
      await actions.remove(deleting.value.id)
      deleting.value = null
    } catch (e) {
      deleteError.value = errorText(e)
    } finally {
      deleteBusy.value = false
    }
  }

  return {
    search, status, onSearch, load, dialogOpen, editingId, form, saving, saveError, openNew, openEdit, closeDialog,
    save, deleting, deleteBusy, deleteError, askDelete, confirmDelete,
  }
}
