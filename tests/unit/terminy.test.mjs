import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { doOdpalenia, odpalZalegle, sortujAlarmy, nazwaAlarmu, stanAlarmu } from '../../page/alarms/terminy.js';
import { NAZWY_WARIANTU } from '../../page/calc/index.js';

test('alarm names carry the variant or the crop field size', () => {
  const drzewo = { n: 'Albicja jedwabista', t: 'drzewa' };
  const uprawa = { n: 'Marchewki', t: 'uprawy' };
  const cases = [
    [drzewo, '0', '2x2', 'Albicja jedwabista'],
    [drzewo, '1', '2x2', 'Albicja jedwabista XL'],
    [drzewo, '2', '1x1', 'Albicja jedwabista XXL'],
    [uprawa, '0', '2x1', 'Marchewki (pole 2×1)'],
    [uprawa, '0', '1x1', 'Marchewki (pole 1×1)'],
    [uprawa, '0', '2x2', 'Marchewki (pole 2×2)'],
    [{ n: 'Krowa', t: 'zagrody' }, '0', '1x1', 'Krowa'],
  ];
  for (const [p, w, pole, nazwa] of cases) {
    assert.equal(nazwaAlarmu(/** @type {any} */ (p), /** @type {string} */ (w), /** @type {string} */ (pole), NAZWY_WARIANTU), nazwa);
  }
});

test('due means at or before now; 0.3 s left still counts', () => {
  const a = { nazwa: 'a', koniec: 10_000 };
  assert.deepEqual(stanAlarmu(a, 9_700), { zostalo: 0.3, gotowy: false });
  assert.equal(stanAlarmu(a, 10_000).gotowy, true);
  assert.deepEqual(doOdpalenia([a], 9_700), []);
  assert.deepEqual(doOdpalenia([a], 10_000), [a]);
});

test('one tick fires every due, unfired alarm, earliest first, ties in list order, and marks it', () => {
  const lista = [
    { nazwa: 'pozniej', koniec: 5_000 },
    { nazwa: 'juz', koniec: 1_000, powiadomiono: true },
    { nazwa: 'rowno-1', koniec: 3_000 },
    { nazwa: 'przyszly', koniec: 9_000 },
    { nazwa: 'rowno-2', koniec: 3_000 },
  ];
  /** @type {string[]} */
  const odpalone = [];
  /** @type {string[][]} */
  const oznaczone = [];
  odpalZalegle(lista, 5_000, (a) => {
    assert.equal(a.powiadomiono, true, 'marked before it is signalled');
    assert.equal(oznaczone.length, 1, 'the marks are handed on (to be stored) before any signal');
    odpalone.push(a.nazwa);
  }, (l) => oznaczone.push(l.map((a) => a.nazwa)));
  assert.deepEqual(odpalone, ['rowno-1', 'rowno-2', 'pozniej']);
  assert.deepEqual(oznaczone, [['rowno-1', 'rowno-2', 'pozniej']], 'once for the whole tick');
  assert.deepEqual(odpalZalegle(lista, 8_999, () => assert.fail('fired twice'), () => assert.fail('nothing to store')), []);
  assert.equal(lista.find((a) => a.nazwa === 'przyszly')?.powiadomiono, undefined);
});

test('sorting is stable for equal due times', () => {
  const lista = [3, 1, 2, 1, 3].map((k, i) => ({ nazwa: String(i), koniec: k }));
  assert.deepEqual(sortujAlarmy(lista).map((a) => a.nazwa), ['1', '3', '2', '0', '4']);
});

// The ticker against a clock that jumps forward by hours and back by minutes: each
// alarm fires exactly once, all firings come in due-time order, and the list that the
// drawing sorts stays sorted.
test('soak: 200 alarms under a jumping clock', () => {
  const GODZ = 3_600_000;
  const MIN = 60_000;
  fc.assert(
    fc.property(
      fc.array(fc.integer({ min: -2 * GODZ, max: 48 * GODZ }), { minLength: 200, maxLength: 200 }),
      fc.array(
        fc.oneof(
          fc.integer({ min: 1, max: 5 * GODZ }), // forward, up to hours
          fc.integer({ min: -30 * MIN, max: -1 }), // back, by minutes
          fc.constant(1000), // an ordinary second
        ),
        { minLength: 20, maxLength: 200 },
      ),
      (konce, kroki) => {
        const start = 1_800_000_000_000;
        const lista = konce.map((k, i) => ({ nazwa: 'a' + i, koniec: start + k + (i % 7) / 10 }));
        /** @type {Map<string, number>} */
        const ile = new Map();
        /** @type {{nazwa: string, koniec: number}[]} */
        const kolejnosc = [];
        let teraz = start;
        const zagraj = (/** @type {number} */ t) => {
          odpalZalegle(lista, t, (a) => {
            ile.set(a.nazwa, (ile.get(a.nazwa) ?? 0) + 1);
            kolejnosc.push(a);
          });
          sortujAlarmy(lista);
          for (let i = 1; i < lista.length; i++) assert.ok(lista[i - 1].koniec <= lista[i].koniec);
        };
        for (const krok of kroki) zagraj((teraz += krok));
        zagraj(start + 60 * GODZ); // finally past every due time
        assert.equal(ile.size, 200);
        for (const n of ile.values()) assert.equal(n, 1);
        for (let i = 1; i < kolejnosc.length; i++) {
          assert.ok(kolejnosc[i - 1].koniec <= kolejnosc[i].koniec, 'fired out of due-time order');
        }
      },
    ),
    { numRuns: 60, seed: 20261216 },
  );
});
