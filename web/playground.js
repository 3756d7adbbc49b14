// SPDX-License-Identifier: MIT
// The playground page: runs retext's engine (retext-worker.js) in a
// worker on the substitutions file and the input text as they are typed,
// and shows the output with its changed lines marked, the run's messages,
// and the report of -V as a table.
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

function startWorker() {
  if (workerUrl === null) {
    const source = '(' + retextWorker.toString() + ')();';
    workerUrl = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  }
  worker = new Worker(workerUrl);
  worker.onmessage = (event) => finished(event.data);
}

function run() {
  if (busy !== null) {
    wanted = true;
    return;
  }
  if (worker === null) startWorker();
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

// The output with the lines that are not the input's marked: the lines
// between the common first and last ones, matched by their longest
// common subsequence where that is small enough to compute.
function markedOutput(before, after) {
  const a = before.split('\n');
  const b = after.split('\n');
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) ++head;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head &&
         a[a.length - 1 - tail] === b[b.length - 1 - tail]) {
    ++tail;
  }
  const mid = a.slice(head, a.length - tail);
  const out = b.slice(head, b.length - tail);
  const same = new Array(out.length).fill(false);
  if ((mid.length + 1) * (out.length + 1) <= kMaxDiffCells) {
    const w = out.length + 1;
    const len = new Uint32Array((mid.length + 1) * w);
    for (let i = mid.length - 1; i >= 0; --i) {
      for (let j = out.length - 1; j >= 0; --j) {
        len[i * w + j] = mid[i] === out[j] ? len[(i + 1) * w + j + 1] + 1
                                           : Math.max(len[(i + 1) * w + j], len[i * w + j + 1]);
      }
    }
    for (let i = 0, j = 0; i < mid.length && j < out.length;) {
      if (mid[i] === out[j]) {
        same[j] = true;
        ++i;
        ++j;
      } else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  const pre = $('output');
  pre.textContent = '';
  const plain = (lines) => lines.length && pre.appendChild(document.createTextNode(lines.join('\n')));
  plain(b.slice(0, head));
  out.forEach((line, j) => {
    if (head > 0 || j > 0) pre.appendChild(document.createTextNode('\n'));
    if (same[j]) {
      pre.appendChild(document.createTextNode(line));
    } else {
      const mark = document.createElement('mark');
      mark.textContent = line;
      pre.appendChild(mark);
    }
  });
  if (tail > 0) {
    pre.appendChild(document.createTextNode((head > 0 || out.length > 0 ? '\n' : '') +
                                            b.slice(b.length - tail).join('\n')));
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
  for (const row of rows) {
    const chunk = row.original.split(' ').reduce((x, y) => (y.length > x.length ? y : x), '');
    row.line = null;
    if (!chunk) continue;
    let at = lines.findIndex((l, n) => n >= cursor && l.includes(chunk));
    if (at < 0) at = lines.findIndex((l) => l.includes(chunk));
    if (at >= 0) {
      row.line = at + 1;
      cursor = at + 1;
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
