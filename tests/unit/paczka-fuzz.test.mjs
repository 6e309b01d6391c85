// The package reader and the catalog rules against generated damage, for a few seconds
// each: truncations, bit flips and lying sizes of a good archive; any JSON value, deep or
// long, in any place of a catalog. Whatever comes in, the answer is a checked catalog or
// a refusal in Polish, never an exception of another kind, and never unbounded work.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { crc32 as crc32Node } from 'node:zlib';
import fc from 'fast-check';
import { czytajPaczke, BladPaczki } from '../../page/catalog/paczka.js';
import { sprawdzKatalog } from '../../page/catalog/sprawdz.js';
import { crc32, polaczCrc, sumaPng } from '../../page/catalog/zip.js';
import { zip, maly, tekst, PNG } from '../wrogie.mjs';

const SEKUNDY = 3;
const USTAWIENIA = { interruptAfterTimeLimit: SEKUNDY * 1000, numRuns: 100000, markInterruptAsFailure: false };
const ANGIELSKI = /Error|Unexpected|invalid|token|position|zip data|undefined|NaN|\[object/;

const DOBRY = zip([
  { nazwa: 'katalog.json', dane: tekst(JSON.stringify(maly())) },
  { nazwa: 'ikony/imp_a.png', dane: PNG },
  { nazwa: 'ikony/imp_b.png', dane: PNG, metoda: 0 },
]);

/** @param {Uint8Array} b */
const plik = (b) => ({ name: 'paczka.zip', size: b.length, arrayBuffer: async () => b.slice().buffer });

/** @param {Uint8Array} b */
async function sprawdzOdpowiedz(b) {
  try {
    const p = await czytajPaczke(plik(b), { przerwa: async () => {} });
    assert.equal(sprawdzKatalog(p.katalog).ileBledow, 0);
    assert.equal(p.tekst, JSON.stringify(p.katalog));
    for (const png of p.ikony.values()) assert.equal(sumaPng(png), crc32Node(png));
  } catch (e) {
    if (!(e instanceof BladPaczki)) throw e;
    assert.doesNotMatch(e.message, ANGIELSKI);
  }
}

test('a damaged archive: refused in Polish or read whole, never anything in between', async () => {
  const uszkodzenie = fc.oneof(
    fc.record({ rodzaj: fc.constant('uciecie'), gdzie: fc.nat(DOBRY.length - 1) }),
    fc.record({ rodzaj: fc.constant('bity'), gdzie: fc.array(fc.tuple(fc.nat(DOBRY.length - 1), fc.integer({ min: 0, max: 7 })), { minLength: 1, maxLength: 8 }) }),
    // Any four bytes overwritten: sizes, offsets, counts and CRCs of the headers among them.
    fc.record({ rodzaj: fc.constant('liczba'), gdzie: fc.nat(DOBRY.length - 4), wartosc: fc.oneof(fc.nat(), fc.constantFrom(0, 1, 0xffffffff, 0x7fffffff, 300 * 1024 * 1024)) }),
  );
  await fc.assert(fc.asyncProperty(uszkodzenie, async (u) => {
    const b = DOBRY.slice();
    if (u.rodzaj === 'uciecie') return sprawdzOdpowiedz(b.subarray(0, u.gdzie));
    if (u.rodzaj === 'bity') for (const [i, bit] of u.gdzie) b[i] ^= 1 << bit;
    else new DataView(b.buffer).setUint32(u.gdzie, u.wartosc >>> 0, true);
    return sprawdzOdpowiedz(b);
  }), USTAWIENIA);
});

test('any JSON anywhere in a catalog: the rules answer, briefly, and never throw', () => {
  const wartosc = fc.oneof(
    fc.jsonValue({ maxDepth: 6 }),
    fc.string({ minLength: 0, maxLength: 5000 }),
    fc.constantFrom(1e308, -0, Number.MAX_SAFE_INTEGER + 2, 1e9, 1e9 + 1, 0.5, '', 'pelnia', null),
    // Deep nesting, as a hostile file would hold it.
    fc.integer({ min: 1, max: 5000 }).map((n) => JSON.parse(`${'['.repeat(n)}${']'.repeat(n)}`)),
  );
  const klucz = fc.oneof(fc.constantFrom('n', 't', 'f', 'id', 'pd', 'plon', 'sek', 'cena', 'lvl', 'pole', 'evt', 'odm', 'xl', 'lvlZ', 'pok', 'ban', 'sklad', 'swi', 'sekZ', 'sprawdz', 'wlasna'), fc.string({ maxLength: 300 }));
  const miejsce = fc.oneof(
    fc.record({ w: fc.constant('pozycja'), i: fc.nat(1), klucz, wartosc }),
    fc.record({ w: fc.constant('meta'), klucz: fc.oneof(fc.constantFrom('klient', 'katalog', 'zrodlo'), fc.string({ maxLength: 300 })), wartosc }),
    fc.record({ w: fc.constant('skladnik'), klucz: fc.constantFrom('n', 'ile', 'x'), wartosc }),
    fc.record({ w: fc.constant('calosc'), wartosc }),
  );
  fc.assert(fc.property(fc.array(miejsce, { minLength: 1, maxLength: 4 }), (zmiany) => {
    /** @type {any} */
    let k = maly();
    for (const z of zmiany) {
      // Once the whole is replaced, there is no record left to change.
      if (!(k?.meta && k.pozycje?.[1])) break;
      if (z.w === 'pozycja') k.pozycje[z.i][z.klucz] = z.wartosc;
      else if (z.w === 'meta') k.meta[z.klucz] = z.wartosc;
      else if (z.w === 'skladnik') Object.assign(k.pozycje[0], { t: 'mlyn', f: 'mroczna', pd: 0, cena: 0, plon: 1, sklad: [{ n: 'a', ile: 1, [z.klucz]: z.wartosc }, { n: 'b', ile: 1 }] });
      else k = z.wartosc;
    }
    const w = sprawdzKatalog(k);
    assert.equal(w.bledy.length, Math.min(w.ileBledow, 100));
    for (const m of [...w.bledy, ...w.ostrzezenia]) {
      assert.ok(m.length < 600, `a message of ${m.length} characters`);
      assert.doesNotMatch(m, /\[object|undefined/);
    }
    // Taken only with every number within its bound and every text short.
    if (w.ileBledow === 0) {
      for (const p of k.pozycje) {
        assert.ok(p.n.length <= 200 && p.pd <= 1e9 && p.cena <= 1e9 && Number.isSafeInteger(p.lvl));
      }
    }
  }), USTAWIENIA);
});

test('CRC-32 as zlib computes it, joined too, and a PNG taken only whole', () => {
  fc.assert(fc.property(fc.uint8Array({ maxLength: 2000 }), fc.uint8Array({ maxLength: 2000 }), (a, b) => {
    const ab = new Uint8Array([...a, ...b]);
    return crc32(ab) === crc32Node(ab) && polaczCrc(crc32(a), crc32(b), b.length) === crc32Node(ab) && crc32(ab, a.length, ab.length, crc32(a)) === crc32Node(ab);
  }), { numRuns: 300 });
  assert.equal(sumaPng(PNG), crc32Node(PNG));
  assert.equal(sumaPng(new Uint8Array([...PNG, 1, 2, 3])), crc32Node(new Uint8Array([...PNG, 1, 2, 3])));
  fc.assert(fc.property(fc.nat(PNG.length - 1), fc.integer({ min: 0, max: 7 }), (i, bit) => {
    const b = PNG.slice();
    b[i] ^= 1 << bit;
    // Every byte of a PNG lies in a chunk under a CRC, or in the signature and lengths.
    return sumaPng(b) === -1 && sumaPng(PNG.subarray(0, i)) === -1;
  }), { numRuns: 300 });
});
