// SPDX-License-Identifier: MIT
// runRetext against the native retext, byte for byte: exit code, standard
// output and output file (or its absence), on the bundled examples, the
// benchmark workloads W1 to W3 and the corpora of the fuzz targets of
// retext and of the pair compiler; each also with the engine's rows of
// the pairs asked for, which change nothing and match -V's report.
//   node compare_test.js ENGINE RETEXT BENCH_GEN SOURCE_DIR
// Both run in the C.UTF-8 locale under the same file names ("subs",
// "input", "output"), so that their messages may be equal. An input of
// retext's fuzz target is cut as the target cuts it ("@@@@": the
// arguments, then the substitutions file and the input), one of the pair
// compiler's after its first byte (the substitutions file, then the
// text). A run that the native run does not finish within its limit (a
// rewind for ever) is left out of the comparison.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');

const [engineFile, retext, benchGen, source] = process.argv.slice(2).map((p) => path.resolve(p));
const engine = require(engineFile);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'retext-web-'));
const env = Object.assign({}, process.env, {LC_ALL: 'C.UTF-8'});

// A native run past this is left out: a rewind for ever, or one that
// goes on for hundreds of thousands of pairs, which the engine in node
// would take many times as long to repeat.
const kLimitMs = 1000;

// The native run's three results, or null when it ran past its limit.
function native(subs, input, mode) {
  fs.writeFileSync(path.join(scratch, 'subs'), subs);
  fs.writeFileSync(path.join(scratch, 'input'), input);
  fs.rmSync(path.join(scratch, 'output'), {force: true});
  const args = ['subs', 'input', 'output'].concat(mode ? [mode] : []);
  const r = spawnSync(retext, args, {cwd: scratch, env, timeout: kLimitMs, maxBuffer: 1 << 26});
  if (r.error || r.status === null) return null;
  const out = path.join(scratch, 'output');
  return {exit: r.status, stdout: r.stdout, output: fs.existsSync(out) ? fs.readFileSync(out) : null};
}

function same(a, b) {
  if (a === null || b === null) return a === b;
  return Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}

let compared = 0;
let skipped = 0;
const failures = [];
// The differences of one engine run from the native one.
function differences(got, want) {
  const wrong = [];
  if (got.exit !== want.exit) wrong.push(`exit ${got.exit}, native ${want.exit}`);
  if (!same(got.stdout, want.stdout)) {
    wrong.push(`stdout ${JSON.stringify(Buffer.from(got.stdout).toString('latin1').slice(0, 300))}` +
               `, native ${JSON.stringify(want.stdout.toString('latin1').slice(0, 300))}`);
  }
  if (!same(got.output, want.output)) {
    wrong.push(`output ${got.output ? got.output.length + ' bytes' : 'none'}, native ` +
               `${want.output ? want.output.length + ' bytes' : 'none'}`);
  }
  return wrong;
}

// The counts of -V's report, one [found, changed] a pair.
function reportCounts(stdout) {
  const counts = [];
  const line = /^   found: *(-?\d+)   changed: *(-?\d+)   substitution:/gm;
  for (let m; (m = line.exec(Buffer.from(stdout).toString('latin1')));) {
    counts.push([Number(m[1]), Number(m[2])]);
  }
  return counts;
}

// Each input runs twice in the engine: as the command, and with its rows
// of the pairs asked for, which must change none of the three results
// and, under -V, hold one row a pair of the report with its counts.
// False when the native run is left out.
function compare(name, subs, input, mode) {
  const want = native(subs, input, mode);
  if (want === null) {
    ++skipped;
    return false;
  }
  ++compared;
  const wrong = differences(engine.runRetext(subs, input, mode), want);
  const watched = engine.runRetext(subs, input, mode, {pairs: true});
  wrong.push(...differences(watched, want).map((d) => `with rows: ${d}`));
  if (mode === '-V') {
    const rows = JSON.stringify(watched.pairs.map((row) => [row.found, row.changed]));
    const report = JSON.stringify(reportCounts(want.stdout));
    if (rows !== report) wrong.push(`rows ${rows.slice(0, 200)}, report ${report.slice(0, 200)}`);
  }
  if (wrong.length) failures.push(`${name} ${mode || '(no flag)'}: ${wrong.join('; ')}`);
  return true;
}

const read = (...p) => fs.readFileSync(path.join(source, ...p));
const modes = ['', '-v', '-V'];
for (const mode of modes) {
  compare('fix.subs on page.html', read('examples', 'fix.subs'), read('examples', 'page.html'), mode);
  for (const page of ['node1.html', 'node2.html', 'node3.html']) {
    compare(`retitle.subs on ${page}`, read('examples', 'document', 'retitle.subs'),
            read('examples', 'document', page), mode);
  }
}

const bench = path.join(scratch, 'bench');
fs.mkdirSync(bench);
const gen = spawnSync(benchGen, [bench]);
if (gen.status !== 0) {
  console.log(`bench_gen failed: ${gen.stdout}${gen.stderr}`);
  process.exit(1);
}
const text = fs.readFileSync(path.join(bench, 'text.html'));
for (const w of ['w1', 'w2', 'w3']) {
  for (const mode of modes) compare(w, fs.readFileSync(path.join(bench, `${w}.subs`)), text, mode);
}

// One original of each way of searching, alone in its substitutions file,
// on a text long enough for the vector scans: every byte value in a
// scrambled order, then markup in which each original occurs. A start that
// a scan skips and should not shows as a count or an output that differs.
const scanned = [];
for (let n = 0, x = 12345; n < 3000; ++n) {
  x = (Math.imul(x, 1103515245) + 12345) >>> 0;
  scanned.push((x >>> 16) & 0xff);
}
let markup = '';
for (let n = 0; n < 40; ++n) {
  markup += `<p class="c${n * 37}">Word${n} and more words , a boat (${n} of 40), 12,345 or ` +
            `3.5%;  x${n % 7} &amp;nbsp; Zq xy <Br/> \u00e9t\u00e9 \u00fc\u0080</p>\n`;
}
const scanText = Buffer.concat([Buffer.from(scanned), Buffer.from(markup, 'latin1')]);
const searches = ['&amp;', 'an', '\\-WORD', '\\5\\5', '\\&aeiou\\*\\&aeiou\\*', '\\l\\?\\l\\5',
                  '\\5\\?\\5.\\5', ' \\? \\&,;\\*', '\\?\\5,', '\\?\\5,\\5\\5\\5', '\\~a\\~<',
                  '<\\?\\~\\&>\\*>', '\\_\\?\\~\\&<,\\*', '\\_\\l\\?\\l=', '\\3a', 'p\\-\\&C \\*',
                  '\\&xz\\\'\\_\\*', '\\a\\a\\a', 'and more words', '\\-AMP;NBSP', '\\-zq',
                  '\\-<br', '\\&qxz\\*\\&jvy\\*', '\\5\\?\\5%',
                  // Sets with bytes of 128 and above, of few ranges and of many.
                  '\u00e9t\u00e9', '\\&\u00e9\u00fc\\*\\&t\u0080\\*', '\\&\u00e9\u00fc\u0080a1Q\\*\\&\u0080t\u00fc<\\*'];
for (const original of searches) {
  compare(`scan of ${JSON.stringify(original)}`, Buffer.from(`${original}\n#\n`, 'latin1'), scanText, '-V');
}

// Originals of hundreds of repetitions, which the simulation searches many
// words of states at a time, on runs of letters that they pass and stop in.
const simulated = [
  ['a'.repeat(1000) + 'c', '\\a\\?b'.repeat(300) + 'c'],
  ['a'.repeat(700) + 'c', 'a\\?b'.repeat(300) + 'c'],
  ['ab'.repeat(500) + 'c', '\\?a' + '\\?b\\?a'.repeat(150) + 'c'],
  ['a'.repeat(400) + 'b', 'a'.repeat(301) + '\\~b'],
];
for (const [piece, original] of simulated) {
  compare(`simulation of ${original.slice(0, 12)}... on ${piece.slice(0, 6)}...`,
          Buffer.from(`${original}\nX\n`), Buffer.from(piece.repeat(20)), '-V');
}

// Each seed in each mode, its substitutions file on the bundled page and
// its text under the bundled substitutions file.
function seedsOf(target, cut) {
  const folder = path.join(source, 'fuzz', 'corpus', target);
  return fs.readdirSync(folder).sort().map((name) => {
    return Object.assign({name: `${target}/${name}`}, cut(fs.readFileSync(path.join(folder, name))));
  });
}
// The parts before and after the first n separators "@@@@" (missing ones
// empty, the last keeping any further ones).
function cutParts(data, n) {
  const parts = [];
  let rest = data;
  while (parts.length < n - 1) {
    const at = rest.indexOf('@@@@');
    if (at < 0) break;
    parts.push(rest.subarray(0, at));
    rest = rest.subarray(at + 4);
  }
  parts.push(rest);
  while (parts.length < n) parts.push(Buffer.alloc(0));
  return parts;
}
const seeds = seedsOf('retext_fuzz', (data) => {
  const [args, subs, input] = cutParts(data, 3);
  return {subs, input};
}).concat(seedsOf('getsub_fuzz', (data) => {
  const [subs, input] = cutParts(data.subarray(1), 2);
  return {subs, input};
}));
// A seed left out without a flag is left out in every mode: the flags
// only add to what it writes.
for (const seed of seeds) {
  if (compare(seed.name, seed.subs, seed.input, '')) {
    for (const mode of ['-v', '-V']) compare(seed.name, seed.subs, seed.input, mode);
  } else {
    skipped += 2;
  }
  compare(`${seed.name} on page.html`, seed.subs, read('examples', 'page.html'), '-V');
  compare(`fix.subs on ${seed.name}`, read('examples', 'fix.subs'), seed.input, '-V');
}

// The workloads' times, the engine's in node beside the native program's:
// the median wall time of five runs each. runRetext's includes copying the
// files into the module and out; the native one's is the whole process,
// whose start alone shows in a run on an empty text.
function median(times) {
  times.sort((x, y) => x - y);
  return times[times.length >> 1];
}
function timed(run) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const start = process.hrtime.bigint();
    run();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}
fs.writeFileSync(path.join(bench, 'empty.html'), '');
for (const w of ['w1', 'w2', 'w3']) {
  const subs = fs.readFileSync(path.join(bench, `${w}.subs`));
  engine.runRetext(subs, text, '');
  const inNode = timed(() => engine.runRetext(subs, text, ''));
  const native = (input) => timed(() => spawnSync(retext, [`${w}.subs`, input, 'out.html'], {cwd: bench, env}));
  const nativeMs = native('text.html');
  console.log(`${w.toUpperCase()}: ${inNode.toFixed(1)} ms in node, ${nativeMs.toFixed(1)} ms native ` +
              `(${native('empty.html').toFixed(1)} ms on an empty text) ` +
              `(${(inNode / nativeMs).toFixed(2)} times)`);
}

fs.rmSync(scratch, {recursive: true, force: true});
console.log(`${compared} runs compared (${seeds.length} fuzz seeds), ${skipped} left out ` +
            `(native run past its limit), ${failures.length} differ`);
for (const f of failures) console.log(`DIFFERS: ${f}`);
process.exit(failures.length || compared === 0 ? 1 : 0);
