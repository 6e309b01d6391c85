// The stored choice of an own sound and the refusals decided before a file is read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DZWIEKI } from '../../page/alarms/sygnal.js';
import {
  wartoscWlasnego, idWlasnego, nazwaZWartosci, powodOdmowy, MAKS_ROZMIAR,
} from '../../page/alarms/wlasne.js';

test('an own sound\'s choice names its id and file name, and no path is taken for one', () => {
  for (const nazwa of ['dzwonek.ogg', 'Mój: kogut (2).mp3', 'wlasny:x.wav', 'a']) {
    const w = wartoscWlasnego('lz9k-4f2a', nazwa);
    assert.equal(idWlasnego(w), 'lz9k-4f2a');
    assert.equal(nazwaZWartosci(w), nazwa);
  }
  for (const sciezka of [...DZWIEKI.map(([s]) => s), '', 'dzwieki/inny.mp3', 'wlasny.mp3', 'dzwieki/wlasny:x/y.mp3', 'wlasny:']) {
    assert.equal(idWlasnego(sciezka), null, sciezka);
  }
  // a missing built-in file and a missing own sound show the same way: by file name
  assert.equal(nazwaZWartosci('dzwieki/inny.mp3'), 'inny.mp3');
});

test('refusals before reading: too many, too large, empty; the limits themselves pass', () => {
  const przypadki = [
    [{ name: 'a.wav', size: 1000 }, 9, null],
    [{ name: 'a.wav', size: MAKS_ROZMIAR }, 0, null],
    [{ name: 'a.wav', size: 1000 }, 10, 'Nie dodano „a.wav”: można mieć najwyżej 10 własnych dźwięków. Usuń któryś z nich, aby dodać nowy.'],
    [{ name: 'b.mp3', size: MAKS_ROZMIAR + 1 }, 0, 'Nie dodano „b.mp3”: plik ma 5,1 MB, a dźwięk może mieć najwyżej 5 MB.'],
    [{ name: 'c.mp3', size: 12_345_678 }, 3, 'Nie dodano „c.mp3”: plik ma 11,8 MB, a dźwięk może mieć najwyżej 5 MB.'],
    [{ name: 'd.ogg', size: 0 }, 0, 'Nie dodano „d.ogg”: plik jest pusty.'],
  ];
  for (const [plik, ile, oczekiwany] of przypadki) assert.equal(powodOdmowy(plik, ile), oczekiwany, JSON.stringify([plik, ile]));
});
