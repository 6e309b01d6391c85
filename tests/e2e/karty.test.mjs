// One state across tabs and restarts, in the real browser: two pages of one context
// (two tabs of agrolik-serve) seeing each other's changes, a tab that missed the other's
// save merging it in rather than writing over it, an alarm fired in one tab only, the
// note of alarms missed while the program was closed, and a fired alarm not fired again
// after a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { srodowiskoTestowe, usun, poOdpaleniu, ROOT } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);
const MIN = 60_000;
const NAGLOWEK = 'Gdy Agrolik był zamknięty, minęły terminy:';

const env = srodowiskoTestowe(KATALOG);

/**
 * A context (one browser profile, as tabs share it) on a stopped clock at T0, with a
 * stand-in Notification that records what is shown, and with `rekord` stored before the
 * first page starts.
 * @param {object|null} [rekord]
 */
async function kontekst(rekord = null, { zegar = true } = {}) {
  const k = await env.przegladarka.newContext({ viewport: { width: 1280, height: 860 }, locale: 'pl-PL', timezoneId: 'Europe/Warsaw' });
  if (zegar) {
    await k.clock.install({ time: T0 - 1000 });
    await k.clock.pauseAt(T0);
  }
  await k.addInitScript(() => {
    const w = /** @type {any} */ (window);
    w.__powiadomienia = [];
    w.Notification = class {
      static permission = 'granted';
      static requestPermission() { return Promise.resolve('granted'); }
      constructor(/** @type {string} */ _t, /** @type {any} */ o) { w.__powiadomienia.push(o.body); }
    };
    // no sound in these tests: a play() that is refused changes nothing here
    HTMLMediaElement.prototype.play = () => Promise.resolve();
  });
  if (rekord) {
    const p = await k.newPage();
    await p.goto(env.url);
    await p.evaluate((t) => localStorage.setItem('ag2', t), JSON.stringify(rekord));
    await p.close();
  }
  return k;
}

/**
 * A tab. A deaf one never hears other tabs' saves, as if their storage events came late:
 * its page's own listener for them is never attached.
 * @param {import('playwright-core').BrowserContext} k
 */
async function karta(k, { gluchy = false } = {}) {
  const p = await k.newPage();
  p.on('pageerror', (e) => env.bledy.push(String(e)));
  if (gluchy) {
    await p.addInitScript(() => {
      const dodaj = window.addEventListener;
      window.addEventListener = /** @type {any} */ (function (/** @type {string} */ typ, /** @type {any[]} */ ...reszta) {
        if (typ !== 'storage') dodaj.call(window, typ, ...reszta);
      });
    });
  }
  await p.goto(env.url);
  return p;
}

const profil = (nazwa = 'Farma nr 1') => ({ nazwa, lvlG: 300, lvlB: 12, runy: {} });
/** @param {object[]} alarmy @param {object} [reszta] */
const rekordZ = (alarmy, reszta = {}) => ({ profile: [profil()], aktywnyProfil: 0, eventowe: [], dzwiek: 'dzwieki/kogut.mp3', alarmy, ...reszta });

/** @param {import('playwright-core').Page} p */
const nazwyAlarmow = (p) => p.locator('#alarmy .alarm b').allTextContents();
/** @param {import('playwright-core').Page} p */
const powiadomienia = (p) => p.evaluate(() => /** @type {any} */ (window).__powiadomienia);
/** @param {import('playwright-core').Page} p */
const zapisane = (p) => p.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null'));

/** A real wait (the pages' clock is stopped): until `warunek` holds in the page. */
async function poczekaj(page, warunek, arg) {
  for (let i = 0; i < 200; i++) {
    if (await page.evaluate(warunek, arg)) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail('the page never reached: ' + String(warunek));
}

/** Picks an item through the search box and sets an alarm on it. */
async function ustawAlarm(page, n, t) {
  await page.locator('#szukajka').fill(n);
  await page.locator(`#lista .poz[data-n="${encodeURIComponent(n)}"][data-t="${t}"]`).first().click();
  await page.locator('#ustawAlarm').click();
}

test('a change in one tab shows in the other without reload; the other keeps its selection, modifiers and the field being typed', async () => {
  const k = await kontekst();
  const a = await karta(k);
  const b = await karta(k);

  // B: an item with a modifier on its card, and the dialog open with the name field of
  // the profile being typed in.
  await b.locator('#szukajka').fill('Pszenica');
  await b.locator('#lista .poz[data-t="uprawy"]').first().click();
  const mod = b.locator('#karta input[data-mod]:not([disabled])').first();
  await mod.check();
  const idMod = await mod.getAttribute('data-mod');
  await b.click('#zarzadzajProfilami');
  const imie = b.locator('#listaProfili input[data-pole="nazwa"]').first();
  await imie.fill('Moja farma');
  await poczekaj(a, () => document.querySelector('#wyborProfilu option')?.textContent === 'Moja farma');

  // A: another level, another sound, a second profile, an alarm, the filter bars unfolded.
  await a.fill('#lvlGlowna', '123');
  await a.locator('#lvlGlowna').press('Enter');
  await a.click('#zarzadzajProfilami');
  await a.selectOption('#wyborDzwieku', 'dzwieki/krowa.mp3');
  await a.click('#dodajProfil');
  await a.click('#modalX');
  await ustawAlarm(a, 'Pszenica', 'uprawy');
  await a.evaluate(() => document.getElementById('pokazFiltry')?.click());

  await poczekaj(b, () => document.querySelectorAll('#alarmy .alarm').length === 1);
  assert.deepEqual(await nazwyAlarmow(b), ['Pszenica (pole 2×2)']);
  assert.equal(await b.inputValue('#lvlGlowna'), '123');
  assert.deepEqual(await b.locator('#wyborProfilu option').allTextContents(), ['Moja farma', 'Farma nr 2']);
  assert.equal(await b.inputValue('#wyborDzwieku'), 'dzwieki/krowa.mp3');
  assert.equal(await b.locator('#listaProfili .wiersz-profilu').count(), 2, 'the open dialog shows the new profile');
  assert.equal(await b.locator('#pokazFiltry').getAttribute('aria-expanded'), 'true');
  // what is B's own view stays
  assert.equal(await b.locator('#karta h1.tytul').textContent(), 'Pszenica');
  assert.equal(await b.locator(`#karta input[data-mod="${idMod}"]`).isChecked(), true);
  assert.equal(await b.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).dataset.pole), 'nazwa');
  assert.equal(await imie.inputValue(), 'Moja farma');
  // and typing goes on into the same field, saved as ever
  await imie.press('End');
  await imie.pressSequentially('!');
  await poczekaj(a, () => document.querySelector('#wyborProfilu option')?.textContent === 'Moja farma!');
  assert.equal((await zapisane(a)).profile[1].nazwa, 'Farma nr 2');
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('a tab that has not heard the other\'s save merges it in: both alarms kept, a deleted one not brought back', async () => {
  const k = await kontekst(rekordZ([{ nazwa: 'Stary', koniec: T0 + 30 * MIN }]));
  const a = await karta(k);
  const b = await karta(k, { gluchy: true });

  await ustawAlarm(a, 'Pszenica', 'uprawy');
  assert.deepEqual(await nazwyAlarmow(b), ['Stary'], 'B has not heard of it');
  // B, still showing the older state, sets its own alarm: its save merges A's in
  await ustawAlarm(b, 'Surmia', 'drzewa');
  assert.deepEqual(await nazwyAlarmow(b), ['Pszenica (pole 2×2)', 'Stary', 'Surmia']);
  assert.deepEqual((await zapisane(b)).alarmy.map((/** @type {any} */ x) => x.nazwa).sort(), ['Pszenica (pole 2×2)', 'Stary', 'Surmia']);
  await poczekaj(a, () => document.querySelectorAll('#alarmy .alarm').length === 3);

  // A deletes "Stary"; B, deaf again, changes its sound: "Stary" stays deleted
  await a.locator('#alarmy .alarm', { hasText: 'Stary' }).locator('[data-alarm]').click();
  await b.click('#zarzadzajProfilami');
  await b.selectOption('#wyborDzwieku', '');
  await b.click('#modalX');
  const r = await zapisane(b);
  assert.deepEqual(r.alarmy.map((/** @type {any} */ x) => x.nazwa).sort(), ['Pszenica (pole 2×2)', 'Surmia']);
  assert.equal(r.dzwiek, '');
  assert.deepEqual(await nazwyAlarmow(b), ['Pszenica (pole 2×2)', 'Surmia']);
  await poczekaj(a, () => document.querySelectorAll('#alarmy .alarm').length === 2);
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('an alarm due while two tabs are open fires in one of them only', async () => {
  const k = await kontekst(rekordZ([{ nazwa: 'Len', koniec: T0 + 500 }]));
  const a = await karta(k);
  const b = await karta(k);
  // Due now; each tab's ticker runs when its window gains focus, so the two run in turn.
  await k.clock.setSystemTime(T0 + 1000);
  await a.evaluate(() => window.dispatchEvent(new Event('focus')));
  await poOdpaleniu(a);
  assert.deepEqual(await powiadomienia(a), ['Len — gotowe do zbioru!']);
  await poczekaj(b, () => /** @type {string} */ (localStorage.getItem('ag2')).includes('"powiadomiono":true'));
  await b.evaluate(() => window.dispatchEvent(new Event('focus')));
  await k.clock.runFor(5000);
  await poOdpaleniu(b);
  assert.deepEqual(await powiadomienia(b), [], 'B saw the mark and stayed silent');
  assert.deepEqual(await powiadomienia(a), ['Len — gotowe do zbioru!'], 'and A fired once');
  assert.equal(await b.locator('#alarmy .alarm').getAttribute('class'), 'alarm gotowy');
  assert.equal(await b.title(), 'Agrolik 2.0 — kalkulator Farmeramy');
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('tickers of two tabs running at the same moment: each alarm fires in one tab only', async () => {
  const k = await kontekst();
  const karty = [await karta(k), await karta(k)];
  // A third document of the origin, with none of the page's code, stands in for a tab
  // that sets the alarms: both tabs hear of its every save.
  const pisarz = await k.newPage();
  await pisarz.goto(env.url + 'dzwieki/kogut.mp3');
  // (RUND=100 in the environment for a larger sample)
  const RUND = Number(process.env.RUND ?? 10);
  /** @type {string[]} */
  const oczekiwane = [];
  for (let i = 0; i < RUND; i++) {
    const nazwa = `Len ${i}`;
    const koniec = T0 + (i + 1) * MIN;
    oczekiwane.push(`${nazwa} — gotowe do zbioru!`);
    await pisarz.evaluate((t) => localStorage.setItem('ag2', t), JSON.stringify(rekordZ([{ nazwa, koniec }])));
    for (const p of karty) {
      await poczekaj(p, (n) => document.querySelector('#alarmy .alarm b')?.textContent === n, nazwa);
    }
    // Both stopped clocks past the due time; then both tickers at once (the window
    // regaining focus runs it), each tab in its own process.
    await k.clock.setSystemTime(koniec + 1);
    await Promise.all(karty.map((p) => p.evaluate(() => window.dispatchEvent(new Event('focus')))));
    await Promise.all(karty.map(poOdpaleniu));
  }
  const wszystkie = [...await powiadomienia(karty[0]), ...await powiadomienia(karty[1])];
  // how many times each round's alarm was signalled, both tabs together
  const ile = oczekiwane.map((n) => wszystkie.filter((x) => x === n).length);
  assert.deepEqual(ile, oczekiwane.map(() => 1));
  assert.equal(wszystkie.length, RUND);
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('alarms due 2 h before the start: a note lists them (as text) until "OK", which holds after a reload; no signal', async () => {
  const k = await kontekst(rekordZ([
    { nazwa: 'Pszenica (pole 2×2)', koniec: T0 - 2 * 60 * MIN },
    { nazwa: '<img src=x onerror=alert(1)> Len', koniec: T0 - 2 * 60 * MIN - 30 * MIN },
    { nazwa: 'Już zebrane', koniec: T0 - 2 * 60 * MIN, powiadomiono: true },
    { nazwa: 'Surmia', koniec: T0 + 60 * MIN },
  ]));
  const a = await karta(k);
  const notka = a.locator('#zalegleAlarmy');
  const odczytaj = () => notka.evaluate((n) => ({
    widoczna: !n.hidden && n.getBoundingClientRect().height > 0,
    tekst: n.querySelector('p')?.textContent ?? null,
    wiersze: [...n.querySelectorAll('li')].map((li) => li.textContent),
    obrazki: n.querySelectorAll('img').length,
    przyciski: [...n.querySelectorAll('button')].map((b) => b.textContent),
  }));
  const pelna = {
    widoczna: true,
    tekst: NAGLOWEK,
    // Warsaw time: 10:30 and 11:00 on that Thursday
    wiersze: ['<img src=x onerror=alert(1)> Len — czw., 10:30:00', 'Pszenica (pole 2×2) — czw., 11:00:00'],
    obrazki: 0,
    przyciski: ['OK'],
  };
  assert.deepEqual(await odczytaj(), pelna);
  assert.deepEqual(await nazwyAlarmow(a), ['Surmia'], 'they have left the running list');

  await k.clock.runFor(3000);
  assert.deepEqual(await powiadomienia(a), [], 'no notification for them');
  assert.equal(await a.title(), 'Agrolik 2.0 — kalkulator Farmeramy');

  // a restart before "OK" shows the note again, and the second tab shows it too
  await a.reload();
  assert.deepEqual(await odczytaj(), pelna);
  const b = await karta(k);
  assert.deepEqual((await b.locator('#zalegleAlarmy li').allTextContents()).length, 2);

  await a.locator('#zamknijZalegle').click();
  assert.equal((await odczytaj()).widoczna, false);
  await poczekaj(b, () => /** @type {HTMLElement} */ (document.getElementById('zalegleAlarmy')).hidden);
  assert.equal((await zapisane(a)).zalegle, undefined);
  await a.reload();
  assert.equal((await odczytaj()).widoczna, false, 'gone for good');
  assert.deepEqual(await nazwyAlarmow(a), ['Surmia']);
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('the alarm section with the note passes the accessibility checks', async () => {
  // (axe waits on timers: the real clock here)
  const teraz = Date.now();
  const k = await kontekst(rekordZ([{ nazwa: 'Len', koniec: teraz - 2 * 60 * MIN }, { nazwa: 'Surmia', koniec: teraz + 60 * MIN }]), { zegar: false });
  const a = await karta(k);
  await a.locator('#zamknijZalegle').waitFor();
  await a.addScriptTag({ path: AXE });
  const naruszenia = await a.evaluate(async () => {
    const w = await /** @type {any} */ (window).axe.run('.robocze', { resultTypes: ['violations'] });
    return w.violations.flatMap((/** @type {any} */ v) => v.nodes.map((/** @type {any} */ n) => [v.id, n.target.join(' ')]));
  });
  assert.deepEqual(naruszenia, []);
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('an alarm that fired is stored as fired: a reload within the hour does not signal it again', async () => {
  const k = await kontekst(rekordZ([{ nazwa: 'Len', koniec: T0 + 500 }]));
  const a = await karta(k);
  await k.clock.runFor(1000);
  await poOdpaleniu(a);
  assert.deepEqual(await powiadomienia(a), ['Len — gotowe do zbioru!']);
  assert.equal((await zapisane(a)).alarmy[0].powiadomiono, true);

  await k.clock.runFor(20 * MIN);
  await a.reload();
  await k.clock.runFor(3000);
  await poOdpaleniu(a);
  assert.deepEqual(await powiadomienia(a), [], 'no second signal after the restart');
  assert.equal(await a.title(), 'Agrolik 2.0 — kalkulator Farmeramy');
  assert.deepEqual(await a.locator('#alarmy .alarm .odlicz').allTextContents(), ['ZBIERAJ'], 'still listed, ready');
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

test('a catalog imported or restored in one tab is used by the other after that tab\'s reload', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'agrolik-karty-'));
  const plik = join(dir, 'katalog.json');
  writeFileSync(plik, JSON.stringify({
    meta: { klient: 4242, katalog: '2026.05.01.12.00.00', zrodlo: 'test' },
    pozycje: [
      { n: 'Importowana A', t: 'uprawy', f: 'glowna', id: 'imp_a', pd: 2, plon: 5, sek: 600, cena: 1, lvl: 1, pole: '1x1' },
      { n: 'Importowana B', t: 'uprawy', f: 'glowna', id: 'imp_b', pd: 5, plon: 5, sek: 1200, cena: 2, lvl: 2, pole: '1x1' },
    ],
  }));
  // (imports work in portions between timers: the real clock here)
  const k = await kontekst(null, { zegar: false });
  const a = await karta(k);
  const b = await karta(k);
  const licznik = (/** @type {import('playwright-core').Page} */ p) => p.locator('#lista .licznik').textContent();
  const wbudowany = await licznik(b);
  await a.click('#zarzadzajProfilami');
  const [wybor] = await Promise.all([a.waitForEvent('filechooser'), a.click('#wczytajKatalog')]);
  await wybor.setFiles(plik);
  await a.waitForFunction(() => document.getElementById('katalogWUzyciu')?.textContent?.includes('katalog.json'));
  assert.equal(await licznik(a), '2 pozycje');
  assert.equal(await licznik(b), wbudowany, 'the other tab keeps its catalog until it reloads');
  await b.reload();
  await b.waitForFunction(() => document.querySelector('#lista .licznik')?.textContent === '2 pozycje');

  await a.click('#przywrocKatalog');
  await a.waitForFunction((n) => document.querySelector('#lista .licznik')?.textContent === n, wbudowany);
  await b.reload();
  assert.equal(await licznik(b), wbudowany);
  await k.close();
  usun(dir);
  assert.deepEqual(env.bledy.splice(0), []);
});
