// The display capture the TV's reader tests run (wall/tools/capture-display.mjs) still plays every game.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempDir } from '../helpers.js';
import { capture } from '../../tools/capture-display.mjs';

test('capture: every game writes display bodies with an index', async (t) => {
  const dir = tempDir('tavro-capture-');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const index = await capture(dir);
  assert.deepEqual([...new Set(index.map((e) => e.kind))].sort(), ['', 'boxes', 'horserace', 'raffle', 'touch', 'wheel']);
  for (const e of index) {
    const body = JSON.parse(fs.readFileSync(path.join(dir, e.file), 'utf8'));
    assert.equal(body.gameKind ?? '', e.kind, e.file);
    if (e.kind) assert.equal(body.gamePhase, e.phase, e.file);
  }
});
