// Runs in the page before any page script (bench/webkit.bench.mjs prepends
// `const TRYB = 'start' | 'pelny';` and bench/slad.js). Reports through the runner's
// message channel: the first frame that shows list rows and, in a start run, the start's
// trace; in the full run also unchanged frames and search input to the end of the next
// frame, with every record shown.
/* global TRYB */
(() => {
  const wyslij = (o) => window.webkit.messageHandlers.pomiar.postMessage(typeof o === 'string' ? o : JSON.stringify(o));
  const poKlatce = () => new Promise((r) => requestAnimationFrame(() => {
    const k = new MessageChannel();
    k.port1.onmessage = () => r(performance.now());
    k.port2.postMessage(0);
  }));
  const czekaj = (ms) => new Promise((r) => setTimeout(r, ms));

  // Start-up: the first animation frame whose list holds rows, to the end of its rendering.
  const krok = () => {
    const lista = document.getElementById('lista');
    if (lista && lista.querySelector('.poz')) {
      const k = new MessageChannel();
      k.port1.onmessage = () => {
        wyslij({ typ: 'start', ms: performance.now(), licznik: document.querySelector('.licznik')?.textContent });
        if (TRYB === 'start') {
          // The start's trace (bench/slad.js, run before this) once its two seconds are up.
          const slad = () => {
            if (!window.__slad?.gotowe) {
              setTimeout(slad, 100);
              return;
            }
            wyslij({ typ: 'slad', slad: window.__slad });
            wyslij('koniec');
          };
          slad();
        }
        else if (document.readyState === 'complete') setTimeout(pomiar, 1000);
        else addEventListener('load', () => setTimeout(pomiar, 1000));
      };
      k.port2.postMessage(0);
      return;
    }
    requestAnimationFrame(krok);
  };
  requestAnimationFrame(krok);

  const zmien = (id, wartosc) => {
    const c = document.getElementById(id);
    c.checked = wartosc;
    c.dispatchEvent(new Event('change', { bubbles: true }));
  };

  async function pomiar() {
    try {
      // Worst case for the list: every record may show.
      zmien('tylkoMoje', false);
      zmien('pokazEventy', true);
      await czekaj(300);
      const wiersze = Number(document.querySelector('.licznik').textContent.split(' ')[0]);
      // An unchanged frame: from a frame to the end of the next one, as the Chromium
      // benchmark calibrates.
      const puste = [];
      for (let i = 0; i < 60; i++) {
        const t0 = await new Promise((r) => requestAnimationFrame(() => r(performance.now())));
        puste.push((await poKlatce()) - t0);
      }
      // Typing: each character goes through the editor as a keystroke does, fires the
      // field's input event and redraws the list; then to the end of the next frame.
      const pole = document.getElementById('szukajka');
      pole.focus();
      const proby = [];
      const rysowanie = [];
      const klawisz = async (polecenie, tekst) => {
        const t0 = performance.now();
        document.execCommand(polecenie, false, tekst);
        rysowanie.push(performance.now() - t0);
        proby.push((await poKlatce()) - t0);
        await czekaj(60);
      };
      for (let r = 0; r < 3; r++) {
        for (const s of ['syntetyczna', 'uprawa 0', 'zagroda', 'a', 'drzewo 1']) {
          for (const z of s) await klawisz('insertText', z);
          for (let i = 0; i < s.length; i++) await klawisz('delete');
        }
      }
      if (pole.value !== '') throw new Error(`search field left with "${pole.value}"`);
      wyslij({ typ: 'wyniki', wiersze, puste, proby, rysowanie });
    } catch (e) {
      wyslij({ typ: 'blad', tekst: String(e && e.stack || e) });
    }
    wyslij('koniec');
  }
})();
