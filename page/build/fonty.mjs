// The page's three font families, embedded as WOFF2 data URLs. Each face's latin and
// latin-ext files are cut down at build time to the characters the page and its catalog
// use (plus a fixed set any Polish text needs), and each rule's unicode-range names
// exactly the characters its file holds: any other character (a Cyrillic letter in an
// imported catalog's name, say) goes to the next font of the family list instead of
// drawing as a missing-glyph box. The cut files are kept in a cache keyed by what
// made them, so a build that changes nothing here runs no subsetter.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';

export const ZAKRESY = {
  latin: 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD',
  'latin-ext': 'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C4, U+2113, U+2C60-2C7F, U+A720-A7FF',
};

/**
 * What goes into the page, in rule order. A variable file covers a weight range with one
 * file, so each of its subsets is one rule whose font-weight is the range the page uses
 * (Fraunces only at 700, Plex Sans at 400-600). Plex Mono has a static file per weight,
 * hence a rule per weight. Only the latin and latin-ext files are used: the page is
 * Polish, and the other scripts fall back to the system's fonts.
 */
export const RODZINY = [
  {
    rodzina: 'Fraunces', pakiet: '@fontsource-variable/fraunces',
    wagi: [{ waga: '700', plik: (s) => `fraunces-${s}-wght-normal.woff2` }],
    podzbiory: ['latin-ext', 'latin'],
  },
  {
    rodzina: 'IBM Plex Mono', pakiet: '@fontsource/ibm-plex-mono',
    wagi: ['400', '600'].map((w) => ({ waga: w, plik: (s) => `ibm-plex-mono-${s}-${w}-normal.woff2` })),
    podzbiory: ['latin-ext', 'latin'],
  },
  {
    rodzina: 'IBM Plex Sans', pakiet: '@fontsource-variable/ibm-plex-sans', rozciagniecie: '100%',
    wagi: [{ waga: '400 600', plik: (s) => `ibm-plex-sans-${s}-wght-normal.woff2` }],
    podzbiory: ['latin-ext', 'latin'],
  },
];

export const POLSKIE = 'ąćęłńóśźżĄĆĘŁŃÓŚŹŻ';

// Whatever the scan finds, these are always kept: printable ASCII, the Polish letters,
// the spaces and marks Polish number and date formatting writes, and the usual
// typography. Other Latin-1 letters come in only when the page or its catalog uses
// them; in a name the player typed they draw in the next font of the family list.
const STALE_ZNAKI = [
  [0x20, 0x7e],
  ...[...'\u00a0\u00a9\u00ab\u00b0\u00b7\u00bb\u00d7'].map((z) => z.codePointAt(0)),
  ...[...POLSKIE].map((z) => z.codePointAt(0)),
  ...[...'\u2009\u202f\u2007\u2013\u2014\u2018\u2019\u201a\u201c\u201d\u201e\u2022\u2026\u00b7\u2212\u20ac\u2122'].map((z) => z.codePointAt(0)),
];

const KORZEN = resolve(import.meta.dirname, '../..');
const PYTHON = '/usr/bin/python3';  // Debian's, where python3-fonttools lives
const SKRYPT = join(import.meta.dirname, 'podzbior-fontow.py');
const require = createRequire(import.meta.url);

/** @param {string} pakiet */
function katalogPakietu(pakiet) {
  return join(dirname(require.resolve(`${pakiet}/package.json`)), 'files');
}

/**
 * The code points of a unicode-range text.
 * @param {string} zakres
 * @returns {Set<number>}
 */
export function punktyZakresu(zakres) {
  const wynik = new Set();
  for (const czesc of zakres.split(',')) {
    const m = /^\s*U\+([0-9A-F]+)(?:-([0-9A-F]+))?\s*$/i.exec(czesc);
    if (!m) throw new Error(`unicode-range: nie rozumiem "${czesc}"`);
    const od = parseInt(m[1], 16), doo = m[2] ? parseInt(m[2], 16) : od;
    for (let p = od; p <= doo; p++) wynik.add(p);
  }
  return wynik;
}

/**
 * A unicode-range text naming exactly the given code points, runs joined.
 * @param {Iterable<number>} punkty
 */
export function zakresPunktow(punkty) {
  const s = [...new Set(punkty)].sort((a, b) => a - b);
  const hex = (p) => p.toString(16).toUpperCase().padStart(4, '0');
  const czesci = [];
  for (let i = 0; i < s.length;) {
    let k = i;
    while (k + 1 < s.length && s[k + 1] === s[k] + 1) k++;
    czesci.push(k > i ? `U+${hex(s[i])}-${hex(s[k])}` : `U+${hex(s[i])}`);
    i = k + 1;
  }
  return czesci.join(', ');
}

/**
 * Every character of the texts, with the escapes of JS ("\u2026", "\u{1F514}"), CSS
 * ("\25BE") and HTML ("&#8230;", "&#x2026;") read as the characters they stand for.
 * @param {Iterable<string>} teksty
 * @returns {Set<number>}
 */
export function znakiTekstow(teksty) {
  const wynik = new Set();
  const dodaj = (p) => { if (Number.isInteger(p) && p >= 0x20 && p <= 0x10ffff) wynik.add(p); };
  for (const t of teksty) {
    for (const z of t) dodaj(z.codePointAt(0));
    for (const m of t.matchAll(/\\u\{([0-9a-fA-F]{1,6})\}|\\u([0-9a-fA-F]{4})|\\([0-9a-fA-F]{2,6})(?![0-9a-fA-F])|&#x([0-9a-fA-F]+);|&#(\d+);/g)) {
      dodaj(m[5] ? Number(m[5]) : parseInt(m[1] ?? m[2] ?? m[3] ?? m[4], 16));
    }
  }
  return wynik;
}

/** The page's own sources: every text it can show is written in one of them. */
export function zrodlaStrony() {
  const teksty = [];
  const przejdz = (kat) => {
    for (const w of readdirSync(kat, { withFileTypes: true })) {
      const sciezka = join(kat, w.name);
      if (w.isDirectory()) { if (w.name !== 'build') przejdz(sciezka); }
      else if (/\.(js|html|css)$/.test(w.name)) teksty.push(readFileSync(sciezka, 'utf8'));
    }
  };
  przejdz(join(KORZEN, 'page'));
  return teksty;
}

/**
 * The characters the fonts must hold: the fixed set, the page's sources and the catalog.
 * @param {{katalog?: unknown, zrodla?: string[]}} [o]
 * @returns {Set<number>}
 */
export function znakiStrony({ katalog, zrodla = zrodlaStrony() } = {}) {
  const wynik = znakiTekstow([...zrodla, katalog === undefined ? '' : JSON.stringify(katalog)]);
  for (const z of STALE_ZNAKI) {
    if (Array.isArray(z)) for (let p = z[0]; p <= z[1]; p++) wynik.add(p);
    else wynik.add(z);
  }
  return wynik;
}

/**
 * Cuts the files (one call of the subsetter for all that are not cached yet).
 * @param {{zrodlo: string, znaki: number[]}[]} zadania
 * @param {string} pamiec cache folder
 * @returns {{dane: Buffer, punkty: number[]}[]}
 */
function potnij(zadania, pamiec) {
  mkdirSync(pamiec, { recursive: true });
  const skrypt = readFileSync(SKRYPT);
  const klucze = zadania.map((z) => createHash('sha256')
    .update(skrypt).update('\0').update(readFileSync(z.zrodlo)).update('\0').update(z.znaki.join(','))
    .digest('hex').slice(0, 32));
  const brak = zadania.map((z, i) => ({ ...z, klucz: klucze[i] })).filter((z) => !existsSync(join(pamiec, `${z.klucz}.json`)));
  if (brak.length > 0) {
    const tymczasowe = brak.map((z) => join(pamiec, `${z.klucz}.${process.pid}.woff2`));
    let wyj;
    try {
      wyj = execFileSync(PYTHON, [SKRYPT], {
        input: JSON.stringify(brak.map((z, i) => ({ zrodlo: z.zrodlo, cel: tymczasowe[i], znaki: z.znaki }))),
        encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'], maxBuffer: 1 << 24,
      });
    } catch (e) {
      const err = /** @type {any} */ (e);
      throw new Error(`fonts: the subsetter failed (is python3-fonttools installed?): ${String(err.stderr || err.message).trim().split('\n').slice(-3).join(' / ')}`);
    }
    const punkty = JSON.parse(wyj);
    // The data first, its note last: a note on disk means its file is whole.
    brak.forEach((z, i) => {
      renameSync(tymczasowe[i], join(pamiec, `${z.klucz}.woff2`));
      writeFileSync(join(pamiec, `${z.klucz}.json`), JSON.stringify(punkty[i]));
    });
  }
  return klucze.map((k) => ({
    dane: readFileSync(join(pamiec, `${k}.woff2`)),
    punkty: JSON.parse(readFileSync(join(pamiec, `${k}.json`), 'utf8')),
  }));
}

/**
 * The second style element's text: a font-face rule per family, weight and subset, each
 * file holding only the wanted characters of its own range.
 * @param {{znaki?: Set<number>, pamiec?: string}} [o]
 */
export function regulyFontow({ znaki = znakiStrony(), pamiec = join(KORZEN, 'node_modules/.cache/agrolik-fonty') } = {}) {
  const latin = punktyZakresu(ZAKRESY.latin);
  /** @param {string} s */
  const doPodzbioru = (s) => {
    const zakres = punktyZakresu(ZAKRESY[s]);
    // The few code points both ranges name go to latin only, so no two rules overlap.
    return [...znaki].filter((p) => zakres.has(p) && (s === 'latin' || !latin.has(p))).sort((a, b) => a - b);
  };
  const pozycje = [];
  for (const r of RODZINY) {
    for (const w of r.wagi) {
      for (const s of r.podzbiory) pozycje.push({ r, w, zrodlo: join(katalogPakietu(r.pakiet), w.plik(s)), znaki: doPodzbioru(s) });
    }
  }
  const pliki = potnij(pozycje, pamiec);
  const reguly = [];
  pozycje.forEach(({ r, w }, i) => {
    const { dane, punkty } = pliki[i];
    if (punkty.length === 0) return;
    reguly.push(
      '@font-face{' +
      `font-family:"${r.rodzina}";font-style:normal;font-display:swap;font-weight:${w.waga};` +
      (r.rozciagniecie ? `font-stretch:${r.rozciagniecie};` : '') +
      `src:url(data:font/woff2;base64,${dane.toString('base64')}) format("woff2");` +
      `unicode-range:${zakresPunktow(punkty)};}`,
    );
  });
  return reguly.join('\n');
}
