// What the item card says: summary line, warnings, bar, clocks, tiles, count field.
process.env.TZ = 'Europe/Warsaw';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  numerPomieszczenia, metryczkaKarty, ostrzezeniaKarty, udzialPaska, zegaryKarty, kafelkiKarty,
  kafelZysku, odczytajIlePol, blokadyTerminu,
} from '../../page/views/karta-model.js';
import { pozycjaZWariantem, policz, dochody } from '../../page/calc/index.js';

const NBSP = '\u00a0';
// Thursday 17 December 2026, 13:00:00 in Warsaw.
const TERAZ = Date.UTC(2026, 11, 17, 12, 0, 0);

const PSZENICA = { n: 'Pszenica', t: 'uprawy', f: 'glowna', id: 'wheat', pd: 2, plon: 5, sek: 600, cena: 1.8, lvl: 1, pole: '1x1' };
const GOLEBNIK = { n: 'Gołębnik I: Żółty', t: 'zagrody', f: 'glowna', id: 'pigeon_upgrade_1', pd: 72.5, plon: 1, sek: 46260, cena: 315, lvl: 2, pole: '2x2', odm: 'kolorowa' };
const ANANAS = { n: 'Ananas', t: 'uprawy', f: 'bahama', id: 'ananas', pd: 68, plon: 5, sek: 8100, cena: 12.5, lvl: 0, pole: '1x1', pok: 2, ban: 4 };
const KUKI = { n: 'Pasza dla Kuki', t: 'mlyn', f: 'mroczna', id: 'cuca', pd: 0, plon: 1, sek: 420, cena: 0, lvl: 3 };
const MISIACZEK = { n: 'Karma dla Misiaczka – wariant testowy', t: 'mlyn', f: 'mroczna', id: 'dicefarmingjul2026teddynator', pd: 0, plon: 1, sek: 0, cena: 0, lvl: 30, sekZ: 'brak' };

/** The card's own path: the item as produced, then its calculation without runes. */
function wynik(p, { wariant = '0', poleR = '2x2', mods = {}, pola = 1 } = {}) {
  const pp = pozycjaZWariantem(p, wariant, poleR);
  return { pp, w: policz(pp, mods, pola, {}) };
}

test('room numerals: the letter I repeated, four written IV', () => {
  assert.deepEqual([1, 2, 3, 4].map(numerPomieszczenia), ['I', 'II', 'III', 'IV']);
});

test('summary line: category, area and the first unlock rule that applies', () => {
  const przypadki = [
    [ANANAS, 'Uprawy · Bahamarama · Pomieszczenie II · 4 złotych bananów'],
    [{ ...ANANAS, pok: 4, ban: 10 }, 'Uprawy · Bahamarama · Pomieszczenie IV · 10 złotych bananów'],
    [{ ...ANANAS, pok: 1, ban: 0 }, 'Uprawy · Bahamarama · Pomieszczenie I · 0 złotych bananów'],
    [{ n: 'Fabryka bikini', t: 'fabryki', f: 'bahama', lvl: 0, swi: 'II/8' }, 'Fabryki · Bahamarama · Świątynia II/8'],
    [{ ...PSZENICA, lvl: 1234 }, 'Uprawy · Farma Główna · dostępne od poziomu 1234'],
    [{ n: 'Surmia', t: 'drzewa', f: 'glowna', lvl: 0, lvlZ: 'brak' }, 'Drzewa · Farma Główna · sposób odblokowania nieznany'],
    [{ n: 'Roślina eventowa 1', t: 'uprawy', f: 'glowna', evt: 1, wlasna: 0 }, 'Uprawy · Farma Główna · sposób odblokowania nieznany · uprawa eventowa'],
    [MISIACZEK, 'Młyn · Strefa Pełni · dostępne od poziomu 30'],
  ];
  for (const [p, oczek] of przypadki) assert.equal(metryczkaKarty(/** @type {any} */ (p)), oczek, p.n);
});

test('warnings come in a fixed order and only the special factory is amber', () => {
  const w = ostrzezeniaKarty(/** @type {any} */ ({ ...GOLEBNIK, sprawdz: true, odm: 'specjalna', lvlZ: 'agrolik' }));
  assert.deepEqual(w.map((o) => [o.tekst.slice(0, 20), o.bursztyn]), [
    ['Czas produkcji przep', false],
    ['Fabryka specjalna — ', true],
    ['Poziom pochodzi ze s', false],
  ]);
  assert.match(ostrzezeniaKarty(/** @type {any} */ ({ lvlZ: 'brak' }))[0].tekst, /^Nie wiem, ile złotych bananów/);
  assert.deepEqual(ostrzezeniaKarty(/** @type {any} */ ({ ...GOLEBNIK, sprawdz: false })), []);
});

test('bar share: time over base time in percent, held between 3 and 100', () => {
  const przypadki = [
    [2160, 2700, 80],
    [2700, 2700, 100],
    [10800, 2700, 100],
    [1, 1000, 3],
    [1, 0, 100],
  ];
  for (const [czas, baza, oczek] of przypadki) assert.equal(udzialPaska(czas, baza), oczek, `${czas}/${baza}`);
});

test('clocks: the struck-through base time and the saving appear only above half a second', () => {
  assert.deepEqual(zegaryKarty({ czasBazowy: 46260, czas: 46260 * 0.8, pd: 0, plon: 0, pdh: 0 }), {
    czas: '10:16:48', bazowy: '12:51:00', oszczedzone: '\u221202:34:12 szybciej',
  });
  for (const czas of [1000 - 0.5, 1000, 4000]) {
    assert.deepEqual(zegaryKarty({ czasBazowy: 1000, czas, pd: 0, plon: 0, pdh: 0 }), { czas: czas === 4000 ? '01:06:40' : '00:16:40' });
  }
});

test('crop tiles: the yield split between profit and seed follows field size and count', () => {
  const przypadki = [
    [{ poleR: '2x2', pola: 1 }, '5 szt.', '4 zysku + 1 na posiew'],
    [{ poleR: '1x1', pola: 2 }, '4 szt.', '2 zysku + 2 na posiew'],
    [{ poleR: '2x2', pola: 3, mods: { zosia: true } }, '24 szt.', '21 zysku + 3 na posiew'],
  ];
  for (const [o, wart, dop] of przypadki) {
    const { w } = wynik(PSZENICA, o);
    const k = kafelkiKarty(PSZENICA, w, { pola: o.pola, teraz: TERAZ });
    assert.deepEqual(k.map((x) => x.etyk), ['Punkty doświadczenia', 'Plon ze zbioru', 'Termin zbioru']);
    assert.deepEqual([k[1].wart, k[1].dop], [wart, dop]);
  }
});

test('tiles of a pen: experience per hour, stored field size, no yield note, ready time last', () => {
  const { w } = wynik(GOLEBNIK, { mods: { woda: true } });
  const k = kafelkiKarty(GOLEBNIK, w, { pola: 1, teraz: TERAZ });
  assert.deepEqual(k.map((x) => [x.etyk, x.wart, x.dop, !!x.termin]), [
    ['Punkty doświadczenia', '72,50', '7,1 PD/godz.', false],
    ['Zajmuje pole', '2x2', 'rozmiar na farmie', false],
    ['Plon ze zbioru', '1 szt.', '', false],
    ['Termin zbioru', 'czw., 23:16:48', 'jeśli zasiejesz teraz', true],
  ]);
});

test('tiles on Bahamarama count tropical experience', () => {
  const { w } = wynik(ANANAS);
  const k = kafelkiKarty(ANANAS, w, { pola: 1, teraz: TERAZ });
  assert.equal(k[0].etyk, 'Tropikalne PD');
  assert.equal(k[0].dop, '30,2 TPD/godz.');
});

test('mill tiles: production time and "Gotowe o", or one no-data tile without time data', () => {
  const kuki = kafelkiKarty(KUKI, wynik(KUKI).w, { pola: 1, teraz: TERAZ });
  assert.deepEqual(kuki.map((x) => [x.etyk, x.wart, x.dop]), [
    ['Czas produkcji', '00:07:00', 'jednej porcji paszy'],
    ['Gotowe o', 'czw., 13:07:00', 'jeśli zaczniesz teraz'],
  ]);
  const misiaczek = kafelkiKarty(MISIACZEK, wynik(MISIACZEK).w, { pola: 1, teraz: TERAZ });
  assert.deepEqual(misiaczek, [{ etyk: 'Czas produkcji', wart: 'brak danych', dop: 'nie ma w danych gry' }]);
});

test('income tile: game price, the stall and its hourly rate, Super Ceny only with the rune', () => {
  const { pp, w } = wynik(PSZENICA);
  const k = kafelkiKarty(PSZENICA, w, { pola: 1, teraz: TERAZ, dochod: dochody(pp, w, {}) });
  assert.deepEqual(k.map((x) => x.etyk), ['Punkty doświadczenia', 'Plon ze zbioru', 'Przychód', 'Termin zbioru']);
  assert.deepEqual([k[2].wart, k[2].dop], ['9,0', 'na stoisku 13,5 (81,0/godz.)']);

  const zRuna = kafelZysku(dochody(pp, w, { ceny: true }));
  assert.equal(zRuna.dop, 'na stoisku 13,5 (81,0/godz.) · z Super Cenami 15,8');

  // Whole units from 100 on, grouped from five digits; Super Pole triples the income.
  const duzo = wynik(PSZENICA, { mods: { supole: true }, pola: 1000 });
  const d = kafelZysku(dochody(duzo.pp, duzo.w, {}));
  assert.deepEqual([d.wart, d.dop], [`27${NBSP}000`, `na stoisku 40${NBSP}500 (60${NBSP}750/godz.)`]);
});

test('count field: at least 1, fractions and large counts kept, comma as good as point, text refused', () => {
  const przypadki = [['', 1], ['  ', 1], ['0', 1], ['-3', 1], ['0.5', 1], ['0,5', 1], ['2.5', 2.5], ['2,5', 2.5], ['7', 7],
    ['1500', 1500], ['abc', null], ['2,5,0', null], ['1e400', null], ['9'.repeat(400), null]];
  for (const [v, oczek] of przypadki) assert.equal(odczytajIlePol(v), oczek, JSON.stringify(v));
});

test('what a due time rules out: nothing, the calendar only (after year 9999), or both (beyond the clock)', () => {
  const MIN = 60;
  const przypadki = [
    [10 * MIN, false, false],
    [5_000_000_000 * MIN, false, true], // some eleven thousand years on
    [(Date.UTC(9999, 11, 31, 23, 54, 59) - TERAZ) / 1000, false, false], // the event ends at the last stamp
    [(Date.UTC(9999, 11, 31, 23, 55) - TERAZ) / 1000, false, true], // it would end in year 10000
    [(8.64e15 - TERAZ) / 1000, false, true],
    [(8.64e15 - TERAZ) / 1000 + 0.001, true, true],
    [200_000_000_000 * MIN, true, true],
    [Infinity, true, true],
    [NaN, true, true],
  ];
  for (const [czas, alarm, kalendarz] of przypadki) {
    const b = blokadyTerminu(TERAZ, czas);
    assert.deepEqual([b.alarm, b.kalendarz], [alarm, kalendarz], String(czas));
    assert.equal(b.powod === null, !alarm && !kalendarz, String(czas));
  }
});
