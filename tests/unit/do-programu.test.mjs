// The page's side of the hand-over to the desktop program, as pure functions: the
// schedule it posts within the program's bounds, and the fired list it takes back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  rozkladDlaProgramu, nazwaDlaProgramu, dzwiekDlaProgramu, czytajWystrzelone, oznaczWystrzelone,
  czytajPrzekazanie, oznaczMinione, MAKS_ALARMOW, MAKS_TEKSTU,
} from '../../page/alarms/do-programu.js';

const T = 1_797_000_000_000;

test('the schedule lists the alarms still to fire, earliest first, with the sound and the setting', () => {
  const tekst = rozkladDlaProgramu({
    alarmy: [
      { nazwa: 'Owies', koniec: T + 2000 },
      { nazwa: 'Pszenica', koniec: T + 1000 },
      { nazwa: 'Żyto', koniec: T - 5000, powiadomiono: true },
    ],
    dzwiekAlarmu: 'dzwieki/krowa.mp3',
    dzwonPoZamknieciu: false,
  });
  assert.deepEqual(JSON.parse(tekst), {
    v: 1, typ: 'alarmy', dzwonPoZamknieciu: false, dzwiek: 'krowa.mp3',
    alarmy: [{ nazwa: 'Pszenica', termin: T + 1000 }, { nazwa: 'Owies', termin: T + 2000 }],
  });
});

test('the sound is named as the program knows it; a choice the page cannot play is silence', () => {
  for (const [wybor, nazwa] of [
    ['dzwieki/kogut.mp3', 'kogut.mp3'], ['dzwieki/krowa.mp3', 'krowa.mp3'],
    ['wlasny:abc/moj dzwiek.ogg', 'wlasny'], ['', ''], ['dzwieki/stary.mp3', ''], ['../../etc/passwd', ''],
  ]) assert.equal(dzwiekDlaProgramu(wybor), nazwa, wybor);
});

test('names are cut to 200 UTF-16 units, never inside a pair, and never empty', () => {
  assert.equal(nazwaDlaProgramu(''), 'Alarm');
  assert.equal(nazwaDlaProgramu('a'.repeat(200)), 'a'.repeat(200));
  assert.equal(nazwaDlaProgramu('a'.repeat(250)), 'a'.repeat(200));
  // 199 units then a pair: the pair would be cut in half, so it goes whole.
  assert.equal(nazwaDlaProgramu('a'.repeat(199) + '🌾' + 'b'), 'a'.repeat(199));
});

test('many or long alarms: at most 100, the earliest, and the text within 64 KiB', () => {
  // The widest names the rule for names lets through: 200 units of three UTF-8 bytes.
  const alarmy = Array.from({ length: 150 }, (_, i) => ({ nazwa: '\u20ac'.repeat(200), koniec: T + 150 - i }));
  const tekst = rozkladDlaProgramu({ alarmy, dzwiekAlarmu: '', dzwonPoZamknieciu: true });
  const r = JSON.parse(tekst);
  assert.ok(new TextEncoder().encode(tekst).length <= MAKS_TEKSTU);
  assert.equal(r.alarmy.length, MAKS_ALARMOW);
  assert.equal(r.alarmy[0].termin, T + 1);
  const krotkie = Array.from({ length: 150 }, (_, i) => ({ nazwa: 'x', koniec: T + i }));
  assert.equal(JSON.parse(rozkladDlaProgramu({ alarmy: krotkie, dzwiekAlarmu: '', dzwonPoZamknieciu: true })).alarmy.length, MAKS_ALARMOW);
});

test('names go by the rule for names, and only due times the program takes are sent', () => {
  const alarmy = [
    { nazwa: 'Len \ud83c', koniec: T }, { nazwa: 'a\u0000b\nc', koniec: T + 1 }, { nazwa: '\u0007', koniec: T + 2 },
    { nazwa: 'ułamek', koniec: T + 0.5 }, { nazwa: 'kres', koniec: 8.64e15 }, { nazwa: '\ud83c\udf3e'.repeat(150), koniec: T + 3 },
  ];
  const r = JSON.parse(rozkladDlaProgramu({ alarmy, dzwiekAlarmu: '', dzwonPoZamknieciu: true }));
  assert.deepEqual(r.alarmy.map((/** @type {any} */ a) => a.nazwa), ['Len \ufffd', 'a b c', ' ', '\ud83c\udf3e'.repeat(100)]);
  assert.equal(nazwaDlaProgramu(''), 'Alarm');
});

test('the fired list is taken only when it is one', () => {
  assert.deepEqual(czytajWystrzelone('{"v":1,"wystrzelone":[{"nazwa":"Pszenica","termin":1797000000000}]}'),
    [{ nazwa: 'Pszenica', koniec: T }]);
  assert.deepEqual(czytajWystrzelone('{"v":1,"wystrzelone":[]}'), []);
  for (const zly of ['', '<!doctype html>', '[]', '{"v":2,"wystrzelone":[]}', '{"v":1}',
    '{"v":1,"wystrzelone":[{"nazwa":1,"termin":1}]}', '{"v":1,"wystrzelone":[{"nazwa":"a","termin":1.5}]}',
    '{"v":1,"wystrzelone":[null]}']) assert.equal(czytajWystrzelone(zly), null, zly);
});

test('fired alarms count as fired: marked in the list, gone from the missed note, others untouched', () => {
  const dluga = 'd'.repeat(250);
  const w = {
    alarmy: [
      { nazwa: 'Pszenica', koniec: T },
      { nazwa: 'Pszenica', koniec: T + 60_000 },
      { nazwa: dluga, koniec: T + 1000 },
      { nazwa: '', koniec: T + 2000 },
    ],
    zalegle: [{ nazwa: 'Owies', koniec: T - 7_200_000 }, { nazwa: 'Żyto', koniec: T - 7_200_000 }],
    dzwiekAlarmu: 'x',
  };
  const wynik = oznaczWystrzelone(w, [
    { nazwa: 'Pszenica', koniec: T }, { nazwa: 'd'.repeat(200), koniec: T + 1000 },
    { nazwa: 'Alarm', koniec: T + 2000 }, { nazwa: 'Owies', koniec: T - 7_200_000 },
  ]);
  assert.ok(wynik);
  assert.deepEqual(wynik.alarmy.map((a) => !!a.powiadomiono), [true, false, true, true]);
  assert.deepEqual(wynik.zalegle, [{ nazwa: 'Żyto', koniec: T - 7_200_000 }]);
  assert.equal(wynik.dzwiekAlarmu, 'x');
  assert.equal(w.alarmy[0].powiadomiono, undefined, 'what it was given stays as it was');
  assert.equal(oznaczWystrzelone(w, [{ nazwa: 'Kukurydza', koniec: T }]), null);
});

test('the login setting travels in the schedule only once the program has said what it is', () => {
  const w = { alarmy: [], dzwiekAlarmu: '', dzwonPoZamknieciu: true };
  assert.equal('czuwajOdZalogowania' in JSON.parse(rozkladDlaProgramu(w)), false);
  assert.equal('czuwajOdZalogowania' in JSON.parse(rozkladDlaProgramu({ ...w, czuwajOdZalogowania: null })), false);
  for (const on of [true, false]) {
    assert.equal(JSON.parse(rozkladDlaProgramu({ ...w, czuwajOdZalogowania: on })).czuwajOdZalogowania, on);
  }
});

test('the whole answer: fired, told as missed, and the login setting; an older answer still reads', () => {
  assert.deepEqual(czytajPrzekazanie(
    '{"v":1,"wystrzelone":[],"minione":[{"nazwa":"Surmia","termin":1797000000000}],"odZalogowania":true}'),
  { wystrzelone: [], minione: [{ nazwa: 'Surmia', koniec: T }], odZalogowania: true });
  assert.deepEqual(czytajPrzekazanie('{"v":1,"wystrzelone":[]}'), { wystrzelone: [], minione: [], odZalogowania: null });
  for (const zly of ['{"v":1,"wystrzelone":[],"minione":{}}', '{"v":1,"wystrzelone":[],"minione":[{"nazwa":"a"}]}']) {
    assert.equal(czytajPrzekazanie(zly), null, zly);
  }
  assert.equal(czytajPrzekazanie('{"v":1,"wystrzelone":[],"odZalogowania":"tak"}')?.odZalogowania, null);
});

test('alarms told as missed leave the list for the note, unsignalled; others and fired ones stay', () => {
  const w = {
    alarmy: [
      { nazwa: 'Pszenica', koniec: T - 1_800_000 },
      { nazwa: 'Surmia', koniec: T - 600_000 },
      { nazwa: 'Surmia', koniec: T - 600_000, powiadomiono: true },
      { nazwa: 'Owies', koniec: T + 60_000 },
    ],
    zalegle: [{ nazwa: 'Żyto', koniec: T - 7_200_000 }],
  };
  const wynik = oznaczMinione(w, [{ nazwa: 'Surmia', koniec: T - 600_000 }, { nazwa: 'Pszenica', koniec: T - 1_800_000 }]);
  assert.ok(wynik);
  assert.deepEqual(wynik.alarmy, [w.alarmy[2], w.alarmy[3]]);
  assert.deepEqual(wynik.zalegle, [
    { nazwa: 'Żyto', koniec: T - 7_200_000 }, { nazwa: 'Pszenica', koniec: T - 1_800_000 },
    { nazwa: 'Surmia', koniec: T - 600_000 },
  ]);
  assert.equal(w.alarmy.length, 4, 'what it was given stays as it was');
  assert.equal(oznaczMinione(w, [{ nazwa: 'Kukurydza', koniec: T }]), null);
});
