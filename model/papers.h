// Paper sizes: conversion between the DEVMODE's three ways of naming a paper (number, form
// name, length and width in tenths of a millimetre) and the private index space (the model's
// papers 0 .. n-1, then the printer's user papers), with the custom size in paper units;
// validation against the papers' programs; the paper source made to agree with the bins that
// allow the paper; and the model's generic callback for user-paper metrics.
#pragma once

#include <windows.h>

#include "mcb.h"

// Mapping modes.
enum : LONG {
  PAPERMAP_UICB_TO_DM = 0,   // setting -> DEVMODE
  PAPERMAP_DM_TO_UICB = 1,   // DEVMODE -> setting
  PAPERMAP_DM_TO_DM = 2,     // validation, merge
  PAPERMAP_UICB_TO_UICB = 3,
};

// The central mapping. `other` is the source record of modes 2 and 3; `binField` the paper
// source (a DEVMODE bin number) to reconcile with BinPaperMap, or none. Returns the record's
// new iPaperSize (modes 1, 3) or the number of the paper chosen, a user paper given as its
// built-in equivalent (modes 0, 2). *notFound is 1 when the paper had to be replaced by the
// default, *clamped 1 when a custom size was brought inside the model's limits.
LONG ModelGetPaperSize(MCB *mcb, CDEVMODE *record, CDEVMODE *other, LONG mode, SHORT *binField,
                       LONG defaultValue, LONG *notFound, LONG *clamped = nullptr);

// Like the bin mapping over the paper index space. Mode 0: index -> number of a valid paper;
// 1: number -> index of the first valid paper with it; 2: number -> itself when valid;
// 3: index -> itself when valid. Not found: the default converted the same way (0 when it is
// not valid either) and *notFound 1.
LONG MapPaperValue(MCB *mcb, CDEVMODE *record, LONG value, LONG mode, LONG defaultValue,
                   LONG *notFound);

// The mode-specific first steps and the fallbacks; *clamped as above (may be null).
void PaperSizeUicbToDm(MCB *mcb, CDEVMODE *record, LONG *clamped);
void PaperSizeDmToUicb(MCB *mcb, CDEVMODE *record, LONG *clamped);
void PaperSizeDmToDm(MCB *mcb, CDEVMODE *record, const CDEVMODE *other, LONG *clamped);
void PaperSizeUicbToUicb(MCB *mcb, CDEVMODE *record, const CDEVMODE *other);
void PaperSizeSetDm(MCB *mcb, CDEVMODE *record, LONG number);
void PaperSizeSetUicb(MCB *mcb, CDEVMODE *record, LONG number);

// The built-in paper's name from the language module (at most 32 units with the terminator);
// its length, 0 when the paper or the module is missing.
int ModelGetPaperName(MCB *mcb, LONG index, WCHAR *buffer);

// The custom-size limits in paper units (MODELDATA ids 41 and 42).
LONG ModelGetMaxPaperLength(const MCB *mcb);
LONG ModelGetMinPaperLength(const MCB *mcb);
LONG ModelGetMaxPaperWidth(const MCB *mcb);
LONG ModelGetMinPaperWidth(const MCB *mcb);

// Unit conversions (integer arithmetic with truncation).
LONG PaperUnitsToTenthsMm(LONG v);                    // (v x 254 + 150) / 300
LONG CustomUnitsToTenthsMm(LONG v, LONG unitsPerInch);  // (U / 2 + v x 254) / U
LONG TenthsMmToCustomUnits(LONG t, LONG unitsPerInch);  // (t x U + 127) / 254

// The generic callback's request record: the settings record, a 32-bit argument widened to
// hold a pointer (request 2: a PAPERMETRICS destination; request 6: a paper index), and the
// caller's DMPAPER whose metrics pointers point to caller storage (request 6).
struct MODELGENERICREQUEST {
  CDEVMODE *record;
  LONG_PTR argument;
  DMPAPER *paper;
};
enum : LONG { GENERIC_USERPAPERMETRICS = 2, GENERIC_FULLMETRICS = 6 };
// Request 2 and 6 as above; 1 answered, 0 not (any other request: 0).
LONG ModelGenericCallBack(MCB *mcb, LONG requestType, LONG request, void *data);
// The same answers from another user-paper store (the graphics driver keeps a read-only one
// of its own): its base paper number, paper count and papers.
struct UPM_PAPER;
struct USERPAPERSOURCE {
  LONG (*base)(MCB *mcb, CDEVMODE *record);
  LONG (*count)(MCB *mcb, CDEVMODE *record);
  BOOL (*paper)(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out);
};
LONG AnswerUserPaperRequest(MCB *mcb, LONG request, void *data, const USERPAPERSOURCE &source);
