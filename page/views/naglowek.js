// The header: the profile picker and the active profile's levels, which the list filters
// by as the fields show them.

import { ustawienia } from '../store/wartosci.js';
import { aktywny, zmien, AKTYWNY_PROFIL } from '../store/magazyn.js';
import { el } from '../dom.js';

/** @typedef {import('../store/rekord.js').Wartosci} Wartosci */

const POLA = /** @type {const} */ ([['lvlGlowna', 'lvlG'], ['lvlBahama', 'lvlB']]);

/**
 * The active profile's levels into the header's fields. A field that already reads as
 * its level keeps its text (an emptied field reads as 0, and stays empty after the
 * player committed it), unless `zawsze`.
 * @param {boolean} [zawsze]
 */
export function zastosujProfil(zawsze = false) {
  const p = aktywny();
  for (const [id, co] of POLA) {
    const pole = /** @type {HTMLInputElement|null} */ (document.getElementById(id));
    if (pole && (zawsze || Number(pole.value) !== p[co])) pole.value = String(p[co]);
  }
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
    const o = el('option', { value: String(i), text: p.nazwa });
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
  zastosujProfil(true);
  if (pole && co && wpisane !== null && aktywny()[co] === byl[co]) pole.value = wpisane;
}

/** @param {Event} e the picker's change */
function wybranoProfil(e) {
  const i = Number(/** @type {HTMLSelectElement} */ (e.target).value);
  if (!Number.isInteger(i) || i < 0 || i >= ustawienia.profile.length) return;
  zmien(AKTYWNY_PROFIL, (w) => { w.aktywnyProfil = i; });
}

/**
 * A committed change of lvlGlowna or lvlBahama. The number goes into the active profile
 * as entered; an emptied field counts as 0, no clamping to min and max.
 * @param {HTMLInputElement} pole
 */
export function zmienPoziom(pole) {
  const co = POLA.find(([id]) => id === pole.id)?.[1];
  if (!co) return;
  const x = Number(pole.value);
  const wartosc = pole.value === '' || Number.isNaN(x) ? 0 : x;
  zmien(['poziomy'], () => { aktywny()[co] = wartosc; });
}

/** Attaches the picker's handler. */
export function podepnijNaglowek() {
  document.getElementById('wyborProfilu')?.addEventListener('change', wybranoProfil);
}
