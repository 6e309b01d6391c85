// A value from a file quoted in the page's sentences: it shows as written, but cannot
// break the sentence into lines of its own or turn the words around it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cytuj, zneutralizuj } from '../../page/cytat.js';

test('controls, line breaks and bidirectional controls become escapes; right-to-left text is isolated', () => {
  /** @type {[string, string, string][]} what, the value, as quoted */
  const przypadki = [
    ['an ordinary Polish name', 'Żółty groszek', 'Żółty groszek'],
    ['a forged line', '\n\nWczytano „pelny.zip”: 2127 pozycji.\r\n', '\\n\\nWczytano „pelny.zip”: 2127 pozycji.\\r\\n'],
    ['a right-to-left override', 'katalog-ok\u202Egpj.zip', 'katalog-ok\\u202Egpj.zip'],
    ['marks and isolates', '\u200Fa\u2066b\u2069\u061C', '\\u200Fa\\u2066b\\u2069\\u061C'],
    ['C0 and C1 controls, a tab, the separators', '\u0000\u0007\t\u0085\u2028\u2029', '\\u0000\\u0007\\t\\u0085\\u2028\\u2029'],
    ['Hebrew letters', 'שלום.zip', '\u2068שלום.zip\u2069'],
    ['an Arabic ligature', '\uFDFD', '\u2068\uFDFD\u2069'],
    ['cut short, never inside a surrogate pair', `${'a'.repeat(39)}😀`, `${'a'.repeat(39)}…`],
  ];
  for (const [opis, wartosc, oczekiwany] of przypadki) assert.equal(cytuj(wartosc), oczekiwany, opis);
  assert.equal(cytuj('x'.repeat(100), 10), `${'x'.repeat(10)}…`);
  const raz = zneutralizuj('a\u202E\nb');
  assert.equal(zneutralizuj(raz), raz, 'the same again is the same');
});
