// Item pictures: the page's own, files served beside it, or those of a catalog the player
// imported.

/** @typedef {import('../typy.js').Pozycja} Pozycja */

/**
 * Item id → the address of its picture, a file beside the page (ikony/<file>.png). The
 * pictures are not part of the document: a row's picture is asked for when the row
 * nears the visible part of the list. Filled once at start-up by `ustawIkony`.
 * @type {Map<string, string>}
 */
export const IKONY_OFFLINE = new Map();

/**
 * Fills the table from [id, file] pairs (the picture table the build put into the page).
 * @param {Iterable<readonly [string, string]>} wpisy
 */
export function ustawIkony(wpisy) {
  ustawIkonyWlasne(null);
  IKONY_OFFLINE.clear();
  for (const [id, plik] of wpisy) IKONY_OFFLINE.set(id, `ikony/${plik}.png`);
}

// An imported catalog's pictures stay Blobs (in memory or in the storage's files); a row
// gets an object URL when it is drawn. The URLs of the rows drawn most recently are kept
// (a redraw draws the rows in view again and finds theirs), the oldest are released, so
// at most a few hundred exist at any time instead of one per picture.
const NAJWIECEJ_URLI = 300;

/**
 * Where an imported catalog's pictures come from: the PNG Blob of an id, or nothing.
 * @typedef {{get(id: string): Blob|undefined, size: number}} ZrodloIkon
 */

/** @type {ZrodloIkon|null} */
let bloby = null;
/** id → object URL, oldest use first @type {Map<string, string>} */
const urle = new Map();

/**
 * Switches to an imported catalog's pictures (id → PNG Blob), or back to the page's
 * own table with null. Every URL handed out for the previous pictures is released.
 * @param {ZrodloIkon|null} wpisy
 */
export function ustawIkonyWlasne(wpisy) {
  for (const u of urle.values()) URL.revokeObjectURL(u);
  urle.clear();
  bloby = wpisy;
}

/** @param {string} id */
function urlBloba(id) {
  const u = urle.get(id);
  if (u !== undefined) {
    urle.delete(id);
    urle.set(id, u);
    return u;
  }
  const blob = bloby?.get(id);
  if (!blob) return '';
  const nowy = URL.createObjectURL(blob);
  urle.set(id, nowy);
  if (urle.size > NAJWIECEJ_URLI) {
    const [najstarszy, url] = urle.entries().next().value ?? [];
    if (najstarszy !== undefined && url !== undefined) {
      urle.delete(najstarszy);
      URL.revokeObjectURL(url);
    }
  }
  return nowy;
}

/**
 * The picture of a record, or '' (which fails to load, so `NA_BLAD` hides the image).
 * Exact, case-sensitive match only: no fallback picture, no look-up by name.
 * @param {Pick<Pozycja, 'id'>} p
 * @returns {string}
 */
export function urlIkony(p) {
  if (typeof p.id !== 'string') return '';
  if (bloby) return urlBloba(p.id);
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
