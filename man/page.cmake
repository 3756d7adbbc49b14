# SPDX-License-Identifier: MIT
# cmake -DPAGE=<source page> -DOUT=<page to install> -DVERSION=<version> -P page.cmake
# The pages in the source tree name the suite without a version in their
# footer, so that the version is set once, in the top CMakeLists.txt; the
# installed page gets it here.
file(READ ${PAGE} text)
string(REGEX REPLACE "(\n\\.TH [^\n]*)\"kvx suite\"" "\\1\"kvx suite ${VERSION}\"" text "${text}")
if(NOT text MATCHES "\n\\.TH [^\n]*\"kvx suite ${VERSION}\"")
  message(FATAL_ERROR "${PAGE}: no .TH line naming \"kvx suite\" to put the version in")
endif()
file(WRITE ${OUT} "${text}")
