// SPDX-License-Identifier: MIT
// runRetext(subs, input, mode, options): one run of retext's own engine,
// as "retext subs input output mode" would make it. subs and input are
// byte arrays (Uint8Array), mode is "", "-v" or "-V". The result holds the
// exit code, the bytes written to standard output and the bytes of the
// output file, or null when the run wrote none.
// options.pairs asks for one row a pair applied, in result.pairs:
//   {line, original, substitution, found, changed, pass, level}
// (the line of the pair's original in the substitutions file; "m" for a
// "\m" original, else ""; the substitution special's letter, else ""; the
// counts of -V's report; the pass, from 1, that a rewind starts anew;
// the selection levels open). options.show, the number of a row (from
// 0), asks for result.shown: {text, stretches}, the text that row's
// occurrences are in, after the pair (for "\s" the text it selects from),
// and each occurrence as [from, to, changed], bytes [from, to) of text.
// The three named results are the same with options as without.
Module['runRetext'] = function (subs, input, mode, options) {
  const opts = options || {};
  const show = opts.show === undefined || opts.show === null ? -1 : opts.show;
  FS.writeFile('subs', subs);
  FS.writeFile('input', input);
  const exit = Module.ccall('retext_web_run', 'number', ['string', 'number', 'number'],
                            [mode || '', opts.pairs || show >= 0 ? 1 : 0, show]);
  const stdout = FS.readFile('stdout');
  let output = null;
  if (FS.analyzePath('output').exists) {
    // emscripten has no umask: a new file gets no permissions at all, and
    // the in-memory folder's modes are nobody's to keep.
    FS.chmod('output', 0o644);
    output = FS.readFile('output');
  }
  const result = {exit: exit, stdout: stdout, output: output};
  if (opts.pairs || show >= 0) result.pairs = JSON.parse(FS.readFile('pairs', {encoding: 'utf8'}));
  if (show >= 0 && FS.analyzePath('shown').exists) {
    const stretches = FS.readFile('stretches', {encoding: 'utf8'}).split('\n').filter((l) => l)
        .map((l) => l.split(' ').map(Number)).map(([from, to, changed]) => [from, to, changed === 1]);
    result.shown = {text: FS.readFile('shown'), stretches: stretches};
  }
  return result;
};
