// The page's fonts cut to the characters it uses: no Polish letter and no character the
// page draws may be lost, and each rule's unicode-range names exactly what its file
// holds, so any other character falls back to the next font instead of a missing glyph.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import {
  POLSKIE, RODZINY, punktyZakresu, zakresPunktow, znakiTekstow, znakiStrony, zrodlaStrony, regulyFontow,
} from '../../page/build/fonty.mjs';

const KORZEN = join(import.meta.dirname, '../..');
const require = createRequire(import.meta.url);

/** The code points each font file maps, read by fontTools. @param {string[]} pliki */
function cmapy(pliki) {
  const wyj = execFileSync('/usr/bin/python3', ['-c', `
import json, sys
from fontTools.ttLib import TTFont
print(json.dumps([sorted(TTFont(p).getBestCmap().keys()) for p in sys.argv[1:]]))`, ...pliki], { encoding: 'utf8' });
  return JSON.parse(wyj).map((l) => new Set(l));
}

test('unicode-range texts: read and written back, runs joined', () => {
  const punkty = punktyZakresu('U+0041-0043, U+0105, U+00d3');
  assert.deepEqual([...punkty].sort((a, b) => a - b), [0x41, 0x42, 0x43, 0xd3, 0x105]);
  assert.equal(zakresPunktow([0x105, 0x41, 0x42, 0x43, 0xd3, 0x42]), 'U+0041-0043, U+00D3, U+0105');
  assert.throws(() => punktyZakresu('U+XYZ'));
});

test('characters written as escapes count as the characters themselves', () => {
  const przypadki = [
    ['\'\\u2026\'', 0x2026], ['"\\u{1F514}"', 0x1f514], ['content:"\\25BE"', 0x25be],
    ['&#8222;', 0x201e], ['&#x201D;', 0x201d], ['ż', 0x17c],
  ];
  for (const [tekst, punkt] of przypadki) assert.ok(znakiTekstow([tekst]).has(punkt), tekst);
});

test('every face keeps the Polish letters and every character the page draws, and names no other', () => {
  const katalog = JSON.parse(readFileSync(join(KORZEN, 'assets/catalog/katalog.json'), 'utf8'));
  const reguly = regulyFontow({ znaki: znakiStrony({ katalog }) });
  const tmp = mkdtempSync(join(tmpdir(), 'agrolik-fonty-'));
  try {
    const wpisy = [...reguly.matchAll(/font-family:"([^"]+)";[^}]*font-weight:([^;]+);[^}]*base64,([^)]+)\)[^}]*unicode-range:([^;]+);/g)]
      .map((m, i) => {
        const plik = join(tmp, `${i}.woff2`);
        writeFileSync(plik, Buffer.from(m[3], 'base64'));
        return { twarz: `${m[1]} ${m[2]}`, plik, zakres: punktyZakresu(m[4]) };
      });
    const mapy = cmapy(wpisy.map((w) => w.plik));
    wpisy.forEach((w, i) => assert.deepEqual([...mapy[i]].sort(), [...w.zakres].sort(), `${w.twarz}: range and file agree`));

    const rysowane = znakiTekstow([...zrodlaStrony(), JSON.stringify(katalog)]);
    for (const r of RODZINY) {
      for (const w of r.wagi) {
        const twarz = `${r.rodzina} ${w.waga}`;
        const ma = new Set(wpisy.filter((x) => x.twarz === twarz).flatMap((x) => [...x.zakres]));
        for (const z of POLSKIE) assert.ok(ma.has(z.codePointAt(0)), `${twarz} lost "${z}"`);
        // What the whole face could draw of the page's characters, the cut one draws too.
        const kat = join(dirname(require.resolve(`${r.pakiet}/package.json`)), 'files');
        const cale = cmapy(['latin', 'latin-ext'].map((s) => join(kat, w.plik(s))));
        const zgubione = [...rysowane].filter((p) => cale.some((c) => c.has(p)) && !ma.has(p));
        assert.deepEqual(zgubione.map((p) => String.fromCodePoint(p)), [], `${twarz} lost characters the page draws`);
        assert.ok(!ma.has(0x416), `${twarz}: a Cyrillic letter must fall back to the next font`);
      }
    }
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
});
