// Text stays text: catalog names, ingredient names, profile names, event plants and
// alarm names are fed markup and script payloads, and every place where they reach the
// page (list rows, card title, ingredients, header select, dialog fields, rune heading,
// alarm rows, the blinking title) must show them exactly as typed while nothing runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readFileSync, writeFileSync } from 'node:fs';
import { srodowiskoTestowe } from './harness.mjs';

// Each payload sets window.__xss (or opens a dialog) if it is ever treated as markup
// or script. The number tells which payload it was.
const ZLE = [
  '<img src=x onerror="window.__xss=1">',
  '<script>window.__xss=2</script>',
  '"><svg onload="window.__xss=3">',
  "' autofocus onfocus='window.__xss=4",
  '</script><script>window.__xss=5</script>',
  '<iframe srcdoc="<script>parent.__xss=6</script>"></iframe>',
  '<a href="javascript:window.__xss=7">a</a>',
  '<style>body{display:none}</style><b>gruby</b>',
  '&lt;b&gt; &amp; &#60;i&#62; %3Cscript%3E 100%',
  '<!-- komentarz --><details open ontoggle="window.__xss=8">',
  '<img src=x onerror=alert(9)>\u202e "\'`',
  '{{constructor.constructor("window.__xss=10")()}} ${window.__xss=11}',
];

// The page build accepts only plain names, so the catalog is built with stand-ins and
// the payloads are put into the built page's data afterwards, escaped as the build
// escapes text inside its data blocks: what reaches the views is the raw payload.
const zastepczy = (rodzaj, i) => `${rodzaj} ${String.fromCharCode(65 + i)}`;
const zboze = (i) => ({ n: zastepczy('Tekst', i), t: 'uprawy', f: 'glowna', id: `test_tekst_${i}`, pd: 1, plon: 5, sek: 600 + i, cena: 1, lvl: 1, pole: '1x1' });
const KATALOG = {
  meta: { klient: 0, katalog: '2026.01.01.00.00.00', zrodlo: 'katalog-testowy-tekstu' },
  pozycje: [
    // Three ingredients to a feed, so four feeds carry the twelve payloads.
    ...[0, 1, 2, 3].map((k) => ({ n: zastepczy('Testowa pasza', k), t: 'mlyn', f: 'mroczna', id: `test_tekst_pasza_${k}`, pd: 0, plon: 1, sek: 420, cena: 0, lvl: 1,
      sklad: [0, 1, 2].map((j) => ({ n: zastepczy('Skladnik', 3 * k + j), ile: j + 1 })) })),
    ...ZLE.map((_, i) => zboze(i)),
  ],
};

/** JSON text of `s` with everything outside printable ASCII, and < > &, as \u escapes. */
const jsonBezpieczny = (s) => JSON.stringify(s).replace(/[^\x20-\x7e]|[<>&]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);

function wstawLadunki(katalogWww) {
  const plik = join(katalogWww, 'index.html');
  let html = readFileSync(plik, 'utf8');
  ZLE.forEach((zly, i) => {
    for (const rodzaj of ['Tekst', 'Skladnik']) {
      const stary = JSON.stringify(zastepczy(rodzaj, i));
      assert.equal(html.split(stary).length, 2, `${stary} stands once in the page data`);
      html = html.replace(stary, jsonBezpieczny(zly));
    }
  });
  writeFileSync(plik, html);
}

// Thursday 17 December 2026, 13:00 in Warsaw.
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);

const env = srodowiskoTestowe(KATALOG, { poZbudowaniu: wstawLadunki });

/**
 * A page that counts what a payload could do: the flag, dialogs, new script-bearing
 * elements. The record (when given) is stored before the first start only; the page's
 * clock starts at `T0` and moves only when the test moves it.
 */
async function otworz(rekord) {
  const dialogi = [];
  const page = await env.strona({
    // tall enough to show every filter at once (short windows fold them behind a button)
    viewport: { width: 1280, height: 1080 },
    przedStartem: async (p) => {
      p.on('dialog', (d) => { dialogi.push(d.message()); d.dismiss().catch(() => {}); });
      await p.clock.install({ time: T0 - 600_000 });
      await p.clock.pauseAt(T0);
      await p.addInitScript((t) => {
        window.__xss = 0;
        if (t && !sessionStorage.getItem('zasiane')) {
          localStorage.setItem('ag2', t);
          sessionStorage.setItem('zasiane', '1');
        }
      }, rekord ? JSON.stringify(rekord) : '');
    },
  });
  return { page, dialogi };
}

/** Nothing ran and no markup of a payload became an element. */
async function nicSieNieWykonalo(page, dialogi) {
  const slad = await page.evaluate(() => ({
    flaga: window.__xss,
    elementy: document.querySelectorAll('img[src="x"], iframe, a[href^="javascript"], [onerror], [onload], [onfocus], [ontoggle], style:not(head style)').length,
    // a <style> payload that became markup could hide the page; how the body lays out
    // its columns (block or flex) is the stylesheet's own business
    ukryte: getComputedStyle(document.body).display === 'none',
  }));
  assert.deepEqual(slad, { flaga: 0, elementy: 0, ukryte: false });
  assert.deepEqual(dialogi, []);
  assert.deepEqual(env.bledy, []);
}

test('catalog names show as typed in the list rows, the card title and the ingredients', async () => {
  const { page, dialogi } = await otworz();
  await page.locator('[data-grupa="uprawy"]').click();
  for (const n of ZLE) {
    // Searching by the payload itself (control characters aside) finds its row.
    await page.locator('#szukajka').fill(n.split(/[\u0000-\u001f\u202e]/)[0]);
    const wiersz = page.locator(`#lista .poz[data-n="${encodeURIComponent(n)}"]`);
    assert.equal(await wiersz.locator('.srodek b').textContent(), n);
    // The row carries the name percent-encoded and gives it back whole when clicked.
    await wiersz.click();
    assert.equal(await page.locator('#karta h1.tytul').textContent(), n);
    assert.equal(await page.locator('#lista .poz[aria-current="true"] .srodek b').textContent(), n);
  }
  await page.locator('#szukajka').fill('');

  await page.locator('[data-grupa="mlyn"]').click();
  const sklad = [];
  for (let k = 0; k < 4; k++) {
    await page.locator(`#lista .poz[data-n="${encodeURIComponent(zastepczy('Testowa pasza', k))}"]`).click();
    sklad.push(...await page.locator('#karta .sekcja').filter({ hasText: 'Składniki' }).locator('.mod > span:first-child').allTextContents());
  }
  assert.deepEqual(sklad, ZLE);
  await nicSieNieWykonalo(page, dialogi);
  await page.context().close();
});

test('profile, event plant and alarm names show as typed in the header, the dialog, the list, the alarms and the title', async () => {
  // All payloads at once: twelve profiles, twelve alarms due ten seconds apart, and the
  // event plants three at a time (the most a record keeps).
  const ROSLINY = ZLE.map((n) => n + ' ·e');
  const { page, dialogi } = await otworz({
    profile: ZLE.map((nazwa) => ({ nazwa, lvlG: 300, lvlB: 12, runy: {} })),
    aktywnyProfil: 0,
    eventowe: ROSLINY.slice(0, 3).map((n) => ({ n, sek: 600, pd: 1, cena: 1 })),
    dzwiek: '',
    alarmy: ZLE.map((nazwa, i) => ({ nazwa, koniec: T0 + 10_000 * (i + 1) })),
  });

  assert.deepEqual(await page.locator('#wyborProfilu option').allTextContents(), ZLE);
  assert.deepEqual(await page.locator('#alarmy .alarm b').allTextContents(), ZLE);

  // Each alarm in turn blinks its name in the title; a click ends the blink.
  for (const zly of ZLE) {
    for (let s = 0; s < 15 && !(await page.title()).startsWith('🔔'); s++) await page.clock.runFor(1000);
    assert.equal(await page.title(), `🔔 ${zly} — zbieraj!`);
    await page.locator('#alarmy').click({ position: { x: 1, y: 1 } });
    assert.equal(await page.title(), 'Agrolik 2.0 — kalkulator Farmeramy');
  }

  // The rune heading and the name fields of the dialog, for each active profile.
  for (const [i, zly] of ZLE.entries()) {
    await page.locator('#wyborProfilu').selectOption(String(i));
    assert.equal(await page.locator('#wyborProfilu').evaluate((s) => s.selectedOptions[0].textContent), zly);
    await page.locator('#zarzadzajProfilami').click();
    assert.equal(await page.locator('#nazwaProfiluRuny').textContent(), zly);
    if (i === 0) {
      assert.deepEqual(await page.locator('#listaProfili input[data-pole="nazwa"]').evaluateAll((xs) => xs.map((x) => x.value)), ZLE);
    }
    await page.keyboard.press('Escape');
  }

  // Event plants: typed into the dialog, shown in the list, on the card and in an alarm
  // set from that card. Three at a time, as the dialog allows.
  await page.locator('#pokazEventy').check();
  await page.locator('[data-grupa="uprawy"]').click();
  for (let od = 0; od < ROSLINY.length; od += 3) {
    await page.locator('#zarzadzajProfilami').click();
    const pola = page.locator('#listaEventowych input[data-pole="n"]');
    for (let j = 0; j < 3; j++) await pola.nth(j).fill(ROSLINY[od + j]);
    assert.deepEqual(await pola.evaluateAll((xs) => xs.map((x) => x.value)), ROSLINY.slice(od, od + 3));
    await page.keyboard.press('Escape');
    for (const roslina of ROSLINY.slice(od, od + 3)) {
      await page.locator('#szukajka').fill(roslina.split(/[\u0000-\u001f\u202e]/)[0]);
      const wiersz = page.locator(`#lista .poz[data-n="${encodeURIComponent(roslina)}"]`);
      assert.equal(await wiersz.locator('.srodek b').textContent(), roslina);
      await wiersz.click();
      assert.equal(await page.locator('#karta h1.tytul').textContent(), roslina);
      await page.locator('#ustawAlarm').click();
      assert.ok((await page.locator('#alarmy .alarm b').allTextContents()).includes(`${roslina} (pole 2×2)`), roslina);
    }
  }

  await nicSieNieWykonalo(page, dialogi);
  await page.context().close();
});
