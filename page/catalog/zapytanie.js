// The catalog list as the user filters and orders it: pure functions of the records,
// the player's plants, the view's choices and the levels, all handed in.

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
  // One copy of the catalog's array, not a push per record: tens of thousands at a start.
  return eventowe.map(pozycjaEventowa).concat(katalog);
}

/**
 * The player's plants followed by the catalog in use.
 * @param {ReadonlyArray<Partial<RoslinaEventowa>|null|undefined>} eventowe
 * @returns {Pozycja[]}
 */
export function wszystkiePozycje(eventowe) {
  return polacz(eventowe, DANE.pozycje);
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
 * @param {Poziomy} poziomy
 * @returns {number}
 */
export function mojPoziom(f, poziomy) {
  return f === 'bahama' ? poziomy.bahama : poziomy.glowna;
}

/**
 * The names of a list of records lower-cased, kept with the list so that a search
 * keystroke lower-cases no name again: `nazwy` holds the name each entry was made from,
 * and an entry whose record's name is no longer that one is made anew.
 * @type {WeakMap<ReadonlyArray<Pozycja>, {nazwy: string[], male: string[]}>}
 */
const maleNazwy = new WeakMap();

/**
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @returns {string[]} each record's name lower-cased, by position
 */
function malymi(pozycje) {
  let m = maleNazwy.get(pozycje);
  if (!m) {
    m = { nazwy: [], male: [] };
    maleNazwy.set(pozycje, m);
  }
  const { nazwy, male } = m;
  for (let i = 0; i < pozycje.length; i++) {
    const n = pozycje[i].n;
    if (nazwy[i] !== n) {
      nazwy[i] = n;
      male[i] = n.toLowerCase();
    }
  }
  return male;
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
  const miejsca = filtrujMiejsca(pozycje, opcje, poziomy);
  /** @type {Pozycja[]} */
  const wynik = new Array(miejsca.length);
  for (let i = 0; i < miejsca.length; i++) wynik[i] = pozycje[miejsca[i]];
  return wynik;
}

/**
 * What `filtruj` keeps, as the records' positions in `pozycje`: a list of tens of
 * thousands of records is filtered at each keystroke, and positions cost the collector
 * nothing.
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @param {Omit<OpcjeZapytania, 'sort'>} opcje
 * @param {Poziomy} poziomy
 * @returns {Int32Array}
 */
export function filtrujMiejsca(pozycje, opcje, poziomy) {
  const q = przygotujSzukanie(opcje.szukaj);
  const { grupa, teren, odmiana, tylkoMoje, pokazEventy } = opcje;
  const male = q !== '' ? malymi(pozycje) : null;
  // Every step is a test of the record alone, so their order changes nothing kept; a
  // search with no other filter then reads no record at all.
  const wszystkie = grupa === 'wszystko' && teren === 'wszystko' && odmiana === 'wszystko';
  const miejsca = new Int32Array(pozycje.length);
  let ile = 0;
  for (let i = 0; i < pozycje.length; i++) {
    if (male && !male[i].includes(q)) continue;
    if (!wszystkie || !male) {
      const p = pozycje[i];
      if (grupa !== 'wszystko' && p.t !== grupa) continue;
      if (teren !== 'wszystko' && p.f !== teren) continue;
      if (odmiana !== 'wszystko' && (p.odm || 'zwykla') !== odmiana) continue;
      if (!male && p.wlasna === undefined && !przezBramke(p, pokazEventy, tylkoMoje, poziomy)) continue;
    }
    miejsca[ile++] = i;
  }
  return miejsca.subarray(0, ile);
}

/**
 * Whether a catalog record shows without a search: event items only when asked for,
 * and only what the player's level (or bananas) reaches when only theirs are asked for.
 * @param {Pozycja} p
 * @param {boolean} pokazEventy
 * @param {boolean} tylkoMoje
 * @param {Poziomy} poziomy
 */
function przezBramke(p, pokazEventy, tylkoMoje, poziomy) {
  if (!pokazEventy && p.evt !== undefined) return false;
  if (tylkoMoje) {
    if (p.ban !== undefined) return !(p.ban > poziomy.bahama);
    if (p.lvl !== undefined && p.lvl !== 0) return !(p.lvl > mojPoziom(p.f, poziomy));
  }
  return true;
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
 * Sort keys per order, one function per part of the key. The user's plants carry no
 * level: under 'lvl' they stand before every catalog record. Under 'pdh' a record with
 * neither experience nor time has no ratio (NaN) and stands after all others.
 * @type {Record<string, Array<(p: Pozycja) => number|string>>}
 */
const KLUCZE = {
  lvl: [(p) => (p.wlasna !== undefined || p.lvl === undefined ? -Infinity : p.lvl), (p) => p.n],
  nazwa: [(p) => p.n],
  czas: [(p) => p.sek],
  pdh: [(p) => -p.pd / p.sek],
};

/**
 * A new list in the chosen order; ties keep the given order. An unknown order keeps it too.
 * @param {ReadonlyArray<Pozycja>} pozycje
 * @param {string} sort
 * @returns {Pozycja[]}
 */
export function sortuj(pozycje, sort) {
  const czesci = Object.hasOwn(KLUCZE, sort) ? KLUCZE[sort] : null;
  if (!czesci) return pozycje.slice();
  // Positions sorted against one column of values per part of the key: no object or
  // array per record, which at tens of thousands of records is what the time went to
  // (the collector's, above all).
  const n = pozycje.length;
  const kolumny = czesci.map((k) => {
    const kolumna = new Array(n);
    for (let i = 0; i < n; i++) kolumna[i] = k(pozycje[i]);
    return kolumna;
  });
  const miejsca = new Array(n);
  for (let i = 0; i < n; i++) miejsca[i] = i;
  const [k0, k1] = kolumny;
  miejsca.sort(kolumny.length === 1
    ? (a, b) => porownajKlucz(k0[a], k0[b]) || a - b
    : (a, b) => porownajKlucz(k0[a], k0[b]) || porownajKlucz(k1[a], k1[b]) || a - b);
  for (let i = 0; i < n; i++) miejsca[i] = pozycje[miejsca[i]];
  return miejsca;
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
