// How the page's modules are named and introduced: a name says what the module holds, so
// no two share one (a folder's index.js speaks for its folder), and the opening comment
// says what it is for rather than listing its exports, which such lists soon stop matching.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, basename } from 'node:path';

const STRONA = join(import.meta.dirname, '../../page');

/** The page's modules; page/build holds the build's tools, which are no part of the page. */
function moduly(katalog = STRONA) {
  return readdirSync(katalog, { withFileTypes: true }).flatMap((w) => {
    const sciezka = join(katalog, w.name);
    if (w.isDirectory()) return sciezka === join(STRONA, 'build') ? [] : moduly(sciezka);
    return w.name.endsWith('.js') ? [sciezka] : [];
  });
}

test('no two page modules share a name, and none opens with a list of its exports', () => {
  /** @type {Map<string, string[]>} */
  const wgNazwy = new Map();
  for (const m of moduly()) {
    const nazwa = basename(m);
    if (nazwa !== 'index.js') wgNazwy.set(nazwa, [...(wgNazwy.get(nazwa) ?? []), m.slice(STRONA.length + 1)]);
    assert.doesNotMatch(readFileSync(m, 'utf8'), /^\/\/ Exports:/m, m);
  }
  const powtorzone = [...wgNazwy.values()].filter((l) => l.length > 1);
  assert.deepEqual(powtorzone, []);
});
