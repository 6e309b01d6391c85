// Builds the page: one self-contained build/www/index.html (stylesheet, fonts, catalog,
// the picture table and the bundled script inline) plus dzwieki/*.mp3 and the item
// pictures ikony/*.png beside it, which the host serves from the same table.
//
//   node page/build.mjs [--out DIR]
//   AGROLIK_KATALOG=plik.json AGROLIK_IKONY=katalog/  — another catalog / picture folder
//
// A catalog that breaks the format stops the build with a non-zero status and the
// validator's message (file, record, field, reason).
import { readFileSync, writeFileSync, mkdirSync, readdirSync, copyFileSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import * as esbuild from 'esbuild';
import { wczytajKatalog } from './build/katalog.mjs';
import { wczytajIkony, rozlozIkony, zapiszIkony } from './build/ikony.mjs';
import { regulyFontow, znakiStrony } from './build/fonty.mjs';
import { zlozStrone } from './build/strona.mjs';

const KORZEN = resolve(import.meta.dirname, '..');

function argument(nazwa, domyslnie) {
  const args = process.argv.slice(2);
  const i = args.indexOf(nazwa);
  return i >= 0 && args[i + 1] ? args[i + 1] : domyslnie;
}

/**
 * One script of the page, bundled with what it imports.
 * @param {string} wejscie
 * @param {Record<string, string>} [define] names replaced by the given code
 */
async function spakuj(wejscie, define = {}) {
  const wynik = await esbuild.build({
    entryPoints: [join(KORZEN, wejscie)],
    define,
    bundle: true,
    format: 'iife',
    charset: 'ascii',
    minify: true,
    write: false,
    target: ['chrome105', 'safari15'],
    logLevel: 'silent',
  });
  return wynik.outputFiles[0].text;
}

async function zbuduj() {
  const out = resolve(argument('--out', join(KORZEN, 'build/www')));
  const plikKatalogu = resolve(process.env.AGROLIK_KATALOG || join(KORZEN, 'assets/catalog/katalog.json'));
  const katalogIkon = resolve(process.env.AGROLIK_IKONY || join(KORZEN, 'assets/ikony'));

  const katalog = await wczytajKatalog(plikKatalogu);
  const { spis: ikony, pliki: plikiIkon } = rozlozIkony(await wczytajIkony(katalogIkon));

  const wczesny = await spakuj('page/wczesny.js');
  // The worker that reads an imported catalog package travels inside the page's script
  // as text, and is started from a Blob of it (page/catalog/czytnik.js).
  const watek = await spakuj('page/catalog/watek.js');
  // So does the one that reads a backup file (page/kopia/czytnik-kopii.js).
  const watekKopii = await spakuj('page/kopia/watek-kopii.js');
  const skrypt = await spakuj('page/main.js', {
    'globalThis.__KOD_WATKU_KATALOGU__': JSON.stringify(watek),
    'globalThis.__KOD_WATKU_KOPII__': JSON.stringify(watekKopii),
  });
  const styl = (await esbuild.transform(readFileSync(join(KORZEN, 'page/style.css'), 'utf8'), {
    loader: 'css', minify: true, charset: 'ascii', target: ['chrome105', 'safari15'],
  })).code;

  const html = zlozStrone({
    szablon: readFileSync(join(KORZEN, 'page/index.html'), 'utf8'),
    styl,
    fonty: regulyFontow({ znaki: znakiStrony({ katalog }) }),
    katalog,
    ikony,
    wczesny,
    skrypt,
  });

  mkdirSync(join(out, 'dzwieki'), { recursive: true });
  zapiszIkony(plikiIkon, join(out, 'ikony'));
  const cel = join(out, 'index.html');
  const bajty = Buffer.from(html, 'utf8');
  // Unchanged bytes keep the file's time, so the host's embedding step is not redone.
  if (!existsSync(cel) || !readFileSync(cel).equals(bajty)) writeFileSync(cel, bajty);

  const dzwieki = join(KORZEN, 'assets/dzwieki');
  if (existsSync(dzwieki)) {
    for (const f of readdirSync(dzwieki)) {
      if (!f.endsWith('.mp3')) continue;
      const z = readFileSync(join(dzwieki, f));
      const doc = join(out, 'dzwieki', f);
      if (!existsSync(doc) || !readFileSync(doc).equals(z)) copyFileSync(join(dzwieki, f), doc);
    }
  }
}

try {
  await zbuduj();
} catch (e) {
  process.stderr.write(`page/build.mjs: ${e instanceof Error ? e.message : String(e)}\n`);
  process.exit(1);
}
