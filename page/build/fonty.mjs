// The page's three font families, embedded as WOFF2 data URLs, one font-face rule per
// weight and subset so the webview decodes only the subsets the text on screen needs.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

export const ZAKRESY = {
  latin: 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD',
  'latin-ext': 'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C4, U+2113, U+2C60-2C7F, U+A720-A7FF',
  vietnamese: 'U+0102-0103, U+0110-0111, U+0128-0129, U+0168-0169, U+01A0-01A1, U+01AF-01B0, U+0300-0301, U+0303-0304, U+0308-0309, U+0323, U+0329, U+1EA0-1EF9, U+20AB',
  cyrillic: 'U+0301, U+0400-045F, U+0490-0491, U+04B0-04B1, U+2116',
  'cyrillic-ext': 'U+0460-052F, U+1C80-1C8A, U+20B4, U+2DE0-2DFF, U+A640-A69F, U+FE2E-FE2F',
  greek: 'U+0370-0377, U+037A-037F, U+0384-038A, U+038C, U+038E-03A1, U+03A3-03FF',
};

/**
 * What goes into the page, in rule order. A variable file covers a weight range with one
 * file, so each of its subsets is one rule whose font-weight is the range the page uses
 * (Fraunces only at 700, Plex Sans at 400-600): repeating the rule per weight would
 * repeat the same data URL and triple those bytes for no gain. Plex Mono has a static
 * file per weight, hence a rule per weight.
 */
export const RODZINY = [
  {
    rodzina: 'Fraunces', pakiet: '@fontsource-variable/fraunces',
    wagi: [{ waga: '700', plik: (s) => `fraunces-${s}-wght-normal.woff2` }],
    podzbiory: ['vietnamese', 'latin-ext', 'latin'],
  },
  {
    rodzina: 'IBM Plex Mono', pakiet: '@fontsource/ibm-plex-mono',
    wagi: ['400', '600'].map((w) => ({ waga: w, plik: (s) => `ibm-plex-mono-${s}-${w}-normal.woff2` })),
    podzbiory: ['cyrillic-ext', 'cyrillic', 'vietnamese', 'latin-ext', 'latin'],
  },
  {
    rodzina: 'IBM Plex Sans', pakiet: '@fontsource-variable/ibm-plex-sans', rozciagniecie: '100%',
    wagi: [{ waga: '400 600', plik: (s) => `ibm-plex-sans-${s}-wght-normal.woff2` }],
    podzbiory: ['cyrillic-ext', 'cyrillic', 'greek', 'vietnamese', 'latin-ext', 'latin'],
  },
];

const require = createRequire(import.meta.url);

/** @param {string} pakiet */
function katalogPakietu(pakiet) {
  return join(dirname(require.resolve(`${pakiet}/package.json`)), 'files');
}

/** The second style element's text: every font-face rule, in family, weight, subset order. */
export function regulyFontow() {
  const reguly = [];
  for (const r of RODZINY) {
    const kat = katalogPakietu(r.pakiet);
    for (const w of r.wagi) {
      for (const s of r.podzbiory) {
        const dane = readFileSync(join(kat, w.plik(s))).toString('base64');
        reguly.push(
          '@font-face{' +
          `font-family:"${r.rodzina}";font-style:normal;font-display:swap;font-weight:${w.waga};` +
          (r.rozciagniecie ? `font-stretch:${r.rozciagniecie};` : '') +
          `src:url(data:font/woff2;base64,${dane}) format("woff2");` +
          `unicode-range:${ZAKRESY[s]};}`,
        );
      }
    }
  }
  return reguly.join('\n');
}
