// Exports: wczytaj(), zapisz(), dociagnij(), naZmiane(fn), zastapWartosci(w),
// wartosciStrony(), aktywny(), podepnijMagazyn() — the one place where the settings
// record is read, merged with other tabs' saves and written.
//
// Nothing here draws. Whoever shows what the record feeds listens with naZmiane(fn) and
// is told after every save that reached storage and after every save of another tab
// taken in, with {zrodlo, przed}:
// - zrodlo 'strona': this page saved (its own edit, a restore, the start's note);
//   'inna-karta': another tab's save was taken in without writing anything;
// - przed: the values the page held before the store replaced them (another tab's save
//   merged in, a restore, a save that could not be kept), null when the values on
//   screen are still the page's own: then nothing needs drawing anew.
// The hooks further work stands on: the notice after every save (the alarm schedule for
// the program follows it), zastapWartosci(w) to put a whole set of values in place as
// one save (a restored backup), and wartosciStrony() to read what the page holds.
//
// Storage may be missing, full or throwing (private modes, a locked-down webview, a
// broken data folder): every call to it is guarded, and what is in memory is never lost
// because of it.
//
// Several tabs of the page (agrolik-serve in a browser) share the one record. Every save
// reads the stored record first; when another tab has written since this one last read
// or wrote it, the two states are merged (the rule and its trade-off: scalanie.js), this
// tab takes the result, and that is what is written. A storage event, and an alarm about
// to fire, take another tab's save in the same way without writing anything. Each write
// happens at once, inside the handler that made the change: nothing is deferred, so the
// change is in the engine's hands before the handler returns.

import { stan, ustawienia, teraz } from '../stan.js';
import { KLUCZ, odczytajRekord } from './rekord.js';
import { poznaj, dociagnijKarte, zapiszKarte, rowne } from './scalanie.js';
import { lokalnyMagazyn as magazyn, czyLokalny } from '../lokalny.js';

/** @typedef {import('./rekord.js').Wartosci} Wartosci */

/**
 * @typedef {object} Zmiana
 * @property {'strona'|'inna-karta'} zrodlo this page's save, or another tab's taken in
 * @property {Wartosci|null} przed the values held before the store replaced them; null
 *   when the page's own values stand
 */

/** The stored record as this page last read or wrote it: the base of a merge. */
let znane = poznaj(null);

/** @type {Set<(z: Zmiana) => void>} */
const sluchacze = new Set();

/**
 * Listens for changes of the record: after every save that reached storage and every
 * save of another tab taken in. A listener that throws keeps none of the others from
 * being told.
 * @param {(z: Zmiana) => void} fn
 * @returns {() => void} stops listening
 */
export function naZmiane(fn) {
  sluchacze.add(fn);
  return () => sluchacze.delete(fn);
}

/** @param {Zmiana} z */
function powiadom(z) {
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
  return {
    profile: ustawienia.profile,
    aktywnyProfil: ustawienia.aktywnyProfil,
    eventowe: ustawienia.eventowe,
    dzwiekAlarmu: ustawienia.dzwiekAlarmu,
    alarmy: stan.alarmy,
    zalegle: ustawienia.zalegle,
  };
}

/** @param {Wartosci} w */
function przyjmij(w) {
  ustawienia.profile = w.profile;
  ustawienia.aktywnyProfil = w.aktywnyProfil;
  ustawienia.eventowe = w.eventowe;
  ustawienia.dzwiekAlarmu = w.dzwiekAlarmu;
  ustawienia.zalegle = w.zalegle;
  stan.alarmy = w.alarmy;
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

/**
 * Replaces the start values by the stored record, keeping whatever of it is usable.
 * Alarms missed while the program was closed go into the note, which is written back
 * at once, so that it is there at the next start too until the player dismisses it.
 */
export function wczytaj() {
  /** @type {string|null} */
  let tekst = null;
  try {
    const m = magazyn();
    tekst = m ? m.getItem(KLUCZ) : null;
  } catch {
    return;
  }
  const w = odczytajRekord(tekst, teraz());
  przyjmij(w);
  znane = poznaj(tekst);
  if (!rowne(w.zalegle, znane.w.zalegle)) zapisz();
}

/**
 * Writes the whole record, merged first with whatever another tab saved meanwhile.
 * @returns {{zapisano: boolean, przed: Wartosci|null}} whether it reached storage; the
 *   values the page held before another tab's were merged in
 */
function zapiszTeraz() {
  /** @type {Wartosci|null} */
  let przed = null;
  try {
    const m = magazyn();
    if (!m) return { zapisano: false, przed };
    const z = zapiszKarte(znane, wartosciStrony(), m.getItem(KLUCZ));
    znane = z.odczytane;
    przed = wez(z.w);
    m.setItem(KLUCZ, z.tekst);
    znane = poznaj(z.tekst);
    return { zapisano: true, przed };
  } catch {
    // Full or refused: the values stay in memory.
    return { zapisano: false, przed };
  }
}

/**
 * Writes the whole record, merged first with whatever another tab saved meanwhile; a
 * refusing storage leaves the change in memory only.
 */
export function zapisz() {
  const { zapisano, przed } = zapiszTeraz();
  if (zapisano || przed) powiadom({ zrodlo: 'strona', przed });
}

/**
 * Puts a whole set of values in place of the page's, as one save (a restored backup).
 * Another tab's save made meanwhile is merged in as with any save.
 * @param {Wartosci} w complete, well-typed values (as rekord.js reads them)
 */
export function zastapWartosci(w) {
  const przed = wartosciStrony();
  przyjmij(w);
  zapiszTeraz();
  powiadom({ zrodlo: 'strona', przed });
}

/**
 * Takes in another tab's save without writing (on a storage event; before an alarm
 * fires, since another tab may have fired it already).
 * @returns {boolean} whether the page's values changed
 */
export function dociagnij() {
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
  if (czyLokalny(e) && (e.key === KLUCZ || e.key === null)) dociagnij();
}

/** Another tab's saves are taken in as they come (agrolik-serve in a browser). */
export function podepnijMagazyn() {
  window.addEventListener('storage', zmianaWInnejKarcie);
}

/** @returns {import('../typy.js').Profil} the active profile, or the first when the index names none */
export function aktywny() {
  return ustawienia.profile[ustawienia.aktywnyProfil] ?? ustawienia.profile[0];
}
