// Hostile and odd catalog packages, made on the spot (none is stored in the repository):
// the unit tests read them in node, the browser tests and the benchmark import them in
// the page. Each is small where it can be; the few that must be large to mean anything
// (a name of 250 Mi characters behind a 250 KB zip) are made when first asked for.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { crc32, deflateRawSync } from 'node:zlib';

const KORZEN = resolve(import.meta.dirname, '..');
export const PNG = new Uint8Array(readFileSync(join(KORZEN, 'assets/ikony/wheat.png')));
// The smallest JPEG start: what a picture that is no PNG looks like to the reader.
export const JPEG = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xff, 0xd9]);

/** A small made-up catalog, with the ids of the pictures below. */
export const MALY = Object.freeze({
  meta: { klient: 4242, katalog: '2026.05.01.12.00.00', zrodlo: 'test' },
  pozycje: [
    { n: 'Importowana A', t: 'uprawy', f: 'glowna', id: 'imp_a', pd: 2, plon: 5, sek: 600, cena: 1, lvl: 1, pole: '1x1' },
    { n: 'Importowana B', t: 'uprawy', f: 'glowna', id: 'imp_b', pd: 5, plon: 5, sek: 1200, cena: 2, lvl: 2, pole: '1x1' },
  ],
});
/** @returns {any} */
export const maly = () => structuredClone(MALY);
export const tekst = (/** @type {string} */ s) => new TextEncoder().encode(s);

/**
 * A zip written field by field, so that its directory may say what its data does not.
 * Each entry: its name and the bytes it holds (`dane`), deflated unless `metoda` is 0;
 * or the deflated bytes as they are (`surowe`) with the size it declares (`rozmiar`).
 * `crc` and `rozmiar` override what would be true.
 * @param {{nazwa: string, dane?: Uint8Array, surowe?: Uint8Array, metoda?: number, rozmiar?: number, crc?: number}[]} wpisy
 */
export function zip(wpisy) {
  const czesci = [];
  const spis = [];
  let miejsce = 0;
  for (const w of wpisy) {
    const nazwa = Buffer.from(w.nazwa, 'utf8');
    const metoda = w.metoda ?? 8;
    const dane = w.dane ?? new Uint8Array(0);
    const spakowane = w.surowe ?? (metoda === 8 ? deflateRawSync(dane) : dane);
    const crc = w.crc ?? crc32(dane);
    const rozmiar = w.rozmiar ?? dane.length;
    // The local header and the directory's entry share their fields from the version
    // needed on; the directory's entry has the version made by before them.
    /** @param {Buffer} b @param {number} od */
    const pola = (b, od) => {
      b.writeUInt16LE(20, od);
      b.writeUInt16LE(0x800, od + 2);
      b.writeUInt16LE(metoda, od + 4);
      b.writeUInt32LE(crc >>> 0, od + 10);
      b.writeUInt32LE(spakowane.length, od + 14);
      b.writeUInt32LE(rozmiar, od + 18);
      b.writeUInt16LE(nazwa.length, od + 22);
    };
    const lok = Buffer.alloc(30);
    lok.writeUInt32LE(0x04034b50, 0);
    pola(lok, 4);
    const cen = Buffer.alloc(46);
    cen.writeUInt32LE(0x02014b50, 0);
    cen.writeUInt16LE(20, 4);
    pola(cen, 6);
    cen.writeUInt32LE(miejsce, 42);
    czesci.push(lok, nazwa, spakowane);
    spis.push(cen, nazwa);
    miejsce += 30 + nazwa.length + spakowane.length;
  }
  const rozmiarSpisu = spis.reduce((a, b) => a + b.length, 0);
  const koniec = Buffer.alloc(22);
  koniec.writeUInt32LE(0x06054b50, 0);
  koniec.writeUInt16LE(wpisy.length, 8);
  koniec.writeUInt16LE(wpisy.length, 10);
  koniec.writeUInt32LE(rozmiarSpisu, 12);
  koniec.writeUInt32LE(miejsce, 16);
  return new Uint8Array(Buffer.concat([...czesci, ...spis, koniec]));
}

/**
 * One deflate block (fixed codes) of `ile` matches of 258 bytes at distance 1 after one
 * literal: 13 bits make 258 bytes, so a megabyte of it makes about 160 MB.
 * @param {number} ile
 */
export function bombaDeflate(ile) {
  const bajty = new Uint8Array(Math.ceil((3 + 8 + ile * 13 + 7) / 8) + 1);
  let bit = 0;
  /** @param {number} v @param {number} n least significant bit first (header fields) */
  const pisz = (v, n) => {
    for (let i = 0; i < n; i++, bit++) if ((v >> i) & 1) bajty[bit >> 3] |= 1 << (bit & 7);
  };
  /** @param {number} v @param {number} n most significant bit first (Huffman codes) */
  const kod = (v, n) => {
    for (let i = n - 1; i >= 0; i--, bit++) if ((v >> i) & 1) bajty[bit >> 3] |= 1 << (bit & 7);
  };
  pisz(1, 1);
  pisz(1, 2);
  kod(0x30 + 0x20, 8); // a space
  for (let i = 0; i < ile; i++) {
    kod(0b11000101, 8); // length code 285: 258 bytes
    kod(0, 5); // distance code 0: 1 byte back
  }
  kod(0, 7); // end of block
  return bajty.subarray(0, Math.ceil(bit / 8));
}

/** The small catalog's text before and after the first record's name. */
function zNazwa() {
  const k = maly();
  k.pozycje[0].n = '@@';
  const [przed, po] = JSON.stringify(k).split('@@');
  return { przed, po };
}

/**
 * A zip holding `katalog.json` whose first record's name is `dl` letters, deflated as
 * tightly as deflate goes (about 1 KB a megabyte); the sizes it declares are true.
 * @param {number} dl
 */
export function zipDlugiejNazwy(dl) {
  const { przed, po } = zNazwa();
  const b = Buffer.alloc(przed.length + 1 + dl + po.length, 0x61);
  b.write(przed, 0, 'latin1');
  b.write('N', przed.length, 'latin1');
  b.write(po, przed.length + 1 + dl, 'latin1');
  return zip([{ nazwa: 'katalog.json', surowe: deflateRawSync(b, { level: 9 }), rozmiar: b.length, crc: crc32(b) }]);
}

/**
 * The table of hostile files: for each, the row it belongs to, a file name, its bytes (made
 * on the first call of `bajty`), and what the player must read (a pattern of the message
 * after "Nie wczytano „…”. ", or of the result of a taken import).
 * @returns {{wiersz: number, nazwa: string, bajty: () => Uint8Array, wzor: RegExp, przyjety?: boolean}[]}
 */
export function wrogiePliki() {
  const TEKST = JSON.stringify(MALY);
  /** @param {(k: any) => void} zmien */
  const zmieniony = (zmien) => { const k = maly(); zmien(k); return JSON.stringify(k); };
  const DUZO = 250 * 1024 * 1024;
  return [
    { wiersz: 1, nazwa: 'nazwa-250Mi.zip', bajty: () => zipDlugiejNazwy(DUZO), wzor: /^Plik katalog\.json ma po rozpakowaniu 250 MB, a katalog może mieć najwyżej 8 MB\.$/ },
    {
      wiersz: 2, nazwa: 'bomba-katalogu.zip', bajty: () => zip([{ nazwa: 'katalog.json', surowe: bombaDeflate(640 * 1024), rozmiar: 300, crc: 0 }]),
      wzor: /^Plik katalog\.json w archiwum jest uszkodzony: po rozpakowaniu ma więcej niż 300 B, które podaje spis\.$/,
    },
    {
      wiersz: 2, nazwa: 'bomba-obrazka.zip', przyjety: true,
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, { nazwa: 'ikony/imp_a.png', surowe: bombaDeflate(640 * 1024), rozmiar: 300, crc: 0 }]),
      wzor: /^Wczytano „bomba-obrazka\.zip”: 2 pozycje, 0 obrazków\.\nPominięto: 1 uszkodzony obrazek\.$/,
    },
    {
      // Each entry overshoots by a few megabytes before it is given up; together they
      // use up what the archive may overshoot, and the whole archive is refused.
      wiersz: 2, nazwa: 'bomby-obrazkow.zip',
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, ...Array.from({ length: 60 }, () => ({ nazwa: 'ikony/imp_a.png', surowe: bombaDeflate(20000), rozmiar: 300, crc: 0 }))]),
      wzor: /^Archiwum zip jest uszkodzone: jego wpisy po rozpakowaniu mają o wiele więcej danych, niż podaje spis\.$/,
    },
    { wiersz: 3, nazwa: 'nazwa-20Mi.json', bajty: () => tekst(zmieniony((k) => { k.pozycje[0].n = `N${'a'.repeat(20 * 1024 * 1024)}`; })), wzor: /^Plik ma 20 MB, a katalog może mieć najwyżej 8 MB\.$/ },
    { wiersz: 3, nazwa: 'nazwa-201.json', bajty: () => tekst(zmieniony((k) => { k.pozycje[0].n = `N${'a'.repeat(200)}`; })), wzor: /^Katalog ma 1 błąd i nie został wczytany:\npozycje\[0\]\.n: może mieć najwyżej 200 znaków \(ma 201\), a jest "Na{39}…"$/ },
    {
      wiersz: 4, nazwa: 'skladnik-50Mi.zip',
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(zmieniony((k) => { Object.assign(k.pozycje[0], { t: 'mlyn', f: 'mroczna', pd: 0, plon: 1, cena: 0, sklad: [{ n: 'x'.repeat(50 * 1024 * 1024), ile: 1 }, { n: 'y', ile: 1 }] });  delete k.pozycje[0].pole; })) }]),
      wzor: /^Plik katalog\.json ma po rozpakowaniu 50 MB, a katalog może mieć najwyżej 8 MB\.$/,
    },
    { wiersz: 4, nazwa: 'zrodlo-2001.json', bajty: () => tekst(zmieniony((k) => { k.meta.zrodlo = 'z'.repeat(2001); })), wzor: /^Katalog ma 1 błąd i nie został wczytany:\nmeta\.zrodlo: ma 2001 znaków, a może mieć najwyżej 2000$/ },
    {
      wiersz: 6, nazwa: 'spacje-250MiB.zip',
      bajty: () => { const b = Buffer.alloc(TEKST.length + DUZO, 0x20); b.write(TEKST, 0, 'utf8'); return zip([{ nazwa: 'katalog.json', surowe: deflateRawSync(b, { level: 9 }), rozmiar: b.length, crc: crc32(b) }]); },
      wzor: /^Plik katalog\.json ma po rozpakowaniu 250 MB, a katalog może mieć najwyżej 8 MB\.$/,
    },
    {
      wiersz: 8, nazwa: 'dwa-obrazki.zip', przyjety: true,
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, { nazwa: 'ikony/imp_a.png', dane: PNG }, { nazwa: 'ikony/imp_a.png', dane: JPEG }]),
      wzor: /^Wczytano „dwa-obrazki\.zip”: 2 pozycje, 1 obrazek\.\nPominięto: 1 powtórzony obrazek\.$/,
    },
    {
      wiersz: 9, nazwa: 'ukosniki.zip', przyjety: true,
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, { nazwa: 'ikony\\imp_a.png', dane: PNG }, { nazwa: 'ikony\\imp_b.png', dane: PNG }]),
      wzor: /^Wczytano „ukosniki\.zip”: 2 pozycje, 2 obrazki\.$/,
    },
    { wiersz: 10, nazwa: 'uciety.zip', bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }]).slice(0, 100), wzor: /^Archiwum zip jest uszkodzone: brakuje spisu zawartości na końcu pliku/ },
    { wiersz: 10, nazwa: 'przecinek.json', bajty: () => tekst(TEKST.replace(/\}\]\}$/, '},]}')), wzor: /^Plik nie jest poprawnym plikiem JSON/ },
    { wiersz: 10, nazwa: 'nan.json', bajty: () => tekst(TEKST.replace('"pd":2', '"pd":NaN')), wzor: /^Plik nie jest poprawnym plikiem JSON/ },
    { wiersz: 10, nazwa: 'utf16.json', bajty: () => new Uint8Array(Buffer.from(TEKST, 'utf16le')), wzor: /^Plik jest zapisany w kodowaniu UTF-16/ },
    { wiersz: 10, nazwa: 'pusty.json', bajty: () => new Uint8Array(0), wzor: /^Plik jest pusty\.$/ },
    {
      wiersz: 10, nazwa: 'deklaruje-400MB.zip', bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, { nazwa: 'ikony/imp_a.png', surowe: deflateRawSync(PNG), rozmiar: 400 * 1024 * 1024 }]),
      wzor: /^Po rozpakowaniu archiwum miałoby 400 MB, czyli ponad 300 MB, na które pozwala paczka katalogu\.$/,
    },
    { wiersz: 11, nazwa: 'zle-crc.zip', bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST), crc: 1234 }]), wzor: /^Plik katalog\.json w archiwum jest uszkodzony: suma kontrolna CRC-32 się nie zgadza\.$/ },
    {
      wiersz: 11, nazwa: 'zle-obrazki.zip', przyjety: true,
      bajty: () => zip([
        { nazwa: 'katalog.json', dane: tekst(TEKST) },
        { nazwa: 'ikony/imp_a.png', dane: PNG, crc: 1234 },
        { nazwa: 'ikony/imp_b.png', dane: PNG.slice(0, PNG.length - 20) },
      ]),
      wzor: /^Wczytano „zle-obrazki\.zip”: 2 pozycje, 0 obrazków\.\nPominięto: 2 uszkodzone obrazki\.$/,
    },
    {
      wiersz: 12, nazwa: 'ogromne-liczby.json', bajty: () => tekst(TEKST.replace('"pd":2', '"pd":1e308').replace('"cena":1,', '"cena":1e308,')),
      wzor: /^Katalog ma 2 błędy i nie został wczytany:\npozycje\[0\]\.pd: może wynosić najwyżej 1\s000\s000\s000, a jest 1e\+308\npozycje\[0\]\.cena: /,
    },
    {
      wiersz: 13, nazwa: 'dlugi-id.json', bajty: () => tekst(zmieniony((k) => { k.pozycje[0].id = 'i'.repeat(5000); })),
      wzor: /^Katalog ma 1 błąd i nie został wczytany:\npozycje\[0\]\.id: może mieć najwyżej 200 znaków \(ma 5000\), a jest "i{40}…"$/,
    },
  ];
}
