// A number field that takes a decimal comma as well as a point. The browser's own
// number field cannot: in Chromium "2,5" loses its comma and reads 25. So this is a
// text field that says it holds a number (the keyboard a touch screen offers, the
// spin-button role for assistive technology, arrow keys stepping the value) and is
// read by our own parser. Text that is not a number is marked at once and nobody
// takes it: whoever reads the field keeps the last good value.
import { czytajLiczbe, liczbaDoPola } from '../liczby.js';
import { el } from '../dom.js';

const PODPOWIEDZ = 'Wpisz liczbę, np. 2,5';

/**
 * @typedef {object} OpcjePola
 * @property {number} wartosc
 * @property {number} [min] lower end of the arrow keys' stepping
 * @property {number} [max] upper end of the arrow keys' stepping
 * @property {number} [krok] step of the arrow keys (default 1)
 */

/**
 * Marks the field by what it holds now; returns the number (null when empty, NaN when
 * refused).
 * @param {HTMLInputElement} pole
 */
export function sprawdzPole(pole) {
  const x = czytajLiczbe(pole.value);
  const zla = Number.isNaN(x);
  if (zla) {
    pole.setAttribute('aria-invalid', 'true');
    pole.title = PODPOWIEDZ;
  } else {
    pole.removeAttribute('aria-invalid');
    pole.removeAttribute('title');
    if (x !== null) pole.setAttribute('aria-valuenow', String(x));
  }
  return x;
}

/** Decimals of a step, so that stepping 0.1 at a time stays on tenths. @param {number} krok */
function miejscaPoPrzecinku(krok) {
  const t = String(krok);
  const i = t.indexOf('.');
  return i < 0 ? 0 : t.length - i - 1;
}

/**
 * @param {HTMLInputElement} pole
 * @param {number} kierunek 1 or -1
 * @param {OpcjePola} o
 */
function krokuj(pole, kierunek, o) {
  const krok = o.krok ?? 1;
  const x = czytajLiczbe(pole.value);
  const od = x === null || Number.isNaN(x) ? (o.min ?? 0) - (kierunek > 0 ? krok : -krok) : x;
  let nowa = Number((od + kierunek * krok).toFixed(miejscaPoPrzecinku(krok)));
  if (o.max !== undefined) nowa = Math.min(o.max, nowa);
  if (o.min !== undefined) nowa = Math.max(o.min, nowa);
  pole.value = liczbaDoPola(nowa);
  // as a browser's own stepper does: the value is typed and committed at once
  pole.dispatchEvent(new Event('input', { bubbles: true }));
  pole.dispatchEvent(new Event('change', { bubbles: true }));
}

/**
 * @param {OpcjePola} o
 * @returns {HTMLInputElement}
 */
export function poleLiczbowe(o) {
  const pole = el('input');
  pole.type = 'text';
  pole.inputMode = 'decimal';
  pole.autocomplete = 'off';
  pole.spellcheck = false;
  pole.setAttribute('role', 'spinbutton');
  if (o.min !== undefined) pole.setAttribute('aria-valuemin', String(o.min));
  if (o.max !== undefined) pole.setAttribute('aria-valuemax', String(o.max));
  pole.value = liczbaDoPola(o.wartosc);
  sprawdzPole(pole);
  pole.addEventListener('input', () => sprawdzPole(pole));
  pole.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
    e.preventDefault();
    krokuj(pole, e.key === 'ArrowUp' ? 1 : -1, o);
  });
  return pole;
}
