// A list longer than the view: only lines near the view are built at a drawing, so
// these check that the user still sees, scrolls and tabs through a whole list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { srodowiskoTestowe } from './harness.mjs';

const nr = (i) => String(i).padStart(3, '0');
// 150 trees of levels 1-75, then 250 crops of levels 76-200: two groups in the level order.
const pozycje = [
  ...Array.from({ length: 150 }, (_, i) => ({ n: `Testowe drzewo ${nr(i)}`, t: 'drzewa', f: 'glowna', id: `drzewo_${nr(i)}`, pd: 10 + i, plon: 4, sek: 600 + i, cena: 1, lvl: 1 + (i >> 1), pole: '1x1' })),
  ...Array.from({ length: 250 }, (_, i) => ({ n: `Testowa uprawa ${nr(i)}`, t: 'uprawy', f: 'glowna', id: `uprawa_${nr(i)}`, pd: 5 + i, plon: 5, sek: 300 + i, cena: 1, lvl: 76 + (i >> 1), pole: '1x1' })),
];
const KATALOG = { meta: { klient: 1, katalog: '2026.01.01.00.00.00', zrodlo: 'test' }, pozycje };

const env = srodowiskoTestowe(KATALOG);

/** What the user sees at a height of the list (a fraction, or pixels from its top). */
const widac = (page, y) => page.evaluate((y) => {
  const l = document.getElementById('lista').getBoundingClientRect();
  const e = document.elementFromPoint(l.left + l.width / 2, l.top + (y < 1 ? y * l.height : y));
  const linia = e?.closest('.poz, .naglowek-grupy');
  return linia ? (linia.querySelector('b') ?? linia).textContent : null;
}, y);

test('a long list: count, rows wherever it is scrolled, the group header stuck on top, scroll kept by a redraw', async () => {
  // tall enough to show every filter at once
  const page = await env.strona({ viewport: { width: 1280, height: 1080 } });
  assert.equal(await page.textContent('.licznik'), '400 pozycji');
  assert.ok(await page.$$eval('#lista .poz', (r) => r.length) < 400, 'lines far below the view wait until they come near');
  // jump deep into the crops, as a dragged scroll bar does
  await page.$eval('#lista', (l) => { l.scrollTop = 52 * 300; });
  await page.waitForFunction(() => document.getElementById('lista').scrollTop > 0);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const srodek = await widac(page, 0.5);
  assert.match(srodek ?? '', /^Testowa uprawa \d{3}$/);
  assert.equal(await widac(page, 20), 'Uprawy · Farma Główna');
  // a redraw that changes nothing here (there are no event items) keeps the place
  const gora = await page.$eval('#lista', (l) => l.scrollTop);
  await page.check('#pokazEventy');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await page.$eval('#lista', (l) => l.scrollTop), gora);
  assert.equal(await widac(page, 0.5), srodek);
  // one area chosen: the rows lose their area tag, the header its area name
  await page.click('#tereny [data-teren="glowna"]');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await widac(page, 20), 'Uprawy');
  assert.match(await widac(page, 0.5) ?? '', /^Testowa uprawa \d{3}$/);
  assert.deepEqual(env.bledy, []);
  await page.close();
});

test('Tab walks row after row far past the first screen, and Enter selects the focused one', async () => {
  const page = await env.strona();
  await page.focus('#lista .poz');
  const odwiedzone = [];
  for (let i = 0; i < 60; i++) {
    odwiedzone.push(await page.evaluate(() => document.activeElement?.querySelector('b')?.textContent));
    await page.keyboard.press('Tab');
  }
  assert.deepEqual(odwiedzone, Array.from({ length: 60 }, (_, i) => `Testowe drzewo ${nr(i)}`));
  await page.keyboard.press('Enter');
  const wybrany = await page.$eval('.poz[aria-current="true"] b', (b) => b.textContent);
  assert.equal(wybrany, 'Testowe drzewo 060');
  assert.equal(await page.evaluate(() => document.activeElement?.querySelector('b')?.textContent), 'Testowe drzewo 060');
  await page.close();
});
