// Catalog data at load, icon look-up, and the query behind the list: joining the user's
// plants, the filter steps in order, search text, level gate, ordering.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DANE, ustawDane, GRUPY, TERENY, ODMIANY, NAZWY_TERENU,
  IKONY_OFFLINE, ustawIkony, urlIkony, NA_BLAD,
  pozycjaEventowa, polacz, filtruj, sortuj, zapytaj, przygotujSzukanie,
  mojPoziom, wszystkiePozycje,
} from '../../page/catalog/index.js';
import { wartosci as ustawienia } from '../../page/store/wartosci.js';
import { domyslnyProfil } from '../../page/store/rekord.js';

/** A small catalog: each record is here for one rule of the query. */
function katalog() {
  return [
    { n: 'Jabłoń', t: 'drzewa', f: 'glowna', id: 'apple', pd: 10, plon: 4, sek: 3600, cena: 1, lvl: 5, pole: '1x1' },
    { n: 'Butik testowy', t: 'fabryki', f: 'pelnia', id: 'b1', pd: 350, plon: 1, sek: 14400, cena: 4, lvl: 3 },
    { n: 'Fabryka testowa', t: 'fabryki', f: 'bahama', id: 'f1', pd: 510, plon: 1, sek: 86400, cena: 2, lvl: 0, swi: 'II/8' },
    { n: 'Pasza testowa', t: 'mlyn', f: 'mroczna', id: 'cuca', pd: 0, plon: 1, sek: 420, cena: 0, lvl: 3 },
    { n: 'Pasza bez czasu', t: 'mlyn', f: 'mroczna', id: 'm2', pd: 0, plon: 1, sek: 0, cena: 0, lvl: 30, sekZ: 'brak' },
    { n: 'Ananas', t: 'uprawy', f: 'bahama', id: 'ananas', pd: 68, plon: 5, sek: 8100, cena: 12.5, lvl: 0, pole: '1x1', pok: 2, ban: 4 },
    { n: 'Trzcina', t: 'uprawy', f: 'bahama', id: 'cane', pd: 5, plon: 5, sek: 600, cena: 1, lvl: 0, pole: '1x1', pok: 1, ban: 0 },
    { n: 'Parasolokwiat', t: 'uprawy', f: 'bahama', id: 'p1', pd: 30, plon: 5, sek: 900, cena: 1, lvl: 3, pole: '1x1', evt: 1 },
    { n: 'Pszenica', t: 'uprawy', f: 'glowna', id: 'wheat', pd: 2, plon: 5, sek: 600, cena: 1.8, lvl: 1, pole: '1x1' },
    { n: 'Pszenica czerwona', t: 'uprawy', f: 'glowna', id: 'redwheat', pd: 40, plon: 5, sek: 600, cena: 3, lvl: 250, pole: '1x1' },
    { n: 'Żółty groszek', t: 'uprawy', f: 'glowna', id: 'pea', pd: 20, plon: 5, sek: 1200, cena: 2, lvl: 2, pole: '1x1', evt: 1 },
    { n: 'Żółty groszek', t: 'uprawy', f: 'glowna', id: 'pea2', pd: 90, plon: 5, sek: 2400, cena: 5, lvl: 204, pole: '1x1' },
    { n: 'Chlew V: neonowy', t: 'zagrody', f: 'glowna', id: 'pig5', pd: 100, plon: 2, sek: 7200, cena: 9, lvl: 40, pole: '2x2', odm: 'neonowa' },
    { n: 'Krzak bez danych', t: 'zagrody', f: 'bahama', id: 'x9', pd: 12, plon: 1, sek: 600, cena: 1, lvl: 0, pole: '2x2', lvlZ: 'brak' },
  ];
}

const WSZYSTKO = { grupa: 'wszystko', teren: 'wszystko', odmiana: 'wszystko', szukaj: '', tylkoMoje: false, pokazEventy: true, sort: 'lvl' };
const NAJWYZEJ = { glowna: 300, bahama: 12 };
const nazwy = (lista) => lista.map((p) => p.n);

test('ustawDane: full-moon records become mroczna in place, order and duplicates kept', () => {
  const surowe = { meta: { klient: 1, katalog: '2026.01.01.00.00.00', zrodlo: 'test' }, pozycje: katalog() };
  const obiekty = surowe.pozycje.slice();
  ustawDane(surowe);
  assert.equal(DANE.pozycje.length, 14);
  assert.ok(DANE.pozycje.every((p, i) => p === obiekty[i]), 'the same record objects, same places');
  assert.ok(!DANE.pozycje.some((p) => p.f === 'pelnia'));
  assert.equal(DANE.pozycje[1].f, 'mroczna');
  assert.equal(DANE.pozycje.filter((p) => p.n === 'Żółty groszek').length, 2);
  assert.deepEqual(DANE.meta, surowe.meta);
});

test('vocabularies: filter orders and labels the views look up', () => {
  assert.deepEqual(GRUPY.map((g) => g[0]), ['wszystko', 'uprawy', 'drzewa', 'zagrody', 'fabryki', 'mlyn']);
  assert.deepEqual(TERENY.map((g) => g[0]), ['wszystko', 'glowna', 'bahama', 'mroczna']);
  assert.deepEqual(ODMIANY.map((g) => g[0]), ['wszystko', 'zwykla', 'kolorowa', 'neonowa', 'specjalna']);
  assert.equal(GRUPY[5][1], 'Młyn');
  assert.equal(NAZWY_TERENU.pelnia, NAZWY_TERENU.mroczna);
  assert.equal(NAZWY_TERENU.mroczna, 'Strefa Pełni');
});

test('icons: exact id look-up, empty text otherwise; a failed picture is only marked', () => {
  ustawIkony([['wheat', 'wheat'], ['chicken', 'chicken'], ['kura', 'chicken']]);
  assert.equal(urlIkony({ id: 'wheat' }), 'ikony/wheat.png');
  assert.equal(urlIkony({ id: 'kura' }), urlIkony({ id: 'chicken' }), 'ids with the same picture share its file');
  for (const id of ['Wheat', 'cuca', null, undefined, 'toString', '']) assert.equal(urlIkony({ id }), '', String(id));
  assert.equal(IKONY_OFFLINE.size, 3);
  const klasy = new Set(['ikona']);
  NA_BLAD(/** @type {any} */ ({ target: { classList: { add: (k) => klasy.add(k) } } }));
  assert.deepEqual([...klasy], ['ikona', 'brak']);
});

test('event plants: defaults, numbering by position, figures read as numbers', () => {
  const lista = polacz([{ n: '', sek: 0, pd: 0, cena: 0 }, { n: 'Moja', sek: '90', pd: 'abc', cena: Infinity }, { n: 'x' }], []);
  assert.deepEqual(lista[0], { n: 'Roślina eventowa 1', t: 'uprawy', f: 'glowna', pd: 0, sek: 0, cena: 0, plon: 1, evt: 1, wlasna: 0 });
  assert.deepEqual([lista[1].n, lista[1].sek, lista[1].pd, lista[1].cena, lista[1].wlasna], ['Moja', 90, 0, 0, 1]);
  assert.equal(lista[2].sek, 0);
  // Removing the first nameless plant renumbers the next one.
  assert.deepEqual(nazwy(polacz([{ n: '' }, { n: '' }], [])), ['Roślina eventowa 1', 'Roślina eventowa 2']);
  assert.deepEqual(nazwy(polacz([{ n: '' }], [])), ['Roślina eventowa 1']);
  assert.equal(pozycjaEventowa(null, 2).n, 'Roślina eventowa 3');
  assert.equal(pozycjaEventowa({ n: ' \u00a0 ' }, 0).n, 'Roślina eventowa 1', 'white space only is no name');
  assert.equal(pozycjaEventowa({ n: ' Dynia ' }, 0).n, ' Dynia ', 'a real name is kept as typed');
});

test('join: the user plants first, then the catalog records themselves', () => {
  const kat = katalog();
  const lista = polacz([{ n: 'A', sek: 1, pd: 1, cena: 1 }], kat);
  assert.equal(lista.length, kat.length + 1);
  assert.equal(lista[0].wlasna, 0);
  assert.ok(lista.slice(1).every((p, i) => p === kat[i]));
  assert.notEqual(polacz([{ n: 'A' }], [])[0], polacz([{ n: 'A' }], [])[0], 'plants are rebuilt on every call');
});

test('search text: Unicode white space trimmed, default lower case', () => {
  assert.equal(przygotujSzukanie('\u00a0 PSZEN \n\t'), 'pszen');
  assert.equal(przygotujSzukanie('\u3000ŻÓŁTY\u2003'), 'żółty');
  assert.equal(przygotujSzukanie('   \u00a0'), '');
  assert.equal(przygotujSzukanie('\u0085\u2028pszen\u2029\u205f'), 'pszen', 'line breaks and NEL too');
  assert.equal(przygotujSzukanie(' pszen\u00a0ica '), 'pszen\u00a0ica', 'inner white space stays');
  assert.equal(przygotujSzukanie('İ'), 'i\u0307', 'not a Turkish or other locale mapping');
});

test('filter: each step in order, with the first deciding', () => {
  const kat = katalog();
  ustawDane({ meta: { klient: 0, katalog: '', zrodlo: '' }, pozycje: kat });
  const plant = [{ n: 'Moja groszkowa', sek: 60, pd: 5, cena: 1 }];
  const domyslne = { ...WSZYSTKO, tylkoMoje: true, pokazEventy: false };
  const przypadki = [
    ['category', { ...WSZYSTKO, grupa: 'mlyn' }, NAJWYZEJ, ['Pasza testowa', 'Pasza bez czasu']],
    ['area after normalisation', { ...WSZYSTKO, teren: 'mroczna' }, NAJWYZEJ, ['Butik testowy', 'Pasza testowa', 'Pasza bez czasu']],
    ['variety zwykla for records without odm, the plant included', { ...WSZYSTKO, grupa: 'zagrody', odmiana: 'zwykla' }, NAJWYZEJ, ['Krzak bez danych']],
    ['variety neonowa', { ...WSZYSTKO, odmiana: 'neonowa' }, NAJWYZEJ, ['Chlew V: neonowy']],
    ['plant under crops, main farm, zwykla', { ...WSZYSTKO, grupa: 'uprawy', teren: 'glowna', odmiana: 'zwykla' }, NAJWYZEJ,
      ['Moja groszkowa', 'Pszenica', 'Pszenica czerwona', 'Żółty groszek', 'Żółty groszek']],
    ['default view at high levels hides event items only', domyslne, NAJWYZEJ,
      ['Moja groszkowa', 'Jabłoń', 'Butik testowy', 'Fabryka testowa', 'Pasza testowa', 'Pasza bez czasu', 'Ananas', 'Trzcina',
        'Pszenica', 'Pszenica czerwona', 'Żółty groszek', 'Chlew V: neonowy', 'Krzak bez danych']],
    ['level 1, no bananas: level-0 records, ban 0, level 1 and the plant', domyslne, { glowna: 1, bahama: 0 },
      ['Moja groszkowa', 'Fabryka testowa', 'Trzcina', 'Pszenica', 'Krzak bez danych']],
    ['bananas gate ban records, main level gates mroczna', domyslne, { glowna: 3, bahama: 3 },
      ['Moja groszkowa', 'Butik testowy', 'Fabryka testowa', 'Pasza testowa', 'Trzcina', 'Pszenica', 'Krzak bez danych']],
    ['ban equal to the bananas passes', domyslne, { glowna: 0, bahama: 4 },
      ['Moja groszkowa', 'Fabryka testowa', 'Ananas', 'Trzcina', 'Krzak bez danych']],
    ['search lifts the event hiding and the level gate', { ...domyslne, szukaj: ' \u00a0PSZEN\u00a0 ' }, { glowna: 0, bahama: 0 },
      ['Pszenica', 'Pszenica czerwona']],
    ['search of spaces only is no search', { ...domyslne, szukaj: ' \u00a0 ' }, { glowna: 1, bahama: 0 },
      ['Moja groszkowa', 'Fabryka testowa', 'Trzcina', 'Pszenica', 'Krzak bez danych']],
    ['diacritics count', { ...WSZYSTKO, szukaj: 'zolty' }, NAJWYZEJ, []],
    ['capitals match lower case letters with diacritics', { ...domyslne, szukaj: 'ŻÓŁTY' }, { glowna: 0, bahama: 0 },
      ['Żółty groszek', 'Żółty groszek']],
    ['search still respects the category', { ...WSZYSTKO, grupa: 'drzewa', szukaj: 'pszen' }, NAJWYZEJ, []],
    ['search finds the user plant', { ...domyslne, szukaj: 'grosz' }, { glowna: 0, bahama: 0 },
      ['Moja groszkowa', 'Żółty groszek', 'Żółty groszek']],
    ['only mine off shows every level, events still hidden', { ...domyslne, tylkoMoje: false }, { glowna: 0, bahama: 0 },
      ['Moja groszkowa', 'Jabłoń', 'Butik testowy', 'Fabryka testowa', 'Pasza testowa', 'Pasza bez czasu', 'Ananas', 'Trzcina',
        'Pszenica', 'Pszenica czerwona', 'Żółty groszek', 'Chlew V: neonowy', 'Krzak bez danych']],
    ['event items shown still pass the level gate', { ...domyslne, pokazEventy: true }, { glowna: 2, bahama: 3 },
      ['Moja groszkowa', 'Fabryka testowa', 'Trzcina', 'Parasolokwiat', 'Pszenica', 'Żółty groszek', 'Krzak bez danych']],
  ];
  for (const [opis, opcje, poziomy, oczek] of przypadki) {
    assert.deepEqual(nazwy(filtruj(polacz(plant, DANE.pozycje), opcje, poziomy)), oczek, opis);
  }
});

test('search of one list again and again: a record renamed or replaced in it is found by its new name only', () => {
  const lista = katalog();
  const szukaj = (q) => nazwy(filtruj(lista, { ...WSZYSTKO, szukaj: q }, NAJWYZEJ));
  assert.deepEqual(szukaj('pszen'), ['Pszenica', 'Pszenica czerwona']);
  lista[8] = { ...lista[8], n: 'Owies' };
  lista[9].n = 'Jęczmień ozimy';
  assert.deepEqual(szukaj('pszen'), []);
  assert.deepEqual(szukaj('OWIES'), ['Owies']);
  assert.deepEqual(szukaj('ĘCZ'), ['Jęczmień ozimy']);
  lista.push({ ...lista[0], n: 'Pszenżyto' });
  assert.deepEqual(szukaj('pszen'), ['Pszenżyto']);
});

test('mojPoziom: bananas on Bahamarama, main level elsewhere', () => {
  const p = { glowna: 120, bahama: 7 };
  assert.deepEqual(['glowna', 'bahama', 'mroczna'].map((f) => mojPoziom(f, p)), [120, 7, 120]);
});

test('levels come from the header inputs when there is a document; empty reads as 0', async (t) => {
  const { poziomyWNaglowku } = await import('../../page/views/naglowek.js');
  const wartosci = { lvlGlowna: '', lvlBahama: '5' };
  globalThis.document = /** @type {any} */ ({ getElementById: (id) => (id in wartosci ? { value: wartosci[id] } : null) });
  t.after(() => { delete globalThis.document; });
  const p = poziomyWNaglowku();
  assert.deepEqual(p, { glowna: 0, bahama: 5 });
  assert.equal(mojPoziom('mroczna', p), 0);
  assert.equal(mojPoziom('bahama', p), 5);
});

test('sort: UTF-16 code units, never a collation', () => {
  const lista = ['Żółty groszek', 'Źdźbło', 'abiu', 'Zwariowany kwiat', 'Śliwki mombin', 'Łubin', 'Ćma', 'Ziarno kakaowe', 'Abiu']
    .map((n, i) => ({ n, t: 'uprawy', f: 'glowna', pd: 1, sek: 1, cena: 0, plon: 5, lvl: i }));
  assert.deepEqual(nazwy(sortuj(lista, 'nazwa')),
    ['Abiu', 'Ziarno kakaowe', 'Zwariowany kwiat', 'abiu', 'Ćma', 'Łubin', 'Śliwki mombin', 'Źdźbło', 'Żółty groszek']);
});

test('sort: ties keep the given order under every key', () => {
  const r = (n, lvl, sek, pd, tag) => ({ n, t: 'uprawy', f: 'bahama', pd, sek, cena: 0, plon: 5, lvl, tag });
  const lista = [r('Parasolokwiat', 3, 900, 30, 'b1'), r('Alfa', 3, 900, 30, 'x'), r('Parasolokwiat', 3, 900, 30, 'b2'),
    r('Parasolokwiat', 3, 900, 30, 'b3'), { ...r('Parasolokwiat', 3, 900, 30, 'g'), f: 'glowna' }];
  assert.deepEqual(sortuj(lista, 'lvl').map((p) => p.tag), ['x', 'b1', 'b2', 'b3', 'g']);
  assert.deepEqual(sortuj(lista, 'nazwa').map((p) => p.tag), ['x', 'b1', 'b2', 'b3', 'g']);
  assert.deepEqual(sortuj(lista, 'czas').map((p) => p.tag), ['b1', 'x', 'b2', 'b3', 'g']);
  assert.deepEqual(sortuj(lista, 'pdh').map((p) => p.tag), ['b1', 'x', 'b2', 'b3', 'g']);
  const kopia = lista.slice();
  sortuj(lista, 'nazwa');
  assert.deepEqual(lista, kopia, 'the input list is left as it was');
});

test('sort by level: the user plants (no level) before all catalog records, by name among themselves', () => {
  const kat = katalog();
  const lista = polacz([{ n: 'Zet', sek: 1, pd: 1 }, { n: 'Aaa', sek: 1, pd: 1 }], kat);
  const wynik = sortuj(lista, 'lvl');
  assert.deepEqual(nazwy(wynik.slice(0, 2)), ['Aaa', 'Zet']);
  const poziomy = wynik.slice(2).map((p) => p.lvl);
  assert.deepEqual(poziomy, poziomy.slice().sort((a, b) => a - b));
  // equal levels fall to the name
  const na3 = wynik.filter((p) => p.lvl === 3).map((p) => p.n);
  assert.deepEqual(na3, ['Butik testowy', 'Parasolokwiat', 'Pasza testowa']);
});

test('sort by experience per time: infinite ratio first, zero and negative experience later, no ratio last', () => {
  const r = (n, pd, sek) => ({ n, t: 'uprawy', f: 'glowna', pd, sek, cena: 0, plon: 5, lvl: 1 });
  const lista = [r('bez-czasu-i-pd', 0, 0), r('zero-pd', 0, 600), r('ujemne', -5, 60), r('wolne', 10, 1000),
    r('szybkie', 10, 10), r('natychmiast', 5, 0), r('zero-pd-2', 0, 30), r('bez-czasu-i-pd-2', 0, 0)];
  assert.deepEqual(nazwy(sortuj(lista, 'pdh')),
    ['natychmiast', 'szybkie', 'wolne', 'zero-pd', 'zero-pd-2', 'ujemne', 'bez-czasu-i-pd', 'bez-czasu-i-pd-2']);
  assert.deepEqual(nazwy(sortuj(lista, 'czas')),
    ['bez-czasu-i-pd', 'natychmiast', 'bez-czasu-i-pd-2', 'szybkie', 'zero-pd-2', 'ujemne', 'zero-pd', 'wolne']);
});

test('wszystkiePozycje and the query take the page state as arguments', () => {
  ustawDane({ meta: { klient: 0, katalog: '', zrodlo: '' }, pozycje: katalog() });
  ustawienia.profile = [{ ...domyslnyProfil(), lvlG: 1, lvlB: 0 }];
  ustawienia.aktywnyProfil = 0;
  ustawienia.eventowe = [{ n: '', sek: 0, pd: 0, cena: 0 }];
  const stan = { grupa: 'wszystko', teren: 'wszystko', odmiana: 'wszystko', szukaj: '', tylkoMoje: true, pokazEventy: false, sort: 'nazwa' };
  const widoczne = () => zapytaj(DANE.pozycje, ustawienia.eventowe, stan, { glowna: 1, bahama: 0 });
  assert.equal(wszystkiePozycje(ustawienia.eventowe).length, 15);
  assert.deepEqual(nazwy(widoczne()), ['Fabryka testowa', 'Krzak bez danych', 'Pszenica', 'Roślina eventowa 1', 'Trzcina']);
  stan.tylkoMoje = false;
  stan.pokazEventy = true;
  assert.equal(widoczne().length, 15);
});
