# SPDX-License-Identifier: MIT
# cmake -DIN=<text> -DOUT=<text with CR LF line ends> -P crlf.cmake
file(READ ${IN} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
