// The player's own alarm sounds in the real browser: files added in the settings dialog
// are decoded before they are kept, listed by name after the built-in sounds, kept
// over a reload, played by "Odsłuchaj" and by an alarm from a blob URL, and removed;
// refused files change nothing and say why.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { srodowiskoTestowe, ROOT, usun } from './harness.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
const ZRZUTY = join(ROOT, 'tests/e2e/artifacts');
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);
const WBUDOWANE = [['dzwieki/kogut.mp3', 'Kogut'], ['dzwieki/krowa.mp3', 'Krowa']];
const BEZ = ['', 'bez dźwięku'];

const env = srodowiskoTestowe(KATALOG);

/**
 * A mono 16-bit PCM WAV of a sine tone.
 * @param {number} sekundy
 * @param {number} [hz]
 */
function wav(sekundy, hz = 880) {
  const probki = 8000;
  const n = Math.round(sekundy * probki);
  const b = Buffer.alloc(44 + n * 2);
  b.write('RIFF', 0, 'latin1');
  b.writeUInt32LE(36 + n * 2, 4);
  b.write('WAVEfmt ', 8, 'latin1');
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20); // PCM
  b.writeUInt16LE(1, 22); // mono
  b.writeUInt32LE(probki, 24);
  b.writeUInt32LE(probki * 2, 28);
  b.writeUInt16LE(2, 32);
  b.writeUInt16LE(16, 34);
  b.write('data', 36, 'latin1');
  b.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * hz * i) / probki)), 44 + i * 2);
  return b;
}

let dir = '';
/** @type {Buffer} Ogg Vorbis, 1.5 s, encoded by GStreamer (gstreamer1.0-tools) */
let ogg;
const WAV = wav(0.5);

before(() => {
  dir = mkdtempSync(join(tmpdir(), 'agrolik-dzwieki-'));
  mkdirSync(ZRZUTY, { recursive: true });
  const plik = join(dir, 'dzwonek.ogg');
  execFileSync('gst-launch-1.0', ['-q', 'audiotestsrc', 'num-buffers=15', 'samplesperbuffer=4410', 'freq=660', '!',
    'audio/x-raw,rate=44100,channels=1', '!', 'audioconvert', '!', 'vorbisenc', '!', 'oggmux', '!', 'filesink', `location=${plik}`]);
  ogg = readFileSync(plik);
});
after(() => { if (dir) usun(dir); });

/**
 * Before the page's script: every play() is recorded (source, volume, the element),
 * and the clock may be a stopped one.
 * @param {{zegar?: boolean, rekord?: object}} [o]
 */
function przygotowanie(o = {}) {
  return /** @param {import('playwright-core').Page} p */ async (p) => {
    if (o.zegar) {
      await p.clock.install({ time: T0 - 1000 });
      await p.clock.pauseAt(T0);
    }
    await p.addInitScript((rekord) => {
      if (rekord && !sessionStorage.getItem('zasiane')) {
        localStorage.setItem('ag2', rekord);
        sessionStorage.setItem('zasiane', '1');
      }
      const w = /** @type {any} */ (window);
      w.__odtworzenia = [];
      w.__gracze = [];
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () {
        if (!w.__gracze.includes(this)) w.__gracze.push(this);
        w.__odtworzenia.push({ gracz: w.__gracze.indexOf(this), src: this.src, glosnosc: this.volume });
        return play.call(this).catch(() => {});
      };
    }, o.rekord ? JSON.stringify(o.rekord) : null);
  };
}

/**
 * A real wait, from outside (some pages run on a stopped clock): until `warunek` holds.
 * @param {import('playwright-core').Page} page
 * @param {(arg: any) => unknown} warunek
 * @param {unknown} [arg]
 */
async function czekaj(page, warunek, arg) {
  for (let i = 0; i < 300; i++) {
    if (await page.evaluate(warunek, arg)) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail('the page never reached: ' + String(warunek));
}

async function otworzDialog(page) {
  await page.click('#zarzadzajProfilami');
  await page.locator('#modalTlo').waitFor({ state: 'visible' });
}

/** Adds a file through the button and the browser's file chooser; returns the message. */
async function dodaj(page, nazwa, bufor, mimeType = '') {
  const przed = await page.locator('#dzwiekWynik').textContent();
  const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#dodajDzwiek')]);
  await wybor.setFiles({ name: nazwa, mimeType, buffer: bufor });
  await czekaj(page, (p) => {
    const t = document.getElementById('dzwiekWynik')?.textContent ?? '';
    return t !== p && !t.startsWith('Sprawdzam');
  }, przed);
  return page.locator('#dzwiekWynik').textContent();
}

const opcje = (page) => page.locator('#wyborDzwieku option').evaluateAll((l) => l.map((o) => [o.value, o.textContent]));
const wybrana = (page) => page.locator('#wyborDzwieku option:checked').textContent();
const zapisany = async (page) => JSON.parse(await page.evaluate(() => localStorage.getItem('ag2')) ?? 'null');
const odtworzenia = (page) => page.evaluate(() => /** @type {any} */ (window).__odtworzenia);

/** Until the options read as expected (the list of own sounds arrives from the database). */
async function czekajNaOpcje(page, oczekiwane) {
  for (let i = 0; i < 100; i++) {
    if (JSON.stringify(await opcje(page)) === JSON.stringify(oczekiwane)) return;
    await new Promise((r) => setTimeout(r, 30));
  }
  assert.deepEqual(await opcje(page), oczekiwane);
}

/** The length of the sound that player number `i` was given, once it has read it. */
async function dlugosc(page, i) {
  await czekaj(page, (i) => /** @type {any} */ (window).__gracze[i]?.readyState >= 1, i);
  return page.evaluate((i) => /** @type {any} */ (window).__gracze[i].duration, i);
}

/** The sound section of the dialog, from its heading to its message, as a picture. */
async function zrzutSekcji(page, nazwa) {
  await page.locator('#dzwiekWynik').scrollIntoViewIfNeeded();
  const gora = await page.locator('.modal h2', { hasText: 'Dźwięk alarmu' }).boundingBox();
  const dol = await page.locator('#dzwiekWynik').boundingBox();
  const okno = await page.locator('.modal').boundingBox();
  if (!gora || !dol || !okno) return;
  await page.screenshot({
    path: join(ZRZUTY, nazwa),
    clip: { x: okno.x, y: gora.y - 12, width: okno.width, height: dol.y + dol.height + 16 - (gora.y - 12) },
  });
}

const WLASNY = /^wlasny:[^/]+\/(.*)$/;
const bezBledow = () => assert.deepEqual(env.bledy.splice(0), []);

test('a WAV and an OGG are added, listed by name and chosen, kept over a reload, and "Odsłuchaj" plays them from blob URLs', async () => {
  const page = await env.strona({ przedStartem: przygotowanie() });
  await otworzDialog(page);
  // The dialog's descriptions: profiles, backup, runes, then the sound's.
  assert.equal(await page.locator('.modal-opis').nth(3).textContent(),
    'Wybierz sygnał odtwarzany, gdy zbiór jest gotowy, albo dodaj własny (MP3, OGG, WAV, do 5 MB).');
  assert.ok(await page.locator('#usunDzwiek').isHidden());

  assert.equal(await dodaj(page, 'sygnał.wav', WAV, 'audio/wav'), 'Dodano „sygnał.wav” i wybrano go jako dźwięk alarmu.');
  const wavWartosc = (await zapisany(page)).dzwiek;
  assert.match(wavWartosc, WLASNY);
  assert.equal(WLASNY.exec(wavWartosc)?.[1], 'sygnał.wav');
  assert.equal(await dodaj(page, 'dzwonek.ogg', ogg, 'audio/ogg'), 'Dodano „dzwonek.ogg” i wybrano go jako dźwięk alarmu.');
  const oggWartosc = (await zapisany(page)).dzwiek;
  assert.match(oggWartosc, WLASNY);
  const lista = [...WBUDOWANE, [oggWartosc, 'dzwonek.ogg'], [wavWartosc, 'sygnał.wav'], BEZ];
  assert.deepEqual(await opcje(page), lista);
  assert.equal(await wybrana(page), 'dzwonek.ogg');
  assert.ok(await page.locator('#usunDzwiek').isVisible());
  await zrzutSekcji(page, 'dzwieki-wlasny.png');

  await page.reload();
  await otworzDialog(page);
  await czekajNaOpcje(page, lista);
  assert.equal(await wybrana(page), 'dzwonek.ogg');
  assert.ok(await page.locator('#usunDzwiek').isVisible());

  await page.click('#testDzwieku');
  await czekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 1);
  await page.selectOption('#wyborDzwieku', wavWartosc);
  assert.equal((await zapisany(page)).dzwiek, wavWartosc);
  await page.click('#testDzwieku');
  await czekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 2);
  const grane = await odtworzenia(page);
  assert.deepEqual(grane.map((/** @type {any} */ g) => [g.gracz, g.glosnosc]), [[0, 0.8], [1, 0.8]]);
  for (const g of grane) assert.match(g.src, /^blob:/);
  // each player really holds its sound: the lengths the browser decoded
  assert.ok(Math.abs((await dlugosc(page, 0)) - 1.5) < 0.05);
  assert.ok(Math.abs((await dlugosc(page, 1)) - 0.5) < 0.02);
  await page.context().close();
  bezBledow();
});

test('an alarm that falls due plays the chosen own sound', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({
      zegar: true,
      rekord: {
        profile: [{ nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {} }], aktywnyProfil: 0, eventowe: [],
        dzwiek: 'dzwieki/kogut.mp3', alarmy: [{ nazwa: 'Pszenica', koniec: T0 + 60_000 }],
      },
    }),
  });
  await otworzDialog(page);
  await dodaj(page, 'budzik.wav', wav(0.75), 'audio/wav');
  await page.keyboard.press('Escape');
  assert.deepEqual(await odtworzenia(page), []);
  await page.clock.runFor(61_000);
  await czekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 1);
  const [g] = await odtworzenia(page);
  assert.match(g.src, /^blob:/);
  assert.equal(g.glosnosc, 0.8);
  assert.ok(Math.abs((await dlugosc(page, 0)) - 0.75) < 0.02);
  await page.context().close();
  bezBledow();
});

test('removing the chosen sound: the choice shows as a missing file and stays silent, the other sound stays', async () => {
  const page = await env.strona({ przedStartem: przygotowanie() });
  await otworzDialog(page);
  await dodaj(page, 'zostaje.wav', wav(0.3), 'audio/wav');
  const zostaje = (await zapisany(page)).dzwiek;
  await dodaj(page, 'znika.wav', wav(0.4), 'audio/wav');
  const znika = (await zapisany(page)).dzwiek;
  // played once, so a player for it exists when it goes
  await page.click('#testDzwieku');
  await czekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 1);
  await page.locator('#usunDzwiek').focus();
  await page.keyboard.press('Enter');
  await czekaj(page, () => document.getElementById('dzwiekWynik')?.textContent?.startsWith('Usunięto'));
  assert.equal(await page.locator('#dzwiekWynik').textContent(),
    'Usunięto „znika.wav”. Alarm będzie cichy, dopóki nie wybierzesz innego dźwięku.');
  const brak = [...WBUDOWANE, [zostaje, 'zostaje.wav'], [znika, 'znika.wav (brak pliku)'], BEZ];
  assert.deepEqual(await opcje(page), brak);
  assert.equal(await wybrana(page), 'znika.wav (brak pliku)');
  assert.ok(await page.locator('#usunDzwiek').isHidden());
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'wyborDzwieku');
  assert.equal((await zapisany(page)).dzwiek, znika, 'the choice itself is kept, as any missing file is');

  await page.click('#testDzwieku');
  await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
  assert.equal((await odtworzenia(page)).length, 1, 'nothing more plays once the sound is removed');
  await page.reload();
  await otworzDialog(page);
  await czekajNaOpcje(page, brak);
  await page.click('#testDzwieku');
  await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
  assert.equal((await odtworzenia(page)).length, 0, 'nothing plays for a removed sound');
  await page.selectOption('#wyborDzwieku', zostaje);
  assert.ok(await page.locator('#usunDzwiek').isVisible());
  await page.click('#testDzwieku');
  await czekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 1);
  await page.context().close();
  bezBledow();
});

/** Ten small sounds, added through the page as a player would. */
async function dziesiec(page) {
  const plik = page.locator('#plikDzwieku');
  for (let i = 0; i < 10; i++) {
    await plik.setInputFiles({ name: `s${i}.wav`, mimeType: 'audio/wav', buffer: wav(0.1, 400 + 40 * i) });
    await czekaj(page, (n) => document.getElementById('dzwiekWynik')?.textContent === `Dodano „${n}” i wybrano go jako dźwięk alarmu.`, `s${i}.wav`);
  }
}

// Each row: what is picked, what the page says, and what must be there before.
const ODMOWY = [
  ['too large (5 MB and one byte)', 'duzy.wav', () => Buffer.alloc(5 * 1024 * 1024 + 1), null,
    'Nie dodano „duzy.wav”: plik ma 5,1 MB, a dźwięk może mieć najwyżej 5 MB.'],
  ['a text file named .mp3', 'notatka.mp3', () => Buffer.from('To nie jest dźwięk, tylko notatka.\n'), null,
    'Nie dodano „notatka.mp3”: to nie jest dźwięk, który ten system potrafi odtworzyć (sprawdź, czy to plik MP3, OGG albo WAV).'],
  ['a WAV header over noise', 'zepsuty.wav', () => Buffer.concat([WAV.subarray(0, 12), Buffer.alloc(400, 0x5a)]), null,
    'Nie dodano „zepsuty.wav”: to nie jest dźwięk, który ten system potrafi odtworzyć (sprawdź, czy to plik MP3, OGG albo WAV).'],
  ['an empty file', 'pusty.ogg', () => Buffer.alloc(0), null, 'Nie dodano „pusty.ogg”: plik jest pusty.'],
  ['an 11th sound', 'jedenasty.wav', () => wav(0.1), dziesiec,
    'Nie dodano „jedenasty.wav”: można mieć najwyżej 10 własnych dźwięków. Usuń któryś z nich, aby dodać nowy.'],
];

for (const [opis, nazwa, dane, przed, komunikat] of ODMOWY) {
  test(`a refused file changes nothing and says why: ${opis}`, async () => {
    const page = await env.strona({ przedStartem: przygotowanie() });
    await otworzDialog(page);
    if (przed) await przed(page);
    else await page.selectOption('#wyborDzwieku', 'dzwieki/krowa.mp3');
    const opcjePrzed = await opcje(page);
    const rekordPrzed = await zapisany(page);
    assert.equal(await dodaj(page, nazwa, dane(), 'audio/mpeg'), `${komunikat}\nDźwięk alarmu się nie zmienił.`);
    assert.ok(await page.locator('#dzwiekWynik.blad').isVisible());
    assert.deepEqual(await opcje(page), opcjePrzed);
    assert.deepEqual(await zapisany(page), rekordPrzed);
    const ile = await page.evaluate(() => new Promise((r) => {
      const z = indexedDB.open('agrolik-katalog');
      z.onsuccess = () => {
        const n = z.result.transaction('dzwieki').objectStore('dzwieki').count();
        n.onsuccess = () => { z.result.close(); r(n.result); };
      };
    }));
    assert.equal(ile, przed ? 10 : 0);
    await page.context().close();
    bezBledow();
  });
}

test('a database made before own sounds existed keeps its catalog when the sounds\' store is added', async () => {
  const page = await env.strona();
  await page.evaluate(() => new Promise((r, j) => {
    const z = indexedDB.open('agrolik-katalog', 1);
    z.onupgradeneeded = () => z.result.createObjectStore('katalog');
    z.onsuccess = () => {
      const tx = z.result.transaction('katalog', 'readwrite');
      tx.objectStore('katalog').put({ id: 'stary', tekst: '{}' }, 'biezacy');
      tx.oncomplete = () => { z.result.close(); r(undefined); };
    };
    z.onerror = () => j(z.error);
  }));
  await otworzDialog(page);
  await dodaj(page, 'nowy.wav', WAV, 'audio/wav');
  const baza = await page.evaluate(() => new Promise((r) => {
    const z = indexedDB.open('agrolik-katalog');
    z.onsuccess = () => {
      const db = z.result;
      const k = db.transaction('katalog').objectStore('katalog').get('biezacy');
      k.onsuccess = () => {
        const wynik = { wersja: db.version, sklepy: [...db.objectStoreNames], katalog: k.result?.id };
        db.close();
        r(wynik);
      };
    };
  }));
  assert.deepEqual(baza, { wersja: 2, sklepy: ['dzwieki', 'katalog'], katalog: 'stary' });
  await page.context().close();
  bezBledow();
});

test('a sound added in one tab is listed and chosen in the other tab\'s open dialog', async () => {
  const kontekst = await env.przegladarka.newContext({ viewport: { width: 1280, height: 860 }, locale: 'pl-PL' });
  const [a, b] = [await kontekst.newPage(), await kontekst.newPage()];
  for (const p of [a, b]) {
    p.on('pageerror', (e) => env.bledy.push(String(e)));
    await p.goto(env.url);
    await otworzDialog(p);
  }
  await dodaj(a, 'wspólny.wav', WAV, 'audio/wav');
  const wartosc = (await zapisany(a)).dzwiek;
  await czekajNaOpcje(b, [...WBUDOWANE, [wartosc, 'wspólny.wav'], BEZ]);
  assert.equal(await wybrana(b), 'wspólny.wav');
  assert.ok(await b.locator('#usunDzwiek').isVisible());
  await kontekst.close();
  bezBledow();
});
