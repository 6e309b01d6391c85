// Reads back the data that the build put into the page as small script blocks
// (see page/build/kawalki.mjs): the catalog as JSON, the pictures as "id base64" lines.

/**
 * The blocks' texts joined in document order.
 * @param {string} nazwa
 * @param {ParentNode} [korzen]
 */
export function tekstBlokow(nazwa, korzen = document) {
  const czesci = [];
  for (const el of korzen.querySelectorAll(`script[data-blok="${nazwa}"]`)) czesci.push(el.textContent);
  return czesci.join('');
}

/**
 * The blocks' texts one by one, in document order.
 * @param {string} nazwa
 * @param {ParentNode} [korzen]
 * @returns {Generator<string>}
 */
export function* teksty(nazwa, korzen = document) {
  for (const el of korzen.querySelectorAll(`script[data-blok="${nazwa}"]`)) {
    // One text node is the usual case; reading it directly spares building a copy.
    const t = el.firstChild;
    yield t && t === el.lastChild && t.nodeType === 3 ? /** @type {Text} */ (t).data : el.textContent ?? '';
  }
}

/**
 * [id, base64] pairs of the picture table, from its blocks. The build cuts blocks at
 * line ends, so a line that is split (only a picture longer than a block would be) is
 * joined with the next block's start.
 * @param {Iterable<string>} bloki
 * @returns {Generator<[string, string]>}
 */
export function* wpisyIkonZBlokow(bloki) {
  let reszta = '';
  for (const b of bloki) {
    const tekst = reszta ? reszta + b : b;
    const koniec = tekst.lastIndexOf('\n');
    if (koniec < 0) {
      reszta = tekst;
      continue;
    }
    yield* wpisyIkon(tekst.slice(0, koniec));
    reszta = tekst.slice(koniec + 1);
  }
  if (reszta) yield* wpisyIkon(reszta);
}

/**
 * [id, base64] pairs of the picture table. The values are slices of one big text, so
 * nothing is copied until a picture is actually shown.
 * @param {string} tekst
 * @returns {Generator<[string, string]>}
 */
export function* wpisyIkon(tekst) {
  let i = 0;
  while (i < tekst.length) {
    let k = tekst.indexOf('\n', i);
    if (k < 0) k = tekst.length;
    const s = tekst.indexOf(' ', i);
    if (s > i && s < k) yield [tekst.slice(i, s), tekst.slice(s + 1, k)];
    i = k + 1;
  }
}
