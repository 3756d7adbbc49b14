// SPDX-License-Identifier: MIT
// The playground page: runs retext's engine (retext-worker.js) in a
// worker on the substitutions file and the input text as they are typed,
// and shows the output with its changed stretches marked, the run's
// messages, and the report of -V as a table, whose rows show what their
// pairs changed.
'use strict';

const kDelayMs = 300;     // typing pauses this long before a run
const kTimeLimitMs = 5000; // a run past this is stopped
const kMaxDiffCells = 4000000;

const $ = (id) => document.getElementById(id);
const subsArea = $('subs');
const inputArea = $('input');
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

// The worker, made afresh after a run that had to be stopped. A page
// opened from file:// may start a worker only from a blob.
let worker = null;
let workerUrl = null;
let busy = null;  // {id, timer} of the run under way
let nextId = 1;
let wanted = false;  // a change came while a run was under way
let lastOutput = null;

// What one row's pair changed: the text just before it and just after
// it, from two runs of the substitutions file cut before the pair and
// after it, in a worker of their own.
let pairWorker = null;
let pairJob = 0;
const pairPending = new Map();  // id: the resolve of its promise
function pairRun(subs, input) {
  if (pairWorker === null) {
    pairWorker = newWorker();
    pairWorker.onmessage = (event) => {
      const resolve = pairPending.get(event.data.id);
      pairPending.delete(event.data.id);
      if (resolve) resolve(event.data);
    };
  }
  const id = nextId++;
  const worker = pairWorker;
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      if (!pairPending.has(id)) return;
      worker.terminate();
      if (pairWorker === worker) pairWorker = null;
      pairPending.delete(id);
      resolve(null);
    }, kTimeLimitMs);
    pairPending.set(id, (result) => {
      clearTimeout(timer);
      resolve(result);
    });
    worker.postMessage({id, subs: encoder.encode(subs), input: encoder.encode(input), mode: ''});
  });
}

// Shows in the output pane the text just after the pair of the row at
// line n (the first time it is applied, before any rewind), with what the
// pair changed marked; the pane's title says so.
async function showPair(n) {
  const job = ++pairJob;
  const lines = subsArea.value.split('\n');
  const input = inputArea.value;
  const text = (result) => (result.output === null ? input : decoder.decode(result.output));
  const before = n > 1 ? await pairRun(lines.slice(0, n - 1).join('\n') + '\n', input)
                      : {exit: 0, output: null};
  const after = before && before.exit === 0 && await pairRun(lines.slice(0, n + 1).join('\n') + '\n', input);
  if (job !== pairJob) return;
  if (!after || after.exit !== 0) {
    $('output-title').textContent = `Output (the changes of line ${n}'s pair cannot be shown alone)`;
    document.body.dataset.pairShown = 'none';
    return;
  }
  $('output-title').textContent = `Text after line ${n}'s pair, its changes marked`;
  markedOutput(text(before), text(after));
  document.body.dataset.pairShown = String(n);
}

function newWorker() {
  if (workerUrl === null) {
    const source = '(' + retextWorker.toString() + ')();';
    workerUrl = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  }
  return new Worker(workerUrl);
}

function run() {
  if (busy !== null) {
    wanted = true;
    return;
  }
  if (worker === null) {
    worker = newWorker();
    worker.onmessage = (event) => finished(event.data);
  }
  const id = nextId++;
  const timer = setTimeout(() => stopped(id), kTimeLimitMs);
  busy = {id, timer};
  $('status').textContent = 'running...';
  worker.postMessage({id, subs: encoder.encode(subsArea.value),
                      input: encoder.encode(inputArea.value), mode: '-V'});
}

function stopped(id) {
  if (busy === null || busy.id !== id) return;
  worker.terminate();
  worker = null;
  busy = null;
  show({exit: null, stdout: new Uint8Array(0), output: null,
        stopped: `Stopped: the run took longer than ${kTimeLimitMs / 1000} seconds ` +
                 '(the substitutions file may rewind for ever).'});
  afterRun();
}

function finished(result) {
  if (busy === null || busy.id !== result.id) return;
  clearTimeout(busy.timer);
  busy = null;
  show(result);
  afterRun();
}

function afterRun() {
  document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  if (wanted) {
    wanted = false;
    run();
  }
}

let debounce = null;
function changed() {
  clearTimeout(debounce);
  debounce = setTimeout(run, kDelayMs);
  numberLines();
}

function numberLines(marks = {}) {
  const count = subsArea.value.split('\n').length;
  const gutter = $('subs-gutter');
  gutter.textContent = '';
  for (let n = 1; n <= count; ++n) {
    const line = document.createElement('div');
    line.textContent = String(n);
    if (marks[n]) line.className = marks[n];
    gutter.appendChild(line);
  }
  gutter.scrollTop = subsArea.scrollTop;
}

// Where b differs from a: the pairs [i, j] of a longest common
// subsequence of the two arrays (of lines or of characters), after their
// common head and tail, or only those when the rest is too large to
// compare.
function common(a, b) {
  const pairs = [];
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) pairs.push([head, head++]);
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head &&
         a[a.length - 1 - tail] === b[b.length - 1 - tail]) {
    ++tail;
  }
  const n = a.length - head - tail;
  const m = b.length - head - tail;
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMaxDiffCells) {
    const w = m + 1;
    const len = new Uint32Array((n + 1) * w);
    for (let i = n - 1; i >= 0; --i) {
      for (let j = m - 1; j >= 0; --j) {
        len[i * w + j] = a[head + i] === b[head + j] ? len[(i + 1) * w + j + 1] + 1
                                                     : Math.max(len[(i + 1) * w + j], len[i * w + j + 1]);
      }
    }
    for (let i = 0, j = 0; i < n && j < m;) {
      if (a[head + i] === b[head + j]) {
        pairs.push([head + i++, head + j++]);
      } else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  for (let k = tail; k > 0; --k) pairs.push([a.length - k, b.length - k]);
  return pairs;
}

// The characters of after that are not before's, as a mask: the lines
// are matched first, and between two matched lines the characters of the
// new lines are matched against those of the old ones.
function changedChars(before, after) {
  const a = before.split('\n');
  const b = after.split('\n');
  const mask = new Uint8Array(after.length);
  const startA = [0];
  a.forEach((line, i) => startA.push(startA[i] + line.length + 1));
  const startB = [0];
  b.forEach((line, j) => startB.push(startB[j] + line.length + 1));
  let i0 = 0;
  let j0 = 0;
  for (const [i1, j1] of common(a, b).concat([[a.length, b.length]])) {
    if (j1 > j0) {
      const from = startB[j0];
      const to = Math.min(startB[j1], after.length);
      const old = i1 > i0 ? before.slice(startA[i0], Math.min(startA[i1], before.length)) : '';
      const now = after.slice(from, to);
      mask.fill(1, from, to);
      for (const [, j] of common(old.split(''), now.split(''))) mask[from + j] = 0;
    }
    i0 = i1 + 1;
    j0 = j1 + 1;
  }
  // A character outside the basic plane is marked whole or not at all.
  for (let k = 1; k < after.length; ++k) {
    const low = after.charCodeAt(k);
    if (low >= 0xdc00 && low <= 0xdfff && mask[k] !== mask[k - 1]) mask[k] = mask[k - 1] = 1;
  }
  return mask;
}

// after in the output pane, the stretches that are not before's marked.
function markedOutput(before, after) {
  const mask = changedChars(before, after);
  const pre = $('output');
  pre.textContent = '';
  for (let at = 0; at < after.length;) {
    let end = at;
    while (end < after.length && mask[end] === mask[at]) ++end;
    const stretch = document.createTextNode(after.slice(at, end));
    if (mask[at]) {
      const mark = document.createElement('mark');
      mark.appendChild(stretch);
      pre.appendChild(mark);
    } else {
      pre.appendChild(stretch);
    }
    at = end;
  }
}

// The report of -V: three lines a pair (the elements' codes, the
// original's characters, the counts and the substitution).
function reportRows(text) {
  const lines = text.split('\n');
  const rows = [];
  const counts = /^   found: *(\d+)   changed: *(\d+)   substitution:(.*)$/;
  for (let i = 2; i < lines.length; ++i) {
    const m = counts.exec(lines[i]);
    if (!m) continue;
    const substitution = m[3].replace(/^ /, '');
    const special = m[3].startsWith('\\') ? m[3].replace(/ +.*$/, '') : '';
    rows.push({codes: lines[i - 2], original: lines[i - 1].replace(/ +$/, ''),
               what: special ? `special ${special}` : 'pair', found: m[1], changed: m[2],
               substitution: special ? m[3] : substitution});
  }
  return rows;
}

// The substitutions file's line of each row: the next line, from the
// previous row's on (from the top again after a rewind), that holds the
// longest run of plain characters of the row's original.
function placeRows(rows) {
  const lines = subsArea.value.split('\n');
  let cursor = 0;
  const seen = new Set();
  for (const row of rows) {
    const chunk = row.original.split(' ').reduce((x, y) => (y.length > x.length ? y : x), '');
    row.line = null;
    if (!chunk) continue;
    let at = lines.findIndex((l, n) => n >= cursor && l.includes(chunk));
    if (at < 0) at = lines.findIndex((l) => l.includes(chunk));
    if (at >= 0) {
      row.line = at + 1;
      cursor = at + 1;
      row.first = !seen.has(row.line);
      seen.add(row.line);
    }
  }
}

let errorLine = null;
function show(result) {
  const text = decoder.decode(result.stdout);
  const messages = $('messages');
  messages.textContent = result.stopped || text.replace(/\x07/g, '');
  const failed = result.stopped !== undefined || result.exit !== 0;
  messages.className = failed ? 'error' : '';
  $('status').textContent = result.stopped ? '(stopped)' : `(exit code ${result.exit})`;
  const at = /in file subs, line (\d+)\./.exec(text);
  errorLine = failed && at ? Number(at[1]) : null;
  document.body.dataset.errorLine = errorLine === null ? '' : String(errorLine);
  numberLines(errorLine === null ? {} : {[errorLine]: 'error'});

  lastOutput = result.output;
  ++pairJob;
  $('output-title').textContent = 'Output';
  document.body.dataset.pairShown = '';
  if (failed) {
    $('output').textContent = result.stopped ? '(stopped)' : '(not written: the run ended with an error)';
  } else if (result.output === null) {
    $('output').textContent = '(not written: nothing was changed)';
  } else {
    markedOutput(inputArea.value, decoder.decode(result.output));
  }

  const rows = reportRows(text);
  placeRows(rows);
  const body = document.querySelector('#report tbody');
  body.textContent = '';
  for (const row of rows) {
    const tr = document.createElement('tr');
    tr.tabIndex = 0;
    for (const cell of [row.line ?? '?', row.original, row.what, row.found, row.changed,
                        row.substitution]) {
      const td = document.createElement('td');
      td.textContent = String(cell);
      tr.appendChild(td);
    }
    const choose = () => {
      for (const other of body.children) other.classList.remove('chosen');
      tr.classList.add('chosen');
      const marks = errorLine === null ? {} : {[errorLine]: 'error'};
      if (row.line !== null) marks[row.line] = 'marked';
      numberLines(marks);
      document.body.dataset.markedLine = row.line === null ? '' : String(row.line);
      if (row.line !== null && row.first) showPair(row.line);
    };
    tr.addEventListener('click', choose);
    tr.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        choose();
      }
    });
    body.appendChild(tr);
  }
}

function save(name, bytes) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

let subsName = 'retext.subs';
let outputName = 'output.txt';
function load(example) {
  subsArea.value = example.subs;
  inputArea.value = example.input;
  subsName = example.subsName;
  outputName = example.inputName;
  changed();
}

const select = $('example');
PLAYGROUND_EXAMPLES.forEach((example, n) => {
  const option = document.createElement('option');
  option.value = String(n);
  option.textContent = example.title;
  select.appendChild(option);
});
select.addEventListener('change', () => {
  if (select.value !== '') load(PLAYGROUND_EXAMPLES[Number(select.value)]);
});
$('save-subs').addEventListener('click', () => save(subsName, encoder.encode(subsArea.value)));
$('save-output').addEventListener('click', () => {
  if (lastOutput !== null) save(outputName, lastOutput);
});
subsArea.addEventListener('input', changed);
inputArea.addEventListener('input', changed);
subsArea.addEventListener('scroll', () => { $('subs-gutter').scrollTop = subsArea.scrollTop; });
load(PLAYGROUND_EXAMPLES[0]);
select.value = '0';
