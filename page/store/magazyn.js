// The one place where the settings record is read, merged with other tabs' saves and
// written.
//
// Nothing here draws. Whoever shows what the record feeds listens with naZmiane(fn) and
// is told after every save that reached storage, after every save of another tab taken
// in and after a save that could not be kept, with {zrodlo, przed, blad}:
// - zrodlo 'strona': this page saved (its own edit, a restore, the start's note) or
//   failed to; 'inna-karta': another tab's save was taken in without writing anything;
// - przed: the values the page held before the store replaced them (another tab's save
//   merged in, a restore, a change that could not be saved and was taken back), null
//   when the values on screen are still the page's own: then nothing needs drawing anew;
// - blad: 'pelny' (storage full) or 'odmowa' (storage refused) when the save failed;
//   the page then shows what is stored, and the failed change is gone from it.
// The hooks further work stands on: the notice after every save (the alarm schedule for
// the program follows it), zastapWartosci(w) to put a whole set of values in place as
// one save (a restored backup), and wartosciStrony() to read what the page holds.
//
// Several tabs of the page (agrolik-serve in a browser) share the one record, and no
// save may lose another's change however close together they come. Local storage
// alone cannot give that: another tab's write reaches this tab's copy of it a little
// later, so a save that reads it may write over a change it has not seen yet. So the
// record's newest version also lives in IndexedDB, whose read-write transactions the
// engine runs one after the other across all tabs of an origin, each seeing the last
// one's write. A save is one such transaction: read the newest version, merge this
// tab's edits into it (the rule: scalanie.js), write the result to local storage and to
// the database, and take it in. The base of that merge is always a version some
// transaction committed, never a text read from local storage, so each tab's own edits
// are carried by its own transaction, whatever the others did meanwhile.
//
// Local storage keeps the record as before (an older page reads it, the window's close
// relies on it): a save writes the page's values there at once, inside the handler that
// made the change, and the transaction that follows a few milliseconds later writes
// the merged result (the same text while one tab is open). Other tabs learn of a save
// from the storage events of that write and of the mark written once the transaction
// has committed (ag2-zapisano), and read the newest version from the database. A text without
// a write counter came from outside the store (an older page, a hand edit) and is taken
// in as the newest version, as another tab's save would be. The record's
// write counter (rew) tells which of the two stores is newer at start-up: the local
// text wins when a window closed before its transaction ran, or an older page wrote.
//
// Where IndexedDB is missing or will not open, the page saves as it always did: it
// reads local storage, merges whatever another tab wrote there, and writes, all at once.
//
// Storage may be missing, full or throwing (private modes, a locked-down webview, a
// broken data folder). With no storage at all the page works in memory. A write that is
// refused is told (blad) and the page takes back the change it could not keep, so that
// nothing counts down on screen that a restart would not bring back; the next save that
// succeeds writes whatever the page holds then.
//
// A stored text that is not a record at all (cut short, overwritten) is put aside under
// its own key, bounded in size, before anything can write over it; the page starts
// with the start values and says so once (uszkodzenie()).

import { openDB } from 'idb';
import { teraz } from '../zegar.js';
import { wartosci } from './wartosci.js';
import {
  KLUCZ, KLUCZ_USZKODZONEGO, MAKS_USZKODZONEGO, odczytajRekord, odczytajCaly, zbudujRekord, czyUszkodzony,
} from './rekord.js';
import { poznaj, dociagnijKarte, zapiszKarte, rowne } from './scalanie.js';
import { lokalnyMagazyn as magazyn, czyLokalny } from '../lokalny.js';

/** @typedef {import('./rekord.js').Wartosci} Wartosci */

/**
 * @typedef {object} Zmiana
 * @property {'edycja'|'strona'|'inna-karta'} zrodlo an edit of this page, made and on its
 *   way to storage; this page's save; or another tab's save taken in
 * @property {Wartosci|null} przed the values held before the edit, or before the store
 *   replaced them; null when the page's own values stand
 * @property {ReadonlyArray<Co>} co what changed: what an edit names, everything when the
 *   store replaced the values, nothing when a save only kept what the page holds
 * @property {'pelny'|'odmowa'} [blad] the save failed: storage full, or refused
 */

/**
 * What an edit changes, by what the screen draws from it: 'profile' the profiles and
 * their names; 'aktywny' which of them is active; 'poziomy', 'runy', 'planer' the active
 * profile's levels, runes and planner modifiers; 'eventowe' the player's plants; 'alarmy' the running alarms;
 * 'zalegle' the note of missed ones; 'dzwiek' and 'czuwanie' the alarm sound and
 * whether alarms ring on once the window is closed; 'wszystko' any of them.
 * @typedef {'profile'|'aktywny'|'poziomy'|'runy'|'planer'|'eventowe'|'alarmy'|'zalegle'|'dzwiek'|'czuwanie'|'wszystko'} Co
 */

/** Everything an active profile feeds: what a switch of profiles changes. */
export const AKTYWNY_PROFIL = /** @type {const} */ (['aktywny', 'poziomy', 'runy', 'planer']);

/** The database that holds the record's newest version, and its one object store. */
export const BAZA = 'agrolik-rekord';
const SKLEP = 'rekord';

/** A database that has not opened by then is given up: saves go the old way. */
const CZAS_OTWARCIA = 3000;

/**
 * Written after each committed save: its storage event tells other tabs to read the
 * newest version, also when the record's own text did not change at the commit.
 */
export const KLUCZ_ZAPISU = 'ag2-zapisano';

/**
 * The record as this page last read or wrote it: the base of a merge. With the
 * database, a version some transaction committed (or, until the first transaction,
 * what local storage held at the start).
 */
let znane = poznaj(null);

/**
 * How saves go: 'lokalny' as always, local storage alone; 'wspolny' through the
 * database's transactions; 'czeka' while the database is being opened (saves wait for
 * it, and go the old way should it fail).
 * @type {'lokalny'|'wspolny'|'czeka'}
 */
let tryb = 'lokalny';

/** @type {Promise<import('idb').IDBPDatabase|null>|null} */
let baza = null;
/** @type {import('idb').IDBPDatabase|null} */
let otwarta = null;
/** `znane` still comes from local storage: the first transaction settles it with the database. */
let zLokalnego = false;
/** A save was asked for and no transaction has carried it yet. */
let doZapisu = false;
/** A transaction is on its way and has not read yet: later saves ride on it. */
let wToku = false;
/**
 * The text the last save wrote at once, not yet carried by a transaction: what that
 * transaction stores when no other tab wrote meanwhile. The page's values may have moved
 * since without a save (the alarm list sorts itself for drawing), and a save that was
 * not asked for must not be written.
 * @type {string|null}
 */
let odRazu = null;
/**
 * A record written to local storage by something other than this store (no write
 * counter: an older page, a hand edit), to be taken in as the newest version.
 * @type {string|null}
 */
let obcy = null;
/**
 * A whole set of values was put in place (a loaded backup) and no save has carried it
 * yet: that save writes it as it is, merging in nothing of what other tabs did before,
 * and marks the record (wymiana) so that their edits made before it are dropped too.
 */
let wymienia = false;
/** The values held before a restore, for the notice of the save that carries it. */
/** @type {Wartosci|null} */
let przedZastapieniem = null;
/** @type {{zachowany: boolean}|null} */
let uszkodzony = null;

/** @type {Set<(z: Zmiana) => void>} */
const sluchacze = new Set();

/**
 * Listens for changes of the record: after every save that reached storage, every save
 * of another tab taken in, and every save that failed. A listener that throws keeps
 * none of the others from being told.
 * @param {(z: Zmiana) => void} fn
 * @returns {() => void} stops listening
 */
export function naZmiane(fn) {
  sluchacze.add(fn);
  return () => sluchacze.delete(fn);
}

/** @param {Omit<Zmiana, 'co'> & {co?: ReadonlyArray<Co>}} zmiana */
function powiadom(zmiana) {
  /** @type {Zmiana} */
  const z = { ...zmiana, co: zmiana.co ?? (zmiana.przed ? ['wszystko'] : []) };
  for (const fn of [...sluchacze]) {
    try {
      fn(z);
    } catch (e) {
      // One broken listener must not cost the others their notice; the error still shows.
      setTimeout(() => { throw e; }, 0);
    }
  }
}

/** @returns {Wartosci} what the page holds now (its own objects) */
export function wartosciStrony() {
  return { ...wartosci };
}

/** @param {Wartosci} w */
function przyjmij(w) {
  wartosci.profile = w.profile;
  wartosci.aktywnyProfil = w.aktywnyProfil;
  wartosci.eventowe = w.eventowe;
  wartosci.dzwiekAlarmu = w.dzwiekAlarmu;
  wartosci.dzwonPoZamknieciu = w.dzwonPoZamknieciu;
  wartosci.zalegle = w.zalegle;
  wartosci.alarmy = w.alarmy;
}

/**
 * The page takes the values merged with another tab's save.
 * @param {Wartosci|null} w
 * @returns {Wartosci|null} the values held before, when there was something to take
 */
function wez(w) {
  if (!w) return null;
  const przed = wartosciStrony();
  przyjmij(w);
  return przed;
}

/** @param {unknown} e @returns {'pelny'|'odmowa'} */
function rodzajBledu(e) {
  const nazwa = e instanceof DOMException || e instanceof Error ? e.name : '';
  return nazwa === 'QuotaExceededError' || nazwa === 'NS_ERROR_DOM_QUOTA_REACHED' ? 'pelny' : 'odmowa';
}

/** @returns {{zachowany: boolean}|null} the stored text was damaged at this start (kept aside or not) */
export function uszkodzenie() {
  return uszkodzony;
}

/**
 * Replaces the start values by the stored record, keeping whatever of it is usable.
 * Alarms missed while the program was closed go into the note, which is written back
 * at once, so that it is there at the next start too until the player dismisses it. A
 * damaged text is put aside first and, once it is safe there, a sound record is written
 * in its place, so that the player is told of it at this start only.
 * @param {{bazaPo?: Promise<unknown>}} [opcje] the database is opened once `bazaPo` has
 *   settled (the start's first drawing); without it, at once
 */
export function wczytaj({ bazaPo } = {}) {
  /** @type {string|null} */
  let tekst = null;
  /** @type {Storage|null} */
  let m = null;
  try {
    m = magazyn();
    tekst = m ? m.getItem(KLUCZ) : null;
  } catch {
    // Unreadable: the start values stand, and each save goes the old way and says so.
    znane = poznaj(null);
    tryb = 'lokalny';
    return;
  }
  uszkodzony = null;
  if (m && czyUszkodzony(tekst)) {
    let zachowany = false;
    try {
      m.setItem(KLUCZ_USZKODZONEGO, /** @type {string} */ (tekst).slice(0, MAKS_USZKODZONEGO));
      zachowany = true;
    } catch {
      // Full or refused: the damaged text stays where it is, and nothing writes over it
      // at start-up; the player is told it could not be kept.
    }
    uszkodzony = { zachowany };
  }
  const w = odczytajRekord(tekst, teraz());
  przyjmij(w);
  znane = poznaj(tekst);
  // With no storage at all the page works in memory, as it always did.
  if (m) polacz(bazaPo);
  else tryb = 'lokalny';
  if (!rowne(w.zalegle, znane.w.zalegle) || uszkodzony?.zachowany) zapisz();
}

/**
 * Opens the database, where there is one, and settles the start's record with it. With
 * `po`, the opening (and the wait for it that gives up) begins once `po` has settled:
 * the start's first drawing goes before it. Saves made meanwhile wait for the database
 * as they wait for a slow opening.
 * @param {Promise<unknown>} [po]
 */
function polacz(po) {
  /** @type {IDBFactory|undefined} */
  let idb;
  try {
    idb = globalThis.indexedDB;
  } catch {
    idb = undefined;
  }
  if (!idb) {
    tryb = 'lokalny';
    return;
  }
  tryb = 'czeka';
  zLokalnego = true;
  const otworz = () => openDB(BAZA, 1, {
    upgrade(db) {
      db.createObjectStore(SKLEP);
    },
  });
  const otwarcie = (po ? po.then(otworz, otworz) : otworz()).catch(() => null);
  /** @type {Promise<null>} */
  const limit = new Promise((gotowe) => {
    const odlicz = () => { setTimeout(() => gotowe(null), CZAS_OTWARCIA); };
    if (po) po.then(odlicz, odlicz);
    else odlicz();
  });
  // An engine may keep the request hanging (a blocked or broken data folder); saves must
  // not wait on it for ever.
  baza = Promise.race([otwarcie, limit])
    .then((db) => {
      if (!db) void otwarcie.then((pozne) => pozne?.close());
      return /** @type {import('idb').IDBPDatabase|null} */ (db);
    });
  zaplanuj();
}

/**
 * Writes the page's values at once, before the transaction that merges them: the
 * window may close before it runs. A refusal here is left to the transaction to tell.
 */
function zapiszOdRazu() {
  odRazu = zbudujRekord(wartosciStrony(), znane.rew + 1, wymienia ? znane.rew + 1 : znane.wymiana);
  try {
    const m = magazyn();
    if (m) m.setItem(KLUCZ, odRazu);
  } catch {
    // the transaction meets the same refusal and tells it
  }
}

/**
 * Saves the page's values. With the database, written to local storage at once and
 * merged with every other tab's save in a transaction right after; without it, merged
 * and written at once.
 */
export function zapisz() {
  if (tryb === 'lokalny') {
    zapiszLokalnie();
    return;
  }
  doZapisu = true;
  zaplanuj();
  zapiszOdRazu();
}

/**
 * The one way the page changes its values: `edycja` changes them (it is handed the
 * values themselves), the store saves them, and every listener is told at once what
 * changed, so that whatever draws it is drawn again. A change that cannot be kept is
 * taken back and told later, as any failed save.
 * @param {ReadonlyArray<Co>} co
 * @param {(w: Wartosci) => void} [edycja] none when the values were changed in place
 *   already (an alarm marked as fired)
 */
export function zmien(co, edycja) {
  const przed = edycja ? structuredClone(wartosciStrony()) : null;
  edycja?.(wartosci);
  zapisz();
  powiadom({ zrodlo: 'edycja', przed, co });
}

/**
 * Puts a whole set of values in place of the page's, as one save (a restored backup):
 * written as it is, whatever other tabs saved before it; their edits made on the values
 * it replaces are dropped (scalanie.js), and only those made after it are merged in.
 * @param {Wartosci} w complete, well-typed values (as rekord.js reads them)
 */
export function zastapWartosci(w) {
  przedZastapieniem ??= wartosciStrony();
  przyjmij(w);
  wymienia = true;
  zapisz();
}

/** @param {Wartosci|null} przed @returns {Wartosci|null} */
function zZastapieniem(przed) {
  const p = przedZastapieniem ?? przed;
  przedZastapieniem = null;
  return p;
}

/**
 * The change could not be kept: the page takes back what is stored (the version it
 * last read or wrote), local storage is put back to it where the page's own write got
 * there, and the listeners are told.
 * @param {unknown} e
 */
function cofnij(e) {
  const przed = zZastapieniem(wartosciStrony());
  przyjmij(odczytajCaly(znane.tekst).w);
  try {
    const m = magazyn();
    if (m && m.getItem(KLUCZ) !== znane.tekst) {
      if (znane.tekst === null) m.removeItem(KLUCZ);
      else m.setItem(KLUCZ, znane.tekst);
    }
  } catch {
    // What storage holds stays; the page shows the version it knows.
  }
  powiadom({ zrodlo: 'strona', przed, blad: rodzajBledu(e) });
}

/** The old way: read local storage, merge what another tab wrote there, write, at once. */
function zapiszLokalnie() {
  doZapisu = false;
  /** @type {Storage|null} */
  let m;
  try {
    m = magazyn();
  } catch {
    m = null;
  }
  // No storage at all: the page works in memory, as it always did.
  if (!m) return;
  try {
    const zapisany = m.getItem(KLUCZ);
    let z;
    if (wymienia) {
      const odczytane = poznaj(zapisany);
      const rew = Math.max(odczytane.rew, znane.rew) + 1;
      z = { odczytane, w: null, tekst: zbudujRekord(wartosciStrony(), rew, rew) };
    } else z = zapiszKarte(znane, wartosciStrony(), zapisany);
    znane = z.odczytane;
    const przed = wez(z.w);
    m.setItem(KLUCZ, z.tekst);
    wymienia = false;
    znane = poznaj(z.tekst);
    powiadom({ zrodlo: 'strona', przed: zZastapieniem(przed) });
  } catch (e) {
    cofnij(e);
  }
}

/** Queues one transaction, unless one is queued already that has not read yet. */
function zaplanuj() {
  if (wToku) return;
  wToku = true;
  if (otwarta) {
    uruchom(otwarta);
    return;
  }
  void (baza ?? Promise.resolve(null)).then((db) => {
    if (!db) {
      wToku = false;
      doLokalnego();
      return;
    }
    otwarta = db;
    uruchom(db);
  });
}

/**
 * Starts a transaction at once, in the handler that asked for it: it is queued in the
 * engine before the page's write to local storage lets other tabs know of the save.
 * @param {import('idb').IDBPDatabase} db
 */
function uruchom(db) {
  tryb = 'wspolny';
  void transakcja(db).catch(() => {
    // The database failed under a transaction: the page goes on the old way, from what
    // local storage holds (its own last write among it).
    wToku = false;
    otwarta = null;
    baza = null;
    doLokalnego();
  });
}

/** The database will not do: saves go the old way from now on. */
function doLokalnego() {
  if (tryb === 'lokalny') return;
  tryb = 'lokalny';
  try {
    // The page's own write made at once is no other tab's change: the base is it.
    const tekst = magazyn()?.getItem(KLUCZ) ?? null;
    if (doZapisu && odRazu !== null && tekst === odRazu) znane = poznaj(tekst);
  } catch {
    // unreadable: the next save tells
  }
  if (doZapisu) zapiszLokalnie();
}

/**
 * One transaction: reads the newest version, takes it in, and when a save is due,
 * writes the page's values merged with it to local storage and the database.
 * @param {import('idb').IDBPDatabase} db
 */
async function transakcja(db) {
  const tx = db.transaction(SKLEP, 'readwrite');
  const zBazy = await tx.store.get(KLUCZ);
  // From here to the write nothing is awaited: the transaction stays open, and no other
  // tab's transaction can run in between.
  wToku = false;
  const zapisac = doZapisu;
  const wpisany = odRazu;
  doZapisu = false;
  odRazu = null;
  /** @type {string|null} */
  let najnowszy = typeof zBazy === 'string' ? zBazy : null;
  let zasiej = false;
  if (zLokalnego) {
    zLokalnego = false;
    // The database holds nothing yet, or an older version than local storage (a window
    // closed before its transaction ran; an older page wrote): local storage is newest.
    if (najnowszy === null || (znane.tekst !== null && znane.rew > poznaj(najnowszy).rew)) {
      zasiej = znane.tekst !== null;
      najnowszy = znane.tekst;
    }
  }
  // A record from outside the store replaces the newest version, merged like another
  // tab's save; the database then takes the result under the next write count.
  let rewGlowy = 0;
  const zObcego = obcy !== null && obcy !== najnowszy;
  if (zObcego) {
    rewGlowy = najnowszy === null ? 0 : poznaj(najnowszy).rew;
    najnowszy = obcy;
  }
  obcy = null;
  const niktNiePisal = najnowszy === znane.tekst;
  // A replacement takes nothing from the newest version but its write count.
  const wymien = zapisac && wymienia;
  wymienia = false;
  const d = wymien ? { znane: poznaj(najnowszy), w: null } : dociagnijKarte(znane, wartosciStrony(), najnowszy);
  znane = d.znane;
  const przed = wez(d.w);
  if (!zapisac) {
    if (zObcego) {
      const tekst = zbudujRekord(wartosciStrony(), Math.max(znane.rew, rewGlowy) + 1, znane.wymiana);
      tx.store.put(tekst, KLUCZ);
      znane = poznaj(tekst);
    } else if (zasiej) tx.store.put(najnowszy, KLUCZ);
    await tx.done;
    if (zObcego) oglos();
    if (przed) powiadom({ zrodlo: 'inna-karta', przed });
    return;
  }
  const rew = Math.max(znane.rew, rewGlowy) + 1;
  const tekst = niktNiePisal && wpisany !== null ? wpisany : zbudujRekord(wartosciStrony(), rew, wymien ? rew : znane.wymiana);
  try {
    const m = magazyn();
    if (m && m.getItem(KLUCZ) !== tekst) m.setItem(KLUCZ, tekst);
  } catch (e) {
    tx.abort();
    await tx.done.catch(() => {});
    cofnij(e);
    return;
  }
  tx.store.put(tekst, KLUCZ);
  const odczytane = znane;
  znane = poznaj(tekst);
  try {
    await tx.done;
  } catch (e) {
    // Not committed: the base goes back to what was read, so that the next save carries
    // this one's edits again.
    znane = odczytane;
    doZapisu = true;
    wymienia ||= wymien;
    throw e;
  }
  oglos();
  powiadom({ zrodlo: 'strona', przed: zZastapieniem(przed) });
}

/** Tells other tabs a save has been committed (the write count as the text, so it changes). */
function oglos() {
  try {
    magazyn()?.setItem(KLUCZ_ZAPISU, String(znane.rew));
  } catch {
    // Full: the other tabs learn of it from the record's own event or at their next save.
  }
}

/**
 * Takes in another tab's save without writing (before an alarm fires, since another tab
 * may have fired it already). With the database the newest version comes from it,
 * a moment later; what is answered then is only whether it changed the page already.
 * @returns {boolean} whether the page's values changed
 */
export function dociagnij() {
  if (tryb !== 'lokalny') {
    zaplanuj();
    return false;
  }
  /** @type {Wartosci|null} */
  let przed = null;
  try {
    const m = magazyn();
    if (m) {
      const d = dociagnijKarte(znane, wartosciStrony(), m.getItem(KLUCZ));
      znane = d.znane;
      przed = wez(d.w);
    }
  } catch {
    // Unreadable now: the page goes on with what it holds.
  }
  if (przed) powiadom({ zrodlo: 'inna-karta', przed });
  return !!przed;
}

/** @param {StorageEvent} e */
function zmianaWInnejKarcie(e) {
  // A null key: the whole storage was cleared.
  if (!czyLokalny(e) || (e.key !== KLUCZ && e.key !== KLUCZ_ZAPISU && e.key !== null)) return;
  // Every text this store writes counts its writes; one that does not came from
  // outside it.
  if (tryb !== 'lokalny' && e.key === KLUCZ && typeof e.newValue === 'string' && odczytajCaly(e.newValue).rew === 0) {
    obcy = e.newValue;
  }
  dociagnij();
}

/** Another tab's saves are taken in as they come (agrolik-serve in a browser). */
export function podepnijMagazyn() {
  window.addEventListener('storage', zmianaWInnejKarcie);
}

/** @returns {import('../typy.js').Profil} the active profile, or the first when the index names none */
export function aktywny() {
  return wartosci.profile[wartosci.aktywnyProfil] ?? wartosci.profile[0];
}
