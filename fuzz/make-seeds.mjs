// Writes the seed corpus of the fuzz targets (committed; run again only when
// the cases below change): node fuzz/make-seeds.mjs
import { brotliCompressSync, constants as z } from 'node:zlib';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { join } from 'node:path';

const here = import.meta.dirname;

// The request handler's own cases: what the page, its sounds and the webview ask
// for, and the spellings that must still find (or not find) a file.
const urls = [
  '', '/', '/index.html', '/index.html?v=2', '/index.html#karta', '/index.html/',
  '/index', '/?a=1#b', '/dzwieki/kogut.mp3', '/dzwieki/krowa.mp3', '/dzwieki/Kogut.mp3',
  '/dzwieki/KROWA.MP3', '/dzwieki/brak.mp3', '/dzwieki%2Fkogut.mp3', '/dzwieki%2fkrowa.mp3',
  '/dzwieki%5Ckogut.mp3', '/dzwieki\\kogut.mp3', '//dzwieki//kogut.mp3', '/./dzwieki/./kogut.mp3',
  '/dzwieki/../dzwieki/kogut.mp3', '/pomoc', '/pomoc/', '/stara', '/zepsuty.html', '/zepsuty',
  '/%C5%BC%C3%B3%C5%82w/plik.txt', '/%FF%FE', '/%C3', '/%E2%82', '/%ED%A0%80', '/%F4%90%80%80',
  '/%', '/%4', '/%zz', '/%%41', '/a%00b', '/\u017c\u00f3\u0142w/plik.txt', '/ikona.png',
  '/dane', '/dane/', '/dane.html', '/?', '/#', '/?#', '/#?x',
  'http://agrolik.localhost/dzwieki/kogut.mp3', 'http://agrolik.localhost', 'http://agrolik.localhost/',
  'http://agrolik.localhost.evil/x', 'http://agrolik.localhost:8080/x', 'agrolik://localhost/index.html',
  'http://127.0.0.1:8080/dzwieki/krowa.mp3', '/' + 'a/'.repeat(200),
  // as in the host unit tests
  '/index.html?profil=2&a=%ZZ', '/dzwieki/krowa.mp3?t=3', '/dzwieki%5ckrowa.mp3', '//dzwieki//./kogut.mp3/',
  '/%64zwieki/kogut%2Emp3', '/DZWIEKI/kogut.mp3', '/dzwieki/owca.mp3', '/dzwieki/', '/../dzwieki/kogut.mp3',
  '/folder', '/folder/', '/dzwieki/kogut.mp3%C0', '/%00', '//', '/.', 'agrolik://localhost.example/dzwieki/kogut.mp3',
  'agrolik://localhostdzwieki/kogut.mp3', 'blob:agrolik://localhost/dzwieki/kogut.mp3', 'http://127.0.0.1:4000/dzwieki/krowa.mp3',
];

// Streams for the look-up: small files like the embedded ones, compressed the
// way the build does (window 22), plus a few already broken by hand.
const plain = {
  page: '<!DOCTYPE html>\n<html lang="pl"><head><meta charset="utf-8"><title>Agrolik 2.0</title></head>'
    + '<body><h1>Wybierz pozycję z katalogu</h1>' + '<p>Żółty groszek · 2127 pozycji</p>'.repeat(40) + '</body></html>\n',
  sound: Buffer.concat([Buffer.from('ID3\x04\x00\x00\x00\x00\x00\x17TSSE', 'latin1'), Buffer.alloc(600, 0x55)]),
  empty: Buffer.alloc(0),
  bytes: Buffer.from(Array.from({ length: 1024 }, (_, i) => (i * 131 + 7) & 0xff)),
};
const brotli = (buf, quality) => brotliCompressSync(buf, {
  params: { [z.BROTLI_PARAM_QUALITY]: quality, [z.BROTLI_PARAM_LGWIN]: 22, [z.BROTLI_PARAM_SIZE_HINT]: buf.length },
});
const streams = [];
for (const [name, buf] of Object.entries(plain)) {
  for (const q of [1, 5, 11]) {
    const s = brotli(Buffer.from(buf), q);
    streams.push(s, s.subarray(0, s.length >> 1), Buffer.concat([s, Buffer.from([0])]));
    if (name === 'page' && q === 11) {
      const flipped = Buffer.from(s);
      flipped[flipped.length >> 2] ^= 0x10;
      streams.push(flipped);
    }
  }
}

// The page's messages to the host: schedules as the page writes them, the names a
// hostile backup carries (markup, a NUL, a line break, direction overrides, half a
// surrogate pair), the bounds on either side, and an own sound.
const schedule = (alarms, extra = {}) => JSON.stringify({
  v: 1, typ: 'alarmy', dzwonPoZamknieciu: true, dzwiek: 'kogut.mp3', alarmy: alarms, ...extra,
});
const due = 1797000000000;
const names = [
  'Pszenica', 'Żółty groszek 🌾', '<span foreground="red" size="xx-large">KONTO ZABLOKOWANE</span>',
  '<b>Len</b> &amp; <a href="http://x">x</a> <img src="file:///etc/passwd">', 'Len\u0000ukryte', 'Len\nDruga linia',
  'Len \u202Eodwrócone', 'a\u2028b\u2029c\u0085d\u061Ce', 'x'.repeat(200), '🌾'.repeat(100),
];
const messages = [
  schedule(names.map((nazwa, i) => ({ nazwa, termin: due + i * 1000 }))),
  schedule([{ nazwa: 'Len', termin: due }], { dzwiek: '' }),
  schedule([{ nazwa: 'Len', termin: 8640000000000000 }], { dzwiek: 'wlasny', dzwonPoZamknieciu: false }),
  schedule(Array.from({ length: 100 }, (_, i) => ({ nazwa: `Alarm ${i}`, termin: due + i }))),
  JSON.stringify({ v: 1, typ: 'dzwiek', dane: Buffer.from('RIFF\0\0\0\0WAVEfmt ').toString('base64') }),
  '{"v":1,"typ":"dzwiek","dane":"QUJD="}', '{"v":2,"typ":"alarmy"}', '[[[[]]]]', '',
];
// JSON.stringify writes a lone surrogate as its escape: the very text the page posts.
const withNames = (...list) => schedule(list.map((nazwa, i) => ({ nazwa, termin: due + i })));
messages.push(
  withNames('Len \ud83c', 'Roslina \udfff', '\ud83c\udf3e', '\udf3e\ud83c', 'a\\ud83c'),
  schedule([{ nazwa: 'Len \ud83c', termin: due }]).replace('\\ud83c', '\\uD83C'),
  schedule([{ nazwa: 'x', termin: due }]).replace('"x"', '"\\ud83"'),
);

// Adds to what is there (inputs kept from earlier findings stay); names are content hashes.
function write(dir, items) {
  mkdirSync(dir, { recursive: true });
  for (const item of items) {
    const buf = Buffer.from(item);
    writeFileSync(join(dir, createHash('sha1').update(buf).digest('hex')), buf);
  }
}
write(join(here, 'corpus/answer'), urls);
write(join(here, 'corpus/brotli'), streams);
write(join(here, 'corpus/message'), messages);
console.log(`${urls.length} URLs, ${streams.length} streams, ${messages.length} messages`);
