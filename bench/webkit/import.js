// Runs in the page before any page script (bench/import.bench.mjs, through the WebKitGTK
// runner bench/webkit/przebieg.c): once the page is up, hands the settings dialog's file
// input the package served beside the page, as a file chooser would, and reports the time
// from its change event to the end of the first frame showing the new catalog's rows.
(() => {
  const wyslij = (o) => window.webkit.messageHandlers.pomiar.postMessage(typeof o === 'string' ? o : JSON.stringify(o));
  // Whether the page could read the package in a worker, or had to read it itself.
  let watki = 0;
  const Oryginal = window.Worker;
  window.Worker = class extends Oryginal {
    constructor(...a) { super(...a); watki++; }
  };
  async function importuj() {
    try {
      const blob = await (await fetch('paczka.zip')).blob();
      const dt = new DataTransfer();
      dt.items.add(new File([blob], 'paczka.zip', { type: 'application/zip' }));
      const pole = document.getElementById('plikKatalogu');
      pole.files = dt.files;
      const t0 = performance.now();
      pole.dispatchEvent(new Event('change', { bubbles: true }));
      const krok = () => {
        const b = document.querySelector('#lista .poz b');
        if (b && b.textContent.includes('yntetyczn')) {
          const k = new MessageChannel();
          k.port1.onmessage = () => {
            wyslij({ typ: 'import', ms: performance.now() - t0, watki, wynik: document.getElementById('katalogWynik')?.textContent });
            wyslij('koniec');
          };
          k.port2.postMessage(0);
          return;
        }
        const w = document.getElementById('katalogWynik')?.textContent;
        if (w && w.startsWith('Nie wczytano')) { wyslij({ typ: 'blad', tekst: w }); wyslij('koniec'); return; }
        requestAnimationFrame(krok);
      };
      requestAnimationFrame(krok);
    } catch (e) {
      wyslij({ typ: 'blad', tekst: String(e) });
      wyslij('koniec');
    }
  }
  addEventListener('load', () => setTimeout(importuj, 1000));
})();
