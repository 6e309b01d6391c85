// What to plant now, ranked for the time until the player is back or while the player
// plays.
//
// No document and no page state here: the ranking is a function of its arguments, so it
// can be checked in node against a plain model on random catalogs. The figures come from
// the card's own calculation (plain size, a 2×2 field for crops, one field or piece), so
// a row and the card opened from it never disagree.

import { pozycjaZWariantem, policz, dochody } from '../calc/index.js';
import { etykPD } from '../formatowanie.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {Readonly<Record<string, boolean>>} MapaRun */

/**
 * 'powrot': the player is away and back at a clock time; one harvest counts.
 * 'gra': the player plays on and replants at once; every whole harvest counts.
 * @typedef {'powrot'|'gra'} TrybPlanera
 */

/** @typedef {'pd'|'przychod'} CelPlanera */

/**
 * Modifiers the player always uses, per category: modifier ids of that category.
 * @typedef {Readonly<Record<string, ReadonlyArray<string>>>} ModyPlanera
 */

/**
 * One ranked record.
 * @typedef {object} WpisPlanera
 * @property {Pozycja} p the record as listed
 * @property {number} czas production time in seconds, as the card computes it
 * @property {number} jeden value of one harvest (experience or income) to a tenth, as shown
 * @property {number} zbiory whole harvests in the window (1 while away)
 * @property {number} wartosc what is ranked: zbiory × jeden, exact in tenths, so the row's
 *   "k × a = b" holds as written
 * @property {number} gotowe epoch ms when the first harvest is ready, planted at the ranking
 * @property {number} obiecane the whole minute the row promises the harvest by (away): the
 *   ready time rounded up, at most the return
 * @property {string} farma whose experience the value is ('PD' or 'TPD'), '' for income,
 *   which is one currency on every area
 */

/**
 * A ranking and how long it holds.
 * @typedef {object} PlanPlanera
 * @property {WpisPlanera[]} wpisy best first; with experience, the main farm's first, then
 *   Bahamarama's: the two are never ranked against each other
 * @property {number} wazneDo the first epoch ms at which the ranking no longer holds (a row's
 *   promise would be broken by a harvest planted then, or the return has come); Infinity
 *   while playing on, where nothing depends on the moment
 */

/** @type {MapaRun} */
const BEZ = Object.freeze({});

/** @type {PlanPlanera} */
const PUSTY = Object.freeze({ wpisy: [], wazneDo: Infinity });

/** Longest window the planner takes: a week, far beyond the fields' 23:59. */
export const NAJDLUZSZE_OKNO = 7 * 24 * 3_600_000;

/**
 * The modifier map the card would hold with the category's planner modifiers ticked.
 * Ids of modifiers that do not count on an item's area are harmless: the calculation
 * skips them, as the card does not offer them.
 * @param {ModyPlanera|null|undefined} mody
 * @param {string} t
 * @returns {Record<string, boolean>}
 */
export function modyKategorii(mody, t) {
  /** @type {Record<string, boolean>} */
  const m = {};
  const lista = mody && Object.hasOwn(mody, t) ? mody[t] : null;
  if (Array.isArray(lista)) for (const id of lista) if (typeof id === 'string' && id !== '__proto__') m[id] = true;
  return m;
}

/**
 * Whether a record has what the planner needs: a production time, and for a mill feed a
 * figure for the goal (feeds give no experience in the catalog and are never sold, so
 * the card shows no income for them). A time of 0 is no time either: the feed the game's
 * data has none for, or a player's own plant whose time is not typed yet, which the card
 * counts as one second and would otherwise top every ranking.
 * @param {Pozycja} p
 * @param {CelPlanera} cel
 */
function czyDoPlanu(p, cel) {
  if (p.sekZ === 'brak' || !(p.sek > 0)) return false;
  if (p.t === 'mlyn') return cel === 'pd' && p.pd !== 0;
  return true;
}

/**
 * A value in whole tenths, halves away from zero, as the Polish number format rounds it
 * for display: the planner ranks what it shows.
 * @param {number} x
 */
function dziesiate(x) {
  return Math.sign(x) * Math.round(Math.abs(x) * 10) + 0;
}

/**
 * Whole harvests that fit one after another into `okno` ms from `teraz`: the k-th is
 * ready at teraz + k × czas × 1000, reckoned as the alarm reckons a due time (in epoch
 * ms), so a product such as 0.8 × 0.9 that is a hair over its round value does not
 * cost a harvest that the clock would show as ready in time. The estimate is off by one
 * at most; the steps are bounded so that no input can keep them going.
 * @param {number} teraz
 * @param {number} okno ms
 * @param {number} czas seconds, at least 1
 */
function zbioryWOknie(teraz, okno, czas) {
  const koniec = teraz + okno;
  let k = Math.max(0, Math.floor(okno / (czas * 1000)));
  for (let i = 0; i < 3 && k > 0 && teraz + k * czas * 1000 > koniec; i++) k--;
  for (let i = 0; i < 3 && teraz + (k + 1) * czas * 1000 <= koniec; i++) k++;
  return k;
}

/**
 * The first epoch ms from `teraz` on at which a harvest of `czas` seconds planted then
 * is no longer in by `obiecane`, reckoned as the card reckons its due time.
 * @param {number} teraz
 * @param {number} czas seconds
 * @param {number} obiecane epoch ms
 */
function koniecObietnicy(teraz, czas, obiecane) {
  const d = czas * 1000;
  let t = Math.max(teraz, Math.floor(obiecane - d) + 1);
  for (let i = 0; i < 3 && t > teraz && t - 1 + d > obiecane; i++) t--;
  for (let i = 0; i < 3 && t + d <= obiecane; i++) t++;
  return t;
}

/** @param {WpisPlanera} e */
const rzadFarmy = (e) => (e.farma === 'TPD' ? 1 : 0);

/**
 * Ranks the records for a window of `okno` ms that starts now: most value first, then
 * the shorter time, then the name (by UTF-16 code units, as the list's name order), then
 * the given order; with experience as the goal, the main farm's points before
 * Bahamarama's tropical ones, each ranked on its own. Records that cannot finish a
 * harvest in the window are left out. Values may be zero or negative (a player's own
 * event plant); the order stays total. A window that is not a finite positive number
 * (or longer than NAJDLUZSZE_OKNO), or a moment that is no time, gives no rows.
 *
 * Away, a row promises its harvest by a whole minute, the ready time rounded up, which
 * must be at or before the return (a whole minute too, as typed); the ranking holds
 * until the first moment at which a harvest planted then would miss some row's promise.
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @param {MapaRun|null|undefined} runy the active profile's runes
 * @param {ModyPlanera|null|undefined} mody
 * @param {number} teraz epoch ms
 * @param {number} okno ms from now to the return, or the time left to play
 * @param {TrybPlanera} tryb
 * @param {CelPlanera} cel
 * @returns {PlanPlanera}
 */
export function zaplanuj(pozycje, runy, mody, teraz, okno, tryb, cel) {
  if (typeof okno !== 'number' || !(okno > 0 && okno <= NAJDLUZSZE_OKNO) || !Number.isFinite(teraz)) return PUSTY;
  const r = runy ?? BEZ;
  const koniec = teraz + okno;
  /** @type {Map<string, Record<string, boolean>>} */
  const modyWg = new Map();
  /** @type {{e: WpisPlanera, i: number, w10: number}[]} */
  const wynik = [];
  let wazneDo = tryb === 'gra' ? Infinity : koniec;
  for (let i = 0; i < pozycje.length; i++) {
    const p = pozycje[i];
    if (!czyDoPlanu(p, cel)) continue;
    let m = modyWg.get(p.t);
    if (!m) modyWg.set(p.t, (m = modyKategorii(mody, p.t)));
    const pp = /** @type {Pozycja} */ (pozycjaZWariantem(p, '0', '2x2'));
    const w = policz(pp, m, 1, r);
    const j10 = dziesiate(cel === 'przychod' ? dochody(pp, w, r).przychod : w.pd);
    if (!Number.isFinite(j10) || !Number.isFinite(w.czas)) continue;
    const gotowe = teraz + w.czas * 1000;
    let zbiory;
    let obiecane = NaN;
    if (tryb === 'gra') {
      zbiory = zbioryWOknie(teraz, okno, w.czas);
      if (zbiory < 1) continue;
    } else {
      obiecane = Math.ceil(gotowe / 60000) * 60000;
      if (!(obiecane <= koniec)) continue;
      zbiory = 1;
      wazneDo = Math.min(wazneDo, koniecObietnicy(teraz, w.czas, obiecane));
    }
    const w10 = zbiory * j10;
    if (!Number.isFinite(w10)) continue;
    const e = {
      p, czas: w.czas, jeden: j10 / 10, zbiory, wartosc: w10 / 10, gotowe, obiecane,
      farma: cel === 'pd' ? etykPD(p) : '',
    };
    wynik.push({ e, i, w10 });
  }
  wynik.sort((a, b) => {
    const x = a.e, y = b.e;
    if (x.farma !== y.farma) return rzadFarmy(x) - rzadFarmy(y);
    if (a.w10 !== b.w10) return b.w10 - a.w10;
    if (x.czas !== y.czas) return x.czas - y.czas;
    if (x.p.n !== y.p.n) return x.p.n < y.p.n ? -1 : 1;
    return a.i - b.i;
  });
  return { wpisy: wynik.map((w) => w.e), wazneDo };
}

/**
 * A clock time typed the Polish way: "7:30", "07.30", "7,30", "730", "0730" or "7"
 * (a whole hour). Minutes after midnight, or null when it is no time of day.
 * @param {string} tekst
 * @returns {number|null}
 */
export function czytajGodzine(tekst) {
  const hm = czytajGodzMin(tekst);
  if (!hm || hm[0] > 23) return null;
  return hm[0] * 60 + hm[1];
}

/**
 * A time left to play, "h:mm" as a clock time is typed ("2:00", "1.30", "130", "2"),
 * in minutes; null when it is not one, is no time at all or a day or more.
 * @param {string} tekst
 * @returns {number|null}
 */
export function czytajCzasGry(tekst) {
  const hm = czytajGodzMin(tekst);
  if (!hm || hm[0] > 23) return null;
  const min = hm[0] * 60 + hm[1];
  return min > 0 ? min : null;
}

/**
 * Hours and minutes of "g:mm", "g.mm", "g,mm", "gmm", "ggmm", "g" or "gg".
 * @param {string} tekst
 * @returns {[number, number]|null}
 */
function czytajGodzMin(tekst) {
  const t = String(tekst ?? '').trim();
  let m = /^(\d{1,2})[:.,](\d{2})$/.exec(t);
  if (!m) m = /^(\d{1,2})(\d{2})$/.exec(t);
  if (!m) m = /^(\d{1,2})()$/.exec(t);
  if (!m) return null;
  const g = Number(m[1]);
  const min = m[2] === '' ? 0 : Number(m[2]);
  if (min > 59) return null;
  return [g, min];
}

/**
 * Where the return falls.
 * @typedef {object} Powrot
 * @property {number} koniec epoch ms
 * @property {boolean} jutro on a later calendar day than now
 * @property {boolean} przesuniety the typed time does not exist that night (the clock jumps
 *   over it when summer time begins): the return is the first moment after the gap
 */

const MINUTA = 60000;
const GODZINA = 60 * MINUTA;

/**
 * Every moment at which the machine's clock shows `g`:`m` on the calendar day of `dzien`
 * (a local date; hours ignored), earliest first: none in a gap of summer time, two in the
 * hour that repeats when it ends. The candidates come from the zone's own offsets around
 * that day, each checked by reading the clock back.
 * @param {Date} dzien
 * @param {number} g
 * @param {number} m
 * @returns {number[]}
 */
function chwileZegara(dzien, g, m) {
  const y = dzien.getFullYear(), mo = dzien.getMonth(), d = dzien.getDate();
  const jakUtc = Date.UTC(y, mo, d, g, m);
  const przesuniecia = new Set();
  for (let k = -8; k <= 8; k++) przesuniecia.add(new Date(jakUtc + k * 3 * GODZINA).getTimezoneOffset());
  /** @type {number[]} */
  const chwile = [];
  for (const o of przesuniecia) {
    const t = jakUtc + o * MINUTA;
    const c = new Date(t);
    if (c.getFullYear() === y && c.getMonth() === mo && c.getDate() === d && c.getHours() === g
      && c.getMinutes() === m && !chwile.includes(t)) chwile.push(t);
  }
  return chwile.sort((a, b) => a - b);
}

/**
 * The first moment after a gap in the clock that swallows `g`:`m` of the day of `dzien`:
 * the clock's change, found by halving between an hour before and an hour after.
 * @param {Date} dzien
 * @param {number} g
 * @param {number} m
 */
function koniecLuki(dzien, g, m) {
  const jakUtc = Date.UTC(dzien.getFullYear(), dzien.getMonth(), dzien.getDate(), g, m);
  // Read as a local time, `g`:`m` lands somewhere around the gap; search a day around it.
  let a = jakUtc - 14 * GODZINA, b = jakUtc + 14 * GODZINA;
  const poczatek = new Date(a).getTimezoneOffset();
  while (b - a > 1) {
    const s = Math.floor((a + b) / 2);
    if (new Date(s).getTimezoneOffset() === poczatek) a = s;
    else b = s;
  }
  return b;
}

/**
 * The next time after now at which the machine's clock shows `minuty` after midnight,
 * counted in real time: today when that is still to come, else tomorrow. On the night
 * summer time ends the hour that repeats is taken at its next pass, so 02:45 typed at
 * 02:30 of the second pass is a quarter of an hour away; a time the clock skips when
 * summer time begins is the first moment after the skip, and says so.
 * @param {number} teraz epoch ms
 * @param {number} minuty 0 to 1439
 * @returns {Powrot}
 */
export function najblizszyPowrot(teraz, minuty) {
  const g = Math.floor(minuty / 60);
  const m = minuty % 60;
  const dzis = new Date(teraz);
  for (let dni = 0; dni <= 2; dni++) {
    const dzien = new Date(dzis.getFullYear(), dzis.getMonth(), dzis.getDate() + dni, 12);
    const chwile = chwileZegara(dzien, g, m);
    const przesuniety = chwile.length === 0;
    if (przesuniety) chwile.push(koniecLuki(dzien, g, m));
    const t = chwile.find((x) => x > teraz);
    if (t !== undefined) {
      const k = new Date(t);
      const jutro = k.getFullYear() !== dzis.getFullYear() || k.getMonth() !== dzis.getMonth() || k.getDate() !== dzis.getDate();
      return { koniec: t, jutro, przesuniety };
    }
  }
  // Unreachable on any zone's clock (every day shows every minute or skips it once);
  // a day on keeps the planner working if a zone ever did otherwise.
  return { koniec: teraz + 24 * GODZINA, jutro: true, przesuniety: false };
}
