// SPDX-License-Identifier: MIT
// runRetext(subs, input, mode): one run of retext's own engine, as
// "retext subs input output mode" would make it. subs and input are byte
// arrays (Uint8Array), mode is "", "-v" or "-V". The result holds the
// exit code, the bytes written to standard output and the bytes of the
// output file, or null when the run wrote none.
Module['runRetext'] = function (subs, input, mode) {
  FS.writeFile('subs', subs);
  FS.writeFile('input', input);
  const exit = Module.ccall('retext_web_run', 'number', ['string'], [mode || '']);
  const stdout = FS.readFile('stdout');
  let output = null;
  if (FS.analyzePath('output').exists) {
    // emscripten has no umask: a new file gets no permissions at all, and
    // the in-memory folder's modes are nobody's to keep.
    FS.chmod('output', 0o644);
    output = FS.readFile('output');
  }
  return {exit: exit, stdout: stdout, output: output};
};
