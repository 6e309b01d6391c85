// Two or three tabs sharing one settings record: what a save or a storage event makes of
// the tab's values and the stored ones, case by case and under generated interleavings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';

import { scalWartosci, poznaj, dociagnijKarte, zapiszKarte, rowne } from '../../page/store/scalanie.js';
import { odczytajCaly, wartosciDomyslne, zbudujRekord } from '../../page/store/rekord.js';

const T0 = 1_800_000_000_000;
const MIN = 60_000;
const farma = (nazwa, lvlG = 300) => ({ nazwa, lvlG, lvlB: 12, runy: {} });
const a = (nazwa, koniec = T0, powiadomiono = false) => (powiadomiono ? { nazwa, koniec, powiadomiono } : { nazwa, koniec });
const W = (o) => ({ ...wartosciDomyslne(), ...o });
const nazwy = (lista) => lista.map((x) => (x.powiadomiono ? `${x.nazwa}!` : x.nazwa)).sort();

// [what, base, this tab, stored, what the merge must give]
const PRZYPADKI = [
  ['each tab added an alarm: both stay',
    W({ alarmy: [a('X')] }), W({ alarmy: [a('X'), a('mine')] }), W({ alarmy: [a('X'), a('theirs')] }),
    (w) => assert.deepEqual(nazwy(w.alarmy), ['X', 'mine', 'theirs'])],
  ['deleted elsewhere: the stale copy does not bring it back',
    W({ alarmy: [a('X'), a('Y')] }), W({ alarmy: [a('X'), a('Y'), a('new')] }), W({ alarmy: [a('Y')] }),
    (w) => assert.deepEqual(nazwy(w.alarmy), ['Y', 'new'])],
  ['deleted here, still stored elsewhere: it goes',
    W({ alarmy: [a('X'), a('Y')] }), W({ alarmy: [a('Y')] }), W({ alarmy: [a('X'), a('Y'), a('theirs')] }),
    (w) => assert.deepEqual(nazwy(w.alarmy), ['Y', 'theirs'])],
  ['a mark set on either side stays set',
    W({ alarmy: [a('X'), a('Y')] }), W({ alarmy: [a('X', T0, true), a('Y')] }), W({ alarmy: [a('X'), a('Y', T0, true)] }),
    (w) => assert.deepEqual(nazwy(w.alarmy), ['X!', 'Y!'])],
  ['two alike alarms set on purpose stay two; one of them deleted leaves one',
    W({ alarmy: [a('X'), a('X')] }), W({ alarmy: [a('X'), a('X'), a('X')] }), W({ alarmy: [a('X')] }),
    (w) => assert.deepEqual(nazwy(w.alarmy), ['X', 'X'])],
  ['same name, another due time: another alarm',
    W({ alarmy: [a('X', T0)] }), W({ alarmy: [] }), W({ alarmy: [a('X', T0), a('X', T0 + 1)] }),
    (w) => assert.deepEqual(w.alarmy, [a('X', T0 + 1)])],
  ['the note: dismissed here, an entry added elsewhere meanwhile stays',
    W({ zalegle: [a('old')] }), W({ zalegle: [] }), W({ zalegle: [a('old'), a('new', T0 - MIN)] }),
    (w) => assert.deepEqual(w.zalegle, [a('new', T0 - MIN)])],
  ['the note: the same missed alarm noted by two tabs starting together is listed once',
    W(), W({ zalegle: [a('missed')] }), W({ zalegle: [a('missed')] }),
    (w) => assert.deepEqual(w.zalegle, [a('missed')])],
  ['a whole part changed here only: this tab\'s; changed elsewhere only: the stored one',
    W({ profile: [farma('A')], dzwiekAlarmu: 'k' }), W({ profile: [farma('A2')], dzwiekAlarmu: 'k' }),
    W({ profile: [farma('A')], dzwiekAlarmu: '' }),
    (w) => assert.deepEqual([w.profile, w.dzwiekAlarmu], [[farma('A2')], ''])],
  ['a whole part changed on both sides: the later save (this one) keeps its own',
    W({ eventowe: [] }), W({ eventowe: [{ n: 'mine', sek: 60, pd: 1, cena: 1 }] }), W({ eventowe: [{ n: 'theirs', sek: 1, pd: 1, cena: 1 }] }),
    (w) => assert.deepEqual(w.eventowe.map((e) => e.n), ['mine'])],
  ['the active profile chosen here, a profile deleted elsewhere: the index stays on a profile',
    W({ profile: [farma('A'), farma('B'), farma('C')] }), W({ profile: [farma('A'), farma('B'), farma('C')], aktywnyProfil: 2 }),
    W({ profile: [farma('A'), farma('B')] }),
    (w) => assert.deepEqual([w.profile.length, w.aktywnyProfil], [2, 1])],
];

for (const [co, baza, moje, zapisane, sprawdz] of PRZYPADKI) {
  test(`merge: ${co}`, () => {
    const kopie = JSON.stringify([baza, moje, zapisane]);
    sprawdz(scalWartosci(baza, moje, zapisane));
    assert.equal(JSON.stringify([baza, moje, zapisane]), kopie, 'changes none of its inputs');
  });
}

test('a save over a record nobody else touched writes this tab\'s values with the next count', () => {
  const tekst = zbudujRekord(W({ alarmy: [a('X')] }), 4);
  const moje = W({ alarmy: [a('X'), a('Y')] });
  const z = zapiszKarte(poznaj(tekst), moje, tekst);
  assert.equal(z.w, null);
  assert.equal(z.tekst, zbudujRekord(moje, 5));
  // a storage event for a text the tab knows already changes nothing
  assert.equal(dociagnijKarte(poznaj(tekst), moje, tekst).w, null);
});

test('a backup put in place by another tab is taken whole: this tab\'s edits made before it are dropped, later ones merged', () => {
  const stary = zbudujRekord(W({ profile: [farma('Moja')], alarmy: [a('stary')] }), 7);
  const kopia = W({ profile: [farma('Z kopii', 40)], alarmy: [a('z kopii')], dzwiekAlarmu: '' });
  const poKopii = zbudujRekord(kopia, 9, 9);
  // This tab changed a level and added an alarm on the old values, and now saves.
  const moje = W({ profile: [farma('Moja', 301)], alarmy: [a('stary'), a('moj')] });
  const z = zapiszKarte(poznaj(stary), moje, poKopii);
  assert.deepEqual(z.w, odczytajCaly(poKopii).w);
  assert.equal(z.tekst, zbudujRekord(kopia, 10, 9));
  // Once it knows the backup, its edits go in as ever.
  const pozniej = { ...kopia, profile: [farma('Z kopii', 41)] };
  const z2 = zapiszKarte(poznaj(z.tekst), pozniej, z.tekst);
  assert.equal(z2.w, null);
  assert.equal(z2.tekst, zbudujRekord(pozniej, 11, 9));
});

test('the tab\'s unchanged alarms stay its own objects, so their rows are not drawn anew', () => {
  const x = a('X');
  const baza = poznaj(zbudujRekord(W({ alarmy: [a('X')] }), 1));
  const d = dociagnijKarte(baza, W({ alarmy: [x] }), zbudujRekord(W({ alarmy: [a('X'), a('Y')] }), 2));
  assert.ok(d.w?.alarmy.includes(x));
  assert.deepEqual(nazwy(d.w?.alarmy ?? []), ['X', 'Y']);
});

// The tabs, their storage events delivered late or never, the player acting in any of
// them, and each alarm fired by whichever tab's ticker reaches it first. Each action
// goes through the same two steps the page takes (dociagnijKarte, zapiszKarte).
const DZIALANIA = ['dodaj', 'usun', 'odpal', 'slysz', 'dzwiek', 'notka', 'ok'];

test('tabs in any interleaving: no alarm lost or brought back, none fired twice, the last sound chosen wins', () => {
  fc.assert(fc.property(
    fc.integer({ min: 2, max: 3 }),
    fc.array(fc.record({ karta: fc.nat(2), co: fc.constantFrom(...DZIALANIA), x: fc.nat(50) }), { maxLength: 60 }),
    (ileKart, kroki) => {
      let zapisany = /** @type {string|null} */ (null);
      const karty = Array.from({ length: ileKart }, () => ({ znane: poznaj(null), moje: wartosciDomyslne() }));
      const dodane = new Set();
      const usuniete = new Set();
      const notki = new Set();
      const odrzucone = new Set();
      /** @type {Map<string, number>} */
      const sygnaly = new Map();
      let dzwiek = wartosciDomyslne().dzwiekAlarmu;
      let nr = 0;

      const slysz = (k) => {
        const d = dociagnijKarte(k.znane, k.moje, zapisany);
        k.znane = d.znane;
        if (d.w) k.moje = d.w;
      };
      const zapisz = (k) => {
        const z = zapiszKarte(k.znane, k.moje, zapisany);
        if (z.w) k.moje = z.w;
        zapisany = z.tekst;
        k.znane = poznaj(z.tekst);
      };

      for (const { karta, co, x } of kroki) {
        const k = karty[karta % ileKart];
        const { alarmy } = k.moje;
        if (co === 'dodaj') {
          const nazwa = `A${nr++}`;
          dodane.add(nazwa);
          // few due times, so that alarms often share one
          k.moje = { ...k.moje, alarmy: [...alarmy, a(nazwa, T0 + (x % 3) * MIN)] };
          zapisz(k);
        } else if (co === 'usun' && alarmy.length) {
          const cel = alarmy[x % alarmy.length];
          usuniete.add(cel.nazwa);
          k.moje = { ...k.moje, alarmy: alarmy.filter((y) => y !== cel) };
          zapisz(k);
        } else if (co === 'odpal' && alarmy.some((y) => !y.powiadomiono)) {
          // as the ticker does: another tab's marks first, then mark, store, signal
          const nazwa = alarmy.filter((y) => !y.powiadomiono)[x % alarmy.filter((y) => !y.powiadomiono).length].nazwa;
          slysz(k);
          const cel = k.moje.alarmy.find((y) => y.nazwa === nazwa);
          if (cel && !cel.powiadomiono) {
            k.moje = { ...k.moje, alarmy: k.moje.alarmy.map((y) => (y === cel ? { ...y, powiadomiono: true } : y)) };
            zapisz(k);
            sygnaly.set(nazwa, (sygnaly.get(nazwa) ?? 0) + 1);
          }
        } else if (co === 'slysz') {
          slysz(k);
        } else if (co === 'dzwiek') {
          dzwiek = `wlasny:s${nr++}/d.mp3`;
          k.moje = { ...k.moje, dzwiekAlarmu: dzwiek };
          zapisz(k);
        } else if (co === 'notka') {
          const nazwa = `Z${nr++}`;
          notki.add(nazwa);
          k.moje = { ...k.moje, zalegle: [...k.moje.zalegle, a(nazwa, T0 - 2 * 60 * MIN - x)] };
          zapisz(k);
        } else if (co === 'ok') {
          for (const z of k.moje.zalegle) odrzucone.add(z.nazwa);
          k.moje = { ...k.moje, zalegle: [] };
          zapisz(k);
        }
      }

      const { w } = odczytajCaly(zapisany);
      const zostaly = [...dodane].filter((n) => !usuniete.has(n)).sort();
      assert.deepEqual(w.alarmy.map((y) => y.nazwa).sort(), zostaly, 'every alarm added and not deleted, once; none deleted');
      for (const [nazwa, ile] of sygnaly) assert.equal(ile, 1, `${nazwa} signalled once`);
      for (const y of w.alarmy) assert.equal(!!y.powiadomiono, sygnaly.has(y.nazwa), `${y.nazwa}: stored mark as fired`);
      assert.equal(w.dzwiekAlarmu, dzwiek, 'the last sound chosen');
      assert.deepEqual(w.zalegle.map((z) => z.nazwa).sort(), [...notki].filter((n) => !odrzucone.has(n)).sort());
      // once every tab has heard the last save, they all hold the same state
      for (const k of karty) {
        slysz(k);
        const jednako = (v) => ({ ...v, alarmy: nazwy(v.alarmy), zalegle: nazwy(v.zalegle) });
        assert.ok(rowne(jednako(k.moje), jednako(w)));
      }
    },
  ), { numRuns: 1500 });
});
