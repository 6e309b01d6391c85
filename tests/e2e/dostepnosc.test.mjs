// Accessibility in the real browser: axe-core over the whole page in each view (start,
// a card of every category, the alarm list, the open settings dialog) finds nothing
// serious or critical; every control has a name that says what it does; the dialog
// keeps the focus while open and gives it back to "Ustawienia"; the filter tabs and
// the list work from the keyboard alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { srodowiskoTestowe } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const KATALOG = JSON.parse(readFileSync(new URL('./fixtures/karta-katalog.json', import.meta.url), 'utf8'));

const env = srodowiskoTestowe(KATALOG);

/** Serious and critical findings of axe-core over the whole document, as "rule: target". */
async function axe(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const w = await window.axe.run(document, { resultTypes: ['violations'] });
    return w.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`));
  });
}

/** Opens the page and selects an item by its name and category. */
async function wybierz(page, n, t) {
  await page.locator('#szukajka').fill(n);
  await page.locator(`#lista .poz[data-n="${encodeURIComponent(n)}"][data-t="${t}"]`).first().click();
  await page.locator('#szukajka').fill('');
}

// One item of each category from the test catalog.
const KARTY = [
  ['uprawy', 'Pszenica'],
  ['drzewa', 'Cypryśnik bagienny'],
  ['zagrody', 'Gołębnik I: Żółty'],
  ['fabryki', 'Sklep dla nurków'],
  ['mlyn', 'Pasza dla Kuki'],
];

test('axe-core finds nothing serious or critical in any view', async () => {
  const page = await env.strona();
  /** @type {Record<string, string[]>} */
  const wyniki = {};
  wyniki.start = await axe(page);
  for (const [t, n] of KARTY) {
    await wybierz(page, n, t);
    assert.equal(await page.locator('#karta h1.tytul').textContent(), n);
    wyniki[`karta ${t}`] = await axe(page);
  }
  await wybierz(page, 'Pszenica', 'uprawy');
  await page.locator('#ustawAlarm').click();
  await page.locator('#ustawAlarm').click();
  assert.equal(await page.locator('#alarmy .alarm').count(), 2);
  wyniki.alarmy = await axe(page);
  await page.locator('#zarzadzajProfilami').click();
  await page.locator('#dodajProfil').click();
  await page.locator('#dodajEventowa').click();
  wyniki.ustawienia = await axe(page);
  assert.deepEqual(wyniki, Object.fromEntries(Object.keys(wyniki).map((k) => [k, []])));
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('every control says what it does', async () => {
  const page = await env.strona();
  await wybierz(page, 'Pszenica', 'uprawy');
  await page.locator('#ustawAlarm').click();
  await page.locator('#zarzadzajProfilami').click();
  await page.locator('#dodajProfil').click();
  await page.locator('#dodajEventowa').click();
  await page.keyboard.press('Escape');
  // this window is short enough to fold the filters behind one button, which says what they hold
  await page.locator('#pokazFiltry').click();

  // By role and name, as assistive technology finds them.
  const nazwane = [
    ['button', /^Filtry\b/],
    ['button', 'Ustawienia'],
    ['combobox', 'Profil'],
    ['spinbutton', 'Farma Główna'],
    ['spinbutton', 'Złote banany'],
    ['checkbox', 'Tylko dostępne na moim poziomie'],
    ['checkbox', 'Pokaż też uprawy eventowe'],
    ['spinbutton', 'Ilość pól / sztuk'],
    ['checkbox', 'Woda'],
    ['button', 'Usuń alarm'],
    ['combobox', 'Kolejność listy'],
    ['searchbox', 'Szukaj po nazwie…'],
  ];
  for (const [rola, nazwa] of nazwane) {
    assert.equal(await page.getByRole(rola, { name: nazwa }).count(), 1, `${rola} "${nazwa}"`);
  }
  await page.locator('#zarzadzajProfilami').click();
  for (const [rola, nazwa, ile] of [['button', 'Zamknij', 1], ['button', /^Usuń profil/, 2], ['button', /^Usuń roślinę/, 1], ['checkbox', /Turbo Młyn/, 1], ['combobox', 'Dźwięk alarmu', 1]]) {
    assert.equal(await page.getByRole(rola, { name: nazwa }).count(), ile, `${rola} "${nazwa}"`);
  }
  assert.equal(await page.getByRole('dialog', { name: 'Profile farm' }).count(), 1, 'the dialog is named by its heading');

  // No control is left with only a symbol, or nothing, for a name.
  const bezNazwy = await page.evaluate(() => {
    const zle = [];
    for (const el of document.querySelectorAll('button, input, select, [role="button"]')) {
      if (el.closest('[hidden]') || el.type === 'hidden') continue;
      const etykiety = el.labels ? [...el.labels].map((l) => l.textContent).join(' ') : '';
      const nazwa = (el.getAttribute('aria-label') || (el.getAttribute('aria-labelledby') ? 'x' : '') || etykiety
        || (el.tagName === 'BUTTON' ? el.textContent : '') || el.getAttribute('placeholder') || el.title || '').trim();
      if (!/[\p{L}\p{N}]/u.test(nazwa)) zle.push(el.outerHTML.slice(0, 80));
    }
    return zle;
  });
  assert.deepEqual(bezNazwy, []);
  await page.context().close();
});

test('the dialog keeps the focus while open and gives it back to "Ustawienia"', async () => {
  const page = await env.strona();
  const wDialogu = () => page.evaluate(() => document.getElementById('modalTlo').contains(document.activeElement));
  const naUstawieniach = () => page.evaluate(() => document.activeElement?.id === 'zarzadzajProfilami');

  for (const zamknij of ['Escape', 'modalX', 'tlo']) {
    await page.locator('#zarzadzajProfilami').focus();
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#modalTlo').isVisible(), true);
    assert.equal(await wDialogu(), true, 'focus moves into the dialog');
    for (const klawisz of [...Array(25).fill('Tab'), ...Array(25).fill('Shift+Tab')]) {
      await page.keyboard.press(klawisz);
      assert.equal(await wDialogu(), true, `focus stays inside after ${klawisz}`);
    }
    if (zamknij === 'Escape') await page.keyboard.press('Escape');
    else if (zamknij === 'modalX') await page.locator('#modalX').click();
    else await page.locator('#modalTlo').click({ position: { x: 5, y: 5 } });
    assert.equal(await page.locator('#modalTlo').isVisible(), false);
    assert.equal(await naUstawieniach(), true, `focus back on "Ustawienia" after closing by ${zamknij}`);
  }
  await page.context().close();
});

test('tabs and list work from the keyboard alone', async () => {
  const page = await env.strona();
  const aktywny = () => page.evaluate(() => {
    const a = document.activeElement;
    return { id: a?.id, grupa: a?.getAttribute('data-grupa'), teren: a?.getAttribute('data-teren'), poz: a?.classList.contains('poz') ? a.getAttribute('data-n') : null };
  });
  /** Presses Tab until `warunek` holds for the focused element (at most 80 times). */
  async function tabDo(warunek) {
    for (let i = 0; i < 80; i++) {
      await page.keyboard.press('Tab');
      if (warunek(await aktywny())) return;
    }
    assert.fail('never reached by Tab');
  }

  // this window is short enough to fold the filters behind one button
  await tabDo((a) => a.id === 'pokazFiltry');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#pokazFiltry').getAttribute('aria-expanded'), 'true');
  await tabDo((a) => a.grupa === 'uprawy');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('[data-grupa="uprawy"]').getAttribute('aria-pressed'), 'true');
  await tabDo((a) => a.grupa === 'mlyn');
  await page.keyboard.press('Space');
  assert.equal(await page.locator('[data-grupa="mlyn"]').getAttribute('aria-pressed'), 'true');
  assert.equal(await page.locator('[data-grupa="uprawy"]').getAttribute('aria-pressed'), 'false');
  await tabDo((a) => a.teren === 'mroczna');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('[data-teren="mroczna"]').getAttribute('aria-pressed'), 'true');

  await tabDo((a) => a.poz !== null);
  const n = decodeURIComponent((await aktywny()).poz);
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#karta h1.tytul').textContent(), n);
  assert.equal(await page.locator('#lista .poz[aria-current="true"]').count(), 1);
  await page.context().close();
});
