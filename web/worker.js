// SPDX-License-Identifier: MIT
// The worker's body, after the engine: one run a message, its result
// posted back with the message's id.
onmessage = function (event) {
  const job = event.data;
  const result = Module.runRetext(job.subs, job.input, job.mode, job.options);
  result.id = job.id;
  postMessage(result);
};
