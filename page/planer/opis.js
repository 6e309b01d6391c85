// Exports: fmtZegar(ms), fmtCzasGry(min), fmtWartosci(x), liniaPlanera(o), figuryWiersza(e, o),
// tekstPustegoPlanu(o) — what the planner's list says, as plain text.

import { formaPozycji } from '../views/lista-model.js';
import { etykPD } from '../format.js';

/** @typedef {import('./model.js').WpisPlanera} WpisPlanera */
/** @typedef {import('./model.js').TrybPlanera} TrybPlanera */
/** @typedef {import('./model.js').CelPlanera} CelPlanera */

/**
 * What the planner ranks for: the mode, the goal, and the window's end or length.
 * @typedef {object} OpisPlanu
 * @property {TrybPlanera} tryb
 * @property {CelPlanera} cel
 * @property {number} powrot epoch ms of the return (mode 'powrot')
 * @property {boolean} jutro the return is tomorrow
 * @property {number} minutyGry time left to play, minutes (mode 'gra')
 */

/** @param {number} n */
const dwie = (n) => (n < 10 ? '0' : '') + n;

/**
 * An epoch time as "HH:MM" on the machine's clock.
 * @param {number} ms
 */
export function fmtZegar(ms) {
  const d = new Date(ms);
  return dwie(d.getHours()) + ':' + dwie(d.getMinutes());
}

/**
 * Minutes as "g:mm", as the field takes them.
 * @param {number} min
 */
export function fmtCzasGry(min) {
  return Math.floor(min / 60) + ':' + dwie(min % 60);
}

/** @type {Map<number, Intl.NumberFormat>} */
const formaty = new Map();

/**
 * A planner figure: whole from 100 on, at most one decimal below; thousands always
 * grouped ("1 350"), so that a sum reads at a glance next to its parts.
 * @param {number} x
 */
export function fmtWartosci(x) {
  const d = Math.abs(x) >= 100 ? 0 : 1;
  let f = formaty.get(d);
  if (!f) {
    /** @type {Intl.NumberFormatOptions} */
    const o = { maximumFractionDigits: d, signDisplay: 'negative' };
    // 'always' groups four-digit numbers too, which pl-PL leaves ungrouped by default.
    /** @type {any} */ (o).useGrouping = 'always';
    try {
      f = new Intl.NumberFormat('pl-PL', o);
    } catch {
      f = new Intl.NumberFormat('pl-PL', { maximumFractionDigits: d });
    }
    formaty.set(d, f);
  }
  return f.format(x);
}

/** The verb agrees with the noun the count line uses. @param {number} n */
function zdazy(n) {
  return formaPozycji(n) === 'pozycje' ? 'zdążą' : 'zdąży';
}

/** @param {OpisPlanu} o */
function okres(o) {
  if (o.tryb === 'gra') return 'w ciągu ' + fmtCzasGry(o.minutyGry);
  return 'do ' + fmtZegar(o.powrot) + (o.jutro ? ' jutro' : '');
}

/**
 * The line above the rows: what the list ranks and how many records make it.
 * @param {OpisPlanu} o
 * @param {number} n rows shown
 */
export function liniaPlanera(o, n) {
  const co = o.cel === 'przychod' ? 'Największy przychód' : 'Najwięcej PD';
  return `${co} ${okres(o)} · ${n} ${formaPozycji(n)} ${zdazy(n)}`;
}

/** @param {OpisPlanu} o */
export function tekstPustegoPlanu(o) {
  return o.tryb === 'gra'
    ? `Nic z tej listy nie da całego zbioru ${okres(o)}. Wpisz dłuższy czas albo zmień filtry.`
    : `Nic z tej listy nie zdąży ${okres(o)}. Wpisz późniejszą godzinę albo zmień filtry.`;
}

/**
 * Minutes as "35 min" or "2 h 05 min".
 * @param {number} min
 */
function fmtCzekania(min) {
  if (min < 60) return min + ' min';
  return Math.floor(min / 60) + ' h ' + dwie(min % 60) + ' min';
}

/**
 * The figures a planner row shows in place of the base time, on two lines, and the
 * whole as one sentence for its title and for assistive technology. Away, the ready
 * time is the first whole minute at which the harvest is in (a row never promises it
 * earlier than it comes), and the wait runs from there to the return.
 * @param {WpisPlanera} e
 * @param {OpisPlanu} o
 * @param {(ms: number) => string} fmtGodzina the card's clock with seconds, for the title
 * @returns {{gora: string, dol: string, opis: string}}
 */
export function figuryWiersza(e, o, fmtGodzina) {
  if (o.tryb === 'gra') {
    const jedn = o.cel === 'przychod' ? '' : ' ' + etykPD(e.p);
    const gora = `${e.zbiory} × ${fmtWartosci(e.jeden)}${jedn}`;
    const dol = `= ${fmtWartosci(e.wartosc)}${jedn}`;
    return { gora, dol, opis: `${gora} ${dol}` };
  }
  const minuta = Math.ceil(e.gotowe / 60000) * 60000;
  const czeka = Math.max(0, Math.round((o.powrot - minuta) / 60000));
  const gora = 'gotowe ' + fmtZegar(minuta);
  const dol = 'czeka ' + fmtCzekania(czeka);
  return { gora, dol, opis: `gotowe ${fmtGodzina(e.gotowe)}, ${dol}` };
}
