// The production calculation.

import { ustawienia } from '../store/wartosci.js';
import { MOD, RUNY, POLA_UPRAWY, STOISKO, RUNA_CENY } from './tabele.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {import('./tabele.js').Modyfikator} Modyfikator */
/** @typedef {import('./tabele.js').Runa} Runa */
/** @typedef {Readonly<Record<string, boolean>>} MapaRun */

/**
 * Result of one calculation. `zysk` is the profit factor that the income figures need.
 * @typedef {object} WynikObliczen
 * @property {number} czasBazowy seconds, the produced item's `sek`
 * @property {number} czas seconds after every factor, never below 1, not rounded
 * @property {number} pd experience of the whole run over all fields
 * @property {number} plon yield units of the whole run over all fields
 * @property {number} pdh experience per hour
 * @property {number} zysk profit factor
 */

/**
 * Income figures of one result (no view is obliged to show them).
 * @typedef {object} Dochody
 * @property {number} przychod
 * @property {number} przychodStoisko
 * @property {number} zyskh income per hour at the stall
 * @property {number} przychodRuna
 * @property {boolean} superCeny
 */

/** @type {MapaRun} */
const BEZ_RUN = Object.freeze({});

/**
 * The active profile's runes; none when the index points at no profile or the profile
 * has no usable map.
 * @returns {MapaRun}
 */
export function runyProfilu() {
  const prof = ustawienia.profile[ustawienia.aktywnyProfil];
  const runy = prof && prof.runy;
  return runy && typeof runy === 'object' ? runy : BEZ_RUN;
}

/**
 * @param {MapaRun} runy
 * @param {string} id
 */
function ustawiona(runy, id) {
  return Object.hasOwn(runy, id) && runy[id] === true;
}

/**
 * The item as produced: a copy carrying the chosen size variant's figures, or for a
 * crop the figures of the chosen field size; otherwise the item itself. The catalog
 * record is never changed.
 * @param {Pozycja|null} p
 * @param {string} wariant
 * @param {string} poleR
 * @returns {Pozycja|null}
 */
export function pozycjaZWariantem(p, wariant, poleR) {
  if (!p) return null;
  if (wariant !== '0' && p.xl && Object.hasOwn(p.xl, wariant)) {
    const w = p.xl[wariant];
    /** @type {Pozycja} */
    const kopia = { ...p };
    if (w.pd !== undefined) kopia.pd = w.pd;
    if (w.plon !== undefined) kopia.plon = w.plon;
    if (w.sek !== undefined) kopia.sek = w.sek;
    if (w.cena !== undefined) kopia.cena = w.cena;
    return kopia;
  }
  if (p.t === 'uprawy') {
    const r = Object.hasOwn(POLA_UPRAWY, poleR) ? POLA_UPRAWY[poleR] : POLA_UPRAWY['2x2'];
    return { ...p, pd: (p.pd * r.kafle) / 4, plon: r.plon };
  }
  return p;
}

/**
 * Variant keys the item offers, the plain item first, then its stored ones ascending.
 * @param {Pozycja} p
 * @returns {string[]}
 */
export function wariantyPozycji(p) {
  if (!p.xl) return ['0'];
  return ['0', ...Object.keys(p.xl).sort((a, b) => Number(a) - Number(b) || (a < b ? -1 : a > b ? 1 : 0))];
}

/**
 * Modifiers offered for (and counted on) an item: its category's, valid on its area.
 * @param {Pick<Pozycja, 't'|'f'>} p
 * @returns {Modyfikator[]}
 */
export function modyfikatoryDla(p) {
  const lista = Object.hasOwn(MOD, p.t) ? MOD[p.t] : [];
  return lista.filter((m) => !m.teren || m.teren.includes(p.f));
}

/**
 * A modifier's time factor under the profile's runes; 1 for one that leaves time alone.
 * @param {Modyfikator} m
 * @param {MapaRun} [runy]
 */
export function czynnikCzasu(m, runy = runyProfilu()) {
  if (m.czasSzybsze !== undefined && ustawiona(runy, 'szybsze')) return m.czasSzybsze;
  return m.czas ?? 1;
}

/**
 * Set runes that act on the item's category, in table order (the card's runes note).
 * @param {Pick<Pozycja, 't'>} p
 * @param {MapaRun} [runy]
 * @returns {Runa[]}
 */
export function aktywneRuny(p, runy = runyProfilu()) {
  return RUNY.filter((r) => ustawiona(runy, r.id) && (
    (r.czas !== undefined && Object.hasOwn(r.czas, p.t))
    || (r.pd !== undefined && Object.hasOwn(r.pd, p.t))
    || (r.dotyczy !== undefined && r.dotyczy.includes(p.t))));
}

/**
 * Time, experience and yield of one production run over `pola` fields. Factors are
 * running products in a fixed order — modifiers in table order, then runes in table
 * order — because double-precision results depend on that order.
 * @param {Pozycja} p the item as produced (see `pozycjaZWariantem`)
 * @param {Readonly<Record<string, boolean>>|null|undefined} mods ticked modifiers
 * @param {number} pola number of fields or pieces
 * @param {MapaRun} [runy]
 * @returns {WynikObliczen}
 */
export function policz(p, mods, pola, runy = runyProfilu()) {
  const zaznaczone = mods ?? {};
  let fCzas = 1;
  let fPd = 1;
  let fZysk = 1;
  let dodatek = 0;
  for (const m of modyfikatoryDla(p)) {
    if (!(Object.hasOwn(zaznaczone, m.id) && zaznaczone[m.id] === true)) continue;
    if (m.czas !== undefined) fCzas *= czynnikCzasu(m, runy);
    if (m.pd !== undefined) fPd *= m.pd;
    if (m.zysk !== undefined) fZysk *= m.zysk;
    if (m.dodajPlon !== undefined) dodatek += m.dodajPlon;
  }
  for (const r of RUNY) {
    if (!ustawiona(runy, r.id)) continue;
    if (r.czas !== undefined && Object.hasOwn(r.czas, p.t)) fCzas *= r.czas[p.t];
    if (r.pd !== undefined && Object.hasOwn(r.pd, p.t)) fPd *= r.pd[p.t];
  }
  const czasBazowy = p.sek;
  const czas = Math.max(1, czasBazowy * fCzas);
  const plon = ((p.plon || 1) + dodatek) * pola;
  const pd = (p.pd * fPd) * pola;
  const pdh = (pd / czas) * 3600;
  return { czasBazowy, czas, pd, plon, pdh, zysk: fZysk };
}

/**
 * Income figures from the produced item's price and a result of `policz`.
 * @param {Pozycja} p the item as produced (its `cena` may come from a size variant)
 * @param {WynikObliczen} wynik
 * @param {MapaRun} [runy]
 * @returns {Dochody}
 */
export function dochody(p, wynik, runy = runyProfilu()) {
  const przychod = p.cena * wynik.plon * wynik.zysk;
  const superCeny = ustawiona(runy, 'ceny');
  return {
    przychod,
    przychodStoisko: przychod * STOISKO,
    zyskh: przychod * STOISKO / wynik.czas * 3600,
    przychodRuna: superCeny ? przychod * RUNA_CENY : przychod * STOISKO,
    superCeny,
  };
}
