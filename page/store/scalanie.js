// Two tabs of the page share one settings record, and neither may write back an older state
// over a newer one.
//
// Each tab keeps, beside what it shows, the record as it last read or wrote it: its base.
// When the stored record is no longer that (another tab wrote in between), the tab's own
// values and the stored ones are merged against the base before anything is written,
// and the tab takes the result. Part by part:
// - alarms one by one, an alarm being its name and due time: an alarm stays when the
//   stored record has it and this tab did not delete it, or when this tab added it; a
//   "fired" mark set on either side stays set. Two tabs that each add an alarm keep
//   both; an alarm deleted in one tab is not brought back by the other's stale copy;
//   an alarm fired in one tab is not fired again by the other. Counted, not merely
//   present: two alike alarms set on purpose stay two;
// - the note of missed alarms the same way, each alarm at most once;
// - the profile list, the active profile, the event plants and the sound each as a
//   whole: the tab's own value when it changed it since its base, else the stored one.
// Except after a replacement of everything (a loaded backup, marked in the record by
// its write count, `wymiana`): a tab whose base came before it made its edits on values
// that are gone, and merging them would mix the old data into the backup (the old
// profile list beside the backup's alarms). That tab takes the stored values whole;
// edits it makes after that are merged as ever.
// The trade-off: when two tabs change the same one of these wholes (each renames a
// profile, say) before either has heard of the other's save, the later save keeps its
// own for that part and the earlier edit of it is lost. Tabs hear of each other's saves
// within milliseconds (the storage event), so that takes two edits at practically the
// same moment, and what can be lost is an edit of a field, never an alarm. Merging
// inside a profile (by position) could go wrong in worse ways once profiles are added
// or deleted meanwhile.

import { kluczAlarmu, uporzadkujZalegle, odczytajCaly, zbudujRekord } from './rekord.js';

/** @typedef {import('./rekord.js').Wartosci} Wartosci */
/** @typedef {import('../typy.js').Alarm} Alarm */
/** @typedef {import('../typy.js').Zalegly} Zalegly */

/**
 * Deep equality of JSON-like values; the order of an object's members does not count.
 * @param {unknown} a
 * @param {unknown} b
 * @returns {boolean}
 */
export function rowne(a, b) {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => rowne(x, b[i]));
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  const ob = /** @type {Record<string, unknown>} */ (b);
  return ka.length === kb.length && ka.every((k) => Object.hasOwn(ob, k) && rowne(/** @type {Record<string, unknown>} */ (a)[k], ob[k]));
}

/**
 * The tab's own value where it changed it since the base, else the stored one.
 * @template T
 * @param {T} baza @param {T} moje @param {T} zapisane
 * @returns {T}
 */
function calosc(baza, moje, zapisane) {
  return rowne(moje, baza) ? zapisane : moje;
}

/** @param {{nazwa: string, koniec: number}[]} lista */
function policzKlucze(lista) {
  /** @type {Map<string, number>} */
  const ile = new Map();
  for (const a of lista) {
    const k = kluczAlarmu(a);
    ile.set(k, (ile.get(k) ?? 0) + 1);
  }
  return ile;
}

/**
 * Of each alarm, as many as the stored record holds, plus those this tab added, minus
 * those it deleted (never fewer than none).
 * @param {Alarm[]} baza @param {Alarm[]} moje @param {Alarm[]} zapisane
 * @returns {Alarm[]} the stored ones first, then this tab's additions; this tab's own
 *   objects where they are unchanged, so that its rows are not drawn anew for nothing
 */
function scalAlarmy(baza, moje, zapisane) {
  const wBazie = policzKlucze(baza);
  const uMnie = policzKlucze(moje);
  const zapisanych = policzKlucze(zapisane);
  const odpalone = new Set([...moje, ...zapisane].filter((a) => a.powiadomiono).map(kluczAlarmu));
  /** @type {Map<string, Alarm[]>} */
  const moiPoKluczu = new Map();
  for (const a of moje) {
    const k = kluczAlarmu(a);
    moiPoKluczu.set(k, [...(moiPoKluczu.get(k) ?? []), a]);
  }
  /** @type {Map<string, number>} */
  const wzieto = new Map();
  /** @type {Alarm[]} */
  const wynik = [];
  for (const a of [...zapisane, ...moje]) {
    const k = kluczAlarmu(a);
    const ma = Math.max(0, (zapisanych.get(k) ?? 0) + (uMnie.get(k) ?? 0) - (wBazie.get(k) ?? 0));
    const juz = wzieto.get(k) ?? 0;
    if (juz >= ma) continue;
    wzieto.set(k, juz + 1);
    const odpalony = odpalone.has(k);
    const moj = moiPoKluczu.get(k)?.shift();
    if (moj && !!moj.powiadomiono === odpalony) wynik.push(moj);
    else wynik.push(odpalony ? { nazwa: a.nazwa, koniec: a.koniec, powiadomiono: true } : { nazwa: a.nazwa, koniec: a.koniec });
  }
  return wynik;
}

/**
 * The note: what the stored record lists and this tab did not dismiss, and what this
 * tab added.
 * @param {Zalegly[]} baza @param {Zalegly[]} moje @param {Zalegly[]} zapisane
 * @returns {Zalegly[]}
 */
function scalZalegle(baza, moje, zapisane) {
  const wBazie = new Set(baza.map(kluczAlarmu));
  const uMnie = new Set(moje.map(kluczAlarmu));
  const zostaja = zapisane.filter((z) => uMnie.has(kluczAlarmu(z)) || !wBazie.has(kluczAlarmu(z)));
  const dodane = moje.filter((z) => !wBazie.has(kluczAlarmu(z)));
  return uporzadkujZalegle([...zostaja, ...dodane]);
}

/**
 * This tab's values merged with the stored ones, against the base both came from.
 * Changes none of them; what it returns shares objects with them.
 * @param {Wartosci} baza the record as this tab last read or wrote it
 * @param {Wartosci} moje what this tab holds now
 * @param {Wartosci} zapisane the record as it is stored now
 * @returns {Wartosci}
 */
export function scalWartosci(baza, moje, zapisane) {
  const profile = calosc(baza.profile, moje.profile, zapisane.profile);
  const aktywny = calosc(baza.aktywnyProfil, moje.aktywnyProfil, zapisane.aktywnyProfil);
  return {
    profile,
    // The active profile and the list may come from different tabs: an index that
    // names no profile any more falls on the last one.
    aktywnyProfil: Math.min(Math.max(0, aktywny), profile.length - 1),
    eventowe: calosc(baza.eventowe, moje.eventowe, zapisane.eventowe),
    dzwiekAlarmu: calosc(baza.dzwiekAlarmu, moje.dzwiekAlarmu, zapisane.dzwiekAlarmu),
    dzwonPoZamknieciu: calosc(baza.dzwonPoZamknieciu, moje.dzwonPoZamknieciu, zapisane.dzwonPoZamknieciu),
    alarmy: scalAlarmy(baza.alarmy, moje.alarmy, zapisane.alarmy),
    zalegle: scalZalegle(baza.zalegle, moje.zalegle, zapisane.zalegle),
  };
}

/**
 * What a tab knows of the stored record: the text as it last read or wrote it, its
 * values (objects of their own, never the page's), its write counter and that of its
 * last replacement as a whole.
 * @typedef {object} Znane
 * @property {string|null} tekst
 * @property {Wartosci} w
 * @property {number} rew
 * @property {number} wymiana
 */

/** @param {string|null} tekst @returns {Znane} */
export function poznaj(tekst) {
  const { w, rew, wymiana } = odczytajCaly(tekst);
  return { tekst, w, rew, wymiana };
}

/**
 * A tab looks at the stored text: when it is not what the tab knows, another tab wrote,
 * and the tab's values merged with it are what the tab holds from now on.
 * @param {Znane} znane
 * @param {Wartosci} moje
 * @param {string|null} zapisany the text stored now
 * @returns {{znane: Znane, w: Wartosci|null}} what the tab knows now; its new values, or
 *   null when they stay as they are
 */
export function dociagnijKarte(znane, moje, zapisany) {
  if (zapisany === znane.tekst) return { znane, w: null };
  // Parsed twice: the base must never share an object with what the page will change.
  const zapisane = odczytajCaly(zapisany);
  const w = zapisane.wymiana === znane.wymiana ? scalWartosci(znane.w, moje, zapisane.w) : zapisane.w;
  return { znane: poznaj(zapisany), w: rowne(w, moje) ? null : w };
}

/**
 * A tab saves: whatever another tab wrote meanwhile is merged in first, and the result
 * is written with the next write count.
 * @param {Znane} znane
 * @param {Wartosci} moje
 * @param {string|null} zapisany the text stored now
 * @returns {{odczytane: Znane, w: Wartosci|null, tekst: string}} what the tab knows once
 *   it has read the stored text; its new values (null: unchanged); the text to store
 */
export function zapiszKarte(znane, moje, zapisany) {
  const { znane: odczytane, w } = dociagnijKarte(znane, moje, zapisany);
  return { odczytane, w, tekst: zbudujRekord(w ?? moje, odczytane.rew + 1, odczytane.wymiana) };
}
