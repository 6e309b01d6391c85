// Exports: KATALOG, czyZapisanyWlasny(), uzyjKopii(), dokonczWlasny(), wczytajWlasny(),
// zapiszWlasny(paczka), usunWlasny(), ustawWbudowany() — which catalog the page uses: the
// one built into it, or one the player imported, kept in the IndexedDB of the page's origin.
//
// The imported catalog is stored as one record in one transaction, so an import that
// fails or is cut short (the window closed, the disk full) leaves the previous catalog
// whole: the catalog's JSON text, the pictures as one Blob of the PNG files one after
// another, and where each lies in it. Each picture is then a Blob of its own, a slice of
// that one (no copy), cut when it is first shown. Two thousand Blobs stored separately
// took ten times as long to write and six times as long to read back at start-up. A small
// mark in local storage (beside the settings record, which stays untouched) says that an
// imported catalog is expected: without it the page starts exactly as before, with no
// wait for the database; with it, a catalog that cannot be read is reported instead of
// silently forgotten. Where it is kept, and its reading at start-up: odczyt.js.
//
// Beside the mark sits a copy of the records (not the pictures), tagged with the import
// it came from. Local storage is at hand the moment the script runs, while the database
// answers only after it has been opened, a few hundred milliseconds into a fresh start:
// from the copy the first list is drawn at once, as fast as from a catalog built into the
// page, and the pictures follow from the database. The database stays what counts: should
// it hold another import, or none, its answer replaces what the copy showed.

import { ustawDane } from './dane.js';
import { ustawIkony, ustawIkonyWlasne } from './ikony.js';
import { sprawdzKatalog, czyZdatny, WERSJA_REGUL } from './sprawdz.js';
import { KLUCZ, ZNACZNIK, otworz, odbierzOdczyt } from './odczyt.js';
import { tekstBlokow, teksty, wpisyIkonZBlokow } from '../bloki.js';
import { lokalnyMagazyn as magazyn } from '../lokalny.js';

export { ZNACZNIK, czyZapisanyWlasny } from './odczyt.js';

/**
 * What the dialog tells about the catalog in use.
 * @typedef {object} OpisKatalogu
 * @property {string} plik name of the imported file
 * @property {number} pozycje
 * @property {number} obrazki
 * @property {string} katalog meta.katalog
 * @property {number} klient meta.klient
 */

/**
 * The catalog in use: `opis` is null for the built-in one; `blad` says why a stored
 * catalog could not be used at start (it is cleared by the next import or restore).
 * @type {{opis: OpisKatalogu|null, blad: string|null}}
 */
export const KATALOG = { opis: null, blad: null };

/** The catalog and pictures built into the page. */
export function ustawWbudowany() {
  ustawDane(JSON.parse(tekstBlokow('dane')));
  ustawIkony(wpisyIkonZBlokow(teksty('ikony')));
  KATALOG.opis = null;
}

/**
 * Puts an imported catalog in use.
 * @param {any} katalog parsed and checked
 * @param {import('./ikony.js').ZrodloIkon} ikony
 * @param {OpisKatalogu} opis
 */
function ustawWlasny(katalog, ikony, opis) {
  ustawDane(katalog);
  ustawIkonyWlasne(ikony);
  KATALOG.opis = opis;
  KATALOG.blad = null;
}

/**
 * The pictures by id, each a Blob of its own cut from the one stored Blob when a row
 * first asks for it: cutting all two thousand at once cost more than a second of
 * start-up in Chromium, where each cut is a round trip to the browser process.
 * @param {Blob} obrazki
 * @param {[string, number, number][]} spis id, start, length
 * @returns {import('./ikony.js').ZrodloIkon}
 */
function pokroj(obrazki, spis) {
  /** @type {Map<string, [number, number]>} */
  const miejsca = new Map();
  for (const [id, od, dl] of spis) miejsca.set(id, [od, dl]);
  return {
    size: miejsca.size,
    get(id) {
      const m = miejsca.get(id);
      return m ? obrazki.slice(m[0], m[0] + m[1], 'image/png') : undefined;
    },
  };
}

/** @param {unknown} e */
const tekstBledu = (e) => (e instanceof Error ? e.message || e.name : String(e));

const KOPIA = 'ag2-katalog-kopia';
// Local storage holds 5 MB in WebKit, shared with the settings record: a catalog larger
// than this (several times today's game) is not copied and is read from the database.
const NAJDLUZSZA_KOPIA = 1_500_000;

/** The import the copy in use came from; null when the page did not start from a copy. */
let idKopii = /** @type {string|null} */ (null);

/** No pictures yet: rows are drawn without them until the database has answered. */
const BEZ_OBRAZKOW = { size: 0, get: () => undefined };

/**
 * Keeps the copy of an imported catalog's records, or none when it is too large or the
 * storage refuses (the next start then reads the database instead).
 * @param {unknown} id @param {any} katalog @param {OpisKatalogu} opis
 */
function zapiszKopie(id, katalog, opis) {
  // Written with \u escapes for every character beyond Latin-1 (the Polish letters of
  // the names): a text of Latin-1 characters only is kept at one byte a character
  // instead of two, and the whole of local storage is read at the page's first look.
  const tekst = typeof id === 'string'
    ? JSON.stringify({ id, reguly: WERSJA_REGUL, opis, katalog }).replace(/[^\x00-\xff]/g, (z) => `\\u${z.charCodeAt(0).toString(16).padStart(4, '0')}`)
    : '';
  if (!tekst || tekst.length > NAJDLUZSZA_KOPIA) {
    usunKopie();
    return;
  }
  try {
    magazyn()?.setItem(KOPIA, tekst);
  } catch {
    usunKopie();
  }
}

function usunKopie() {
  try {
    magazyn()?.removeItem(KOPIA);
  } catch {
    // Left behind, it is never used: without the mark nothing reads it, and its tag
    // matches no later import.
  }
}

/**
 * Start-up with the mark set, the fast way: puts the copy's records in use when there is
 * a copy made under today's rules. The pictures are added by `dokonczWlasny`.
 * @returns {boolean} whether the copy is in use
 */
export function uzyjKopii() {
  try {
    const tekst = magazyn()?.getItem(KOPIA);
    if (!tekst) return false;
    const k = JSON.parse(tekst);
    if (k?.reguly !== WERSJA_REGUL || typeof k.id !== 'string' || !czyZdatny(k.katalog)) return false;
    ustawWlasny(k.katalog, BEZ_OBRAZKOW, k.opis);
    idKopii = k.id;
    return true;
  } catch {
    return false;
  }
}

/**
 * After a start from the copy: what the database holds. The same import gives the
 * pictures ('obrazki'); another import is put in use instead ('katalog'); none, or one
 * that cannot be read, leaves the caller to put the built-in catalog in use ('brak',
 * with `KATALOG.blad` set). A catalog the player imported or restored in the meantime
 * is left as it is ('wczytany').
 * @returns {Promise<'obrazki'|'katalog'|'brak'|'wczytany'>}
 */
export async function dokonczWlasny() {
  const id = idKopii;
  const odczyt = odbierzOdczyt();
  const zapis = await odczyt.catch(() => null);
  if (idKopii !== id) return 'wczytany';
  if (zapis?.id === id && zapis.obrazki instanceof Blob && typeof zapis.spis === 'string') {
    try {
      ustawIkonyWlasne(pokroj(zapis.obrazki, JSON.parse(zapis.spis)));
      return 'obrazki';
    } catch {
      // A damaged list of places: wczytajWlasny meets it too, and tells it.
    }
  }
  return (await wczytajWlasny(odczyt)) ? 'katalog' : 'brak';
}

/**
 * Start-up with the mark set: reads the stored catalog and puts it in use, and keeps its
 * copy for the next start. False (and `KATALOG.blad` set) when it cannot be read; the
 * caller then uses the built-in one.
 * @param {Promise<any>} [odczyt] the stored record, when its reading has begun already
 * @returns {Promise<boolean>}
 */
export async function wczytajWlasny(odczyt = odbierzOdczyt()) {
  try {
    const zapis = await odczyt;
    if (!zapis || typeof zapis.tekst !== 'string') throw new Error('pamięć programu nie zawiera już katalogu (mogła zostać wyczyszczona)');
    const katalog = JSON.parse(zapis.tekst);
    // Checked when imported; checked in full again only when the rules have changed since.
    if (zapis.reguly === WERSJA_REGUL) {
      if (!czyZdatny(katalog)) throw new Error('zapisany katalog jest uszkodzony');
    } else {
      const { bledy } = sprawdzKatalog(katalog);
      if (bledy.length > 0) throw new Error(`zapisany katalog nie spełnia obecnych reguł (${bledy[0]})`);
    }
    if (!(zapis.obrazki instanceof Blob) || typeof zapis.spis !== 'string') throw new Error('brakuje obrazków katalogu');
    const ikony = pokroj(zapis.obrazki, JSON.parse(zapis.spis));
    ustawWlasny(katalog, ikony, zapis.opis);
    if (zapis.id !== idKopii) zapiszKopie(zapis.id, katalog, zapis.opis);
    idKopii = typeof zapis.id === 'string' ? zapis.id : null;
    return true;
  } catch (e) {
    usunKopie();
    idKopii = null;
    KATALOG.opis = null;
    KATALOG.blad = `Nie udało się odczytać wczytanego wcześniej katalogu: ${tekstBledu(e)}. Używany jest katalog wbudowany.`;
    return false;
  }
}

/**
 * Stores an imported package (replacing any earlier one) and puts it in use. Throws with
 * the player's message when the storage refuses; the catalog in use then stays.
 * @param {import('./paczka.js').Paczka} paczka
 * @returns {Promise<OpisKatalogu>}
 */
export async function zapiszWlasny(paczka) {
  /** @type {[string, number, number][]} */
  const spis = [];
  let od = 0;
  for (const [id, png] of paczka.ikony) {
    spis.push([id, od, png.length]);
    od += png.length;
  }
  const obrazki = new Blob(/** @type {BlobPart[]} */ ([...paczka.ikony.values()]), { type: 'application/octet-stream' });
  const ikony = pokroj(obrazki, spis);
  /** @type {OpisKatalogu} */
  const opis = {
    plik: paczka.nazwa,
    pozycje: paczka.katalog.pozycje.length,
    obrazki: ikony.size,
    katalog: paczka.katalog.meta.katalog,
    klient: paczka.katalog.meta.klient,
  };
  // Tags this import, for the copy: unique enough, and needs no secure context.
  const id = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  try {
    const db = await otworz();
    try {
      const tx = db.transaction('katalog', 'readwrite');
      // The list of places as one text: two thousand small arrays take longer to read back.
      tx.store.put({ id, tekst: paczka.tekst, opis, obrazki, spis: JSON.stringify(spis), reguly: WERSJA_REGUL }, KLUCZ);
      await tx.done;
    } finally {
      db.close();
    }
  } catch (e) {
    throw new Error(`Nie udało się zapisać katalogu w pamięci programu (${tekstBledu(e)}).`);
  }
  zapiszKopie(id, paczka.katalog, opis);
  idKopii = id;
  try {
    magazyn()?.setItem(ZNACZNIK, '1');
  } catch {
    // Without the mark the next start uses the built-in catalog; this run uses the new one.
  }
  ustawWlasny(paczka.katalog, ikony, opis);
  return opis;
}

/**
 * Back to the built-in catalog: the mark goes first, so an interrupted restore can only
 * end with the built-in catalog at the next start; then the stored data is deleted.
 */
export async function usunWlasny() {
  try {
    magazyn()?.removeItem(ZNACZNIK);
  } catch {
    // Storage refused: the database is emptied below, which the next start reports.
  }
  usunKopie();
  idKopii = null;
  ustawWbudowany();
  KATALOG.blad = null;
  try {
    const db = await otworz();
    try {
      await db.clear('katalog');
    } finally {
      db.close();
    }
  } catch {
    // What stays in the database is unused without the mark and replaced by the next import.
  }
}
