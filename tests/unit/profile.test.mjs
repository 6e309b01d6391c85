// Deleting a profile: which one is active afterwards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { usunProfil } from '../../page/store/profile.js';

const lista = (...nazwy) => nazwy.map((nazwa) => ({ nazwa, lvlG: 1, lvlB: 0, runy: {} }));

// [profiles, active before, deleted index, names left, active name after]
const PRZYPADKI = [
  ['one before the active one: the same profile stays active', ['A', 'B', 'C'], 1, 0, ['B', 'C'], 'B'],
  ['the active one in the middle: the next takes over', ['A', 'B', 'C'], 1, 1, ['A', 'C'], 'C'],
  ['the active one at the end: the new last takes over', ['A', 'B', 'C'], 2, 2, ['A', 'B'], 'B'],
  ['one after the active one', ['A', 'B', 'C'], 0, 2, ['A', 'B'], 'A'],
  ['the first while the last is active', ['A', 'B', 'C'], 2, 0, ['B', 'C'], 'C'],
  ['the only profile is never deleted', ['A'], 0, 0, ['A'], 'A'],
  ['an index outside the list changes nothing', ['A', 'B'], 1, 5, ['A', 'B'], 'B'],
];

for (const [nazwa, przed, aktywny, i, po, aktywnyPo] of PRZYPADKI) {
  test(nazwa, () => {
    const w = usunProfil(lista(...przed), aktywny, i);
    assert.deepEqual(w.profile.map((p) => p.nazwa), po);
    assert.equal(w.profile[w.aktywnyProfil].nazwa, aktywnyPo);
  });
}
