// The backup of a player's data in the real browser: written in one browser context and
// loaded in a fresh one, it brings the same profiles, plants, sound (an own one that
// plays), planner modifiers and alarms; bad files are refused in Polish with nothing
// changed; "Cofnij" brings the replaced data back; another tab follows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, openSync, ftruncateSync, closeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { srodowiskoTestowe, ROOT, usun, zapelnijMagazyn } from './harness.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);
const MIN = 60_000;

const env = srodowiskoTestowe(KATALOG);

let dir = '';
before(() => { dir = mkdtempSync(join(tmpdir(), 'agrolik-kopia-')); });
after(() => { if (dir) usun(dir); });

/** A mono 16-bit PCM WAV of a sine tone, half a second. */
function wav() {
  const n = 4000;
  const b = Buffer.alloc(44 + n * 2);
  b.write('RIFF', 0, 'latin1');
  b.writeUInt32LE(36 + n * 2, 4);
  b.write('WAVEfmt ', 8, 'latin1');
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20);
  b.writeUInt16LE(1, 22);
  b.writeUInt32LE(8000, 24);
  b.writeUInt32LE(16000, 28);
  b.writeUInt16LE(2, 32);
  b.writeUInt16LE(16, 34);
  b.write('data', 36, 'latin1');
  b.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 660 * i) / 8000)), 44 + i * 2);
  return b;
}

const REKORD_A = {
  profile: [
    { nazwa: 'Główna', lvlG: 250, lvlB: 7, runy: { szybsze: true, wprawa: true }, planer: { uprawy: ['woda', 'snawoz'] } },
    { nazwa: 'Druga', lvlG: 40, lvlB: 0, runy: { ceny: true } },
    { nazwa: 'Trzecia', lvlG: 300, lvlB: 12, runy: {}, planer: { drzewa: ['turbo'] } },
  ],
  aktywnyProfil: 2,
  eventowe: [{ n: 'Dynia testowa', sek: 5400, pd: 12, cena: 3 }, { n: 'Len testowy', sek: 600, pd: 1, cena: 1 }],
  dzwiek: 'dzwieki/krowa.mp3',
  alarmy: [
    { nazwa: 'Pszenica', koniec: T0 + 10 * MIN },
    { nazwa: 'Ananas', koniec: T0 + 3 * 60 * MIN },
    { nazwa: 'Surmia', koniec: T0 + 20 * 60 * MIN },
    { nazwa: 'Len testowy', koniec: T0 + 90 * MIN },
  ],
};

/**
 * Before the page's script: a stopped clock at `czas`, the record seeded once per
 * context (a reload keeps what the page stored), and every play() recorded.
 * @param {{czas: number, rekord?: object, }} o
 */
function przygotowanie(o) {
  return /** @param {import('playwright-core').Page} p */ async (p) => {
    await p.clock.install({ time: o.czas - 1000 });
    await p.clock.pauseAt(o.czas);
    await p.addInitScript((rekord) => {
      if (rekord && !localStorage.getItem('zasiane')) {
        localStorage.setItem('ag2', rekord);
        localStorage.setItem('zasiane', '1');
      }
      const w = /** @type {any} */ (window);
      w.__odtworzenia = [];
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () {
        w.__odtworzenia.push(this.src);
        return play.call(this).catch(() => {});
      };
    }, o.rekord ? JSON.stringify(o.rekord) : null);
  };
}

/** A real wait from outside (the pages run on a stopped clock). */
async function czekaj(page, warunek, arg) {
  for (let i = 0; i < 400; i++) {
    if (await page.evaluate(warunek, arg)) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail('the page never reached: ' + String(warunek));
}

const rekord = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null'));
/** The record's members a backup carries, as the record keeps them. */
const dane = (r) => ({ profile: r.profile, aktywnyProfil: r.aktywnyProfil, eventowe: r.eventowe, dzwiek: r.dzwiek, alarmy: r.alarmy, zalegle: r.zalegle ?? [] });
const wynik = (page) => page.locator('#kopiaWynik').textContent();
const dzwiekiWyboru = (page) => page.$$eval('#wyborDzwieku option', (o) => o.map((x) => x.textContent));

async function otworzDialog(page) {
  await page.click('#zarzadzajProfilami');
  await page.locator('#modalTlo').waitFor({ state: 'visible' });
}

/** Picks `plik` (a path, or name and bytes) through "Wczytaj kopię…"; waits for the question or a message. */
async function wczytaj(page, plik) {
  const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKopie')]);
  await wybor.setFiles(plik);
  await czekaj(page, () => !document.getElementById('kopiaPytanie')?.hidden || !!document.getElementById('kopiaWynik')?.textContent);
}

async function zapiszKopie(page) {
  const [pobranie] = await Promise.all([page.waitForEvent('download'), page.click('#zapiszKopie')]);
  const sciezka = join(dir, `${Math.random().toString(36).slice(2)}-${pobranie.suggestedFilename()}`);
  await pobranie.saveAs(sciezka);
  return { nazwa: pobranie.suggestedFilename(), sciezka };
}

test('a backup written in one browser and loaded in a fresh one brings everything; "Cofnij" takes it back; another tab follows', async () => {
  // The first computer: three profiles with runes and planner modifiers, two plants,
  // four alarms, and an own sound chosen.
  const a = await env.strona({ przedStartem: przygotowanie({ czas: T0, rekord: REKORD_A }) });
  await otworzDialog(a);
  const [wybor] = await Promise.all([a.waitForEvent('filechooser'), a.click('#dodajDzwiek')]);
  await wybor.setFiles({ name: 'kura.wav', mimeType: 'audio/wav', buffer: wav() });
  await czekaj(a, () => (document.getElementById('dzwiekWynik')?.textContent ?? '').startsWith('Dodano'));
  const zrodlo = dane(await rekord(a));
  assert.match(zrodlo.dzwiek, /^wlasny:[^/]+\/kura\.wav$/);
  const { nazwa, sciezka } = await zapiszKopie(a);
  assert.equal(nazwa, 'agrolik-kopia-2026-12-17.json');
  const plik = JSON.parse(readFileSync(sciezka, 'utf8'));
  assert.deepEqual([plik.format, plik.wersja, plik.dzwieki.length, plik.dzwieki[0].nazwa], ['agrolik-kopia', 1, 1, 'kura.wav']);
  assert.deepEqual(Buffer.from(plik.dzwieki[0].dane, 'base64'), wav());
  await a.context().close();

  // The second computer, two hours later: the first alarm has passed meanwhile, and the
  // player has data of their own there. Two tabs of one browser; the backup is loaded
  // in the first.
  const REKORD_B = {
    profile: [{ nazwa: 'Stara farma', lvlG: 12, lvlB: 3, runy: { stajenny: true } }], aktywnyProfil: 0,
    eventowe: [], dzwiek: 'dzwieki/kogut.mp3', alarmy: [{ nazwa: 'Surmia', koniec: T0 + 300 * MIN }],
  };
  const b = await env.strona({ przedStartem: przygotowanie({ czas: T0 + 120 * MIN, rekord: REKORD_B }) });
  const b2 = await b.context().newPage();
  await b2.goto(b.url());
  const poczatek = dane(await rekord(b));
  await otworzDialog(b);
  await wczytaj(b, sciezka);
  assert.equal(await b.locator('#kopiaPytanie').isVisible(), true);
  const pytanie = await b.locator('#kopiaPytanieTekst').textContent();
  assert.match(pytanie, /: 3 profile, 2 rośliny eventowe, 4 alarmy, 1 własny dźwięk\. Zastąpić nią wszystkie obecne/);
  assert.deepEqual(dane(await rekord(b)), poczatek, 'nothing changes before the answer');
  await b.click('#kopiaZastap');
  await czekaj(b, () => (document.getElementById('kopiaWynik')?.textContent ?? '').startsWith('Wczytano kopię'));

  const wczytane = dane(await rekord(b));
  assert.deepEqual(wczytane.profile, zrodlo.profile);
  assert.equal(wczytane.aktywnyProfil, 2);
  assert.deepEqual(wczytane.eventowe, zrodlo.eventowe);
  assert.equal(wczytane.dzwiek, zrodlo.dzwiek);
  // Due before the load (wheat and flax): in the note of missed alarms, not running.
  assert.deepEqual(wczytane.alarmy, zrodlo.alarmy.filter((x) => x.koniec > T0 + 120 * MIN));
  assert.deepEqual(wczytane.alarmy.length, 2);
  assert.deepEqual(wczytane.zalegle, [{ nazwa: 'Pszenica', koniec: T0 + 10 * MIN }, { nazwa: 'Len testowy', koniec: T0 + 90 * MIN }]);
  await czekaj(b, () => (document.getElementById('alarmy')?.textContent ?? '').includes('Ananas'));
  // The own sound is there, chosen, and it plays.
  assert.ok((await dzwiekiWyboru(b)).includes('kura.wav'));
  await b.click('#testDzwieku');
  await czekaj(b, () => /** @type {any} */ (window).__odtworzenia.length > 0);
  assert.match(await b.evaluate(() => /** @type {any} */ (window).__odtworzenia[0]), /^blob:/);
  // The other tab shows the same profiles after the store's notice.
  await czekaj(b2, () => [...document.querySelectorAll('#wyborProfilu option')].map((o) => o.textContent).join('|') === 'Główna|Druga|Trzecia');
  assert.equal(await b2.inputValue('#lvlGlowna'), '300');

  // "Cofnij": the data of before, and no own sound.
  await b.click('#cofnijKopie');
  await czekaj(b, () => (document.getElementById('kopiaWynik')?.textContent ?? '').startsWith('Przywrócono'));
  assert.deepEqual(dane(await rekord(b)), poczatek);
  await czekaj(b, () => ![...document.querySelectorAll('#wyborDzwieku option')].some((o) => o.textContent === 'kura.wav'));
  assert.equal(await b.locator('#cofnijKopie').isVisible(), false);
  await czekaj(b2, () => [...document.querySelectorAll('#wyborProfilu option')].map((o) => o.textContent).join('|') === 'Stara farma');
  assert.deepEqual(env.bledy, []);
  await b.context().close();
});

test('bad files are refused in Polish, and the data stays as it was', async () => {
  const dobry = {
    format: 'agrolik-kopia', wersja: 1, zapisano: new Date(T0).toISOString(),
    profile: [{ nazwa: 'Z kopii', lvlG: 10, lvlB: 1, runy: {} }], aktywnyProfil: 0, eventowe: [], dzwiek: '', alarmy: [], dzwieki: [],
  };
  const json = (o) => Buffer.from(JSON.stringify(o));
  // Files above the bound go by path: they are never sent through the test's pipe whole.
  const duzy = (nazwa, bajty) => {
    const p = join(dir, nazwa);
    const fd = openSync(p, 'w');
    ftruncateSync(fd, bajty);
    closeSync(fd);
    return p;
  };
  const piecdziesiat = join(dir, 'piecdziesiat.json');
  writeFileSync(piecdziesiat, JSON.stringify({ ...dobry, zapas: ' '.repeat(50 * 1024 * 1024) }));
  const ZLE = [
    ['puste.json', Buffer.alloc(0), 'plik jest pusty'],
    ['tekst.json', Buffer.from('to nie jest JSON'), 'nie jest poprawnym plikiem JSON'],
    [piecdziesiat, null, 'dane poza dźwiękami mają 50,1 MB, a mogą mieć najwyżej 2 MB'],
    [duzy('ogromny.json', 71 * 1024 * 1024), null, 'plik ma 71 MB, a kopia danych może mieć najwyżej 70 MB'],
    ['nowsza.json', json({ ...dobry, wersja: 7 }), 'ma wersję 7, a ten program zna tylko wersję 1'],
    ['typy.json', json({ ...dobry, profile: [{ nazwa: 5, lvlG: 1, lvlB: 1, runy: {} }] }), 'profile[0].nazwa — oczekiwano tekstu, jest 5'],
    ['alarmy.json', json({ ...dobry, alarmy: Array(10_000).fill({ nazwa: 'P', koniec: T0 + MIN }) }), 'alarmy — lista ma 10\u00a0000 pozycji, a może mieć najwyżej 1000'],
    ['nazwa.json', json({ ...dobry, profile: [{ nazwa: 'x'.repeat(1 << 20), lvlG: 1, lvlB: 1, runy: {} }] }), 'tekst ma 1\u00a0048\u00a0576 znaków, a może mieć najwyżej 1000'],
  ];
  const page = await env.strona({ przedStartem: przygotowanie({ czas: T0, rekord: REKORD_A }) });
  await otworzDialog(page);
  const przed = await rekord(page);
  for (const [nazwa, bufor, powod] of ZLE) {
    await page.evaluate(() => { document.getElementById('kopiaWynik').textContent = ''; });
    await wczytaj(page, bufor ? { name: nazwa, mimeType: 'application/json', buffer: bufor } : nazwa);
    const tekst = await wynik(page);
    assert.ok(tekst.startsWith('Kopia nie została wczytana: '), `${nazwa}: ${tekst}`);
    assert.ok(tekst.includes(powod), `${nazwa}: ${tekst}`);
    assert.ok(tekst.endsWith('Twoje dane się nie zmieniły.'), nazwa);
    assert.equal(await page.getAttribute('#kopiaWynik', 'class'), 'kopia-wynik blad');
    assert.equal(await page.locator('#kopiaPytanie').isVisible(), false, nazwa);
    assert.deepEqual(await rekord(page), przed, nazwa);
  }

  // Keys that would reach the prototype are passed over, not followed: the file is
  // taken for what else it holds, and no object of the page gains a member.
  const zdradliwy = JSON.stringify({ ...dobry, profile: [{ nazwa: 'Z kopii', lvlG: 10, lvlB: 1, runy: { szybsze: true } }] })
    .replace('"runy":{', '"runy":{"__proto__":{"zatrute":true},')
    .replace('{"format"', '{"__proto__":{"zatrute":true},"format"');
  await page.evaluate(() => { document.getElementById('kopiaWynik').textContent = ''; });
  await wczytaj(page, { name: 'proto.json', mimeType: 'application/json', buffer: Buffer.from(zdradliwy) });
  assert.match(await page.locator('#kopiaPytanieTekst').textContent(), /1 profil, 0 roślin eventowych, 0 alarmów, 0 własnych dźwięków/);
  await page.click('#kopiaZastap');
  await czekaj(page, () => (document.getElementById('kopiaWynik')?.textContent ?? '').startsWith('Wczytano'));
  assert.deepEqual((await rekord(page)).profile, [{ nazwa: 'Z kopii', lvlG: 10, lvlB: 1, runy: { szybsze: true } }]);
  assert.equal(await page.evaluate(() => /** @type {any} */ ({}).zatrute), undefined);

  // "Anuluj" leaves everything as it was.
  const poWczytaniu = await rekord(page);
  await wczytaj(page, { name: 'dobra.json', mimeType: 'application/json', buffer: json({ ...dobry, profile: [{ nazwa: 'Inna', lvlG: 1, lvlB: 1, runy: {} }] }) });
  await page.click('#kopiaAnuluj');
  assert.equal(await wynik(page), 'Nie wczytano kopii. Twoje dane się nie zmieniły.');
  assert.deepEqual(await rekord(page), poWczytaniu);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a backup the storage has no room for is not reported as loaded: the record and the own sounds stay as they were', async () => {
  const kopia = {
    format: 'agrolik-kopia', wersja: 1, zapisano: new Date(T0).toISOString(),
    // Names long enough that the new record needs more room than the one it replaces.
    profile: [{ nazwa: 'Z kopii '.repeat(100), lvlG: 10, lvlB: 1, runy: {} }, { nazwa: 'Druga '.repeat(100), lvlG: 1, lvlB: 1, runy: {} }],
    aktywnyProfil: 0, eventowe: [], dzwiek: 'wlasny:k1/kogucik.wav', alarmy: [{ nazwa: 'Pszenica', koniec: T0 + 10 * MIN }],
    dzwieki: [{ id: 'k1', nazwa: 'kogucik.wav', typ: 'audio/wav', dane: wav().toString('base64') }],
  };
  const page = await env.strona({ przedStartem: przygotowanie({ czas: T0, rekord: REKORD_A }) });
  await otworzDialog(page);
  const przed = await rekord(page);
  const dzwiekiPrzed = await dzwiekiWyboru(page);
  await wczytaj(page, { name: 'kopia.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(kopia)) });
  // Local storage filled to the last character between the question and the answer.
  await zapelnijMagazyn(page);
  await page.click('#kopiaZastap');
  await czekaj(page, () => (document.getElementById('kopiaWynik')?.textContent ?? '').startsWith('Kopia nie została wczytana'));
  assert.match(await wynik(page), /zabrakło miejsca na dane Agrolika.*\nTwoje dane się nie zmieniły\.$/s);
  assert.equal(await page.locator('#cofnijKopie').isVisible(), false);
  assert.deepEqual(await rekord(page), przed);
  assert.deepEqual(await dzwiekiWyboru(page), dzwiekiPrzed);
  assert.equal(await page.locator('#wyborProfilu option').first().textContent(), 'Główna');
  await page.context().close();
});
