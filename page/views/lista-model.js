// The catalog list as data: what each line of the list says, computed without a
// document so that it can be checked on its own.

import { formaPozycjiLicznika } from '../liczebniki.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */

export const TEKST_PUSTEJ_LISTY =
  'Nic nie pasuje do tych filtrów. Spróbuj zmienić kategorię, teren albo odznaczyć „tylko dostępne”.';

/**
 * @param {number} n number of rows
 * @param {boolean} grupowanie whether the list is grouped (the level order)
 */
export function tekstLicznika(n, grupowanie) {
  return `${n} ${formaPozycjiLicznika(n)}` + (grupowanie ? '' : ' · ranking od najlepszej');
}

/**
 * Level cell of a row: [text, title].
 * @param {Pozycja} p
 * @returns {[string, string]}
 */
export function komorkaPoziomu(p) {
  if (p.swi !== undefined && p.swi !== null && p.swi !== '') return [String(p.swi), 'Świątynia'];
  if (typeof p.ban === 'number') return [`${p.ban}\u{1F34C}`, 'złote banany'];
  if (typeof p.lvl === 'number' && p.lvl !== 0) return [String(p.lvl), 'poziom'];
  return ['\u2014', 'poziom'];
}

/** @type {Readonly<Record<string, string>>} */
export const NAZWY_ODMIANY = { kolorowa: 'kolor', neonowa: 'neon', specjalna: 'specjalna' };

/**
 * @typedef {object} OpcjeListy
 * @property {boolean} grupowanie  rows grouped under headers (order 'lvl')
 * @property {boolean} pokazTeren  all areas shown, so headers and tags name the area
 * @property {(t: string) => string} etykietaGrupy category label
 * @property {(f: string) => string} nazwaTerenu area name
 * @property {((p: Pozycja) => string) | null} [naglowek] headings of a ranking that is made
 *   in parts (the planner's, one per farm): a header wherever the text changes; the
 *   category grouping is then off
 */

/**
 * One entry per line of the list below the count line: a group header or a row.
 * @typedef {{naglowek: string} | {p: Pozycja, teren: string|null, odmiana: string|null}} WpisListy
 */

/**
 * The lines of the list without an object per line, for lists of tens of thousands of
 * records redrawn at each keystroke: the visible records (`miejsca`, their positions in
 * the records, or null for all of them) and the lines where a header stands before one
 * (`naglowki`, in order, with their `teksty`); `ile` lines in all. Every other line is
 * the next record's, so a line's record and its offset follow from the headers above it.
 * @typedef {{miejsca: ArrayLike<number>|null, ile: number, naglowki: number[], teksty: string[]}} UkladListy
 */

/**
 * @param {ReadonlyArray<Pozycja>} pozycje the records
 * @param {ArrayLike<number>|null} miejsca positions in `pozycje` of the visible records, in
 *   order; null: all of them
 * @param {OpcjeListy} o
 * @returns {UkladListy}
 */
export function ukladListy(pozycje, miejsca, o) {
  const n = miejsca ? miejsca.length : pozycje.length;
  /** @type {number[]} */
  const naglowki = [];
  /** @type {string[]} */
  const teksty = [];
  if (o.naglowek || o.grupowanie) {
    /** @type {string|null} */
    let poprzedni = null;
    /** @type {string|undefined} */
    let poprzT;
    /** @type {string|undefined} */
    let poprzF;
    for (let i = 0; i < n; i++) {
      const p = pozycje[miejsca ? miejsca[i] : i];
      let nowy = false;
      let tekst = '';
      if (o.naglowek) {
        tekst = o.naglowek(p);
        nowy = tekst !== poprzedni;
        poprzedni = tekst;
      } else {
        // A new group where the category (or, with every area shown, the area) changes.
        nowy = i === 0 || p.t !== poprzT || (o.pokazTeren && p.f !== poprzF);
        if (nowy) tekst = o.etykietaGrupy(p.t) + (o.pokazTeren ? ' · ' + o.nazwaTerenu(p.f) : '');
        poprzT = p.t;
        poprzF = p.f;
      }
      if (nowy) {
        naglowki.push(i + naglowki.length);
        teksty.push(tekst);
      }
    }
  }
  return { miejsca, ile: n + naglowki.length, naglowki, teksty };
}

/**
 * How many headers stand on lines before line k.
 * @param {UkladListy} u
 * @param {number} k
 */
export function naglowkowPrzed(u, k) {
  const t = u.naglowki;
  let lo = 0, hi = t.length;
  while (lo < hi) {
    const s = (lo + hi) >>> 1;
    if (t[s] < k) lo = s + 1;
    else hi = s;
  }
  return lo;
}

/**
 * Line k of a layout as an entry of the list.
 * @param {ReadonlyArray<Pozycja>} pozycje the records the layout was made of
 * @param {OpcjeListy} o
 * @param {UkladListy} u
 * @param {number} k
 * @returns {WpisListy}
 */
export function wpisUkladu(pozycje, o, u, k) {
  const h = naglowkowPrzed(u, k);
  if (u.naglowki[h] === k) return { naglowek: u.teksty[h] };
  const p = pozycje[u.miejsca ? u.miejsca[k - h] : k - h];
  let teren = null;
  if (!o.grupowanie) teren = o.etykietaGrupy(p.t) + ' · ' + o.nazwaTerenu(p.f);
  else if (o.pokazTeren) teren = o.nazwaTerenu(p.f);
  const odmiana = p.odm ? (NAZWY_ODMIANY[p.odm] ?? p.odm) : null;
  return { p, teren, odmiana };
}

/**
 * Offset of line k from the first line, every header `naglowek` and every row `wiersz` high.
 * @param {UkladListy} u
 * @param {number} k
 * @param {number} naglowek
 * @param {number} wiersz
 */
export function przesuniecieLinii(u, k, naglowek, wiersz) {
  const h = naglowkowPrzed(u, k);
  return h * naglowek + (k - h) * wiersz;
}

/**
 * @param {ReadonlyArray<Pozycja>} w the visible records in order
 * @param {OpcjeListy} o
 * @returns {WpisListy[]}
 */
export function wpisyListy(w, o) {
  const u = ukladListy(w, null, o);
  return Array.from({ length: u.ile }, (_, k) => wpisUkladu(w, o, u, k));
}

/**
 * Which entries to build at once so that the part of the list in view (plus a margin)
 * is real, given estimated heights for the entries not yet laid out.
 * @param {ReadonlyArray<number>} wysokosci estimated height of each entry
 * @param {number} poczatek offset of the first entry inside the list
 * @param {number} gora scroll offset
 * @param {number} widok visible height
 * @param {number} zapas margin above and below the view
 * @returns {{a: number, b: number}} entries [a, b) are built now
 */
export function oknoListy(wysokosci, poczatek, gora, widok, zapas) {
  const przed = [0];
  for (const h of wysokosci) przed.push(przed[przed.length - 1] + h);
  return oknoWgPrzesuniec((k) => przed[k], wysokosci.length, poczatek, gora, widok, zapas);
}

/**
 * The same window from the entries' offsets, found by halving, so that a list of tens
 * of thousands of entries costs no walk through them at each scroll event.
 * @param {(k: number) => number} przed offset of entry k from the first (k up to n)
 * @param {number} n number of entries
 * @param {number} poczatek
 * @param {number} gora
 * @param {number} widok
 * @param {number} zapas
 * @returns {{a: number, b: number}}
 */
export function oknoWgPrzesuniec(przed, n, poczatek, gora, widok, zapas) {
  // A shorter list than before: the browser will pull the scroll back, so build what
  // will then be in view.
  const g = Math.max(0, Math.min(gora, poczatek + przed(n) - widok));
  // The first entry whose end reaches the margin above the view, and the first after it
  // that starts below the margin under the view.
  const a = pierwszy(1, n + 1, (k) => poczatek + przed(k) >= g - zapas) - 1;
  const b = pierwszy(a, n, (k) => poczatek + przed(k) >= g + widok + zapas);
  return { a, b };
}

/**
 * The first k in [od, do) for which `warunek(k)` holds, or `do`; it holds from some k on.
 * @param {number} od @param {number} do_ @param {(k: number) => boolean} warunek
 */
function pierwszy(od, do_, warunek) {
  let lo = od, hi = do_;
  while (lo < hi) {
    const s = (lo + hi) >>> 1;
    if (warunek(s)) hi = s;
    else lo = s + 1;
  }
  return lo;
}

/** @type {Readonly<Record<string, string>>} */
const NAZWY_KOLEJNOSCI = { nazwa: 'alfabetycznie', pdh: 'najwięcej PD/godz.', czas: 'najkrótszy czas' };

/**
 * What the filters hidden behind the "Filtry" button hold, in a few words: the chosen
 * category, area and variety, an order other than the level one, the two boxes and
 * the planner when it is on.
 * @param {{grupa: string, teren: string, odmiana: string, sort: string, tylkoMoje: boolean, pokazEventy: boolean, planer?: string|null}} s
 * @param {{grupy: ReadonlyArray<readonly [string, string]>, tereny: ReadonlyArray<readonly [string, string]>, odmiany: ReadonlyArray<readonly [string, string]>}} slowniki
 */
export function podsumowanieFiltrow(s, slowniki) {
  /** @param {ReadonlyArray<readonly [string, string]>} tabela @param {string} id */
  const etykieta = (tabela, id) => tabela.find(([k]) => k === id)?.[1] ?? id;
  const czesci = [];
  if (s.grupa !== 'wszystko') czesci.push(etykieta(slowniki.grupy, s.grupa));
  if (s.teren !== 'wszystko') czesci.push(etykieta(slowniki.tereny, s.teren));
  if (s.odmiana !== 'wszystko') czesci.push(etykieta(slowniki.odmiany, s.odmiana));
  if (s.sort !== 'lvl') czesci.push(NAZWY_KOLEJNOSCI[s.sort] ?? s.sort);
  if (s.tylkoMoje) czesci.push('dostępne');
  if (s.pokazEventy) czesci.push('z eventowymi');
  // The planner leads: the button is narrow, and its goal and time matter most then.
  if (s.planer) czesci.unshift(s.planer);
  return czesci.length ? czesci.join(' · ') : 'wszystkie pozycje';
}
