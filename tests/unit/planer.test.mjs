// The planner's ranking: against a plain model on random catalogs, its promises kept at
// every moment until it says it must be made again, and at the edges that matter (a
// harvest due exactly at the return, whole harvests only, a return time just passed or
// on a night the clock changes, the card's own factors, windows that are no window),
// plus the texts a row and the line above the list say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { zaplanuj, czytajGodzine, czytajCzasGry, najblizszyPowrot, modyKategorii } from '../../page/planer/model.js';
import { liniaPlanera, figuryWiersza, fmtWartosci, naglowekFarmy, skrotPlanera } from '../../page/planer/opis.js';
import { MOD, RUNY, policz, pozycjaZWariantem, modyfikatoryDla } from '../../page/calc/index.js';

const NBSP = '\u00a0';
const uprawa = (o = {}) => ({ n: 'Uprawa', t: 'uprawy', f: 'glowna', pd: 24, plon: 5, sek: 2700, cena: 2, lvl: 1, ...o });
// Thursday 17 December 2026, 06:30 on the machine's clock, whatever its zone.
const RANO = new Date(2026, 11, 17, 6, 30, 0, 0).getTime();
const H = 3_600_000;

/** Tenths as shown: halves away from zero. */
const naDziesiate = (x) => (x < 0 ? -Math.round(-x * 10) : Math.round(x * 10)) + 0;

/**
 * The plain model: every record on its own, harvests counted one by one, the value of
 * one rounded to the tenth shown, the main farm's experience apart from Bahamarama's,
 * the order found by picking the best of the rest again and again.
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
    const jeden = naDziesiate(cel === 'pd' ? w.pd : pp.cena * w.plon * w.zysk);
    let zbiory = 0;
    if (tryb === 'powrot') zbiory = Math.ceil((teraz + w.czas * 1000) / 60000) * 60000 <= teraz + okno ? 1 : 0;
    else while (teraz + (zbiory + 1) * w.czas * 1000 <= teraz + okno) zbiory++;
    if (zbiory === 0) return;
    const farma = cel === 'pd' && p.f === 'bahama' ? 1 : 0;
    kandydaci.push({ i, n: p.n, czas: w.czas, zbiory, farma, wartosc: zbiory * jeden });
  });
  const lepszy = (a, b) => {
    if (a.farma !== b.farma) return a.farma < b.farma;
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
  return wynik.map((e) => [e.i, e.zbiory, e.wartosc / 10, e.czas]);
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

/** The rows alone. */
const plan = (...a) => zaplanuj(...a).wpisy;

const runy = fc.subarray(RUNY.map((r) => r.id)).map((ids) => Object.fromEntries(ids.map((id) => [id, true])));
const mody = fc.record(Object.fromEntries(Object.entries(MOD).map(([t, l]) => [t, fc.subarray(l.map((m) => m.id))])));

test('the ranking equals the plain model on random catalogs', () => {
  fc.assert(fc.property(
    fc.array(rekord, { maxLength: 25 }), runy, mody,
    fc.integer({ min: 1.7e12, max: 1.8e12 }),
    fc.oneof(fc.integer({ min: 1, max: 6 * H }), fc.constantFrom(H, 2 * H, 1944000)),
    fc.constantFrom('powrot', 'gra'), fc.constantFrom('pd', 'przychod'),
    (pozycje, r, m, teraz, okno, tryb, cel) => {
      const wynik = zaplanuj(pozycje, r, m, teraz, okno, tryb, cel).wpisy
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
  assert.deepEqual(powrot, { koniec: RANO + H, jutro: false, przesuniety: false });
  const away = plan(pozycje, {}, {}, RANO, powrot.koniec - RANO, 'powrot', 'pd');
  assert.deepEqual(away.map((e) => [e.p.n, e.gotowe]), [['Dokładnie', RANO + H]]);

  const gra = plan(pozycje, {}, {}, RANO, 2 * H, 'gra', 'pd');
  assert.deepEqual(gra.map((e) => [e.p.n, e.zbiory, e.wartosc]), [['Dokładnie', 2, 48], ['Sekundę później', 1, 24]]);
  assert.deepEqual(plan(pozycje, {}, {}, RANO, H - 1, 'gra', 'pd'), []);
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
    assert.deepEqual(najblizszyPowrot(teraz, 7 * 60 + 30), { koniec, jutro: czyJutro, przesuniety: false }, new Date(teraz).toString());
  }
});

test('runes and the chosen modifiers give the card\'s own times', () => {
  // 45 minutes under water and fertiliser with the rune: 0.8 × 0.9 of 2700 s, a hair over
  // 32:24, promised by 07:03; playing on, it still fits 32:24 once.
  const p = uprawa();
  const [e] = plan([p], { szybsze: true }, { uprawy: ['woda', 'nawoz'] }, RANO, 33 * 60000, 'powrot', 'pd');
  assert.equal(e.czas, policz(p, { woda: true, nawoz: true }, 1, { szybsze: true }).czas);
  assert.equal(e.czas, 1944.0000000000002);
  assert.equal(e.gotowe, RANO + e.czas * 1000);
  assert.equal(e.obiecane, RANO + 33 * 60000);
  assert.equal(plan([p], { szybsze: true }, { uprawy: ['woda', 'nawoz'] }, RANO, 1944000, 'gra', 'pd')[0].zbiory, 1);

  // A tree on Bahamarama takes no forest glade, one on the main farm does; the turbo
  // fertiliser counts on both. Runes of pens and factories multiply in, crops get +10% PD.
  const drzewa = [
    { n: 'Tropik', t: 'drzewa', f: 'bahama', pd: 100, plon: 4, sek: 10000, cena: 1 },
    { n: 'Las', t: 'drzewa', f: 'glowna', pd: 100, plon: 4, sek: 10000, cena: 1 },
  ];
  const w = plan(drzewa, {}, { drzewa: ['turbo', 'polana'] }, RANO, 24 * H, 'powrot', 'pd');
  assert.deepEqual(w.map((x) => [x.p.n, x.czas, x.jeden]), [['Las', 6500, 105], ['Tropik', 6500, 100]]);
  const f = { n: 'Fabryka', t: 'fabryki', f: 'glowna', pd: 200, plon: 1, sek: 100, cena: 10 };
  const [ef] = plan([f], { stajenny: true, pilny: true }, { fabryki: ['woda', 'spasza'] }, RANO, H, 'powrot', 'przychod');
  assert.equal(ef.czas, 32.400000000000006);
  assert.equal(ef.jeden, 10);
  const [ew] = plan([uprawa({ pd: 100 })], { wprawa: true }, {}, RANO, H, 'powrot', 'pd');
  // 110.00000000000001 in double precision: ranked and shown as the 110 the card rounds to
  assert.equal(ew.jeden, 110);
  // One 2×2 field of the plain item, whatever sizes it comes in.
  const duze = { ...drzewa[1], xl: { 1: { pd: 999, plon: 9, sek: 1, cena: 9 } } };
  assert.equal(plan([duze], {}, {}, RANO, 24 * H, 'powrot', 'pd')[0].czas, 10000);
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
  const w = plan(pozycje, {}, {}, RANO, H, 'powrot', 'pd');
  assert.deepEqual(w.map((e) => pozycje.indexOf(e.p)), [2, 1, 5, 0, 4, 3]);
  // Playing, more harvests of a loss lose more: the zero stays above.
  const g = plan(pozycje.slice(3, 5), {}, {}, RANO, H, 'gra', 'pd');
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
  assert.deepEqual(plan(pozycje, {}, {}, RANO, H, 'powrot', 'pd').map((e) => e.p.n), ['Bez ceny', 'Pasza z PD']);
  assert.deepEqual(plan(pozycje, {}, {}, RANO, H, 'powrot', 'przychod').map((e) => [e.p.n, e.jeden]), [['Bez ceny', 0]]);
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
  assert.equal(liniaPlanera(opisPowrotu, 312, ['PD']), 'Najwięcej PD do 07:30 · 312 pozycji zdąży');
  assert.equal(liniaPlanera(opisPowrotu, 2, ['TPD']), 'Najwięcej TPD do 07:30 · 2 pozycje zdążą');
  assert.equal(liniaPlanera(opisPowrotu, 5, ['PD', 'TPD']), 'Najwięcej PD i TPD do 07:30 · 5 pozycji zdąży');
  assert.equal(liniaPlanera(opisPowrotu, 22, ['PD']), 'Najwięcej PD do 07:30 · 22 pozycje zdążą');
  assert.equal(liniaPlanera({ ...opisPowrotu, jutro: true, cel: 'przychod' }, 3), 'Największy przychód do 07:30 jutro · 3 pozycje zdążą');
  assert.equal(liniaPlanera({ ...opisPowrotu, tryb: 'gra', minutyGry: 125 }, 1), 'Najwięcej PD w ciągu 2:05 · 1 pozycja zdąży');
  assert.equal(liniaPlanera({ ...opisPowrotu, przesuniety: true, wpisana: 150 }, 0),
    'Najwięcej PD do 07:30 (zmiana czasu: tej nocy nie ma 02:30) · 0 pozycji zdąży');
  assert.equal(naglowekFarmy('PD', ['Farma Główna', 'Strefa Pełni']), 'Farma Główna i Strefa Pełni · PD');
  assert.equal(skrotPlanera({ ...opisPowrotu, jutro: true }), 'PD do 07:30 jutro');
  assert.equal(skrotPlanera({ ...opisPowrotu, tryb: 'gra', cel: 'przychod', minutyGry: 90 }), 'przychód, 1:30 gry');

  // ready at 06:55:20.5: in by 06:56 and, in the title, by 06:55:21; then 34 minutes to wait
  const gotowe = RANO + 25 * 60000 + 20500;
  const zegar = (ms) => `zegar ${ms}`;
  const e = { p: uprawa(), gotowe, obiecane: RANO + 26 * 60000, zbiory: 1, jeden: 112.2, wartosc: 112.2, czas: 1, farma: 'PD' };
  assert.deepEqual(figuryWiersza(e, opisPowrotu, zegar),
    { gora: '112,2 PD · gotowe 06:56', dol: 'czeka 34 min', opis: `112,2 PD, gotowe zegar ${RANO + 25 * 60000 + 21000}, czeka 34 min` });
  assert.equal(figuryWiersza({ ...e, obiecane: RANO - 2 * H }, opisPowrotu, zegar).dol, 'czeka 3 h 00 min');
  assert.equal(figuryWiersza({ ...e, jeden: 9, farma: '' }, { ...opisPowrotu, cel: 'przychod' }, zegar).gora, '9 · gotowe 06:56');
  const gra = { ...opisPowrotu, tryb: 'gra' };
  assert.equal(figuryWiersza({ ...e, zbiory: 3, jeden: 450, wartosc: 1350 }, gra, zegar).opis, `3 × 450 PD = 1${NBSP}350 PD`);
  assert.equal(figuryWiersza({ ...e, zbiory: 2, jeden: 7.3, wartosc: 14.6, farma: '' }, { ...gra, cel: 'przychod' }, zegar).opis,
    '2 × 7,3 = 14,6');
  assert.equal(fmtWartosci(-1234.4), `-1${NBSP}234,4`);
  assert.equal(fmtWartosci(1234), `1${NBSP}234`);
  assert.deepEqual(modyKategorii({ uprawy: ['woda', '__proto__'] }, 'uprawy'), { woda: true });
});

/** A Polish figure as written back to a number of tenths. */
const dziesiateZTekstu = (t) => Math.round(Number(t.replaceAll(NBSP, '').replace(',', '.')) * 10);

test('playing on, "k × a = b" holds as written: the examples, and every row of random catalogs', () => {
  const przypadki = [
    // [pd of the record, runes, harvests, the row]
    [102, { wprawa: true }, 5, ['5 × 112,2 PD', '= 561 PD']],
    [15.04, {}, 38, ['38 × 15 TPD', '= 570 TPD']],
    [0.8, {}, 3, ['3 × 0,8 TPD', '= 2,4 TPD']],
  ];
  for (const [pd, r, k, wiersz] of przypadki) {
    const p = uprawa({ pd, f: pd === 102 ? 'glowna' : 'bahama', sek: 60 });
    const [e] = plan([p], r, {}, RANO, k * 60000, 'gra', 'pd');
    const f = figuryWiersza(e, { tryb: 'gra', cel: 'pd' }, String);
    assert.deepEqual([f.gora, f.dol], wiersz, String(pd));
  }
  fc.assert(fc.property(
    fc.array(rekord, { maxLength: 20 }), runy, mody, fc.integer({ min: 1, max: 24 * H }), fc.constantFrom('pd', 'przychod'),
    (pozycje, r, m, okno, cel) => {
      for (const e of plan(pozycje, r, m, RANO, okno, 'gra', cel)) {
        const f = figuryWiersza(e, { tryb: 'gra', cel }, String);
        const [, k, a] = /^(\d+) × (\S+)/.exec(f.gora.replaceAll(NBSP, ''));
        const b = /^= (\S+)/.exec(f.dol.replaceAll(NBSP, ''))[1];
        assert.equal(Number(k) * dziesiateZTekstu(a), dziesiateZTekstu(b), `${f.gora} ${f.dol}`);
      }
    },
  ), { numRuns: 200 });
});

test('experience of the main farm and of Bahamarama is never ranked as one; income is', () => {
  const pozycje = [
    uprawa({ n: 'Pszenica', pd: 225, sek: 600 }),
    uprawa({ n: 'Ananas', f: 'bahama', pd: 510, sek: 600, cena: 1 }),
    uprawa({ n: 'Ciemna', f: 'mroczna', pd: 300, sek: 600, cena: 9 }),
  ];
  const pd = plan(pozycje, {}, {}, RANO, H, 'powrot', 'pd');
  assert.deepEqual(pd.map((e) => [e.p.n, e.farma]), [['Ciemna', 'PD'], ['Pszenica', 'PD'], ['Ananas', 'TPD']]);
  const zl = plan(pozycje, {}, {}, RANO, H, 'powrot', 'przychod');
  assert.deepEqual(zl.map((e) => [e.p.n, e.farma, e.jeden]), [['Ciemna', '', 45], ['Pszenica', '', 10], ['Ananas', '', 5]]);
});

test('a row\'s promise holds until the ranking says it must be made again, and so does the card\'s due time', () => {
  // The morning: 07:00:00.5, wheat of 600 s under fertiliser (570 s), back at 7:10.
  const siodma = new Date(2026, 11, 17, 7, 0, 0, 500).getTime();
  const pszenica = uprawa({ n: 'Pszenica', sek: 600, pd: 2 });
  const okno = new Date(2026, 11, 17, 7, 10).getTime() - siodma;
  const r = zaplanuj([pszenica], {}, { uprawy: ['nawoz'] }, siodma, okno, 'powrot', 'pd');
  assert.deepEqual(r.wpisy.map((e) => [e.czas, e.obiecane - siodma]), [[570, 599500]]);
  // planted at 07:00:30.000 it is in at 07:10:00.000; a millisecond later it is not
  assert.equal(r.wazneDo, siodma + 29501);
  const pozniej = zaplanuj([pszenica], {}, { uprawy: ['nawoz'] }, r.wazneDo, okno - 29501, 'powrot', 'pd');
  assert.deepEqual(pozniej.wpisy, []);

  // Random catalogs, modifiers and moments: at any ms before wazneDo (its last one too),
  // a harvest planted then, as the card and its alarm reckon it with the modifiers the
  // card offers, is in by the row's promise, and the promise is at or before the return.
  fc.assert(fc.property(
    fc.array(rekord, { minLength: 1, maxLength: 20 }), runy, mody,
    fc.integer({ min: 1.7e12, max: 1.8e12 }), fc.integer({ min: 1, max: 12 * 60 }), fc.constantFrom('pd', 'przychod'),
    fc.array(fc.double({ min: 0, max: 1, noNaN: true }), { minLength: 1, maxLength: 5 }),
    (pozycje, rn, m, teraz, minuty, cel, ulamki) => {
      const koniec = (Math.floor(teraz / 60000) + minuty) * 60000;
      const { wpisy, wazneDo } = zaplanuj(pozycje, rn, m, teraz, koniec - teraz, 'powrot', cel);
      assert.ok(wazneDo > teraz && wazneDo <= koniec);
      const chwile = [teraz, wazneDo - 1, ...ulamki.map((u) => teraz + Math.floor(u * (wazneDo - 1 - teraz)))];
      for (const e of wpisy) {
        assert.ok(e.obiecane <= koniec);
        const mody = {};
        for (const mod of modyfikatoryDla(e.p)) if (modyKategorii(m, e.p.t)[mod.id]) mody[mod.id] = true;
        const czasKarty = policz(pozycjaZWariantem(e.p, '0', '2x2'), mody, 1, rn).czas;
        for (const t of chwile) assert.ok(t + czasKarty * 1000 <= e.obiecane, `${e.p.n} at ${t - teraz} ms`);
      }
      // and the moment is not early: some row's promise breaks there, or the return has come
      if (wazneDo < koniec) assert.ok(wpisy.some((e) => wazneDo + e.czas * 1000 > e.obiecane));
    },
  ), { numRuns: 300 });
});

test('a window that is no finite positive time gives no rows, at once', () => {
  const pozycje = [uprawa({ sek: 1 }), uprawa({ pd: NaN })];
  for (const okno of [Infinity, -Infinity, NaN, 0, -H, 1e300, Number.MAX_VALUE, '3600000', null, undefined]) {
    for (const tryb of ['powrot', 'gra']) {
      assert.deepEqual(zaplanuj(pozycje, {}, {}, RANO, okno, tryb, 'pd'), { wpisy: [], wazneDo: Infinity }, `${okno} ${tryb}`);
    }
  }
  assert.deepEqual(zaplanuj(pozycje, {}, {}, NaN, H, 'gra', 'pd').wpisy, []);
  // a record whose figure is no number is left out, never shown as NaN
  assert.deepEqual(plan(pozycje, {}, {}, RANO, H, 'gra', 'pd').map((e) => [e.zbiory, e.wartosc]), [[3600, 86400]]);
});

test('nights the clock changes: the next time the clock shows the typed time, counted in real time', () => {
  const strefa = process.env.TZ;
  process.env.TZ = 'Europe/Warsaw';
  try {
    const g = (h, m = 0) => h * 60 + m;
    const przypadki = [
      // [now (UTC), typed, return (UTC), tomorrow, shifted]
      ['2026-10-25T01:30Z', g(2, 45), '2026-10-25T01:45Z', false, false], // 02:30 CET, second pass: in 15 min
      ['2026-10-25T00:30Z', g(2, 45), '2026-10-25T00:45Z', false, false], // 02:30 CEST, first pass
      ['2026-10-25T00:40Z', g(2, 30), '2026-10-25T01:30Z', false, false], // 02:40 CEST: 02:30 comes again
      ['2027-03-28T01:10Z', g(2, 30), '2027-03-29T00:30Z', true, false], // 03:10 CEST: tomorrow's 02:30
      ['2027-03-28T00:00Z', g(2, 30), '2027-03-28T01:00Z', false, true], // 01:00 CET: no 02:30 tonight, 03:00
      ['2027-03-27T22:00Z', g(2, 30), '2027-03-28T01:00Z', true, true],
      ['2027-03-28T00:00Z', g(3, 30), '2027-03-28T01:30Z', false, false],
      ['2026-12-17T06:00Z', g(7, 30), '2026-12-17T06:30Z', false, false],
    ];
    for (const [teraz, minuty, koniec, jutro, przesuniety] of przypadki) {
      assert.deepEqual(najblizszyPowrot(Date.parse(teraz), minuty), { koniec: Date.parse(koniec), jutro, przesuniety }, teraz);
    }
  } finally {
    if (strefa === undefined) delete process.env.TZ;
    else process.env.TZ = strefa;
  }
});
