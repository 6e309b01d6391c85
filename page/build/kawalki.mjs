// Big data goes into the page as many small, ASCII-only, non-executed script blocks.
// A webview parser can take time that grows with the square of one element's length,
// and a single non-ASCII character makes a whole script slower to scan; small ASCII
// blocks avoid both, and the page joins them back before parsing.

/** Largest block, in bytes (every byte is ASCII, so characters and bytes agree). */
export const ROZMIAR_BLOKU = 128 * 1024;

/**
 * JSON text with every character outside printable ASCII, and the three that could end
 * or confuse a script element ("<", ">", "&"), written as \u escapes. In JSON these can
 * only stand inside strings, where the escape means the same character.
 * @param {string} json
 */
export function jsonAscii(json) {
  return json.replace(/[^\x20-\x7e]|[<>&]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

/**
 * Cuts a text into pieces of at most `rozmiar` characters. With `separator`, a cut falls
 * just after the last separator inside the limit, so that whole lines stay in one
 * piece where they fit; a line longer than the limit is cut anyway, since the reader
 * joins all pieces before splitting.
 * @param {string} tekst
 * @param {number} [rozmiar]
 * @param {string} [separator]
 * @returns {string[]}
 */
export function pokroj(tekst, rozmiar = ROZMIAR_BLOKU, separator) {
  if (!(rozmiar >= 1)) throw new RangeError('rozmiar bloku musi być dodatni');
  const kawalki = [];
  let i = 0;
  while (i < tekst.length) {
    let k = Math.min(i + rozmiar, tekst.length);
    if (separator && k < tekst.length) {
      const s = tekst.lastIndexOf(separator, k - 1);
      if (s >= i) k = s + 1;
    }
    kawalki.push(tekst.slice(i, k));
    i = k;
  }
  return kawalki;
}

/**
 * The icon table as text, one "id file" line per picture (the picture of an id is
 * ikony/<file>.png). Both are item ids, which hold only ASCII letters, digits and "_",
 * so the text needs no escaping.
 * @param {Iterable<readonly [string, string]>} wpisy
 */
export function tekstIkon(wpisy) {
  const linie = [];
  for (const [id, plik] of wpisy) {
    if (!/^[A-Za-z0-9_]+$/.test(id)) throw new Error(`ikona: niedozwolony identyfikator ${JSON.stringify(id)}`);
    if (!/^[A-Za-z0-9_]+$/.test(plik)) throw new Error(`ikona ${id}: niedozwolona nazwa pliku ${JSON.stringify(plik)}`);
    linie.push(id + ' ' + plik);
  }
  return linie.join('\n');
}

/**
 * Non-executed script blocks carrying `tekst`, all tagged with one name.
 * @param {string} nazwa
 * @param {string} typ MIME type that keeps the browser from running the block
 * @param {string[]} kawalki
 */
export function bloki(nazwa, typ, kawalki) {
  return kawalki.map((k) => `<script type="${typ}" data-blok="${nazwa}">${k}</script>`).join('\n');
}
