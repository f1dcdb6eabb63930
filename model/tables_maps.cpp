// Value maps between DEVMODE fields and private settings, and the capability records the
// device-capability answers come from (duplex, collate, data types, N-up, personalities, print
// rates, staple capability), with the spooling description and the add-on description.
#include "tables.h"

#define PS_REF(field) DEP_REF(SREF_PS(field))

const VALUEMAP ResolutionMap[] = {{600, 0}, {300, 1}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP TrueTypeMap[] = {{4, 0}, {2, 1}, {1, 2}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP OrientationMap[] = {{1, 0}, {2, 1}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP DuplexMap[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP CollateMap[] = {{0, 0}, {1, 1}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP ColourMap[] = {{1, 0}, {2, 1}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP MediaTypeMap[] = {{1, 0}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP DitherTypeMap[] = {{1, 0}, {4, 1}, {3, 2}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP ICMMethodMap[] = {{1, 0}, {VALUEMAP_END, VALUEMAP_END}};
const VALUEMAP ICMIntentMap[] = {{1, 0}, {VALUEMAP_END, VALUEMAP_END}};

// Duplex only with the duplex unit installed; collation always.
constexpr DEPENDENCY DepDuplexUnit[] = {PS_REF(iDuplexUnit), 1, DEP_EQ, DEP_END};
const CAPABILITY Duplex = {1, DepDuplexUnit};
const CAPABILITY Collate = {1, nullptr};

// The data types the driver reports; EMF is listed although the output modules take no EMF
// spooling (an answer applications may rely on).
const CHAR *const DataTypes[2] = {"RAW", "EMF"};

const CAPABILITY NUP[NUM_NUP] = {{1, nullptr}, {2, nullptr}, {4, nullptr}, {6, nullptr}, {8, nullptr}};

// The one personality as the model reports it.
const PERSONALITY Personalities[1] = {{u"PCL XL", 1, 0}};

const PRINTRATE PrintRate35 = {1, 35, 35, 1};
const PRINTRATE PrintRate45 = {1, 45, 45, 1};
const PRINTRATE PrintRate31 = {1, 31, 31, 1};
const PRINTRATE PrintRate28 = {1, 28, 28, 1};

// 2 without the second finisher or the saddle unit, else 1:
// ((iFinisherUnit != 2) and (fSaddleUnit != 1)) + 1.
constexpr DEPENDENCY DEP_STAPLECAPABILITY[] = {
    PS_REF(iFinisherUnit), 2, DEP_NE, PS_REF(fSaddleUnit), 1, DEP_NE, DEP_AND, 1, DEP_ADD, DEP_END};
static_assert(SREF_PS(iFinisherUnit) == 0x42B4 && SREF_PS(fSaddleUnit) == 0x42B8,
              "staple program references");

// The record stream for the spooler shim is always used.
constexpr DEPENDENCY DepNeedSpooling[] = {1, DEP_END};
const SPOOLINFO SpoolInfo = {DepNeedSpooling};

// The add-on description of the root: 16 zero bytes.
const BYTE AddOns[16] = {};
