// The decisions behind the alarm list, kept free of the page so they can be run against
// any clock: which alarms fire now, in what order, and what an alarm is called.

/** @typedef {import('../typy.js').Alarm} Alarm */

/**
 * Orders the list in place by due time, earliest first. Array sort is stable, so two
 * alarms set for the same moment keep the order in which they were set — and the
 * delete buttons' indexes written by the same drawing stay true.
 * @param {Alarm[]} alarmy
 */
export function sortujAlarmy(alarmy) {
  alarmy.sort((a, b) => a.koniec - b.koniec);
  return alarmy;
}

/**
 * The alarms that a tick at `teraz` must fire: due (at or before now) and not fired yet,
 * earliest due first, ties in list order. The list is normally already in that order
 * (every change is followed by a drawing that sorts it); sorting a copy here makes the
 * firing order independent of that. Changes nothing.
 * @param {readonly Alarm[]} alarmy
 * @param {number} teraz
 * @returns {Alarm[]}
 */
export function doOdpalenia(alarmy, teraz) {
  const due = alarmy.filter((a) => !a.powiadomiono && a.koniec <= teraz);
  return due.sort((a, b) => a.koniec - b.koniec);
}

/**
 * One tick's firing: marks every due alarm, hands the marked ones to `oznaczone` once
 * (to store the marks, one write however many fire), then each to `odpal`. So the marks
 * are in place even if signalling fails, and neither a later tick nor a restart fires
 * them again.
 * @param {Alarm[]} alarmy
 * @param {number} teraz
 * @param {(a: Alarm) => void} odpal
 * @param {(lista: Alarm[]) => void} [oznaczone] called only when something fires
 * @returns {Alarm[]} the alarms fired, in firing order
 */
export function odpalZalegle(alarmy, teraz, odpal, oznaczone) {
  const lista = doOdpalenia(alarmy, teraz);
  for (const a of lista) a.powiadomiono = true;
  if (lista.length && oznaczone) oznaczone(lista);
  for (const a of lista) odpal(a);
  return lista;
}

/**
 * The label of a new alarm: the item's name, then the size variant when one is chosen,
 * then the field size of a crop (with the multiplication sign). Only trees have
 * variants, so at most one suffix is ever added.
 * @param {{n: string, t: string}} pozycja the selected item itself
 * @param {string} wariant '0' for the plain item
 * @param {string} poleR '1x1', '2x1' or '2x2'
 * @param {Readonly<Record<string, string>>} nazwyWariantu
 */
export function nazwaAlarmu(pozycja, wariant, poleR, nazwyWariantu) {
  let nazwa = pozycja.n;
  if (String(wariant) !== '0') nazwa += ' ' + (nazwyWariantu[wariant] ?? String(wariant));
  if (pozycja.t === 'uprawy') nazwa += ' (pole ' + String(poleR).replace(/x/g, '×') + ')';
  return nazwa;
}

/**
 * What a row of the list shows at `teraz`.
 * @param {Alarm} a
 * @param {number} teraz
 */
export function stanAlarmu(a, teraz) {
  const zostalo = (a.koniec - teraz) / 1000;
  return { zostalo, gotowy: zostalo <= 0 };
}
