// tools/bootstrap on the machines a newcomer brings: a copy of the script in a scratch
// tree, with node, apt, dpkg-query and npm replaced by stand-ins on PATH that log what
// they were asked. Debian 12's own nodejs (18) must stop it at once with one line that
// says what to install and how; an apt source that offers 20 or newer is used; a good
// Node leads on to the Debian packages and `npm ci`, the latter only when the lock changed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const SKRYPT = new URL('../../tools/bootstrap', import.meta.url).pathname;

function stub(dir, name, body) {
  const p = join(dir, name);
  writeFileSync(p, `#!/bin/sh\necho "${name} $*" >> "$STUB_LOG"\n${body}\n`);
  chmodSync(p, 0o755);
}

/** A scratch tree with the script, a two-package list and the stand-ins. */
function drzewo({ node, aptNode, zainstalowane }) {
  const root = mkdtempSync(join(tmpdir(), 'agrolik-bootstrap-'));
  mkdirSync(join(root, 'tools'));
  mkdirSync(join(root, 'stub'));
  copyFileSync(SKRYPT, join(root, 'tools/bootstrap'));
  chmodSync(join(root, 'tools/bootstrap'), 0o755);
  writeFileSync(join(root, 'tools/debian-packages.txt'), '# build\nmake\ngit\n');
  writeFileSync(join(root, 'package-lock.json'), '{"lockfileVersion": 3}\n');
  const s = join(root, 'stub');
  stub(s, 'node', node ? `[ "$1" = --version ] && echo ${node}` : 'exit 127');
  stub(s, 'apt-cache', `[ "$2" = nodejs ] && printf 'nodejs:\\n  Installed: (none)\\n  Candidate: %s\\n' "${aptNode}"; [ "$2" = npm ] && printf '  Candidate: (none)\\n'; true`);
  // What apt-get installs, dpkg-query reports as installed from then on.
  writeFileSync(join(root, 'installed'), zainstalowane.map((p) => `${p}\n`).join(''));
  stub(s, 'apt-get', `[ "$1" = install ] && for a; do echo "$a" >> "${root}/installed"; done; true`);
  stub(s, 'dpkg-query', `grep -qx "$3" "${root}/installed" && printf 'install ok installed' || exit 1`);
  stub(s, 'npm', 'mkdir -p node_modules');
  stub(s, 'id', 'echo 0');
  return root;
}

function uruchom(root) {
  const log = join(root, 'log');
  writeFileSync(log, '');
  const r = spawnSync(join(root, 'tools/bootstrap'), [], {
    encoding: 'utf8',
    env: { PATH: `${join(root, 'stub')}:/usr/bin:/bin`, STUB_LOG: log, HOME: root },
  });
  const wolania = readFileSync(log, 'utf8').split('\n').filter((l) => /^(apt-get|npm) /.test(l));
  return { status: r.status, stderr: r.stderr, stdout: r.stdout, wolania };
}

test('Node older than 20 with only Debian 12 behind it: one line naming what to install and how, nothing installed', () => {
  for (const node of ['v18.20.0', null]) {
    const r = uruchom(drzewo({ node, aptNode: '18.20.4+dfsg-1~deb12u3', zainstalowane: [] }));
    assert.equal(r.status, 1, node ?? 'no node');
    const linie = r.stderr.trim().split('\n');
    assert.equal(linie.length, 1, r.stderr);
    assert.match(linie[0], /Node\.js >= 20 with npm is needed/);
    assert.match(linie[0], node ? /found: v18\.20\.0/ : /found: none/);
    assert.match(linie[0], /deb\.nodesource\.com\/setup_20\.x/);
    assert.match(linie[0], /nodejs\.org tarball/);
    assert.deepEqual(r.wolania, ['apt-get update -qq'], 'only the package lists are read');
  }
});

test('an apt source that offers Node 20 (NodeSource, backports) is installed from, then the rest follows', () => {
  const r = uruchom(drzewo({ node: 'v18.20.0', aptNode: '20.20.2-1nodesource1', zainstalowane: ['make', 'git'] }));
  assert.equal(r.status, 0, r.stderr);
  assert.ok(r.wolania.some((w) => /^apt-get install .*\bnodejs$/.test(w)), r.wolania.join('\n'));
  assert.ok(r.wolania.includes('npm ci --no-audit --no-fund --loglevel=error'));
});

test('a good Node: the missing Debian packages (make, git) are installed, npm ci runs once per lock file', () => {
  const root = drzewo({ node: 'v20.11.1', aptNode: '18.20.4+dfsg-1~deb12u3', zainstalowane: ['git'] });
  const pierwszy = uruchom(root);
  assert.equal(pierwszy.status, 0, pierwszy.stderr);
  assert.deepEqual(pierwszy.wolania, [
    'apt-get update -qq',
    'apt-get install -y -qq --no-install-recommends make',
    'npm ci --no-audit --no-fund --loglevel=error',
  ]);
  assert.ok(existsSync(join(root, 'node_modules/.agrolik-lock.sha256')));
  const drugi = uruchom(root);
  assert.equal(drugi.status, 0, drugi.stderr);
  assert.deepEqual(drugi.wolania, [], 'nothing to do the second time');
});
