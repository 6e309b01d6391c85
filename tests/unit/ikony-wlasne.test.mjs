// Pictures of an imported catalog: object URLs made as rows are drawn, a bounded number
// of them alive, all released when the catalog changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { ustawIkony, ustawIkonyWlasne, urlIkony } from '../../page/catalog/ikony.js';

const zywy = (url) => resolveObjectURL(url) !== undefined;

test('one URL per picture in use, the least recently drawn released past a few hundred, all released on a switch', () => {
  const bloby = new Map(Array.from({ length: 2000 }, (_, i) => [`id_${i}`, new Blob([new Uint8Array([i & 255])], { type: 'image/png' })]));
  ustawIkonyWlasne(bloby);
  const pierwszy = urlIkony({ id: 'id_0' });
  assert.match(pierwszy, /^blob:/);
  assert.equal(urlIkony({ id: 'id_0' }), pierwszy, 'a redraw of the same row reuses its URL');
  assert.equal(urlIkony({ id: 'brak_takiego' }), '');
  assert.equal(urlIkony({ id: null }), '');

  const urle = [];
  for (let i = 1; i < 2000; i++) {
    urle.push(urlIkony({ id: `id_${i}` }));
    // The rows in view are drawn again and again while the list scrolls on.
    if (i % 50 === 0) urlIkony({ id: 'id_0' });
  }
  const zywe = urle.filter(zywy).length;
  assert.ok(zywe > 100 && zywe <= 300, `${zywe} URLs alive`);
  assert.ok(zywy(pierwszy), 'a picture drawn recently keeps its URL');
  assert.ok(!zywy(urle[0]), 'one not drawn for long is released');

  ustawIkony([['wheat', 'wheat']]);
  assert.ok(!zywy(pierwszy) && urle.every((u) => !zywy(u)), 'switching catalogs releases every URL');
  assert.equal(urlIkony({ id: 'wheat' }), 'ikony/wheat.png');
  assert.equal(urlIkony({ id: 'id_5' }), '');
});
