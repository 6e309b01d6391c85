// The one rule for names: what it refuses (strict readers) and how it mends (the record,
// the typed field, the schedule), the same way for the same text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { wadaNazwy, oczyscNazwe, MAKS_NAZWY } from '../../page/nazwy.js';

// [text, the reason it is no name (null: it is one), the name it is mended to]
const PRZYPADKI = [
  ['Pszenica', null, 'Pszenica'],
  ['Żółty „groszek” <b>', null, 'Żółty „groszek” <b>'],
  ['\ud83c\udf3e Kłos', null, '\ud83c\udf3e Kłos'],
  ['right-to-left \u202E stays text', null, 'right-to-left \u202E stays text'],
  ['Roslina \udfff', 'zawiera niesparowaną połówkę znaku (U+DFFF) na miejscu 9', 'Roslina \ufffd'],
  ['Len \ud83c', 'zawiera niesparowaną połówkę znaku (U+D83C) na miejscu 5', 'Len \ufffd'],
  ['\udf3e\ud83c', 'zawiera niesparowaną połówkę znaku (U+DF3E) na miejscu 1', '\ufffd\ufffd'],
  ['a\u0000b', 'zawiera znak sterujący (U+0000) na miejscu 2', 'a b'],
  ['linia\nnowa\r\t', 'zawiera znak sterujący (U+000A) na miejscu 6', 'linia nowa  '],
  ['DEL\u007f C1\u0085', 'zawiera znak sterujący (U+007F) na miejscu 4', 'DEL  C1 '],
  ['x'.repeat(MAKS_NAZWY + 1), 'tekst ma 1001 znaków, a może mieć najwyżej 1000', 'x'.repeat(MAKS_NAZWY)],
  // The bound never leaves half a pair behind.
  [`${'x'.repeat(MAKS_NAZWY - 1)}\ud83c\udf3e`, 'tekst ma 1001 znaków, a może mieć najwyżej 1000', 'x'.repeat(MAKS_NAZWY - 1)],
];

test('a name is refused for its first fault and mended the same way every time', () => {
  for (const [tekst, wada, nazwa] of PRZYPADKI) {
    assert.equal(wadaNazwy(tekst), wada, JSON.stringify(tekst));
    const poprawiona = oczyscNazwe(tekst);
    assert.equal(poprawiona, nazwa, JSON.stringify(tekst));
    assert.equal(wadaNazwy(poprawiona), null, 'a mended name keeps the rule');
    assert.equal(oczyscNazwe(poprawiona), poprawiona, 'mending twice changes nothing more');
    // What is mended can be written as UTF-8 and read back unchanged.
    assert.equal(new TextDecoder().decode(new TextEncoder().encode(poprawiona)), poprawiona);
    assert.doesNotThrow(() => encodeURIComponent(poprawiona));
  }
  assert.equal(oczyscNazwe('Len \ud83c\udf3e', 5), 'Len ', 'a smaller bound, as the schedule has');
});
