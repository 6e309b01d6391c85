// Which catalog the page uses: the one built into it, or one the player imported, kept in
// the IndexedDB of the page's origin.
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
// it hold another import, or none, its answer replaces what the copy showed; and a copy
// that is not exactly what the database's record makes of it (edited by hand, damaged) is
// dropped and made anew. Until the database answers, a copy is used only when every
// record has the fields the views read, of the right kinds (czyZdatny).
//
// An import counts as done only once the mark is written: local storage may be full
// while the database still takes the catalog, and a catalog stored without its mark
// would vanish at the next start. Then the database gets its previous record back.

import { ustawDane } from './dane.js';
import { ustawIkony, ustawIkonyWlasne } from './ikony.js';
import { sprawdzKatalog, czyZdatny, WERSJA_REGUL } from './sprawdz.js';
import { KLUCZ, ZNACZNIK, otworz, odbierzOdczyt, czyZapisanyWlasny } from './odczyt.js';
import { LIMITY, zlozIkony, czytajPorcjami, przerwaDomyslna } from './paczka.js';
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

/** A failure of ours, already said in Polish. */
export class BladPamieci extends Error {}

/** What the storage's failures mean, by name: its own messages are English and vary by browser. */
const OPISY_BLEDOW = /** @type {Record<string, string>} */ ({
  QuotaExceededError: 'brak miejsca na dysku',
  AbortError: 'zapis został przerwany, zwykle z braku miejsca na dysku',
  UnknownError: 'nie udało się odczytać ani zapisać plików przeglądarki na dysku',
  InvalidStateError: 'pamięć programu została w międzyczasie zamknięta',
  VersionError: 'pamięć programu pochodzi z nowszej wersji programu',
  SecurityError: 'przeglądarka nie pozwala tej stronie na trwałą pamięć',
  SyntaxError: 'zapisany katalog jest uszkodzony',
});

/** @param {unknown} e */
function tekstBledu(e) {
  if (e instanceof BladPamieci) return e.message;
  const nazwa = e instanceof Error || e instanceof DOMException ? e.name : '';
  return OPISY_BLEDOW[nazwa] ?? 'przeglądarka odmówiła dostępu do pamięci programu';
}

const KOPIA = 'ag2-katalog-kopia';
// Local storage holds 5 MB in WebKit, shared with the settings record: a catalog larger
// than this (several times today's game) is not copied and is read from the database.
const NAJDLUZSZA_KOPIA = 1_500_000;

/** The import the copy in use came from; null when the page did not start from a copy. */
let idKopii = /** @type {string|null} */ (null);
/** The copy's text as read at start, to be compared with the database's record. */
let tekstUzytejKopii = '';

/** No pictures yet: rows are drawn without them until the database has answered. */
const BEZ_OBRAZKOW = { size: 0, get: () => undefined };

/**
 * The copy's text for a stored record: its catalog text as stored, with the tag and the
 * description around it. Written with \u escapes for every character beyond Latin-1 (the
 * Polish letters of the names): a text of Latin-1 characters only is kept at one byte a
 * character instead of two, and the whole of local storage is read at the page's first look.
 * @param {string} id @param {OpisKatalogu} opis @param {string} katalog JSON
 */
function tekstKopii(id, opis, katalog) {
  return `{"id":${JSON.stringify(id)},"reguly":${WERSJA_REGUL},"opis":${JSON.stringify(opis)},"katalog":${katalog}}`
    .replace(/[^\x00-\xff]/g, (z) => `\\u${z.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

/**
 * How long the copy of a catalog text would be, found before any of it is written: each
 * character beyond Latin-1 becomes six. Counting costs a few milliseconds where escaping
 * a catalog too large for the copy cost up to 0.8 s, and a start without a copy tries to
 * make one every time.
 * @param {string} katalog
 */
function dlugoscKopii(katalog) {
  if (katalog.length > NAJDLUZSZA_KOPIA) return katalog.length;
  let dl = katalog.length + 200;
  for (let i = 0; i < katalog.length && dl <= NAJDLUZSZA_KOPIA; i++) if (katalog.charCodeAt(i) > 0xff) dl += 5;
  return dl;
}

/**
 * Keeps the copy of an imported catalog's records, or none when it is too large or the
 * storage refuses (the next start then reads the database instead).
 * @param {unknown} id @param {string} katalog JSON as stored @param {OpisKatalogu} opis
 */
function zapiszKopie(id, katalog, opis) {
  const tekst = typeof id === 'string' && dlugoscKopii(katalog) <= NAJDLUZSZA_KOPIA ? tekstKopii(id, opis, katalog) : '';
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
    tekstUzytejKopii = tekst;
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
  const kopia = tekstUzytejKopii;
  tekstUzytejKopii = '';
  if (zapis?.id === id && typeof zapis.tekst === 'string' && kopia !== tekstKopii(zapis.id, zapis.opis, zapis.tekst)) {
    // The copy says it is of this import but holds something else: the database's
    // catalog replaces it, and a new copy is made from that.
    usunKopie();
    idKopii = null;
  } else if (zapis?.id === id && zapis.obrazki instanceof Blob && typeof zapis.spis === 'string') {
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
    if (!zapis || typeof zapis.tekst !== 'string') throw new BladPamieci('pamięć programu nie zawiera już katalogu (mogła zostać wyczyszczona)');
    if (zapis.tekst.length > LIMITY.katalog) throw new BladPamieci('zapisany katalog jest większy, niż program dziś przyjmuje');
    // A portion at a time (the page answers meanwhile); a record stored without the
    // portions' places, by an older page, at once.
    const katalog = await czytajPorcjami(zapis.tekst, zapis.granice, przerwaDomyslna);
    // Checked when imported; checked in full again only when the rules have changed since.
    if (zapis.reguly === WERSJA_REGUL) {
      if (!czyZdatny(katalog)) throw new BladPamieci('zapisany katalog jest uszkodzony');
    } else {
      const { bledy } = sprawdzKatalog(katalog);
      if (bledy.length > 0) throw new BladPamieci(`zapisany katalog nie spełnia obecnych reguł (${bledy[0]})`);
    }
    if (!(zapis.obrazki instanceof Blob) || typeof zapis.spis !== 'string') throw new BladPamieci('brakuje obrazków katalogu');
    const ikony = pokroj(zapis.obrazki, JSON.parse(zapis.spis));
    ustawWlasny(katalog, ikony, zapis.opis);
    if (zapis.id !== idKopii) zapiszKopie(zapis.id, zapis.tekst, zapis.opis);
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
 * Writes the mark that an imported catalog is to be used.
 * @returns {boolean} whether it is written
 */
function zapiszZnacznik() {
  try {
    const m = magazyn();
    if (!m) return false;
    m.setItem(ZNACZNIK, '1');
    return m.getItem(ZNACZNIK) === '1';
  } catch {
    return false;
  }
}

/**
 * What an import that was stored finds in use a moment later: its own catalog, another
 * window's import stored after it, or the built-in catalog another window restored.
 * @typedef {{rodzaj: 'nasz'}|{rodzaj: 'inny', opis: OpisKatalogu}|{rodzaj: 'wbudowany'}} WUzyciu
 */

/**
 * Stores an imported package (replacing any earlier one) and puts it in use, unless
 * another window has meanwhile stored or restored another catalog: then that one is put
 * in use here as well, and said. Throws with the player's message when the storage
 * refuses; the catalog in use and the stored one then stay as they were.
 * @param {import('./paczka.js').Paczka} paczka
 * @returns {Promise<{opis: OpisKatalogu, wUzyciu: WUzyciu}>}
 */
export async function zapiszWlasny(paczka) {
  const { obrazki, spis } = paczka.zlozone ?? zlozIkony(paczka.ikony);
  const ikony = pokroj(obrazki, JSON.parse(spis));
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
  /** @type {any} */
  let pozniej;
  try {
    const db = await otworz();
    try {
      const tx = db.transaction('katalog', 'readwrite');
      const poprzedni = await tx.store.get(KLUCZ);
      // The list of places as one text: two thousand small arrays take longer to read back.
      tx.store.put({ id, tekst: paczka.tekst, granice: paczka.granice, opis, obrazki, spis, reguly: WERSJA_REGUL }, KLUCZ);
      await tx.done;
      if (!zapiszZnacznik()) {
        try {
          const wstecz = db.transaction('katalog', 'readwrite');
          if (poprzedni === undefined) wstecz.store.delete(KLUCZ);
          else wstecz.store.put(poprzedni, KLUCZ);
          await wstecz.done;
        } catch {
          // Without the mark a record left behind is never used, and the next import replaces it.
        }
        throw new BladPamieci('pamięć przeglądarki na ustawienia programu jest pełna albo wyłączona, więc katalogu nie da się zachować do następnego uruchomienia');
      }
      zapiszKopie(id, paczka.tekst, opis);
      idKopii = id;
      pozniej = await db.get('katalog', KLUCZ);
    } finally {
      db.close();
    }
  } catch (e) {
    throw new BladPamieci(`Nie udało się zapisać katalogu w pamięci programu (${tekstBledu(e)}).`);
  }
  // Another window may have stored its own import, or restored the built-in catalog,
  // between this one's writing and now: the last one stored is the one in use.
  if (!czyZapisanyWlasny()) {
    usunKopie();
    idKopii = null;
    ustawWbudowany();
    return { opis, wUzyciu: { rodzaj: 'wbudowany' } };
  }
  if (pozniej && pozniej.id !== id && (await wczytajWlasny(Promise.resolve(pozniej)))) {
    return { opis, wUzyciu: { rodzaj: 'inny', opis: /** @type {OpisKatalogu} */ (KATALOG.opis) } };
  }
  ustawWlasny(paczka.katalog, ikony, opis);
  return { opis, wUzyciu: { rodzaj: 'nasz' } };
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
