import { test } from 'node:test';
import assert from 'node:assert/strict';
import ICAL from 'ical.js';
import { tekstIcs, stempel, escapujTekst, zawinLinie, nazwaPlikuIcs } from '../../page/alarms/ical.js';
import { czyStempel } from '../../page/formatowanie.js';

const oktety = (/** @type {string} */ s) => Buffer.byteLength(s, 'utf8');

test('file of a 19-hour item exported at 12:00:00.400 UTC', () => {
  const teraz = Date.UTC(2026, 9, 27, 12, 0, 0, 400);
  const t = tekstIcs({ teraz, czas: 19 * 3600, nazwa: 'Albicja jedwabista', pd: 12.5, pola: 1 });
  assert.equal(
    t,
    [
      'BEGIN:VCALENDAR',
      'VERSION:2.0',
      'PRODID:-//Agrolik 2.0//PL',
      'BEGIN:VEVENT',
      'UID:1793102400400@agrolik',
      'DTSTAMP:20261027T120000Z',
      'DTSTART:20261028T070000Z',
      'DTEND:20261028T070500Z',
      'SUMMARY:Farmerama — zbiór: Albicja jedwabista',
      'DESCRIPTION:12\\,50 PD\\, 1 szt.',
      'END:VEVENT',
      'END:VCALENDAR',
    ].join('\r\n'),
  );
});

test('stamps: UTC, zero-padded, milliseconds cut off (never rounded up)', () => {
  const cases = [
    [Date.UTC(2026, 0, 2, 7, 5, 9, 999), '20260102T070509Z'],
    [Date.UTC(2026, 11, 31, 23, 59, 59, 999), '20261231T235959Z'],
    [Date.UTC(999, 0, 1, 0, 0, 0), '999' + '0101T000000Z'],
  ];
  for (const [ms, oczekiwany] of cases) assert.equal(stempel(/** @type {number} */ (ms)), oczekiwany);
});

test('a time no date can hold still gives a stamp a calendar reads; czyStempel tells the times that fit', () => {
  const cases = [
    [NaN, '10000101T000000Z'],
    [1e300, '99991231T235959Z'],
    [Infinity, '99991231T235959Z'],
    [-Infinity, '10000101T000000Z'],
  ];
  for (const [ms, oczekiwany] of cases) assert.equal(stempel(/** @type {number} */ (ms)), oczekiwany, String(ms));
  const pasuja = [
    [Date.UTC(9999, 11, 31, 23, 59, 59, 999), true],
    [Date.UTC(10000, 0, 1), false], // a five-digit year: a parser reads it as something else or not at all
    [Date.UTC(1000, 0, 1), true],
    [Date.UTC(999, 11, 31), false],
    [NaN, false],
    [8.64e15, false],
  ];
  for (const [ms, tak] of pasuja) assert.equal(czyStempel(ms), tak, String(ms));
});

test('the 1-second floor of the calculation starts the event a second after export', () => {
  const teraz = Date.UTC(2026, 5, 1, 10, 0, 0, 0);
  const t = tekstIcs({ teraz, czas: 1, nazwa: 'Pasza', pd: 0, pola: 3 });
  assert.match(t, /\r\nDTSTART:20260601T100001Z\r\nDTEND:20260601T100501Z\r\n/);
  assert.match(t, /\r\nDESCRIPTION:0\\,00 PD\\, 3 szt\.\r\n/);
  assert.ok(!t.endsWith('\r\n'));
});

test('TEXT escaping of backslash, semicolon, comma and line breaks', () => {
  assert.equal(escapujTekst('a\\b;c,d\ne\r\nf\rg'), 'a\\\\b\\;c\\,d\\ne\\nf\\ng');
  assert.equal(escapujTekst('tab\tok\u0007bell'), 'tab\tokbell');
});

test('folding keeps physical lines within 75 octets and never splits a UTF-8 character', () => {
  const krotka = 'SUMMARY:' + 'x'.repeat(67);
  assert.equal(oktety(krotka), 75);
  assert.equal(zawinLinie(krotka), krotka);
  for (const linia of [
    'SUMMARY:' + 'ż'.repeat(80),
    'SUMMARY:' + 'a'.repeat(66) + 'ąę€🐄'.repeat(20),
    'DESCRIPTION:' + 'x'.repeat(200),
  ]) {
    const fizyczne = zawinLinie(linia).split('\r\n');
    assert.ok(fizyczne.length > 1);
    fizyczne.forEach((f, i) => {
      assert.ok(oktety(f) <= 75, `line ${i} has ${oktety(f)} octets`);
      if (i > 0) assert.equal(f[0], ' ');
      // each piece must decode on its own: no replacement characters from a cut sequence
      assert.equal(Buffer.from(f, 'utf8').toString('utf8'), f);
      assert.ok(!/[\ud800-\udbff]$/.test(f), 'surrogate pair split');
    });
    assert.equal(fizyczne.map((f, i) => (i ? f.slice(1) : f)).join(''), linia);
  }
});

test('a parser reads back the unescaped summary and description, and the times', () => {
  const teraz = Date.UTC(2026, 2, 3, 4, 5, 6, 7);
  const nazwa = 'Dziwna; nazwa, z \\ i\nnową linią ' + 'ćma'.repeat(30);
  const t = tekstIcs({ teraz, czas: 3723.9, nazwa, pd: 1234.567, pola: 2 });
  const wyd = new ICAL.Event(new ICAL.Component(ICAL.parse(t)).getFirstSubcomponent('vevent'));
  assert.equal(wyd.summary, 'Farmerama — zbiór: ' + nazwa);
  assert.equal(wyd.description, '1234,57 PD, 2 szt.');
  assert.equal(wyd.startDate.toJSDate().getTime(), Date.UTC(2026, 2, 3, 5, 7, 9));
  assert.equal(wyd.endDate.toJSDate().getTime(), Date.UTC(2026, 2, 3, 5, 12, 9));
  assert.equal(wyd.uid, String(teraz) + '@agrolik');
});

test('file names', () => {
  const cases = [
    ['Albicja jedwabista', 'zbior-albicja-jedwabista.ics'],
    ['Afelandra stercząca', 'zbior-afelandra-stercz-ca.ics'],
    ['Śliwki mombin', 'zbior--liwki-mombin.ics'],
    ['Róża (XL) 2', 'zbior-r-a-xl-2.ics'],
    ['Krowa 🐄', 'zbior-krowa-.ics'],
  ];
  for (const [n, plik] of cases) assert.equal(nazwaPlikuIcs(n), plik);
});
