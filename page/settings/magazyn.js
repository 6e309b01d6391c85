// The settings record in local storage, and carrying the active profile onto the header.
// Storage may be missing, full or throwing (private modes, a locked-down webview, a
// broken data folder): every call to it is guarded, nothing is shown, and what is in
// memory is never lost because of it.
//
// Several tabs of the page (agrolik-serve in a browser) share the one record. Every save
// reads the stored record first; when another tab has written since this one last read
// or wrote it, the two states are merged (the rule and its trade-off: scalanie.js), this
// tab takes the result, and that is what is written. A storage event, and an alarm about
// to fire, take another tab's save in the same way without writing anything. Each write
// happens at once, inside the handler that made the change: nothing is deferred, so the
// change is in the engine's hands before the handler returns.

import { stan, ustawienia, teraz } from '../stan.js';
import { rysujListe } from '../views/lista.js';
import { KLUCZ, odczytajRekord } from './rekord.js';
import { poznaj, dociagnijKarte, zapiszKarte, rowne } from './scalanie.js';
import { lokalnyMagazyn as magazyn } from '../lokalny.js';

/** @typedef {import('./rekord.js').Wartosci} Wartosci */

/** The stored record as this page last read or wrote it: the base of a merge. */
let znane = poznaj(null);

/**
 * Told when values saved by another tab have replaced this page's; gets the values the
 * page held before. Set once by whoever redraws the page (inne-karty.js).
 * @type {(przed: Wartosci) => void}
 */
let poZmianie = () => {};

/** @param {(przed: Wartosci) => void} f */
export function gdyZmienioneGdzieIndziej(f) {
  poZmianie = f;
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
 * Writes the whole record, merged first with whatever another tab saved meanwhile; a
 * refusing storage leaves the change in memory only.
 */
export function zapisz() {
  /** @type {Wartosci|null} */
  let przed = null;
  try {
    const m = magazyn();
    if (!m) return;
    const z = zapiszKarte(znane, wartosciStrony(), m.getItem(KLUCZ));
    znane = z.odczytane;
    przed = wez(z.w);
    m.setItem(KLUCZ, z.tekst);
    znane = poznaj(z.tekst);
  } catch {
    // Full or refused: nothing to tell the user, the values stay in memory.
  }
  if (przed) poZmianie(przed);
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
  if (przed) poZmianie(przed);
  return !!przed;
}

/** @returns {import('../typy.js').Profil} the active profile, or the first when the index names none */
export function aktywny() {
  return ustawienia.profile[ustawienia.aktywnyProfil] ?? ustawienia.profile[0];
}

/** Active profile's levels into the header inputs, then the list, which reads them there. */
export function zastosujProfil() {
  const p = aktywny();
  const g = /** @type {HTMLInputElement|null} */ (document.getElementById('lvlGlowna'));
  const b = /** @type {HTMLInputElement|null} */ (document.getElementById('lvlBahama'));
  if (g) g.value = String(p.lvlG);
  if (b) b.value = String(p.lvlB);
  rysujListe();
}

/** One option per profile, value its index, text its name (as text, never markup). */
export function rysujWyborProfilu() {
  const wybor = /** @type {HTMLSelectElement|null} */ (document.getElementById('wyborProfilu'));
  if (!wybor) return;
  const opcje = ustawienia.profile.map((p, i) => {
    const o = document.createElement('option');
    o.value = String(i);
    o.textContent = p.nazwa;
    o.selected = i === ustawienia.aktywnyProfil;
    return o;
  });
  wybor.replaceChildren(...opcje);
}
