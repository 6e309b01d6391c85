// The planner in the real browser, on the small test catalog and a stopped clock: the
// control, both modes and both goals, the card opened from a planner row, the planner's
// modifiers kept per profile, a short window, the keyboard alone, and axe-core.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { srodowiskoTestowe } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const KATALOG = JSON.parse(readFileSync(new URL('./fixtures/karta-katalog.json', import.meta.url), 'utf8'));
const NBSP = '\u00a0';
// Thursday 17 December 2026, 06:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 5, 0, 0);

const env = srodowiskoTestowe(KATALOG);

/**
 * The page on a clock stopped at T0, or with `biegnie` on one that runs from there (axe-core
 * waits on timers of its own).
 * @param {{viewport?: {width: number, height: number}, rekord?: string, biegnie?: boolean}} [o]
 */
async function otworz(o = {}) {
  return env.strona({
    viewport: o.viewport,
    przedStartem: async (p) => {
      await p.clock.install({ time: T0 - 1000 });
      if (!o.biegnie) await p.clock.pauseAt(T0);
      if (o.rekord) await p.addInitScript((t) => { if (!localStorage.getItem('ag2')) localStorage.setItem('ag2', t); }, o.rekord);
    },
  });
}

/** Opens the folded filters where the window folds them. */
async function pokazFiltry(page) {
  if (await page.isVisible('#pokazFiltry') && (await page.getAttribute('#pokazFiltry', 'aria-expanded')) !== 'true') {
    await page.click('#pokazFiltry');
  }
}

/** The list as the player reads it: the line above it and each row's name and figures. */
function odczytajListe(page) {
  return page.evaluate(() => ({
    linia: document.querySelector('#lista .licznik')?.textContent ?? null,
    pusto: document.querySelector('#lista .pusto')?.textContent ?? null,
    wiersze: [...document.querySelectorAll('#lista .poz')].map((b) => [
      b.querySelector('.srodek b').textContent,
      [...b.querySelector('.czas').children].map((s) => s.textContent).join(' | ') || b.querySelector('.czas').textContent,
    ]),
  }));
}

/** Serious and critical findings of axe-core over the whole document. */
async function axe(page) {
  await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const w = await window.axe.run(document, { resultTypes: ['violations'] });
    return w.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
  });
}

const mod = (t, id) => `#planerMody input[data-pgrupa="${t}"][data-pmod="${id}"]`;

test('back at a time: what finishes by then, by experience or by income, with the chosen modifiers; off restores the list', async () => {
  const page = await otworz();
  await pokazFiltry(page);
  const przed = await odczytajListe(page);
  assert.equal(await page.isChecked('#planerWl'), false);
  assert.equal(await page.isVisible('#planerOpcje'), false);

  await page.check('#planerWl');
  await page.fill('#planerPowrot', '730');
  // 90 minutes: the two short crops; the feed gives no experience, the other has no time
  assert.deepEqual(await odczytajListe(page), {
    linia: 'Najwięcej PD do 07:30 · 2 pozycje zdążą',
    pusto: null,
    wiersze: [['Testowa uprawa niesprawdzona', 'gotowe 06:45 | czeka 45 min'], ['Pszenica', 'gotowe 06:10 | czeka 1 h 20 min']],
  });
  await page.check('#planerOpcje input[name="planerCel"][value="przychod"]');
  let l = await odczytajListe(page);
  assert.equal(l.linia, 'Największy przychód do 07:30 · 2 pozycje zdążą');
  assert.deepEqual(l.wiersze.map((w) => w[0]), ['Pszenica', 'Testowa uprawa niesprawdzona']);

  // water on crops: 45 minutes become 36
  await page.click('.planer-mody summary');
  await page.check(mod('uprawy', 'woda'));
  l = await odczytajListe(page);
  assert.deepEqual(l.wiersze[1], ['Testowa uprawa niesprawdzona', 'gotowe 06:36 | czeka 54 min']);

  // a time that is no time is marked and the last good one stays
  await page.fill('#planerPowrot', '7:75');
  assert.equal(await page.getAttribute('#planerPowrot', 'aria-invalid'), 'true');
  assert.equal((await odczytajListe(page)).linia, 'Największy przychód do 07:30 · 2 pozycje zdążą');
  await page.fill('#planerPowrot', '07.30');
  assert.equal(await page.getAttribute('#planerPowrot', 'aria-invalid'), null);

  // a minute from now nothing fits; once that minute has passed the return is tomorrow's
  await page.check('#planerOpcje input[name="planerCel"][value="pd"]');
  await page.fill('#planerPowrot', '6:01');
  l = await odczytajListe(page);
  assert.equal(l.linia, 'Najwięcej PD do 06:01 · 0 pozycji zdąży');
  assert.match(l.pusto, /^Nic z tej listy nie zdąży do 06:01\./);
  await page.clock.runFor(61_000);
  l = await odczytajListe(page);
  assert.equal(l.linia, 'Najwięcej PD do 06:01 jutro · 11 pozycji zdąży');
  assert.equal(l.wiersze[0][0], 'Cypryśnik bagienny');

  await page.uncheck('#planerWl');
  // the rows built depend on the room the filters leave: compare those both drawings have
  const po = await odczytajListe(page);
  assert.equal(po.linia, przed.linia);
  assert.ok(po.wiersze.length >= 4);
  assert.deepEqual(po.wiersze, przed.wiersze.slice(0, po.wiersze.length));
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('playing on: whole harvests only, times the value of one', async () => {
  const page = await otworz();
  await pokazFiltry(page);
  await page.check('#planerWl');
  await page.click('#planerOpcje input[name="planerTryb"][value="gra"]');
  assert.deepEqual(await odczytajListe(page), {
    linia: 'Najwięcej PD w ciągu 2:00 · 2 pozycje zdążą',
    pusto: null,
    wiersze: [['Testowa uprawa niesprawdzona', '2 × 24 PD | = 48 PD'], ['Pszenica', '12 × 2 PD | = 24 PD']],
  });
  // exactly two harvests of 45 minutes in 1:30
  await page.fill('#planerGra', '1.30');
  assert.deepEqual((await odczytajListe(page)).wiersze[0], ['Testowa uprawa niesprawdzona', '2 × 24 PD | = 48 PD']);
  await page.fill('#planerGra', '24:00');
  assert.equal(await page.getAttribute('#planerGra', 'aria-invalid'), 'true');
  await page.fill('#planerGra', '16:00');
  await page.check('#planerOpcje input[name="planerCel"][value="przychod"]');
  const l = await odczytajListe(page);
  assert.equal(l.linia, 'Największy przychód w ciągu 16:00 · 8 pozycji zdąży');
  // the shop just fits once; 96 wheat harvests at 1.8 × 5 come after it
  assert.deepEqual(l.wiersze.slice(0, 3), [
    ['Butik Elfich Różdżek', `4 × 4${NBSP}669 | = 18${NBSP}676`], ['Sklep dla nurków', `1 × 1${NBSP}340 | = 1${NBSP}340`], ['Pszenica', '96 × 9 | = 864'],
  ]);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a planner row opens the card with the planner\'s modifiers: the alarm is due when the row said', async () => {
  const page = await otworz();
  await pokazFiltry(page);
  await page.check('#planerWl');
  await page.click('.planer-mody summary');
  await page.check(mod('uprawy', 'woda'));
  await page.check(mod('fabryki', 'spasza'));
  await page.fill('#planerPowrot', '9:00');
  const wiersz = page.locator(`#lista .poz[data-n="${encodeURIComponent('Testowa uprawa niesprawdzona')}"]`);
  const tytul = await wiersz.locator('.czas').getAttribute('title');
  assert.equal(tytul, 'gotowe czw., 06:36:00, czeka 2 h 24 min');
  await wiersz.click();
  assert.equal(await page.isChecked('#karta input[data-mod="woda"]'), true);
  assert.equal(await page.isChecked('#karta input[data-mod="nawoz"]'), false);
  const termin = await page.locator('#karta .kafel[data-termin] .wart').textContent();
  assert.equal(`gotowe ${termin}, czeka 2 h 24 min`, tytul);
  await page.click('#ustawAlarm');
  const alarmy = await page.evaluate(() => JSON.parse(localStorage.getItem('ag2')).alarmy);
  assert.deepEqual(alarmy.map((a) => a.koniec), [T0 + 2160 * 1000]);

  // turned off, a row opens the card as always: nothing ticked
  await page.uncheck('#planerWl');
  await page.fill('#szukajka', 'Sklep');
  await page.locator(`#lista .poz[data-n="${encodeURIComponent('Sklep dla nurków')}"]`).click();
  assert.equal(await page.locator('#karta input[data-mod]:checked').count(), 0);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('the planner\'s modifiers belong to the profile and come back at the next start', async () => {
  const rekord = JSON.stringify({
    profile: [{ nazwa: 'Pierwsza', lvlG: 300, lvlB: 12, runy: {} }, { nazwa: 'Druga', lvlG: 300, lvlB: 12, runy: {} }],
    aktywnyProfil: 0, eventowe: [], dzwiek: 'dzwieki/kogut.mp3', alarmy: [],
  });
  const page = await otworz({ rekord });
  await pokazFiltry(page);
  await page.check('#planerWl');
  await page.click('.planer-mody summary');
  await page.check(mod('uprawy', 'woda'));
  await page.selectOption('#wyborProfilu', '1');
  assert.equal(await page.isChecked(mod('uprawy', 'woda')), false);
  await page.check(mod('drzewa', 'turbo'));
  await page.selectOption('#wyborProfilu', '0');
  assert.deepEqual([await page.isChecked(mod('uprawy', 'woda')), await page.isChecked(mod('drzewa', 'turbo'))], [true, false]);

  await page.reload();
  await pokazFiltry(page);
  assert.equal(await page.isChecked('#planerWl'), false);
  assert.equal(await page.isChecked(mod('uprawy', 'woda')), true);
  const profile = await page.evaluate(() => JSON.parse(localStorage.getItem('ag2')).profile);
  assert.deepEqual(profile.map((p) => p.planer), [{ uprawy: ['woda'] }, { drzewa: ['turbo'] }]);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('900 × 600: the planner sits in the folded filters, the list keeps showing rows; axe finds nothing', async () => {
  const page = await otworz({ viewport: { width: 900, height: 600 }, biegnie: true });
  await pokazFiltry(page);
  await page.check('#planerWl');
  await page.fill('#planerPowrot', '5:30');
  await page.click('.planer-mody summary');
  assert.deepEqual(await axe(page), []);
  await page.click('#pokazFiltry');
  assert.match(await page.textContent('#podsumowanieFiltrow'), /planer: do 05:30$/);
  const widoczne = await page.evaluate(() => [...document.querySelectorAll('#lista .poz')].filter((b) => {
    const r = b.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight;
  }).length);
  assert.ok(widoczne >= 3, `${widoczne} rows in view`);
  assert.match(await page.textContent('#lista .licznik'), /^Najwięcej PD do 05:30 jutro · 10 pozycji zdąży$/);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('keyboard only: on, a return time, a modifier, a row and its card', async () => {
  const page = await otworz();
  await page.focus('#szukajka');
  const doPola = async (warunek) => {
    for (let i = 0; i < 60; i++) {
      if (await page.evaluate(warunek)) return;
      await page.keyboard.press('Tab');
    }
    assert.fail('the focus never got there');
  };
  await page.keyboard.press('Tab');
  if (await page.evaluate(() => document.activeElement?.id === 'pokazFiltry')) await page.keyboard.press('Enter');
  await doPola(() => document.activeElement?.id === 'planerWl');
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('value')), 'powrot');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('value')), 'gra');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'planerPowrot');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('730');
  await doPola(() => document.activeElement?.tagName === 'SUMMARY');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.pmod), 'woda');
  await page.keyboard.press('Space');
  await doPola(() => document.activeElement?.classList.contains('poz'));
  assert.equal(await page.evaluate(() => document.activeElement.querySelector('.srodek b').textContent), 'Testowa uprawa niesprawdzona');
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#karta h1'), 'Testowa uprawa niesprawdzona');
  assert.equal(await page.isChecked('#karta input[data-mod="woda"]'), true);
  assert.equal(await page.textContent('#lista .licznik'), 'Najwięcej PD do 07:30 · 2 pozycje zdążą');
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});
