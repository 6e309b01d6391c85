// A catalog the player imports in the settings dialog, in the real browser: the SYNTHETIC
// full-size package (bench/katalog-syntetyczny.mjs, generated once for this file), small
// packages made here, and bad files, each refused or trimmed without losing anything.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { srodowiskoTestowe, ROOT, usun } from './harness.mjs';
import { wygeneruj } from '../../bench/katalog-syntetyczny.mjs';
import { SCIEZKA_KATALOGU } from '../../page/build/katalog.mjs';

const WBUDOWANY = JSON.parse(readFileSync(SCIEZKA_KATALOGU, 'utf8'));
const IKONY = join(ROOT, 'assets/ikony');
const PNG = readFileSync(join(IKONY, 'wheat.png'));
const ZRZUTY = join(ROOT, 'tests/e2e/artifacts');

// A small made-up catalog to import, with one picture.
const MALY = {
  meta: { klient: 4242, katalog: '2026.05.01.12.00.00', zrodlo: 'test' },
  pozycje: [
    { n: 'Importowana A', t: 'uprawy', f: 'glowna', id: 'imp_a', pd: 2, plon: 5, sek: 600, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Importowana B', t: 'uprawy', f: 'glowna', id: 'imp_b', pd: 5, plon: 5, sek: 1200, cena: 2, lvl: 2, pole: '1x1' },
  ],
};

const env = srodowiskoTestowe(WBUDOWANY, { ikony: IKONY });
let dir = '';
let pelna = '';

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'agrolik-import-'));
  wygeneruj(join(dir, 'pelny'));
  pelna = join(dir, 'pelny/paczka.zip');
  mkdirSync(ZRZUTY, { recursive: true });
});
after(() => { if (dir) usun(dir); });

/** A file in the temporary folder. @param {string} nazwa @param {Uint8Array|string} dane */
function plik(nazwa, dane) {
  const p = join(dir, nazwa);
  writeFileSync(p, dane);
  return p;
}
/** @param {Record<string, Uint8Array|string>} wpisy */
const zip = (wpisy) => zipSync(Object.fromEntries(Object.entries(wpisy).map(([k, v]) => [k, typeof v === 'string' ? strToU8(v) : v])));

async function otworzDialog(page) {
  await page.click('#zarzadzajProfilami');
  await page.locator('#sekcjaKatalogu').waitFor({ state: 'visible' });
}

/** Picks a file through the dialog's button and the browser's file chooser. */
async function wczytaj(page, sciezka) {
  const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKatalog')]);
  await wybor.setFiles(sciezka);
}

/** The result line once every queued import is done. */
async function wynik(page) {
  await page.waitForFunction(() => document.getElementById('katalogPostep')?.hidden === true && document.getElementById('katalogWynik')?.textContent !== '');
  return page.locator('#katalogWynik').textContent();
}

const wUzyciu = (page) => page.locator('#katalogWUzyciu').textContent();
const licznik = (page) => page.locator('#lista .licznik').textContent();
const nazwyWierszy = (page) => page.locator('#lista .poz b').allTextContents();
const bezBledow = () => assert.deepEqual(env.bledy.splice(0), []);

test('the full-size package: its records and pictures are shown, kept over a reload, and the built-in catalog comes back', async () => {
  const page = await env.strona({ viewport: { width: 1280, height: 1600 } });
  await otworzDialog(page);
  assert.equal(await wUzyciu(page), 'wbudowany · 11 pozycji');
  assert.ok(await page.locator('#przywrocKatalog').isHidden());
  await page.locator('#sekcjaKatalogu').screenshot({ path: join(ZRZUTY, 'katalog-przed.png') });

  await wczytaj(page, pelna);
  await page.locator('#katalogPostep').waitFor({ state: 'visible' });
  await page.locator('#sekcjaKatalogu').screenshot({ path: join(ZRZUTY, 'katalog-w-trakcie.png') });
  // The dialog answers while the package is read: the first profile's name can be typed.
  await page.fill('input[data-prof="0"][data-pole="nazwa"]', 'Farma w trakcie');
  const tekst = await wynik(page);
  await page.locator('#sekcjaKatalogu').screenshot({ path: join(ZRZUTY, 'katalog-po.png') });
  assert.match(tekst, /^Wczytano „paczka\.zip”: 2127 pozycji, 2038 obrazków\.\nPominięto: 1 inny plik w archiwum; 1 obrazek o nazwie spoza katalogu\.$/);
  assert.match(await wUzyciu(page), /^paczka\.zip · 2127 pozycji · 2038 obrazków\s*katalog \d{4}(\.\d\d){5} · klient \d+$/);
  assert.equal(await page.locator('#wyborProfilu option').first().textContent(), 'Farma w trakcie');

  await page.click('#modalX');
  const sprawdzListe = async () => {
    assert.match(await licznik(page), /^\d+ pozycji/);
    const nazwy = await nazwyWierszy(page);
    assert.ok(nazwy.length > 5 && nazwy.every((n) => /yntetyczn/.test(n)), `synthetic rows: ${nazwy.slice(0, 3)}`);
    // The pictures of the rows in view come from the stored Blobs and are drawn.
    await page.waitForFunction(() => {
      const lista = document.getElementById('lista').getBoundingClientRect();
      const obrazki = [...document.querySelectorAll('#lista img.ikona:not(.brak)')].filter((i) => {
        const r = i.getBoundingClientRect();
        return r.top >= Math.max(lista.top, 0) && r.bottom <= Math.min(lista.bottom, innerHeight);
      });
      return obrazki.length > 5 && obrazki.every((i) => i.src.startsWith('blob:') && i.complete && i.naturalWidth > 0);
    });
    // One object URL per drawn picture, not one per picture of the catalog.
    assert.ok(await page.locator('#lista img.ikona').count() < 200);
  };
  await sprawdzListe();
  const przed = await licznik(page);

  await page.reload();
  await sprawdzListe();
  assert.equal(await licznik(page), przed);
  await otworzDialog(page);
  assert.match(await wUzyciu(page), /^paczka\.zip · 2127 pozycji/);

  await page.click('#przywrocKatalog');
  assert.equal(await wynik(page), 'Przywrócono katalog wbudowany (11 pozycji).');
  assert.equal(await wUzyciu(page), 'wbudowany · 11 pozycji');
  await page.click('#modalX');
  await page.fill('#szukajka', 'pszenica');
  assert.equal(await page.locator('#lista img.ikona').first().getAttribute('src'), 'ikony/wheat.png');
  await page.reload();
  assert.ok((await nazwyWierszy(page)).includes('Pszenica'));
  assert.equal(await page.evaluate(() => localStorage.getItem('ag2-katalog')), null);
  bezBledow();
});

test('bad files are refused or trimmed with their reason, and the catalog in use is never lost', async () => {
  const page = await env.strona();
  await otworzDialog(page);
  await wczytaj(page, plik('maly.zip', zip({ 'katalog.json': JSON.stringify(MALY), 'ikony/imp_a.png': PNG })));
  assert.equal(await wynik(page), 'Wczytano „maly.zip”: 2 pozycje, 1 obrazek.');

  const syntetyczny = JSON.parse(readFileSync(join(dir, 'pelny/katalog.json'), 'utf8'));
  syntetyczny.pozycje[1700].pd = 'dużo';
  const maleWpisy = Object.fromEntries(Array.from({ length: 10001 }, (_, i) => [`smiec/${i}.txt`, '']));
  const zera = new Uint8Array(1024 * 1024);
  const bomba = { 'katalog.json': JSON.stringify(MALY), ...Object.fromEntries(Array.from({ length: 101 }, (_, i) => [`ikony/imp_a${i}.png`, zera])) };
  /** @type {[string, string, RegExp][]} */
  const odrzucone = [
    ['not JSON', plik('zly.json', 'to nie jest katalog'), /^Nie wczytano „zly\.json”\. Plik nie jest poprawnym plikiem JSON/],
    ['wrong shape', plik('tablica.json', '[{"n": "Pszenica"}]'), /Katalog ma 1 błąd i nie został wczytany:\n\(całość\): musi być obiektem z polami meta i pozycje/],
    ['a bad record deep inside', plik('gleboko.json', JSON.stringify(syntetyczny)), /Katalog ma 1 błąd i nie został wczytany:\npozycje\[1700\]\.pd: musi być liczbą nie mniejszą niż 0, a jest "dużo"/],
    ['too many entries', plik('wpisy.zip', zip({ 'katalog.json': JSON.stringify(MALY), ...maleWpisy })), /Archiwum ma więcej niż 10\s000 wpisów/],
    ['a zip bomb', plik('bomba.zip', zipSync(Object.fromEntries(Object.entries(bomba).map(([k, v]) => [k, typeof v === 'string' ? strToU8(v) : v])))), /ponad 100 MB/],
    ['only a path that climbs out', plik('wyjscie.zip', zip({ '../katalog.json': JSON.stringify(MALY) })), /nie ma pliku katalog\.json/],
  ];
  for (const [opis, sciezka, wzor] of odrzucone) {
    await wczytaj(page, sciezka);
    const t = await wynik(page);
    assert.match(t, wzor, opis);
    assert.match(t, /Katalog w użyciu się nie zmienił\.$/, opis);
    assert.match(await wUzyciu(page), /^maly\.zip · 2 pozycje · 1 obrazek/, opis);
  }
  await page.reload();
  assert.deepEqual(await nazwyWierszy(page), ['Importowana A', 'Importowana B']);

  // Trimmed: taken without what may not be followed or shown.
  await otworzDialog(page);
  await wczytaj(page, plik('przyciete.zip', zip({
    'katalog.json': JSON.stringify(MALY),
    'ikony/imp_a.png': PNG,
    'ikony/imp_b.png': '<svg xmlns="http://www.w3.org/2000/svg"/>',
    '../../ikony/imp_b.png': PNG,
    '/etc/imp_b.png': PNG,
  })));
  assert.equal(await wynik(page), 'Wczytano „przyciete.zip”: 2 pozycje, 1 obrazek.\n'
    + 'Pominięto: 1 obrazek, który nie jest plikiem PNG; 2 wpisy ze ścieżką wychodzącą poza archiwum.');
  bezBledow();
});

test('an alarm set before an import fires after it, with its name and time', async () => {
  const T0 = Date.UTC(2026, 5, 1, 10, 0, 0);
  const page = await env.strona({
    przedStartem: async (p) => {
      await p.clock.install({ time: T0 - 1000 });
      await p.clock.pauseAt(T0);
      await p.addInitScript(() => {
        const w = /** @type {any} */ (window);
        w.__powiadomienia = [];
        w.Notification = class { static permission = 'granted'; static requestPermission() { return Promise.resolve('granted'); } constructor(t, o) { w.__powiadomienia.push(o.body); } };
      });
    },
  });
  await page.fill('#szukajka', 'Pszenica');
  await page.locator('#lista .poz').first().click();
  await page.click('#ustawAlarm');
  const alarmy = () => page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? '{}').alarmy);
  const przed = await alarmy();
  assert.equal(przed.length, 1);

  await otworzDialog(page);
  await wczytaj(page, plik('alarm.json', JSON.stringify(MALY)));
  assert.match(await wynik(page), /^Wczytano „alarm\.json”: 2 pozycje, 0 obrazków\.$/);
  await page.click('#modalX');
  assert.deepEqual(await alarmy(), przed);
  // The card keeps the item it showed: wheat is in no imported record, so its copy stays.
  assert.equal(await page.locator('#karta h1.tytul').textContent(), 'Pszenica');

  await page.clock.runFor(przed[0].koniec - T0 + 1500);
  await page.waitForFunction(() => /** @type {any} */ (window).__powiadomienia.length > 0);
  assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__powiadomienia), [`${przed[0].nazwa} — gotowe do zbioru!`]);
  bezBledow();
});

test('at a restart the database decides over the copy of the records kept beside the settings', async (t) => {
  const KOPIA = 'ag2-katalog-kopia';
  // A Polish name: the copy keeps it as \u escapes, one byte a character.
  const POLSKI = structuredClone(MALY);
  POLSKI.pozycje[0].n = 'Importowana Żółć';
  const IMPORTOWANE = ['Importowana Żółć', 'Importowana B'];
  /** @type {[string, () => unknown, boolean][]} what is done to the storage, whether the import survives */
  const PRZYPADKI = [
    ['the database deleted (storage cleared)', () => new Promise((r) => {
      const z = indexedDB.deleteDatabase('agrolik-katalog');
      z.onsuccess = z.onerror = z.onblocked = r;
    }), false],
    ['the copy removed', () => localStorage.removeItem('ag2-katalog-kopia'), true],
    ['the copy from another import', () => {
      const k = JSON.parse(/** @type {string} */ (localStorage.getItem('ag2-katalog-kopia')));
      k.id = 'inny';
      k.katalog.pozycje[0].n = 'Z innego importu';
      localStorage.setItem('ag2-katalog-kopia', JSON.stringify(k));
    }, true],
    ['the copy cut short', () => localStorage.setItem('ag2-katalog-kopia', '{"id":"x","katalog":{"pozycje":['), true],
  ];
  for (const [opis, zmiana, zostaje] of PRZYPADKI) {
    await t.test(opis, async () => {
      const page = await env.strona();
      await otworzDialog(page);
      await wczytaj(page, plik('znika.json', JSON.stringify(POLSKI)));
      await wynik(page);
      await page.evaluate(zmiana);
      await page.reload();
      const kopia = () => page.evaluate((k) => localStorage.getItem(k), KOPIA);
      if (zostaje) {
        await page.waitForFunction((n) => JSON.stringify([...document.querySelectorAll('#lista .poz b')].map((b) => b.textContent)) === n,
          JSON.stringify(IMPORTOWANE));
        // Kept again, so that the next start is drawn from it.
        await page.waitForFunction(([k, n]) => {
          try {
            return JSON.stringify(JSON.parse(localStorage.getItem(k) ?? '').katalog.pozycje.map((/** @type {any} */ p) => p.n)) === n;
          } catch {
            return false;
          }
        }, [KOPIA, JSON.stringify(IMPORTOWANE)]);
        const tekst = /** @type {string} */ (await kopia());
        assert.match(tekst, /^[\x00-\xff]*$/);
        assert.deepEqual(JSON.parse(tekst).katalog.pozycje.map((/** @type {any} */ p) => p.n), IMPORTOWANE);
        await page.reload();
        assert.deepEqual(await nazwyWierszy(page), IMPORTOWANE);
      } else {
        await page.waitForFunction(() => [...document.querySelectorAll('#lista .poz b')].some((b) => b.textContent === 'Pszenica'));
        await otworzDialog(page);
        assert.equal(await wUzyciu(page), 'wbudowany · 11 pozycji');
        assert.match(await page.locator('#katalogBladStartu').textContent(), /^Nie udało się odczytać wczytanego wcześniej katalogu: .+\. Używany jest katalog wbudowany\.$/);
        assert.equal(await kopia(), null);
      }
      bezBledow();
    });
  }
});

test('a storage that refuses the write leaves the catalog in use, now and after a restart', async () => {
  const page = await env.strona();
  await otworzDialog(page);
  await wczytaj(page, plik('pierwszy.json', JSON.stringify(MALY)));
  assert.match(await wynik(page), /^Wczytano „pierwszy\.json”/);
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = () => { throw new DOMException('brak miejsca na dysku', 'QuotaExceededError'); };
  });
  const drugi = structuredClone(MALY);
  drugi.pozycje[0].n = 'Zamiennik A';
  await wczytaj(page, plik('drugi.json', JSON.stringify(drugi)));
  assert.equal(await wynik(page), 'Nie wczytano „drugi.json”. Nie udało się zapisać katalogu w pamięci programu (brak miejsca na dysku).\n'
    + 'Katalog w użyciu się nie zmienił.');
  assert.match(await wUzyciu(page), /^pierwszy\.json · 2 pozycje/);
  await page.click('#modalX');
  assert.deepEqual(await nazwyWierszy(page), ['Importowana A', 'Importowana B']);
  await page.reload();
  assert.deepEqual(await nazwyWierszy(page), ['Importowana A', 'Importowana B']);
  bezBledow();
});
