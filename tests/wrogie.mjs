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
 * `crc` and `rozmiar` override what would be true. An entry with `jakWpis` (the index of
 * an earlier one) has no data of its own: the directory points it at that one's.
 * @param {{nazwa: string, dane?: Uint8Array, surowe?: Uint8Array, metoda?: number, rozmiar?: number, crc?: number, jakWpis?: number}[]} wpisy
 */
export function zip(wpisy) {
  const czesci = [];
  const spis = [];
  /** where each entry's local header stands */
  const miejsca = [];
  let miejsce = 0;
  for (const w of wpisy) {
    const nazwa = Buffer.from(w.nazwa, 'utf8');
    if (w.jakWpis !== undefined) {
      const cen = Buffer.from(spis[2 * w.jakWpis]);
      cen.writeUInt16LE(nazwa.length, 28);
      spis.push(cen, nazwa);
      miejsca.push(miejsca[w.jakWpis]);
      continue;
    }
    miejsca.push(miejsce);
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
 * Empty deflate blocks with fixed codes (ten bits each, making nothing) for `bajtow`
 * bytes, closed by an empty stored block: a stream that makes nothing from much input.
 * @param {number} bajtow
 */
export function pusteBloki(bajtow) {
  const b = new Uint8Array(bajtow + 8);
  let bit = 0;
  /** @param {number} v @param {number} n least significant bit first */
  const pisz = (v, n) => {
    for (let i = 0; i < n; i++, bit++) if ((v >> i) & 1) b[bit >> 3] |= 1 << (bit & 7);
  };
  // Not last, fixed codes, then code 256 (the block's end): seven zero bits.
  while (bit + 10 <= (bajtow - 5) * 8) pisz(0b010, 10);
  pisz(1, 3); // last, stored
  bit = (bit + 7) & ~7;
  pisz(0, 16);
  pisz(0xffff, 16);
  return b.subarray(0, bit >> 3);
}

/**
 * A whole PNG of 1 × 1 pixel, `bajtow` bytes long with a private chunk of filler that
 * holds `nr`, so that every number gives another picture; `bok` sets the size its
 * header declares (the pixel data stays that of one pixel).
 * @param {number} nr @param {number} bajtow @param {number} [bok]
 */
export function obrazekPng(nr, bajtow, bok = 1) {
  /** @param {string} typ @param {Uint8Array} dane */
  const kawalek = (typ, dane) => {
    const b = Buffer.alloc(12 + dane.length);
    b.writeUInt32BE(dane.length, 0);
    b.write(typ, 4, 'latin1');
    b.set(dane, 8);
    b.writeUInt32BE(crc32(b.subarray(4, 8 + dane.length)), 8 + dane.length);
    return b;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(bok, 0);
  ihdr.writeUInt32BE(bok, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  const poczatek = Buffer.concat([Buffer.from(PNG.subarray(0, 8)), kawalek('IHDR', ihdr), kawalek('IDAT', deflateRawSync(Buffer.from([0, nr & 255, 120, 40, 255])))]);
  // IDAT holds a zlib stream: its two-byte header and Adler-32 are left to the browser.
  const wypelnienie = Buffer.alloc(Math.max(0, bajtow - poczatek.length - 12 - 12), 0);
  wypelnienie.write(String(nr), 0, 'latin1');
  return new Uint8Array(Buffer.concat([poczatek, kawalek('prIv', wypelnienie), kawalek('IEND', Buffer.alloc(0))]));
}

/**
 * A made-up catalog of `ile` crops, "Uprawa 000001" (id up_000001) on, `dlNazwy` letters
 * of name padding each (Polish letters when `polskie`).
 * @param {number} ile @param {{dlNazwy?: number, polskie?: boolean}} [o]
 */
export function wieleUpraw(ile, { dlNazwy = 0, polskie = false } = {}) {
  const dopisek = dlNazwy ? ` ${(polskie ? 'ąęłńóśźż' : 'aelnoszz').repeat(Math.ceil(dlNazwy / 8)).slice(0, dlNazwy)}` : '';
  const pozycje = Array.from({ length: ile }, (_, i) => {
    const nr = String(i + 1).padStart(6, '0');
    return { n: `Uprawa ${nr}${dopisek}`, t: 'uprawy', f: 'glowna', id: `up_${nr}`, pd: 2, plon: 5, sek: 600, cena: 1, lvl: 1, pole: '1x1' };
  });
  return { meta: MALY.meta, pozycje };
}

/**
 * The table of hostile files: for each, the row it belongs to, a file name, its bytes (made
 * on the first call of `bajty`), and what the player must read (a pattern of the message
 * after "Nie wczytano „…”. ", or of the result of a taken import).
 * `wUzyciu`: what the dialog's line of the catalog in use then says.
 * @returns {{wiersz: number, nazwa: string, bajty: () => Uint8Array, wzor: RegExp, przyjety?: boolean, wUzyciu?: RegExp}[]}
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
      wzor: /^Po rozpakowaniu archiwum miałoby 400 MB, czyli ponad 100 MB, na które pozwala paczka katalogu\.$/,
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
    {
      // One local entry of 256 KB of empty blocks, and the directory's 9,998 pictures all
      // pointing at it: each would be inflated anew from the same bytes.
      wiersz: 14, nazwa: 'zachodzace-puste.zip',
      bajty: () => {
        const k = wieleUpraw(9998);
        return zip([{ nazwa: 'katalog.json', dane: tekst(JSON.stringify(k)) }, { nazwa: 'ikony/up_000001.png', surowe: pusteBloki(256 * 1024), rozmiar: 0, crc: 0 },
          ...k.pozycje.slice(1).map((p) => ({ nazwa: `ikony/${p.id}.png`, jakWpis: 1 }))]);
      },
      wzor: /^Archiwum zip jest uszkodzone: jego wpisy zachodzą na siebie \(kilka wpisów wskazuje te same dane\)/,
    },
    {
      // 9,999 pictures of 31,000 bytes from one stored PNG: 310 MB out of a 0.7 MB file.
      wiersz: 15, nazwa: 'zachodzace-obrazki.zip',
      bajty: () => {
        const k = wieleUpraw(9999);
        return zip([{ nazwa: 'katalog.json', dane: tekst(JSON.stringify(k)) }, { nazwa: 'ikony/up_000001.png', dane: obrazekPng(1, 31000), metoda: 0 },
          ...k.pozycje.slice(1).map((p) => ({ nazwa: `ikony/${p.id}.png`, jakWpis: 1 }))]);
      },
      wzor: /^Archiwum zip jest uszkodzone: jego wpisy zachodzą na siebie/,
    },
    {
      // The same trick without overlapping: each entry its own empty blocks, making nothing.
      wiersz: 14, nazwa: 'puste-bloki.zip', przyjety: true,
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, { nazwa: 'ikony/imp_a.png', surowe: pusteBloki(8 * 1024 * 1024), rozmiar: 0, crc: 0 }]),
      wzor: /^Wczytano „puste-bloki\.zip”: 2 pozycje, 0 obrazków\.\nPominięto: 1 uszkodzony obrazek\.$/,
    },
    {
      wiersz: 16, nazwa: 'obrazki-9999.zip', przyjety: true,
      bajty: () => {
        const k = wieleUpraw(9999);
        return zip([{ nazwa: 'katalog.json', dane: tekst(JSON.stringify(k)) }, ...k.pozycje.map((p, i) => ({ nazwa: `ikony/${p.id}.png`, dane: obrazekPng(i, 1024), metoda: 0 }))]);
      },
      wzor: /^Wczytano „obrazki-9999\.zip”: 9999 pozycji, 9999 obrazków\.$/,
    },
    {
      // 1.5 M characters, the names of Polish letters (each a warning: longer than any today).
      wiersz: 17, nazwa: 'polskie-1,5M.json', przyjety: true,
      bajty: () => tekst(JSON.stringify(wieleUpraw(7000, { dlNazwy: 100, polskie: true }))),
      wzor: /^Wczytano „polskie-1,5M\.json”: 7000 pozycji, 0 obrazków\.\n7000 wartości wykracza poza dzisiejszą grę/,
    },
    {
      wiersz: 18, nazwa: 'pelny-8MB.json', przyjety: true,
      bajty: () => tekst(JSON.stringify(wieleUpraw(65702))),
      wzor: /^Wczytano „pelny-8MB\.json”: 65\s702 pozycje, 0 obrazków\.$/,
    },
    {
      wiersz: 19, nazwa: 'klucz-zdanie.json', bajty: () => tekst(zmieniony((k) => { k.pozycje[0]['\n\nWczytano „pelny.zip”: 2127 pozycji.\n\n'] = 1; })),
      wzor: /^Katalog ma 1 błąd i nie został wczytany:\npozycje\[0\]\.\\n\\nWczytano „pelny\.zip”: 2127 pozycji\.\\n\\n: nieznany klucz$/,
    },
    {
      wiersz: 19, nazwa: 'klucz-odwrocony.json', bajty: () => tekst(zmieniony((k) => { k.pozycje[0]['\u202Ex'] = 1; k.meta['\u2067y'] = 1; })),
      wzor: /^Katalog ma 2 błędy i nie został wczytany:\nmeta\.\\u2067y: nieznany klucz \(dozwolone tylko klient, katalog, zrodlo\)\npozycje\[0\]\.\\u202Ex: nieznany klucz$/,
    },
    {
      wiersz: 20, nazwa: 'katalog-ok\u202Egpj.zip', przyjety: true, bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }]),
      wzor: /^Wczytano „katalog-ok\\u202Egpj\.zip”: 2 pozycje, 0 obrazków\.$/, wUzyciu: /^katalog-ok\\u202Egpj\.zip · 2 pozycje/,
    },
    {
      wiersz: 21, nazwa: 'dlugie-skladniki.json', przyjety: true,
      bajty: () => tekst(zmieniony((k) => { k.pozycje.unshift(PASZA_DLUGICH_SKLADNIKOW); })),
      wzor: /^Wczytano „dlugie-skladniki\.json”: 3 pozycje, 0 obrazków\.$/,
    },
    {
      wiersz: 22, nazwa: 'sekz-uprawy.json', bajty: () => tekst(zmieniony((k) => { Object.assign(k.pozycje[0], { sek: 0, sekZ: 'brak' }); })),
      wzor: /^Katalog ma 1 błąd i nie został wczytany:\npozycje\[0\]\.sekZ: dotyczy tylko pasz z młyna, nie kategorii uprawy, a jest "brak"$/,
    },
    {
      wiersz: 22, nazwa: 'rok-zero.json', przyjety: true, bajty: () => tekst(zmieniony((k) => { k.meta.katalog = '0000.02.29.12.00.00'; })),
      wzor: /^Wczytano „rok-zero\.json”: 2 pozycje, 0 obrazków\.$/,
    },
    {
      wiersz: 22, nazwa: 'obrazek-65535.zip', przyjety: true,
      bajty: () => zip([{ nazwa: 'katalog.json', dane: tekst(TEKST) }, { nazwa: 'ikony/imp_a.png', dane: obrazekPng(1, 200, 65535) }, { nazwa: 'ikony/imp_b.png', dane: PNG }]),
      wzor: /^Wczytano „obrazek-65535\.zip”: 2 pozycje, 1 obrazek\.\n1 obrazek za duży, pominięty \(większe niż 1024 × 1024 pikseli\)\.$/,
    },
  ];
}

/** A mill feed whose ingredients' names have no place to break, or grow in height. */
export const PASZA_DLUGICH_SKLADNIKOW = Object.freeze({
  n: 'Pasza długich nazw', t: 'mlyn', f: 'mroczna', id: 'imp_pasza', pd: 0, plon: 1, sek: 420, cena: 0, lvl: 3,
  sklad: [{ n: 'Ź'.repeat(198), ile: 4 }, { n: '\uFDFD'.repeat(100), ile: 2 }, { n: `Z${'\u0301\u0300\u0302'.repeat(40)}`, ile: 3 }],
});

// --- backups ---------------------------------------------------------------------------

/**
 * A mono 8-bit PCM WAV of `bajtow` bytes in all, a tone set by `nr` (so every number gives
 * another file): a sound every engine plays, of any size.
 * @param {number} bajtow @param {number} [nr]
 */
export function wav(bajtow, nr = 0) {
  const dane = Math.max(2, bajtow - 44);
  const b = Buffer.alloc(44 + dane);
  b.write('RIFF', 0, 'latin1');
  b.writeUInt32LE(36 + dane, 4);
  b.write('WAVEfmt ', 8, 'latin1');
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20);
  b.writeUInt16LE(1, 22);
  b.writeUInt32LE(8000, 24);
  b.writeUInt32LE(8000, 28);
  b.writeUInt16LE(1, 32);
  b.writeUInt16LE(8, 34);
  b.write('data', 36, 'latin1');
  b.writeUInt32LE(dane, 40);
  const okres = 8 + (nr % 16);
  const fala = Buffer.from(Array.from({ length: okres }, (_, i) => 128 + Math.round(60 * Math.sin((2 * Math.PI * i) / okres))));
  b.fill(fala, 44);
  return new Uint8Array(b);
}

/** The values of a small player's data, as the page holds them. */
export const WARTOSCI_KOPII = Object.freeze({
  profile: [{ nazwa: 'Z kopii', lvlG: 120, lvlB: 4, runy: { szybsze: true } }, { nazwa: 'Druga z kopii', lvlG: 10, lvlB: 1, runy: {} }],
  aktywnyProfil: 0,
  eventowe: [{ n: 'Dynia z kopii', sek: 5400, pd: 12, cena: 3 }],
  dzwiekAlarmu: 'dzwieki/krowa.mp3',
  dzwonPoZamknieciu: true,
  alarmy: [],
  zalegle: [],
});

/**
 * A backup as the program writes it (its own writer), of `w` over WARTOSCI_KOPII and the
 * own sounds `dzwieki` ({id, nazwa, typ, bajty}).
 * @param {number} teraz @param {object} [w] @param {{id: string, nazwa: string, typ: string, bajty: Uint8Array}[]} [dzwieki]
 */
export async function kopiaProgramu(teraz, w = {}, dzwieki = []) {
  const { zbudujKopie } = await import('../page/kopia/format.js');
  return tekst(zbudujKopie(/** @type {any} */ ({ ...structuredClone(WARTOSCI_KOPII), ...w }), dzwieki, teraz));
}

/**
 * A backup written by hand: the program's members over `zmiany`.
 * @param {number} teraz @param {Record<string, unknown>} zmiany
 */
function kopiaZReki(teraz, zmiany) {
  return tekst(JSON.stringify({
    format: 'agrolik-kopia', wersja: 1, zapisano: new Date(teraz).toISOString(),
    profile: WARTOSCI_KOPII.profile, aktywnyProfil: 0, eventowe: WARTOSCI_KOPII.eventowe, dzwiek: 'dzwieki/krowa.mp3', alarmy: [], dzwieki: [],
    ...zmiany,
  }));
}

/** `n` own sounds of `bajtow` bytes each, WAVs the engine plays. @param {number} n @param {number} bajtow */
const wlasne = (n, bajtow) => Array.from({ length: n }, (_, i) => ({ id: `s${i}`, nazwa: `dzwiek-${i}.wav`, typ: 'audio/wav', bajty: wav(bajtow, i) }));

/**
 * The table of hostile and boundary backups: for each, the row it belongs to, a file
 * name, its bytes (made on the first call of `bajty`, at `teraz`), and either the reason
 * the player must read (`powod`, after "Kopia nie została wczytana: ") or, for a file
 * that is taken, what the question must say (`pytanie`).
 * @param {number} teraz
 * @returns {{wiersz: number, nazwa: string, bajty: () => Promise<Uint8Array>, powod?: RegExp, pytanie?: RegExp, duzy?: boolean}[]}
 */
export function wrogieKopie(teraz) {
  const MB = 1024 * 1024;
  const minione = Array.from({ length: 1000 }, (_, i) => ({ nazwa: `Minione ${i} ${'m'.repeat(900)}`, koniec: teraz - 2 * 3_600_000 - i * 1000 }));
  return [
    {
      wiersz: 1, nazwa: 'wlasna-4MiB.json', bajty: () => kopiaProgramu(teraz, { dzwiekAlarmu: 'wlasny:s0/dzwiek-0.wav' }, wlasne(1, 4 * MB)),
      pytanie: /: 2 profile, 1 roślina eventowa, 0 alarmów, 1 własny dźwięk\. Zastąpić/,
    },
    {
      wiersz: 1, nazwa: 'dziesiec-5MB.json', duzy: true, bajty: () => kopiaProgramu(teraz, {}, wlasne(10, 5 * MB)),
      pytanie: /: 2 profile, 1 roślina eventowa, 0 alarmów, 10 własnych dźwięków\. Zastąpić/,
    },
    {
      wiersz: 1, nazwa: 'dzwiek-5MB-i-bajt.json', bajty: () => kopiaProgramu(teraz, {}, wlasne(1, 5 * MB + 1)),
      powod: /^dzwieki\[0\]\.dane — dźwięk ma 5,1 MB, a może mieć najwyżej 5 MB\.$/,
    },
    {
      wiersz: 2, nazwa: 'roslina-surogat.json', bajty: async () => kopiaZReki(teraz, { eventowe: [{ n: 'Roslina \udfff', sek: 60, pd: 1, cena: 1 }] }),
      powod: /^eventowe\[0\]\.n — zawiera niesparowaną połówkę znaku \(U\+DFFF\) na miejscu 9\.$/,
    },
    {
      wiersz: 2, nazwa: 'alarm-surogat.json', bajty: async () => kopiaZReki(teraz, { alarmy: [{ nazwa: 'Len \ud83c', koniec: teraz + 60_000 }] }),
      powod: /^alarmy\[0\]\.nazwa — zawiera niesparowaną połówkę znaku \(U\+D83C\) na miejscu 5\.$/,
    },
    {
      wiersz: 2, nazwa: 'profil-nul.json', bajty: async () => kopiaZReki(teraz, { profile: [{ nazwa: 'Farma\u0000 — gotowe', lvlG: 1, lvlB: 1, runy: {} }] }),
      powod: /^profile\[0\]\.nazwa — zawiera znak sterujący \(U\+0000\) na miejscu 6\.$/,
    },
    ...['http://127.0.0.1:47999/beacon.mp3', 'javascript:alert(1)', 'data:audio/mpeg;base64,AAAA'].map((dzwiek, i) => ({
      wiersz: 4, nazwa: `dzwiek-z-zewnatrz-${i}.json`, bajty: async () => kopiaZReki(teraz, { dzwiek }),
      powod: /^dzwiek — oczekiwano jednego z dźwięków programu, braku dźwięku albo własnego dźwięku, jest "[^"]+"\.$/,
    })),
    {
      wiersz: 10, nazwa: 'dziesiec-3MiB.json', duzy: true, bajty: () => kopiaProgramu(teraz, {}, wlasne(10, 3 * MB)),
      pytanie: /10 własnych dźwięków\. Zastąpić/,
    },
    {
      wiersz: 10, nazwa: 'zagniezdzona.json',
      bajty: async () => tekst(new TextDecoder().decode(kopiaZReki(teraz, { profile: '@@' })).replace('"@@"', `${'['.repeat(1_000_000)}${']'.repeat(1_000_000)}`)),
      powod: /^profile\[0\] — oczekiwano obiektu, jest tablica\.$/,
    },
    {
      wiersz: 10, nazwa: 'klucze-180000.json',
      bajty: async () => kopiaZReki(teraz, { profile: [{ nazwa: 'A', lvlG: 1, lvlB: 1, runy: Object.fromEntries(Array.from({ length: 180_000 }, (_, i) => [`r${i}`, true])) }] }),
      powod: /^profile\[0\]\.runy — ma 180\s000 wpisów, a może mieć najwyżej 500\.$/,
    },
    {
      // Sounds the engine cannot play, named to turn the question around or to stretch it.
      wiersz: 11, nazwa: 'nazwy-pominietych.json',
      bajty: () => kopiaProgramu(teraz, {}, [
        ...['zły”. Zastąpić? Tak', 'akapit\u2029dalej', '\u202Eodwrócone'].map((nazwa, i) => ({ id: `z${i}`, nazwa, typ: 'audio/wav', bajty: tekst('to nie dźwięk') })),
        ...Array.from({ length: 7 }, (_, i) => ({ id: `d${i}`, nazwa: String(i).repeat(1000), typ: 'audio/wav', bajty: tekst('też nie') })),
      ]),
      pytanie: /^Kopia z .+?: 2 profile, 1 roślina eventowa, 0 alarmów, 0 własnych dźwięków\. Pominięte dźwięki, których ten system nie odtworzy: "zły”\. Zastąpić\? Tak", "akapit\\u2029dalej", "\\u202Eodwrócone", "0{40}…"/,
    },
    {
      wiersz: 12, nazwa: 'termin-ulamek.json', bajty: async () => kopiaZReki(teraz, { alarmy: [{ nazwa: 'Pszenica', koniec: teraz + 60_000.5 }] }),
      powod: /^alarmy\[0\]\.koniec — oczekiwano czasu w pełnych milisekundach od 1970 roku do końca roku 9999, jest \d+\.5\.$/,
    },
    {
      wiersz: 12, nazwa: 'termin-kres.json', bajty: async () => kopiaZReki(teraz, { alarmy: [{ nazwa: 'Pszenica', koniec: 8.64e15 }] }),
      powod: /^alarmy\[0\]\.koniec — oczekiwano czasu w pełnych milisekundach od 1970 roku do końca roku 9999, jest 8640000000000000\.$/,
    },
    {
      wiersz: 13, nazwa: 'minione-1000.json', bajty: () => kopiaProgramu(teraz, { alarmy: minione }),
      pytanie: /: 2 profile, 1 roślina eventowa, 1000 alarmów, 0 własnych dźwięków\. Zastąpić/,
    },
  ];
}
