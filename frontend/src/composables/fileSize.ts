/** A file size as text: 1.5 KB, 2.0 MB, 1.0 GB (one decimal), or "512 B". */
export function fileSizeText(bytes: number): string {
  const GB = 1_073_741_824
  const MB = 1_048_576
  const KB = 1_024
  if (bytes >= GB) return `${(bytes / GB).toFixed(1)} GB`
  if (bytes >= MB) return `${(bytes / MB).toFixed(1)} MB`
  if (bytes >= KB) return `${(bytes / KB).toFixed(1)} KB`
  return `${bytes} B`
}
