// The worker that reads a catalog package (paczka.js) away from the page, so that no
// file, however made, can keep the page from answering. Bundled on its own and carried
// in the page's script as text (see czytnik.js); it gets the picked File and answers with
// progress, then the package or the player's message.

import { czytajPaczke, BladPaczki } from './paczka.js';

/** @param {any} wiadomosc @param {Transferable[]} [przekaz] */
const wyslij = (wiadomosc, przekaz = []) => /** @type {any} */ (self).postMessage(wiadomosc, przekaz);

self.onmessage = async (/** @type {MessageEvent} */ e) => {
  try {
    const p = await czytajPaczke(e.data, {
      postep: (etap, zrobione, wszystkie) => wyslij({ postep: [etap, zrobione, wszystkie] }),
      // Nothing else runs here, so the work needs no breaks.
      przerwa: async () => {},
    });
    const ikony = [...p.ikony];
    wyslij({
      wynik: { nazwa: p.nazwa, tekst: p.tekst, ikony, pominiete: p.pominiete, ostrzezenia: p.ostrzezenia, ileOstrzezen: p.ileOstrzezen },
    }, ikony.map(([, b]) => b.buffer));
  } catch (blad) {
    wyslij({ blad: blad instanceof BladPaczki ? blad.message : null });
  }
};
wyslij({ gotowy: true });
