// What the planner's list says, as plain text.

import { forma } from '../liczebniki.js';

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
 * @property {boolean} [przesuniety] the typed time does not exist that night; the return is
 *   the first moment after the clock's jump
 * @property {number} [wpisana] the return as typed, minutes after midnight (for the note)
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
 * A planner figure, already rounded to a tenth by the ranking: whole where it is whole,
 * else one decimal (Polish comma); thousands always grouped ("1 350"), so that a sum
 * reads at a glance next to its parts.
 * @param {number} x
 */
export function fmtWartosci(x) {
  const d = Number.isInteger(x) ? 0 : 1;
  let f = formaty.get(d);
  if (!f) {
    /** @type {Intl.NumberFormatOptions} */
    const o = { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative' };
    // 'always' groups four-digit numbers too, which pl-PL leaves ungrouped by default.
    /** @type {any} */ (o).useGrouping = 'always';
    try {
      f = new Intl.NumberFormat('pl-PL', o);
    } catch {
      f = new Intl.NumberFormat('pl-PL', { minimumFractionDigits: d, maximumFractionDigits: d });
    }
    formaty.set(d, f);
  }
  return f.format(x);
}


/** @param {OpisPlanu} o */
function okres(o) {
  if (o.tryb === 'gra') return 'w ciągu ' + fmtCzasGry(o.minutyGry);
  let t = 'do ' + fmtZegar(o.powrot) + (o.jutro ? ' jutro' : '');
  if (o.przesuniety && o.wpisana !== undefined) t += ` (zmiana czasu: tej nocy nie ma ${fmtCzasGry(o.wpisana).padStart(5, '0')})`;
  return t;
}

/**
 * What is ranked, by the experience the rows shown give: the main farm's, Bahamarama's
 * tropical points, or both, each farm's ranked under its own heading.
 * @param {CelPlanera} cel
 * @param {ReadonlyArray<string>} farmy units of the rows shown ('PD', 'TPD')
 */
function coRanking(cel, farmy) {
  if (cel === 'przychod') return 'Największy przychód';
  const pd = farmy.includes('PD'), tpd = farmy.includes('TPD');
  return 'Najwięcej ' + (tpd && !pd ? 'TPD' : tpd ? 'PD i TPD' : 'PD');
}

/**
 * The line above the rows: what the list ranks and how many records make it.
 * @param {OpisPlanu} o
 * @param {number} n rows shown
 * @param {ReadonlyArray<string>} [farmy] units of experience among the rows shown
 */
export function liniaPlanera(o, n, farmy = []) {
  return `${coRanking(o.cel, farmy)} ${okres(o)} · ${n} ${forma(n, 'pozycja', 'pozycje', 'pozycji')} ${forma(n, 'zdąży', 'zdążą', 'zdąży')}`;
}

/**
 * The heading over one farm's ranking, when both farms' experience is listed.
 * @param {string} farma 'PD' or 'TPD'
 * @param {ReadonlyArray<string>} tereny names of the areas among its rows, in order
 */
export function naglowekFarmy(farma, tereny) {
  return `${tereny.join(' i ')} · ${farma}`;
}

/**
 * The planner on the folded filters' button, short enough to stay whole there: the goal,
 * and the return ("do", "jutro") or the time left to play ("gry").
 * @param {OpisPlanu} o
 */
export function skrotPlanera(o) {
  const co = o.cel === 'przychod' ? 'przychód' : 'PD';
  if (o.tryb === 'gra') return `${co}, ${fmtCzasGry(o.minutyGry)} gry`;
  return `${co} do ${fmtZegar(o.powrot)}${o.jutro ? ' jutro' : ''}`;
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
 * whole as one sentence for its title and for assistive technology. Playing on, the
 * harvests times the value of one equals the total as written. Away, the value of the
 * one harvest stands beside its ready time: the whole minute the ranking promises it by
 * (never earlier than it comes), and in the title the exact second, rounded up the same
 * way; the wait runs from that minute to the return.
 * @param {WpisPlanera} e
 * @param {OpisPlanu} o
 * @param {(ms: number) => string} fmtGodzina the card's clock with seconds, for the title
 * @returns {{gora: string, dol: string, opis: string}}
 */
export function figuryWiersza(e, o, fmtGodzina) {
  const jedn = e.farma ? ' ' + e.farma : '';
  if (o.tryb === 'gra') {
    const gora = `${e.zbiory} × ${fmtWartosci(e.jeden)}${jedn}`;
    const dol = `= ${fmtWartosci(e.wartosc)}${jedn}`;
    return { gora, dol, opis: `${gora} ${dol}` };
  }
  const sekunda = Math.ceil(e.gotowe / 1000) * 1000;
  const czeka = Math.max(0, Math.round((o.powrot - e.obiecane) / 60000));
  const wartosc = fmtWartosci(e.jeden) + jedn;
  const gora = `${wartosc} · gotowe ${fmtZegar(e.obiecane)}`;
  const dol = 'czeka ' + fmtCzekania(czeka);
  return { gora, dol, opis: `${wartosc}, gotowe ${fmtGodzina(sekunda)}, ${dol}` };
}
