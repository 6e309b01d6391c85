// The production calculation: variant and field-size copies, modifiers and runes in
// their fixed order, scaling by fields, income figures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MOD, RUNY, NAZWY_WARIANTU, pozycjaZWariantem, wariantyPozycji, modyfikatoryDla, czynnikCzasu,
  aktywneRuny, policz, dochody, runyProfilu,
} from '../../page/calc/index.js';
import { wartosci as ustawienia } from '../../page/store/wartosci.js';
import { domyslnyProfil } from '../../page/store/rekord.js';

const uprawa = (o = {}) => ({ n: 'Uprawa', t: 'uprawy', f: 'glowna', id: 'u', pd: 24, plon: 5, sek: 2700, cena: 2, lvl: 1, pole: '1x1', ...o });
const drzewo = (o = {}) => ({
  n: 'Cypryśnik bagienny', t: 'drzewa', f: 'glowna', id: 'baldcypress_upgrade_0', pd: 900, plon: 4, sek: 64800, cena: 1540, lvl: 1, pole: '1x1',
  xl: { 2: { pd: 1800, plon: 6, sek: 38700, cena: 1540 }, 1: { pd: 900, plon: 5, sek: 58500, cena: 1540 } }, ...o,
});
const zagroda = (o = {}) => ({ n: 'Zagroda', t: 'zagrody', f: 'glowna', id: 'z', pd: 72.5, plon: 1, sek: 46260, cena: 315, lvl: 2, pole: '2x2', ...o });
const fabryka = (o = {}) => ({ n: 'Fabryka', t: 'fabryki', f: 'glowna', id: 'f', pd: 200, plon: 1, sek: 100, cena: 1340, lvl: 2, ...o });
const pasza = (o = {}) => ({ n: 'Pasza', t: 'mlyn', f: 'mroczna', id: 'cuca', pd: 0, plon: 1, sek: 420, cena: 0, lvl: 3, ...o });
const bez = {};

test('crop field sizes scale experience and replace the yield; time stays', () => {
  const przypadki = [['2x2', 24, 5, 32], ['2x1', 12, 3, 16], ['1x1', 6, 2, 8], ['3x3', 24, 5, 32]];
  for (const [poleR, pd, plon, pdh] of przypadki) {
    const w = policz(pozycjaZWariantem(uprawa(), '0', poleR), bez, 1, bez);
    assert.deepEqual([w.pd, w.plon, w.pdh, w.czas, w.czasBazowy], [pd, plon, pdh, 2700, 2700], poleR);
  }
});

test('time factor of water and fertiliser under the rune is 0.8 × 0.9 in double precision', () => {
  const runy = { szybsze: true };
  const w = policz(uprawa(), { woda: true, nawoz: true }, 1, runy);
  assert.equal(w.czas, 1944.0000000000002);
  assert.equal(w.czas / 2700, 0.7200000000000001);
  assert.equal(policz(uprawa(), { woda: true, nawoz: true }, 1, bez).czas, 2700 * (0.8 * 0.95));
});

test('factors are running products in table order, then scaled by the count', () => {
  // Four time factors as one product first: 100 × 0.324… differs from multiplying 100 step by step.
  const f = policz(fabryka(), { woda: true, spasza: true }, 1, { stajenny: true, pilny: true });
  assert.equal(f.czas, 32.400000000000006);
  assert.notEqual(f.czas, 100 * 0.8 * 0.5 * 0.9 * 0.9);
  // Experience: (pd × factor) × count, not pd × (factor × count).
  const u = policz(uprawa({ pd: 7 }), { zosia: true }, 3, { wprawa: true });
  assert.equal(u.pd, 34.650000000000006);
  // Experience per hour: divided first, then multiplied.
  const h = policz(fabryka({ pd: 5, sek: 700 }), bez, 1, bez);
  assert.equal(h.pdh, 25.71428571428571);
  assert.notEqual(h.pdh, 5 * 3600 / 700);
});

test('modifier and rune cases', () => {
  const przypadki = [
    ['both fertilisers with the rune', uprawa(), { nawoz: true, snawoz: true }, { szybsze: true }, { czas: 2700 * (0.9 * 0.4) }],
    ['both fertilisers without it', uprawa(), { nawoz: true, snawoz: true }, bez, { czas: 2700 * (0.95 * 0.5) }],
    ['the rune alone changes nothing', uprawa(), bez, { szybsze: true }, { czas: 2700, pd: 24 }],
    ['Super Pole lengthens the time, doubles experience, triples profit', uprawa(), { supole: true }, bez,
      { czas: 10800, czasBazowy: 2700, pd: 48, zysk: 3 }],
    ['Zosia on three 2x2 crop fields', uprawa(), { zosia: true }, bez, { plon: 24, pd: 24 * 1.5 * 3 }, 3],
    ['Zosia on a tree adds four', drzewo(), { zosia: true }, bez, { plon: 8, pd: 1350 }],
    ['glade on a tree of the main farm', drzewo(), { polana: true }, bez, { pd: 900 * 1.05 }],
    ['glade left ticked on a Bahamarama tree counts for nothing', drzewo({ f: 'bahama' }), { polana: true }, bez, { pd: 900 }],
    ['glade on a Bahamarama pen counts for nothing', zagroda({ f: 'bahama' }), { polana: true, woda: true }, bez,
      { pd: 72.5, czas: 46260 * 0.8 }],
    ['glade on a Bahamarama factory counts', fabryka({ f: 'bahama' }), { polana: true }, bez, { pd: 200 * 1.1 }],
    ['a crop modifier id ticked on a pen is not a pen modifier', zagroda(), { supole: true, turbo: true }, bez, { czas: 46260, pd: 72.5 }],
    ['mill takes no modifiers', pasza(), { woda: true, spasza: true }, bez, { czas: 420 }],
    ['the mill rune still counts', pasza(), bez, { turbomlyn: true }, { czas: 420 * 0.9 }],
    ['stable hand on a pen', zagroda(), bez, { stajenny: true }, { czas: 46260 * 0.9 }],
    ['crop-experience rune', uprawa(), bez, { wprawa: true }, { pd: 24 * 1.1 }],
    ['the price rune alone changes nothing', zagroda(), bez, { ceny: true }, { czas: 46260, pd: 72.5, plon: 1, zysk: 1 }],
    ['only true counts as ticked or set', uprawa(), { woda: 'tak', nawoz: 1 }, { szybsze: 'true', wprawa: 1 }, { czas: 2700, pd: 24 }],
    ['no area factor on the dark farm', zagroda({ f: 'mroczna' }), bez, bez, { czas: 46260 }],
    ['zero time: one second, experience per hour from that', pasza({ sek: 0, pd: 5 }), bez, bez, { czasBazowy: 0, czas: 1, pdh: 18000 }],
    ['zero yield counts as one', fabryka({ plon: 0 }), bez, bez, { plon: 1 }],
    ['fractional count', zagroda({ plon: 2 }), bez, bez, { plon: 5, pd: 72.5 * 2.5 }, 2.5],
  ];
  for (const [opis, p, mods, runy, oczek, pola = 1] of przypadki) {
    const w = policz(p, mods, pola, runy);
    for (const [k, v] of Object.entries(oczek)) assert.equal(w[k], v, `${opis}: ${k}`);
  }
});

test('size variants: copy with the variant figures, record untouched, unknown key falls through', () => {
  const d = drzewo();
  const zapis = structuredClone(d);
  const xxl = pozycjaZWariantem(d, '2', '2x2');
  assert.notEqual(xxl, d);
  assert.deepEqual([xxl.pd, xxl.plon, xxl.sek, xxl.cena, xxl.n], [1800, 6, 38700, 1540, d.n]);
  const w = policz(xxl, bez, 1, bez);
  assert.deepEqual([w.czasBazowy, w.czas, w.pd, w.plon], [38700, 38700, 1800, 6]);
  assert.deepEqual(d, zapis);
  assert.equal(pozycjaZWariantem(d, '0', '1x1'), d, 'a plain tree is the record itself');
  assert.equal(pozycjaZWariantem(drzewo({ xl: { 2: d.xl[2] } }), '1', '2x2').sek, 64800, 'missing key: plain item');
  assert.equal(pozycjaZWariantem(d, 'toString', '2x2'), d, 'inherited names are no variants');
  // A crop carrying variants takes the variant and no field size; a missing key takes the field size.
  const u = uprawa({ xl: { 1: { pd: 50, plon: 7, sek: 100, cena: 1 } } });
  assert.deepEqual([pozycjaZWariantem(u, '1', '1x1').pd, pozycjaZWariantem(u, '1', '1x1').plon], [50, 7]);
  assert.deepEqual([pozycjaZWariantem(u, '2', '1x1').pd, pozycjaZWariantem(u, '2', '1x1').plon], [6, 2]);
  assert.equal(pozycjaZWariantem(null, '0', '2x2'), null);
});

test('variants are offered plain first, then ascending by key', () => {
  assert.deepEqual(wariantyPozycji(drzewo()), ['0', '1', '2']);
  assert.deepEqual(wariantyPozycji(drzewo({ xl: { 2: drzewo().xl[2] } })), ['0', '2']);
  assert.deepEqual(wariantyPozycji(uprawa()), ['0']);
  assert.deepEqual(wariantyPozycji(drzewo()).map((k) => NAZWY_WARIANTU[k]), ['zwykłe', 'XL', 'XXL']);
});

test('without runes given, those of the active profile count', () => {
  ustawienia.profile = [domyslnyProfil(), { ...domyslnyProfil(), runy: { szybsze: true } }];
  ustawienia.aktywnyProfil = 1;
  const stan = { wybrana: uprawa(), wariant: '0', poleR: '2x1', mods: { woda: true, nawoz: true }, pola: 2 };
  const p = pozycjaZWariantem(stan.wybrana, stan.wariant, stan.poleR);
  assert.deepEqual([p.pd, p.plon], [12, 3]);
  assert.equal(policz(p, stan.mods, stan.pola).czas, 1944.0000000000002);
  ustawienia.aktywnyProfil = 5;
  assert.deepEqual(runyProfilu(), {});
  assert.equal(policz(p, stan.mods, stan.pola).czas, 2700 * (0.8 * 0.95));
  ustawienia.profile = [{ nazwa: 'x', lvlG: 1, lvlB: 0, runy: /** @type {any} */ (null) }];
  ustawienia.aktywnyProfil = 0;
  assert.deepEqual(runyProfilu(), {});
});

test('offered modifiers follow category and area; time factor follows the rune', () => {
  const ids = (p) => modyfikatoryDla(p).map((m) => m.id);
  assert.deepEqual(ids(uprawa()), ['woda', 'nawoz', 'snawoz', 'supole', 'zosia']);
  assert.deepEqual(ids(drzewo({ f: 'bahama' })), ['turbo', 'zosia']);
  assert.deepEqual(ids(drzewo({ f: 'mroczna' })), ['turbo', 'polana', 'zosia']);
  assert.deepEqual(ids(zagroda({ f: 'bahama' })), ['woda', 'spasza']);
  assert.deepEqual(ids(fabryka({ f: 'bahama' })), ['woda', 'spasza', 'polana']);
  assert.deepEqual(ids(pasza()), []);
  assert.deepEqual(ids({ t: 'constructor', f: 'glowna' }), []);
  const nawoz = MOD.uprawy.find((m) => m.id === 'nawoz');
  assert.deepEqual([czynnikCzasu(nawoz, bez), czynnikCzasu(nawoz, { szybsze: true })], [0.95, 0.9]);
  assert.equal(czynnikCzasu(MOD.uprawy.find((m) => m.id === 'zosia'), bez), 1);
});

test('active runes per category, in table order', () => {
  const wszystkie = Object.fromEntries(RUNY.map((r) => [r.id, true]));
  const oczek = {
    uprawy: ['szybsze', 'wprawa', 'ceny'],
    drzewa: ['ceny'],
    zagrody: ['stajenny', 'ceny'],
    fabryki: ['stajenny', 'ceny', 'pilny'],
    mlyn: ['ceny', 'turbomlyn'],
  };
  for (const [t, ids] of Object.entries(oczek)) assert.deepEqual(aktywneRuny({ t }, wszystkie).map((r) => r.id), ids, t);
  assert.deepEqual(aktywneRuny({ t: 'fabryki' }, { pilny: true, szybsze: true, ceny: false }).map((r) => r.n), ['Pilny gospodarz']);
  assert.deepEqual(aktywneRuny({ t: 'mlyn' }, bez), []);
});

test('income figures', () => {
  const p = pozycjaZWariantem(uprawa({ cena: 2 }), '0', '2x2');
  const w = policz(p, { supole: true }, 2, bez);
  const d = dochody(p, w, bez);
  assert.equal(d.przychod, 2 * 10 * 3);
  assert.equal(d.przychodStoisko, 90);
  assert.equal(d.zyskh, 60 * 1.5 / 10800 * 3600);
  assert.equal(d.przychodRuna, 90);
  assert.equal(d.superCeny, false);
  const r = dochody(p, w, { ceny: true });
  assert.deepEqual([r.superCeny, r.przychodRuna, r.przychodStoisko], [true, 105, 90]);
  const xxl = pozycjaZWariantem(drzewo({ xl: { 2: { pd: 1, plon: 6, sek: 3600, cena: 10 } } }), '2', '2x2');
  assert.equal(dochody(xxl, policz(xxl, bez, 1, bez), bez).przychod, 60, 'the variant price counts');
});
