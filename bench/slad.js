// Runs in the page before any page script, in Chromium (an init script) and in WebKitGTK
// (prepended to bench/webkit/pomiar.js): a trace of what the start does, seen from the
// page's own calls, the same in both engines. It notes when the database is opened and
// used, when the program's fired list is asked for, when sounds and workers are made,
// how long local storage and JSON parsing take before the first frame with list rows,
// and, for two seconds after that frame, in how many frames the list changed again
// (a second visible redraw). Everything lands in `window.__slad`; the first frame with
// rows is also a user-timing mark, which cuts Chromium's own trace.
(() => {
  const teraz = () => performance.now();
  const S = {
    zdarzenia: [],
    json: { n: 0, ms: 0, max: 0 },
    magazyn: { n: 0, ms: 0 },
    skrypty: [],
    pierwsze: null,
    poKlatce: null,
    przerysowania: 0,
    gotowe: false,
    licznik: null,
  };
  window.__slad = S;
  const zanotuj = (co, szczegol = '') => S.zdarzenia.push({ co, t: teraz(), szczegol: String(szczegol).slice(0, 80) });

  /** Wraps a method: notes each call, and with `mierz` adds its time up before the first rows. */
  const owin = (obj, nazwa, co, { opis, mierz } = {}) => {
    const oryginal = obj && obj[nazwa];
    if (typeof oryginal !== 'function') return;
    obj[nazwa] = function (...a) {
      if (!mierz) zanotuj(co, opis ? opis(a) : '');
      const t0 = teraz();
      try {
        return oryginal.apply(this, a);
      } finally {
        if (mierz && S.pierwsze === null) {
          const d = teraz() - t0;
          mierz.n++;
          mierz.ms += d;
          if ('max' in mierz) mierz.max = Math.max(mierz.max, d);
        }
      }
    };
  };

  owin(JSON, 'parse', 'JSON.parse', { mierz: S.json });
  if (typeof Storage !== 'undefined') {
    owin(Storage.prototype, 'getItem', 'localStorage', { mierz: S.magazyn });
    owin(Storage.prototype, 'setItem', 'localStorage', { mierz: S.magazyn });
  }
  if (typeof IDBFactory !== 'undefined') owin(IDBFactory.prototype, 'open', 'IndexedDB: open', { opis: (a) => a[0] });
  if (typeof IDBDatabase !== 'undefined') {
    owin(IDBDatabase.prototype, 'transaction', 'IndexedDB: transaction', { opis: (a) => [].concat(a[0]).join(',') });
  }
  owin(window, 'fetch', 'fetch', { opis: (a) => (typeof a[0] === 'string' ? a[0] : a[0]?.url) });
  if (typeof HTMLMediaElement !== 'undefined') {
    owin(HTMLMediaElement.prototype, 'load', 'sound: load');
    owin(HTMLMediaElement.prototype, 'play', 'sound: play');
  }
  if (typeof window.Audio === 'function') {
    const Audio = window.Audio;
    window.Audio = function (...a) {
      zanotuj('sound: new Audio', a[0] ?? '');
      return new Audio(...a);
    };
  }
  if (typeof window.Worker === 'function') {
    const Worker = window.Worker;
    window.Worker = class extends Worker {
      constructor(...a) {
        zanotuj('worker started');
        super(...a);
      }
    };
  }
  owin(URL, 'createObjectURL', 'blob URL', { opis: (a) => a[0]?.type ?? '' });

  // Every script element and how much text it holds, as the parser reaches it (the
  // page's own blocks of data and code kept as text count apart from what is run).
  new MutationObserver((zmiany) => {
    for (const z of zmiany) {
      for (const w of z.addedNodes) {
        if (w.nodeName === 'SCRIPT') {
          S.skrypty.push({ t: teraz(), typ: w.type || 'text/javascript', znaki: (w.textContent || '').length, id: w.id || '' });
        }
      }
    }
  }).observe(document, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', () => zanotuj('DOMContentLoaded'));

  let zmienionaLista = false;
  const obserwujListe = (lista) => {
    new MutationObserver(() => { zmienionaLista = true; }).observe(lista, { childList: true, subtree: true, characterData: true });
    const koniec = S.pierwsze + 2000;
    const klatka = () => {
      if (zmienionaLista) S.przerysowania++;
      zmienionaLista = false;
      if (teraz() < koniec) requestAnimationFrame(klatka);
      else S.gotowe = true;
    };
    requestAnimationFrame(klatka);
  };

  // The first animation frame whose list holds rows, and the end of its rendering.
  const krok = () => {
    const lista = document.getElementById('lista');
    if (lista && lista.querySelector('.poz')) {
      S.pierwsze = teraz();
      S.licznik = document.querySelector('.licznik')?.textContent ?? null;
      const k = new MessageChannel();
      k.port1.onmessage = () => {
        S.poKlatce = teraz();
        try {
          performance.mark('agrolik-pierwsze-wiersze');
        } catch {
          // an engine without user timing: the page's own times stand
        }
        obserwujListe(lista);
      };
      k.port2.postMessage(0);
      return;
    }
    requestAnimationFrame(krok);
  };
  requestAnimationFrame(krok);
})();
