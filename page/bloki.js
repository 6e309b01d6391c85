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
