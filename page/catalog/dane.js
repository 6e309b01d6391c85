// The catalog and its vocabularies.

/** @typedef {import('../typy.js').Pozycja} Pozycja */

/**
 * @typedef {object} MetaKatalogu
 * @property {number} klient
 * @property {string} katalog
 * @property {string} zrodlo
 */

/**
 * The catalog. One object for the life of the page; `ustawDane` fills its members, so
 * every module that imported it sees the data without re-importing.
 * @type {{meta: MetaKatalogu, pozycje: Pozycja[]}}
 */
export const DANE = {
  meta: { klient: 0, katalog: '', zrodlo: '' },
  pozycje: [],
};

/**
 * Takes the catalog as read from the page and normalises it in place: the full-moon
 * factories are stored under 'pelnia' but are one area with 'mroczna' everywhere in the
 * page. Records keep their places; the stored order is not re-sorted.
 * @param {{meta: MetaKatalogu, pozycje: Pozycja[]}} surowe
 */
export function ustawDane(surowe) {
  DANE.meta = surowe.meta;
  DANE.pozycje = surowe.pozycje;
  for (const p of DANE.pozycje) {
    if (p.f === 'pelnia') p.f = 'mroczna';
  }
}

/** @type {ReadonlyArray<readonly [string, string]>} */
export const GRUPY = [
  ['wszystko', 'Wszystko'],
  ['uprawy', 'Uprawy'],
  ['drzewa', 'Drzewa'],
  ['zagrody', 'Zagrody'],
  ['fabryki', 'Fabryki'],
  ['mlyn', 'Młyn'],
];

/** @type {ReadonlyArray<readonly [string, string]>} */
export const TERENY = [
  ['wszystko', 'Wszystkie'],
  ['glowna', 'Farma Główna'],
  ['bahama', 'Bahamarama'],
  ['mroczna', 'Strefa Pełni'],
];

/** @type {ReadonlyArray<readonly [string, string]>} */
export const ODMIANY = [
  ['wszystko', 'Wszystkie'],
  ['zwykla', 'Zwykłe'],
  ['kolorowa', 'Kolorowe'],
  ['neonowa', 'Neonowe'],
  ['specjalna', 'Specjalne'],
];

/** @type {Readonly<Record<string, string>>} */
export const NAZWY_TERENU = {
  glowna: 'Farma Główna',
  bahama: 'Bahamarama',
  mroczna: 'Strefa Pełni',
  pelnia: 'Strefa Pełni',
};
