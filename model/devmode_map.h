// Keeping a settings record's public DEVMODE fields and their private twins in step:
// validation of the public fields, the merge of an incoming DEVMODE into a record, the two
// mappings between the public fields and the private settings, the single-field ModelSync*
// mappings, and the model's rule run after each of them. Every function takes the printer's
// MCB and works in place on a full record of its layout.
#pragma once

#include <windows.h>

#include "mcb.h"

// Validates the public fields in place (each through its map, range or list; invalid values
// become the defaults), then runs the rules with argument 2.
BOOL ModelValidateEnvironment(MCB *mcb, CDEVMODE *record);

// Merges `incoming` (dmSize + dmDriverExtra bytes, the caller's buffer) into `record`. The
// incoming private part is taken only from this driver's current layout or its earlier one
// (dmSpecVersion 0x30A, dmSize 100) with the check word 111; then the public fields the
// incoming dmFields names (and its dmSize holds) are merged one by one, each bit kept only for
// a valid value; then the rules, then the sanitising step. FALSE only without MCB or records.
BOOL ModelMergeEnvironment(MCB *mcb, CDEVMODE *record, const DEVMODEW *incoming);

// Public fields -> private settings (mode 1 mappings), then the rules with argument 1.
BOOL ModelDMtoUICB(MCB *mcb, CDEVMODE *record);
// Private settings -> public fields (mode 0 mappings), then the rules with argument 0.
BOOL ModelUICBtoDM(MCB *mcb, CDEVMODE *record);

// One public field into its setting, exactly as ModelDMtoUICB maps it; the new setting.
LONG ModelSyncOrientation(MCB *mcb, CDEVMODE *record);
LONG ModelSyncPaperSize(MCB *mcb, CDEVMODE *record);
LONG ModelSyncPaperSource(MCB *mcb, CDEVMODE *record);
LONG ModelSyncCopies(MCB *mcb, CDEVMODE *record);
LONG ModelSyncDuplex(MCB *mcb, CDEVMODE *record);

// The finishing rules on the record, then the model's settings rule program (none here) over
// the record and `second` with `argument`.
void ModelRunDevmodeDeps(MCB *mcb, CDEVMODE *record, CDEVMODE *second, LONG argument);
// The model's hook after each mapping: nothing in this model.
void GetModelSpecificValues(CDEVMODE *record, CDEVMODE_PS *ps);

// Fills the MCB's mapping callbacks (merge, both mappings, the five ModelSync*) with the
// functions above. The builder of a model control block calls it before it maps the default
// record; a block built without it has those callbacks empty.
void ModelInstallMappingCallbacks(MCB *mcb);
