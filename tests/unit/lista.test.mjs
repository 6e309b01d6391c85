import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  formaPozycji, tekstLicznika, komorkaPoziomu, wpisyListy, oknoListy, podsumowanieFiltrow,
} from '../../page/views/lista-model.js';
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
