// The figures' only rounding: times, Polish numbers, clock times, experience unit.
process.env.TZ = 'Europe/Warsaw';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fmtCzas, fmtLiczba, fmtGodzina, czyCzasZegara, zegarStrefy, etykPD } from '../../page/formatowanie.js';

const NBSP = '\u00a0';

test('fmtCzas: rounding, clamping, whole days before the clock', () => {
  const przypadki = [
    [0, '00:00:00'],
    [59.4, '00:00:59'],
    [59.5, '00:01:00'],
    [1944.0000000000002, '00:32:24'],
    [3600, '01:00:00'],
    [86399, '23:59:59'],
    [86399.6, '1d 00:00:00'],
    [90061, '1d 01:01:01'],
    [1260000, '14d 14:00:00'],
    [-5, '00:00:00'],
    [-0.4, '00:00:00'],
    [NaN, '00:00:00'],
  ];
  for (const [s, oczek] of przypadki) assert.equal(fmtCzas(s), oczek, `fmtCzas(${s})`);
});

test('fmtLiczba: decimal comma, grouping only from five integer digits, exact decimals', () => {
  const przypadki = [
    [[32], '32,0'],
    [[2.25, 2], '2,25'],
    [[1.25, 1], '1,3'],
    [[1234.5, 1], '1234,5'],
    [[9999, 0], '9999'],
    [[12345.678, 2], `12${NBSP}345,68`],
    [[1234567, 0], `1${NBSP}234${NBSP}567`],
    [[-12345, 0], `-12${NBSP}345`],
    [[-1234, 1], '-1234,0'],
    [[5, 0], '5'],
    [[24, 2], '24,00'],
    // a tiny negative figure rounds to zero and must not read "-0,0"
    [[-0.04, 1], '0,0'],
  ];
  for (const [[x, d], oczek] of przypadki) assert.equal(fmtLiczba(x, d), oczek, `fmtLiczba(${x}, ${d})`);
});

test('fmtGodzina: short Polish weekday and 24-hour time in the local zone', () => {
  // 2026-01-05 is a Monday; 23:05:09 UTC is already Tuesday 00:05:09 in Warsaw (CET).
  assert.equal(fmtGodzina(Date.UTC(2026, 0, 5, 23, 5, 9)), 'wt., 00:05:09');
  // Summer time: UTC+2.
  assert.equal(fmtGodzina(Date.UTC(2026, 6, 4, 12, 0, 0)), 'sob., 14:00:00');
  const dni = [];
  for (let i = 0; i < 7; i++) dni.push(fmtGodzina(Date.UTC(2026, 0, 5 + i, 10, 0, 0)).split(',')[0]);
  assert.deepEqual(dni, ['pon.', 'wt.', 'śr.', 'czw.', 'pt.', 'sob.', 'niedz.']);
});

test('fmtGodzina: a time no clock can show gives a text, never an error', () => {
  for (const ms of [1e300, -1e300, 8.64e15 + 1, -8.64e15 - 1, Infinity, -Infinity, NaN, Number.MAX_VALUE]) {
    assert.equal(czyCzasZegara(ms), false, String(ms));
    assert.equal(fmtGodzina(ms), 'poza zakresem zegara', String(ms));
  }
  // the very ends of the range are still times: a Saturday and a Tuesday
  assert.equal(czyCzasZegara(8.64e15), true);
  assert.equal(fmtGodzina(8.64e15), 'sob., 02:00:00');
  assert.equal(fmtGodzina(-8.64e15), 'wt., 01:24:00');
  for (const x of ['1', null, undefined, {}]) assert.equal(czyCzasZegara(x), false, String(x));
});

test('fmtGodzina: a new system zone with the same offset at one instant is still a new zone', () => {
  const zima = Date.UTC(2026, 0, 5, 12, 0, 0);
  const lato = Date.UTC(2026, 6, 4, 12, 0, 0);
  const dawny = zegarStrefy.teraz;
  let t = 1e6;
  zegarStrefy.teraz = () => t;
  try {
    process.env.TZ = 'Europe/Warsaw';
    t += 5000;
    assert.equal(fmtGodzina(zima), 'pon., 13:00:00');
    // Lagos keeps UTC+1 all year: the same offset as Warsaw in winter, one hour less in summer
    process.env.TZ = 'Africa/Lagos';
    t += 5000;
    assert.equal(fmtGodzina(lato), 'sob., 13:00:00');
    assert.equal(fmtGodzina(zima), 'pon., 13:00:00');
    process.env.TZ = 'Europe/Warsaw';
    t += 5000;
    assert.equal(fmtGodzina(lato), 'sob., 14:00:00');
  } finally {
    zegarStrefy.teraz = dawny;
    process.env.TZ = 'Europe/Warsaw';
  }
});

test('etykPD: tropical points on Bahamarama only', () => {
  assert.equal(etykPD({ f: 'bahama' }), 'TPD');
  for (const f of ['glowna', 'mroczna', 'pelnia']) assert.equal(etykPD({ f }), 'PD');
});
