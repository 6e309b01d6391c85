// Exports: pozycjaEventowa(wpis, i), polacz(eventowe, katalog), wszystkiePozycje(), przygotujSzukanie(s), filtruj(pozycje, opcje, poziomy), sortuj(pozycje, sort), zapytaj(katalog, eventowe, opcje, poziomy), odczytajPoziomy(), mojPoziom(f, poziomy), widoczne() — the catalog list as the user filters and orders it.

import { stan, ustawienia } from '../stan.js';
import { DANE } from './dane.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {import('../typy.js').RoslinaEventowa} RoslinaEventowa */

/**
 * The two levels that gate the list: main-farm level and golden-banana count.
 * @typedef {{glowna: number, bahama: number}} Poziomy
 */

/**
 * The view choices the query reads (a subset of `stan`).
 * @typedef {object} OpcjeZapytania
 * @property {string} grupa
 * @property {string} teren
 * @property {string} odmiana
 * @property {string} szukaj
 * @property {boolean} tylkoMoje
 * @property {boolean} pokazEventy
 * @property {string} sort
 */

/**
 * A stored figure of an event plant as a number; anything unusable (missing, empty,
 * not a number, infinite) is 0, so the card never computes with NaN or Infinity.
 * @param {unknown} v
 */
function liczbaLubZero(v) {
  if (v === null || v === undefined || v === '') return 0;
  const x = Number(v);
  return Number.isFinite(x) ? x : 0;
}

/**
 * The user's event plant at position `i`, presented as a crop of the main farm.
 * @param {Partial<RoslinaEventowa>|null|undefined} wpis
 * @param {number} i
 * @returns {Pozycja}
 */
export function pozycjaEventowa(wpis, i) {
  const w = wpis ?? {};
  return {
    // A name of white space only would make a blank, unfindable row: it counts as no name.
    n: typeof w.n === 'string' && przygotujSzukanie(w.n) !== '' ? w.n : 'Roślina eventowa ' + (i + 1),
    t: 'uprawy',
    f: 'glowna',
    pd: liczbaLubZero(w.pd),
    sek: liczbaLubZero(w.sek),
    cena: liczbaLubZero(w.cena),
    plon: 1,
    evt: 1,
    wlasna: i,
  };
}

/**
 * The user's plants (new records, in their order) followed by the catalog's own records.
 * @param {ReadonlyArray<Partial<RoslinaEventowa>|null|undefined>} eventowe
 * @param {ReadonlyArray<Pozycja>} katalog
 * @returns {Pozycja[]}
 */
export function polacz(eventowe, katalog) {
  const wynik = eventowe.map(pozycjaEventowa);
  for (const p of katalog) wynik.push(p);
  return wynik;
}

/** @returns {Pozycja[]} */
export function wszystkiePozycje() {
  return polacz(ustawienia.eventowe, DANE.pozycje);
}

/**
 * Search text as matched: trimmed of Unicode white space (no-break space included) and
 * lower-cased by the default case mapping, never by the system locale.
 * @param {string} s
 */
export function przygotujSzukanie(s) {
  return String(s ?? '').replace(BIALE_BRZEGI, '').toLowerCase();
}

// Unicode White_Space, which unlike String.prototype.trim also covers NEL (U+0085).
const BIALE_BRZEGI = /^\p{White_Space}+|\p{White_Space}+$/gu;

/**
 * The level that gates items of area `f`: bananas on Bahamarama, main-farm level elsewhere.
 * @param {string} f
 * @param {Poziomy} [poziomy] read from the header inputs when not given
 * @returns {number}
 */
export function mojPoziom(f, poziomy = odczytajPoziomy()) {
  return f === 'bahama' ? poziomy.bahama : poziomy.glowna;
}

/**
 * Levels as they stand in the header inputs right now; an empty input reads as 0.
 * Without a document (tests, tools) the active profile's levels stand in.
 * @returns {Poziomy}
 */
export function odczytajPoziomy() {
  const prof = ustawienia.profile[ustawienia.aktywnyProfil] ?? ustawienia.profile[0];
  return {
    glowna: odczytajPole('lvlGlowna', prof ? prof.lvlG : 0),
    bahama: odczytajPole('lvlBahama', prof ? prof.lvlB : 0),
  };
}

/**
 * @param {string} id
 * @param {number} zapas value when there is no such input
 */
function odczytajPole(id, zapas) {
  if (typeof document === 'undefined') return liczbaLubZero(zapas);
  const el = /** @type {HTMLInputElement|null} */ (document.getElementById(id));
  if (!el) return liczbaLubZero(zapas);
  return liczbaLubZero(el.value);
}

/**
 * Records that pass the view's filters, in their given order. The first step that
 * decides ends the test; a search text lifts the event hiding and the level gate.
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @param {Omit<OpcjeZapytania, 'sort'>} opcje
 * @param {Poziomy} poziomy
 * @returns {Pozycja[]}
 */
export function filtruj(pozycje, opcje, poziomy) {
  const q = przygotujSzukanie(opcje.szukaj);
  const { grupa, teren, odmiana, tylkoMoje, pokazEventy } = opcje;
  return pozycje.filter((p) => {
    if (grupa !== 'wszystko' && p.t !== grupa) return false;
    if (teren !== 'wszystko' && p.f !== teren) return false;
    if (odmiana !== 'wszystko' && (p.odm || 'zwykla') !== odmiana) return false;
    if (q !== '' && !p.n.toLowerCase().includes(q)) return false;
    if (p.wlasna !== undefined) return true;
    if (q !== '') return true;
    if (!pokazEventy && p.evt !== undefined) return false;
    if (tylkoMoje) {
      if (p.ban !== undefined) return !(p.ban > poziomy.bahama);
      if (p.lvl !== undefined && p.lvl !== 0) return !(p.lvl > mojPoziom(p.f, poziomy));
    }
    return true;
  });
}

/**
 * Numbers by value with NaN after every number, texts by UTF-16 code units.
 * @param {number|string} a
 * @param {number|string} b
 */
function porownajKlucz(a, b) {
  if (typeof a === 'number' && typeof b === 'number') {
    const na = Number.isNaN(a), nb = Number.isNaN(b);
    if (na || nb) return na === nb ? 0 : na ? 1 : -1;
  }
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Sort keys per order. The user's plants carry no level: under 'lvl' they stand before
 * every catalog record. Under 'pdh' a record with neither experience nor time has no
 * ratio (NaN) and stands after all others.
 * @type {Record<string, (p: Pozycja) => Array<number|string>>}
 */
const KLUCZE = {
  lvl: (p) => [p.wlasna !== undefined || p.lvl === undefined ? -Infinity : p.lvl, p.n],
  nazwa: (p) => [p.n],
  czas: (p) => [p.sek],
  pdh: (p) => [-p.pd / p.sek],
};

/**
 * A new list in the chosen order; ties keep the given order. An unknown order keeps it too.
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @param {string} sort
 * @returns {Pozycja[]}
 */
export function sortuj(pozycje, sort) {
  const klucz = Object.hasOwn(KLUCZE, sort) ? KLUCZE[sort] : null;
  if (!klucz) return pozycje.slice();
  const opisane = pozycje.map((p, i) => ({ p, i, k: klucz(p) }));
  opisane.sort((a, b) => {
    for (let j = 0; j < a.k.length; j++) {
      const r = porownajKlucz(a.k[j], b.k[j]);
      if (r !== 0) return r;
    }
    return a.i - b.i;
  });
  return opisane.map((o) => o.p);
}

/**
 * The whole query as a pure function of its inputs.
 * @param {ReadonlyArray<Pozycja>} katalog
 * @param {ReadonlyArray<Partial<RoslinaEventowa>|null|undefined>} eventowe
 * @param {OpcjeZapytania} opcje
 * @param {Poziomy} poziomy
 * @returns {Pozycja[]}
 */
export function zapytaj(katalog, eventowe, opcje, poziomy) {
  return sortuj(filtruj(polacz(eventowe, katalog), opcje, poziomy), opcje.sort);
}

/** The list the catalog view shows, from the page's current state. @returns {Pozycja[]} */
export function widoczne() {
  return zapytaj(DANE.pozycje, ustawienia.eventowe, stan, odczytajPoziomy());
}
