// Telling the user that a harvest is ready: the sound, the blinking title and the
// desktop notification. None of these may ever disturb the page: every refusal and
// every error is swallowed.
import { ustawienia } from '../store/wartosci.js';
import { czyWbudowanyDzwiek } from '../store/rekord.js';
import { idWlasnego, blobWlasnego } from './wlasne.js';

/** @typedef {import('../typy.js').Alarm} Alarm */

/** The sounds offered in the settings, [path, label]; paths are relative to the page. */
export const DZWIEKI = [
  ['dzwieki/kogut.mp3', 'Kogut'],
  ['dzwieki/krowa.mp3', 'Krowa'],
];

const GLOSNOSC = 0.8;

/**
 * Media type of a sound file recognised by its first bytes, or '' when the bytes are not
 * a sound we can play. The host answers unknown paths with the page itself, so this is
 * what tells a real sound from that answer.
 * @param {Uint8Array} b
 * @returns {string}
 */
export function rozpoznajDzwiek(b) {
  const ascii = (/** @type {number} */ od, /** @type {number} */ ile) =>
    String.fromCharCode(...b.subarray(od, od + ile));
  if (b.length < 4) return '';
  if (ascii(0, 3) === 'ID3') return 'audio/mpeg';
  // A bare MPEG audio frame: 11 sync bits, a known version and Layer III/II/I.
  if (b[0] === 0xff && (b[1] & 0xe0) === 0xe0 && (b[1] & 0x18) !== 0x08 && (b[1] & 0x06) !== 0) {
    return 'audio/mpeg';
  }
  if (ascii(0, 4) === 'OggS') return 'audio/ogg';
  if (ascii(0, 4) === 'fLaC') return 'audio/flac';
  if (b.length >= 12 && ascii(0, 4) === 'RIFF' && ascii(8, 4) === 'WAVE') return 'audio/wav';
  if (b.length >= 8 && ascii(4, 4) === 'ftyp') return 'audio/mp4';
  return '';
}

/**
 * One audio player for one path. The webview's media stack cannot read the page's own
 * scheme directly, so the file is fetched from the page's origin and played from a blob
 * URL; a sound of the player's own comes from the page's database, also as a blob URL
 * made when it is first needed. The loading runs while the player already exists: a
 * play asked for before the sound has arrived waits for it (several such asks make one
 * play), so the one-player rule holds from the first call on.
 */
class Odtwarzacz {
  /** @param {string} sciezka */
  constructor(sciezka) {
    this.sciezka = sciezka;
    /** @type {HTMLAudioElement|null} */
    this.audio = null;
    this.gotowy = false;
    this.czeka = false;
    this.url = '';
    try {
      this.audio = new Audio();
      this.audio.volume = GLOSNOSC;
    } catch {
      this.audio = null;
      return;
    }
    this.ladowanie = this.zaladuj().catch(() => {});
  }

  async zaladuj() {
    const dzwiek = await this.pobierz();
    if (!dzwiek || !this.audio) return;
    this.url = URL.createObjectURL(dzwiek);
    this.audio.src = this.url;
    this.gotowy = true;
    if (this.czeka) {
      this.czeka = false;
      this.odtworzTeraz();
    }
  }

  /**
   * The sound's bytes: an own sound from the database (checked when it was added), a
   * path from the page's origin. Null when there is nothing playable.
   * @returns {Promise<Blob|null>}
   */
  async pobierz() {
    const id = idWlasnego(this.sciezka);
    if (id !== null) return blobWlasnego(id);
    // Only a file the page carries is fetched: a choice naming anything else (a record
    // edited by hand, an address) plays nothing rather than reach outside the page.
    if (!czyWbudowanyDzwiek(this.sciezka)) return null;
    const odp = await fetch(this.sciezka);
    if (!odp.ok) return null;
    const typNaglowka = (odp.headers.get('content-type') || '').toLowerCase();
    if (typNaglowka.includes('html')) return null;
    const bajty = new Uint8Array(await odp.arrayBuffer());
    const typ = rozpoznajDzwiek(bajty);
    return typ ? new Blob([bajty], { type: typ }) : null;
  }

  /** From the beginning; while the sound is still on its way, as soon as it arrives. */
  zagraj() {
    if (!this.audio) return;
    if (!this.gotowy) {
      this.czeka = true;
      return;
    }
    this.odtworzTeraz();
  }

  odtworzTeraz() {
    const audio = this.audio;
    if (!audio) return;
    try {
      audio.currentTime = 0;
      const obietnica = audio.play();
      if (obietnica && typeof obietnica.catch === 'function') obietnica.catch(() => {});
    } catch {
      // a refused or failed play passes silently
    }
  }

  /** The player is replaced: it plays on to its end, then lets its blob go. */
  porzuc() {
    const audio = this.audio;
    const zwolnij = () => {
      if (this.url) URL.revokeObjectURL(this.url);
      this.url = '';
    };
    if (!audio) return;
    if (!this.gotowy) {
      // still loading: whatever it was asked to play still plays; free it afterwards
      if (this.ladowanie) {
        this.ladowanie.then(() => {
          if (!this.czeka && audio.paused) zwolnij();
          else audio.addEventListener('ended', zwolnij, { once: true });
        });
      }
      return;
    }
    if (audio.paused || audio.ended) zwolnij();
    else {
      audio.addEventListener('ended', zwolnij, { once: true });
      audio.addEventListener('error', zwolnij, { once: true });
    }
  }
}

/** @type {Odtwarzacz|null} the one player in use, made at the first sound */
let audioAlarmu = null;

/** Plays the chosen alarm sound once from its beginning; does nothing with no sound chosen. */
export function zagrajAlarm() {
  try {
    const sciezka = ustawienia.dzwiekAlarmu;
    if (!sciezka) return;
    if (!audioAlarmu || audioAlarmu.sciezka !== sciezka) {
      const stary = audioAlarmu;
      audioAlarmu = new Odtwarzacz(sciezka);
      if (stary) stary.porzuc();
    }
    audioAlarmu.zagraj();
  } catch {
    // no sound facility at all: silence
  }
}

/**
 * A sound that was just removed is not played again by the player made for it: the next
 * call makes a new one, which finds nothing, as for any choice whose file is missing.
 * @param {string} sciezka
 */
export function zapomnijDzwiek(sciezka) {
  if (audioAlarmu && audioAlarmu.sciezka === sciezka) {
    audioAlarmu.porzuc();
    audioAlarmu = null;
  }
}

let tytulOryginalny = '';
/** @type {ReturnType<typeof setInterval>|null} */
let miganieId = null;
let migaCount = 0;

/** Remembers the page title that blinking restores; called once at start-up. */
export function zapamietajTytul() {
  tytulOryginalny = document.title;
}

/** Ends a running blink and puts the normal title back; otherwise leaves the title alone. */
export function stopMiganie() {
  if (miganieId === null) return;
  clearInterval(miganieId);
  miganieId = null;
  document.title = tytulOryginalny;
}

/**
 * Blinks the title with the alarm's name, once a second for 41 ticks. A blink already
 * running keeps its first name and its count.
 * @param {string} nazwa
 */
export function migajTytul(nazwa) {
  if (miganieId !== null) return;
  migaCount = 0;
  miganieId = setInterval(() => {
    document.title = migaCount % 2 === 0 ? '🔔 ' + nazwa + ' — zbieraj!' : tytulOryginalny;
    migaCount += 1;
    if (migaCount > 40) stopMiganie();
  }, 1000);
}

/**
 * Signals one alarm (already marked as fired by the ticker): sound, blink, and a
 * notification when the user has allowed them. Permission is never asked here.
 * @param {Alarm} a
 */
export function odpalAlarm(a) {
  zagrajAlarm();
  migajTytul(a.nazwa);
  try {
    if (typeof Notification !== 'undefined' && Notification.permission === 'granted') {
      new Notification('Agrolik', { body: a.nazwa + ' — gotowe do zbioru!' });
    }
  } catch {
    // notifications unavailable or refused: nothing to show
  }
}
