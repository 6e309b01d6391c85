// Build-time reading of the item pictures (<id>.png) into the icon table, and the pictures'
// files beside the page.

import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, unlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

export const SCIEZKA_IKON = resolve(import.meta.dirname, '../../assets/ikony');

const WZOR_ID = /^[A-Za-z0-9_]{3,38}$/;
const SYGNATURA = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const SZER = [16, 84];
const WYS = [16, 73];

/**
 * What is wrong with a picture, or '' when it is a PNG of 8-bit RGBA of an allowed size.
 * Only the header is read; the page's image decoder judges the rest.
 * @param {Buffer} b
 * @returns {string}
 */
export function sprawdzPng(b) {
  if (b.length < 33 || !b.subarray(0, 8).equals(SYGNATURA)) return 'not a PNG file (bad signature)';
  if (b.readUInt32BE(8) !== 13 || b.toString('latin1', 12, 16) !== 'IHDR') return 'not a PNG file (no IHDR chunk first)';
  const w = b.readUInt32BE(16), h = b.readUInt32BE(20), glebia = b[24], typ = b[25];
  if (glebia !== 8 || typ !== 6) return `must be 8-bit RGBA (bit depth ${glebia}, colour type ${typ} found)`;
  if (w < SZER[0] || w > SZER[1] || h < WYS[0] || h > WYS[1]) {
    return `size ${w}×${h} outside ${SZER[0]}–${SZER[1]} × ${WYS[0]}–${WYS[1]} pixels`;
  }
  return '';
}

/**
 * Reads every <id>.png of a folder into id → Base64 (standard alphabet, padded), ordered
 * by id. Sub-folders (the drawings' sources) and files of other types are left alone; a
 * .png whose name is no item id, or that is not a sound picture, stops the build.
 * An empty folder gives an empty table (a catalog may go without pictures); a folder
 * that cannot be read stops the build, since that is a wrong path, not a choice.
 * @param {string} [katalog] default: AGROLIK_IKONY, else the shipped pictures
 * @returns {Map<string, string>}
 */
export function wczytajIkony(katalog = process.env.AGROLIK_IKONY || SCIEZKA_IKON) {
  let wpisy;
  try {
    wpisy = readdirSync(katalog, { withFileTypes: true });
  } catch (e) {
    throw new Error(`${katalog}: cannot read the icon folder: ${/** @type {Error} */ (e).message}`);
  }
  /** @type {string[]} */
  const bledy = [];
  /** @type {Array<[string, string]>} */
  const ikony = [];
  for (const w of wpisy) {
    if (!w.isFile() || !w.name.toLowerCase().endsWith('.png')) continue;
    const plik = join(katalog, w.name);
    const id = w.name.slice(0, -4);
    if (!w.name.endsWith('.png') || !WZOR_ID.test(id)) {
      bledy.push(`${plik}: the name must be <id>.png with an id of 3 to 38 ASCII letters, digits and _`);
      continue;
    }
    const dane = readFileSync(plik);
    const problem = sprawdzPng(dane);
    if (problem) bledy.push(`${plik}: ${problem}`);
    else ikony.push([id, dane.toString('base64')]);
  }
  if (bledy.length > 0) {
    const POKAZ = 20;
    if (bledy.length > POKAZ) bledy.splice(POKAZ, Infinity, `… and ${bledy.length - POKAZ} more problems`);
    throw new Error(bledy.join('\n'));
  }
  ikony.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return new Map(ikony);
}

/**
 * The pictures as files beside the page: the page's table maps each id to the file
 * holding its picture, and ids whose pictures are the same bytes share one file (the
 * first of them by id), so no picture is carried twice.
 * @param {Map<string, string>} ikony id → Base64, as `wczytajIkony` gives it
 * @returns {{spis: [string, string][], pliki: Map<string, Buffer>}} [id, file name without .png], file name → PNG
 */
export function rozlozIkony(ikony) {
  /** @type {Map<string, string>} */
  const wgTresci = new Map();
  /** @type {[string, string][]} */
  const spis = [];
  const pliki = new Map();
  for (const [id, b64] of [...ikony].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0))) {
    const dane = Buffer.from(b64, 'base64');
    const skrot = createHash('sha256').update(dane).digest('hex');
    let plik = wgTresci.get(skrot);
    if (plik === undefined) {
      plik = id;
      wgTresci.set(skrot, plik);
      pliki.set(plik, dane);
    }
    spis.push([id, plik]);
  }
  return { spis, pliki };
}

/**
 * Writes the picture files into `katalog` (the page folder's ikony/): files whose bytes
 * are already there keep their time, and pictures of an earlier build that this one
 * does not have are removed, so nothing stale is packed with the page.
 * @param {Map<string, Buffer>} pliki
 * @param {string} katalog
 */
export function zapiszIkony(pliki, katalog) {
  mkdirSync(katalog, { recursive: true });
  for (const nazwa of readdirSync(katalog)) {
    if (nazwa.endsWith('.png') && !pliki.has(nazwa.slice(0, -4))) unlinkSync(join(katalog, nazwa));
  }
  for (const [plik, dane] of pliki) {
    const cel = join(katalog, `${plik}.png`);
    if (!existsSync(cel) || !readFileSync(cel).equals(dane)) writeFileSync(cel, dane);
  }
}
