# SPDX-License-Identifier: MIT
# cmake -DENGINE=... -DWORKER=... -DOUT=... -DEXAMPLES=name=subs|input;... -P bundle.cmake
# Writes the page's two generated scripts into OUT: retext-worker.js, the
# engine and the worker's body as one function whose source the page hands
# to a worker (a page opened from file:// may start no worker from a file),
# and examples.js, the examples' files as strings (nor may it read files).
file(READ ${ENGINE} engine)
file(READ ${WORKER} worker)
file(WRITE ${OUT}/retext-worker.js "function retextWorker() {\n${engine}\n${worker}\n}\n")
set(js "// The playground's examples, made from the source tree's files.\nconst PLAYGROUND_EXAMPLES = [\n")
foreach(example IN LISTS EXAMPLES)
  string(REPLACE "=" ";" fields "${example}")
  list(GET fields 0 title)
  list(GET fields 1 subs)
  list(GET fields 2 input)
  file(READ ${subs} subs_text HEX)
  file(READ ${input} input_text HEX)
  string(REGEX REPLACE "(..)" "%\\1" subs_text "${subs_text}")
  string(REGEX REPLACE "(..)" "%\\1" input_text "${input_text}")
  get_filename_component(subs_name ${subs} NAME)
  get_filename_component(input_name ${input} NAME)
  string(APPEND js "  {title: '${title}', subsName: '${subs_name}', inputName: '${input_name}',\n"
                   "   subs: decodeURIComponent('${subs_text}'),\n"
                   "   input: decodeURIComponent('${input_text}')},\n")
endforeach()
string(APPEND js "];\n")
file(WRITE ${OUT}/examples.js "${js}")
