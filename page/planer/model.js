// Exports: zaplanuj(pozycje, runy, mody, teraz, okno, tryb, cel), czytajGodzine(tekst),
// czytajCzasGry(tekst), najblizszyPowrot(teraz, minuty), modyKategorii(mody, t) — what to
// plant now, ranked for the time until the player is back or while the player plays.
//
// No document and no page state here: the ranking is a function of its arguments, so it
// can be checked in node against a plain model on random catalogs. The figures come from
// the card's own calculation (plain size, a 2×2 field for crops, one field or piece), so
// a row and the card opened from it never disagree.

import { pozycjaZWariantem, policz, dochody } from '../calc/index.js';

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
 * @property {number} jeden value of one harvest (experience or income)
 * @property {number} zbiory whole harvests in the window (1 while away)
 * @property {number} wartosc what is ranked: zbiory × jeden
 * @property {number} gotowe epoch ms when the first harvest is ready
 */

/** @type {MapaRun} */
const BEZ = Object.freeze({});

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
 * Whole harvests that fit one after another into `okno` ms from `teraz`: the k-th is
 * ready at teraz + k × czas × 1000, reckoned as the alarm reckons a due time (in epoch
 * ms), so a product such as 0.8 × 0.9 that is a hair over its round value does not
 * cost a harvest that the clock would show as ready in time.
 * @param {number} teraz
 * @param {number} okno ms
 * @param {number} czas seconds, at least 1
 */
function zbioryWOknie(teraz, okno, czas) {
  const koniec = teraz + okno;
  let k = Math.max(0, Math.floor(okno / (czas * 1000)));
  while (k > 0 && teraz + k * czas * 1000 > koniec) k--;
  while (teraz + (k + 1) * czas * 1000 <= koniec) k++;
  return k;
}

/**
 * Ranks the records for a window of `okno` ms that starts now: most value first, then
 * the shorter time, then the name (by UTF-16 code units, as the list's name order), then
 * the given order. Records that cannot finish a harvest in the window are left out.
 * Values may be zero or negative (a player's own event plant); the order stays total.
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @param {MapaRun|null|undefined} runy the active profile's runes
 * @param {ModyPlanera|null|undefined} mody
 * @param {number} teraz epoch ms
 * @param {number} okno ms from now to the return, or the time left to play
 * @param {TrybPlanera} tryb
 * @param {CelPlanera} cel
 * @returns {WpisPlanera[]}
 */
export function zaplanuj(pozycje, runy, mody, teraz, okno, tryb, cel) {
  const r = runy ?? BEZ;
  /** @type {Map<string, Record<string, boolean>>} */
  const modyWg = new Map();
  /** @type {{e: WpisPlanera, i: number}[]} */
  const wynik = [];
  for (let i = 0; i < pozycje.length; i++) {
    const p = pozycje[i];
    if (!czyDoPlanu(p, cel)) continue;
    let m = modyWg.get(p.t);
    if (!m) modyWg.set(p.t, (m = modyKategorii(mody, p.t)));
    const pp = /** @type {Pozycja} */ (pozycjaZWariantem(p, '0', '2x2'));
    const w = policz(pp, m, 1, r);
    const jeden = cel === 'przychod' ? dochody(pp, w, r).przychod : w.pd;
    if (!Number.isFinite(jeden) || !Number.isFinite(w.czas)) continue;
    const gotowe = teraz + w.czas * 1000;
    let zbiory;
    if (tryb === 'gra') {
      zbiory = zbioryWOknie(teraz, okno, w.czas);
      if (zbiory < 1) continue;
    } else {
      if (!(gotowe <= teraz + okno)) continue;
      zbiory = 1;
    }
    wynik.push({ e: { p, czas: w.czas, jeden, zbiory, wartosc: zbiory * jeden, gotowe }, i });
  }
  wynik.sort((a, b) => {
    const x = a.e, y = b.e;
    if (x.wartosc !== y.wartosc) return y.wartosc - x.wartosc;
    if (x.czas !== y.czas) return x.czas - y.czas;
    if (x.p.n !== y.p.n) return x.p.n < y.p.n ? -1 : 1;
    return a.i - b.i;
  });
  return wynik.map((w) => w.e);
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
 * The next time the clock shows `minuty` after midnight, on the machine's clock: today
 * when that is later than now, else tomorrow (a return time that has just passed rolls
 * over to the next day).
 * @param {number} teraz epoch ms
 * @param {number} minuty 0 to 1439
 * @returns {{koniec: number, jutro: boolean}}
 */
export function najblizszyPowrot(teraz, minuty) {
  const g = Math.floor(minuty / 60);
  const m = minuty % 60;
  const d = new Date(teraz);
  d.setHours(g, m, 0, 0);
  if (d.getTime() > teraz) return { koniec: d.getTime(), jutro: false };
  // By the calendar day, not 24 hours on: a change of summer time in between moves it.
  const j = new Date(teraz);
  j.setDate(j.getDate() + 1);
  j.setHours(g, m, 0, 0);
  return { koniec: j.getTime(), jutro: true };
}
