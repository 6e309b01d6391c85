// The catalog list as data: what each line of the list says, computed without a
// document so that it can be checked on its own.

/** @typedef {import('../typy.js').Pozycja} Pozycja */

export const TEKST_PUSTEJ_LISTY =
  'Nic nie pasuje do tych filtrów. Spróbuj zmienić kategorię, teren albo odznaczyć „tylko dostępne”.';

/**
 * The noun after the row count: "pozycje" only for 2 to 4; every count from 5 up,
 * 22 to 24 included, reads "pozycji".
 * @param {number} n
 */
export function formaPozycji(n) {
  if (n === 1) return 'pozycja';
  if (n >= 2 && n <= 4) return 'pozycje';
  return 'pozycji';
}

/**
 * @param {number} n number of rows
 * @param {boolean} grupowanie whether the list is grouped (the level order)
 */
export function tekstLicznika(n, grupowanie) {
  return `${n} ${formaPozycji(n)}` + (grupowanie ? '' : ' · ranking od najlepszej');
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
 * @param {ReadonlyArray<Pozycja>} w the visible records in order
 * @param {OpcjeListy} o
 * @returns {WpisListy[]}
 */
export function wpisyListy(w, o) {
  /** @type {WpisListy[]} */
  const wpisy = [];
  let poprzedni = null;
  for (const p of w) {
    if (o.naglowek) {
      const tekst = o.naglowek(p);
      if (tekst !== poprzedni) {
        wpisy.push({ naglowek: tekst });
        poprzedni = tekst;
      }
    } else if (o.grupowanie) {
      const klucz = o.pokazTeren ? p.t + '|' + p.f : p.t;
      if (klucz !== poprzedni) {
        wpisy.push({ naglowek: o.etykietaGrupy(p.t) + (o.pokazTeren ? ' · ' + o.nazwaTerenu(p.f) : '') });
        poprzedni = klucz;
      }
    }
    let teren = null;
    if (!o.grupowanie) teren = o.etykietaGrupy(p.t) + ' · ' + o.nazwaTerenu(p.f);
    else if (o.pokazTeren) teren = o.nazwaTerenu(p.f);
    const odmiana = p.odm ? (NAZWY_ODMIANY[p.odm] ?? p.odm) : null;
    wpisy.push({ p, teren, odmiana });
  }
  return wpisy;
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
  const n = wysokosci.length;
  let razem = poczatek;
  for (const h of wysokosci) razem += h;
  // A shorter list than before: the browser will pull the scroll back, so build what
  // will then be in view.
  const g = Math.max(0, Math.min(gora, razem - widok));
  let y = poczatek;
  let a = 0;
  while (a < n && y + wysokosci[a] < g - zapas) y += wysokosci[a++];
  let b = a;
  while (b < n && y < g + widok + zapas) y += wysokosci[b++];
  return { a, b };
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
