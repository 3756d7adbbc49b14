// SPDX-License-Identifier: MIT
// Loaded after playground.js by the browser test: drives the page as a
// user would and leaves its verdict in body's data-check ("pass" or what
// failed), for --dump-dom to read.
'use strict';
(async () => {
  const body = document.body;
  const runs = () => Number(body.dataset.runs || 0);
  let step = 'start';
  const settle = async (before) => {
    for (let i = 0; i < 200 && runs() === before; ++i) await new Promise((r) => setTimeout(r, 50));
    if (runs() === before) throw new Error(`no run finished after ${step} (${document.getElementById('status').textContent}; ${document.getElementById('messages').textContent.slice(0, 200)})`);
  };
  const type = async (area, text) => {
    step = JSON.stringify(text);
    const before = runs();
    area.value = text;
    area.dispatchEvent(new Event('input'));
    await settle(before);
  };
  const output = () => document.getElementById('output').textContent;
  const marks = () => Array.from(document.querySelectorAll('#output mark'), (m) => m.textContent).join('|');
  const rows = () => document.querySelectorAll('#report tbody tr');
  const check = (ok, what) => { if (!ok) throw new Error(what); };
  try {
    await settle(0);
    const subs = document.getElementById('subs');
    const input = document.getElementById('input');
    await type(input, 'one cat, two cats\n');
    await type(subs, 'cat\ndog\n');
    check(output() === 'one dog, two dogs\n', `output after a pair: ${output()}`);
    check(rows().length === 1 && rows()[0].children[4].textContent === '2', 'report of one pair');
    check(marks() === 'dog|dog', `changed stretches marked: ${marks()}`);
    rows()[0].click();
    check(body.dataset.markedLine === '1', `chosen row marks line 1: ${body.dataset.markedLine}`);
    // A chosen row shows the text just after its pair, in whichever pass,
    // what it changed marked, and its line; the button shows the output
    // again.
    const choose = async (k) => {
      rows()[k].dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'}));
      for (let i = 0; i < 100 && body.dataset.pairShown !== String(k); ++i) await new Promise((r) => setTimeout(r, 50));
    };
    const cells = (k) => Array.from(rows()[k].children, (td) => td.textContent);
    await type(subs, 'cat\ndog\none\n1\n');
    check(output() === '1 dog, two dogs\n' && marks() === '1|dog|dog', `two pairs: ${output()} ${marks()}`);
    // Earlier pairs over several lines (empty lines, a stop test), and a
    // rewind: each pass's row of a pair is its own.
    const rewinding = 'one\n1\n\n\\x\n\n\nab\nb\n\\r\n';
    for (const [k, inputText, subsText, line, pass, text, marked] of [
      [1, 'one cat, two cats\n', 'cat\ndog\none\n1\n', '3', '1', '1 dog, two dogs\n', '1'],
      [0, 'one cat, two cats\n', 'cat\ndog\none\n1\n', '1', '1', 'one dog, two dogs\n', 'dog|dog'],
      [5, 'one aaab\n', rewinding, '7', '3', '1 b\n', 'b'],
      [3, 'one aaab\n', rewinding, '7', '2', '1 ab\n', 'b'],
      [0, 'one aaab\n', rewinding, '1', '1', '1 aaab\n', '1'],
      [0, 'a-b-\n', '-\n\n', '1', '1', 'ab\n', '|']]) {
      if (inputText !== input.value) await type(input, inputText);
      if (subsText !== subs.value) await type(subs, subsText);
      await choose(k);
      const shown = `row ${k} of ${JSON.stringify(subsText)}: shown ${body.dataset.pairShown}, ` +
                    `line ${body.dataset.markedLine}, ${cells(k)}, ${JSON.stringify(output())}, marked ${marks()}`;
      check(body.dataset.pairShown === String(k) && body.dataset.markedLine === line &&
            cells(k)[0] === line && cells(k)[1] === pass && output() === text && marks() === marked, shown);
      check(document.querySelector('#subs-gutter .marked').textContent === line, `${shown}: gutter`);
    }
    check(document.querySelectorAll('#output mark.cut').length === 2, 'a deletion marked where it was');
    document.getElementById('show-output').click();
    check(output() === 'ab\n' && body.dataset.markedLine === '' && marks() === '',
          `the output again: ${output()} ${marks()}`);
    await type(input, 'one cat, two cats\n');
    await type(subs, 'cat\ndog\n\\q\nx\n');
    check(body.dataset.errorLine === '3', `error line: ${body.dataset.errorLine}`);
    check(document.querySelector('#subs-gutter .error').textContent === '3', 'error line marked');
    check(document.getElementById('messages').textContent.includes('Illegal command'), 'message');
    const select = document.getElementById('example');
    for (let n = 0; n < PLAYGROUND_EXAMPLES.length; ++n) {
      const before = runs();
      select.value = String(n);
      select.dispatchEvent(new Event('change'));
      await settle(before);
      check(body.dataset.errorLine === '', `example ${n} ran without an error`);
      check(rows().length > 0 && !output().startsWith('(not written'), `example ${n} changed the text`);
    }
    // A rewind that lengthens the text by one character a pass runs on
    // until the text outgrows its buffer, far past the page's limit: the
    // run is stopped, the page answers meanwhile, and the next run works.
    await type(subs, 'b\nab\n\\r\n');
    let ticks = 0;
    const ticker = setInterval(() => ++ticks, 50);
    await type(input, 'b\n');
    clearInterval(ticker);
    const messages = document.getElementById('messages').textContent;
    check(messages === 'Stopped: the run took longer than 5 seconds (the substitutions file may rewind for ever).',
          `message of a stopped run: ${messages}`);
    check(output() === '(stopped)' && rows().length === 0, `output of a stopped run: ${output()}`);
    check(ticks >= 40, `the page answered ${ticks} times in a run of 5 seconds`);
    await type(subs, 'a\nA\n');
    await type(input, 'ab\n');
    check(output() === 'Ab\n', `a run after a stopped one: ${output()}`);
    // A worker that cannot run the engine (as in a browser without its
    // SIMD) ends the run with what the browser said; the next worker runs.
    const engineUrl = workerUrl;
    workerUrl = URL.createObjectURL(new Blob(['throw new Error("no engine here");'], {type: 'text/javascript'}));
    worker.terminate();
    worker = null;
    await type(input, 'abc\n');
    const broken = document.getElementById('messages').textContent;
    check(broken.startsWith('The engine could not run in this browser: ') && broken.includes('no engine here') &&
          output() === '(stopped)', `a worker that fails: ${broken} ${output()}`);
    workerUrl = engineUrl;
    await type(input, 'ab\n');
    check(output() === 'Ab\n', `a run after a failed worker: ${output()}`);
    if (typeof W1 !== 'undefined') {
      // W1 in a worker of the page's own making, as the page runs it:
      // the median of five runs after a first one, from the message posted
      // to the answer received.
      const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const job = {subs: bytes(W1.subs), input: bytes(W1.text), mode: ''};
      const source = '(' + retextWorker.toString() + ')();';
      const w = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
      const once = (id) => new Promise((resolve) => {
        const start = performance.now();
        w.onmessage = (event) => resolve({ms: performance.now() - start, result: event.data});
        w.postMessage(Object.assign({id}, job));
      });
      const first = await once(0);
      check(first.result.exit === 0 && first.result.output !== null, `W1 in the page: exit ${first.result.exit}`);
      const times = [];
      for (let i = 1; i <= 5; ++i) times.push((await once(i)).ms);
      w.terminate();
      body.dataset.w1 = times.sort((x, y) => x - y)[2].toFixed(1);
    }
    body.dataset.check = 'pass';
  } catch (e) {
    body.dataset.check = 'fail: ' + e.message;
  }
})();
