// Exports: zakodujPng(szer, wys, rgba) — a PNG of 8-bit RGBA from raw pixels, in plain node (zlib).
import { deflateSync } from 'node:zlib';

const TABELA_CRC = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

/** @param {Buffer} b */
function crc32(b) {
  let c = 0xffffffff;
  for (let i = 0; i < b.length; i++) c = TABELA_CRC[(c ^ b[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/**
 * @param {string} typ
 * @param {Buffer} dane
 */
function kawalek(typ, dane) {
  const b = Buffer.alloc(12 + dane.length);
  b.writeUInt32BE(dane.length, 0);
  b.write(typ, 4, 'latin1');
  dane.copy(b, 8);
  b.writeUInt32BE(crc32(b.subarray(4, 8 + dane.length)), 8 + dane.length);
  return b;
}

/**
 * @param {number} szer
 * @param {number} wys
 * @param {Uint8Array} rgba szer × wys × 4 bytes, rows top to bottom
 * @returns {Buffer}
 */
export function zakodujPng(szer, wys, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(szer, 0);
  ihdr.writeUInt32BE(wys, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  const surowe = Buffer.alloc((szer * 4 + 1) * wys);
  for (let y = 0; y < wys; y++) {
    surowe[y * (szer * 4 + 1)] = 0; // no filter
    Buffer.from(rgba.buffer, rgba.byteOffset + y * szer * 4, szer * 4).copy(surowe, y * (szer * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    kawalek('IHDR', ihdr),
    kawalek('IDAT', deflateSync(surowe, { level: 9 })),
    kawalek('IEND', Buffer.alloc(0)),
  ]);
}
