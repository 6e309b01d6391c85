// The worker that reads a catalog package (paczka.js) away from the page, so that no
// file, however made, can keep the page from answering. Bundled on its own and carried
// in the page's script as text (see czytnik.js); it gets the picked File and answers with
// progress, then the package or the player's message.

import { czytajPaczke, BladPaczki, zlozIkony } from './paczka.js';

/** @param {any} wiadomosc @param {Transferable[]} [przekaz] */
const wyslij = (wiadomosc, przekaz = []) => /** @type {any} */ (self).postMessage(wiadomosc, przekaz);

self.onmessage = async (/** @type {MessageEvent} */ e) => {
  try {
    const p = await czytajPaczke(e.data, {
      postep: (etap, zrobione, wszystkie) => wyslij({ postep: [etap, zrobione, wszystkie] }),
      // Nothing else runs here, so the work needs no breaks.
      przerwa: async () => {},
    });
    // The pictures go as one Blob: ten thousand arrays cost the page a stall to take in.
    wyslij({
      wynik: {
        nazwa: p.nazwa, tekst: p.tekst, granice: p.granice, ileIkon: p.ileIkon, zlozone: zlozIkony(p.ikony),
        pominiete: p.pominiete, ostrzezenia: p.ostrzezenia, ileOstrzezen: p.ileOstrzezen,
      },
    });
  } catch (blad) {
    wyslij({ blad: blad instanceof BladPaczki ? blad.message : null });
  }
};
wyslij({ gotowy: true });
