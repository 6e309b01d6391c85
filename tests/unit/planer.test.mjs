// The planner's ranking: against a plain model on random catalogs, and at the edges that
// matter (a harvest due exactly at the return, whole harvests only, a return time just
// passed, the card's own factors), plus the texts a row and the line above the list say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { zaplanuj, czytajGodzine, czytajCzasGry, najblizszyPowrot, modyKategorii } from '../../page/planer/model.js';
import { liniaPlanera, figuryWiersza, fmtWartosci } from '../../page/planer/opis.js';
import { MOD, RUNY, policz, pozycjaZWariantem } from '../../page/calc/index.js';

const NBSP = '\u00a0';
const uprawa = (o = {}) => ({ n: 'Uprawa', t: 'uprawy', f: 'glowna', pd: 24, plon: 5, sek: 2700, cena: 2, lvl: 1, ...o });
// Thursday 17 December 2026, 06:30 on the machine's clock, whatever its zone.
const RANO = new Date(2026, 11, 17, 6, 30, 0, 0).getTime();
const H = 3_600_000;

/**
 * The plain model: every record on its own, harvests counted one by one, the order found
 * by picking the best of the rest again and again.
 */
function wzorzec(pozycje, runy, mody, teraz, okno, tryb, cel) {
  const kandydaci = [];
  pozycje.forEach((p, i) => {
    if (p.sekZ === 'brak' || p.sek === 0) return;
    if (p.t === 'mlyn' && (cel === 'przychod' || p.pd === 0)) return;
    const zaznaczone = {};
    for (const id of mody[p.t] ?? []) zaznaczone[id] = true;
    const pp = pozycjaZWariantem(p, '0', '2x2');
    const w = policz(pp, zaznaczone, 1, runy);
    const jeden = cel === 'pd' ? w.pd : pp.cena * w.plon * w.zysk;
    let zbiory = 0;
    if (tryb === 'powrot') zbiory = teraz + w.czas * 1000 <= teraz + okno ? 1 : 0;
    else while (teraz + (zbiory + 1) * w.czas * 1000 <= teraz + okno) zbiory++;
    if (zbiory === 0) return;
    kandydaci.push({ i, n: p.n, czas: w.czas, zbiory, wartosc: zbiory * jeden });
  });
  const lepszy = (a, b) => {
    if (a.wartosc !== b.wartosc) return a.wartosc > b.wartosc;
    if (a.czas !== b.czas) return a.czas < b.czas;
    if (a.n !== b.n) return a.n < b.n;
    return a.i < b.i;
  };
  const wynik = [];
  while (kandydaci.length) {
    let k = 0;
    for (let j = 1; j < kandydaci.length; j++) if (lepszy(kandydaci[j], kandydaci[k])) k = j;
    wynik.push(kandydaci.splice(k, 1)[0]);
  }
  return wynik.map((e) => [e.i, e.zbiory, e.wartosc, e.czas]);
}

const rekord = fc.record({
  n: fc.constantFrom('Abiu', 'Zwariowany kwiat', 'Żółty groszek', 'abiu', 'Łubin'),
  t: fc.constantFrom('uprawy', 'drzewa', 'zagrody', 'fabryki', 'mlyn'),
  f: fc.constantFrom('glowna', 'mroczna', 'bahama', 'pelnia'),
  pd: fc.oneof(fc.constantFrom(0, 10, 100), fc.integer({ min: -50, max: 3000 }), fc.double({ min: -10, max: 500, noNaN: true })),
  plon: fc.integer({ min: 0, max: 6 }),
  sek: fc.oneof(fc.constantFrom(0, 600, 1200, 3600), fc.integer({ min: 30, max: 30000 })),
  cena: fc.oneof(fc.constant(0), fc.double({ min: 0, max: 5000, noNaN: true })),
  brak: fc.boolean(),
  xl: fc.boolean(),
}).map(({ brak, xl, ...p }) => {
  const r = { ...p };
  if (brak && p.t === 'mlyn') Object.assign(r, { sekZ: 'brak', sek: 0 });
  if (xl) r.xl = { 1: { pd: p.pd * 2, plon: p.plon + 1, sek: Math.round(p.sek / 2), cena: p.cena } };
  return r;
});

const runy = fc.subarray(RUNY.map((r) => r.id)).map((ids) => Object.fromEntries(ids.map((id) => [id, true])));
const mody = fc.record(Object.fromEntries(Object.entries(MOD).map(([t, l]) => [t, fc.subarray(l.map((m) => m.id))])));

test('the ranking equals the plain model on random catalogs', () => {
  fc.assert(fc.property(
    fc.array(rekord, { maxLength: 25 }), runy, mody,
    fc.integer({ min: 1.7e12, max: 1.8e12 }),
    fc.oneof(fc.integer({ min: 0, max: 6 * H }), fc.constantFrom(H, 2 * H, 1944000)),
    fc.constantFrom('powrot', 'gra'), fc.constantFrom('pd', 'przychod'),
    (pozycje, r, m, teraz, okno, tryb, cel) => {
      const wynik = zaplanuj(pozycje, r, m, teraz, okno, tryb, cel)
        .map((e) => [pozycje.indexOf(e.p), e.zbiory, e.wartosc, e.czas]);
      assert.deepEqual(wynik, wzorzec(pozycje, r, m, teraz, okno, tryb, cel));
    },
  ), { numRuns: 300 });
});

test('edges of the window: due exactly at the return is in, a second later out; whole harvests only', () => {
  const dokladnie = uprawa({ n: 'Dokładnie', sek: 3600 });
  const sekundePozniej = uprawa({ n: 'Sekundę później', sek: 3601 });
  const pozycje = [dokladnie, sekundePozniej];
  const powrot = najblizszyPowrot(RANO, 7 * 60 + 30);
  assert.deepEqual(powrot, { koniec: RANO + H, jutro: false });
  const away = zaplanuj(pozycje, {}, {}, RANO, powrot.koniec - RANO, 'powrot', 'pd');
  assert.deepEqual(away.map((e) => [e.p.n, e.gotowe]), [['Dokładnie', RANO + H]]);

  const gra = zaplanuj(pozycje, {}, {}, RANO, 2 * H, 'gra', 'pd');
  assert.deepEqual(gra.map((e) => [e.p.n, e.zbiory, e.wartosc]), [['Dokładnie', 2, 48], ['Sekundę później', 1, 24]]);
  assert.deepEqual(zaplanuj(pozycje, {}, {}, RANO, H - 1, 'gra', 'pd'), []);
});

test('a return time rolls to tomorrow once it has come', () => {
  const dzis = new Date(2026, 11, 17, 7, 30).getTime();
  const jutro = new Date(2026, 11, 18, 7, 30).getTime();
  const przypadki = [
    [dzis - 1000, dzis, false],
    [dzis, jutro, true],
    [dzis + 1, jutro, true],
    [new Date(2026, 11, 17, 23, 0).getTime(), jutro, true],
  ];
  for (const [teraz, koniec, czyJutro] of przypadki) {
    assert.deepEqual(najblizszyPowrot(teraz, 7 * 60 + 30), { koniec, jutro: czyJutro }, new Date(teraz).toString());
  }
});

test('runes and the chosen modifiers give the card\'s own times', () => {
  // 45 minutes under water and fertiliser with the rune: 0.8 × 0.9 of 2700 s, a hair over 32:24.
  const p = uprawa();
  const [e] = zaplanuj([p], { szybsze: true }, { uprawy: ['woda', 'nawoz'] }, RANO, 1944000, 'powrot', 'pd');
  assert.equal(e.czas, policz(p, { woda: true, nawoz: true }, 1, { szybsze: true }).czas);
  assert.equal(e.czas, 1944.0000000000002);
  assert.equal(e.gotowe, RANO + e.czas * 1000);

  // A tree on Bahamarama takes no forest glade, one on the main farm does; the turbo
  // fertiliser counts on both. Runes of pens and factories multiply in, crops get +10% PD.
  const drzewa = [
    { n: 'Tropik', t: 'drzewa', f: 'bahama', pd: 100, plon: 4, sek: 10000, cena: 1 },
    { n: 'Las', t: 'drzewa', f: 'glowna', pd: 100, plon: 4, sek: 10000, cena: 1 },
  ];
  const w = zaplanuj(drzewa, {}, { drzewa: ['turbo', 'polana'] }, RANO, 24 * H, 'powrot', 'pd');
  assert.deepEqual(w.map((x) => [x.p.n, x.czas, x.jeden]), [['Las', 6500, 105], ['Tropik', 6500, 100]]);
  const f = { n: 'Fabryka', t: 'fabryki', f: 'glowna', pd: 200, plon: 1, sek: 100, cena: 10 };
  const [ef] = zaplanuj([f], { stajenny: true, pilny: true }, { fabryki: ['woda', 'spasza'] }, RANO, H, 'powrot', 'przychod');
  assert.equal(ef.czas, 32.400000000000006);
  assert.equal(ef.jeden, 10);
  const [ew] = zaplanuj([uprawa({ pd: 100 })], { wprawa: true }, {}, RANO, H, 'powrot', 'pd');
  assert.equal(ew.jeden, 100 * 1.1);
  // One 2×2 field of the plain item, whatever sizes it comes in.
  const duze = { ...drzewa[1], xl: { 1: { pd: 999, plon: 9, sek: 1, cena: 9 } } };
  assert.equal(zaplanuj([duze], {}, {}, RANO, 24 * H, 'powrot', 'pd')[0].czas, 10000);
});

test('ties go to the shorter time, then the name by code units; zero and negative values rank below', () => {
  const pozycje = [
    uprawa({ n: 'Żółty groszek', pd: 10, sek: 600 }),
    uprawa({ n: 'Zwariowany kwiat', pd: 10, sek: 600 }),
    uprawa({ n: 'Krótka', pd: 10, sek: 300 }),
    uprawa({ n: 'Minus', pd: -5, sek: 60 }),
    uprawa({ n: 'Zero', pd: 0, sek: 60 }),
    uprawa({ n: 'Zwariowany kwiat', pd: 10, sek: 600, evt: 1 }),
  ];
  const w = zaplanuj(pozycje, {}, {}, RANO, H, 'powrot', 'pd');
  assert.deepEqual(w.map((e) => pozycje.indexOf(e.p)), [2, 1, 5, 0, 4, 3]);
  // Playing, more harvests of a loss lose more: the zero stays above.
  const g = zaplanuj(pozycje.slice(3, 5), {}, {}, RANO, H, 'gra', 'pd');
  assert.deepEqual(g.map((e) => [e.p.n, e.zbiory, e.wartosc]), [['Zero', 60, 0], ['Minus', 60, -300]]);
});

test('records without a time (a player\'s plant whose time is not typed too), and mill feeds without a figure for the goal, are left out', () => {
  const pozycje = [
    { n: 'Pasza bez czasu', t: 'mlyn', f: 'mroczna', pd: 0, plon: 1, sek: 0, cena: 0, sekZ: 'brak' },
    { n: 'Pasza', t: 'mlyn', f: 'mroczna', pd: 0, plon: 1, sek: 420, cena: 0 },
    { n: 'Pasza z PD', t: 'mlyn', f: 'mroczna', pd: 3, plon: 1, sek: 420, cena: 5 },
    uprawa({ n: 'Bez ceny', cena: 0 }),
    uprawa({ n: 'Roślina eventowa 1', sek: 0, pd: 50, wlasna: 0, evt: 1 }),
  ];
  assert.deepEqual(zaplanuj(pozycje, {}, {}, RANO, H, 'powrot', 'pd').map((e) => e.p.n), ['Bez ceny', 'Pasza z PD']);
  assert.deepEqual(zaplanuj(pozycje, {}, {}, RANO, H, 'powrot', 'przychod').map((e) => [e.p.n, e.jeden]), [['Bez ceny', 0]]);
});

test('times as players type them', () => {
  const godziny = [['7:30', 450], ['07.30', 450], ['730', 450], ['0730', 450], [' 7,30 ', 450], ['7', 420], ['23:59', 1439],
    ['0:00', 0], ['24:00', null], ['7:60', null], ['7:5', null], ['12345', null], ['', null], ['siódma', null], ['-7:30', null]];
  for (const [t, x] of godziny) assert.equal(czytajGodzine(t), x, t);
  const czasy = [['2:00', 120], ['1.30', 90], ['130', 90], ['2', 120], ['0:45', 45], ['0:00', null], ['24:00', null], ['1:75', null]];
  for (const [t, x] of czasy) assert.equal(czytajCzasGry(t), x, t);
});

test('what a row and the line say', () => {
  const opisPowrotu = { tryb: 'powrot', cel: 'pd', powrot: RANO + H, jutro: false, minutyGry: 0 };
  assert.equal(liniaPlanera(opisPowrotu, 312), 'Najwięcej PD do 07:30 · 312 pozycji zdąży');
  assert.equal(liniaPlanera({ ...opisPowrotu, jutro: true, cel: 'przychod' }, 3), 'Największy przychód do 07:30 jutro · 3 pozycje zdążą');
  assert.equal(liniaPlanera({ ...opisPowrotu, tryb: 'gra', minutyGry: 125 }, 1), 'Najwięcej PD w ciągu 2:05 · 1 pozycja zdąży');

  const gotowe = RANO + 25 * 60000 + 20000; // 06:55:20: in by 06:56, then 34 minutes to wait
  const zegar = (ms) => `zegar ${ms}`;
  assert.deepEqual(figuryWiersza({ p: uprawa(), gotowe, zbiory: 1, jeden: 1, wartosc: 1, czas: 1 }, opisPowrotu, zegar),
    { gora: 'gotowe 06:56', dol: 'czeka 34 min', opis: `gotowe zegar ${gotowe}, czeka 34 min` });
  assert.equal(figuryWiersza({ p: uprawa(), gotowe: RANO - 2 * H, zbiory: 1, jeden: 1, wartosc: 1, czas: 1 }, opisPowrotu, zegar).dol,
    'czeka 3 h 00 min');
  const gra = { ...opisPowrotu, tryb: 'gra' };
  assert.equal(figuryWiersza({ p: uprawa(), gotowe, zbiory: 3, jeden: 450, wartosc: 1350, czas: 1 }, gra, zegar).opis,
    `3 × 450 PD = 1${NBSP}350 PD`);
  assert.equal(figuryWiersza({ p: uprawa({ f: 'bahama' }), gotowe, zbiory: 2, jeden: 7.25, wartosc: 14.5, czas: 1 }, { ...gra, cel: 'przychod' }, zegar).opis,
    '2 × 7,3 = 14,5');
  assert.equal(fmtWartosci(-1234.4), `-1${NBSP}234`);
  assert.deepEqual(modyKategorii({ uprawy: ['woda', '__proto__'] }, 'uprawy'), { woda: true });
});
