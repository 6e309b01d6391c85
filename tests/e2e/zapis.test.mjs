// The settings record under pressure, in the real browser: two tabs saving in the same
// millisecond (one of them slowed down too), storage that is full, and a stored record
// that is damaged.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { srodowiskoTestowe, zapelnijMagazyn } from './harness.mjs';

const KATALOG = {
  meta: { klient: 1, katalog: '2026.01.01.00.00.00', zrodlo: 'test' },
  pozycje: [
    { n: 'Testowa A', t: 'uprawy', f: 'glowna', id: 'test_a', pd: 2, plon: 5, sek: 600, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Testowa B', t: 'uprawy', f: 'glowna', id: 'test_b', pd: 5, plon: 5, sek: 1200, cena: 2, lvl: 1, pole: '1x1' },
  ],
};

const PELNY = 'Nie udało się zapisać zmiany: zabrakło miejsca na dane Agrolika.';
const USZKODZONY = 'Zapisane ustawienia były uszkodzone i nie dało się ich odczytać';

const env = srodowiskoTestowe(KATALOG);

/** @param {import('playwright-core').Page} p */
const zapisane = (p) => p.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null'));
/** @param {import('playwright-core').Page} p */
const naEkranie = (p) => p.locator('#alarmy .alarm b').allTextContents();

/** A real wait: until `warunek` holds in the page. */
async function poczekaj(page, warunek, arg) {
  for (let i = 0; i < 300; i++) {
    if (await page.evaluate(warunek, arg)) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.fail('the page never reached: ' + String(warunek) + ' ' + JSON.stringify(arg));
}

/** @param {import('playwright-core').BrowserContext} k */
async function karta(k) {
  const p = await k.newPage();
  p.on('pageerror', (e) => env.bledy.push(String(e)));
  await p.goto(env.url);
  return p;
}

async function kontekst() {
  return env.przegladarka.newContext({ viewport: { width: 1280, height: 860 }, locale: 'pl-PL', timezoneId: 'Europe/Warsaw' });
}

/**
 * Each page does its action at one shared instant (a timer in each page set to the
 * same wall-clock moment), so that the two saves meet in the same millisecond.
 * @param {[import('playwright-core').Page, string, string?][]} kto page, action, argument
 */
async function naraz(kto) {
  const chwila = Date.now() + 300;
  await Promise.all(kto.map(([p, akcja, arg]) => p.evaluate(([chwila, akcja, arg]) => new Promise((gotowe) => {
    setTimeout(() => {
      if (akcja === 'alarm') document.getElementById('ustawAlarm')?.click();
      else if (akcja === 'nazwa') {
        const pole = /** @type {HTMLInputElement} */ (document.querySelector('[data-prof="0"][data-pole="nazwa"]'));
        pole.value = String(arg);
        pole.dispatchEvent(new Event('input', { bubbles: true }));
      } else if (akcja === 'dzwiek') {
        const wybor = /** @type {HTMLSelectElement} */ (document.getElementById('wyborDzwieku'));
        wybor.value = String(arg);
        wybor.dispatchEvent(new Event('change', { bubbles: true }));
      }
      gotowe(Date.now());
    }, chwila - Date.now());
  }), [chwila, akcja, arg ?? ''])));
}

/** @param {import('playwright-core').Page} p @param {string} n */
async function wybierz(p, n) {
  await p.locator(`#lista .poz[data-n="${encodeURIComponent(n)}"]`).first().click();
  await p.locator('#ustawAlarm').waitFor();
}

/** @param {import('playwright-core').BrowserContext} k @param {import('playwright-core').Page} p @param {number} ile */
async function spowolnij(k, p, ile) {
  if (ile === 1) return;
  const cdp = await k.newCDPSession(p);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: ile });
}

const TEMPA = [['both tabs at full speed', 1], ['one tab slowed down six times', 6]];

for (const [opis, tempo] of TEMPA) {
  test(`two tabs set an alarm in the same millisecond, 20 times: both alarms stored every time (${opis})`, async () => {
    const k = await kontekst();
    const a = await karta(k);
    const b = await karta(k);
    await wybierz(a, 'Testowa A');
    await wybierz(b, 'Testowa B');
    await spowolnij(k, b, tempo);
    for (let runda = 1; runda <= 20; runda++) {
      await naraz([[a, 'alarm'], [b, 'alarm']]);
      await poczekaj(a, (n) => (JSON.parse(localStorage.getItem('ag2') ?? '{}').alarmy ?? []).length >= n, 2 * runda);
      // Both saves are in: nothing a transaction still holds can change it now.
      await poczekaj(b, (n) => document.querySelectorAll('#alarmy .alarm').length === n, 2 * runda);
      const r = await zapisane(a);
      const ile = (/** @type {string} */ n) => r.alarmy.filter((/** @type {any} */ x) => x.nazwa.startsWith(n)).length;
      assert.deepEqual([ile('Testowa A'), ile('Testowa B')], [runda, runda], `round ${runda}`);
    }
    await poczekaj(a, (n) => document.querySelectorAll('#alarmy .alarm').length === n, 40);
    await k.close();
    assert.deepEqual(env.bledy.splice(0), []);
  });

  test(`a rename in one tab and a sound change in the other, in the same millisecond: both kept (${opis})`, async () => {
    const k = await kontekst();
    const a = await karta(k);
    const b = await karta(k);
    for (const p of [a, b]) {
      await p.click('#zarzadzajProfilami');
      await p.locator('#modalTlo').waitFor({ state: 'visible' });
    }
    await spowolnij(k, a, tempo);
    const dzwieki = ['', 'dzwieki/kogut.mp3'];
    for (let runda = 1; runda <= 5; runda++) {
      const nazwa = `Farma ${runda}`;
      const dzwiek = dzwieki[runda % 2];
      await naraz([[a, 'nazwa', nazwa], [b, 'dzwiek', dzwiek]]);
      for (const p of [a, b]) {
        await poczekaj(p, ([nazwa, dzwiek]) => {
          const r = JSON.parse(localStorage.getItem('ag2') ?? '{}');
          return r.profile?.[0]?.nazwa === nazwa && r.dzwiek === dzwiek;
        }, [nazwa, dzwiek]);
      }
      // and each tab shows both changes
      await poczekaj(a, (d) => /** @type {HTMLSelectElement} */ (document.getElementById('wyborDzwieku')).value === d, dzwiek);
      await poczekaj(b, (n) => document.querySelector('#wyborProfilu option')?.textContent === n, nazwa);
    }
    await k.close();
    assert.deepEqual(env.bledy.splice(0), []);
  });
}

test('storage full: the failure is told in Polish, the alarm is not shown, a reload shows what was stored, the next save carries on', async () => {
  const k = await kontekst();
  const p = await karta(k);
  await wybierz(p, 'Testowa A');
  await p.locator('#ustawAlarm').click();
  await poczekaj(p, () => (JSON.parse(localStorage.getItem('ag2') ?? '{}').alarmy ?? []).length === 1);
  // Storage filled to the last character, before the change.
  await zapelnijMagazyn(p);
  await wybierz(p, 'Testowa B');
  await p.locator('#ustawAlarm').click();
  await p.locator('#komunikatZapisu', { hasText: PELNY }).waitFor();
  await poczekaj(p, () => document.querySelectorAll('#alarmy .alarm').length === 1);
  const stored = (await zapisane(p)).alarmy.map((/** @type {any} */ a) => a.nazwa);
  assert.deepEqual(await naEkranie(p), stored);
  assert.equal(stored.length, 1);

  await p.reload();
  await p.locator('#alarmy .alarm').first().waitFor();
  assert.deepEqual(await naEkranie(p), (await zapisane(p)).alarmy.map((/** @type {any} */ a) => a.nazwa));
  assert.equal(await naEkranie(p).then((n) => n.length), 1);

  // Room again: the next save succeeds, and the message goes.
  await p.evaluate(() => {
    for (const kl of Object.keys(localStorage)) if (kl.startsWith('wypelniacz')) localStorage.removeItem(kl);
  });
  await wybierz(p, 'Testowa B');
  await p.locator('#ustawAlarm').click();
  await poczekaj(p, () => (JSON.parse(localStorage.getItem('ag2') ?? '{}').alarmy ?? []).length === 2);
  assert.equal(await p.locator('#komunikatZapisu').isHidden(), true);
  await k.close();
  assert.deepEqual(env.bledy.splice(0), []);
});

const USZKODZONE = [
  ['cut short', '{"profile":[{"nazwa":"Moja farma","lvlG":250,"lvlB":3,"runy":{}}],"aktywnyProfil":0,"eventowe":[],"dzw'],
  ['garbage', '\u0000\u00ff garbage {{{ ]]'],
];

for (const [opis, tekst] of USZKODZONE) {
  test(`a damaged record (${opis}) is kept aside, told once, and still kept after the first save`, async () => {
    const k = await kontekst();
    await k.addInitScript((t) => {
      if (!sessionStorage.getItem('__wpisano')) {
        sessionStorage.setItem('__wpisano', '1');
        localStorage.setItem('ag2', t);
      }
    }, tekst);
    const p = await karta(k);
    await p.locator('#komunikatZapisu', { hasText: USZKODZONY }).waitFor();
    assert.match(await p.locator('#komunikatZapisu').textContent() ?? '', /ag2-uszkodzony/);
    assert.equal(await p.evaluate(() => localStorage.getItem('ag2-uszkodzony')), tekst);
    // the start values, and a sound record in the damaged one's place
    assert.deepEqual(await p.locator('#wyborProfilu option').allTextContents(), ['Farma nr 1']);
    await poczekaj(p, () => JSON.parse(localStorage.getItem('ag2') ?? 'null')?.profile?.[0]?.nazwa === 'Farma nr 1');

    await wybierz(p, 'Testowa A');
    await p.locator('#ustawAlarm').click();
    await poczekaj(p, () => (JSON.parse(localStorage.getItem('ag2') ?? '{}').alarmy ?? []).length === 1);
    assert.equal(await p.evaluate(() => localStorage.getItem('ag2-uszkodzony')), tekst);

    // Told once: the next start finds a sound record and says nothing.
    await p.reload();
    await p.locator('#alarmy .alarm').first().waitFor();
    assert.equal(await p.locator('#komunikatZapisu').isHidden(), true);
    assert.equal(await p.evaluate(() => localStorage.getItem('ag2-uszkodzony')), tekst);
    await k.close();
    assert.deepEqual(env.bledy.splice(0), []);
  });
}
