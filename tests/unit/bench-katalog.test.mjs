// The synthetic full-scale catalog has the shape of the full game catalog and passes
// the build's checks (its pictures are produced by the same module; making all 2,039 of
// them is left to the generator's own run, it takes too long for a unit test).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { zbudujKatalog, zapiszKatalog } from '../../bench/katalog-syntetyczny.mjs';
import { sprawdzKatalog } from '../../page/build/katalog.mjs';

const k = zbudujKatalog(1);
const P = k.pozycje;
const licz = (f) => P.filter(f).length;

test('passes the build check and is deterministic', () => {
  assert.deepEqual(sprawdzKatalog(JSON.parse(zapiszKatalog(k))), { bledy: [], ostrzezenia: [], ileBledow: 0, ileOstrzezen: 0 });
  assert.equal(zapiszKatalog(zbudujKatalog(1)), zapiszKatalog(k));
  assert.notEqual(zapiszKatalog(zbudujKatalog(2)), zapiszKatalog(k));
  assert.ok(P.every((p) => /^(Syntetyczn|\S+ syntetyczn)/.test(p.n)), 'every name says it is synthetic');
});

test('records per category and area as the full catalog stores them', () => {
  const oczek = {
    uprawy: { glowna: 594, bahama: 274, mroczna: 44 },
    zagrody: { glowna: 434, bahama: 224, mroczna: 56 },
    drzewa: { glowna: 135, bahama: 154, mroczna: 23 },
    mlyn: { glowna: 61, bahama: 19, mroczna: 20 },
    fabryki: { glowna: 48, bahama: 21, mroczna: 9, pelnia: 11 },
  };
  const tab = {};
  for (const p of P) { tab[p.t] ??= {}; tab[p.t][p.f] = (tab[p.t][p.f] ?? 0) + 1; }
  assert.deepEqual(tab, oczek);
});

test('field frequencies, shared ids and shared triples', () => {
  const idy = new Map();
  for (const p of P) if (p.id) idy.set(p.id, (idy.get(p.id) ?? 0) + 1);
  const trojki = new Map();
  for (const p of P) { const key = `${p.n}|${p.t}|${p.f === 'pelnia' ? 'mroczna' : p.f}`; trojki.set(key, (trojki.get(key) ?? 0) + 1); }
  const wspolne = [...trojki.values()].filter((v) => v > 1);
  const tekst = zapiszKatalog(k);
  assert.deepEqual({
    idNull: licz((p) => p.id === null),
    idWspolne: [...idy.values()].filter((v) => v === 2).length,
    idWiecej: [...idy.values()].filter((v) => v > 2).length,
    evt: [licz((p) => p.evt && p.t === 'uprawy'), licz((p) => p.evt && p.t === 'drzewa'), licz((p) => p.evt && p.t === 'zagrody')],
    odm: ['kolorowa', 'neonowa', 'specjalna'].map((o) => licz((p) => p.odm === o)),
    xl: [licz((p) => p.xl && p.xl[1] && p.xl[2]), licz((p) => p.xl && !p.xl[1]), licz((p) => p.xl && !p.xl[2])],
    xlDwaPierwszy: (tekst.match(/"xl":\{"2":[^}]*\},"1"/g) ?? []).length,
    lvlZ: [licz((p) => p.lvlZ), licz((p) => p.lvlZ && p.f === 'bahama')],
    ban: [licz((p) => p.ban !== undefined), licz((p) => p.ban === 0)],
    sklad: licz((p) => p.sklad), swi: licz((p) => p.swi), sekZ: licz((p) => p.sekZ),
    pole: ['1x1', '2x2', '2x1'].map((o) => licz((p) => p.pole === o)),
    pdUlamki: licz((p) => !Number.isInteger(p.pd)),
    trojki: [wspolne.length, wspolne.reduce((a, b) => a + b, 0)],
  }, {
    idNull: 2, idWspolne: 30, idWiecej: 0, evt: [636, 8, 3], odm: [402, 43, 10], xl: [264, 10, 1], xlDwaPierwszy: 3,
    lvlZ: [248, 245], ban: [20, 1], sklad: 19, swi: 16, sekZ: 1, pole: [1218, 717, 3], pdUlamki: 17, trojki: [133, 313],
  });
});
