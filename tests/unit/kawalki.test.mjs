import { test } from 'node:test';
import assert from 'node:assert/strict';
import { jsonAscii, pokroj, tekstIkon, bloki } from '../../page/build/kawalki.mjs';
import { zlozStrone } from '../../page/build/strona.mjs';
import { wpisyIkon, wpisyIkonZBlokow } from '../../page/bloki.js';

test('catalog JSON made ASCII parses back to the same value', () => {
  const dane = { pozycje: [{ n: 'Żółty groszek – „test” </script><!-- & \u{1F34C}', t: 'uprawy' }] };
  const a = jsonAscii(JSON.stringify(dane));
  assert.match(a, /^[\x20-\x7e]*$/);
  assert.doesNotMatch(a, /[<>&]/);
  assert.deepEqual(JSON.parse(a), dane);
});

test('cutting keeps every piece within the limit and joins back to the text', () => {
  const tekst = Array.from({ length: 500 }, (_, i) => `id${i} ${'A'.repeat(i % 37)}`).join('\n');
  for (const [rozmiar, sep] of [[64, '\n'], [64, undefined], [7, '\n'], [1, undefined], [1e6, '\n']]) {
    const k = pokroj(tekst, rozmiar, sep);
    assert.equal(k.join(''), tekst);
    assert.ok(k.every((x) => x.length >= 1 && x.length <= rozmiar));
  }
  // with a separator, lines that fit are never split
  for (const k of pokroj(tekst, 64, '\n').slice(0, -1)) assert.ok(k.endsWith('\n'));
  assert.deepEqual(pokroj('', 10), []);
});

test('picture table survives the trip through text blocks', () => {
  const pary = [['wheat', 'wheat'], ['chicken', 'chicken'], ['kura', 'chicken'], ['a_B9', 'a_B9']];
  const tekst = tekstIkon(pary);
  assert.deepEqual([...wpisyIkon(pokroj(tekst, 5, '\n').join(''))], pary);
  // block by block, lines longer than a block being cut in the middle
  for (const r of [1, 5, 13, 1000]) assert.deepEqual([...wpisyIkonZBlokow(pokroj(tekst, r, '\n'))], pary, `blocks of ${r}`);
  assert.throws(() => tekstIkon([['zły id', 'AAAA']]), /identyfikator/);
  assert.throws(() => tekstIkon([['ok', '../x']]), /nazwa pliku/);
});

test('assembled page: every script element ASCII-only and small, data as non-executed blocks', () => {
  const katalog = { meta: { klient: 1, katalog: 'x', zrodlo: 'y' }, pozycje: Array.from({ length: 3000 }, (_, i) => ({ n: `Żółw <b>${i}</b>`, t: 'uprawy', f: 'glowna' })) };
  const ikony = Array.from({ length: 40 }, (_, i) => [`ik${i}`, `ik${i % 7}`]);
  const html = zlozStrone({
    szablon: '<head><script>/*@WCZESNY@*/</script><style>/*@STYL@*/</style><style>/*@FONTY@*/</style></head><body>{{ADRES_TWORCY}}<!--@DANE@--><script>/*@SKRYPT@*/</script>',
    styl: 'a{}', fonty: '', katalog, ikony, wczesny: 'let w=1;', skrypt: 'var x="\\u017c";',
  });
  const skrypty = [...html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)];
  assert.ok(skrypty.length > 3);
  for (const [, atr, tresc] of skrypty) {
    assert.match(tresc, /^[\x00-\x7f]*$/);
    assert.ok(tresc.length <= 128 * 1024, `${atr}: ${tresc.length}`);
  }
  const dane = skrypty.filter(([, a]) => a.includes('data-blok="dane"')).map(([, , t]) => t).join('');
  assert.deepEqual(JSON.parse(dane), katalog);
  const ik = skrypty.filter(([, a]) => a.includes('data-blok="ikony"')).map(([, , t]) => t).join('');
  assert.equal([...wpisyIkon(ik)].length, 40);
  assert.ok(html.indexOf('data-blok="dane"') < html.indexOf('<script>var') && html.indexOf('data-blok="ikony"') < html.indexOf('<script>var'),
    'catalog and picture table before the code');
  assert.ok(html.indexOf('<script>let w=1;</script>') < html.indexOf('<style>'), 'the early script before the stylesheet');
  for (const [pole, zly, blad] of [['skrypt', 'x="ż"', /ASCII/], ['skrypt', 'x="</script>"', /script/], ['wczesny', 'x="ż"', /ASCII/], ['wczesny', '/*<!--*/', /script/]]) {
    assert.throws(() => zlozStrone({ szablon: '', styl: '', fonty: '', katalog, ikony, wczesny: '', skrypt: '', [pole]: zly }), blad, `${pole}: ${zly}`);
  }
});

test('blocks are typed so the browser never runs them', () => {
  assert.equal(bloki('dane', 'application/json', ['{}']), '<script type="application/json" data-blok="dane">{}</script>');
});
