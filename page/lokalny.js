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
