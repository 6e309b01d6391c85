import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  tekstLicznika, komorkaPoziomu, wpisyListy, oknoListy, podsumowanieFiltrow, ukladListy, wpisUkladu,
} from '../../page/views/lista-model.js';
import { formaPozycjiLicznika as formaPozycji } from '../../page/liczebniki.js';
import { GRUPY, TERENY, ODMIANY } from '../../page/catalog/dane.js';

test('count line: noun forms and the ranking suffix', () => {
  const przypadki = [[1, 'pozycja'], [2, 'pozycje'], [4, 'pozycje'], [5, 'pozycji'], [12, 'pozycji'],
    [22, 'pozycji'], [1480, 'pozycji'], [2127, 'pozycji']];
  for (const [n, slowo] of przypadki) assert.equal(formaPozycji(n), slowo, `n=${n}`);
  assert.equal(tekstLicznika(1480, true), '1480 pozycji');
  assert.equal(tekstLicznika(3, false), '3 pozycje · ranking od najlepszej');
});

test('level cell: temple stage, bananas, level, or a dash', () => {
  const przypadki = [
    [{ swi: 'II/8', lvl: 0 }, ['II/8', 'Świątynia']],
    [{ ban: 4, lvl: 0 }, ['4\u{1F34C}', 'złote banany']],
    [{ ban: 0, lvl: 0 }, ['0\u{1F34C}', 'złote banany']],
    [{ lvl: 204 }, ['204', 'poziom']],
    [{ lvl: 0 }, ['\u2014', 'poziom']],
    [{ wlasna: 0 }, ['\u2014', 'poziom']],
  ];
  for (const [p, oczekiwane] of przypadki) assert.deepEqual(komorkaPoziomu(/** @type {any} */ (p)), oczekiwane);
});

const GR = { uprawy: 'Uprawy', zagrody: 'Zagrody', fabryki: 'Fabryki' };
const TE = { glowna: 'Farma Główna', bahama: 'Bahamarama', mroczna: 'Strefa Pełni' };
const opcje = (grupowanie, pokazTeren) => ({
  grupowanie, pokazTeren, etykietaGrupy: (t) => GR[t], nazwaTerenu: (f) => TE[f],
});
const W = [
  { n: 'A', t: 'uprawy', f: 'glowna' },
  { n: 'B', t: 'uprawy', f: 'bahama' },
  { n: 'C', t: 'uprawy', f: 'glowna' },
  { n: 'D', t: 'zagrody', f: 'glowna', odm: 'kolorowa' },
  { n: 'E', t: 'zagrody', f: 'glowna', odm: 'neonowa' },
];
const uproszczone = (wpisy) => wpisy.map((w) => ('naglowek' in w ? `# ${w.naglowek}` : `${w.p.n} [${w.teren ?? ''}] {${w.odmiana ?? ''}}`));

test('level order with all areas: a header at every change of category or area, area tags', () => {
  assert.deepEqual(uproszczone(wpisyListy(W, opcje(true, true))), [
    '# Uprawy · Farma Główna', 'A [Farma Główna] {}',
    '# Uprawy · Bahamarama', 'B [Bahamarama] {}',
    '# Uprawy · Farma Główna', 'C [Farma Główna] {}',
    '# Zagrody · Farma Główna', 'D [Farma Główna] {kolor}', 'E [Farma Główna] {neon}',
  ]);
});

test('level order in one area: category headers only, no area tags', () => {
  assert.deepEqual(uproszczone(wpisyListy([W[0], W[2], W[3]], opcje(true, false))), [
    '# Uprawy', 'A [] {}', 'C [] {}', '# Zagrody', 'D [] {kolor}',
  ]);
});

test('rankings: no headers, every tag names category and area', () => {
  assert.deepEqual(uproszczone(wpisyListy([W[1], { n: 'F', t: 'fabryki', f: 'mroczna', odm: 'specjalna' }], opcje(false, false))), [
    'B [Uprawy · Bahamarama] {}', 'F [Fabryki · Strefa Pełni] {specjalna}',
  ]);
});

test('a ranking in parts: a heading where the part changes, never a category header, tags as in rankings', () => {
  const farma = (p) => (p.f === 'bahama' ? 'Bahamarama · TPD' : 'Farma Główna · PD');
  assert.deepEqual(uproszczone(wpisyListy([W[0], W[3], W[1]], { ...opcje(false, true), naglowek: farma })), [
    '# Farma Główna · PD', 'A [Uprawy · Farma Główna] {}', 'D [Zagrody · Farma Główna] {kolor}',
    '# Bahamarama · TPD', 'B [Uprawy · Bahamarama] {}',
  ]);
});

test('a layout over chosen positions: a header before every record when each starts a group, entries as the list of those records gives', () => {
  // Level order across categories: every record may start a group, so there are as many
  // headers as records.
  const pozycje = Array.from({ length: 40 }, (_, i) => ({ n: `R${i}`, t: i % 2 ? 'uprawy' : 'zagrody', f: i % 3 ? 'glowna' : 'bahama' }));
  const miejsca = [...Array(40).keys()].filter((i) => i !== 12);
  for (const o of [opcje(true, true), opcje(true, false), opcje(false, false)]) {
    const u = ukladListy(pozycje, miejsca, o);
    const wybrane = miejsca.map((i) => pozycje[i]);
    assert.deepEqual(Array.from({ length: u.ile }, (_, k) => wpisUkladu(pozycje, o, u, k)), wpisyListy(wybrane, o));
  }
  const u = ukladListy(pozycje, miejsca, opcje(true, false));
  assert.equal(u.ile, 2 * miejsca.length - 1, 'a header at each change of category (R11 and R13 share theirs)');
});

test('the window from running offsets is the one a walk through the heights finds', () => {
  // A walk from the top, as a reference.
  const walk = (h, poczatek, gora, widok, zapas) => {
    let razem = poczatek;
    for (const x of h) razem += x;
    const g = Math.max(0, Math.min(gora, razem - widok));
    let y = poczatek, a = 0;
    while (a < h.length && y + h[a] < g - zapas) y += h[a++];
    let b = a;
    while (b < h.length && y < g + widok + zapas) y += h[b++];
    return { a, b };
  };
  const h = Array.from({ length: 300 }, (_, i) => (i % 7 === 0 || i % 11 === 0 ? 34 : 52));
  for (const gora of [0, 1, 33, 34, 35, 400, 5000, 12345, 14000, 99999]) {
    for (const [poczatek, widok, zapas] of [[36, 700, 400], [0, 1200, 0], [36, 1, 400]]) {
      assert.deepEqual(oknoListy(h, poczatek, gora, widok, zapas), walk(h, poczatek, gora, widok, zapas), `${gora} ${poczatek} ${widok} ${zapas}`);
    }
  }
  assert.deepEqual(oknoListy([], 36, 100, 500, 400), { a: 0, b: 0 });
});

test('window of entries built at once covers the view and its margin', () => {
  const h = Array(100).fill(50);
  assert.deepEqual(oknoListy(h, 0, 0, 500, 100), { a: 0, b: 12 });
  // scrolled to 2000: entries touching 1900 to 2600 are in the window
  assert.deepEqual(oknoListy(h, 0, 2000, 500, 100), { a: 37, b: 52 });
  // scroll offset beyond a shorter list: the window is the end of the list
  assert.deepEqual(oknoListy(h.slice(0, 20), 0, 4000, 500, 0), { a: 9, b: 20 });
  // a list shorter than the view is built whole
  assert.deepEqual(oknoListy([30, 30], 36, 0, 900, 400), { a: 0, b: 2 });
});

test('the folded filters are summed up by what they hold', () => {
  const start = { grupa: 'wszystko', teren: 'wszystko', odmiana: 'wszystko', sort: 'lvl', tylkoMoje: true, pokazEventy: false };
  const slowniki = { grupy: GRUPY, tereny: TERENY, odmiany: ODMIANY };
  const przypadki = [
    [{}, 'dostępne'],
    [{ tylkoMoje: false }, 'wszystkie pozycje'],
    [{ grupa: 'zagrody', odmiana: 'neonowa', pokazEventy: true }, 'Zagrody · Neonowe · dostępne · z eventowymi'],
    [{ teren: 'mroczna', sort: 'pdh', tylkoMoje: false }, 'Strefa Pełni · najwięcej PD/godz.'],
    [{ grupa: 'mlyn', teren: 'glowna', sort: 'nazwa' }, 'Młyn · Farma Główna · alfabetycznie · dostępne'],
    [{ sort: 'czas', tylkoMoje: false, pokazEventy: true }, 'najkrótszy czas · z eventowymi'],
    [{ grupa: 'uprawy', planer: 'PD do 07:30 jutro' }, 'PD do 07:30 jutro · Uprawy · dostępne'],
  ];
  for (const [zmiany, tekst] of przypadki) {
    assert.equal(podsumowanieFiltrow({ ...start, ...zmiany }, slowniki), tekst, JSON.stringify(zmiany));
  }
});

test('filtering the records once ordered gives what the query gives, for every order and filter', async () => {
  const { zapytaj, polacz, sortuj, filtruj } = await import('../../page/catalog/zapytanie.js');
  const { zbudujKatalog, zapiszKatalog } = await import('../../bench/katalog-syntetyczny.mjs');
  const katalog = JSON.parse(zapiszKatalog(zbudujKatalog(1))).pozycje;
  const eventowe = [{ n: 'Moja roślina', sek: 600, pd: 5, cena: 1 }, { n: 'Syntetyczna moja', sek: 60, pd: 1, cena: 0 }];
  const poziomy = { glowna: 120, bahama: 5 };
  const filtry = [
    { grupa: 'wszystko', teren: 'wszystko', odmiana: 'wszystko', szukaj: '', tylkoMoje: true, pokazEventy: false },
    { grupa: 'wszystko', teren: 'wszystko', odmiana: 'wszystko', szukaj: '', tylkoMoje: false, pokazEventy: true },
    { grupa: 'zagrody', teren: 'bahama', odmiana: 'kolorowa', szukaj: '', tylkoMoje: false, pokazEventy: true },
    { grupa: 'wszystko', teren: 'wszystko', odmiana: 'wszystko', szukaj: 'a 0', tylkoMoje: true, pokazEventy: false },
    { grupa: 'uprawy', teren: 'glowna', odmiana: 'wszystko', szukaj: 'syntetyczna', tylkoMoje: true, pokazEventy: false },
  ];
  for (const sort of ['lvl', 'nazwa', 'pdh', 'czas']) {
    const uporzadkowane = sortuj(polacz(eventowe, katalog), sort);
    for (const f of filtry) {
      const opcje = { ...f, sort };
      const nazwy = (t) => t.map((p) => `${p.n}|${p.t}|${p.f}|${p.lvl}|${p.sek}`);
      assert.deepEqual(nazwy(filtruj(uporzadkowane, opcje, poziomy)), nazwy(zapytaj(katalog, eventowe, opcje, poziomy)), `${sort} ${JSON.stringify(f)}`);
    }
  }
});
