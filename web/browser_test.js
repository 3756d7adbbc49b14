// SPDX-License-Identifier: MIT
// The playground in headless Chromium: a copy of the page with
// browser_check.js loaded after its script is opened from file://; the
// check drives the page and leaves its verdict in body's data-check,
// read here over the DevTools protocol (on a pipe: no port, no network).
// Shots of the page at a desktop's and a phone's width, a row of the
// report chosen, go to SHOTS.
// Given a native build's retext and bench_gen, the check also times the
// W1 workload in the page's worker (from the message that starts the run
// to the one that brings its result), and this script times the native
// retext's whole process on it; both figures are printed.
//   node browser_test.js CHROMIUM PLAYGROUND_DIR CHECK_SCRIPT SHOTS [RETEXT BENCH_GEN]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, spawnSync} = require('child_process');

const [chromium, playground, checkScript, shots, retext, benchGen] =
    process.argv.slice(2).map((p) => path.resolve(p));
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-'));
for (const f of fs.readdirSync(playground)) fs.copyFileSync(path.join(playground, f), path.join(dir, f));
fs.copyFileSync(checkScript, path.join(dir, 'browser_check.js'));

// W1's files for the check, and the native run's median wall time of five:
// the whole process, from its start to its end, files read and written.
// The same on an empty text shows how much of that is the start alone.
let nativeW1 = null;
let nativeStart = null;
let w1Script = '';
if (benchGen) {
  const bench = path.join(dir, 'bench');
  fs.mkdirSync(bench);
  if (spawnSync(benchGen, [bench]).status !== 0) throw new Error('bench_gen failed');
  fs.writeFileSync(path.join(bench, 'empty.html'), '');
  const timed = (input) => {
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const start = process.hrtime.bigint();
      spawnSync(retext, ['w1.subs', input, 'out.html'], {cwd: bench});
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return times.sort((x, y) => x - y)[2];
  };
  nativeW1 = timed('text.html');
  nativeStart = timed('empty.html');
  const base64 = (name) => fs.readFileSync(path.join(bench, name)).toString('base64');
  fs.writeFileSync(path.join(dir, 'w1.js'),
                   `const W1 = {subs: '${base64('w1.subs')}', text: '${base64('text.html')}'};\n`);
  w1Script = '\n<script src="w1.js"></script>';
}
const page = fs.readFileSync(path.join(dir, 'playground.html'), 'utf8');
fs.writeFileSync(path.join(dir, 'checked.html'),
                 page.replace('<script src="playground.js"></script>',
                              `$&${w1Script}\n<script src="browser_check.js"></script>`));

const browser = spawn(chromium, ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                                 '--disable-background-networking', '--disable-component-update',
                                 '--disable-sync', '--remote-debugging-pipe',
                                 '--user-data-dir=' + path.join(dir, 'profile'), 'about:blank'],
                      {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
const toBrowser = browser.stdio[3];
let pending = Buffer.alloc(0);
let nextId = 1;
const waiting = new Map();
browser.stdio[4].on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  for (let end; (end = pending.indexOf(0)) >= 0;) {
    const message = JSON.parse(pending.subarray(0, end).toString());
    pending = pending.subarray(end + 1);
    if (message.id && waiting.has(message.id)) {
      waiting.get(message.id)(message);
      waiting.delete(message.id);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({id, method, params, sessionId}) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, (m) => (m.error ? reject(new Error(
      `${method}: ${m.error.message}`)) : resolve(m.result))));
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function open(url) {
  const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
  await send('Page.enable', {}, sessionId);
  await send('Page.navigate', {url}, sessionId);
  return sessionId;
}
async function evaluate(sessionId, expression) {
  const r = await send('Runtime.evaluate', {expression, returnByValue: true}, sessionId);
  return r.result.value;
}

(async () => {
  let verdict;
  let w1Page;
  try {
    const session = await open('file://' + path.join(dir, 'checked.html'));
    for (let i = 0; i < 600; ++i) {
      verdict = await evaluate(session, 'document.body && document.body.dataset.check');
      if (verdict) break;
      await sleep(100);
    }
    w1Page = await evaluate(session, 'document.body.dataset.w1');
    for (const [name, width, height] of [['desktop', 1200, 1000], ['phone', 390, 1600]]) {
      const shot = await open('file://' + path.join(dir, 'playground.html'));
      await send('Emulation.setDeviceMetricsOverride',
                 {width, height, deviceScaleFactor: 1, mobile: name === 'phone'}, shot);
      for (let i = 0; i < 100 && !(await evaluate(shot, 'document.body.dataset.runs')); ++i) {
        await sleep(100);
      }
      // The shot shows a chosen row: its line and what its pair changed.
      await evaluate(shot, "document.querySelector('#report tbody tr:nth-child(2)').click()");
      for (let i = 0; i < 100 && !/^\d+$/.test(await evaluate(shot, 'document.body.dataset.pairShown'));
           ++i) {
        await sleep(100);
      }
      const wide = await evaluate(shot, 'document.documentElement.scrollWidth');
      if (name === 'phone' && wide > width) verdict = `fail: ${wide} pixels wide at a phone's ${width}`;
      const {data} = await send('Page.captureScreenshot', {format: 'png'}, shot);
      fs.writeFileSync(path.join(shots, `playground-${name}.png`), Buffer.from(data, 'base64'));
    }
  } catch (e) {
    verdict = 'fail: ' + e.message;
  }
  console.log(`playground check: ${verdict || 'no verdict'}`);
  if (nativeW1 !== null && w1Page) {
    console.log(`W1: ${w1Page} ms in the page's worker (the run and its messages), ` +
                `${nativeW1.toFixed(1)} ms native (the process; ${nativeStart.toFixed(1)} ms ` +
                `on an empty text) (${(Number(w1Page) / nativeW1).toFixed(2)} times)`);
  }
  const ended = new Promise((r) => browser.on('exit', r));
  browser.kill();
  await ended;
  fs.rmSync(dir, {recursive: true, force: true});
  process.exit(verdict === 'pass' ? 0 : 1);
})();
