// The catalog list in a window, with the shipped catalog and the synthetic full-size one:
// rows in view without scrolling the page at every window size from the smallest the
// program opens, the filters that fold away on short windows, the keys and the scroll bar
// reaching the very ends of 2,127 rows, and keyboard focus never under a group header.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { srodowisko, zbudujStroneTestowa, usun, ROOT } from './harness.mjs';
import { pelnyKatalog } from './fixtures/pelny.mjs';

/** @type {{wlasny: any, pelny: any, wwwWlasny: string, www: string, ikony: string, katalog: any}} */
const env = /** @type {any} */ ({});
before(async () => {
  env.wwwWlasny = zbudujStroneTestowa(JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8')),
    { ikony: join(ROOT, 'assets/ikony') });
  env.wlasny = await srodowisko({ www: env.wwwWlasny });
  const { katalog, ikony } = pelnyKatalog();
  env.katalog = katalog;
  env.ikony = ikony;
  env.www = zbudujStroneTestowa(katalog, { ikony });
  env.pelny = await srodowisko({ www: env.www });
});
after(async () => {
  await env.wlasny?.zamknij();
  await env.pelny?.zamknij();
  for (const www of [env.wwwWlasny, env.www]) if (www) usun(dirname(www));
  if (env.ikony) usun(env.ikony);
});

/** Rows wholly inside the list and the window, and whether the page itself scrolls. */
const widok = (page) => page.evaluate(() => {
  const l = document.getElementById('lista').getBoundingClientRect();
  const dol = Math.min(l.bottom, innerHeight);
  let naglowek = l.top;
  for (const n of document.querySelectorAll('#lista .naglowek-grupy')) {
    const r = n.getBoundingClientRect();
    if (Math.abs(r.top - l.top) < 1) naglowek = r.bottom;
  }
  const cale = [...document.querySelectorAll('#lista .poz')].filter((e) => {
    const r = e.getBoundingClientRect();
    return r.height > 0 && r.top >= Math.max(l.top, naglowek) - 0.5 && r.bottom <= dol + 0.5;
  });
  return { cale: cale.length, stronaPrzewija: document.scrollingElement.scrollHeight > innerHeight };
});

test('whole rows in view without scrolling the page, at the smallest window and up, with both catalogs', async () => {
  const przypadki = [
    // [width, height, at least this many whole rows]
    [900, 600, 3], [1280, 600, 3], [1280, 860, 8], [1920, 1080, 3],
  ];
  for (const [nazwa, e] of [['shipped', env.wlasny], ['full-size', env.pelny]]) {
    for (const [w, h, ile] of przypadki) {
      const page = await e.strona({ viewport: { width: w, height: h } });
      await page.waitForSelector('#lista .poz');
      const v = await widok(page);
      assert.ok(v.cale >= ile, `${nazwa} catalog at ${w}×${h}: ${v.cale} whole rows, wanted ${ile}`);
      assert.equal(v.stronaPrzewija, false, `${nazwa} catalog at ${w}×${h}: the page scrolls`);
      await page.context().close();
    }
  }
});

test('short windows fold the filters behind one button that sums them up; opened they leave the list its rows, and the choice stays', async () => {
  const page = await env.pelny.strona({ viewport: { width: 900, height: 600 } });
  await page.waitForSelector('#lista .poz');
  const przycisk = page.locator('#pokazFiltry');
  assert.equal(await przycisk.getAttribute('aria-expanded'), 'false');
  assert.equal(await page.locator('#zakladki').isVisible(), false);
  assert.equal(await page.locator('#podsumowanieFiltrow').textContent(), 'dostępne');

  await przycisk.click();
  assert.equal(await przycisk.getAttribute('aria-expanded'), 'true');
  await page.click('#zakladki [data-grupa="zagrody"]');
  await page.selectOption('#sortowanie', 'pdh');
  await page.check('#pokazEventy');
  assert.equal(await page.locator('#podsumowanieFiltrow').textContent(), 'Zagrody · najwięcej PD/godz. · dostępne · z eventowymi');
  // Open on the smallest window: the filters scroll on their own, the list keeps rows.
  const v = await widok(page);
  assert.ok(v.cale >= 3, `${v.cale} whole rows with the filters open`);
  assert.equal(v.stronaPrzewija, false);
  await page.locator('#pokazEventy').scrollIntoViewIfNeeded();
  assert.equal(await page.locator('#pokazEventy').isVisible(), true);

  // The next start finds them as they were left; the filters themselves start afresh.
  await page.reload();
  await page.waitForSelector('#lista .poz');
  assert.equal(await przycisk.getAttribute('aria-expanded'), 'true');
  await przycisk.click();
  await page.reload();
  await page.waitForSelector('#lista .poz');
  assert.equal(await przycisk.getAttribute('aria-expanded'), 'false');
  assert.equal(await page.locator('#zakladki').isVisible(), false);

  // A tall window shows every filter and no fold button, whatever was chosen.
  await page.setViewportSize({ width: 1920, height: 1080 });
  assert.equal(await przycisk.isVisible(), false);
  assert.equal(await page.locator('#zakladki').isVisible(), true);
  assert.equal(await page.locator('#pokazEventy').isVisible(), true);
  assert.deepEqual(env.pelny.bledy, []);
  await page.context().close();
});

/** Waits until the list's scroll offset has held still for three frames (keys scroll smoothly). */
const spokoj = (page) => page.evaluate(() => new Promise((r) => {
  const l = document.getElementById('lista');
  let ostatni = -1;
  let stale = 0;
  const krok = () => {
    if (l.scrollTop === ostatni) stale++;
    else { stale = 0; ostatni = l.scrollTop; }
    if (stale >= 3) r(undefined);
    else requestAnimationFrame(krok);
  };
  requestAnimationFrame(krok);
}));

/** The list's scroll offset, its end and its whole height. */
const przewiniecie = (page) => page.$eval('#lista', (l) => ({ gora: l.scrollTop, koniec: l.scrollHeight - l.clientHeight, wys: l.scrollHeight }));

/** Every record shown: 2,127 rows under 879 headers. */
async function wszystkiePozycje(page) {
  await page.waitForSelector('#lista .poz');
  const zwiniete = await page.isVisible('#pokazFiltry');
  if (zwiniete) await page.click('#pokazFiltry');
  await page.uncheck('#tylkoMoje');
  await page.check('#pokazEventy');
  if (zwiniete) await page.click('#pokazFiltry');
  assert.equal(await page.textContent('.licznik'), '2127 pozycji');
}

test('Home, End, Page Up/Down and the scroll bar reach the very ends of the full list; its height is right at once and nothing jumps', async () => {
  const page = await env.pelny.strona();
  await wszystkiePozycje(page);
  // The height as first drawn, before any row below the view was built.
  const { wys } = await przewiniecie(page);

  await page.focus('#lista .poz');
  await page.keyboard.press('End');
  await spokoj(page);
  let p = await przewiniecie(page);
  assert.equal(p.gora, p.koniec, 'End from the top reaches the end');
  assert.equal(p.wys, wys);
  const ostatni = await page.$eval('#lista', (l) => {
    const e = l.lastElementChild;
    const r = e.getBoundingClientRect();
    const lr = l.getBoundingClientRect();
    return { klasa: e.className, wSrodku: r.top >= lr.top && r.bottom <= lr.bottom };
  });
  assert.deepEqual(ostatni, { klasa: 'poz', wSrodku: true }, 'the last row is built and in view');

  // Page Up five times and Page Down five times: equal steps, back at the very end.
  const kroki = [];
  for (const klawisz of ['PageUp', 'PageUp', 'PageUp', 'PageUp', 'PageUp', 'PageDown', 'PageDown', 'PageDown', 'PageDown', 'PageDown']) {
    await page.keyboard.press(klawisz);
    await spokoj(page);
    kroki.push((await przewiniecie(page)).gora);
  }
  const roznice = kroki.map((g, i) => Math.abs(g - (i ? kroki[i - 1] : p.koniec)));
  assert.ok(roznice.every((d) => d > 0 && d === roznice[0]), `page steps ${roznice}`);
  assert.equal(kroki.at(-1), p.koniec);

  await page.keyboard.press('Home');
  await spokoj(page);
  p = await przewiniecie(page);
  assert.equal(p.gora, 0, 'Home from the end reaches the top');
  assert.equal(p.wys, wys);

  // The scroll bar's thumb dragged to the very bottom (headless Chromium draws no scroll
  // bar to drag, so the offset is set as the drag sets it), then back to the top.
  for (const [cel, nazwa] of [[1e9, 'end'], [0, 'top']]) {
    await page.$eval('#lista', (e, c) => { e.scrollTop = c; }, cel);
    await spokoj(page);
    p = await przewiniecie(page);
    assert.equal(p.gora, cel ? p.koniec : 0, `the thumb at the ${nazwa}`);
    assert.equal(p.wys, wys);
  }

  // Jumps anywhere stay where they land, and the whole way down the height never changes.
  for (let i = 0; i <= 40; i++) {
    const cel = Math.round(((i * 17) % 41) / 40 * p.koniec);
    await page.$eval('#lista', (e, c) => { e.scrollTop = c; }, cel);
    await spokoj(page);
    const q = await przewiniecie(page);
    assert.equal(q.gora, cel, `jump to ${cel}`);
    assert.equal(q.wys, wys, `height after the jump to ${cel}`);
  }
  // Down the whole list a view at a time: once every line is built, they add up to the
  // height the first drawing gave.
  const razem = await page.evaluate(async () => {
    const l = document.getElementById('lista');
    const wysokosci = new Set();
    for (l.scrollTop = 0; ; l.scrollTop += l.clientHeight) {
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      wysokosci.add(l.scrollHeight);
      if (l.scrollTop >= l.scrollHeight - l.clientHeight) break;
    }
    let suma = 0;
    for (const e of l.children) suma += e.getBoundingClientRect().height;
    return { wysokosci: [...wysokosci], zaslepki: l.querySelectorAll('.zaslepka').length, suma: suma + parseFloat(getComputedStyle(l).paddingBottom) };
  });
  assert.deepEqual(razem, { wysokosci: [wys], zaslepki: 0, suma: wys });
  assert.deepEqual(env.pelny.bledy, []);
  await page.context().close();
});

test('a focused row is never under the pinned group header, going up or down the full list; no row shows above that header', async () => {
  const page = await env.pelny.strona();
  await page.waitForSelector('#lista .poz');
  await page.$eval('#lista', (l) => { l.scrollTop = l.scrollHeight * 0.4; });
  await spokoj(page);
  // A row in the middle of the view takes the focus.
  await page.evaluate(() => {
    const l = document.getElementById('lista').getBoundingClientRect();
    /** @type {HTMLElement} */ (document.elementFromPoint(l.left + l.width / 2, l.top + l.height / 2).closest('.poz')).focus();
  });
  const sprawdz = () => page.evaluate(() => {
    const lista = document.getElementById('lista');
    const l = lista.getBoundingClientRect();
    const a = document.activeElement;
    if (!a?.classList.contains('poz')) return 'focus left the rows';
    const r = a.getBoundingClientRect();
    let gora = l.top;
    for (const n of lista.querySelectorAll('.naglowek-grupy')) {
      const h = n.getBoundingClientRect();
      if (h.top < l.top + 1 && h.bottom > l.top) {
        if (Math.abs(h.top - l.top) > 0.5) return `a pinned header ${h.top - l.top} px below the list's top`;
        gora = h.bottom;
      }
    }
    if (r.top < gora - 0.5) return `row ${r.top - gora} px under the header`;
    if (r.bottom > l.top + lista.clientHeight + 0.5) return 'row below the view';
    return null;
  });
  const kroki = async (klawisz, ile) => {
    for (let i = 0; i < ile; i++) {
      await page.keyboard.press(klawisz);
      await spokoj(page);
      assert.equal(await sprawdz(), null, `${klawisz} step ${i + 1}`);
    }
  };
  await kroki('Shift+Tab', 100);
  await kroki('Tab', 40);
  assert.deepEqual(env.pelny.bledy, []);
  await page.context().close();
});

test('a long temple stage stays inside its level cell', async () => {
  const swiatynia = env.katalog.pozycje.find((p) => p.swi === 'XIII/86');
  const page = await env.pelny.strona();
  await page.fill('#szukajka', swiatynia.n);
  const komorka = page.locator('#lista .poz', { hasText: swiatynia.n }).first().locator('.lvl');
  assert.equal(await komorka.textContent(), 'XIII/86');
  const m = await komorka.evaluate((c) => {
    const zakres = document.createRange();
    zakres.selectNodeContents(c);
    const t = zakres.getBoundingClientRect();
    return { tekst: [t.left, t.right], komorka: [c.getBoundingClientRect().left, c.getBoundingClientRect().right], nazwa: c.nextElementSibling.getBoundingClientRect().left };
  });
  assert.ok(m.tekst[0] >= m.komorka[0] - 0.5 && m.tekst[1] <= m.komorka[1] + 0.5, `text ${m.tekst} in cell ${m.komorka}`);
  assert.ok(m.tekst[1] <= m.nazwa, 'clear of the name');
  await page.context().close();
});
