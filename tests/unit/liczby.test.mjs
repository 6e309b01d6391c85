// Typed numbers: a decimal comma and a decimal point alike, nothing else taken for a number.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { czytajLiczbe, liczbaDoPola } from '../../page/liczby.js';

test('czytajLiczbe: comma and point give the same number, never another magnitude', () => {
  const przypadki = [
    ['2,5', 2.5], ['2.5', 2.5], [' 2,5 ', 2.5], ['0,1', 0.1], [',5', 0.5], ['.5', 0.5],
    ['2,', 2], ['2.', 2], ['7', 7], ['007', 7], ['-3', -3], ['\u22123,5', -3.5], ['+4', 4],
    ['123456', 123456], ['12 345', 12345], ['12\u00a0345,5', 12345.5], ['1\u202f000\u202f000', 1e6],
    ['0', 0], ['-0,0', -0],
  ];
  for (const [tekst, x] of przypadki) assert.equal(czytajLiczbe(tekst), x, JSON.stringify(tekst));
});

test('czytajLiczbe: an empty field is null, anything else that is not one number is NaN', () => {
  for (const pusty of ['', '   ', '\u00a0']) assert.equal(czytajLiczbe(pusty), null, JSON.stringify(pusty));
  for (const zly of ['abc', '2,5,1', '2.5.1', '1,2.3', '2 5', '12 34', '1e3', '0x10', 'Infinity', '-', ',', '.',
    '2,5 szt.', '--1', '1-', '9'.repeat(400), 'NaN']) {
    assert.ok(Number.isNaN(czytajLiczbe(zly)), JSON.stringify(zly));
  }
});

test('liczbaDoPola: what a field shows reads back as the same number', () => {
  const przypadki = [[2.5, '2,5'], [7, '7'], [-3.25, '-3,25'], [123456, '123456'], [0.1 + 0.2, '0,30000000000000004'],
    [1e21, '1000000000000000000000'], [1e-7, '0,0000001'], [NaN, ''], [Infinity, '']];
  for (const [x, tekst] of przypadki) {
    assert.equal(liczbaDoPola(x), tekst, String(x));
    if (tekst) assert.equal(czytajLiczbe(tekst), x, tekst);
  }
});
