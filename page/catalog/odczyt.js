// Where an imported catalog is kept, and its reading at start-up, begun as early as the
// page can.
//
// Opening the database is the slowest step of a start with an imported catalog (a few
// hundred milliseconds in a fresh browser). A small script at the top of the page begins
// it while the parser is still reading the stylesheet and fonts; the page's own script,
// which stands at the end of the body, then takes over what was begun. This module is
// bundled into both scripts, so the two share one description of the database.

import { openDB } from 'idb';
import { lokalnyMagazyn as magazyn } from '../lokalny.js';

const BAZA = 'agrolik-katalog';
// 1: the imported catalog; 2: the player's own alarm sounds beside it. Each version
// only adds its stores, so a database made by an earlier page keeps what it holds.
const WERSJA_BAZY = 2;
export const KLUCZ = 'biezacy';
export const ZNACZNIK = 'ag2-katalog';

/** The name under which the early script leaves its reading for the page's script. */
const PRZEKAZANIE = '__agrolikOdczytKatalogu';

/** Whether an imported catalog is expected in the database. */
export function czyZapisanyWlasny() {
  try {
    return !!magazyn()?.getItem(ZNACZNIK);
  } catch {
    return false;
  }
}

/** The store of the player's own alarm sounds (alarms/wlasne.js). */
export const DZWIEKI = 'dzwieki';

export function otworz() {
  return openDB(BAZA, WERSJA_BAZY, {
    upgrade(db, stara) {
      if (stara < 1) db.createObjectStore('katalog');
      if (stara < 2) db.createObjectStore(DZWIEKI, { keyPath: 'id' });
    },
  });
}

/**
 * The stored record (or undefined when there is none), the connection closed again.
 * @returns {Promise<any>}
 */
async function odczytaj() {
  const db = await otworz();
  try {
    return await db.get('katalog', KLUCZ);
  } finally {
    db.close();
  }
}

/**
 * Run by the early script: begins reading when an imported catalog is expected, and
 * leaves the reading for the page's script. Without the mark nothing is opened.
 */
export function zacznijOdczyt() {
  if (!czyZapisanyWlasny()) return;
  const odczyt = odczytaj();
  // Handled by whoever takes it; this keeps a failure from being reported as unhandled
  // when the page's script never gets that far.
  odczyt.catch(() => {});
  /** @type {any} */ (globalThis)[PRZEKAZANIE] = odczyt;
}

/**
 * The stored record: from the reading the early script began, or read now when there
 * is none (the early script did not run, or its reading was taken already).
 * @returns {Promise<any>}
 */
export function odbierzOdczyt() {
  const g = /** @type {any} */ (globalThis);
  const odczyt = g[PRZEKAZANIE];
  delete g[PRZEKAZANIE];
  return odczyt instanceof Promise ? odczyt : odczytaj();
}
