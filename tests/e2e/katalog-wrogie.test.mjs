// Hostile and odd catalog packages imported in the real browser (tests/wrogie.mjs makes
// them): each is refused or trimmed with its reason in Polish, the catalog in use and
// what is stored stay as they were, and the page keeps answering while the package is
// read (in a worker). Also what the storage may do meanwhile: local storage full, the
// records' copy edited by hand, another window importing at the same moment.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { srodowiskoTestowe, usun } from './harness.mjs';
import { SCIEZKA_KATALOGU } from '../../page/build/katalog.mjs';
import { wrogiePliki, maly, MALY, PASZA_DLUGICH_SKLADNIKOW } from '../wrogie.mjs';

const WBUDOWANY = JSON.parse(readFileSync(SCIEZKA_KATALOGU, 'utf8'));
const env = srodowiskoTestowe(WBUDOWANY);
let dir = '';
before(() => { dir = mkdtempSync(join(tmpdir(), 'agrolik-wrogie-')); });
after(() => { if (dir) usun(dir); });

/** @param {string} nazwa @param {Uint8Array|string} dane */
function plik(nazwa, dane) {
  const p = join(dir, nazwa);
  writeFileSync(p, dane);
  return p;
}

/** Counts the workers the page makes, and measures the longest wait of a 50 ms timer. */
function czujnik() {
  const w = /** @type {any} */ (window);
  w.__watki = 0;
  const Oryginal = w.Worker;
  w.Worker = class extends Oryginal {
    constructor(/** @type {any[]} */ ...a) { super(...a); w.__watki++; }
  };
  w.__mierz = () => {
    const m = { tyki: 0, najdluzej: 0, ostatni: performance.now(), id: 0 };
    m.id = setInterval(() => {
      const t = performance.now();
      m.tyki++;
      m.najdluzej = Math.max(m.najdluzej, t - m.ostatni);
      m.ostatni = t;
    }, 50);
    w.__pomiar = m;
  };
  w.__koniecPomiaru = () => {
    const m = w.__pomiar;
    clearInterval(m.id);
    m.najdluzej = Math.max(m.najdluzej, performance.now() - m.ostatni);
    return { tyki: m.tyki, najdluzej: m.najdluzej };
  };
}

async function strona() {
  const page = await env.strona({ przedStartem: (p) => p.addInitScript(czujnik) });
  await page.click('#zarzadzajProfilami');
  await page.locator('#sekcjaKatalogu').waitFor({ state: 'visible' });
  return page;
}

async function wczytaj(page, sciezka) {
  const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKatalog')]);
  await wybor.setFiles(sciezka);
}

async function wynik(page) {
  await page.waitForFunction(() => document.getElementById('katalogPostep')?.hidden === true && document.getElementById('katalogWynik')?.textContent !== '');
  return /** @type {string} */ (await page.locator('#katalogWynik').textContent());
}

const wUzyciu = (page) => page.locator('#katalogWUzyciu').textContent();
const nazwyWierszy = (page) => page.locator('#lista .poz b').allTextContents();
const bezBledow = () => assert.deepEqual(env.bledy.splice(0), []);

test('every hostile file: its reason in Polish, the catalog in use kept, the page answering all along', async () => {
  const page = await strona();
  const pierwszy = maly();
  pierwszy.pozycje[0].n = 'Pierwsza';
  await wczytaj(page, plik('pierwszy.json', JSON.stringify(pierwszy)));
  assert.match(await wynik(page), /^Wczytano „pierwszy\.json”/);
  const stanPamieci = () => page.evaluate(() => ({ znacznik: localStorage.getItem('ag2-katalog'), kopia: localStorage.getItem('ag2-katalog-kopia') }));
  for (const w of wrogiePliki()) {
    const sciezka = plik(w.nazwa, w.bajty());
    const przed = await stanPamieci();
    await page.evaluate(() => /** @type {any} */ (window).__mierz());
    await wczytaj(page, sciezka);
    const tekst = await wynik(page);
    const { najdluzej } = await page.evaluate(() => /** @type {any} */ (window).__koniecPomiaru());
    if (w.przyjety) {
      assert.match(tekst, w.wzor, w.nazwa);
      if (w.wUzyciu) assert.match(await wUzyciu(page), w.wUzyciu, w.nazwa);
      // Taken: back to the first catalog for the next file.
      await wczytaj(page, plik('pierwszy.json', JSON.stringify(pierwszy)));
      await wynik(page);
    } else {
      const [naglowek, ...reszta] = tekst.split(/(?<=”\.) /);
      assert.equal(naglowek, `Nie wczytano „${w.nazwa}”.`, w.nazwa);
      const powod = reszta.join(' ').replace(/\nKatalog w użyciu się nie zmienił\.$/, '');
      assert.match(powod, w.wzor, w.nazwa);
      assert.match(tekst, /\nKatalog w użyciu się nie zmienił\.$/, w.nazwa);
      assert.match(await wUzyciu(page), /^pierwszy\.json · 2 pozycje/, w.nazwa);
      assert.deepEqual(await stanPamieci(), przed, w.nazwa);
    }
    assert.doesNotMatch(tekst, /Error|Unexpected|invalid|token|zip data/, w.nazwa);
    // A generous functional bound: the page's own timer ran during the import. The
    // stall itself (at most 200 ms) is measured by bench/wrogie.bench.mjs.
    assert.ok(najdluzej < 3000, `${w.nazwa}: the page did not answer for ${Math.round(najdluzej)} ms`);
  }
  assert.ok(await page.evaluate(() => /** @type {any} */ (window).__watki) > 0, 'packages are read in a worker');
  await page.reload();
  assert.deepEqual(await nazwyWierszy(page), ['Pierwsza', 'Importowana B']);
  bezBledow();
});

test('where no worker can be made, the page reads the package itself, with the same results', async () => {
  const page = await env.strona({
    przedStartem: (p) => p.addInitScript(() => {
      /** @type {any} */ (window).Worker = class { constructor() { throw new DOMException('refused', 'SecurityError'); } };
    }),
  });
  await page.click('#zarzadzajProfilami');
  for (const w of wrogiePliki().filter((x) => ['bomba-katalogu.zip', 'bomba-obrazka.zip', 'zle-obrazki.zip'].includes(x.nazwa))) {
    await wczytaj(page, plik(w.nazwa, w.bajty()));
    assert.match((await wynik(page)).replace(/^Nie wczytano „[^”]*”\. /, '').replace(/\nKatalog w użyciu się nie zmienił\.$/, ''), w.wzor, w.nazwa);
  }
  bezBledow();
});

test('local storage full: the import is refused in Polish, the database and the catalog in use stay as they were', async () => {
  const page = await strona();
  // Fills local storage up to the last few characters.
  await page.evaluate(() => {
    let kawalek = 'x'.repeat(1 << 20);
    for (let i = 0; kawalek.length > 0; i++) {
      try {
        localStorage.setItem(`wypelniacz${i}`, kawalek);
      } catch {
        kawalek = kawalek.slice(0, kawalek.length >> 1);
      }
    }
  });
  await wczytaj(page, plik('pelna.json', JSON.stringify(MALY)));
  assert.equal(await wynik(page), 'Nie wczytano „pelna.json”. Nie udało się zapisać katalogu w pamięci programu (pamięć przeglądarki na ustawienia programu '
    + 'jest pełna albo wyłączona, więc katalogu nie da się zachować do następnego uruchomienia).\nKatalog w użyciu się nie zmienił.');
  assert.equal(await wUzyciu(page), 'wbudowany · 11 pozycji');
  const wBazie = await page.evaluate(() => new Promise((gotowe) => {
    const o = indexedDB.open('agrolik-katalog');
    o.onsuccess = () => {
      const z = o.result.transaction('katalog').objectStore('katalog').count();
      z.onsuccess = () => { o.result.close(); gotowe(z.result); };
    };
  }));
  assert.equal(wBazie, 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('ag2-katalog')), null);
  await page.reload();
  assert.ok((await nazwyWierszy(page)).includes('Pszenica'));
  bezBledow();
});

test('the records\' copy edited by hand under its import tag: dropped and made anew from the database', async (t) => {
  /** @type {[string, string, unknown][]} what, which field of the first record, its new value */
  const ZMIANY = [
    ['a record renamed', 'n', 'Podrobiona'],
    ['a level that is no number', 'lvl', 'abc'],
  ];
  for (const [opis, pole, wartosc] of ZMIANY) {
    await t.test(opis, async () => {
      const page = await strona();
      await wczytaj(page, plik('prawdziwy.json', JSON.stringify(MALY)));
      await wynik(page);
      await page.evaluate(([p, w]) => {
        const k = JSON.parse(/** @type {string} */ (localStorage.getItem('ag2-katalog-kopia')));
        k.katalog.pozycje[0][p] = w;
        localStorage.setItem('ag2-katalog-kopia', JSON.stringify(k));
      }, [pole, wartosc]);
      await page.reload();
      await page.waitForFunction(() => {
        const k = localStorage.getItem('ag2-katalog-kopia') ?? '';
        return k.includes('"Importowana A"') && !k.includes('Podrobiona') && !k.includes('abc');
      });
      assert.deepEqual(await nazwyWierszy(page), ['Importowana A', 'Importowana B']);
      assert.equal(await page.locator('#lista').getByText(/poziomu abc/).count(), 0);
      await page.reload();
      assert.deepEqual(await nazwyWierszy(page), ['Importowana A', 'Importowana B']);
      bezBledow();
    });
  }
});

test('another window stores its import just after this one: this window says so and shows the catalog in use', async () => {
  const page = await strona();
  const inny = maly();
  inny.pozycje[0].n = 'Z drugiego okna';
  // An import first, so that the database is there as the page makes it.
  await wczytaj(page, plik('wczesniejsze.json', JSON.stringify(MALY)));
  await wynik(page);
  // The other window's connection is open beforehand; its write starts the moment this
  // window writes its mark, as a second window importing at the same time would.
  await page.evaluate((tekst) => new Promise((gotowe) => {
    const o = indexedDB.open('agrolik-katalog');
    o.onsuccess = () => {
      const db = o.result;
      const zapis = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        zapis.call(this, k, v);
        if (k !== 'ag2-katalog') return;
        Storage.prototype.setItem = zapis;
        db.transaction('katalog', 'readwrite').objectStore('katalog').put({
          id: 'drugie-okno', tekst, reguly: 2, obrazki: new Blob([]), spis: '[]',
          opis: { plik: 'drugie.json', pozycje: 2, obrazki: 0, katalog: '2026.05.01.12.00.00', klient: 4242 },
        }, 'biezacy');
      };
      gotowe(undefined);
    };
  }), JSON.stringify(inny));
  await wczytaj(page, plik('pierwsze.json', JSON.stringify(MALY)));
  assert.equal(await wynik(page), 'Wczytano „pierwsze.json”: 2 pozycje, 0 obrazków.\n'
    + 'W międzyczasie w innym oknie wczytano „drugie.json”: teraz w użyciu jest tamten katalog.');
  assert.match(await wUzyciu(page), /^drugie\.json · 2 pozycje/);
  await page.click('#modalX');
  assert.deepEqual(await nazwyWierszy(page), ['Z drugiego okna', 'Importowana B']);
  await page.reload();
  assert.deepEqual(await nazwyWierszy(page), ['Z drugiego okna', 'Importowana B']);
  bezBledow();
});

test('names with no place to break, or of stacked marks, stay in their boxes on the card, in the list and in the dialog', async () => {
  const page = await strona();
  const k = maly();
  k.pozycje.unshift(PASZA_DLUGICH_SKLADNIKOW);
  k.pozycje[1].n = `Z${'ź'.repeat(199)}`;
  await wczytaj(page, plik(`${'d'.repeat(150)}.json`, JSON.stringify(k)));
  assert.match(await wynik(page), /^Wczytano „d+\.json”: 3 pozycje/);
  /** Boxes whose content reaches out of them, by their class. */
  const wystajace = (selektor) => page.locator(selektor).evaluateAll((els) => els
    .filter((e) => e.scrollWidth > e.clientWidth + 1 || e.getBoundingClientRect().right > /** @type {Element} */ (e.parentElement).getBoundingClientRect().right + 1)
    .map((e) => e.className));
  assert.deepEqual(await wystajace('#sekcjaKatalogu > div'), []);
  await page.click('#modalX');
  await page.locator('#lista .poz', { hasText: 'Pasza długich nazw' }).click();
  await page.locator('.mod.skladnik').first().waitFor();
  assert.deepEqual(await wystajace('.mod.skladnik, .mod.skladnik > span'), []);
  // Each "× N" stays inside its own box, and no box covers the next one.
  const pudla = await page.locator('.mod.skladnik').evaluateAll((els) => els.map((e) => {
    const r = e.getBoundingClientRect();
    const ile = /** @type {Element} */ (e.querySelector('.efekt')).getBoundingClientRect();
    return { gora: r.top, dol: r.bottom, lewo: r.left, prawo: r.right, ileWSrodku: ile.left >= r.left && ile.right <= r.right && ile.top >= r.top && ile.bottom <= r.bottom };
  }));
  assert.equal(pudla.length, 3);
  for (const [i, p] of pudla.entries()) {
    assert.ok(p.ileWSrodku, `ingredient ${i}: its count is out of its box`);
    for (const q of pudla.slice(i + 1)) assert.ok(q.gora >= p.dol || q.lewo >= p.prawo || q.dol <= p.gora, `ingredient ${i} overlaps another`);
  }
  const karta = await page.evaluate(() => {
    const c = /** @type {HTMLElement} */ (document.querySelector('#karta'));
    return { scroll: c.scrollWidth, szer: c.clientWidth };
  });
  assert.ok(karta.scroll <= karta.szer + 1, `the card's content is ${karta.scroll} px wide in ${karta.szer} px`);
  if (process.env.ZRZUTY) await page.screenshot({ path: join(process.env.ZRZUTY, 'dlugie-nazwy.png') });
  await page.locator('#lista .poz', { hasText: 'Zźźź' }).click();
  assert.deepEqual(await wystajace('.tytul'), []);
  assert.equal(await page.locator('#lista .poz b', { hasText: 'Zźźź' }).evaluate((e) => e.scrollWidth > e.clientWidth && getComputedStyle(e).textOverflow), 'ellipsis');
  if (process.env.ZRZUTY) await page.screenshot({ path: join(process.env.ZRZUTY, 'dlugie-nazwy-tytul.png') });
  bezBledow();
});
