// SPDX-License-Identifier: MIT
#include "engine/intio.h"

#include <cstring>

#include "engine/fatal.h"

namespace engine {

void inibuf(Ciobuf& ciobuf) {
  ciobuf.ciolen = 0;
  ciobuf.ciopos = 0;
}

void setbuf(Ciobuf& ciobuf, const uint8_t* orgtxt, int32_t orglen, const uint8_t* trntxt,
            int32_t trnlen) {
  // A negative length holds no bytes.
  if (orglen < 0) orglen = 0;
  if (trnlen < 0) trnlen = 0;
  // Sums are formed in 64 bits so that huge lengths cannot wrap past the check.
  if (int64_t{orglen} + 2 > kCiobufSize) fatal("Internal I/O buffer size exceeded");
  if (orglen > 0) std::memcpy(ciobuf.ciotxt, orgtxt, static_cast<size_t>(orglen));
  ciobuf.ciotxt[orglen] = '\n';
  ciobuf.ciolen = orglen + 1;
  if (int64_t{orglen} + trnlen + 2 > kCiobufSize) fatal("Internal I/O buffer size exceeded");
  if (trnlen > 0) std::memcpy(ciobuf.ciotxt + orglen + 1, trntxt, static_cast<size_t>(trnlen));
  ciobuf.ciotxt[orglen + trnlen + 1] = '\n';
  ciobuf.ciolen = orglen + trnlen + 2;
  ciobuf.ciopos = 0;
}

void getbuf(Ciobuf& ciobuf, uint8_t& byte, int32_t& status) {
  status = -1;
  if (ciobuf.ciopos < ciobuf.ciolen) {
    status = 0;
    byte = ciobuf.ciotxt[ciobuf.ciopos];
    ++ciobuf.ciopos;
  }
}

}  // namespace engine
