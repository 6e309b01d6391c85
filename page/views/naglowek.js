// The header: the profile picker and the active profile's levels, which the list reads from
// there.

import { ustawienia } from '../stan.js';
import { aktywny } from '../store/magazyn.js';
import { rysujListe } from './lista.js';

/** @typedef {import('../store/rekord.js').Wartosci} Wartosci */

/** Active profile's levels into the header inputs, then the list, which reads them there. */
export function zastosujProfil() {
  const p = aktywny();
  const g = /** @type {HTMLInputElement|null} */ (document.getElementById('lvlGlowna'));
  const b = /** @type {HTMLInputElement|null} */ (document.getElementById('lvlBahama'));
  if (g) g.value = String(p.lvlG);
  if (b) b.value = String(p.lvlB);
  rysujListe();
}

/**
 * The levels as the header's fields show them, which is what the list filters by; an
 * emptied or unreadable field reads as 0.
 * @returns {import('../catalog/zapytanie.js').Poziomy}
 */
export function poziomyWNaglowku() {
  const p = aktywny();
  /** @param {string} id @param {number} zapas */
  const pole = (id, zapas) => {
    const e = /** @type {HTMLInputElement|null} */ (document.getElementById(id));
    const x = Number(e ? e.value : zapas);
    return Number.isFinite(x) ? x : 0;
  };
  return { glowna: pole('lvlGlowna', p.lvlG), bahama: pole('lvlBahama', p.lvlB) };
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

/**
 * The header after the store replaced the page's values (another tab's save, a restore).
 * A level field being typed in keeps what the player typed and has not committed yet,
 * unless that very level changed elsewhere.
 * @param {Wartosci} przed the values held before
 */
export function odswiezNaglowek(przed) {
  rysujWyborProfilu();
  const pole = /** @type {HTMLInputElement|null} */ (document.activeElement instanceof HTMLInputElement ? document.activeElement : null);
  const co = pole?.id === 'lvlGlowna' ? 'lvlG' : pole?.id === 'lvlBahama' ? 'lvlB' : null;
  const byl = przed.profile[przed.aktywnyProfil] ?? przed.profile[0];
  const wpisane = pole && co && byl && pole.value !== String(byl[co]) ? pole.value : null;
  zastosujProfil();
  if (pole && co && wpisane !== null && aktywny()[co] === byl[co]) {
    pole.value = wpisane;
    rysujListe();
  }
}
