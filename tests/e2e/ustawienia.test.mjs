// Settings in the real browser: the stored record, the dialog and the header's profile controls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { srodowiskoTestowe } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// A tiny made-up catalog whose rows open at different levels, so the list's count
// shows which levels the page is using.
const KATALOG = {
  meta: { klient: 1, katalog: '2026.01.01.00.00.00', zrodlo: 'test' },
  pozycje: [
    { n: 'Testowa D', t: 'uprawy', f: 'bahama', id: 'test_d', pd: 4, plon: 5, sek: 900, cena: 1, lvl: 3, pole: '1x1' },
    { n: 'Testowa A', t: 'uprawy', f: 'glowna', id: 'test_a', pd: 2, plon: 5, sek: 600, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Testowa B', t: 'uprawy', f: 'glowna', id: 'test_b', pd: 5, plon: 5, sek: 1200, cena: 2, lvl: 150, pole: '1x1' },
    { n: 'Testowa C', t: 'uprawy', f: 'glowna', id: 'test_c', pd: 9, plon: 5, sek: 3600, cena: 3, lvl: 280, pole: '1x1' },
  ],
};

const DOMYSLNY =
  '{"profile":[{"nazwa":"Farma nr 1","lvlG":300,"lvlB":12,"runy":{}}],"aktywnyProfil":0,' +
  '"eventowe":[],"dzwiek":"dzwieki/kogut.mp3","alarmy":[]}';
/** The record as first written: the defaults, then the count of writes. */
const PIERWSZY_ZAPIS = DOMYSLNY.slice(0, -1) + ',"rew":1}';

const env = srodowiskoTestowe(KATALOG);

/** A page whose storage holds `tekst` under ag2 before the page's script runs. */
async function stronaZRekordem(tekst, opcje = {}) {
  return env.strona({
    ...opcje,
    przedStartem: async (p) => {
      if (tekst !== undefined) {
        // Only the first load gets the record, so a reload shows what the page saved.
        await p.addInitScript((t) => {
          if (!sessionStorage.getItem('__wpisano')) {
            sessionStorage.setItem('__wpisano', '1');
            localStorage.setItem('ag2', t);
          }
        }, tekst);
      }
      if (opcje.przedStartem) await opcje.przedStartem(p);
    },
  });
}

const rekord = (page) => page.evaluate(() => localStorage.getItem('ag2'));
const zapisany = async (page) => JSON.parse(await rekord(page));
const licznik = (page) => page.locator('#lista .licznik').textContent();
const opcjeProfilu = (page) => page.locator('#wyborProfilu option').allTextContents();
const poziomy = async (page) => [await page.inputValue('#lvlGlowna'), await page.inputValue('#lvlBahama')];

async function otworz(page) {
  await page.click('#zarzadzajProfilami');
  await page.locator('#modalTlo').waitFor({ state: 'visible' });
}

function bezBledow() {
  assert.deepEqual(env.bledy.splice(0), []);
}

test('a first start saves exactly the default record', async () => {
  const page = await env.strona();
  assert.equal(await rekord(page), null);
  assert.deepEqual(await opcjeProfilu(page), ['Farma nr 1']);
  assert.deepEqual(await poziomy(page), ['300', '12']);
  await page.selectOption('#wyborProfilu', '0');
  assert.equal(await rekord(page), PIERWSZY_ZAPIS);
  await page.context().close();
  bezBledow();
});

test('the older flat record becomes one profile and is rewritten in the current form', async () => {
  const page = await stronaZRekordem('{"lvlG":250,"lvlB":0,"dzwiek":""}');
  assert.deepEqual(await opcjeProfilu(page), ['Farma nr 1']);
  assert.deepEqual(await poziomy(page), ['250', '12']);
  assert.equal(await licznik(page), '3 pozycje');
  await page.selectOption('#wyborProfilu', '0');
  assert.equal(await rekord(page),
    '{"profile":[{"nazwa":"Farma nr 1","lvlG":250,"lvlB":12,"runy":{}}],"aktywnyProfil":0,' +
    '"eventowe":[],"dzwiek":"","alarmy":[],"rew":1}');
  await page.context().close();
  bezBledow();
});

// Each row: the stored text, the header's options, its levels and the list's count.
const USZKODZONE = [
  ['cut-off JSON', '{"profile":[{"nazwa":"A"', ['Farma nr 1'], ['300', '12'], '4 pozycje'],
  ['a bare number', '17', ['Farma nr 1'], ['300', '12'], '4 pozycje'],
  ['wrong types everywhere', JSON.stringify({
    profile: [5, 'x', null, { nazwa: 7, lvlG: '90', lvlB: [], runy: 'tak' }, { nazwa: 'B', lvlG: 100, lvlB: 0, runy: { szybsze: 1 } }],
    aktywnyProfil: 4, eventowe: 'nie', dzwiek: 5, alarmy: [{ nazwa: 'bez terminu' }, 'x', { nazwa: 'A', koniec: 'jutro' }],
  }), ['', 'B'], ['100', '0'], '1 pozycja'],
  ['active index past the end', JSON.stringify({ profile: [{ nazwa: 'A', lvlG: 150, lvlB: 3, runy: {} }], aktywnyProfil: 7 }),
    ['A'], ['150', '3'], '3 pozycje'],
  ['deep nesting', `{"profile":${'['.repeat(50000)}${']'.repeat(50000)},"eventowe":[{"n":${'['.repeat(50000)}${']'.repeat(50000)}}]}`,
    // The plant is an object, so it stays, nameless; it joins the list.
    ['Farma nr 1'], ['300', '12'], '5 pozycji'],
];

for (const [nazwa, tekst, opcje, lvl, ile] of USZKODZONE) {
  test(`a damaged record leaves a working page: ${nazwa}`, async () => {
    const page = await stronaZRekordem(tekst);
    assert.deepEqual(await opcjeProfilu(page), opcje);
    assert.deepEqual(await poziomy(page), lvl);
    assert.equal(await licznik(page), ile);
    // The page still works, and its next save writes a clean record.
    await otworz(page);
    await page.click('#dodajProfil');
    const r = await zapisany(page);
    assert.deepEqual(r.profile.map((p) => p.nazwa), [...opcje, `Farma nr ${opcje.length + 1}`]);
    for (const p of r.profile) assert.deepEqual(Object.keys(p), ['nazwa', 'lvlG', 'lvlB', 'runy']);
    assert.deepEqual(r.alarmy, []);
    await page.context().close();
    bezBledow();
  });
}

// Storage that is missing, full or throwing: the page starts and works. Without any
// storage it works in memory and shows nothing; a storage that refuses the write has the
// change taken back and says so (the message: the store's own tests).
const ZEPSUTE_MAGAZYNY = [
  ['throwing get and set', () => {
    Storage.prototype.getItem = () => { throw new Error('odmowa'); };
    Storage.prototype.setItem = () => { throw new Error('odmowa'); };
  }, false],
  ['full on write', () => {
    Storage.prototype.setItem = () => { throw new DOMException('pełno', 'QuotaExceededError'); };
  }, false],
  ['no storage at all', () => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('brak', 'SecurityError'); } });
  }, true],
];

for (const [nazwa, zepsuj, wPamieci] of ZEPSUTE_MAGAZYNY) {
  test(`storage ${nazwa}: the page works and ${wPamieci ? 'keeps changes in memory' : 'takes back the change it could not save, and says so'}`, async () => {
    const page = await env.strona({ przedStartem: (p) => p.addInitScript(zepsuj) });
    assert.equal(await licznik(page), '4 pozycje');
    await otworz(page);
    await page.click('#dodajProfil');
    if (!wPamieci) {
      await page.locator('#komunikatZapisu p').first().waitFor();
      await page.locator('[data-prof="1"]').first().waitFor({ state: 'detached' });
      assert.deepEqual(await opcjeProfilu(page), ['Farma nr 1']);
      assert.equal(await licznik(page), '4 pozycje');
      await page.context().close();
      bezBledow();
      return;
    }
    await page.fill('[data-prof="1"][data-pole="lvlG"]', '100');
    await page.keyboard.press('Escape');
    await page.selectOption('#wyborProfilu', '1');
    assert.deepEqual(await opcjeProfilu(page), ['Farma nr 1', 'Farma nr 2']);
    assert.deepEqual(await poziomy(page), ['100', '0']);
    assert.equal(await licznik(page), '1 pozycja');
    assert.equal(await page.locator('#modalTlo').isHidden(), true);
    await page.context().close();
    bezBledow();
  });
}

test('five stored event plants give three, and the next save stores three', async () => {
  const eventowe = [1, 2, 3, 4, 5].map((i) => ({ n: `Roślina ${i}`, sek: i * 60, pd: i, cena: i }));
  const page = await stronaZRekordem(JSON.stringify({ profile: [{ nazwa: 'A', lvlG: 300, lvlB: 12, runy: {} }], eventowe }));
  await otworz(page);
  assert.deepEqual(await page.locator('#listaEventowych [data-pole="n"]').evaluateAll((l) => l.map((e) => e.value)),
    ['Roślina 1', 'Roślina 2', 'Roślina 3']);
  assert.equal(await page.locator('#dodajEventowa').isHidden(), true);
  await page.selectOption('#wyborDzwieku', '');
  const r = await zapisany(page);
  assert.deepEqual(r.eventowe, eventowe.slice(0, 3).map(({ n, sek, pd, cena }) => ({ n, sek, pd, cena })));
  assert.equal(r.dzwiek, '');
  await page.context().close();
  bezBledow();
});

test('adding profiles: numbered by count, active one kept, saved at once', async () => {
  const page = await stronaZRekordem(JSON.stringify({
    profile: [{ nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {} }, { nazwa: 'Farma nr 3', lvlG: 5, lvlB: 1, runy: {} }],
    aktywnyProfil: 1,
  }));
  await otworz(page);
  await page.click('#dodajProfil');
  assert.deepEqual(await page.locator('#listaProfili [data-pole="nazwa"]').evaluateAll((l) => l.map((e) => e.value)),
    ['Farma nr 1', 'Farma nr 3', 'Farma nr 3']);
  assert.deepEqual(await opcjeProfilu(page), ['Farma nr 1', 'Farma nr 3', 'Farma nr 3']);
  assert.equal(await page.inputValue('#wyborProfilu'), '1');
  const r = await zapisany(page);
  assert.deepEqual(r.profile[2], { nazwa: 'Farma nr 3', lvlG: 100, lvlB: 0, runy: {} });
  assert.equal(r.aktywnyProfil, 1);
  // With one profile there is nothing to delete.
  const jeden = await env.strona();
  await otworz(jeden);
  assert.equal(await jeden.locator('#listaProfili [data-usun-prof]').count(), 0);
  assert.equal(await jeden.locator('#listaProfili .wiersz-profilu > span').count(), 1);
  await jeden.context().close();
  await page.context().close();
  bezBledow();
});

test('editing the active profile carries its name and levels to the header and the list at once', async () => {
  const page = await env.strona();
  await otworz(page);
  const nazwa = 'Moja <b>"farma"</b> & co';
  await page.fill('[data-prof="0"][data-pole="nazwa"]', nazwa);
  assert.deepEqual(await opcjeProfilu(page), [nazwa]);
  assert.equal(await page.locator('#nazwaProfiluRuny').textContent(), nazwa);
  await page.fill('[data-prof="0"][data-pole="lvlG"]', '150');
  await page.fill('[data-prof="0"][data-pole="lvlB"]', '');
  assert.deepEqual(await poziomy(page), ['150', '0']);
  assert.equal(await licznik(page), '2 pozycje');
  assert.deepEqual((await zapisany(page)).profile, [{ nazwa, lvlG: 150, lvlB: 0, runy: {} }]);
  // A cleared name: an empty option, and "Farma" above the runes.
  await page.fill('[data-prof="0"][data-pole="nazwa"]', '');
  assert.deepEqual(await opcjeProfilu(page), ['']);
  assert.equal(await page.locator('#nazwaProfiluRuny').textContent(), 'Farma');
  // The next opening shows the stored values.
  await page.keyboard.press('Escape');
  await otworz(page);
  assert.equal(await page.inputValue('[data-prof="0"][data-pole="lvlG"]'), '150');
  await page.context().close();
  bezBledow();
});

const TRZY = JSON.stringify({
  profile: ['A', 'B', 'C'].map((nazwa, i) => ({ nazwa, lvlG: [300, 150, 1][i], lvlB: 12, runy: {} })),
  aktywnyProfil: 1,
});

// [stored active, deleted index, names left, active name after, header levels after]
const USUWANIE = [
  ['one before the active one: the same profile stays active', 1, 0, ['B', 'C'], 'B', '150'],
  ['the active one: the next takes over', 1, 1, ['A', 'C'], 'C', '1'],
  ['the active last one: the new last takes over', 2, 2, ['A', 'B'], 'B', '150'],
  ['one after the active one', 0, 2, ['A', 'B'], 'A', '300'],
];

for (const [nazwa, aktywny, usuwany, zostaja, aktywnyPo, lvlPo] of USUWANIE) {
  test(`deleting a profile, ${nazwa}`, async () => {
    const page = await stronaZRekordem(TRZY.replace('"aktywnyProfil":1', `"aktywnyProfil":${aktywny}`));
    await otworz(page);
    await page.click(`[data-usun-prof="${usuwany}"]`);
    assert.deepEqual(await opcjeProfilu(page), zostaja);
    assert.equal(await page.locator('#wyborProfilu option:checked').textContent(), aktywnyPo);
    assert.equal(await page.locator('#nazwaProfiluRuny').textContent(), aktywnyPo);
    assert.equal(await page.inputValue('#lvlGlowna'), lvlPo);
    const r = await zapisany(page);
    assert.deepEqual(r.profile.map((p) => p.nazwa), zostaja);
    assert.equal(r.profile[r.aktywnyProfil].nazwa, aktywnyPo);
    // Focus stays inside the dialog after its button went away.
    assert.equal(await page.evaluate(() => !!document.activeElement?.closest('.modal')), true);
    await page.context().close();
    bezBledow();
  });
}

test('runes: ticking marks the box, saves and unticking stores false', async () => {
  const page = await env.strona();
  await otworz(page);
  const pudla = page.locator('#listaRun .mods > label.mod');
  const ile = await pudla.count();
  assert.ok(ile > 0);
  const pierwszy = pudla.first();
  const id = await pierwszy.locator('input').getAttribute('data-runa');
  // A click on the rune's name ticks it through its label.
  await pierwszy.locator('span').first().click();
  assert.match(await pierwszy.getAttribute('class'), /\bwl\b/);
  assert.deepEqual((await zapisany(page)).profile[0].runy, { [id]: true });
  await pierwszy.locator('input').click();
  assert.doesNotMatch(await pierwszy.getAttribute('class'), /\bwl\b/);
  assert.deepEqual((await zapisany(page)).profile[0].runy, { [id]: false });
  // The boxes were not redrawn: the same element toggled.
  assert.equal(await pudla.count(), ile);
  await page.context().close();
  bezBledow();
});

test('runes follow the profile chosen in the header while the dialog is open', async () => {
  const page = await stronaZRekordem(JSON.stringify({
    profile: [{ nazwa: 'A', lvlG: 300, lvlB: 12, runy: {} }, { nazwa: 'B', lvlG: 150, lvlB: 0, runy: { szybsze: true } }],
  }));
  await otworz(page);
  assert.equal(await page.locator('#listaRun input:checked').count(), 0);
  await page.evaluate(() => {
    const s = /** @type {HTMLSelectElement} */ (document.getElementById('wyborProfilu'));
    s.value = '1';
    s.dispatchEvent(new Event('change', { bubbles: true }));
  });
  assert.equal(await page.locator('#nazwaProfiluRuny').textContent(), 'B');
  assert.deepEqual(await page.locator('#listaRun input:checked').evaluateAll((l) => l.map((e) => e.dataset.runa)), ['szybsze']);
  await page.context().close();
  bezBledow();
});

test('choosing a profile in the header redraws the list with its levels and saves', async () => {
  const page = await stronaZRekordem(JSON.stringify({
    profile: [{ nazwa: 'Duża', lvlG: 300, lvlB: 12, runy: {} }, { nazwa: 'Mała', lvlG: 100, lvlB: 0, runy: {} }],
  }));
  assert.equal(await licznik(page), '4 pozycje');
  await page.selectOption('#wyborProfilu', '1');
  assert.deepEqual(await poziomy(page), ['100', '0']);
  assert.equal(await licznik(page), '1 pozycja');
  assert.equal((await zapisany(page)).aktywnyProfil, 1);
  // A committed level change goes into the active profile.
  await page.fill('#lvlGlowna', '200');
  await page.press('#lvlGlowna', 'Enter');
  assert.equal(await licznik(page), '2 pozycje');
  assert.deepEqual((await zapisany(page)).profile[1], { nazwa: 'Mała', lvlG: 200, lvlB: 0, runy: {} });
  await page.fill('#lvlBahama', '');
  await page.locator('#lvlBahama').blur();
  assert.equal((await zapisany(page)).profile[1].lvlB, 0);
  await page.selectOption('#wyborProfilu', '0');
  assert.equal(await licznik(page), '4 pozycje');
  // Reloading brings back what was saved.
  await page.reload();
  assert.equal(await page.inputValue('#wyborProfilu'), '0');
  assert.deepEqual(await opcjeProfilu(page), ['Duża', 'Mała']);
  await page.context().close();
  bezBledow();
});

test('event plants: add up to three, minutes stored as seconds, delete', async () => {
  const page = await env.strona();
  await otworz(page);
  assert.equal(await page.locator('#listaEventowych .pusto').textContent(), 'Brak własnych roślin. Dodaj pierwszą poniżej.');
  await page.click('#dodajEventowa');
  assert.deepEqual((await zapisany(page)).eventowe, [{ n: '', sek: 0, pd: 0, cena: 0 }]);
  await page.fill('[data-ev="0"][data-pole="n"]', 'Dynia <i>test</i>');
  await page.fill('[data-ev="0"][data-pole="min"]', '1.5');
  await page.fill('[data-ev="0"][data-pole="pd"]', '-3');
  await page.fill('[data-ev="0"][data-pole="cena"]', '2.5');
  assert.deepEqual((await zapisany(page)).eventowe, [{ n: 'Dynia <i>test</i>', sek: 90, pd: -3, cena: 2.5 }]);
  await page.keyboard.press('Escape');
  await otworz(page);
  assert.equal(await page.inputValue('[data-ev="0"][data-pole="min"]'), '2');
  await page.fill('[data-ev="0"][data-pole="min"]', '-5');
  assert.equal((await zapisany(page)).eventowe[0].sek, 0);
  await page.click('#dodajEventowa');
  await page.click('#dodajEventowa');
  assert.equal(await page.locator('#listaEventowych .wiersz-eventu').count(), 3);
  assert.equal(await page.locator('#dodajEventowa').isHidden(), true);
  // Even a click that reaches the hidden button adds nothing.
  await page.evaluate(() => document.getElementById('dodajEventowa').click());
  assert.equal((await zapisany(page)).eventowe.length, 3);
  await page.click('[data-usun-ev="0"]');
  assert.deepEqual((await zapisany(page)).eventowe, [{ n: '', sek: 0, pd: 0, cena: 0 }, { n: '', sek: 0, pd: 0, cena: 0 }]);
  assert.equal(await page.locator('#dodajEventowa').isHidden(), false);
  await page.context().close();
  bezBledow();
});

test("the dialog's number fields: comma or point alike, text refused and marked, six digits shown whole", async () => {
  const page = await env.strona();
  await otworz(page);
  await page.click('#dodajEventowa');
  const pole = (/** @type {string} */ sel) => page.locator(sel);
  // each row: field, typed text, what the record then holds there
  const przypadki = [
    ['[data-ev="0"][data-pole="min"]', '1,5', (r) => r.eventowe[0].sek, 90],
    ['[data-ev="0"][data-pole="min"]', '2.5', (r) => r.eventowe[0].sek, 150],
    ['[data-ev="0"][data-pole="pd"]', '12,25', (r) => r.eventowe[0].pd, 12.25],
    ['[data-ev="0"][data-pole="cena"]', '0,1', (r) => r.eventowe[0].cena, 0.1],
    ['[data-ev="0"][data-pole="cena"]', '', (r) => r.eventowe[0].cena, 0],
    ['[data-prof="0"][data-pole="lvlG"]', '250', (r) => r.profile[0].lvlG, 250],
    ['[data-prof="0"][data-pole="lvlB"]', '7', (r) => r.profile[0].lvlB, 7],
  ];
  for (const [sel, tekst, czytaj, oczek] of przypadki) {
    await pole(sel).fill(tekst);
    assert.equal(czytaj(await zapisany(page)), oczek, `${sel} ${JSON.stringify(tekst)}`);
    assert.equal(await pole(sel).getAttribute('aria-invalid'), null);
  }
  // text that is not a number: marked, and the last good value stays
  const przed = await rekord(page);
  for (const [sel, tekst] of [['[data-ev="0"][data-pole="pd"]', '12,2,5'], ['[data-prof="0"][data-pole="lvlG"]', 'sto']]) {
    await pole(sel).fill(tekst);
    assert.equal(await pole(sel).getAttribute('aria-invalid'), 'true', sel);
    assert.equal(await pole(sel).evaluate((e) => getComputedStyle(e).borderTopColor), 'rgb(201, 96, 63)');
  }
  assert.equal(await rekord(page), przed, 'nothing was saved');
  assert.deepEqual(await poziomy(page), ['250', '7'], 'the header keeps the last good levels');

  // the arrow keys step as a number field's would
  await pole('[data-ev="0"][data-pole="cena"]').fill('0,1');
  await pole('[data-ev="0"][data-pole="cena"]').press('ArrowUp');
  assert.equal(await pole('[data-ev="0"][data-pole="cena"]').inputValue(), '0,2');
  assert.equal((await zapisany(page)).eventowe[0].cena, 0.2);

  // six digits in each number field of a plant are shown whole
  for (const p of ['min', 'pd', 'cena']) await pole(`[data-ev="0"][data-pole="${p}"]`).fill('123456');
  const przyciete = await page.$$eval('#listaEventowych input[inputmode="decimal"]', (l) =>
    l.filter((e) => e.scrollWidth > e.clientWidth).map((e) => e.getAttribute('data-pole')));
  assert.deepEqual(przyciete, []);
  await page.context().close();
  bezBledow();
});

test('a stored sound the page does not carry (a file, an address) reads as Kogut, and nothing is fetched from outside', async () => {
  for (const obcy of ['dzwieki/inny.mp3', 'http://127.0.0.1:47999/beacon.mp3']) {
    const page = await stronaZRekordem(DOMYSLNY.replace('dzwieki/kogut.mp3', obcy));
    /** @type {string[]} */
    const zadania = [];
    page.on('request', (r) => zadania.push(r.url()));
    await otworz(page);
    const opcje = await page.locator('#wyborDzwieku option').evaluateAll((l) => l.map((o) => [o.value, o.textContent]));
    assert.deepEqual(opcje, [['dzwieki/kogut.mp3', 'Kogut'], ['dzwieki/krowa.mp3', 'Krowa'], ['', 'bez dźwięku']], obcy);
    assert.equal(await page.locator('#wyborDzwieku option:checked').textContent(), 'Kogut', obcy);
    await page.click('#testDzwieku');
    await page.waitForTimeout(200);
    assert.deepEqual(zadania.filter((u) => u.includes('inny') || u.includes('47999')), [], obcy);
    await page.context().close();
  }
  bezBledow();
});

test('sound choice is saved and "Odsłuchaj" plays the chosen sound', async () => {
  const page = await env.strona({
    przedStartem: (p) => p.addInitScript(() => {
      window.__grane = [];
      HTMLMediaElement.prototype.play = function () {
        window.__grane.push(this.src);
        return Promise.resolve();
      };
    }),
  });
  await otworz(page);
  assert.deepEqual(await page.locator('#wyborDzwieku option').evaluateAll((l) => l.map((o) => [o.value, o.textContent])).then((x) => x.at(-1)),
    ['', 'bez dźwięku']);
  assert.equal(await page.inputValue('#wyborDzwieku'), 'dzwieki/kogut.mp3');
  await page.selectOption('#wyborDzwieku', 'dzwieki/krowa.mp3');
  assert.equal((await zapisany(page)).dzwiek, 'dzwieki/krowa.mp3');
  const zadania = [];
  page.on('request', (r) => zadania.push(new URL(r.url()).pathname));
  await page.click('#testDzwieku');
  await page.waitForFunction(() => window.__grane.length > 0);
  assert.ok(zadania.includes('/dzwieki/krowa.mp3'), zadania.join(' '));
  await page.context().close();
  bezBledow();
});

test('closing: Escape, the close button and the background, but not a click inside the box', async () => {
  const page = await env.strona();
  for (const zamknij of [
    () => page.keyboard.press('Escape'),
    () => page.click('#modalX'),
    () => page.mouse.click(5, 400),
  ]) {
    await otworz(page);
    await page.click('.modal .modal-opis');
    assert.equal(await page.locator('#modalTlo').isVisible(), true);
    await zamknij();
    assert.equal(await page.locator('#modalTlo').isHidden(), true);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'zarzadzajProfilami');
  }
  await page.context().close();
  bezBledow();
});

test('the dialog is a named modal dialog that keeps keyboard focus inside', async () => {
  const page = await env.strona();
  await otworz(page);
  const okno = page.locator('.modal');
  assert.equal(await okno.getAttribute('role'), 'dialog');
  assert.equal(await okno.getAttribute('aria-modal'), 'true');
  const tytulId = await okno.getAttribute('aria-labelledby');
  assert.equal(await page.locator(`[id="${tytulId}"]`).textContent(), 'Profile farm');
  // Focus moves into the box on opening.
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'modalX');
  await page.click('#dodajProfil');
  await page.click('#dodajEventowa');
  // Every field and button has a name a screen reader can read.
  const bezNazwy = await page.evaluate(() => [...document.querySelectorAll('.modal input, .modal select, .modal button')]
    .filter((e) => !(e.getAttribute('aria-label') || e.labels?.length || e.closest('label')))
    .filter((e) => !(e.tagName === 'BUTTON' && /\w/.test(e.textContent)))
    .map((e) => e.outerHTML));
  assert.deepEqual(bezNazwy, []);
  assert.equal(await page.getAttribute('[data-usun-prof="1"]', 'aria-label'), 'Usuń profil 2');
  await page.addScriptTag({ path: AXE });
  const naruszenia = await page.evaluate(async () => {
    const w = await window.axe.run('#modalTlo', { resultTypes: ['violations'] });
    return w.violations.flatMap((v) => v.nodes.map((n) => [v.id, n.target.join(' ')]));
  });
  assert.deepEqual(naruszenia, [], 'accessibility of the dialog');
  // Tab goes round without leaving the box.
  const wSrodku = () => page.evaluate(() => !!document.activeElement?.closest('.modal'));
  await page.focus('#modalX');
  const ile = await page.evaluate(() => [...document.querySelectorAll('.modal button, .modal input, .modal select')]
    .filter((e) => e.getClientRects().length > 0).length);
  for (let i = 0; i < ile; i++) {
    await page.keyboard.press('Tab');
    assert.equal(await wSrodku(), true);
  }
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'modalX');
  await page.keyboard.press('Shift+Tab');
  // The last control: the catalog section's button (its restore button shows only while
  // an imported catalog is in use).
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'wczytajKatalog');
  await page.context().close();
  bezBledow();
});

test('the card follows an own plant edited or deleted in the dialog', async () => {
  const page = await stronaZRekordem(JSON.stringify({
    profile: [{ nazwa: 'A', lvlG: 300, lvlB: 12, runy: {} }],
    eventowe: [{ n: 'Pierwsza', sek: 600, pd: 1, cena: 1 }, { n: 'Druga', sek: 1200, pd: 2, cena: 2 }],
  }));
  const tytul = () => page.locator('#karta .tytul').textContent();
  const czas = () => page.locator('#karta .duzyczas').evaluate((e) => e.firstChild.textContent.trim());
  await page.locator('#lista .poz', { hasText: 'Druga' }).click();
  assert.equal(await tytul(), 'Druga');
  assert.equal(await czas(), '00:20:00');
  await otworz(page);
  await page.fill('[data-ev="1"][data-pole="min"]', '45');
  await page.fill('[data-ev="1"][data-pole="n"]', 'Druga zmieniona');
  assert.equal(await tytul(), 'Druga zmieniona');
  assert.equal(await czas(), '00:45:00');
  // Deleting the plant before it: the card keeps the same plant, now first.
  await page.click('[data-usun-ev="0"]');
  assert.equal(await tytul(), 'Druga zmieniona');
  await page.fill('[data-ev="0"][data-pole="min"]', '50');
  assert.equal(await czas(), '00:50:00');
  // Deleting the plant itself leaves the card empty.
  await page.click('[data-usun-ev="0"]');
  assert.equal(await tytul(), 'Wybierz pozycję z katalogu');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#lista .poz', { hasText: 'Druga' }).count(), 0);
  await page.context().close();
  bezBledow();
});
