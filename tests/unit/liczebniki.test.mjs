import { test } from 'node:test';
import assert from 'node:assert/strict';
import { forma, liczebnik, formaPozycjiLicznika } from '../../page/liczebniki.js';
import { tekstLicznika } from '../../page/views/lista-model.js';

test('plural forms follow the Polish rule; the count line keeps its own wording', () => {
  // n, the general rule, the count line's noun
  const przypadki = [
    [0, '0 pozycji', 'pozycji'], [1, '1 pozycja', 'pozycja'], [2, '2 pozycje', 'pozycje'],
    [4, '4 pozycje', 'pozycje'], [5, '5 pozycji', 'pozycji'], [12, '12 pozycji', 'pozycji'],
    [21, '21 pozycji', 'pozycji'], [22, '22 pozycje', 'pozycji'], [25, '25 pozycji', 'pozycji'],
    [102, '102 pozycje', 'pozycji'], [112, '112 pozycji', 'pozycji'], [122, '122 pozycje', 'pozycji'],
  ];
  for (const [n, ogolnie, licznik] of przypadki) {
    assert.equal(liczebnik(n, 'pozycja', 'pozycje', 'pozycji'), ogolnie, `n=${n}`);
    assert.equal(formaPozycjiLicznika(n), licznik, `count line, n=${n}`);
  }
  assert.equal(tekstLicznika(22, true), '22 pozycji');
  assert.equal(liczebnik(22500003, 'błąd', 'błędy', 'błędów'), '22\u00a0500\u00a0003 błędy');
  assert.equal(forma(1.5, 'plik', 'pliki', 'plików'), 'plików');
});
