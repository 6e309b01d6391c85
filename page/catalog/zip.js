// The parts of a zip archive the catalog import reads, done with bounded work.
//
// fflate inflates well but lists an archive without the places of its entries, and its
// one-shot inflation into a buffer of the declared size only looks at that size between
// deflate blocks: one block of long back-references can make it work through gigabytes
// it then throws away. So the central directory is read here, and each entry is inflated
// by fflate's streaming inflater a few kilobytes of input at a time; the output is
// counted after each piece, and the entry is given up the moment it makes more than it
// declared. Nothing about the archive is taken on trust: every size and place is checked
// against the bytes actually there, and every entry's CRC-32 against its contents.

import { Inflate } from 'fflate';

/** A damaged or unreadable archive; the message is for the player, in Polish. */
export class BladZip extends Error {}

/**
 * One entry of the central directory.
 * @typedef {object} Wpis
 * @property {string} nazwa the path as stored, backslashes read as folder separators
 * @property {number} metoda 0 stored, 8 deflated, anything else unknown
 * @property {number} crc
 * @property {number} spakowany bytes of its data in the archive
 * @property {number} rozmiar bytes once inflated, as declared
 * @property {number} naglowek where its local header starts
 * @property {boolean} szyfrowany
 */

const EOCD = 0x06054b50;
const CENTRALNY = 0x02014b50;
const LOKALNY = 0x04034b50;

/**
 * Input given to the inflater at once. A deflate stream makes at most about 1,032 bytes
 * of one (a 258-byte match in two bits), so one piece makes at most about 16 MB: that is
 * the most an entry can overshoot what it declared before it is given up. What all the
 * lying entries of an archive overshot together is counted against a reserve (`Zapas`),
 * so that an archive of many of them costs no more work than one of a few.
 */
const KAWALEK = 16384;

/** Input an entry may take beyond what the bytes it made so far need, for block headers. */
const ZAPAS_WEJSCIA = 65536;

/**
 * Bytes the entries of one archive may still make beyond what they declared, together.
 * @typedef {{bajty: number}} Zapas
 */

const tekstNazwy = new TextDecoder('utf-8');

/**
 * The central directory, checked for consistency: where it says it is, its entries inside
 * it, each entry's data inside the archive.
 * @param {Uint8Array} b
 * @param {number} najwiecejWpisow more are refused before any is read
 * @returns {Wpis[]}
 */
export function spisArchiwum(b, najwiecejWpisow) {
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  let koniec = -1;
  // The end record stands last, followed only by a comment of at most 65,535 bytes.
  for (let i = b.length - 22; i >= 0 && i >= b.length - 22 - 0xffff; i--) {
    if (v.getUint32(i, true) === EOCD && i + 22 + v.getUint16(i + 20, true) <= b.length) { koniec = i; break; }
  }
  if (koniec < 0) throw new BladZip('brakuje spisu zawartości na końcu pliku (plik jest ucięty albo to nie jest archiwum zip)');
  const ile = v.getUint16(koniec + 10, true);
  const rozmiarSpisu = v.getUint32(koniec + 12, true);
  const poczatekSpisu = v.getUint32(koniec + 16, true);
  if (ile === 0xffff || poczatekSpisu === 0xffffffff || rozmiarSpisu === 0xffffffff) {
    throw new BladZip('archiwum jest w formacie ZIP64, którego program nie czyta (paczka katalogu jest na tyle mała, że go nie potrzebuje)');
  }
  if (v.getUint16(koniec + 4, true) !== 0 || v.getUint16(koniec + 8, true) !== ile) throw new BladZip('archiwum jest podzielone na kilka części');
  if (ile > najwiecejWpisow) throw new BladZip(`archiwum ma ${ile.toLocaleString('pl-PL')} wpisów, a może mieć najwyżej ${najwiecejWpisow.toLocaleString('pl-PL')}`, { cause: 'wpisy' });
  if (poczatekSpisu + rozmiarSpisu > koniec) throw new BladZip('spis zawartości wskazuje miejsce poza plikiem (plik jest ucięty albo uszkodzony)');

  /** @type {Wpis[]} */
  const wpisy = [];
  let p = poczatekSpisu;
  const kresSpisu = poczatekSpisu + rozmiarSpisu;
  for (let n = 0; n < ile; n++) {
    if (p + 46 > kresSpisu || v.getUint32(p, true) !== CENTRALNY) throw new BladZip('spis zawartości jest uszkodzony');
    const flagi = v.getUint16(p + 8, true);
    const dlNazwy = v.getUint16(p + 28, true);
    const dalej = p + 46 + dlNazwy + v.getUint16(p + 30, true) + v.getUint16(p + 32, true);
    if (dalej > kresSpisu) throw new BladZip('spis zawartości jest uszkodzony');
    const naglowek = v.getUint32(p + 42, true);
    const spakowany = v.getUint32(p + 20, true);
    if (naglowek + 30 > poczatekSpisu) throw new BladZip('wpis archiwum wskazuje miejsce poza danymi (plik jest ucięty albo uszkodzony)');
    wpisy.push({
      nazwa: tekstNazwy.decode(b.subarray(p + 46, p + 46 + dlNazwy)).replace(/\\/g, '/'),
      metoda: v.getUint16(p + 10, true),
      crc: v.getUint32(p + 16, true),
      spakowany,
      rozmiar: v.getUint32(p + 24, true),
      naglowek,
      szyfrowany: (flagi & 1) === 1,
    });
    p = dalej;
  }
  sprawdzZachodzenie(v, wpisy, poczatekSpisu);
  return wpisy;
}

/**
 * Each entry's local header and data must lie in a range of their own, before the
 * directory: an archive whose directory points many entries at the same bytes is no
 * archive any program writes, but one made to have the same data inflated thousands of
 * times, or to pass off one picture as ten thousand. Checked on the places alone, before
 * anything is inflated. (A data descriptor may follow an entry's data: what lies between
 * one entry's data and the next header is not looked at.)
 * @param {DataView} v @param {Wpis[]} wpisy @param {number} poczatekSpisu
 */
function sprawdzZachodzenie(v, wpisy, poczatekSpisu) {
  const zakresy = new Float64Array(wpisy.length * 2);
  for (let i = 0; i < wpisy.length; i++) {
    const w = wpisy[i];
    if (v.getUint32(w.naglowek, true) !== LOKALNY) throw new BladZip('nagłówek wpisu nie stoi tam, gdzie wskazuje spis zawartości');
    const koniec = w.naglowek + 30 + v.getUint16(w.naglowek + 26, true) + v.getUint16(w.naglowek + 28, true) + w.spakowany;
    if (koniec > poczatekSpisu) throw new BladZip('dane wpisu wychodzą poza miejsce przed spisem zawartości (plik jest ucięty albo uszkodzony)');
    zakresy[2 * i] = w.naglowek;
    zakresy[2 * i + 1] = koniec;
  }
  const kolejnosc = Array.from(wpisy, (_, i) => i).sort((a, b) => zakresy[2 * a] - zakresy[2 * b]);
  for (let k = 1; k < kolejnosc.length; k++) {
    if (zakresy[2 * kolejnosc[k]] < zakresy[2 * kolejnosc[k - 1] + 1]) {
      throw new BladZip('jego wpisy zachodzą na siebie (kilka wpisów wskazuje te same dane), a takiego archiwum nie robi żaden program do pakowania');
    }
  }
}

/**
 * The entry's bytes, inflated into a buffer of exactly its declared size, and checked
 * against its CRC-32. Throws `BladZip` when the entry is damaged, makes more or less than
 * it declared, or is packed in a way the program does not read.
 * @param {Uint8Array} b the archive
 * @param {Wpis} w
 * @param {() => Promise<void>|void} [przerwa] called between pieces of the work
 * @param {Zapas} [zapas] shared by the entries of one archive; when it runs out, `BladZip`
 *   with the cause 'zapas' (the whole archive is to be refused)
 * @param {boolean} [bezSumy] the caller compares the CRC-32 itself (a PNG's, see sumaPng)
 * @returns {Promise<Uint8Array>}
 */
export async function rozpakujWpis(b, w, przerwa, zapas = { bajty: 64 * 1024 * 1024 }, bezSumy = false) {
  if (w.szyfrowany) throw new BladZip('jest zaszyfrowany');
  if (w.metoda !== 0 && w.metoda !== 8) throw new BladZip(`jest spakowany metodą, której program nie zna (${w.metoda})`);
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  if (v.getUint32(w.naglowek, true) !== LOKALNY) throw new BladZip('jego nagłówek jest uszkodzony');
  const start = w.naglowek + 30 + v.getUint16(w.naglowek + 26, true) + v.getUint16(w.naglowek + 28, true);
  if (start + w.spakowany > b.length) throw new BladZip('jego dane wychodzą poza plik (plik jest ucięty)');
  const dane = b.subarray(start, start + w.spakowany);
  /** @type {Uint8Array} */
  let wynik;
  if (w.metoda === 0) {
    if (w.spakowany !== w.rozmiar) throw new BladZip('jego rozmiar nie zgadza się z tym, co podaje spis');
    wynik = dane.slice();
  } else {
    wynik = new Uint8Array(w.rozmiar);
    let zrobione = 0;
    let zaDuzo = false;
    const inflater = new Inflate((kawalek) => {
      if (zaDuzo) return;
      if (zrobione + kawalek.length > w.rozmiar) {
        zaDuzo = true;
        zapas.bajty -= zrobione + kawalek.length - w.rozmiar;
        return;
      }
      wynik.set(kawalek, zrobione);
      zrobione += kawalek.length;
    });
    let ostatnia = Date.now();
    try {
      for (let i = 0; i < dane.length && !zaDuzo; i += KAWALEK) {
        // Deflate needs at most 9 bits for a byte it makes (a literal of fixed codes), and
        // a little for each block's header: input far beyond that (empty blocks, which
        // make nothing and still cost their decoding) is no honest stream.
        if (i > zrobione * 1.125 + ZAPAS_WEJSCIA) throw new BladZip('jego spakowane dane są o wiele dłuższe, niż potrzeba na to, co z nich wychodzi', { cause: 'wejscie' });
        inflater.push(dane.subarray(i, i + KAWALEK), i + KAWALEK >= dane.length);
        if (przerwa && Date.now() - ostatnia > 20) {
          await przerwa();
          ostatnia = Date.now();
        }
      }
      if (dane.length === 0) inflater.push(dane, true);
    } catch (e) {
      if (e instanceof BladZip) throw e;
      throw new BladZip('jego spakowane dane są uszkodzone');
    }
    if (zapas.bajty < 0) throw new BladZip('jego wpisy po rozpakowaniu mają o wiele więcej danych, niż podaje spis', { cause: 'zapas' });
    if (zaDuzo) throw new BladZip(`po rozpakowaniu ma więcej niż ${w.rozmiar.toLocaleString('pl-PL')} B, które podaje spis`);
    if (zrobione !== w.rozmiar) throw new BladZip('po rozpakowaniu ma mniej danych, niż podaje spis');
  }
  if (!bezSumy && crc32(wynik) !== w.crc) throw new BladZip('suma kontrolna CRC-32 się nie zgadza');
  return wynik;
}

/** Eight tables of 256: byte by byte in the first, eight bytes a step with all of them. */
let TABLICE_CRC = /** @type {Uint32Array|null} */ (null);

function tabliceCrc() {
  const t = new Uint32Array(8 * 256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  for (let n = 0; n < 256; n++) {
    for (let k = 1; k < 8; k++) t[k * 256 + n] = t[(k - 1) * 256 + n] >>> 8 ^ t[t[(k - 1) * 256 + n] & 0xff];
  }
  return t;
}

/**
 * The CRC-32 of zip and PNG (polynomial 0xEDB88320), eight bytes a step: every byte of a
 * package is summed once or twice, and the plain byte-a-step loop is several times slower.
 * @param {Uint8Array} b
 * @param {number} [od]
 * @param {number} [do_]
 * @param {number} [dotad] the CRC-32 of what came before, to go on from
 */
export function crc32(b, od = 0, do_ = b.length, dotad = 0) {
  const t = TABLICE_CRC ??= tabliceCrc();
  let c = ~dotad;
  let i = od;
  for (; i + 8 <= do_; i += 8) {
    const a = c ^ (b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24);
    c = t[1792 + (a & 0xff)] ^ t[1536 + (a >>> 8 & 0xff)] ^ t[1280 + (a >>> 16 & 0xff)] ^ t[1024 + (a >>> 24)]
      ^ t[768 + b[i + 4]] ^ t[512 + b[i + 5]] ^ t[256 + b[i + 6]] ^ t[b[i + 7]];
  }
  for (; i < do_; i++) c = t[(c ^ b[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

// Joining two CRC-32s (zlib's crc32_combine): arithmetic on polynomials modulo the CRC's
// own, so that a PNG's whole sum follows from the sums of its chunks in one pass.
const WIELOMIAN = 0xedb88320;

/** a·b modulo the polynomial (bit 31 is x^0). @param {number} a not 0 @param {number} b */
function iloczyn(a, b) {
  let m = 0x80000000;
  let p = 0;
  for (;;) {
    if (a & m) {
      p ^= b;
      if ((a & (m - 1)) === 0) break;
    }
    m >>>= 1;
    b = b & 1 ? (b >>> 1) ^ WIELOMIAN : b >>> 1;
  }
  return p >>> 0;
}

/** x^(2^k) modulo the polynomial, k = 0 … 31. */
const POTEGI = (() => {
  const t = new Uint32Array(32);
  let p = 1 << 30;
  t[0] = p;
  for (let n = 1; n < 32; n++) t[n] = p = iloczyn(p, p);
  return t;
})();

/**
 * The CRC-32 of A followed by B, from the CRC-32 of each and B's length.
 * @param {number} a @param {number} b @param {number} dlB
 */
export function polaczCrc(a, b, dlB) {
  let p = 0x80000000;
  // x^(8·dlB): dlB bytes of zeros shift A's sum along.
  for (let n = dlB, k = 3; n > 0; n = Math.floor(n / 2), k++) if (n % 2) p = iloczyn(POTEGI[k & 31], p);
  return (iloczyn(p, a) ^ b) >>> 0;
}

const SYGNATURA_PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/**
 * The CRC-32 of a whole PNG file, or -1 when it is not whole: its signature, then chunks
 * each whole with its CRC, the header chunk first with a size and a known bit depth, at
 * least one image data chunk, and the end chunk. Every byte is summed once: the file's
 * sum is joined from the chunks' own (polaczCrc), so that checking the archive's CRC of a
 * picture costs nothing beyond checking the picture. The image data itself is left to the
 * browser; a picture damaged in a way this cannot see still only fails to show.
 * @param {Uint8Array} b
 */
export function sumaPng(b) {
  if (b.length < 8 + 25 + 12) return -1;
  for (let i = 0; i < 8; i++) if (b[i] !== SYGNATURA_PNG[i]) return -1;
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  let calosc = crc32(b, 0, 8);
  let p = 8;
  let obraz = false;
  for (let n = 0; p + 12 <= b.length; n++) {
    const dl = v.getUint32(p);
    if (dl > b.length - p - 12) return -1;
    const kawalka = crc32(b, p + 4, p + 8 + dl);
    if (kawalka !== v.getUint32(p + 8 + dl)) return -1;
    calosc = crc32(b, p, p + 4, calosc);
    calosc = polaczCrc(calosc, kawalka, dl + 4);
    calosc = crc32(b, p + 8 + dl, p + 12 + dl, calosc);
    // The chunk's name, as four bytes: IHDR, IDAT, IEND.
    const typ = v.getUint32(p + 4);
    if (n === 0) {
      if (typ !== 0x49484452 || dl !== 13) return -1;
      const glebia = b[p + 16];
      if (v.getUint32(p + 8) === 0 || v.getUint32(p + 12) === 0 || !(glebia === 1 || glebia === 2 || glebia === 4 || glebia === 8 || glebia === 16)) return -1;
    }
    if (typ === 0x49444154) obraz = true;
    if (typ === 0x49454e44) return obraz ? crc32(b, p + 12 + dl, b.length, calosc) : -1;
    p += 12 + dl;
  }
  return -1;
}
