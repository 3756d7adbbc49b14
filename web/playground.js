// SPDX-License-Identifier: MIT
// The playground page: runs retext's engine (retext-worker.js) in a
// worker on the substitutions file and the input text as they are typed,
// and shows the output with its changed stretches marked, the run's
// messages, and the engine's rows of the pairs it applied as a table
// beside -V's report of them; a chosen row marks its pair's line and
// shows the text after it with what it changed marked.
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

// What one row's pair changed: a second run of the same files in a worker
// of its own, which the engine tells the text after that pair and where
// its occurrences went.
let pairWorker = null;
let pairJob = 0;
const pairPending = new Map();  // id: the resolve of its promise
function pairRun(subs, input, row) {
  if (pairWorker === null) {
    pairWorker = newWorker();
    pairWorker.onmessage = (event) => {
      const resolve = pairPending.get(event.data.id);
      pairPending.delete(event.data.id);
      if (resolve) resolve(event.data);
    };
    // A worker that cannot run the engine answers nothing: each row
    // waiting on it gets no text, and the next choice makes a new one.
    const broken = pairWorker;
    pairWorker.onerror = (event) => {
      event.preventDefault();
      broken.terminate();
      if (pairWorker === broken) pairWorker = null;
      for (const resolve of pairPending.values()) resolve(null);
      pairPending.clear();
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
    worker.postMessage({id, subs, input, mode: '-V', options: {show: row}});
  });
}

// Shows in the output pane the text just after the pair of row k of the
// last run (the k-th pair applied, in whichever pass), the stretches its
// occurrences became marked: <mark> what it changed, <mark class="found">
// what it found and left, <mark class="cut"> where it took text away.
async function showPair(k, row) {
  const job = ++pairJob;
  const result = await pairRun(lastRun.subs, lastRun.input, k);
  if (job !== pairJob) return;
  if (!result || !result.shown) {
    $('output-title').textContent = `Output (what line ${row.line}'s pair did cannot be shown)`;
    document.body.dataset.pairShown = 'none';
    return;
  }
  const inside = row.level > 0 ? `, inside selection level ${row.level}` : '';
  const text = row.substitution === 's' ? 'the text it selects from' : 'the text after it';
  $('output-title').textContent =
      `Line ${row.line}'s pair, pass ${row.pass}${inside}: ${text}`;
  stretchesOutput(result.shown.text, result.shown.stretches);
  $('show-output').hidden = false;
  document.body.dataset.pairShown = String(k);
}

// The bytes of text in the output pane, the stretches marked. A stretch
// is widened to whole UTF-8 characters; widened ones that meet are one.
function stretchesOutput(text, stretches) {
  const continuation = (at) => at < text.length && (text[at] & 0xc0) === 0x80;
  const merged = [];
  for (const [from0, to0, changed] of stretches) {
    let from = from0;
    let to = to0;
    while (from > 0 && continuation(from)) --from;
    while (continuation(to)) ++to;
    const last = merged[merged.length - 1];
    if (last && from < last.to) {
      last.to = Math.max(last.to, to);
      last.changed = last.changed || changed;
    } else {
      merged.push({from, to, changed});
    }
  }
  const pre = $('output');
  pre.textContent = '';
  let at = 0;
  for (const {from, to, changed} of merged) {
    pre.appendChild(document.createTextNode(decoder.decode(text.subarray(at, from))));
    const mark = document.createElement('mark');
    if (from === to) {
      mark.className = 'cut';
      mark.title = 'text taken away here';
    } else if (!changed) {
      mark.className = 'found';
    }
    mark.textContent = decoder.decode(text.subarray(from, to));
    pre.appendChild(mark);
    at = to;
  }
  pre.appendChild(document.createTextNode(decoder.decode(text.subarray(at))));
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
    worker.onerror = (event) => {
      event.preventDefault();
      broke(event.message);
    };
  }
  const id = nextId++;
  const timer = setTimeout(() => stopped(id), kTimeLimitMs);
  const files = {subs: encoder.encode(subsArea.value), input: encoder.encode(inputArea.value)};
  busy = {id, timer, files};
  $('status').textContent = 'running...';
  worker.postMessage({id, subs: files.subs, input: files.input, mode: '-V', options: {pairs: true}});
}

function stopped(id) {
  if (busy === null || busy.id !== id) return;
  worker.terminate();
  worker = null;
  lastRun = busy.files;
  busy = null;
  show({exit: null, stdout: new Uint8Array(0), output: null,
        stopped: `Stopped: the run took longer than ${kTimeLimitMs / 1000} seconds ` +
                 '(the substitutions file may rewind for ever).'});
  afterRun();
}

// The worker could not run the engine (a browser without WebAssembly's
// SIMD, say): the run ends at once with what the browser said, and the
// next run makes a new worker.
function broke(message) {
  if (busy === null) return;
  clearTimeout(busy.timer);
  worker.terminate();
  worker = null;
  lastRun = busy.files;
  busy = null;
  show({exit: null, stdout: new Uint8Array(0), output: null,
        stopped: `The engine could not run in this browser: ${message || 'its worker failed'}.`});
  afterRun();
}

function finished(result) {
  if (busy === null || busy.id !== result.id) return;
  clearTimeout(busy.timer);
  lastRun = busy.files;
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

// The -V report's own text of each pair: three lines a pair (the
// elements' codes, the original's characters, the counts and the
// substitution), in the order of the engine's rows.
function reportTexts(text) {
  const lines = text.split('\n');
  const texts = [];
  const counts = /^   found: *-?\d+   changed: *-?\d+   substitution:(.*)$/;
  for (let i = 2; i < lines.length; ++i) {
    const m = counts.exec(lines[i]);
    if (m) texts.push({original: lines[i - 1].replace(/ +$/, ''), substitution: m[1].replace(/^ /, '')});
  }
  return texts;
}

// What a row's pair is, in words.
function pairKind(row) {
  const parts = [];
  if (row.original) parts.push(`original \\${row.original}`);
  if (row.substitution) parts.push(`special \\${row.substitution}`);
  if (parts.length === 0) parts.push('pair');
  if (row.level > 0) parts.push(`in selection ${row.level}`);
  return parts.join(', ');
}

let errorLine = null;
let lastRun = null;  // the files of the run shown: {subs, input}
let shownOutput = null;  // shows the run's output again

function lineMarks(line) {
  const marks = errorLine === null ? {} : {[errorLine]: 'error'};
  if (line) marks[line] = 'marked';
  return marks;
}

// Scrolls the substitutions file so that line n is in sight.
function revealLine(n) {
  const height = subsArea.scrollHeight / Math.max(1, subsArea.value.split('\n').length);
  const top = (n - 1) * height;
  if (top < subsArea.scrollTop || top + height > subsArea.scrollTop + subsArea.clientHeight) {
    subsArea.scrollTop = Math.max(0, top - subsArea.clientHeight / 3);
  }
  $('subs-gutter').scrollTop = subsArea.scrollTop;
}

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
  numberLines(lineMarks(null));
  document.body.dataset.markedLine = '';

  lastOutput = result.output;
  ++pairJob;
  shownOutput = () => {
    ++pairJob;
    $('output-title').textContent = 'Output';
    $('show-output').hidden = true;
    document.body.dataset.pairShown = '';
    if (failed) {
      $('output').textContent = result.stopped ? '(stopped)' : '(not written: the run ended with an error)';
    } else if (result.output === null) {
      $('output').textContent = '(not written: nothing was changed)';
    } else {
      markedOutput(decoder.decode(lastRun.input), decoder.decode(result.output));
    }
  };
  shownOutput();

  const rows = result.pairs || [];
  const texts = reportTexts(text);
  const body = document.querySelector('#report tbody');
  body.textContent = '';
  rows.forEach((row, k) => {
    const tr = document.createElement('tr');
    tr.tabIndex = 0;
    const own = texts[k] || {original: '', substitution: ''};
    for (const cell of [row.line, row.pass, own.original, pairKind(row), row.found, row.changed,
                        own.substitution]) {
      const td = document.createElement('td');
      td.textContent = String(cell);
      tr.appendChild(td);
    }
    const choose = () => {
      for (const other of body.children) other.classList.remove('chosen');
      tr.classList.add('chosen');
      numberLines(lineMarks(row.line));
      revealLine(row.line);
      document.body.dataset.markedLine = String(row.line);
      document.body.dataset.pairShown = 'waiting';
      showPair(k, row);
    };
    tr.addEventListener('click', choose);
    tr.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        choose();
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        const next = e.key === 'ArrowDown' ? tr.nextElementSibling : tr.previousElementSibling;
        if (next) next.focus();
      }
    });
    body.appendChild(tr);
  });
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
$('show-output').addEventListener('click', () => {
  for (const other of document.querySelectorAll('#report tbody tr')) other.classList.remove('chosen');
  numberLines(lineMarks(null));
  document.body.dataset.markedLine = '';
  if (shownOutput) shownOutput();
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
