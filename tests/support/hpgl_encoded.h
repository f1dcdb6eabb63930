// Test support: the encoded polyline form ("PE") of HP-GL/2 coordinates, written from the
// language's definition independently of the driver's encoder, so that one misreading cannot
// hide in both.
#pragma once

#include <string>

namespace pcltest {

// A coordinate pair as PE writes it with base-64 digits: each value doubled (plus one for a
// negative value's sign), least significant digit first, from 63 up for the digits before the
// last and from 191 up for the last.
std::string PE(long x, long y);

}  // namespace pcltest
