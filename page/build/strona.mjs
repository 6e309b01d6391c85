// Assembles index.html from the skeleton, the stylesheet, the fonts, the data blocks
// and the two bundled scripts: a small one at the top of the head that begins what must
// not wait for the parser (reading an imported catalog), and the page's own.
import * as STALE from '../stale.js';
import { jsonAscii, pokroj, tekstIkon, bloki, ROZMIAR_BLOKU } from './kawalki.mjs';

/** @param {string} s */
function html(s) {
  return s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/**
 * Every script element of the page is ASCII and holds nothing that could end it early;
 * the code stays one element, so it must stay lean.
 * @param {string} skrypt
 */
function sprawdzSkrypt(skrypt) {
  if (/[^\x00-\x7f]/.test(skrypt)) throw new Error('skrypt strony zawiera znaki spoza ASCII');
  if (/<\/script|<!--/i.test(skrypt)) throw new Error('skrypt strony zawiera "</script" lub "<!--"');
}

/**
 * `ikony`: the picture table, [id, file] pairs: the picture of an id is ikony/<file>.png
 * beside the page.
 * @param {{szablon: string, styl: string, fonty: string, katalog: object, ikony: Iterable<[string, string]>, wczesny: string, skrypt: string}} o
 */
export function zlozStrone(o) {
  sprawdzSkrypt(o.wczesny);
  sprawdzSkrypt(o.skrypt);
  if (/<\/style/i.test(o.styl + o.fonty)) throw new Error('arkusz stylów zawiera "</style"');
  const dane = bloki('dane', 'application/json', pokroj(jsonAscii(JSON.stringify(o.katalog)), ROZMIAR_BLOKU));
  const ikony = bloki('ikony', 'text/plain', pokroj(tekstIkon(o.ikony), ROZMIAR_BLOKU, '\n'));
  let wynik = o.szablon.replace(/\{\{([A-Z_]+)\}\}/g, (_, k) => {
    if (!(k in STALE)) throw new Error(`szablon strony: nieznana stała ${k}`);
    return html(String(STALE[k]));
  });
  // Function replacers: the inserted texts may hold "$" sequences.
  const wstaw = (znacznik, tresc) => {
    if (!wynik.includes(znacznik)) throw new Error(`szablon strony: brak znacznika ${znacznik}`);
    wynik = wynik.replace(znacznik, () => tresc);
  };
  wstaw('/*@WCZESNY@*/', o.wczesny.trim());
  wstaw('/*@STYL@*/', o.styl.trim());
  wstaw('/*@FONTY@*/', o.fonty);
  // The picture table is small (the pictures are files of their own), so it stands
  // with the catalog before the script and the first list is drawn with pictures.
  wstaw('<!--@DANE@-->', ikony ? `${dane}\n${ikony}` : dane);
  wstaw('/*@SKRYPT@*/', o.skrypt.trim());
  return wynik;
}
