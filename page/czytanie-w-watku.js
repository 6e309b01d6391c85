// A file read by a worker made from code the build puts into the page's script as text
// (a Blob URL, so the page stays one self-contained document). The catalog import and the
// backup both read this way; what differs between them (how the page reads the file
// itself, and the player's messages) is handed in.
//
// A worker that never started (a webview that refuses workers from Blob URLs) falls back
// to reading in the page; one that started and then failed met something in the file (or
// ran out of memory), and that is not tried again.

/**
 * @template T
 * @param {object} o
 * @param {string} o.kod the worker's code; '' where the page was built without it
 * @param {File} o.plik
 * @param {number} o.najdluzejMs a last resort: the worker is ended after this long
 * @param {() => Promise<T>} o.wStronie the same reading in the page itself
 * @param {() => Error} o.zaDlugo the refusal when the worker took too long
 * @param {(blad?: string) => Error} o.nieudany the refusal when the worker failed
 * @param {(wynik: any) => T | Promise<T>} [o.poWyniku] turns the worker's result into the answer
 * @param {(postep: any) => void} [o.naPostep]
 * @returns {Promise<T>}
 */
export function czytajPlikWWatku({ kod, plik, najdluzejMs, wStronie, zaDlugo, nieudany, poWyniku, naPostep }) {
  if (!kod || typeof Worker === 'undefined') return wStronie();
  let url = '';
  /** @type {Worker} */
  let watek;
  try {
    url = URL.createObjectURL(new Blob([kod], { type: 'text/javascript' }));
    watek = new Worker(url);
  } catch {
    if (url) URL.revokeObjectURL(url);
    return wStronie();
  }
  return new Promise((gotowe, odmowa) => {
    let ruszyl = false;
    const zegar = setTimeout(() => {
      koniec();
      odmowa(zaDlugo());
    }, najdluzejMs);
    function koniec() {
      clearTimeout(zegar);
      watek.terminate();
      URL.revokeObjectURL(url);
    }
    watek.onmessage = ({ data }) => {
      if (data.gotowy) { ruszyl = true; return; }
      if (data.postep) { naPostep?.(data.postep); return; }
      koniec();
      if (!data.wynik) { odmowa(nieudany(data.blad)); return; }
      Promise.resolve(poWyniku ? poWyniku(data.wynik) : data.wynik).then(gotowe, odmowa);
    };
    watek.onerror = (e) => {
      e.preventDefault();
      koniec();
      if (!ruszyl) wStronie().then(gotowe, odmowa);
      else odmowa(nieudany());
    };
    watek.postMessage(plik);
  });
}
