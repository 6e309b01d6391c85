// The planner in the real browser, on the small test catalogs and a stopped clock: the
// control, both modes and both goals, the card opened from a planner row, the planner's
// modifiers kept per profile, a short window, the keyboard alone, and axe-core; promises
// kept to the second as the clock runs, figures that add up as written, each farm's
// experience ranked apart, nights the clock changes, a row and its title in agreement,
// and the room the list keeps for rows.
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
    wiersze: [['Testowa uprawa niesprawdzona', '24 PD · gotowe 06:45 | czeka 45 min'], ['Pszenica', '2 PD · gotowe 06:10 | czeka 1 h 20 min']],
  });
  await page.check('#planerOpcje input[name="planerCel"][value="przychod"]');
  let l = await odczytajListe(page);
  assert.equal(l.linia, 'Największy przychód do 07:30 · 2 pozycje zdążą');
  assert.deepEqual(l.wiersze.map((w) => w[0]), ['Pszenica', 'Testowa uprawa niesprawdzona']);

  // water on crops: 45 minutes become 36
  await page.click('.planer-mody summary');
  await page.check(mod('uprawy', 'woda'));
  l = await odczytajListe(page);
  assert.deepEqual(l.wiersze[1], ['Testowa uprawa niesprawdzona', '0 · gotowe 06:36 | czeka 54 min']);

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
  // (the bikini factory's 24 hours fit only at 06:01:00 itself)
  assert.equal(l.linia, 'Najwięcej PD i TPD do 06:01 jutro · 10 pozycji zdąży');
  assert.equal(l.wiersze[0][0], 'Cypryśnik bagienny');
  assert.deepEqual(await page.$$eval('#lista .naglowek-grupy', (h) => h.map((x) => x.textContent)),
    ['Farma Główna i Strefa Pełni · PD', 'Bahamarama · TPD']);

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
  assert.equal(tytul, '24 PD, gotowe czw., 06:36:00, czeka 2 h 24 min');
  await wiersz.click();
  assert.equal(await page.isChecked('#karta input[data-mod="woda"]'), true);
  assert.equal(await page.isChecked('#karta input[data-mod="nawoz"]'), false);
  const termin = await page.locator('#karta .kafel[data-termin] .wart').textContent();
  assert.equal(`24 PD, gotowe ${termin}, czeka 2 h 24 min`, tytul);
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
  assert.match(await page.textContent('#podsumowanieFiltrow'), /^PD do 05:30 jutro · /);
  const widoczne = await page.evaluate(() => [...document.querySelectorAll('#lista .poz')].filter((b) => {
    const r = b.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight;
  }).length);
  assert.ok(widoczne >= 4, `${widoczne} rows in view`);
  assert.match(await page.textContent('#lista .licznik'), /^Najwięcej PD i TPD do 05:30 jutro · 10 pozycji zdąży$/);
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

// ---------------------------------------------------------------- promises, figures, nights, room

// Thursday 17 December 2026, 07:00:00.5 in Warsaw: half a second past, so no production
// time that is not a whole number of minutes lands on a whole minute.
const SIODMA = Date.UTC(2026, 11, 17, 6, 0, 0, 500);

/** The page on a clock stopped at `czas`, the filters open and the planner on. */
async function zPlanerem(czas, o = {}) {
  const page = await env.strona({
    viewport: o.viewport,
    przedStartem: async (p) => {
      await p.clock.install({ time: czas - 1000 });
      await p.clock.pauseAt(czas);
      if (o.rekord) await p.addInitScript((t) => { if (!localStorage.getItem('ag2')) localStorage.setItem('ag2', t); }, o.rekord);
    },
  });
  await pokazFiltry(page);
  await page.check('#planerWl');
  return page;
}

/** The due time of the card's ready-time tile and of a new alarm, in epoch ms. */
async function terminyKarty(page) {
  await page.click('#ustawAlarm');
  const alarmy = await page.evaluate(() => JSON.parse(localStorage.getItem('ag2')).alarmy);
  return alarmy[alarmy.length - 1].koniec;
}

test('a row promises only what a harvest planted now keeps, to the second, as the clock runs', async () => {
  // Wheat, 600 s under fertiliser: 570 s. Back at 7:10. [ms after 07:00:00.5, the row]
  const przypadki = [
    [0, '2 PD · gotowe 07:10 | czeka 0 min'],
    [29_500, '2 PD · gotowe 07:10 | czeka 0 min'], // 07:00:30.000: in at 07:10:00.000
    [29_501, null], // a millisecond later it would be in after the return
    [40_000, null], // the 07:00:40.5
  ];
  const page = await zPlanerem(SIODMA);
  await page.click('.planer-mody summary');
  await page.check(mod('uprawy', 'nawoz'));
  await page.fill('#planerPowrot', '7:10');
  let byl = 0;
  for (const [po, wiersz] of przypadki) {
    await page.clock.runFor(po - byl);
    byl = po;
    const l = await odczytajListe(page);
    const pszenica = l.wiersze.find((w) => w[0] === 'Pszenica');
    assert.deepEqual(pszenica?.[1] ?? null, wiersz, `${po} ms`);
    if (wiersz) {
      // the card opened now, and its alarm, are due no later than the row said
      await page.locator(`#lista .poz[data-n="Pszenica"]`).click();
      assert.equal(await page.isChecked('#karta input[data-mod="nawoz"]'), true);
      const koniec = await terminyKarty(page);
      assert.ok(koniec <= Date.UTC(2026, 11, 17, 6, 10), `${po} ms: due ${new Date(koniec).toISOString()}`);
    }
  }
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a row and its title round the same way: up, to the minute and to the second', async () => {
  // ranked at 07:00:00.5; [record, return, the row, its title]
  const przypadki = [
    ['Butik Elfich Różdżek', '12:00', '350 PD · gotowe 11:01 | czeka 59 min', '350 PD, gotowe czw., 11:00:01, czeka 59 min'],
    ['Pszenica', '7:30', '2 PD · gotowe 07:11 | czeka 19 min', '2 PD, gotowe czw., 07:10:01, czeka 19 min'],
  ];
  const page = await zPlanerem(SIODMA);
  for (const [nazwa, powrot, wiersz, tytul] of przypadki) {
    await page.fill('#planerPowrot', powrot);
    const b = page.locator(`#lista .poz[data-n="${encodeURIComponent(nazwa)}"]`);
    const figury = await b.locator('.czas').evaluate((c) => [[...c.children].map((x) => x.textContent).join(' | '), c.title]);
    assert.deepEqual(figury, [wiersz, tytul], nazwa);
  }
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('nights the clock changes: the next time the clock shows the typed time', async () => {
  // [now, typed, the line's beginning]
  const przypadki = [
    [Date.UTC(2026, 9, 25, 1, 30), '2:45', 'Najwięcej PD do 02:45 · '], // 02:30 CET, the hour's second pass
    [Date.UTC(2027, 2, 28, 1, 10), '2:30', 'Najwięcej PD i TPD do 02:30 jutro · '], // 03:10 CEST
    [Date.UTC(2027, 2, 28, 0, 0), '2:30', 'Najwięcej PD do 03:00 (zmiana czasu: tej nocy nie ma 02:30) · '], // 01:00 CET
  ];
  // one page, its clock set to each night in turn (the list follows a clock set back too)
  const page = await zPlanerem(przypadki[0][0]);
  for (const [teraz, wpis, linia] of przypadki) {
    await page.clock.setSystemTime(teraz);
    await page.fill('#planerPowrot', '');
    await page.fill('#planerPowrot', wpis);
    const l = await odczytajListe(page);
    assert.ok(l.linia.startsWith(linia), `${new Date(teraz).toISOString()}: ${l.linia}`);
  }
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

/** The planner's part of the fold's summary, and whether it is drawn whole. */
function czescPlanera(page) {
  return page.evaluate(() => {
    const pod = document.getElementById('podsumowanieFiltrow');
    const tekst = /** @type {Text} */ (pod.firstChild);
    const koniec = tekst.textContent.indexOf(' · ');
    const zakres = document.createRange();
    zakres.setStart(tekst, 0);
    zakres.setEnd(tekst, koniec < 0 ? tekst.textContent.length : koniec);
    return [zakres.toString(), zakres.getBoundingClientRect().right <= pod.getBoundingClientRect().right + 0.5];
  });
}

test('room for the list: whole rows below the planner\'s line, no category headers, the fold says the planner whole', async () => {
  const strony = new Map();
  // [size, whole rows at least], measured with the filters open, then folded
  const przypadki = [[{ width: 1280, height: 860 }, 8], [{ width: 900, height: 600 }, 4]];
  for (const [viewport, wiersze] of przypadki) for (const otwarte of [true, false]) {
    let page = strony.get(viewport);
    if (!page) {
      page = await zPlanerem(T0, { viewport });
      strony.set(viewport, page);
      await page.fill('#planerGra', '23:00');
    }
    if (!otwarte) await page.click('#pokazFiltry');
    const m = await page.evaluate(() => {
      const lista = document.getElementById('lista').getBoundingClientRect();
      const caly = (e) => { const r = e.getBoundingClientRect(); return r.top >= lista.top - 0.5 && r.bottom <= lista.bottom + 0.5 && r.bottom <= innerHeight; };
      const opcje = document.getElementById('planerOpcje');
      const szukaj = document.querySelector('.szukaj').getBoundingClientRect();
      const o = opcje.getBoundingClientRect();
      // what the pointer would hit at an element's centre: the element itself when in sight
      const widac = (/** @type {string} */ id) => {
        const e = /** @type {HTMLElement} */ (document.getElementById(id));
        const r = e.getBoundingClientRect();
        return e.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      };
      // the filters scrolled to their end: the search field and the fold button stay
      const filtry = /** @type {HTMLElement} */ (document.querySelector('.szukaj'));
      const przewiniecie = filtry.scrollTop;
      filtry.scrollTop = filtry.scrollHeight;
      const naGorze = widac('szukajka') && widac('pokazFiltry');
      filtry.scrollTop = przewiniecie;
      return {
        naGorze,
        wiersze: [...document.querySelectorAll('#lista .poz')].filter(caly).length,
        naglowki: [...document.querySelectorAll('#lista .naglowek-grupy')].map((h) => h.textContent),
        opcjeWidac: opcje.offsetParent !== null && o.top >= szukaj.top - 0.5 && o.bottom <= szukaj.bottom + 0.5,
      };
    });
    const opis = `${viewport.width}×${viewport.height} ${otwarte ? 'open' : 'folded'}`;
    assert.ok(m.wiersze >= wiersze, `${opis}: ${m.wiersze} whole rows`);
    if (viewport.height >= 700) assert.equal(m.naGorze, true, `${opis}: the search field and "Filtry" in sight`);
    assert.deepEqual(m.naglowki, ['Farma Główna i Strefa Pełni · PD', 'Bahamarama · TPD'], opis);
    if (otwarte) assert.equal(m.opcjeWidac, true, `${opis}: the planner's box in view`);
    else {
      assert.deepEqual(await czescPlanera(page), ['PD, 23:00 gry', true], opis);
      // the longest the planner's part gets: income, a return, tomorrow
      await page.click('#pokazFiltry');
      await page.check('#planerOpcje input[name="planerCel"][value="przychod"]');
      await page.fill('#planerPowrot', '5:30');
      await page.click('#pokazFiltry');
      assert.deepEqual(await czescPlanera(page), ['przychód do 05:30 jutro', true], opis);
      await page.context().close();
    }
  }
  assert.deepEqual(env.bledy, []);
});

// Two test crops whose one harvest is not a whole figure, one on each farm, and two whose
// experience, main farm against Bahamarama, an adding of the two would rank wrongly.
const KATALOG_FIGUR = {
  meta: { klient: 0, katalog: '2026.01.01.00.00.00', zrodlo: 'katalog-testowy-planera' },
  pozycje: [
    { n: 'Testowa uprawa tropikalna', t: 'uprawy', f: 'bahama', id: 'test_b', pd: 15.04, plon: 5, sek: 60, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Testowy ananas', t: 'uprawy', f: 'bahama', id: 'test_d', pd: 510, plon: 5, sek: 7200, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Testowa pszenica', t: 'uprawy', f: 'glowna', id: 'test_c', pd: 225, plon: 5, sek: 7200, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Testowa uprawa główna', t: 'uprawy', f: 'glowna', id: 'test_a', pd: 112.2, plon: 5, sek: 600, cena: 0.25, lvl: 1, pole: '1x1' },
  ],
};
const envFigur = srodowiskoTestowe(KATALOG_FIGUR);

test('playing on, "k × a = b" holds as written; each farm\'s experience ranked under its own heading', async () => {
  const page = await envFigur.strona({
    przedStartem: async (p) => {
      await p.clock.install({ time: T0 - 1000 });
      await p.clock.pauseAt(T0);
    },
  });
  await pokazFiltry(page);
  await page.check('#planerWl');
  await page.click('#planerOpcje input[name="planerTryb"][value="gra"]');
  // [goal, time left, record, its figures]
  const przypadki = [
    ['pd', '0:50', 'Testowa uprawa główna', '5 × 112,2 PD | = 561 PD'],
    ['pd', '0:38', 'Testowa uprawa tropikalna', '38 × 15 TPD | = 570 TPD'],
    ['przychod', '0:30', 'Testowa uprawa główna', '3 × 1,3 | = 3,9'],
    ['przychod', '0:03', 'Testowa uprawa tropikalna', '3 × 5 | = 15'],
  ];
  for (const [cel, czas, nazwa, figury] of przypadki) {
    await page.check(`#planerOpcje input[name="planerCel"][value="${cel}"]`);
    await page.fill('#planerGra', czas);
    const w = (await odczytajListe(page)).wiersze.find((x) => x[0] === nazwa);
    assert.equal(w?.[1], figury, `${cel} ${czas} ${nazwa}`);
  }

  // Away, the value of the one harvest stands beside its ready time; the main farm's
  // 225 PD stands first only because each farm's experience is ranked under its own.
  await page.check('#planerOpcje input[name="planerCel"][value="pd"]');
  await page.click('#planerOpcje input[name="planerTryb"][value="powrot"]');
  await page.fill('#planerPowrot', '9:00');
  const l = await odczytajListe(page);
  assert.equal(l.linia, 'Najwięcej PD i TPD do 09:00 · 4 pozycje zdążą');
  assert.deepEqual(await page.$$eval('#lista > *', (e) => e.map((x) => x.classList.contains('naglowek-grupy') ? `# ${x.textContent}`
    : x.classList.contains('poz') ? `${x.querySelector('b').textContent}: ${x.querySelector('.czas span').textContent}` : null).filter(Boolean)), [
    '# Farma Główna · PD', 'Testowa pszenica: 225 PD · gotowe 08:00', 'Testowa uprawa główna: 112,2 PD · gotowe 06:10',
    '# Bahamarama · TPD', 'Testowy ananas: 510 TPD · gotowe 08:00', 'Testowa uprawa tropikalna: 15 TPD · gotowe 06:01',
  ]);
  // one farm chosen in the list's own area filter: its ranking alone, no heading
  await page.click('#tereny button[data-teren="bahama"]');
  assert.equal((await odczytajListe(page)).linia, 'Najwięcej TPD do 09:00 · 2 pozycje zdążą');
  assert.equal(await page.locator('#lista .naglowek-grupy').count(), 0);
  assert.deepEqual(envFigur.bledy, []);
  await page.context().close();
});
