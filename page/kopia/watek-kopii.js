// The worker that reads a backup file (format.js) away from the page: a file of ten
// sounds of 5 MB is 67 MB of text to decode, parse and check, seconds of one core that
// would otherwise stop the page, and the alarms' ticking with it. Bundled on its own and
// carried in the page's script as text (czytnik-kopii.js); it gets the picked File and answers
// once: the backup, its sounds' bytes handed over rather than copied, or the refusal.

import { czytajKopie, sprawdzRozmiar, BladKopii } from './format.js';

/** @param {any} wiadomosc @param {Transferable[]} [przekaz] */
const wyslij = (wiadomosc, przekaz = []) => /** @type {any} */ (self).postMessage(wiadomosc, przekaz);

self.onmessage = async (/** @type {MessageEvent<File>} */ e) => {
  try {
    sprawdzRozmiar(e.data.size);
    const kopia = czytajKopie(new Uint8Array(await e.data.arrayBuffer()));
    wyslij({ wynik: kopia }, kopia.dzwieki.map((d) => /** @type {ArrayBuffer} */ (d.bajty.buffer)));
  } catch (blad) {
    wyslij({ blad: blad instanceof BladKopii ? blad.message : null });
  }
};
wyslij({ gotowy: true });
