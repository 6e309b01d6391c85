/**
 * The webview's local storage, or null where reaching it throws (storage turned off,
 * a sandboxed origin): every caller treats null as "nothing stored, nothing kept".
 * @returns {Storage|null}
 */
export function lokalnyMagazyn() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/**
 * Whether a storage event is about local storage: session storage is the tab's own,
 * and its events are no news from another tab.
 * @param {StorageEvent} e
 */
export function czyLokalny(e) {
  return !e.storageArea || e.storageArea === lokalnyMagazyn();
}
