// Exports: IKONY_OFFLINE, ustawIkony(wpisy), urlIkony(p), NA_BLAD — item pictures carried inside the page.

/** @typedef {import('../typy.js').Pozycja} Pozycja */

const PRZEDROSTEK = 'data:image/png;base64,';

/**
 * Item id → PNG picture as a data URL. Filled once at start-up by `ustawIkony`.
 * @type {Map<string, string>}
 */
export const IKONY_OFFLINE = new Map();

/**
 * Fills the table from [id, Base64 of a PNG] pairs.
 * @param {Iterable<readonly [string, string]>} wpisy
 */
export function ustawIkony(wpisy) {
  IKONY_OFFLINE.clear();
  for (const [id, b64] of wpisy) IKONY_OFFLINE.set(id, PRZEDROSTEK + b64);
}

/**
 * The picture of a record, or '' (which fails to load, so `NA_BLAD` hides the image).
 * Exact, case-sensitive match only: no fallback picture, no look-up by name.
 * @param {Pick<Pozycja, 'id'>} p
 * @returns {string}
 */
export function urlIkony(p) {
  if (typeof p.id !== 'string') return '';
  return IKONY_OFFLINE.get(p.id) ?? '';
}

/**
 * Error handler for every item picture: a picture that cannot be shown is hidden, never
 * replaced by the broken-image sign. Fits both `img.onerror` and `addEventListener`.
 * @param {Event|string} e
 */
export function NA_BLAD(e) {
  const el = typeof e === 'string' ? null : /** @type {Element|null} */ (e.target);
  if (el && el.classList) el.classList.add('brak');
}
